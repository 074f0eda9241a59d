#pragma once
// Starting the registered add-ins from the tools menu: which add-in entries suit the current views,
// the context an add-in receives, and the run of one add-in (create its object from the plugin that
// declares its class, write the nine context properties, call its method, release it).
#include "addins/AddIns.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kv {

class UserService;

// What an add-in receives, property by property, in the order it receives them.
struct AddInContext
{
    QString DataFile;
    QDateTime StartDate;
    QDateTime EndDate;
    qint32 TimeStep = 0;
    qint32 AppSum = 0;
    QString DynamicFilter;
    QString StaticFilter;
    QString Number;
    AddInViewMask AppView = 0;
};

// The main window's view state the context is made from.
struct AddInViewState
{
    QString dataFile;         // the open account set's full path
    QDateTime viewDates[2];   // ViewDates: start and end of the period
    int timeStep = 0;         // TimeStep
    int summaryMode = 0;      // SummaryMode
    QString viewFilter[2];    // ViewFilter: record view, stock view
    int goodDir = 0;          // GoodDir, the record-view kind
    int stockViewKind = 0;    // StockViewKind
    // A field of the record view's current row by name; nullopt when the view has no current row.
    std::function<std::optional<QString>(const QString &field)> currentRecordField;
};

// What the main window offers so that an add-in can be started with its views.
class AddInViewSource
{
public:
    virtual ~AddInViewSource() = default;
    virtual AddInViewState addInViewState() const = 0;
};

// The current views as a mask: the record-view kind's bit, 32 in summary mode, the stock-view kind's
// bit (a running stock check, kind 6, has none).
AddInViewMask AddInAppView(int goodDir, int summaryMode, int stockViewKind);
// The document-number field of a record-view kind ("入库单号" ... "处理单号"); "" for the profit view.
QString AddInNumberField(int goodDir);
// The context of the given views. Number is "" without a current row, in the profit view and while
// the record view shows summary rows (they carry no document number).
AddInContext MakeAddInContext(const AddInViewState &views);

// Whether an add-in declaring `views` is offered while the record view shows kind goodDir and the
// stock view kind stockViewKind.
bool AddInSuitsViews(AddInViewMask views, int goodDir, int stockViewKind);

// The tools-menu entries of the registered add-ins (entry i runs the add-in at position i) and
// whether the separator below them shows: exactly when one of them does.
struct AddInMenuItem
{
    QString title;
    bool visible = false;
};
struct AddInMenu
{
    QList<AddInMenuItem> items;
    bool separatorVisible = false;
};
AddInMenu BuildAddInMenu(const Add_Ins &addIns, int goodDir, int stockViewKind);

// The folders add-in plugins are loaded from: "addins" beside the program, the installation's
// lib/stockkeeper/addins, and "addins" in the user's data folder. Nothing else is searched.
QStringList DefaultAddInFolders();

class AddInHost
{
public:
    explicit AddInHost(UserService &ui, QStringList folders = DefaultAddInFolders());

    // Runs the add-in at position index (1..Count) with the context. Any failure (unknown position or
    // class, a plugin that does not load, a missing property or a refused value, a missing method, an
    // error raised by the add-in) is shown as its description with the warning icon, and false is
    // returned; the object is released either way.
    bool RunAddIn(const Add_Ins &addIns, int index, const AddInContext &context);
    bool RunAddIn(const Add_Ins &addIns, int index, const AddInViewSource &views)
    {
        return RunAddIn(addIns, index, MakeAddInContext(views.addInViewState()));
    }

    // The plugin file in the add-in folders whose metadata lists className (without case), or "".
    // Reads metadata only: no plugin code runs.
    QString PluginFileFor(const QString &className) const;

    QStringList folders() const { return m_folders; }

private:
    UserService &m_ui;
    QStringList m_folders;
};

} // namespace kv

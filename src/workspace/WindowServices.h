#pragma once
// The windows one part of the program opens in another: a subsystem's window library provides each
// of its windows as a typed service, any window calls it through the workspace without linking that
// library. A service nobody provided is empty; a command that needs it stays disabled.
//
//     // the provider, in its registerXxxWindows(Workspace &ws):
//     ws.services().provide<ShowGoodMan>([&ws](int id) { return frmGoodMan::show(ws, id); });
//     // a caller:
//     if (auto show = ws.services().get<ShowGoodMan>())
//         show(id);
//
// A new service is one line here (or in the provider's own header, if only its own windows call it):
//     KV_WINDOW_SERVICE(ShowSomething, void(int id));
#include "platform/Currency.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kv {

class Recordset;

// Declares the service Name with the call signature given (a function type).
#define KV_WINDOW_SERVICE(Name, ...)                                                                      \
    struct Name                                                                                         \
    {                                                                                                   \
        using Function = std::function<__VA_ARGS__>;                                                    \
        static constexpr const char *key = #Name;                                                       \
    }

class WindowServices : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Provides (or replaces) the service; an empty function withdraws it.
    template<typename Service> void provide(typename Service::Function function)
    {
        if (function)
            m_services[Service::key] = std::move(function);
        else
            m_services.erase(Service::key);
        emit servicesChanged();
    }
    // The service, or an empty function when nobody provides it.
    template<typename Service> typename Service::Function get() const
    {
        const auto it = m_services.find(Service::key);
        if (it == m_services.end())
            return {};
        const auto *function = std::any_cast<typename Service::Function>(&it->second);
        return function ? *function : typename Service::Function{};
    }
    template<typename Service> bool has() const { return m_services.count(Service::key) > 0; }

signals:
    void servicesChanged();

private:
    std::map<std::string, std::any> m_services;
};

// --- the windows other parts of the program open, each a new modal window with its starting context ---

// frmRefers: sGoods and sCustomer are names (bByName) or IDs; an invalid QVariant is "not given".
KV_WINDOW_SERVICE(ShowRefers, void(const QVariant &sGoods, const QVariant &sCustomer, const QString &sDisableBtns,
                                   bool bByName, int lInfoIndex, int lTabIndex));
// frmModify on a goods code; negative lLeft/lTop centre the window. False when it did not open (the
// user lacks the right, or it could not be set up).
KV_WINDOW_SERVICE(ShowModify, bool(const QString &sGoodCode, int lLeft, int lTop, bool bEnabled));
// frmGoodMan on a goods row: 1 when shown, 0 after an error.
KV_WINDOW_SERVICE(ShowGoodMan, int(int lID));
// frmCusEmp on a customer or employee row: 1 when shown, 0 after an error.
KV_WINDOW_SERVICE(ShowCusEmp, int(int lID, bool bCustomers, bool bAllTab));
// The kit window on a kit.
KV_WINDOW_SERVICE(ShowGGroups, void(int lID, const QString &sCode));
KV_WINDOW_SERVICE(ShowPlans, void());
// frmUsrTBLs: 1 when shown, 0 after an error.
KV_WINDOW_SERVICE(ShowUsrTBLs, int());
// The shortage list of goods for a quantity, already calculated.
KV_WINDOW_SERVICE(ShowShortage, void(const QString &sCode, const Currency &cyQuantity));
// frmFilter over any statement: the filter expression, or "".
KV_WINDOW_SERVICE(AskFilter, QString(const QString &sSQL, const QString &sTitle));
// frmMain.DataExport: writes rec (nullptr: the two main views) to a file of the connect type
// ("Excel 8.0;", "dBASE III;", …) that the user picks, as a table named title ("" asks for one).
// It reports its own outcome.
KV_WINDOW_SERVICE(DataExport, void(const QString &connect, int verCode, Recordset *rec, const QString &title));
// The main window's view `side` (0 the record view, 1 the stock view) as the export copies it: its
// rows, and its title in report form into `title`; nullptr when the view shows nothing.
KV_WINDOW_SERVICE(MainViewRows, std::unique_ptr<Recordset>(int side, QString &title));
// The designed bill of a posted document from its print template: kind 0–3 of the record view and
// the document number as text.
KV_WINDOW_SERVICE(PrintStandardBill, void(int kind, const QString &billNumber));

// --- windows of other parts that the main window's commands open ---

// frmFilter over the two main views, preselecting view `index`; it sets ViewFilter and reloads.
KV_WINDOW_SERVICE(ShowViewFilter, void(int index));
// frmTotalMan over the profit view.
KV_WINDOW_SERVICE(ShowTotals, void());
// A new modeless frmQuery owned by the main window.
KV_WINDOW_SERVICE(ShowQuery, void());
// frmOptions, modal.
KV_WINDOW_SERVICE(ShowOptions, void());
// frmCheckMan with lAction (0 stock-check records, 1 goods codes, 2 employees, 3 customers); true
// when the user asked there for a new stock check.
KV_WINDOW_SERVICE(ShowCheckMan, bool(int lAction));
// The start of a new stock check (frmMain.CreatNewCheck).
KV_WINDOW_SERVICE(CreatNewCheck, void());
// frmVerify on tab 1, 4 or 5 of tbsVerify.
KV_WINDOW_SERVICE(ShowVerify, void(int tab));

// --- the main window's two views (0 the record view, 1 the stock view), for the commands that print,
// count and summarise what they show; provided while a main window shows them ---

// The statement the view shows now (SQLite dialect); empty when it shows none.
KV_WINDOW_SERVICE(ViewStatement, QString(int view));
// The fields bound to the view's grid columns, in grid order.
KV_WINDOW_SERVICE(ViewGridFields, QStringList(int view));
// The count and total of the view as its status-bar panel (3 or 4) shows them.
KV_WINDOW_SERVICE(ViewTotalsText, QString(int view));
// Reloads the record view for TimeStep, SortColumn(0) and ViewDates.
KV_WINDOW_SERVICE(ReloadRecordView, void());
// The main window's view title (report flag, side, summary level, kind, period kind, period start).
KV_WINDOW_SERVICE(ViewTitle, QString(bool report, int side, int summaryMode, int kind, int periodKind,
                                     const QDateTime &start));
// The date text of a period (kind, start), as the record view's title names it.
KV_WINDOW_SERVICE(PeriodRangeText, QString(int periodKind, const QDateTime &start));
// The date criterion " #start# AND #end#" of the period; for kinds 0 to 3 end becomes start plus one
// period first.
KV_WINDOW_SERVICE(PeriodCriteriaText, QString(int periodKind, QDateTime &start, QDateTime &end));
// The whole-file operations of the account set (maintenance), for the main window's exit and the
// opening's recovery prompts; the flags as the operations take them. 1 when done, 0 otherwise.
KV_WINDOW_SERVICE(CompactAccountSet, int(bool bQuiet, const QString &sDataFile, bool bNoPrompt, bool bNoReopen));
KV_WINDOW_SERVICE(BackupAccountSet, int(bool bInternal, bool bQuiet, const QString &sDataFile, bool bNoPrompt,
                                        bool bCompact, bool bNoReopen));
KV_WINDOW_SERVICE(RestoreAccountSet, int(bool bInternal, bool bQuiet, QString &sDataFile, bool bNoPrompt,
                                         bool bCompact, QString &sSource));
// The recently used account sets (frmMain.AddMRU): path "" = the open set; action bits 2 reload from
// the settings, 1 put the path on top, 4 write the list to the settings.
KV_WINDOW_SERVICE(AddRecentFile, void(const QString &path, int action));
// What the main window offers them: opening an account set with every check of the opening and the
// recent-list flag, then reloading the settings and both views (false when nothing is open
// afterwards); its heartbeat timer on or off; the captions of the recent-file entries, in order.
KV_WINDOW_SERVICE(ReopenAccountSet, bool(QString &path));
KV_WINDOW_SERVICE(SetHeartbeat, void(bool on));
KV_WINDOW_SERVICE(ShowRecentFiles, void(const QStringList &captions));

} // namespace kv

#pragma once
// The commands of the main window that follow the user's rights and the current record: the rights
// pass (frmMain.PrivateControl) applied to the menus, toolbar, titles and grids; the grid events
// (Data (Reposition), RowColChange, DblClick, TakeFocus); the view-choice commands; the launchers of
// the entry window; and the tool commands (column statistics, find, web pages, user administration).
// It plugs into a MainProgram: construct it before MainProgram::Main and it takes the program's
// rights pass and reposition, and binds its commands as soon as the menus exist.
// The commands that open windows of other subsystems are registered in the workspace's command
// registry and call the window services those subsystems provide there; every command of the
// registry is bound to its menu entry, and the rights pass enables an entry only while the registry
// allows its command.
#include "core/RecordLookups.h"
#include "mainwin/PrivateControl.h"
#include "posting/PostingState.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

namespace kv {

class MainProgram;
class UserService;
class PostingViews;
class ViewCommands;
class WindowServices;
class Workspace;
class frmMain;

class MainCommands : public QObject
{
    Q_OBJECT
public:
    MainCommands(MainProgram &program, UserService &ui);
    ~MainCommands() override;

    // The posting state of the run (EntryMode, ModifyMode, SummaryMode kept in step with the views):
    // the workspace's.
    PostingState &posting;
    // The minutes within which the current user may still cancel or modify a record.
    int CancelWindow = 0;
    // The present moment for the cancel window; empty: the program's clock.
    std::function<QDateTime()> now;

    // Binds the commands to the menus and connects the grids; done once, at the first rights pass.
    void install();

    // --- frmMain.PrivateControl ---
    void PrivateControl(bool bEnhanced);
    // The plan the last pass applied (for checks).
    const PrivateControlPlan &lastPlan() const { return m_lastPlan; }

    // --- grid events ---
    void Data_Reposition(int index);
    void DBGrid_RowColChange(int index, int previousColumn);
    void DBGrid_DblClick(int index);
    void DBGrid_TakeFocus(int index);

    // --- view choice ---
    void mnuDir_Click(int index);
    void mnuCheck_Click(int index);
    void mnuBatchMode_Click(int index);
    void mnuRecover_Click(int index);

    // --- edit modes of the grids (mnuSubModify 1, 3 and 5; mnuRateModi) ---
    void StockEditSwitch();
    void FillCountedLine();
    void ToggleProcessed();
    void mnuRateModi_Click();

    // --- entry launchers: the entry window's commands, registered by its library ---
    void OpenInEntry() { mnuSubOperate_Click(0); }
    void OpenOutEntry() { mnuSubOperate_Click(1); }
    void OpenTransferEntry() { mnuSubOperate_Click(2); }
    void OpenProcessingEntry() { mnuSubOperate_Click(3); }
    void StoreInit() { mnuSubOperate_Click(4); }
    void OpenStockQuery() { mnuSubQuery_Click(); }
    void mnuSubOperate_Click(int index);
    void mnuSubQuery_Click();

    // --- tools ---
    void mnuToolColTotal_Click();
    void mnuToolFind_Click(int index);
    void mnuHelpHomePage_Click();
    void mnuHelpUnion_Click();
    void mnuPrvMan_Click();
    void mnuToolRefers_Click();
    void mnuInfoMan_Click(int index);
    void mnuOperCombine_Click(int index);
    void mnuToolVerify_Click(int index);
    void mnuTotal_Click();
    void mnuQuery_Click();
    void mnuOption_Click();
    void mnuSubFilter_Click(int index);

    // Whether a command has a handler (an entry without one stays disabled whatever the rights).
    bool available(const QString &control) const;
    bool hasRight(int index, int category) const;

protected:
    // A double click on a grid's empty area (below its last row, or in a grid without rows) is a
    // double click on the grid all the same; the grid's own signal reports only those on a cell.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(const CommandSetting &setting);
    QDateTime clock() const;
    WindowServices &services() const;
    // Registers the main window's commands that open other subsystems' windows (each allowed while
    // its window service is there), unless a subsystem registered the command itself.
    void registerServiceCommands();
    void provideViewServices(frmMain &window);
    static void withdrawViewServices(WindowServices &services);
    void bindRegistered(const QString &name);
    // Registers the edit-mode commands of the two grids, each allowed in the view state it acts in.
    void registerEditModeCommands();
    // Moves the grid's current row off and back, which saves a cell edit still open in it.
    void moveOffAndBack(int grid);
    // Applies the registry to the entries the rights pass did not set: enabled while allowed and,
    // for a command of the login named in loginRights, while the user holds its right.
    void applyRegistry(const QSet<QString> &setByPlan, const QMap<QString, QVariant> &loginRights);

    MainProgram &m_program;
    QPointer<Workspace> m_workspace;
    QStringList m_registered;   // the commands this object put into the registry
    UserService &m_ui;
    std::unique_ptr<PostingViews> m_postingViews;
    std::unique_ptr<ViewCommands> m_viewCommands;
    PrivateControlPlan m_lastPlan;
    bool m_installed = false;
    bool m_takingFocus = false;
};

} // namespace kv

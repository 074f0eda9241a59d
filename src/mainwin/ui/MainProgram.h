#pragma once
// The program as a whole: Main (settings key, which account set, splash, add-ins, opening with
// login, the main window placed and both views filled, the tip of the day) and what the main window
// does at its start and close (frmMain (Load), frmMain (Unload)), its menus and toolbar, layout,
// splitter, heartbeat, calculator and the users' commands. The application owns one; tests make
// their own with a scripted user service and a program folder of their own.
#include "core/CoreState.h"
#include "core/WorkingSettings.h"
#include "mainwin/MainLayout.h"
#include "workspace/MainViewState.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QProcess;

namespace kv {

class AccountRestore;
class Add_Ins;
struct OpenAccountSetServices;
class Heartbeat;
class IntegrityWatch;
class MainMenus;
class RegistrySettings;
class UserService;
class UsersAccountLogin;
class frmMain;
class frmSplash;
struct UsersState;

class Workspace;

class MainProgram : public QObject
{
    Q_OBJECT
public:
    // programFolder: where the default account set "storage.dat" lives (default ProgramFolder(), the
    // per-user data folder). The program works in the workspace given, whose commands and window
    // services the subsystems registered.
    explicit MainProgram(Workspace &workspace, const QString &programFolder = {});
    // A program with a workspace of its own on the user service (tests that need no other window).
    explicit MainProgram(UserService &ui, const QString &programFolder = {});
    // Where an earlier version kept the default account set (the executable's folder when the
    // program folder is the default); it is still opened while the program folder has none.
    QString legacyFolder;
    ~MainProgram() override;

    Workspace &workspace() const { return m_workspace; }

    enum class StartResult { Shown, EndProgram, Failed };
    // Main: returns once the main window is shown with both views filled (or start-up ended).
    StartResult Main();

    // --- the program-wide state: the workspace's ---
    CoreState &core;
    WorkingSettings &settings;
    MainViewState &view;
    std::unique_ptr<UsersState> &users;
    std::unique_ptr<Add_Ins> RegisteredAddIns;
    QStringList addInFolders;   // where add-in plugins are looked for (default DefaultAddInFolders())
    qint64 CalcTaskID = 0;   // the calculator the program started; 0 none

    frmMain *mainWindow() const { return m_main; }
    MainMenus *menus() const { return m_menus; }
    Heartbeat *heartbeat() const { return m_heartbeat.get(); }
    UsersAccountLogin *accountLogin() const { return m_login.get(); }
    // The background integrity check of the open set (its opening left it out); null before the first.
    IntegrityWatch *integrityWatch() const { return m_integrity.get(); }

    // --- what later parts of the program plug in (each skipped while empty) ---
    std::function<void(bool enhanced)> privateControl;   // frmMain.PrivateControl
    std::function<void()> reposition;                    // frmMain.Data(0) Reposition
    // At close, when AutoCompress / AutoBackup; empty: the workspace's CompactAccountSet and
    // BackupAccountSet services.
    std::function<int(const QString &path)> compactDataFile;
    std::function<int(const QString &path)> backupDataFile;
    // The clock (the workspace's; default: the system's).
    std::function<QDateTime()> &now;
    // The program to run for 计算器: the setting "Calculator", else the first desktop calculator found.
    static QString calculatorProgram(const RegistrySettings &settings);

    // --- frmMain ---
    void Load();
    // frmMain (Unload): false when the user answered No (the window stays open).
    bool Unload();
    void SizeControls(double X);
    void NewUserLogin();
    void mnuViewTab_Click(int index);
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void mnuChangeUser_Click();
    void mnuChangePass_Click();
    void mnuHelpAbout_Click();
    void mnuHelpTip_Click();
    void mnuHelpContents_Click();
    void mnuCalculator_Click();
    // Starts the registered add-in of the tools menu (1-based) with the context of the current views.
    void mnuToolAddIn_Click(int index);
    void imgSplitter_DblClick();
    void Timer1_Timer();

    // Twips of the main window at its dpi.
    int toTwips(int pixels) const;
    int toPixels(int twips) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDateTime clock() const;
    void buildMenus();
    void closeCalculator();
    void closeSplash();
    void releaseUpdateLocks();
    bool openAccountSet(const QString &path);
    // What the opening needs of the program: its login, the file dialog, the restore and the recent list.
    OpenAccountSetServices openServices();
    // Another account set (backup, restore, compaction, the file commands): opened with every check,
    // then its settings and both views loaded again.
    bool reopenAccountSet(QString &path);
    void loadAccountSettings();
    void addRecentFile(int action);
    void provideServices();
    void withdrawServices();
    // Checks the open set in the background when its opening did not.
    void watchIntegrity();

    std::unique_ptr<Workspace> m_ownWorkspace;
    Workspace &m_workspace;
    UserService &m_ui;
    QString m_programFolder;
    std::unique_ptr<RegistrySettings> m_store;
    std::unique_ptr<UsersAccountLogin> m_login;
    std::unique_ptr<Heartbeat> m_heartbeat;
    // Another set is being opened and its user not yet confirmed: the heartbeat waits.
    bool m_opening = false;
    std::unique_ptr<AccountRestore> m_restore;
    std::unique_ptr<IntegrityWatch> m_integrity;
    frmMain *m_main = nullptr;
    frmSplash *m_splash = nullptr;
    MainMenus *m_menus = nullptr;
    QProcess *m_calculator = nullptr;
    QWidget *m_dragBar = nullptr;   // picSplitter
    bool m_dragging = false;        // SplitterDragging
    bool m_unloaded = false;
    bool m_leaving = false;         // the close was confirmed: it saves the grids' widths itself
    // From the window's creation until the start has placed it: its layouts take the window's size of
    // the moment, which is not yet the one it is placed at.
    bool m_placing = false;
    int m_dragStartX = 0;
};

} // namespace kv

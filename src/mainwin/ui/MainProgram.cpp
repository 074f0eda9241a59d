#include "mainwin/ui/MainProgram.h"

#include "mainwin/AddInHost.h"

#include "core/FileHelpers.h"
#include "core/NewAccountSet.h"
#include "core/OpenAccountSet.h"
#include "core/RegistrySettings.h"
#include "core/StatusLine.h"
#include "core/SystemPasswords.h"
#include "core/WindowState.h"
#include "core/frmDayTip.h"
#include "core/ui/FormState.h"
#include "core/ui/ShellDialogs.h"
#include "addins/AddIns.h"
#include "mainwin/Heartbeat.h"
#include "mainwin/MenuTree.h"
#include "mainwin/Startup.h"
#include "mainwin/frmAbout.h"
#include "mainwin/frmMain.h"
#include "mainwin/frmSplash.h"
#include "mainwin/ui/MainMenus.h"
#include "platform/DbError.h"
#include "platform/OneAtATime.h"
#include "platform/IntegrityWatch.h"
#include "platform/UserService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QtUserService.h"
#include "users/Sessions.h"
#include "users/UsersLogin.h"
#include "users/UsersState.h"
#include "users/ui/LoginCommands.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <exception>

namespace kv {

namespace {

// Runs one step of a procedure whose failing steps are passed over.
template<typename F> void step(F &&f)
{
    try {
        f();
    } catch (const std::exception &) {
    }
}

// Runs one step of the main window's load: a failure is shown (warning icon) with window updates
// unlocked, and the load goes on, so a bad stored value never stops the start half-way.
template<typename F> void reportedStep(UserService &ui, QWidget *window, F &&f)
{
    try {
        f();
    } catch (const DbError &e) {
        window->setUpdatesEnabled(true);
        ui.message(e.message(), MsgIcon::Warning);
    } catch (const std::exception &e) {
        window->setUpdatesEnabled(true);
        ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

const QString kAboutCaption = QStringLiteral("关于%1(&A)..");

// The opening's recovery prompts restore through the workspace's RestoreAccountSet service.
class ServiceRestore : public AccountRestore
{
public:
    explicit ServiceRestore(Workspace &workspace) : m_workspace(workspace) {}
    int RestoreDataFile(bool &useInternalBackup, bool &noMainWindow, QString &path, bool &silent, bool &,
                        QString &sourceFile) override
    {
        const auto restore = m_workspace.services().get<RestoreAccountSet>();
        // The set is restored from a compacted copy, as every restore of the recovery is.
        return restore ? restore(useInternalBackup, noMainWindow, path, silent, true, sourceFile) : 0;
    }

private:
    Workspace &m_workspace;
};

} // namespace

MainProgram::MainProgram(UserService &ui, const QString &programFolder)
    : MainProgram(*new Workspace(ui), programFolder)
{
    m_ownWorkspace.reset(&m_workspace);
}

MainProgram::MainProgram(Workspace &workspace, const QString &programFolder)
    : core(workspace.core), settings(workspace.settings), view(workspace.view), users(workspace.users),
      now(workspace.now), m_workspace(workspace), m_ui(workspace.ui()),
      m_programFolder(programFolder.isEmpty() ? ProgramFolder() : programFolder)
{
    if (programFolder.isEmpty())
        legacyFolder = ExecutableFolder();
    m_login = std::make_unique<UsersAccountLogin>(*users, [this] { return ShowLogin(*users, m_ui); });
    m_restore = std::make_unique<ServiceRestore>(m_workspace);
    // A set that closes is no longer checked (the whole-file operations replace or move the file).
    connect(&m_workspace, &Workspace::accountSetClosing, this, [this] {
        if (m_integrity)
            m_integrity->cancel();
    });
}

QDateTime MainProgram::clock() const
{
    return m_workspace.clock();
}

MainProgram::~MainProgram()
{
    m_integrity.reset();
    withdrawServices();
    closeCalculator();
    // The window's children send events while it is taken down; they are no longer the window's to
    // handle here.
    if (m_main) {
        m_main->imgSplitter()->removeEventFilter(this);
        m_main->removeEventFilter(this);
    }
    delete m_main;
    closeSplash();
}

QString MainProgram::calculatorProgram(const RegistrySettings &settings)
{
    const QString configured = settings.setting(QStringLiteral("Calculator"));
    if (!configured.trimmed().isEmpty())
        return configured.trimmed();
    for (const char *name : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QStringLiteral("gnome-calculator");
}

int MainProgram::toTwips(int pixels) const
{
    return pixelsToTwips(pixels, m_main ? m_main->logicalDpiX() : 96);
}

int MainProgram::toPixels(int twips) const
{
    return twipsToPixels(twips, m_main ? m_main->logicalDpiX() : 96);
}

// --- Main ---

OpenAccountSetServices MainProgram::openServices()
{
    OpenAccountSetServices services{core, m_ui, *m_login, AccountSetPassword(), nullptr, {}, {}, {}};
    if (m_workspace.services().get<RestoreAccountSet>())
        services.restore = m_restore.get();
    services.chooseFile = [this] {
        return ChooseAccountSetFile(m_ui, m_main ? static_cast<QWidget *>(m_main) : static_cast<QWidget *>(m_splash));
    };
    services.addMRU = [this] { addRecentFile(1); };
    if (now)
        services.now = now;
    return services;
}

bool MainProgram::openAccountSet(const QString &path)
{
    QString p = path;
    return OpenAccountSet(openServices(), p, false) == OpenOutcome::Opened;
}

bool MainProgram::reopenAccountSet(QString &path)
{
    if (m_integrity)
        m_integrity->cancel();
    // A tick while the opening waits for a login would find no session row of the current user in
    // the new set and open one for whoever CurrentUser is then, before anybody has logged in (or
    // rewrite another session's row with the number of the set left behind). The heartbeat waits
    // until the settings are applied, which open the session row of the confirmed user.
    m_opening = true;
    const auto opened = qScopeGuard([this] { m_opening = false; });
    // The views and whatever else holds the set let go of it before it is replaced: the login the
    // opening may ask for runs the event loop, where a grid or a count still due would read the set
    // left behind. The whole-file commands have said so already; saying it again changes nothing.
    emit m_workspace.accountSetClosing();
    if (OpenAccountSet(openServices(), path, true) == OpenOutcome::EndProgram)
        EndProgramNow();
    if (!core.CurrentDB.isOpen())
        return false;
    emit m_workspace.accountSetOpened();
    if (!m_main)
        return true;
    frmMain *w = m_main;
    reportedStep(m_ui, w, [&] { loadAccountSettings(); });
    reportedStep(m_ui, w, [&] { w->views().LoadItem(view.GoodDir, 0, true); });
    reportedStep(m_ui, w, [&] { w->views().LoadItem(view.StockViewKind, 1, true); });
    reportedStep(m_ui, w, [&] { w->views().LoadRecordView(view.TimeStep, view.SortColumn[0], view.ViewDates); });
    reportedStep(m_ui, w, [&] { w->views().LoadStockView(view.SortColumn[1]); });
    m_ui.setWaitCursor(false);
    watchIntegrity();
    return true;
}

void MainProgram::watchIntegrity()
{
    if (!core.CurrentDB.isOpen())
        return;
    Database &db = core.CurrentDB.get();
    // Under the rollback journal a reader would hold every posting back for the whole check; such a
    // set lies on a network file system, where its opening has checked it already.
    if (db.checkedAtOpen() || db.journalMode() != JournalMode::WriteAhead)
        return;
    if (!m_integrity) {
        m_integrity = std::make_unique<IntegrityWatch>();
        connect(m_integrity.get(), &IntegrityWatch::finished, this,
                [this](IntegrityWatch::Outcome outcome, const QStringList &, const QString &path) {
                    if (outcome != IntegrityWatch::Outcome::Damaged || !core.CurrentDB.isOpen()
                        || core.CurrentDB->path() != path)
                        return;
                    // The next start checks the file and offers the repair or a restore.
                    core.CurrentDB->noteDamage();
                    m_ui.message(OpenText::damaged() + QStringLiteral("\n\n")
                                     + QStringLiteral("请退出系统并重新启动,启动时将提示修复帐套或由备份恢复."),
                                 MsgIcon::Warning);
                });
    }
    m_integrity->start(db.path());
}

void MainProgram::addRecentFile(int action)
{
    if (const auto add = m_workspace.services().get<AddRecentFile>())
        add(QString(), action);
}

void MainProgram::provideServices()
{
    m_workspace.services().provide<ReopenAccountSet>([this](QString &path) { return reopenAccountSet(path); });
    m_workspace.services().provide<SetHeartbeat>([this](bool on) {
        // Without an open set (the exit's compaction) there is no heartbeat to run.
        if (!m_main || (on && (m_unloaded || !core.CurrentDB.isOpen())))
            return;
        if (on)
            m_main->Timer1()->start();
        else
            m_main->Timer1()->stop();
    });
    m_workspace.services().provide<ShowRecentFiles>([this](const QStringList &captions) {
        if (!m_menus)
            return;
        const QString base = QStringLiteral("mnuFileMRU");
        for (int i = 0;; ++i) {
            QAction *a = i < captions.size() ? m_menus->addArrayMember(base, i, captions.at(i))
                                             : m_menus->action(menuArrayName(base, i));
            if (!a)
                break;
            if (i < captions.size())
                a->setText(captions.at(i));
            a->setVisible(i < captions.size());
        }
        m_menus->action(QStringLiteral("mnuFileBar5"))->setVisible(!captions.isEmpty());
    });
}

void MainProgram::withdrawServices()
{
    m_workspace.services().provide<ReopenAccountSet>({});
    m_workspace.services().provide<SetHeartbeat>({});
    m_workspace.services().provide<ShowRecentFiles>({});
}

MainProgram::StartResult MainProgram::Main()
{
    try {
        core.AppRegKey = StartupSettingsKey();
        m_store = std::make_unique<RegistrySettings>(core.AppRegKey);
        const StartupPlan plan = PlanStartup(*m_store, m_programFolder, legacyFolder);
        core.AppMode = plan.AppMode;
        core.SystemFolder = GetSystemDir();

        m_ui.setWaitCursor(true);
        // The picture is a read-only resource: the program folder's own first, then the program's.
        const QString pictureFolder = QFileInfo::exists(QDir(m_programFolder).filePath(QStringLiteral("face.bmp")))
                                          ? m_programFolder
                                          : QFileInfo(ResourcePath(QStringLiteral("face.bmp"))).absolutePath();
        m_splash = new frmSplash(pictureFolder);
        QApplication::processEvents();
        m_splash->centreOnScreen();
        m_splash->show();
        m_splash->repaint();
        QApplication::processEvents();

        RegisteredAddIns = std::make_unique<Add_Ins>();

        // The default account set is made from the program's schema the first time.
        if (plan.defaultAccountSet)
            CreateAccountSetIfMissing(plan.accountSetPath, AccountSetPassword());
        if (!openAccountSet(plan.accountSetPath)) {
            closeSplash();
            m_ui.setWaitCursor(false);
            return StartResult::EndProgram;
        }
        emit m_workspace.accountSetOpened();

        m_ui.setWaitCursor(true);
        m_placing = true;
        m_main = new frmMain(view, core.CurrentDB, settings, m_ui);
        // The titles' 今天 and 本月 and the period commands' present are the program's clock.
        m_main->views().setClock([this] { return clock(); });
        // Reports of a user-defined period are named by the program folder's own setting.
        m_main->views().setUserReportName(
            RegistrySettings(m_programFolder).setting(QStringLiteral("UserReportName")));
        // Both views show their first screens before anything is counted: the totals panels are
        // counted once the window is up (see the end of the start-up), on connections of their own
        // that start as soon as the views' statements are known.
        m_main->views().holdTotals();
        Load();
        reportedStep(m_ui, m_main, [&] { m_main->views().countAhead(view.SortColumn[0], view.SortColumn[1]); });
        QApplication::processEvents();
        if (m_splash)
            m_splash->setTopMost(true);

        // Both grids start on a statement without rows.
        for (int i = 0; i < 2; ++i)
            m_main->Data(i)->open(core.CurrentDB.get(), QStringLiteral("SELECT ID FROM 系统信息表 WHERE ID=0"));
        QApplication::processEvents();

        FormPlacement(m_main, QStringLiteral("FormMain"), true, QStringLiteral("1000;1000;8000;5000;Max"), QString(),
                      true, false, m_store.get());
        if (m_splash)
            m_splash->setTopMost(false);
        QApplication::processEvents();
        // Placed and shown: the layout of the window's own size, with the stored splitter.
        m_placing = false;
        SizeControls(view.MainSplitter);

        m_main->DBGrid(0)->setUpdatesEnabled(false);
        m_main->Timer1()->stop();
        m_main->views().LoadRecordView(view.TimeStep, view.SortColumn[0], view.ViewDates);
        m_main->DBGrid(0)->setUpdatesEnabled(true);
        m_main->DBGrid(1)->setUpdatesEnabled(false);
        m_main->views().LoadStockView(view.SortColumn[1]);
        QApplication::processEvents();
        m_main->Timer1()->start();
        m_main->DBGrid(1)->setUpdatesEnabled(true);

        closeSplash();
        m_ui.setWaitCursor(false);
        QApplication::processEvents();
        m_main->views().releaseTotals();
        // After the totals, so that their counts do not share the disk with the check.
        QTimer::singleShot(0, this, [this] { watchIntegrity(); });

        if (StartupShowTip(*m_store))
            mnuHelpTip_Click();
        return StartResult::Shown;
    } catch (const DbError &e) {
        m_placing = false;
        releaseUpdateLocks();
        m_ui.setWaitCursor(false);
        m_ui.message(e.message(), e.number() == 3031 ? MsgIcon::Critical : MsgIcon::Warning);
    } catch (const std::exception &e) {
        m_placing = false;
        releaseUpdateLocks();
        m_ui.setWaitCursor(false);
        m_ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
    closeSplash();
    return StartResult::Failed;
}

void MainProgram::releaseUpdateLocks()
{
    // A failure may come while a grid's updates are locked for its loading.
    if (!m_main)
        return;
    m_main->setUpdatesEnabled(true);
    for (int i = 0; i < 2; ++i)
        m_main->DBGrid(i)->setUpdatesEnabled(true);
}

// --- frmMain (Load) ---

void MainProgram::buildMenus()
{
    frmMain *w = m_main;
    m_menus = new MainMenus(
        w, [w](const QString &name) { return w->findChild<QAction *>(name, Qt::FindDirectChildrenOnly); },
        [w](const QString &key) { return w->toolButton(key); });
    m_menus->adoptedHandled = [w](const QString &name) { return w->commandHandled(name); };

    m_menus->bind(QStringLiteral("mnuFileClose"), [this] {
        step([this] { m_main->close(); });
        QApplication::processEvents();
    });
    m_menus->bind(QStringLiteral("mnuViewToolbar"), [this] { mnuViewToolbar_Click(); });
    m_menus->bind(QStringLiteral("mnuViewStatusBar"), [this] { mnuViewStatusBar_Click(); });
    m_menus->bindArray(QStringLiteral("mnuViewTab"), [this](int i) { mnuViewTab_Click(i); });
    m_menus->bind(QStringLiteral("mnuChangeUser"), [this] { mnuChangeUser_Click(); });
    m_menus->bind(QStringLiteral("mnuChangePass"), [this] { mnuChangePass_Click(); });
    m_menus->bind(QStringLiteral("mnuHelpAbout"), [this] { mnuHelpAbout_Click(); });
    m_menus->bind(QStringLiteral("mnuHelpTip"), [this] { mnuHelpTip_Click(); });
    m_menus->bind(QStringLiteral("mnuHelpContents"), [this] { mnuHelpContents_Click(); });
    m_menus->bind(QStringLiteral("mnuHelpSearch"), [this] { mnuHelpContents_Click(); });
    m_menus->bind(QStringLiteral("mnuCalculator"), [this] { mnuCalculator_Click(); });

    // The splitter is dragged over its handle; the bar that follows the mouse is picSplitter.
    m_dragBar = new QFrame(m_main->centralWidget());
    m_dragBar->setObjectName(QStringLiteral("picSplitter"));
    m_dragBar->setAutoFillBackground(true);
    QPalette pal = m_dragBar->palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    m_dragBar->setPalette(pal);
    m_dragBar->hide();
    m_main->imgSplitter()->installEventFilter(this);
    m_main->installEventFilter(this);

    m_main->arrangeHook = [this] { SizeControls(view.MainSplitter); };
    m_main->privateControlHook = [this](bool enhanced) {
        if (privateControl)
            privateControl(enhanced);
    };
    m_main->reloadUserHook = [this] {
        if (users->CurrentUser) {
            users->CurrentUser->setCombined(true);
            users->CurrentUser->Load(true, false, core.AppMode);
        }
    };
    for (int i = 0; i < 2; ++i) {
        QLabel *title = m_main->lblTitle(i);
        QFont font(QStringLiteral("宋体"));
        font.setPointSizeF(10.5);
        title->setFont(font);
        title->setAlignment(Qt::AlignCenter);
        title->setFrameShape(QFrame::Box);
    }
    if (auto *qt = dynamic_cast<QtUserService *>(&m_ui)) {
        connect(qt, &QtUserService::statusTextChanged, m_main->statusPanel(1), &StatusPanel::showAtOnce);
        // A window that changed what the views read (a filter, a conversion of the document numbers,
        // an import, a purge, a field change) asks for the reload through the user service.
        connect(qt, &QtUserService::refreshRequested, this, [this](int which) {
            if (!m_main || !core.CurrentDB.isOpen())
                return;
            frmMain *w = m_main;
            if (which == 0 || which == 3)
                reportedStep(m_ui, w, [&] { w->views().LoadRecordView(view.TimeStep, view.SortColumn[0], view.ViewDates); });
            if (which == 1 || which == 3)
                reportedStep(m_ui, w, [&] { w->views().LoadStockView(view.SortColumn[1]); });
        });
    }
    connect(m_main->Timer1(), &QTimer::timeout, this, [this] { Timer1_Timer(); });
    // Whole-file operations close the account set: both grids let go of it first.
    connect(&m_workspace, &Workspace::accountSetClosing, this, [this] {
        if (!m_main)
            return;
        // The widths the user dragged belong to the column sets of the set going away: they are kept
        // there, as the window's close keeps them, or coming back to the set showed the widths of
        // before. Only while that set is still the one open: the opening itself says it again once the
        // set may be closed or replaced already (a restore), and the close has saved them itself.
        // A set that cannot take them now (another workstation holds it) is left without a word: the
        // way out goes on, as it does for the other things let go of here.
        if (!m_opening && !m_leaving && core.CurrentDB.isOpen())
            for (int i = 0; i < 2; ++i)
                step([&] { m_main->views().WriteShownColumnWidths(i); });
        m_main->views().dropDueTotals();
        for (int i = 0; i < 2; ++i)
            m_main->Data(i)->close();
    });
    provideServices();

    HeartbeatServices hs{core.CurrentDB, m_ui, core.LastUseTime, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    hs.currentUserID = [this] { return users->CurrentUser ? users->CurrentUser->ID() : 0; };
    hs.logID = [this] { return users->CurrentUser ? users->CurrentUser->LogID : 0; };
    hs.newUserLogin = [this] { NewUserLogin(); };
    hs.privateControlShort = [this] {
        if (privateControl)
            privateControl(false);
    };
    hs.reposition = [this] {
        if (reposition)
            reposition();
    };
    hs.clockText = [this] { return m_main->statusPanel(5)->text(); };
    hs.setClockText = [this](const QString &t) {
        m_main->statusPanel(5)->setText(t);
        m_main->statusBar()->repaint();
    };
    hs.setTimerEnabled = [this](bool on) {
        if (on)
            m_main->Timer1()->start();
        else
            m_main->Timer1()->stop();
    };
    hs.closeProgram = [this] {
        m_main->close();
        return m_unloaded;
    };
    hs.processEvents = [] { QApplication::processEvents(); };
    hs.now = [this] { return clock(); };
    m_heartbeat = std::make_unique<Heartbeat>(hs);
}

void MainProgram::Load()
{
    frmMain *w = m_main;
    w->setUpdatesEnabled(false);
    buildMenus();

    reportedStep(m_ui, w, [&] { m_menus->action(QStringLiteral("mnuHelpAbout"))->setText(kAboutCaption.arg(ProgramTitle())); });
    reportedStep(m_ui, w, [&] {
        m_menus->action(QStringLiteral("mnuToolAddIn_0"))->setVisible(false);
        if (RegisteredAddIns)
            for (int i = 1; i <= RegisteredAddIns->Count(); ++i)
                m_menus->addArrayMember(QStringLiteral("mnuToolAddIn"), i, RegisteredAddIns->Item(i)->Title());
        m_menus->bindArray(QStringLiteral("mnuToolAddIn"), [this](int index) { mnuToolAddIn_Click(index); });
    });
    // The view state; the period of the start date is taken again once the account set's period
    // settings are loaded.
    reportedStep(m_ui, w, [&] { RestoreViewState(*m_store, PeriodSettingsOf(settings), view, clock()); });
    reportedStep(m_ui, w, [&] {
        for (int i = 0; i < 5; ++i)
            m_menus->action(menuArrayName(QStringLiteral("mnuTimeRange"), i))->setChecked(i == view.TimeStep);
        int period = view.TimeStep;
        w->UpdatePeriodCommands(period);
        for (int i = 0; i < 3; ++i)
            m_menus->action(menuArrayName(QStringLiteral("mnuMap"), i))->setChecked(i == view.MapMode);
        for (int i = 0; i < 2; ++i)
            m_menus->action(menuArrayName(QStringLiteral("mnuBatchMode"), i))->setChecked(i == view.BatchMode);
        for (int i = 0; i < 3; ++i)
            m_menus->action(menuArrayName(QStringLiteral("mnuViewTab"), i))->setChecked(i == view.ViewTab);
    });

    reportedStep(m_ui, w, [&] { loadAccountSettings(); });
    reportedStep(m_ui, w, [&] {
        MainViewState stored;
        RestoreViewState(*m_store, PeriodSettingsOf(settings), stored, clock());
        view.ViewDates = stored.ViewDates;
    });
    reportedStep(m_ui, w, [&] { Timer1_Timer(); });
    reportedStep(m_ui, w, [&] { w->views().LoadItem(view.GoodDir, 0, false); });
    reportedStep(m_ui, w, [&] { w->views().LoadItem(view.StockViewKind, 1, false); });
    reportedStep(m_ui, w, [&] { addRecentFile(3); });
    reportedStep(m_ui, w, [&] { m_menus->disableUnbound(); });
    w->setUpdatesEnabled(true);
    SizeControls(view.MainSplitter);
}

void MainProgram::loadAccountSettings()
{
    AccountSettingsHooks hooks;
    hooks.mayMaintainStockCheck = [this] { return m_login->hasRight(10, 3); };
    hooks.newUserLogin = [this] { NewUserLogin(); };
    bool passed = false;
    hooks.privateControl = [this, &passed] {
        // The pass must see a running stock check of the set just opened.
        TakeAccountViewState(settings, view);
        passed = true;
        if (privateControl)
            privateControl(true);
    };
    LoadAccountSettings(core.CurrentDB.get(), m_ui, settings, hooks);
    // Taken again, the set's kind would undo the pass, which put the stock view on a kind the user
    // may see; a settings load that stopped before the pass still hands its kind and edit mode on.
    if (!passed)
        TakeAccountViewState(settings, view);
    emit m_workspace.settingsChanged();
}

// --- frmMain (Unload) ---

bool MainProgram::Unload()
{
    if (m_unloaded)
        return true;
    // A command still running (a posting run, a print, a merge) holds the set and the views; it let
    // the close box through only to keep the screen alive, so the program stays until it is done.
    if (m_workspace.commands().running() > 0) {
        m_ui.beep();
        return false;
    }
    const MsgAnswer answer = m_ui.message(QStringLiteral("您确实想退出本系统吗?"), MsgIcon::Question,
                                          MsgButtons::YesNo, MsgAnswer::Yes);
    QApplication::processEvents();
    if (answer != MsgAnswer::Yes) {
        QApplication::processEvents();
        return false;
    }
    m_leaving = true;
    step([&] { closeCalculator(); });
    step([&] { ShowStatus(m_ui, QStringLiteral("正在保存数据,"), true); });
    // A cell edit still open in the stock grid is written before the views close.
    step([&] { m_main->DBGrid(1)->commitOpenEditor(); });
    step([&] {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (auto it = windows.crbegin(); it != windows.crend(); ++it)
            if (*it != m_main && (*it)->isWindow() && (*it)->isVisible() && !qobject_cast<QMenu *>(*it))
                (*it)->close();
    });
    step([&] { FormPlacement(m_main, QStringLiteral("FormMain"), false, {}, {}, false, false, m_store.get()); });
    step([&] { SaveViewState(*m_store, view); });
    step([&] { m_main->views().SaveColumnWidths(0); });
    step([&] { m_main->views().SaveColumnWidths(1); });
    QString fileName;
    // Whoever holds the account set lets go of it before it closes.
    step([&] { emit m_workspace.accountSetClosing(); });
    step([&] {
        for (int i = 0; i < 2; ++i)
            m_main->Data(i)->close();
        if (core.CurrentDB.isOpen())
            fileName = core.CurrentDB->path();
        core.CurrentDB.close();
    });
    step([&] { addRecentFile(4); });
    step([&] { m_store->sync(); });

    // From here a failure is reported: nobody may believe a backup exists that was not made.
    try {
        if (!compactDataFile)
            if (const auto compact = m_workspace.services().get<CompactAccountSet>())
                compactDataFile = [compact](const QString &path) { return compact(false, path, true, true); };
        if (!backupDataFile)
            if (const auto backup = m_workspace.services().get<BackupAccountSet>())
                backupDataFile = [backup](const QString &path) { return backup(true, false, path, true, true, true); };
        if (settings.AutoCompress) {
            if (!compactDataFile)
                m_ui.message(QStringLiteral("对不起!退出时整理压缩数据库未能完成!"), MsgIcon::Warning);
            else if (compactDataFile(fileName) == 0)
                m_ui.message(QStringLiteral("对不起!退出时整理压缩数据库未能完成!"), MsgIcon::Warning);
        }
        if (settings.AutoBackup) {
            if (!backupDataFile)
                m_ui.message(QStringLiteral("对不起!退出时内部备份数据库未能完成!"), MsgIcon::Warning);
            else if (backupDataFile(fileName) == 0)
                m_ui.message(QStringLiteral("对不起!退出时内部备份数据库未能完成!"), MsgIcon::Warning);
        }
    } catch (const DbError &e) {
        m_ui.message(e.number() == 3356 ? QStringLiteral("对不起!其他用户正在使用数据库,备份或数据库压缩无法完成!")
                                        : e.message(),
                     MsgIcon::Warning);
    } catch (const std::exception &e) {
        m_ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
    ShowStatus(m_ui, QString(), false);
    QApplication::processEvents();
    m_unloaded = true;
    return true;
}

// --- layout ---

void MainProgram::SizeControls(double X)
{
    frmMain *w = m_main;
    if (!w)
        return;
    QWidget *area = w->centralWidget();
    MainLayoutInput in;
    in.ViewTab = view.ViewTab;
    in.X = X;
    in.windowWidth = toTwips(w->frameGeometry().width());
    in.clientWidth = toTwips(area->width());
    // The toolbar and status bar lie outside the central area: the grids fill it below the titles.
    in.clientHeight = toTwips(area->height());
    in.toolbarShown = false;
    in.statusBarShown = false;
    in.titlesHeight = MainLayoutConst::kTitlesHeight;
    const MainLayoutResult r = kv::SizeControls(in);
    // With one grid the handle stays where it was, so the stored position survives the switch. While
    // the start places the window (first at the toolkit's size, then at its normal size before it is
    // maximised) the layout clamps only its own copy: the stored splitter is not pulled into a size
    // the window only passes through.
    if (r.handleMoved && !m_placing)
        view.MainSplitter = r.X;

    w->setUpdatesEnabled(false);
    step([&] {
        w->picTitles()->setGeometry(0, 0, area->width(), toPixels(in.titlesHeight));
        if (r.horizontal) {
            w->lblTitle(0)->setGeometry(0, 0, toPixels(r.title0Width), toPixels(in.titlesHeight));
            w->lblTitle(1)->setGeometry(toPixels(r.title1Left), 0, toPixels(r.title1Width), toPixels(in.titlesHeight));
            w->lblTitle(0)->setVisible(r.title0Visible);
            w->lblTitle(1)->setVisible(r.title1Visible);
            w->statusPanel(3)->setVisible(r.panel3Visible);
            w->statusPanel(4)->setVisible(r.panel4Visible);
        }
        QFrame *handle = w->imgSplitter();
        const int handleLeft = r.handleMoved ? toPixels(int(r.X)) : handle->x();
        // The grids lie over the handle: it can be grabbed only in the gap between them.
        handle->setGeometry(handleLeft, toPixels(r.handleTop), toPixels(MainLayoutConst::kSplitterWidth),
                            toPixels(r.handleHeight));
        handle->lower();
        handle->setVisible(view.ViewTab == 2);
        for (int i = 0; i < 2; ++i) {
            const LayoutRect &g = r.grid[i];
            w->DBGrid(i)->setGeometry(toPixels(g.Left), toPixels(g.Top), toPixels(g.Width), toPixels(g.Height));
        }
        if (w->isVisible()) {
            w->DBGrid(0)->setVisible(r.grid0Visible);
            w->DBGrid(1)->setVisible(r.grid1Visible);
        }
    });
    w->setUpdatesEnabled(true);
}

void MainProgram::mnuViewTab_Click(int index)
{
    for (int i = 0; i < 3; ++i)
        m_menus->action(menuArrayName(QStringLiteral("mnuViewTab"), i))->setChecked(i == index);
    if (index == view.ViewTab)
        return;
    view.ViewTab = index;
    SizeControls(view.MainSplitter);
}

void MainProgram::mnuViewToolbar_Click()
{
    QAction *a = m_menus->action(QStringLiteral("mnuViewToolbar"));
    // Whether the bar was hidden by this command (the check mark has already flipped when a click
    // arrives here, and a bar of a window not shown yet is not "visible" either).
    const bool show = m_menus->toolBar()->isHidden();
    m_menus->toolBar()->setVisible(show);
    a->setChecked(show);
    SizeControls(view.MainSplitter);
}

void MainProgram::mnuViewStatusBar_Click()
{
    QAction *a = m_menus->action(QStringLiteral("mnuViewStatusBar"));
    const bool show = m_main->statusBar()->isHidden();
    m_main->statusBar()->setVisible(show);
    a->setChecked(show);
    SizeControls(view.MainSplitter);
}

void MainProgram::imgSplitter_DblClick()
{
    if (view.ViewTab != 2)
        return;
    const int left = toTwips(m_main->imgSplitter()->x());
    SizeControls(splitterDoubleClick(left, toTwips(m_main->centralWidget()->width())));
}

bool MainProgram::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_main)
        return false;
    if (watched == m_main) {
        if (event->type() == QEvent::Close) {
            if (!Unload()) {
                event->ignore();
                return true;
            }
        } else if (event->type() == QEvent::Resize) {
            if (!(m_main->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
                // The smallest size is the window's outer size, frame included.
                const QSize outer = m_main->frameGeometry().size();
                const QSize frame = outer - m_main->size();
                int w = toTwips(outer.width()), h = toTwips(outer.height());
                const int w0 = w, h0 = h;
                clampWindowSize(w, h);
                if (w != w0 || h != h0)
                    m_main->resize(qMax(m_main->width(), toPixels(w) - frame.width()),
                                   qMax(m_main->height(), toPixels(h) - frame.height()));
            }
        } else if (event->type() == QEvent::Show) {
            QTimer::singleShot(0, this, [this] { SizeControls(view.MainSplitter); });
        }
        return false;
    }
    if (watched == m_main->imgSplitter()) {
        QFrame *handle = m_main->imgSplitter();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_dragBar->setGeometry(handle->x(), handle->y(), handle->width() / 2, qMax(1, handle->height() - toPixels(20)));
            m_dragBar->show();
            m_dragBar->raise();
            m_dragging = true;
            return true;
        case QEvent::MouseMove:
            if (m_dragging) {
                const auto *me = static_cast<QMouseEvent *>(event);
                const int left = splitterDragLeft(toTwips(handle->x()), toTwips(int(me->position().x())),
                                                  toTwips(m_main->frameGeometry().width()));
                m_dragBar->move(toPixels(left), m_dragBar->y());
            }
            return true;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                SizeControls(toTwips(m_dragBar->x()));
                m_dragBar->hide();
                m_dragging = false;
            }
            return true;
        case QEvent::MouseButtonDblClick:
            imgSplitter_DblClick();
            return true;
        default:
            break;
        }
    }
    return false;
}

// --- heartbeat, session, users ---

void MainProgram::Timer1_Timer()
{
    if (m_heartbeat && !m_opening)
        m_heartbeat->tick();
}

void MainProgram::NewUserLogin()
{
    if (!users->CurrentUser)
        return;
    OpenSessionRow(core.CurrentDB, *users->CurrentUser, clock());
    if (m_main)
        m_main->statusPanel(2)->setText(SessionUserText(users->CurrentUser->Name));
    emit m_workspace.userChanged();
}

void MainProgram::mnuChangeUser_Click()
{
    ChangeUserHooks hooks;
    hooks.AppMode = core.AppMode;
    hooks.newUserLogin = [this] { NewUserLogin(); };
    hooks.privateControl = [this] {
        if (privateControl)
            privateControl(true);
    };
    hooks.reloadViews = [this] {
        m_main->views().LoadRecordView(view.TimeStep, view.SortColumn[0], view.ViewDates);
        m_main->views().LoadStockView(view.SortColumn[1]);
    };
    ChangeCurrentUser(*users, m_ui, m_main, hooks);
}

void MainProgram::mnuChangePass_Click()
{
    ChangeOwnPassword(*users, m_ui, m_main);
}

// --- help and tools ---

void MainProgram::mnuHelpAbout_Click()
{
    frmAbout about(m_main, m_store.get());
    about.exec();
}

void MainProgram::mnuHelpTip_Click()
{
    // The tip window lets pending events run before it is shown: the second click of a double click
    // on the command arrived then and opened a second tip window over the first.
    static bool opening = false;
    const OneAtATime once(opening);
    if (once.refused())
        return;
    step([this] { ShowDayTip(m_main); });
}

void MainProgram::mnuHelpContents_Click()
{
    // There is no help engine on Linux: the help file is handed to the desktop when there is one.
    // The program folder's copy first, then the one installed with the program.
    QString path = QDir(m_programFolder).filePath(QStringLiteral("Vendrako.HLP"));
    if (!QFileInfo(path).isFile())
        path = ResourcePath(QStringLiteral("Vendrako.HLP"));
    if (!QFileInfo(path).isFile()) {
        m_ui.message(QStringLiteral("无法显示帮助目录,找不到相关联的帮助。"), MsgIcon::Information, MsgButtons::Ok,
                     MsgAnswer::Ok, m_main ? m_main->windowTitle() : QString());
        return;
    }
    ShellOpen(m_ui, path);
}

void MainProgram::mnuCalculator_Click()
{
    if (m_calculator && m_calculator->state() != QProcess::NotRunning)
        return;   // the one the program started is still there
    delete m_calculator;
    m_calculator = new QProcess(this);
    const QString program = calculatorProgram(*m_store);
    m_calculator->setProgram(program);
    m_calculator->start();
    if (!m_calculator->waitForStarted(3000)) {
        // A calculator that is not installed is the user's to fix; anything else is a failure.
        const bool missing = !QFileInfo::exists(program) && QStandardPaths::findExecutable(program).isEmpty();
        if (m_calculator->error() == QProcess::FailedToStart && missing)
            m_ui.message(QStringLiteral("对不起!找不到您计算机中的计算器(CALC.EXE)."), MsgIcon::Information);
        else
            m_ui.message(m_calculator->errorString(), MsgIcon::Warning);
        delete m_calculator;
        m_calculator = nullptr;
        CalcTaskID = 0;
        return;
    }
    CalcTaskID = m_calculator->processId();
}

void MainProgram::closeSplash()
{
    delete m_splash;
    m_splash = nullptr;
}

void MainProgram::closeCalculator()
{
    // Only the calculator this program started; one the user started is not touched.
    if (!m_calculator)
        return;
    if (m_calculator->state() != QProcess::NotRunning) {
        m_calculator->terminate();
        if (!m_calculator->waitForFinished(2000)) {
            m_calculator->kill();
            m_calculator->waitForFinished(1000);
        }
    }
    delete m_calculator;
    m_calculator = nullptr;
    CalcTaskID = 0;
}

void MainProgram::mnuToolAddIn_Click(int index)
{
    if (!RegisteredAddIns || index < 1 || index > RegisteredAddIns->Count())
        return;
    AddInViewState state;
    if (core.CurrentDB.isOpen())
        state.dataFile = core.CurrentDB.get().path();
    state.viewDates[0] = view.ViewDates.start;
    state.viewDates[1] = view.ViewDates.end;
    state.timeStep = view.TimeStep;
    state.summaryMode = view.SummaryMode;
    state.viewFilter[0] = view.ViewFilter[0];
    state.viewFilter[1] = view.ViewFilter[1];
    state.goodDir = view.GoodDir;
    state.stockViewKind = view.StockViewKind;
    DataSource *records = m_main ? m_main->Data(0) : nullptr;
    state.currentRecordField = [records](const QString &field) -> std::optional<QString> {
        if (!records || !records->hasCurrentRow())
            return std::nullopt;
        return records->value(field).toString();
    };
    const bool timerWasOn = m_main && m_main->Timer1()->isActive();
    if (timerWasOn)
        m_main->Timer1()->stop();
    AddInHost(m_ui, addInFolders.isEmpty() ? DefaultAddInFolders() : addInFolders)
        .RunAddIn(*RegisteredAddIns, index, MakeAddInContext(state));
    if (timerWasOn)
        m_main->Timer1()->start();
}

} // namespace kv

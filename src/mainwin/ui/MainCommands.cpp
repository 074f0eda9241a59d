/*
 * Connects the main window's menus, grids and shared services to their handlers, and decides which
 * commands are on. The first PrivateControl that finds both window and menus lets install() do the
 * wiring once. Each later pass gathers user, settings and view state, has a plan made from them,
 * carries it out, lets the registry settle the commands the plan did not enable or disable, and
 * ends with Data_Reposition(0) for the commands that depend on the current record. What is put
 * into the workspace is withdrawn by the destructor, because the handlers hold pointers to this
 * object and its window.
 */
#include "mainwin/ui/MainCommands.h"

#include "core/RegistrySettings.h"
#include "core/StatusLine.h"
#include "core/ui/RecordFinding.h"
#include "core/ui/ShellDialogs.h"
#include "addins/AddIns.h"
#include "mainwin/GridEvents.h"
#include "mainwin/Quietly.h"
#include "mainwin/MenuTree.h"
#include "mainwin/PeriodTitles.h"
#include "mainwin/Startup.h"
#include "mainwin/ViewCommands.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainPostingViews.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/DbError.h"
#include "platform/Recordset.h"
#include "platform/UserService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QueryTableModel.h"
#include "posting/PostingServices.h"
#include "users/UsersState.h"
#include "users/frmPrivate.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <exception>

namespace kv {

// Nothing is bound here: the window and its menus need not exist yet, and install() picks them up
// later.
MainCommands::MainCommands(MainProgram &program, UserService &ui)
    : QObject(&program), posting(program.workspace().posting), m_program(program), m_workspace(&program.workspace()),
      m_ui(ui)
{
    // Through these two callbacks the program can ask for a rights pass or a new look at the
    // current record without knowing this class.
    program.privateControl = [this](bool enhanced) { PrivateControl(enhanced); };
    program.reposition = [this] { Data_Reposition(0); };
}

MainCommands::~MainCommands()
{
    // The workspace may outlive this main window (or be gone already, when the program owned it).
    if (!m_workspace)
        return;
    // m_registered holds just the names this object added itself, so a command that a subsystem
    // registered first stays in the registry.
    for (const QString &name : std::as_const(m_registered))
        m_workspace->commands().remove(name);
    // The pointer is cleared only while it still names this object's views. If something else has
    // been put there since, that entry is left alone.
    if (m_workspace->postingViews == m_postingViews.get())
        m_workspace->postingViews = nullptr;
    // An empty function takes the service back. The handlers given in install() capture this
    // object or its window and must not be called after either is gone.
    m_workspace->services().provide<ProcessingTitle>({});
    m_workspace->services().provide<EndSummary>({});
    m_workspace->services().provide<ShowRecordKind>({});
    m_workspace->services().provide<ShowStockKind>({});
    m_workspace->services().provide<ApplyRights>({});
    withdrawViewServices(m_workspace->services());
    m_workspace->services().provide<MainViewRows>({});
}

WindowServices &MainCommands::services() const
{
    return m_program.workspace().services();
}

// A clock set on this object comes before the program's, and the system time is the last resort.
// Data_Reposition judges the current record by this time.
QDateTime MainCommands::clock() const
{
    if (now)
        return now();
    if (m_program.now)
        return m_program.now();
    return QDateTime::currentDateTime();
}

bool MainCommands::hasRight(int index, int category) const
{
    return m_program.workspace().hasRight(index, category);
}

// Tells whether a control has something to run at present. The registry is asked first and its
// answer is final for a registered name, including a no from the command's own rule; the tests
// below it are for controls that were bound to the menus directly.
bool MainCommands::available(const QString &control) const
{
    MainMenus *menus = m_program.menus();
    if (!menus)
        return false;
    const CommandRegistry &registry = m_program.workspace().commands();
    if (registry.contains(control))
        return registry.allowed(control);
    // A toolbar button may have no handler of its own and stand for a menu command instead, so
    // either binding is enough.
    if (!control.startsWith(QLatin1String("mnu"))) {
        const QString command = toolbarCommand(control);
        return menus->isBound(control) || (!command.isEmpty() && menus->isBound(command));
    }
    const MenuItemDef *def = findMenuItem(control);
    if (def && def->submenu) {
        // A submenu is worth opening while one of its commands has a handler.
        for (const MenuItemDef &d : MainMenuItems())
            if (d.parent == control && available(d.name))
                return true;
        return false;
    }
    if (!def && control.startsWith(QLatin1String("mnuToolAddIn_")))
        return true;   // the add-in items are made at run time and run by the add-in host
    return menus->isBound(control);
}

// May be called any number of times, as PrivateControl does on each pass. While the window or the
// menus are missing it leaves without setting m_installed, so a later call tries again.
void MainCommands::install()
{
    if (m_installed)
        return;
    frmMain *w = m_program.mainWindow();
    MainMenus *menus = m_program.menus();
    if (!w || !menus)
        return;
    // The flag is set before the wiring starts, so a rights pass raised by one of the steps below
    // cannot bind everything a second time.
    m_installed = true;
    m_postingViews = std::make_unique<MainPostingViews>(*w);

    // The callback carries over later changes of the summary mode, and the assignment after it
    // takes over the mode already in force. Both are needed to keep the posting side in step with
    // the view.
    w->views().summaryModeChanged = [this](int mode) { posting.SummaryMode = mode; };
    posting.SummaryMode = m_program.view.SummaryMode;

    ViewCommandHooks hooks;
    hooks.setChecked = [menus](const QString &name, bool on) {
        if (QAction *a = menus->action(name))
            a->setChecked(on);
    };
    hooks.isChecked = [menus](const QString &name) {
        QAction *a = menus->action(name);
        return a && a->isChecked();
    };
    hooks.dottedBorder = [w](int grid) { w->DBGrid(grid)->setMarqueeStyle(DataGrid::Marquee::DottedCellBorder); };
    hooks.privateControl = [this](bool enhanced) { PrivateControl(enhanced); };
    // The filter service is looked up at each call and not kept, so a filter window provided after
    // install() is found, and without one the request does nothing.
    hooks.showFilter = [this](int index) {
        if (auto show = services().get<ShowViewFilter>())
            show(index);
    };
    hooks.dropView = [w](int grid) { w->views().DropView(grid); };
    // Must be created before any of the bindings below can fire: mnuDir_Click, mnuCheck_Click and
    // their neighbours use m_viewCommands without testing it.
    m_viewCommands = std::make_unique<ViewCommands>(w->views(), m_program.core.CurrentDB, m_program.settings, m_ui, hooks);

    // These commands are bound to the menus straight away, without a registry entry. For them
    // available() falls through to isBound(), and they take their state from the plan or the
    // current record.
    menus->bindArray(QStringLiteral("mnuDir"), [this](int i) { mnuDir_Click(i); });
    menus->bindArray(QStringLiteral("mnuCheck"), [this](int i) { mnuCheck_Click(i); });
    menus->bindArray(QStringLiteral("mnuBatchMode"), [this](int i) { mnuBatchMode_Click(i); });
    menus->bindArray(QStringLiteral("mnuRecover"), [this](int i) { mnuRecover_Click(i); });
    menus->bind(QStringLiteral("mnuToolColTotal"), [this] { mnuToolColTotal_Click(); });
    menus->bindArray(QStringLiteral("mnuToolFind"), [this](int i) { mnuToolFind_Click(i); });
    menus->bind(QStringLiteral("mnuHelpHomePage"), [this] { mnuHelpHomePage_Click(); });
    menus->bind(QStringLiteral("mnuHelpUnion"), [this] { mnuHelpUnion_Click(); });
    menus->bind(QStringLiteral("mnuPrvMan"), [this] { mnuPrvMan_Click(); });

    // Commands into windows of other parts of the program: through the registry, allowed only while
    // the window is there.
    Workspace &ws = m_program.workspace();
    ws.postingViews = m_postingViews.get();
    // The related-processing search titles its list as the record view titles processing records of
    // a period: it always lists one period, whether or not the record view shows all of them.
    services().provide<ProcessingTitle>([w](int step, const QDateTime &date) {
        ViewTitleContext context = w->views().titleContext();
        context.ShowAll = false;
        return GetViewTitle(context, false, 0, 0, 3, step, date);
    });
    services().provide<EndSummary>([w] { w->mnuNoneSum_Click(); });
    services().provide<ShowRecordKind>([this](int kind) { mnuDir_Click(kind); });
    services().provide<ShowStockKind>([this](int kind) { m_viewCommands->mnuCheck_Click(kind); });
    services().provide<ApplyRights>([this](bool enhanced) { PrivateControl(enhanced); });
    provideViewServices(*w);
    // The export copies a view's rows as they are loaded, under its report title.
    services().provide<MainViewRows>([w](int side, QString &title) -> std::unique_ptr<Recordset> {
        DataSource *data = w->Data(side);
        // Without an open source, a database or a statement there is nothing to copy: the caller
        // gets null and its title is left as it was.
        if (!data->isOpen() || !data->database() || w->views().viewSql(side).isEmpty())
            return nullptr;
        const MainViewState &s = w->viewState();
        title = GetViewTitle(w->views().titleContext(), true, side, s.SummaryMode, s.GoodDir, s.TimeStep,
                             s.ViewDates.start);
        return std::make_unique<Recordset>(*data->database(), data->sql());
    });
    // Both registrations come before the loop, so that names() already holds the commands added
    // here next to those of the subsystems, and one loop binds them all.
    registerServiceCommands();
    registerEditModeCommands();
    for (const QString &name : ws.commands().names())
        bindRegistered(name);
    // A command registered after this point is bound on arrival and gets its state at once;
    // otherwise its entry would keep its old state until the next rights pass.
    connect(&ws.commands(), &CommandRegistry::commandAdded, this, [this](const QString &name) {
        bindRegistered(name);
        if (MainMenus *m = m_program.menus())
            if (QAction *a = m->action(name))
                a->setEnabled(available(name));
    });

    // Index 0 is the record view and 1 the stock view, for the grids and for their data sources
    // alike. The handlers get the index and find the widgets again through the window.
    for (int i = 0; i < 2; ++i) {
        DataGrid *grid = w->DBGrid(i);
        connect(w->Data(i), &DataSource::reposition, this, [this, i](int) { Data_Reposition(i); });
        connect(grid, &DataGrid::rowColChange, this, [this, i](int, int previousColumn) {
            DBGrid_RowColChange(i, previousColumn);
        });
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, i](const QModelIndex &) { DBGrid_DblClick(i); });
        // The grid's doubleClicked signal comes only for a valid cell. The filter on the viewport
        // catches double clicks on the empty area, see eventFilter.
        grid->viewport()->installEventFilter(this);
        connect(grid, &DataGrid::selChange, this, [this, i] { DBGrid_TakeFocus(i); });
        // After the view reloaded in its new order: the clicked column becomes the current one.
        connect(grid, &DataGrid::headClick, this, [grid](int column) {
            quietly([&] {
                grid->clearColumnSelection();
                grid->setFocus();
                grid->setCurrentColumn(column);
            });
        });
    }
}

// What the print, count and summary commands read of the two views.
void MainCommands::provideViewServices(frmMain &window)
{
    // The services below keep this plain pointer, so they have to be withdrawn before the window
    // goes; withdrawViewServices does that.
    frmMain *w = &window;
    WindowServices &s = services();
    s.provide<ViewStatement>([w](int view) { return w->views().viewSql(view); });
    s.provide<ViewGridFields>([w](int view) {
        QStringList fields;
        const DataGrid *grid = w->DBGrid(view);
        for (int i = 0; i < grid->columnCount(); ++i)
            fields << grid->columnField(i);
        return fields;
    });
    // deferredTotals() holds one bit for each view: 1 << 0 = 1 for the record view and 1 << 1 = 2
    // for the stock view. Their texts stand in status panels 3 and 4.
    s.provide<ViewTotalsText>([w](int view) {
        // A view just reloaded may still wait for its count (a long one is counted after its first
        // screen): the text handed out is that of the rows the view holds now.
        if (w->views().deferredTotals() & (1 << view))
            w->views().ShowViewTotals(view);
        return w->statusPanel(view == 0 ? 3 : 4)->text();
    });
    // The reload passes the present period kind, sort column and dates back in, so the rows are
    // read anew under the choice already in force.
    s.provide<ReloadRecordView>([w] {
        MainViewState &state = w->views().state();
        w->views().LoadRecordView(state.TimeStep, state.SortColumn[0], state.ViewDates);
    });
    s.provide<ViewTitle>([w](bool report, int side, int summaryMode, int kind, int periodKind, const QDateTime &start) {
        return GetViewTitle(w->views().titleContext(), report, side, summaryMode, kind, periodKind, start);
    });
    s.provide<PeriodRangeText>([w](int periodKind, const QDateTime &start) {
        // A local copy, so that the call on the next line cannot alter the end date held in the
        // view state.
        QDateTime end = w->views().state().ViewDates.end;
        return PeriodRangeStr(QString(), periodKind, start, end, end);
    });
    // The period's end works both ways: PeriodCriteria may set it in dates, and the result is
    // handed back through end. The caller's start stays as given.
    s.provide<PeriodCriteriaText>([](int periodKind, QDateTime &start, QDateTime &end) {
        ViewDates dates{start, end};
        const QString criteria = PeriodCriteria(periodKind, dates);
        end = dates.end;
        return criteria;
    });
    // The period reports are the window's own menu entries: they run the registered command.
    if (m_program.workspace().commands().contains(CommandRegistry::memberName(QStringLiteral("mnuSubPrint"), 0))) {
        // Entry 0 stands for the whole array in the test above, which is made once during
        // install(): the report commands must be registered by then. The lambda keeps the
        // workspace and finds each command by name when it is called.
        Workspace *ws = &m_program.workspace();
        w->printPeriodReport = [ws](int i) { ws->commands().run(CommandRegistry::memberName(QStringLiteral("mnuSubPrint"), i)); };
    }
}

// Must name the same services as provideViewServices. One left out here would go on calling into a
// window that may no longer exist.
void MainCommands::withdrawViewServices(WindowServices &s)
{
    s.provide<ViewStatement>({});
    s.provide<ViewGridFields>({});
    s.provide<ViewTotalsText>({});
    s.provide<ReloadRecordView>({});
    s.provide<ViewTitle>({});
    s.provide<PeriodRangeText>({});
    s.provide<PeriodCriteriaText>({});
}

void MainCommands::registerServiceCommands()
{
    CommandRegistry &registry = m_program.workspace().commands();
    // The name is remembered only when the command is really added here, which is what lets the
    // destructor remove these and no others.
    const auto add = [&](const QString &name, std::function<void()> handler, std::function<bool()> rule) {
        if (registry.contains(name))
            return;   // a subsystem handles the command itself
        registry.add(name, std::move(handler)).enabledWhen(std::move(rule));
        m_registered << name;
    };
    // The argument serves only to name the service type. The returned rule asks the services
    // afresh at each check, so a command becomes available when its window is provided and stops
    // being so when that is withdrawn.
    const auto has = [this](auto service) { return [this] { return services().has<decltype(service)>(); }; };
    add(QStringLiteral("mnuToolRefers"), [this] { mnuToolRefers_Click(); }, has(ShowRefers{}));
    // One rule for each mnuInfoMan entry, in menu order. Entries 2 and 3 depend on the same
    // service, ShowCusEmp, so they come and go together.
    const std::function<bool()> infoMan[7] = {has(ShowGoodMan{}), has(ShowCheckMan{}), has(ShowCusEmp{}),
                                              has(ShowCusEmp{}),  has(ShowUsrTBLs{}),  has(ShowGGroups{}),
                                              has(ShowPlans{})};
    for (int i = 0; i < 7; ++i)
        add(menuArrayName(QStringLiteral("mnuInfoMan"), i), [this, i] { mnuInfoMan_Click(i); }, infoMan[i]);
    for (int i = 0; i < 3; ++i) {
        add(menuArrayName(QStringLiteral("mnuOperCombine"), i), [this, i] { mnuOperCombine_Click(i); },
            has(ShowCheckMan{}));
        add(menuArrayName(QStringLiteral("mnuToolVerify"), i), [this, i] { mnuToolVerify_Click(i); },
            has(ShowVerify{}));
    }
    add(QStringLiteral("mnuTotal"), [this] { mnuTotal_Click(); }, has(ShowTotals{}));
    add(QStringLiteral("mnuQuery"), [this] { mnuQuery_Click(); }, has(ShowQuery{}));
    add(QStringLiteral("mnuOption"), [this] { mnuOption_Click(); }, has(ShowOptions{}));
    add(menuArrayName(QStringLiteral("mnuSubFilter"), 0), [this] { mnuSubFilter_Click(0); }, has(ShowViewFilter{}));
    // The stock grid is taken from a user who may see none of its kinds: there is nothing to filter.
    add(menuArrayName(QStringLiteral("mnuSubFilter"), 1), [this] { mnuSubFilter_Click(1); },
        [this] { return services().has<ShowViewFilter>() && m_program.workspace().maySeeStockView(); });
}

// Binds the menu entry to the command's name and not to its handler: the registry is asked at each
// click for whatever is registered under that name then.
void MainCommands::bindRegistered(const QString &name)
{
    MainMenus *menus = m_program.menus();
    if (!menus)
        return;
    Workspace *ws = &m_program.workspace();
    menus->bind(name, [ws, name] { ws->commands().run(name); });
}

// Settles the commands whose enabled state the plan left open. A command is on only if the
// registry allows it and loginRights does not say no; a name missing from that map counts as
// permitted, so an empty map leaves the decision to the registry alone.
void MainCommands::applyRegistry(const QSet<QString> &setByPlan, const QMap<QString, QVariant> &loginRights)
{
    MainMenus *menus = m_program.menus();
    const CommandRegistry &registry = m_program.workspace().commands();
    for (const QString &name : registry.names()) {
        QAction *a = menus->action(name);
        if (!a || setByPlan.contains(name))
            continue;
        a->setEnabled(registry.allowed(name) && loginRights.value(name, true).toBool());
    }
}

// --- the rights pass ---

void MainCommands::apply(const CommandSetting &s)
{
    // Carries out one setting of the plan. The control name can mean a title label, a menu action
    // or a toolbar button, tried in that order.
    frmMain *w = m_program.mainWindow();
    MainMenus *menus = m_program.menus();
    if (s.control.startsWith(QLatin1String("lblTitle_"))) {
        // The prefix is nine characters long, so "lblTitle_1" gives 1. For these labels only the
        // tooltip is carried out, and other properties pass without effect.
        const int k = s.control.mid(9).toInt();
        if (s.property == CommandSetting::ToolTip) {
            // The filter is shown as written: one that looks like markup (型号<a ...) would be taken
            // for formatting by the tooltip and lose its brackets, so it goes escaped.
            const QString tip = s.value.toString();
            w->lblTitle(k)->setToolTip(Qt::mightBeRichText(tip) ? QStringLiteral("<p style='white-space:pre'>")
                                                                      + tip.toHtmlEscaped() + QStringLiteral("</p>")
                                                                : tip);
        }
        return;
    }
    QAction *a = menus->action(s.control);
    if (!a)
        a = menus->toolButton(s.control);
    if (!a) {
        // A name that fits no control is reported and skipped, and PrivateControl goes on with the
        // remaining settings.
        m_ui.message(QStringLiteral("控件数组元素不存在: %1").arg(s.control), MsgIcon::Warning);
        QApplication::processEvents();
        return;
    }
    switch (s.property) {
    case CommandSetting::Enabled:
        // A command whose window is not part of the program yet stays off whatever the rights.
        a->setEnabled(s.value.toBool() && available(s.control));
        break;
    case CommandSetting::Visible:
        a->setVisible(s.value.toBool());
        break;
    case CommandSetting::Checked:
        a->setChecked(s.value.toBool());
        break;
    case CommandSetting::Caption:
        a->setText(s.value.toString());
        break;
    case CommandSetting::ToolTip:
        a->setToolTip(s.value.toString());
        break;
    }
}

// The whole rights pass: collect the input, let PlanPrivateControl decide, then carry out the
// plan. With bEnhanced it is the full pass; without it the light one, as after a view change,
// which needs the login rights worked out separately further down.
void MainCommands::PrivateControl(bool bEnhanced)
{
    install();
    frmMain *w = m_program.mainWindow();
    if (!w || !m_program.menus())
        return;
    // Painting stops here so that the many single changes appear together. The last line turns it
    // on again, so a return added in between would leave the window frozen.
    w->setUpdatesEnabled(false);

    const auto &user = m_program.users->CurrentUser;
    PrivateControlInput in;
    in.enhanced = bEnhanced;
    in.isCurrentVersion = m_program.core.IsCurrentVersion;
    in.AppMode = m_program.core.AppMode;
    if (m_program.core.CurrentDB.isOpen())
        in.dbPath = m_program.core.CurrentDB->path();
    // The word follows OperMode itself, whatever the stored word says.
    in.OperModeWord = OperModeWordFor(m_program.settings.OperMode);
    in.ManTimeLimit = m_program.settings.ManTimeLimit;
    in.OperTimeLimit = m_program.settings.OperTimeLimit;
    if (user) {
        in.userID = user->ID();
        in.hideRight = user->HideRight();
        // These functions refer to the local user, so the input is good for this pass only and
        // must not be kept.
        in.suitLeft = [&user](int k) { return user->SuitLeft(k); };
        in.suitRight = [&user](int k) { return user->SuitRight(k); };
    } else {
        // Without a user nobody holds a right; the view kinds fall back to the first.
        in.hideRight = true;
        in.suitLeft = [](int) { return 0; };
        in.suitRight = [](int) { return 0; };
    }
    if (m_program.RegisteredAddIns)
        quietly([&] {
            // Item() counts from 1, hence the loop runs up to and including Count().
            for (int i = 1; i <= m_program.RegisteredAddIns->Count(); ++i)
                in.addInViews.append(m_program.RegisteredAddIns->Item(i)->Views());
        });

    const RightTest has = [this](int index, int category) { return hasRight(index, category); };
    // The plan is complete before any widget is touched, and the steps below read their decisions
    // from m_lastPlan.
    m_lastPlan = PlanPrivateControl(m_program.view, in, has);

    if (m_lastPlan.caption && w->windowTitle() != *m_lastPlan.caption)
        w->setWindowTitle(*m_lastPlan.caption);
    // Only Enabled settings are noted. A command for which the plan gives just a caption, a check
    // mark or its visibility still gets its enabled state from the registry.
    QSet<QString> setByPlan;
    for (const CommandSetting &s : m_lastPlan.settings) {
        apply(s);
        if (s.property == CommandSetting::Enabled)
            setByPlan.insert(s.control);
    }
    // The commands of the login (the full pass sets them by one right each) are left to the registry
    // by a light pass: the registry asks no right for a window that is there, so they also need the
    // right the full pass asks. Enabled by the registry alone, every view change handed them to a
    // user without the right.
    QMap<QString, QVariant> loginRights;
    if (!bEnhanced) {
        const CommandContext full;
        loginRights = FinalValues(CommandMatrixStep(4, full, has) + CommandMatrixStep(7, full, has),
                                  CommandSetting::Enabled);
    }
    // Runs after the plan and skips the names in setByPlan, so the plan's word stands. In a full
    // pass loginRights is empty and holds nothing back.
    applyRegistry(setByPlan, loginRights);
    if (m_lastPlan.showRecordGridOnly)
        quietly([&] { m_program.mnuViewTab_Click(0); });
    if (m_lastPlan.stockEditEnded)
        w->DBGrid(1)->setMarqueeStyle(DataGrid::Marquee::DottedCellBorder);
    // The stock grid's value is optional: when the plan gives none, the grid keeps its present
    // state. The record grid's is set on each pass.
    if (m_lastPlan.stockGridEditable) {
        w->DBGrid(1)->setAllowUpdate(*m_lastPlan.stockGridEditable);
        w->DBGrid(1)->viewport()->update();
    }
    w->DBGrid(0)->setAllowUpdate(m_lastPlan.recordGridEditable);
    // Has to be stored before Data_Reposition(0) below, which passes it on when deciding about the
    // current record.
    CancelWindow = m_lastPlan.CancelWindow;

    // Comes after the plan and the registry so that the current record has the last word on the
    // mnuCancel entries.
    Data_Reposition(0);
    QApplication::processEvents();
    w->setUpdatesEnabled(true);
}

// --- grid events ---

void MainCommands::Data_Reposition(int index)
{
    frmMain *w = m_program.mainWindow();
    MainMenus *menus = m_program.menus();
    if (!w || !menus)
        return;
    DataSource *data = w->Data(index);
    // Reads a field of the current row for the decision functions. A closed source raises an error
    // here, so it cannot be mistaken for a row whose field is empty.
    const RowField field = [data](const QString &name) -> QVariant {
        if (!data->isOpen())
            throw DbError(3021, QStringLiteral("无当前记录。"));
        return data->value(name);
    };
    // A yes from the decision is not enough: the command must also have something to run, as in
    // apply().
    const auto set = [&](const QString &name, bool on) {
        if (QAction *a = menus->action(name))
            a->setEnabled(on && available(name));
    };
    if (index == 0) {
        const RightTest has = [this](int i, int c) { return hasRight(i, c); };
        const CancelCommands c = DecideRecordReposition(m_program.view, CancelWindow, has, field, clock());
        set(QStringLiteral("mnuCancel_0"), c.cancel);
        set(QStringLiteral("mnuCancel_1"), c.modify);
        set(QStringLiteral("mnuCancel_2"), c.remove);
        // Shown after the three commands are set, so they already fit the record while the message
        // is open.
        if (!c.warning.isEmpty())
            m_ui.message(c.warning, MsgIcon::Warning);
        return;
    }
    // Reached for the stock view only. When the decision does not apply, the mnuSubModify entries
    // stay as the last pass left them.
    const GainLossCommands g = DecideStockReposition(m_program.view, field);
    if (!g.apply)
        return;
    if (QAction *mark = menus->action(QStringLiteral("mnuSubModify_5"))) {
        mark->setVisible(g.markVisible);
        if (!g.markCaption.isEmpty())
            mark->setText(g.markCaption);
    }
    set(QStringLiteral("mnuSubModify_6"), g.matchOneEnabled);
    // This step can only turn the entry off. Turning it on again is left to the rights pass.
    if (g.matchAllTouched)
        set(QStringLiteral("mnuSubModify_7"), false);
    if (!g.warning.isEmpty())
        m_ui.message(g.warning, MsgIcon::Warning);
}

// Picks the cell frame after a move in the grid. EditorLookAfterMove may give no answer, and then
// the frame stays; true brings the floating editor and false the dotted border. StockEditSwitch
// calls it with -1 as the previous column when editing begins.
void MainCommands::DBGrid_RowColChange(int index, int previousColumn)
{
    quietly([&] {
        DataGrid *grid = m_program.mainWindow()->DBGrid(index);
        const int column = grid->currentColumn();
        const std::optional<bool> look =
            EditorLookAfterMove(m_program.view, index, column, previousColumn, grid->columnCaption(column));
        if (look)
            grid->setMarqueeStyle(*look ? DataGrid::Marquee::FloatingEditor : DataGrid::Marquee::DottedCellBorder);
    });
}

void MainCommands::DBGrid_DblClick(int index)
{
    // The reference information of the current row; it follows its menu entry.
    quietly([&] {
        // Going through the menu entry means that a double click does nothing while the entry is
        // off.
        if (QAction *a = m_program.menus()->action(QStringLiteral("mnuToolRefers")); a && a->isEnabled())
            m_program.menus()->run(QStringLiteral("mnuToolRefers"));
    });
}

// Sees the events of both grid viewports and acts on left double clicks outside the cells. The
// event is passed on in each case, so the grid still handles it itself.
bool MainCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    frmMain *w = m_program.mainWindow();
    // The cast relies on the type test above: a double-click event is a QMouseEvent, other events
    // need not be.
    const auto *mouse = static_cast<QMouseEvent *>(event);
    for (int i = 0; w && i < 2; ++i) {
        DataGrid *grid = w->DBGrid(i);
        if (watched != grid->viewport() || mouse->button() != Qt::LeftButton)
            continue;
        // A cell's double click reaches the command through the grid's own signal.
        if (!grid->indexAt(mouse->position().toPoint()).isValid())
            DBGrid_DblClick(i);
    }
    return QObject::eventFilter(watched, event);
}

void MainCommands::DBGrid_TakeFocus(int index)
{
    // Clearing the other grid's selection raises its own notification: that one is not the user's.
    if (m_takingFocus)
        return;
    m_takingFocus = true;
    quietly([&] {
        frmMain *w = m_program.mainWindow();
        w->DBGrid(index)->setFocus();
        // (index + 1) % 2 is the other grid, 1 for 0 and 0 for 1, so a column selection remains in
        // one of them at a time.
        w->DBGrid((index + 1) % 2)->clearColumnSelection();
    });
    m_takingFocus = false;
}

// --- view choice: each asks for its view right again ---

void MainCommands::mnuDir_Click(int index)
{
    // Record kinds 0 to 4 ask for the rights of the same numbers, in category 0. The test is
    // repeated here because ShowRecordKind calls this method without passing through the menu.
    if (index < 0 || index > 4 || !hasRight(index, 0))
        return;
    m_viewCommands->mnuDir_Click(index);
}

void MainCommands::mnuCheck_Click(int index)
{
    // A running check keeps its kind: the entries are off while it runs.
    if (index < 0 || index > 3 || !hasRight(index + 5, 0) || m_program.view.StockViewKind == 6)
        return;
    // The right asked for above is shifted by 5, behind the five record kinds: stock kind 2 asks
    // for right 7.
    m_viewCommands->mnuCheck_Click(index);
}

void MainCommands::mnuBatchMode_Click(int index)
{
    if (!m_program.core.IsCurrentVersion)
        return;
    m_viewCommands->mnuBatchMode_Click(index);
}

void MainCommands::mnuSubFilter_Click(int index)
{
    m_viewCommands->mnuSubFilter_Click(index);
}

void MainCommands::mnuRecover_Click(int index)
{
    m_viewCommands->mnuRecover_Click(index);
}

// --- entry launchers ---

void MainCommands::mnuSubOperate_Click(int index)
{
    // An index outside 0 to 4 is dropped. The others run the registered command by its array name,
    // the same way a bound menu entry does.
    if (index < 0 || index > 4)
        return;
    m_program.workspace().commands().run(menuArrayName(QStringLiteral("mnuSubOperate"), index));
}

void MainCommands::mnuSubQuery_Click()
{
    m_program.workspace().commands().run(QStringLiteral("mnuSubQuery"));
}

} // namespace kv

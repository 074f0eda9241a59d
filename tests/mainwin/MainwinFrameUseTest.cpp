// The main window's frame handled with the mouse and the menus: the splitter dragged and
// double-clicked on its handle, one grid or both chosen from the view menu, and an add-in started
// from the tools menu with the document the user has selected and the summary he chose.
#include "MenuDriver.h"

#include "addins/AddIns.h"
#include "mainwin/MainLayout.h"
#include "mainwin/MenuTree.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/Database.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "workspace/WindowServices.h"
#include "workspace/Workspace.h"

#include <QFrame>
#include <QLabel>
#include <QStatusBar>
#include <QContextMenuEvent>
#include <QToolBar>
#include <QWindow>

using namespace kv;
using namespace kv::test;

namespace {

class MainwinFrameUse : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        hideDayTip();
    }
    void TearDown() override
    {
        closeMenus();
        closeProgram(program.get());
    }
    // Starts the program on the account set of the program folder, its window 1000 by 600 pixels.
    void start()
    {
        program = std::make_unique<MainProgram>(ui, folder.path());
        if (clock.isValid())
            program->now = [this] { return clock; };
        program->addInFolders = {QStringLiteral(KV_ADDIN_FIXTURE_DIR)};
        if (registerCommands)
            registerCommands(program->workspace());
        commands = new MainCommands(*program, ui);
        answerLogin();
        ASSERT_EQ(program->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
        window()->showNormal();
        window()->setGeometry(60, 60, 1000, 600);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        QCoreApplication::processEvents();
    }
    enum class Screws { Listed, NotListed };
    // A new account set with the employee 张三 and the partner 华联 (supplier and customer), and the
    // goods A01 (五金 螺丝 M3 个, at 1.50) when listed.
    std::unique_ptr<Database> makeSetWithPartners(Screws screws)
    {
        auto db = makeAccountSet();
        if (!db)
            return db;
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES ('张三')"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier, Customer) VALUES ('华联', 1, 1)"));
        if (screws == Screws::Listed)
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 平均单价) "
                                    "VALUES (1, 'A01', '五金', '螺丝', 'M3', '个', 1.5)"));
        return db;
    }
    // A set whose stock-in view is longer than a screen: `rows` stock-ins of the screws at one a
    // second from 08:00:01, those numbered in `nuts` of the nuts (A02, 螺母) instead.
    bool makeLongView(int rows, const QList<int> &nuts)
    {
        auto db = makeSetWithPartners(Screws::NotListed);
        if (!db)
            return false;
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 平均单价) VALUES "
                                "(1, 'A01', '五金', '螺丝', 'M3', '个', 1.5), (2, 'A02', '五金', '螺母', 'M3', '个', 0.5)"));
        db->beginTrans();
        for (int no = 1; no <= rows; ++no)
            db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                    "VALUES (?, ?, 1, 1, 1, ?, '仓一', 1, 1, 0)"),
                     {nuts.contains(no) ? 2 : 1, no,
                      QDateTime(QDate(2003, 11, 20), QTime(8, 0).addSecs(no)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        db->commitTrans();
        return true;
    }
    static int columnOfField(const DataGrid *grid, const QString &field)
    {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnField(c) == field)
                return c;
        return -1;
    }
    frmMain *window() const { return program->mainWindow(); }
    QAction *action(const QString &name) const { return program->menus()->action(name); }
    void click(const QString &name) { ASSERT_TRUE(clickMenuEntry(window(), action(name))) << name.toStdString(); }
    int px(int twips) const { return program->toPixels(twips); }
    int clientTwips() const { return program->toTwips(window()->centralWidget()->width()); }
    // A point of the handle in the gap between the two grids, in the window's own coordinates: the
    // only place where the user can take hold of the splitter.
    QPoint handlePoint() const
    {
        QFrame *handle = window()->imgSplitter();
        return handle->mapTo(window(), QPoint(1, handle->height() / 2));
    }
    QWindow *platformWindow() const { return window()->windowHandle(); }

    QDateTime clock;
    std::function<void(Workspace &)> registerCommands;   // commands of other parts of the program
    std::unique_ptr<MainProgram> program;
    MainCommands *commands = nullptr;
};

} // namespace

TEST_F(MainwinFrameUse, ADoubleClickOnTheSplitterThrowsItToTheFarEndAndBack)
{
    start();
    program->SizeControls(1500);
    ASSERT_EQ(window()->imgSplitter()->x(), px(1500));
    // At its narrowest the left grid is thrown to its widest, the client width less 1500 ...
    QTest::mouseDClick(platformWindow(), Qt::LeftButton, {}, handlePoint());
    const double widest = clientTwips() - 1500;
    EXPECT_DOUBLE_EQ(program->view.MainSplitter, widest);
    EXPECT_EQ(window()->DBGrid(0)->width(), px(int(widest)));
    EXPECT_EQ(window()->imgSplitter()->x(), px(int(widest)));
    EXPECT_FALSE(window()->findChild<QWidget *>(QStringLiteral("picSplitter"))->isVisible());
    // ... and a second double-click brings it back to 1500.
    QTest::mouseDClick(platformWindow(), Qt::LeftButton, {}, handlePoint());
    EXPECT_DOUBLE_EQ(program->view.MainSplitter, 1500);
    EXPECT_EQ(window()->DBGrid(0)->width(), px(1500));

    // With one grid shown the handle cannot be reached and a double-click on it changes nothing.
    click(QStringLiteral("mnuViewTab_0"));
    program->imgSplitter_DblClick();
    EXPECT_DOUBLE_EQ(program->view.MainSplitter, 1500);
}

TEST_F(MainwinFrameUse, TheSplitterDraggedPastAnEdgeStopsAtItsMargin)
{
    start();
    program->SizeControls(4000);
    QWidget *bar = window()->findChild<QWidget *>(QStringLiteral("picSplitter"));
    ASSERT_NE(bar, nullptr);

    // Dragged to the window's left edge: the bar stops 1500 from it and the grids follow on release.
    QTest::mousePress(platformWindow(), Qt::LeftButton, {}, handlePoint());
    ASSERT_TRUE(bar->isVisible());
    QTest::mouseMove(platformWindow(), QPoint(0, handlePoint().y()));
    EXPECT_EQ(bar->x(), px(1500));
    // The handle does not move while the bar is dragged.
    EXPECT_EQ(window()->imgSplitter()->x(), px(4000));
    QTest::mouseRelease(platformWindow(), Qt::LeftButton, {}, QPoint(0, handlePoint().y()));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_DOUBLE_EQ(program->view.MainSplitter, program->toTwips(px(1500)));
    EXPECT_EQ(window()->DBGrid(0)->width(), px(1500));

    // Dragged to the middle: the grids are laid out where the bar was let go.
    QTest::mousePress(platformWindow(), Qt::LeftButton, {}, handlePoint());
    const QPoint middle(window()->width() / 2, handlePoint().y());
    QTest::mouseMove(platformWindow(), middle);
    const int barLeft = bar->x();
    // The bar's left edge is the handle's plus the mouse's place inside the handle, less 28 twips.
    QFrame *handle = window()->imgSplitter();
    const int mouseInHandle = middle.x() - handle->mapTo(window(), QPoint(0, 0)).x();
    EXPECT_EQ(barLeft, px(program->toTwips(handle->x()) + program->toTwips(mouseInHandle) - 28));
    EXPECT_GT(barLeft, px(1500) + 20);
    QTest::mouseRelease(platformWindow(), Qt::LeftButton, {}, middle);
    EXPECT_EQ(window()->imgSplitter()->x(), barLeft);
    EXPECT_EQ(window()->DBGrid(0)->width(), barLeft);
}

TEST_F(MainwinFrameUse, TheViewMenuShowsOneGridOrBothWithoutLosingTheSplitter)
{
    start();
    program->SizeControls(5000);
    frmMain *w = window();
    const int fullWidth = w->centralWidget()->width();

    click(QStringLiteral("mnuViewTab_1"));
    EXPECT_FALSE(w->DBGrid(0)->isVisible());
    EXPECT_FALSE(w->lblTitle(0)->isVisible());
    EXPECT_FALSE(w->statusPanel(3)->isVisible());
    EXPECT_TRUE(w->DBGrid(1)->isVisible());
    EXPECT_TRUE(w->statusPanel(4)->isVisible());
    EXPECT_EQ(w->DBGrid(1)->geometry().left(), 0);
    EXPECT_EQ(w->DBGrid(1)->width(), fullWidth);
    EXPECT_EQ(w->lblTitle(1)->x(), px(10));
    const QRect stockGrid = w->DBGrid(1)->geometry();

    // Chosen again: the same layout, one mark.
    click(QStringLiteral("mnuViewTab_1"));
    EXPECT_EQ(w->DBGrid(1)->geometry(), stockGrid);
    EXPECT_FALSE(action(QStringLiteral("mnuViewTab_0"))->isChecked());
    EXPECT_TRUE(action(QStringLiteral("mnuViewTab_1"))->isChecked());
    EXPECT_FALSE(action(QStringLiteral("mnuViewTab_2"))->isChecked());

    // The record view alone, then both again: the splitter is where it was.
    click(QStringLiteral("mnuViewTab_0"));
    EXPECT_TRUE(w->DBGrid(0)->isVisible());
    EXPECT_FALSE(w->DBGrid(1)->isVisible());
    EXPECT_FALSE(w->lblTitle(1)->isVisible());
    EXPECT_FALSE(w->statusPanel(4)->isVisible());
    EXPECT_EQ(w->DBGrid(0)->width(), fullWidth);
    click(QStringLiteral("mnuViewTab_2"));
    EXPECT_TRUE(w->DBGrid(0)->isVisible());
    EXPECT_TRUE(w->DBGrid(1)->isVisible());
    EXPECT_TRUE(w->statusPanel(3)->isVisible());
    EXPECT_TRUE(w->statusPanel(4)->isVisible());
    EXPECT_DOUBLE_EQ(program->view.MainSplitter, 5000);
    EXPECT_EQ(w->DBGrid(0)->width(), px(5000));
    EXPECT_EQ(w->DBGrid(1)->x(), px(5040));
}

TEST_F(MainwinFrameUse, AnAddInReceivesTheSelectedDocumentAndTheViewsAsTheUserSetThem)
{
    clock = QDateTime(QDate(2003, 11, 20), QTime(10, 0));
    {
        auto db = makeSetWithPartners(Screws::Listed);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, "
                                "\"增值税率(‰)\", 进货价, BID) "
                                "VALUES (1, 37, 2, 3, 6, '2003-11-20 09:00:00', '仓一', 1, 1, 170, 3, 0)"));
    }
    Add_Ins().Add(QStringLiteral("KvSample.ShowContext"), QStringLiteral("显示上下文"), -1, QStringLiteral("Show"));
    start();
    const auto runAddIn = [this] {
        qApp->setProperty("kvAddInLog", QStringList());
        click(QStringLiteral("mnuToolAddIn_1"));
        return qApp->property("kvAddInLog").toStringList();
    };

    // The stock-out records beside the stock quantities, the document of the selected row.
    click(QStringLiteral("mnuDir_1"));
    DataGrid *grid = window()->DBGrid(0);
    ASSERT_EQ(grid->model()->rowCount(), 1) << window()->Data(0)->sql().toStdString() << " "
                                            << program->view.ViewDates.start.toString().toStdString()
                                            << ui.lastMessage().toStdString();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    ASSERT_TRUE(window()->Data(0)->hasCurrentRow());
    QStringList log = runAddIn();
    EXPECT_TRUE(log.contains(QStringLiteral("Number=37"))) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("AppView=66")));
    EXPECT_TRUE(log.contains(QStringLiteral("AppSum=0")));
    // The day's period: from its start to the start of the next day.
    EXPECT_TRUE(log.contains(QStringLiteral("StartDate=2003-11-20T00:00:00")));
    EXPECT_TRUE(log.contains(QStringLiteral("EndDate=2003-11-21T00:00:00")));
    EXPECT_TRUE(log.contains(QStringLiteral("TimeStep=3")));
    EXPECT_TRUE(log.contains(QStringLiteral("DynamicFilter=")));
    EXPECT_TRUE(log.contains(QStringLiteral("StaticFilter=")));
    EXPECT_TRUE(log.contains(QStringLiteral("call:Show")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    // Summarised by name: bit 32 and the level 2.
    click(QStringLiteral("mnuSubSum_1"));
    log = runAddIn();
    EXPECT_TRUE(log.contains(QStringLiteral("AppView=98"))) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("AppSum=2")));
    EXPECT_TRUE(log.contains(QStringLiteral("call:Show")));

    // The profit view carries no document number.
    click(QStringLiteral("mnuNoneSum"));
    click(QStringLiteral("mnuDir_4"));
    log = runAddIn();
    EXPECT_TRUE(log.contains(QStringLiteral("Number="))) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("AppView=80")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(MainwinFrameUse, TabTakesTheUserFromOneGridToTheOtherFromAnyCell)
{
    clock = QDateTime(QDate(2003, 11, 20), QTime(10, 0));
    {
        auto db = makeSetWithPartners(Screws::Listed);
        ASSERT_TRUE(db);
        for (int no = 1; no <= 3; ++no)
            db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                    "VALUES (1, ?, 1, 1, 1, ?, '仓一', 1, 1, 0)"),
                     {no, QStringLiteral("2003-11-20 0%1:00:00").arg(no)});
        db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '仓一', 3)"));
    }
    start();
    frmMain *w = window();
    DataGrid *records = w->DBGrid(0);
    DataGrid *stock = w->DBGrid(1);
    ASSERT_EQ(records->model()->rowCount(), 3);
    ASSERT_EQ(stock->model()->rowCount(), 1);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));

    // The cell the user clicked, in the middle of a row or at its end: Tab leaves the grid, the cursor
    // stays where it was, and the commands of the current grid then work on the other view.
    const int last = records->columnCount() - 1;
    const struct { int row; int column; } cells[] = {{0, 0}, {1, 2}, {2, last}};
    for (const auto &c : cells) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", column " << c.column);
        const QModelIndex cell = records->model()->index(c.row, c.column);
        records->scrollTo(cell);
        QTest::mouseClick(records->viewport(), Qt::LeftButton, {}, records->visualRect(cell).center());
        ASSERT_TRUE(records->hasFocus());
        ASSERT_EQ(records->currentIndex(), cell);

        QTest::keyClick(records, Qt::Key_Tab);
        EXPECT_TRUE(stock->hasFocus());
        EXPECT_EQ(w->views().ActiveGridIndex(), 1);
        EXPECT_EQ(records->currentIndex(), cell);

        QTest::keyClick(stock, Qt::Key_Tab);
        EXPECT_TRUE(records->hasFocus());
        EXPECT_EQ(w->views().ActiveGridIndex(), 0);
        EXPECT_EQ(records->currentIndex(), cell);

        QTest::keyClick(records, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(stock->hasFocus());
        QTest::keyClick(stock, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(records->hasFocus());
    }
}

TEST_F(MainwinFrameUse, EveryShortcutReachesItsEntryFromEitherGrid)
{
    clock = QDateTime(QDate(2003, 11, 20), QTime(10, 0));
    {
        auto db = makeSetWithPartners(Screws::Listed);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                "VALUES (1, 1, 1, 1, 1, '2003-11-20 09:59:00', '仓一', 1, 1, 0)"));
        db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '仓一', 1)"));
    }
    // The windows of the other parts of the program stand in as commands that do nothing.
    registerCommands = [](Workspace &ws) {
        for (const MenuItemDef &d : MainMenuItems())
            if (!d.shortcut.isEmpty() && !ws.commands().contains(d.name))
                ws.commands().add(d.name, [] {});
    };
    start();
    frmMain *w = window();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));

    // The key reaches the entry; the entry's command is not run (it would open its window).
    struct Catcher : QObject
    {
        QString reached;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() != QEvent::Shortcut)
                return false;
            reached = o->objectName();
            return true;
        }
    } catcher;
    QList<const MenuItemDef *> keyed;
    for (const MenuItemDef &d : MainMenuItems())
        if (!d.shortcut.isEmpty() && !d.hidden) {
            keyed << &d;
            action(d.name)->installEventFilter(&catcher);
        }
    ASSERT_FALSE(keyed.isEmpty());

    for (int g = 0; g < 2; ++g) {
        DataGrid *grid = w->DBGrid(g);
        ASSERT_GT(grid->model()->rowCount(), 0) << g;
        const QModelIndex cell = grid->model()->index(0, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        ASSERT_TRUE(grid->hasFocus()) << g;
        for (const MenuItemDef *d : std::as_const(keyed)) {
            if (!action(d->name)->isEnabled())
                continue;   // an entry the user cannot choose now takes no key either
            catcher.reached.clear();
            QTest::keySequence(grid, QKeySequence::fromString(d->shortcut, QKeySequence::PortableText));
            EXPECT_EQ(catcher.reached, d->name) << "grid " << g << ", " << d->shortcut.toStdString();
        }
    }
}

TEST_F(MainwinFrameUse, FindWalksTheMatchesOfTheCurrentColumnAndStartsAgainWhenAsked)
{
    clock = QDateTime(QDate(2003, 11, 20), QTime(10, 0));
    {
        auto db = makeSetWithPartners(Screws::NotListed);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 平均单价) VALUES "
                                "(1, 'A01', '五金', '螺丝', 'M3', '个', 1.5), (2, 'A02', '五金', '螺母', 'M3', '个', 0.5), "
                                "(3, 'B01', '电器', '开关', 'K1', '个', 12)"));
        const int goods[] = {1, 2, 1, 3};
        for (int no = 1; no <= 4; ++no)
            db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                    "VALUES (?, ?, 1, 1, 1, ?, '仓一', 1, 1, 0)"),
                     {goods[no - 1], no, QStringLiteral("2003-11-20 0%1:00:00").arg(no)});
    }
    start();
    frmMain *w = window();
    DataGrid *grid = w->DBGrid(0);
    ASSERT_EQ(grid->model()->rowCount(), 4);
    const int nameColumn = columnOfField(grid, QStringLiteral("名称"));
    ASSERT_GE(nameColumn, 0);
    const auto number = [w] { return w->Data(0)->value(QStringLiteral("入库单号")).toInt(); };

    // From the last row, the search for 螺丝 typed into the prompt goes to the first match.
    grid->setCurrentIndex(grid->model()->index(3, nameColumn));
    ASSERT_EQ(number(), 4);
    ui.answerInput(QStringLiteral("螺丝"));
    click(QStringLiteral("mnuToolFind_0"));
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(number(), 1);

    // F3 finds the next match, Ctrl+F3 the one before, without asking again.
    closeMenus();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 2000));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F3);
    EXPECT_EQ(number(), 3);
    QTest::keyClick(grid, Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(number(), 1);
    QTest::keyClick(grid, Qt::Key_F3);
    EXPECT_EQ(number(), 3);
    EXPECT_EQ(ui.prompts.size(), 1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    // Past the last match the user is asked whether to start again from the beginning.
    ui.answer(MsgAnswer::Yes);
    QTest::keyClick(grid, Qt::Key_F3);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("对不起!找不到匹配的记录!从开始处重新查找吗?"));
    EXPECT_EQ(number(), 1);
}

// A record view longer than its first screen reads its later rows while the grid moves to them;
// a match found there is shown as any other, the find's own criterion apart from that reading.
TEST_F(MainwinFrameUse, FindReachesAMatchBeyondTheFirstScreenOfALongView)
{
    clock = QDateTime(QDate(2003, 11, 20), QTime(10, 0));
    constexpr int target = 571;
    ASSERT_TRUE(makeLongView(600, {target}));
    start();
    frmMain *w = window();
    DataGrid *grid = w->DBGrid(0);
    ASSERT_GT(w->Data(0)->recordCount(), 256);
    const int nameColumn = columnOfField(grid, QStringLiteral("名称"));
    ASSERT_GE(nameColumn, 0);
    grid->setCurrentIndex(grid->model()->index(0, nameColumn));
    ui.clear();

    ui.answerInput(QStringLiteral("螺母"));
    click(QStringLiteral("mnuToolFind_0"));
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(w->Data(0)->value(QStringLiteral("入库单号")).toInt(), target);
    EXPECT_EQ(w->Data(0)->value(QStringLiteral("名称")).toString(), QStringLiteral("螺母"));
}

// The same long view while the grid gives its view only the rows on the screen (a low threshold
// stands for a large account set): the find, F3 and Ctrl+F3 go to rows far from the screen, and the
// grid shows each match with the grid standing on it.
TEST_F(MainwinFrameUse, FindAndF3ShowMatchesFarFromTheScreen)
{
    struct LowThreshold
    {
        int kept = DataGrid::rowWindowThreshold();
        LowThreshold() { DataGrid::setRowWindowThreshold(50); }
        ~LowThreshold() { DataGrid::setRowWindowThreshold(kept); }
    } low;
    clock = QDateTime(QDate(2003, 11, 20), QTime(10, 0));
    ASSERT_TRUE(makeLongView(600, {120, 571}));
    start();
    frmMain *w = window();
    DataGrid *grid = w->DBGrid(0);
    ASSERT_LT(grid->model()->rowCount(), 50);
    const int nameColumn = columnOfField(grid, QStringLiteral("名称"));
    ASSERT_GE(nameColumn, 0);
    grid->setCurrentCell(0, nameColumn);
    ui.clear();
    const auto expectOnMatch = [&](int number) {
        EXPECT_EQ(w->Data(0)->value(QStringLiteral("入库单号")).toInt(), number);
        EXPECT_EQ(grid->currentRow(), w->Data(0)->currentRow());
        ASSERT_TRUE(grid->currentIndex().isValid()) << number;
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
        EXPECT_EQ(grid->currentIndex().data().toString(), QStringLiteral("螺母"));
    };

    ui.answerInput(QStringLiteral("螺母"));
    click(QStringLiteral("mnuToolFind_0"));
    ASSERT_EQ(ui.prompts.size(), 1);
    ASSERT_NO_FATAL_FAILURE(expectOnMatch(120));

    closeMenus();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 2000));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F3);
    ASSERT_NO_FATAL_FAILURE(expectOnMatch(571));
    QTest::keyClick(grid, Qt::Key_F3, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(expectOnMatch(120));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(MainwinFrameUse, AddInEntriesAndTheirSeparatorFollowTheViewsTheUserChooses)
{
    // Listed in the order of their class names: NoNumber first, ShowContext second.
    Add_Ins().Add(QStringLiteral("KvSample.ShowContext"), QStringLiteral("层次分析"), aivSeries, QStringLiteral("Show"));
    Add_Ins().Add(QStringLiteral("KvSample.NoNumber"), QStringLiteral("出库分析"), aivOut, QStringLiteral("Show"));
    start();
    QAction *out = action(QStringLiteral("mnuToolAddIn_1"));
    QAction *series = action(QStringLiteral("mnuToolAddIn_2"));
    QAction *separator = action(QStringLiteral("mnuToolsBar0"));
    ASSERT_TRUE(out && series && separator);
    EXPECT_EQ(out->text(), QStringLiteral("出库分析"));
    EXPECT_EQ(series->text(), QStringLiteral("层次分析"));
    EXPECT_FALSE(action(QStringLiteral("mnuToolAddIn_0"))->isVisible());

    const auto shown = [&] {
        return QStringLiteral("%1%2%3").arg(int(out->isVisible())).arg(int(series->isVisible())).arg(int(separator->isVisible()));
    };
    // Stock-in records beside the stock quantities: neither.
    EXPECT_EQ(shown(), QStringLiteral("000"));
    click(QStringLiteral("mnuDir_1"));
    EXPECT_EQ(shown(), QStringLiteral("101"));
    click(QStringLiteral("mnuCheck_1"));
    EXPECT_EQ(shown(), QStringLiteral("111"));
    click(QStringLiteral("mnuDir_2"));
    EXPECT_EQ(shown(), QStringLiteral("011"));
    click(QStringLiteral("mnuCheck_0"));
    EXPECT_EQ(shown(), QStringLiteral("000"));

    // The second entry starts the second add-in of the list.
    click(QStringLiteral("mnuCheck_1"));
    qApp->setProperty("kvAddInLog", QStringList());
    click(QStringLiteral("mnuToolAddIn_2"));
    const QStringList log = qApp->property("kvAddInLog").toStringList();
    ASSERT_FALSE(log.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(log.first(), QStringLiteral("create:KvSample.ShowContext"));
    EXPECT_TRUE(log.contains(QStringLiteral("AppView=132")));   // transfers 4 + stock layers 128
}

TEST_F(MainwinFrameUse, TheHeartbeatKeepsTheSessionClockAndCancelWindowOfTheSelectedRecord)
{
    clock = QDateTime(QDate(2003, 11, 20), QTime(10, 5));
    {
        auto db = makeSetWithPartners(Screws::Listed);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                "VALUES (1, 1, 10, 1.5, 15, '2003-11-20 10:00:00', '仓一', 1, 1, 0)"));
    }
    // The cancel command itself belongs to the corrections; here it only has to be there.
    registerCommands = [](Workspace &ws) { ws.commands().add(QStringLiteral("mnuCancel_0"), [] {}); };
    start();
    frmMain *w = window();
    Database &db = program->core.CurrentDB.get();
    const auto endTime = [&] {
        return db.scalar(QStringLiteral("SELECT 结束时间 FROM 使用记录表 WHERE ID=?"), {program->users->CurrentUser->LogID})
            .toString();
    };
    DataGrid *grid = w->DBGrid(0);
    ASSERT_EQ(grid->model()->rowCount(), 1);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QAction *cancel = action(QStringLiteral("mnuCancel_0"));

    // Each tick writes the time into the session row and shows the minute in the clock panel.
    clock = QDateTime(QDate(2003, 11, 20), QTime(10, 29, 50));
    program->Timer1_Timer();
    EXPECT_EQ(w->statusPanel(5)->text(), QStringLiteral("11月20日 10:29"));
    EXPECT_EQ(endTime(), QStringLiteral("2003-11-20 10:29:50"));
    EXPECT_TRUE(cancel->isEnabled());   // 29 minutes old: within the senior administrator's 30

    // The record turns 31 minutes old while it stays selected: the next tick takes the command away.
    clock = QDateTime(QDate(2003, 11, 20), QTime(10, 31, 5));
    program->Timer1_Timer();
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(w->statusPanel(5)->text(), QStringLiteral("11月20日 10:31"));

    // The login records cleared meanwhile: the next tick opens a new row and shows the user again.
    db.exec(QStringLiteral("DELETE FROM 使用记录表"));
    w->statusPanel(2)->setText(QString());
    clock = QDateTime(QDate(2003, 11, 20), QTime(10, 31, 35));
    program->Timer1_Timer();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 使用记录表 WHERE 用户ID=13")).toInt(), 1);
    EXPECT_EQ(endTime(), QStringLiteral("2003-11-20 10:31:35"));
    EXPECT_TRUE(w->statusPanel(2)->text().startsWith(QStringLiteral("操作:")));

    // A clock set back one minute passes the guard and the row follows it back.
    clock = QDateTime(QDate(2003, 11, 20), QTime(10, 30, 35));
    program->Timer1_Timer();
    EXPECT_EQ(endTime(), QStringLiteral("2003-11-20 10:30:35"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    // Set back two minutes more: the senior administrator is asked and may accept the earlier time.
    clock = QDateTime(QDate(2003, 11, 20), QTime(10, 28, 35));
    ui.answer(MsgAnswer::Yes);
    program->Timer1_Timer();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("对不起!系统检测到计算机时间可能异常,您确认无误吗?"));
    EXPECT_EQ(endTime(), QStringLiteral("2003-11-20 10:28:35"));
    EXPECT_EQ(program->core.LastUseTime, clock);
    EXPECT_TRUE(cancel->isEnabled());   // 28 minutes old by the clock now accepted
    EXPECT_TRUE(w->Timer1()->isActive());
}

TEST_F(MainwinFrameUse, ColumnStatisticsCountTheRowsOfTheCurrentColumnAsTheViewShowsThem)
{
    clock = QDateTime(QDate(2003, 11, 20), QTime(10, 0));
    {
        auto db = makeSetWithPartners(Screws::NotListed);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 平均单价) VALUES "
                                "(1, 'A01', '五金', '螺丝', 'M3', '个', 1.5), (2, 'B01', '电器', '开关', 'K1', '个', 12)"));
        const int goods[] = {1, 1, 2};
        const double quantity[] = {2, 2, 5};
        for (int no = 1; no <= 3; ++no)
            db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                    "VALUES (?, ?, ?, 1, ?, ?, '仓一', 1, 1, 0)"),
                     {goods[no - 1], no, quantity[no - 1], quantity[no - 1], QStringLiteral("2003-11-20 0%1:00:00").arg(no)});
    }
    start();
    frmMain *w = window();
    const auto statsOf = [&](const QString &field) -> QString {
        DataGrid *grid = w->DBGrid(0);
        const int column = columnOfField(grid, field);
        if (column < 0 || grid->model()->rowCount() == 0)
            return QStringLiteral("no column %1").arg(field);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, column));
        ui.clear();
        click(QStringLiteral("mnuToolColTotal"));
        return ui.messages.size() == 1 ? ui.messages.first().text : QStringLiteral("%1 messages").arg(ui.messages.size());
    };

    QString text = statsOf(QStringLiteral("数量"));
    EXPECT_TRUE(text.startsWith(QLatin1Char('[') + w->lblTitle(0)->text() + QStringLiteral("]-\"[数量]\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("记录数: \t3\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("非重复记录数: \t2\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("最小值: \t2.0000\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("平均值: \t3.0000\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("合计值: \t9.0000")));
    EXPECT_TRUE(ui.statusHistory.contains(QStringLiteral("正在进行数理统计,请稍候...")))
        << ui.statusHistory.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.statusHistory.last(), QStringLiteral("待命.."));

    // A text column counts its rows and its different values.
    text = statsOf(QStringLiteral("名称"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("记录数: 3 非重复记录数: 2"))) << text.toStdString();

    // Summarised by category: one row per category, the quantities added up.
    click(QStringLiteral("mnuSubSum_0"));
    text = statsOf(QStringLiteral("数量"));
    EXPECT_TRUE(text.contains(QStringLiteral("记录数: \t2\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("最小值: \t4.0000\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("合计值: \t9.0000")));
}

// A view left without rows (a new account set here; a period or a filter does the same) still
// answers the commands on its current column: the find says that there is nothing to search, the
// statistics that there is nothing to count, instead of doing nothing at all.
TEST_F(MainwinFrameUse, OnAGridWithoutRowsFindAndStatisticsSayThereIsNothing)
{
    {
        auto db = makeSetWithPartners(Screws::Listed);
        ASSERT_TRUE(db);
    }
    start();
    frmMain *w = window();
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index == 0 ? "the record grid" : "the stock grid");
        DataGrid *grid = w->DBGrid(index);
        ASSERT_EQ(grid->model()->rowCount(), 0);
        ASSERT_GT(grid->columnCount(), 0);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 2000));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_TRUE(grid->hasFocus());

        for (const QString &find : {QStringLiteral("mnuToolFind_0"), QStringLiteral("mnuToolFind_1"), QStringLiteral("mnuToolFind_2")}) {
            ui.clear();
            click(find);
            EXPECT_TRUE(ui.prompts.isEmpty()) << find.toStdString();
            ASSERT_EQ(ui.messages.size(), 1) << find.toStdString();
            EXPECT_EQ(ui.messages.first().text, QStringLiteral("对不起!数据表为空,无可供查找的记录.")) << find.toStdString();
        }

        ui.clear();
        click(QStringLiteral("mnuToolColTotal"));
        ASSERT_EQ(ui.messages.size(), 1);
        const QString said = ui.messages.first().text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("对不起!没有可供统计的数据.记录数为0.")) || said.contains(QStringLiteral("记录数: 0")))
            << said.toStdString();
    }
}

// A double click anywhere in a grid opens the reference information of its current row, as the
// command 综合信息查询 does: on the rows, below the last row, and in a grid without rows, which hands
// the reference window no goods and no partner.
TEST_F(MainwinFrameUse, ADoubleClickInAGridOpensTheReferenceOfItsCurrentRowWhereverItLands)
{
    clock = QDateTime(QDate(2003, 11, 20), QTime(10, 0));
    {
        auto db = makeSetWithPartners(Screws::Listed);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                "VALUES (1, 1, 2, 1.5, 3, '2003-11-20 09:00:00', '仓一', 1, 1, 0)"));
    }
    QStringList opened;
    registerCommands = [&opened](Workspace &ws) {
        ws.services().provide<ShowRefers>([&opened](const QVariant &goods, const QVariant &party, const QString &, bool,
                                                   int, int) { opened << goods.toString() + QLatin1Char('|') + party.toString(); });
    };
    start();
    frmMain *w = window();
    ASSERT_TRUE(action(QStringLiteral("mnuToolRefers"))->isEnabled());
    const auto doubleClick = [&](int index, const QPoint &at) {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 2000));
        DataGrid *grid = w->DBGrid(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    };

    // On the record of the record grid, then below it.
    DataGrid *records = w->DBGrid(0);
    ASSERT_EQ(records->model()->rowCount(), 1);
    doubleClick(0, records->visualRect(records->model()->index(0, 1)).center());
    EXPECT_EQ(opened, QStringList{QStringLiteral("A01|华联")});
    opened.clear();
    const QRect last = records->visualRect(records->model()->index(0, 1));
    ASSERT_LT(last.bottom() + 20, records->viewport()->height());
    doubleClick(0, QPoint(last.center().x(), last.bottom() + 20));
    EXPECT_EQ(opened, QStringList{QStringLiteral("A01|华联")});

    // The stock grid of this set has no row at all.
    opened.clear();
    DataGrid *stock = w->DBGrid(1);
    ASSERT_EQ(stock->model()->rowCount(), 0);
    doubleClick(1, QPoint(20, 20));
    EXPECT_EQ(opened, QStringList{QStringLiteral("|")});
}

TEST_F(MainwinFrameUse, ToolbarButtonsClickedWithTheMouseRunTheirCommands)
{
    clock = QDateTime(QDate(2003, 11, 20), QTime(10, 0));
    {
        auto db = makeSetWithPartners(Screws::Listed);
        ASSERT_TRUE(db);
    }
    start();
    frmMain *w = window();
    QToolBar *bar = program->menus()->toolBar();
    ASSERT_NE(bar, nullptr);
    const auto press = [&](const char *key) {
        QAction *a = program->menus()->toolButton(QString::fromLatin1(key));
        QWidget *button = a ? bar->widgetForAction(a) : nullptr;
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    const auto rows = [w] { return w->DBGrid(0)->model()->rowCount(); };
    ASSERT_EQ(rows(), 0);

    // A record written by another workstation shows after 刷新数据.
    program->core.CurrentDB.get().exec(
        QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                       "VALUES (1, 1, 10, 1.5, 15, '2003-11-20 09:00:00', '仓一', 1, 1, 0)"));
    press("Refresh");
    EXPECT_EQ(rows(), 1);

    // The day before has none; back to today shows it again.
    EXPECT_EQ(program->menus()->toolButton(QStringLiteral("Back"))->toolTip(), QStringLiteral("上一天"));
    press("Back");
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2003, 11, 19), QTime(0, 0)));
    EXPECT_EQ(rows(), 0);
    press("Forward");
    EXPECT_EQ(rows(), 1);
    // 返回当天 goes to the day of the program's clock, from whichever day is shown.
    press("Back");
    EXPECT_EQ(rows(), 0);
    press("Current");
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2003, 11, 20), QTime(0, 0)));
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(MainwinFrameUse, TheToolbarMarkAlwaysTellsWhetherTheToolbarIsShown)
{
    start();
    QToolBar *bar = program->menus()->toolBar();
    QAction *mark = action(QStringLiteral("mnuViewToolbar"));
    ASSERT_TRUE(bar && mark);
    ASSERT_TRUE(mark->isChecked());
    ASSERT_FALSE(bar->isHidden());

    // A right click on the toolbar: whatever menu it opens, hiding the toolbar there must not leave
    // 工具栏(&T) checked over a toolbar that is gone.
    const QPoint at = bar->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
    QApplication::sendEvent(bar, &event);
    QCoreApplication::processEvents();
    // A menu the right click opens is up once the click has been handled.
    if (QApplication::activePopupWidget()) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction *toggle = bar->toggleViewAction();
        if (menu->actions().contains(toggle) && toggle->isVisible())
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(toggle).center());
        closeMenus();
    }
    EXPECT_EQ(mark->isChecked(), !bar->isHidden());
    if (bar->isHidden())
        click(QStringLiteral("mnuViewToolbar"));

    // The menu entry hides and shows it, the mark following.
    click(QStringLiteral("mnuViewToolbar"));
    EXPECT_EQ(mark->isChecked(), !bar->isHidden());
    click(QStringLiteral("mnuViewToolbar"));
    EXPECT_TRUE(mark->isChecked());
    EXPECT_FALSE(bar->isHidden());
}

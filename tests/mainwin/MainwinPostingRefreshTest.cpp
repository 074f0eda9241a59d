// After a stock-in typed into the entry window of the running program, the main window brings its
// record grid, its stock grid and both totals panels up to date from what the posting wrote, without
// reading the views again. What they show must be what the views show when read again from scratch
// (数据刷新): the same rows in the same order, the same counts and sums; and the record grid stands on
// the posted row, or where it stood when the view does not show that row.
#include "MenuDriver.h"

#include "entry/frmInOut.h"
#include "entry/ui/EntryWindows.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/Database.h"
#include "platform/ScriptedUserService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QueryTableModel.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// What a view shows: every row (its key and values, in order) and the panel of its totals.
struct Shown
{
    QStringList rows;
    QString totals;
};

Shown shownBy(DataSource *view, StatusPanel *panel)
{
    Shown shown;
    QueryTableModel *model = view->model();
    model->fetchAll();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells{model->rowKey(row).toString()};
        for (const QString &field : model->fieldNames())
            cells << model->value(row, field).toString();
        shown.rows << cells.join(u'|');
    }
    shown.totals = panel->text();
    return shown;
}

struct Line
{
    QString code;
    QString quantity;
    QString price;
    QString location = QStringLiteral("W1");
    // A transfer names where the goods goes instead of a supplier and a price.
    QString destination = {};
};

class MainwinPostingRefresh : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        {
            auto db = makeAccountSet();
            ASSERT_TRUE(db);
            fill(*db);
        }
        program = std::make_unique<MainProgram>(ui, folder.path());
        commands = new MainCommands(*program, ui);
        registerEntryWindows(program->workspace(), [this](frmInOut &entry) { typeLine(entry); });
        answerLogin();
        ASSERT_EQ(program->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
        window = program->mainWindow();
        ui.clear();
    }
    void TearDown() override { closeProgram(program.get()); }

    // Goods with stock-in rows of today and yesterday, few distinct quantities (long runs of ties),
    // a kit of two of them, and stock at two locations.
    static void fill(Database &db)
    {
        for (int i = 1; i <= 6; ++i)
            db.exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位) VALUES (?, ?, '五金', ?, 'M', '个')"),
                    {i, QStringLiteral("X%1").arg(i), QStringLiteral("货%1").arg(i)});
        db.exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES (7, 'K7', '五金', '工具包', 'K', '套', 1)"));
        db.exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (7, 1, 2, 1.5), (7, 2, 1, 3)"));
        db.exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, 'Li')"));
        db.exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, 'Hua')"));
        const QDate today = QDate::currentDate();
        for (int i = 0; i < 40; ++i) {
            const QDateTime at(i % 5 == 0 ? today.addDays(-1) : today, QTime(0, 0, i % 3));
            const int quantity = 1 + i % 3;
            db.exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                   "VALUES (?, ?, ?, 2, ?, ?, ?, 1, 1, 0)"),
                    {1 + i % 6, 100 + i / 3, quantity, 2 * quantity, at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     i % 2 ? QStringLiteral("W1") : QStringLiteral("W2")});
        }
        for (int i = 1; i <= 6; ++i)
            db.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, 'W1', ?), (?, 'W2', ?)"), {i, 10 * i, i, 3});
    }

    // As the user types the line into the entry window (the goods by its code, then the location,
    // handler, supplier, quantity and price) and presses 确定.
    void typeLine(frmInOut &entry)
    {
        // The menu the command came from is closing; the entry window takes the keyboard.
        entry.show();
        for (int wait = 0; wait < 100 && QApplication::activeWindow() != &entry; ++wait) {
            entry.activateWindow();
            QTest::qWait(10);
        }
        ASSERT_EQ(QApplication::activeWindow(), &entry);
        const auto type = [](QWidget *box, const QString &text) {
            box->setFocus();
            if (auto *edit = qobject_cast<QLineEdit *>(box))
                edit->selectAll();
            else if (auto *combo = qobject_cast<QComboBox *>(box))
                combo->lineEdit()->selectAll();
            QTest::keyClicks(box, text);
            QTest::keyClick(box, Qt::Key_Return);
        };
        type(entry.txtGoodInf[4], line.code);
        // The first Return took the code from the completion list; the second one looks it up.
        if (entry.cmbGoodInf[0]->currentText().isEmpty())
            QTest::keyClick(entry.txtGoodInf[4], Qt::Key_Return);
        type(entry.cmbGoodInf[3], line.location);
        type(entry.cmbGoodInf[5], QStringLiteral("Li"));
        type(entry.cmbGoodInf[6], line.destination.isEmpty() ? QStringLiteral("Hua") : line.destination);
        type(entry.txtGoodInf[1], line.quantity);
        if (line.destination.isEmpty())
            type(entry.txtGoodInf[2], line.price);
        QTest::mouseClick(entry.cmdCommand[2], Qt::LeftButton);
    }

    // Posts one line through the 入库 menu entry (调拨 for a line with a destination); the row key
    // the workspace announced.
    QVariant post(const Line &typed)
    {
        line = typed;
        QSignalSpy changed(&program->workspace(), &Workspace::recordsChanged);
        EXPECT_TRUE(clickMenuEntry(window, program->menus()->action(typed.destination.isEmpty() ? "mnuSubOperate_0"
                                                                                                : "mnuSubOperate_2")));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(changed.count(), 1);
        return changed.isEmpty() ? QVariant() : changed.at(0).at(1);
    }

    void click(const char *action) { ASSERT_TRUE(clickMenuEntry(window, program->menus()->action(action))); }

    DataSource *records() const { return window->Data(0); }
    DataSource *stock() const { return window->Data(1); }
    Shown recordsShown() const { return shownBy(records(), window->statusPanel(3)); }
    Shown stockShown() const { return shownBy(stock(), window->statusPanel(4)); }

    // What the two views hold now, against what they hold after both are read again from scratch.
    void expectSameAsReloaded()
    {
        const Shown recordsNow = recordsShown();
        const Shown stockNow = stockShown();
        click("mnuViewRefresh");
        const Shown recordsAgain = recordsShown();
        const Shown stockAgain = stockShown();
        EXPECT_EQ(recordsNow.rows, recordsAgain.rows);
        EXPECT_EQ(recordsNow.totals, recordsAgain.totals);
        EXPECT_EQ(stockNow.rows, stockAgain.rows);
        EXPECT_EQ(stockNow.totals, stockAgain.totals);
    }

    // The record grid's row of a key (-1 when it shows none).
    int rowOfKey(const QVariant &key) const
    {
        QueryTableModel *model = records()->model();
        model->fetchAll();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->rowKey(row) == key)
                return row;
        return -1;
    }

    std::unique_ptr<MainProgram> program;
    MainCommands *commands = nullptr;
    frmMain *window = nullptr;
    Line line;
};

} // namespace

// The period the program opens with and "show all": the new rows take their place among rows of the
// same time, quantity after quantity; the grid stands on the posted row and both totals follow, also
// when the stock view gains a row (a location the goods had no stock at).
TEST_F(MainwinPostingRefresh, PostedRowsTakeTheirPlaceAsAReloadShowsThem)
{
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "show all" : "the period");
        if (all)
            click("mnuViewAll");
        const int before = records()->model()->rowCount();
        const QString totalsBefore = window->statusPanel(3)->text();
        for (const Line &typed : {Line{"X2", "2", "2"}, Line{"X5", "1", "3.5"}, Line{"X1", "3", "0.3333", "W3"}}) {
            const QVariant key = post(typed);
            ASSERT_TRUE(records()->hasCurrentRow());
            EXPECT_EQ(records()->currentKey(), key);
            EXPECT_EQ(records()->value(QStringLiteral("货品编码")).toString(), typed.code);
            EXPECT_EQ(records()->currentRow(), rowOfKey(key));
            ASSERT_NO_FATAL_FAILURE(expectSameAsReloaded());
        }
        EXPECT_EQ(records()->model()->rowCount(), before + 3);
        EXPECT_NE(window->statusPanel(3)->text(), totalsBefore);
    }
}

// Sorted by a column with long runs of ties (a click on its header, then another one): 数量
// of the record table, whose keys the grid takes from that table alone, and 名称 of the goods, whose
// keys come from the view itself. The new row goes after the rows of its value that were there
// before it, as the reloaded view orders them.
TEST_F(MainwinPostingRefresh, SortedByAColumnWithTiesTheRowGoesWhereAReloadPutsIt)
{
    DataGrid *grid = window->DBGrid(0);
    for (const QString &field : {QStringLiteral("数量"), QStringLiteral("名称")}) {
        int column = -1;
        for (int c = 0; c < grid->queryModel()->columnCount(); ++c)
            if (grid->queryModel()->column(c).field == field)
                column = c;
        ASSERT_GE(column, 0);
        for (const int click : {1, 2}) {
            SCOPED_TRACE((field + QStringLiteral(" click %1").arg(click)).toStdString());
            grid->scrollTo(grid->model()->index(0, column));
            QHeaderView *header = grid->horizontalHeader();
            const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QueryTableModel *model = records()->model();
            ASSERT_GT(model->rowCount(), 1);
            // The first click on a column keeps the order the view had, the second turns it round.
            const QString first = model->value(0, field).toString(), last = model->value(model->rowCount() - 1, field).toString();
            ASSERT_NE(first, last);
            for (int row = 1; row < model->rowCount(); ++row) {
                const QString before = model->value(row - 1, field).toString(), here = model->value(row, field).toString();
                ASSERT_FALSE(first < last ? here < before : before < here) << row;
            }
            for (const Line &typed : {Line{"X3", "2", "2"}, Line{"X4", "1", "2"}, Line{"X6", "3", "2"}}) {
                const QVariant key = post(typed);
                EXPECT_EQ(records()->currentKey(), key);
                EXPECT_EQ(records()->currentRow(), rowOfKey(key));
                ASSERT_NO_FATAL_FAILURE(expectSameAsReloaded());
            }
        }
    }
}

// A view whose period leaves the new row out (yesterday): no row is added, the grid stays on the row
// it stood on, and the record totals stay; the stock view still follows the posting.
TEST_F(MainwinPostingRefresh, AViewThatLeavesTheRowOutStaysAsItWas)
{
    click("mnuTimeRange_3");
    click("mnuSubSearch_0");
    const int rows = records()->model()->rowCount();
    ASSERT_GT(rows, 2);
    records()->setCurrentRow(2);
    const QVariant standing = records()->currentKey();
    const QString totals = window->statusPanel(3)->text();
    const QString stockTotals = window->statusPanel(4)->text();

    post(Line{"X2", "4", "2.5"});
    EXPECT_EQ(records()->model()->rowCount(), rows);
    EXPECT_EQ(records()->currentKey(), standing);
    EXPECT_EQ(window->statusPanel(3)->text(), totals);
    EXPECT_NE(window->statusPanel(4)->text(), stockTotals);
    ASSERT_NO_FATAL_FAILURE(expectSameAsReloaded());
}

// A kit writes a row for each component: each shown row takes its place, the grid stands on the
// first of them, and the totals count them all.
TEST_F(MainwinPostingRefresh, AKitAddsEachComponentRow)
{
    const int rows = records()->model()->rowCount();
    const QVariant key = post(Line{"K7", "2", "9"});
    const QString number = records()->value(QStringLiteral("入库单号")).toString();
    int posted = 0;
    QueryTableModel *model = records()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->value(row, QStringLiteral("入库单号")).toString() == number
            && model->rowKey(row).toLongLong() >= key.toLongLong())
            ++posted;
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(model->rowCount(), rows + 2);
    const QString first = records()->value(QStringLiteral("货品编码")).toString();
    EXPECT_TRUE(first == QStringLiteral("X1") || first == QStringLiteral("X2")) << first.toStdString();
    ASSERT_NO_FATAL_FAILURE(expectSameAsReloaded());
}

// All the stock of a location moved to a location the goods never lay at: its row goes and a new one
// comes, so the stock view holds as many rows as before, but not the same ones.
TEST_F(MainwinPostingRefresh, StockMovedWholeToANewLocationShowsTheNewRowInsteadOfTheOld)
{
    post(Line{"X2", "20", QString(), QStringLiteral("W1"), QStringLiteral("W9")});
    ASSERT_EQ(program->workspace().core.CurrentDB.get()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM 当前库存表 WHERE ID=2 AND 货位='W9' AND 数量=20"))
                  .toInt(),
              1);
    ASSERT_NO_FATAL_FAILURE(expectSameAsReloaded());
}

// The stock view in the order of its quantities (a click on the 数量 header): a stock-in that lifts one
// goods past the others moves its row where a reload puts it.
TEST_F(MainwinPostingRefresh, StockSortedByQuantityMovesTheRowAPostingLifted)
{
    DataGrid *grid = window->DBGrid(1);
    int column = -1;
    for (int c = 0; c < grid->queryModel()->columnCount(); ++c)
        if (grid->queryModel()->column(c).field == QStringLiteral("数量"))
            column = c;
    ASSERT_GE(column, 0);
    grid->scrollTo(grid->model()->index(0, column));
    QHeaderView *header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QString sql = window->views().viewSql(1);
    ASSERT_TRUE(sql.mid(sql.lastIndexOf(QStringLiteral(" ORDER BY "))).contains(QStringLiteral("数量"))) << sql.toStdString();
    const QStringList before = stockShown().rows;
    post(Line{"X1", "100", "2"});
    EXPECT_NE(stockShown().rows, before);
    ASSERT_NO_FATAL_FAILURE(expectSameAsReloaded());
}

// A view far longer than its first screen has taken only its first keys when the posting comes: the
// new row (the latest, so after every key held) finds its place among the keys not taken yet, and
// reading the grid on to its end shows every row once, as a reload does.
TEST_F(MainwinPostingRefresh, ALongViewReadOnlyToItsFirstScreenLosesNoRow)
{
    Database &db = program->workspace().core.CurrentDB.get();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (int i = 0; i < 600; ++i)
        db.exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                               "VALUES (?, ?, 1, 2, 2, ?, 'W1', 1, 1, 0)"),
                {1 + i % 6, 200 + i, QStringLiteral("%1 00:00:%2").arg(today).arg(i % 50, 2, 10, QLatin1Char('0'))});
    click("mnuViewRefresh");
    QueryTableModel *model = records()->model();
    ASSERT_FALSE(model->allFetched());
    const QVariant key = post(Line{"X3", "2", "2"});
    EXPECT_EQ(records()->currentKey(), key);
    EXPECT_EQ(records()->currentRow(), rowOfKey(key));
    ASSERT_NO_FATAL_FAILURE(expectSameAsReloaded());
}

namespace {

// The same program while its grids give their views only the rows on the screen: a low threshold
// stands for the hundreds of thousands of rows of a large account set.
class MainwinPostingRefreshWindowed : public MainwinPostingRefresh
{
protected:
    void SetUp() override
    {
        threshold = DataGrid::rowWindowThreshold();
        DataGrid::setRowWindowThreshold(50);
        ASSERT_NO_FATAL_FAILURE(MainwinPostingRefresh::SetUp());
        Database &db = program->workspace().core.CurrentDB.get();
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        db.beginTrans();
        for (int i = 0; i < 300; ++i)
            db.exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                   "VALUES (?, ?, 1, 2, 2, ?, 'W1', 1, 1, 0)"),
                    {1 + i % 6, 200 + i, QStringLiteral("%1 00:%2:%3").arg(today).arg(i / 60, 2, 10, QLatin1Char('0'))
                                             .arg(i % 60, 2, 10, QLatin1Char('0'))});
        db.commitTrans();
        click("mnuViewRefresh");
    }
    void TearDown() override
    {
        MainwinPostingRefresh::TearDown();
        DataGrid::setRowWindowThreshold(threshold);
    }

    int columnOf(DataGrid *grid, const QString &field) const
    {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnField(c) == field)
                return c;
        return -1;
    }

    int threshold = 0;
};

} // namespace

// In the period and in "show all", from a screen far from where the new rows go: the grid stands on
// the posted row with it on the screen, and the grids and the totals in the status bar show what a
// reload shows.
TEST_F(MainwinPostingRefreshWindowed, ThePostedRowIsStoodOnAndOnTheScreen)
{
    DataGrid *grid = window->DBGrid(0);
    const int code = columnOf(grid, QStringLiteral("货品编码"));
    ASSERT_GE(code, 0);
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "show all" : "the period");
        if (all)
            click("mnuViewAll");
        ASSERT_GT(grid->rowCount(), 50);
        ASSERT_LT(grid->model()->rowCount(), 50);
        for (const Line &typed : {Line{"X2", "2", "2"}, Line{"X5", "1", "3.5"}, Line{"K7", "2", "9"}}) {
            // The user was at the top of the view.
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
            ASSERT_EQ(records()->currentRow(), 0);
            const QVariant key = post(typed);
            ASSERT_TRUE(records()->hasCurrentRow());
            EXPECT_EQ(grid->currentRow(), records()->currentRow());
            ASSERT_TRUE(grid->currentIndex().isValid());
            EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
            const QString shownCode = grid->model()->index(grid->currentIndex().row(), code).data().toString();
            EXPECT_EQ(shownCode, records()->value(QStringLiteral("货品编码")).toString());
            if (typed.code != QStringLiteral("K7")) {
                EXPECT_EQ(records()->currentKey(), key);
                EXPECT_EQ(shownCode, typed.code);
            }
            EXPECT_EQ(grid->verticalScrollBar()->maximum(), grid->rowCount() - grid->model()->rowCount());
            EXPECT_EQ(records()->currentRow(), rowOfKey(records()->currentKey()));
            ASSERT_NO_FATAL_FAILURE(expectSameAsReloaded());
        }
    }
}

// A line whose total takes the sum of the record view beyond the range of amounts: the posting
// stands and says so by no message of its own; the count reports the overflow in the old engine's
// words, and the stock view still shows what the posting wrote, as a reload shows it.
TEST_F(MainwinPostingRefresh, ASumBeyondTheRangeOfAmountsIsReportedAndTheStockViewStillFollows)
{
    program->core.CurrentDB->exec(QStringLiteral("UPDATE 入库记录表 SET 总额=900000000000000 WHERE rowid=(SELECT max(rowid) "
                                                 "FROM 入库记录表 WHERE 时间 >= ?)"),
                                  {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
    click("mnuViewRefresh");
    ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const int before = records()->model()->rowCount();

    line = Line{"X2", "1", "100000000000000"};
    ASSERT_TRUE(clickMenuEntry(window, program->menus()->action("mnuSubOperate_0")));
    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("溢出"));
    EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
    EXPECT_EQ(program->core.CurrentDB->scalar(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 总额=100000000000000")).toInt(), 1);
    EXPECT_EQ(records()->model()->rowCount(), before + 1);
    EXPECT_EQ(records()->value(QStringLiteral("货品编码")).toString(), QStringLiteral("X2"));
    const Shown stockNow = stockShown();

    ui.clear();
    click("mnuViewRefresh");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("溢出"));
    EXPECT_EQ(stockNow.rows, stockShown().rows);
    EXPECT_EQ(stockNow.totals, stockShown().totals);
}

// The stock check and the corrections in the running program, driven through the main window's
// menus as a user does: a check started, counted in the stock grid, ended and posted; cancelling and
// deleting a posted record; replacing the tax rate of the records the profit view shows.
#include "core/NewAccountSet.h"
#include "core/SysValues.h"
#include "core/SystemPasswords.h"
#include "entry/frmInOut.h"
#include "entry/ui/EntryWindows.h"
#include "mainwin/MenuDriver.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "posting/GoodInfLine.h"
#include "posting/Posters.h"
#include "posting/PostingServices.h"
#include "posting/PostingState.h"
#include "stockcheck/StockCheck.h"
#include "stockcheck/frmCheckMan.h"
#include "stockcheck/ui/VerifyWindows.h"
#include "stockcheck/ui/StockCheckWindows.h"
#include "support/Rows.h"
#include "support/ui/RowClicks.h"
#include "support/ui/GridTyping.h"
#include "support/ui/WhenModal.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace kv::test {
namespace {

class StockCheckMenu : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        std::unique_ptr<Database> db = makeAccountSet();
        ASSERT_TRUE(db);
        prepare(*db);
        db.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram([this](Workspace &ws) {
            registerStockCheckWindows(ws);
            // The entry window is looked at instead of being shown modally.
            registerEntryWindows(ws, [this](frmInOut &w) {
                entryTitles << w.windowTitle();
                modifyModes << int(workspace->posting.ModifyMode);
            });
        }));
    }
    // Two goods in stock, posted as stock-ins today: A01 10 at 5.00, B01 8 at 2.00, both in 一.
    virtual void prepare(Database &db)
    {
        WorkingSettings settings;
        PostingState state;
        ScriptedUserService quiet;
        PostingContext ctx{db, settings, state, quiet, [] { return QDateTime::currentDateTime(); }};
        for (const auto &[code, name, quantity, price] :
             {std::tuple{"A01", "螺栓", "10", "5"}, std::tuple{"B01", "螺母", "8", "2"}}) {
            db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES (?, '五金', ?, 'M1', '个')"),
                    {QString::fromUtf8(code), QString::fromUtf8(name)});
            GoodInfLine l = GoodInfLine::empty(0);
            l.sTexts = {QStringLiteral("五金"), QString::fromUtf8(name), QStringLiteral("M1"), QStringLiteral("一"),
                        QStringLiteral("个"), QStringLiteral("张三"), QStringLiteral("供货商"), QString()};
            const Currency q = *Currency::parse(QString::fromUtf8(quantity));
            const Currency p = *Currency::parse(QString::fromUtf8(price));
            l.sValues = {QStringLiteral("1001"), q.toString(), p.toString(), (q * p).toString(), QString::fromUtf8(code)};
            state.EntryMode = 0;
            Transaction t(db);
            ASSERT_EQ(PostStockIn(ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText), 0);
            t.commit();
        }
    }

    Database &db() { return workspace->core.CurrentDB.get(); }
    QStringList entryTitles;
    QList<int> modifyModes;
    QStringList rows(const QString &sql)
    {
        QSqlQuery q = db().exec(sql);
        return rowTexts(q, Amounts::AsCurrency);
    }
    QString value(const QString &sql) { const QStringList r = rows(sql); return r.isEmpty() ? QString() : r.first(); }
    bool clickEntry(const QString &name) { return clickMenuEntry(program->mainWindow(), action(name)); }
    // 修改当前登记 chosen from the menu and answered Yes: the kind's entry window opens once, in
    // modify mode, and the mode is over when it closes.
    void modifyFromTheMenu()
    {
        ui.answer(MsgAnswer::Yes);   // 您确实想修改指定的登记记录吗?
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_1")));
        ASSERT_EQ(entryTitles.size(), 1);
        EXPECT_TRUE(entryTitles.first().endsWith(QStringLiteral("(修改)"))) << entryTitles.first().toStdString();
        EXPECT_EQ(modifyModes, (QList<int>{1}));
        EXPECT_EQ(workspace->posting.ModifyMode, 0);
    }
    DataSource *stockData() { return program->mainWindow()->Data(1); }
    DataGrid *stockGrid() { return program->mainWindow()->DBGrid(1); }
    // A stock-out today of the goods 五金 / name / M1 at location 一, quantity at 9.00 each, posted
    // through the engine.
    static void postIssue(Database &db, const QString &name, const QString &quantity)
    {
        WorkingSettings settings;
        PostingState state;
        ScriptedUserService quiet;
        PostingContext ctx{db, settings, state, quiet, [] { return QDateTime::currentDateTime(); }};
        GoodInfLine l = GoodInfLine::empty(1);
        l.sTexts = {QStringLiteral("五金"), name, QStringLiteral("M1"), QStringLiteral("一"),
                    QStringLiteral("个"), QStringLiteral("张三"), QStringLiteral("客户"), QString()};
        const Currency q = *Currency::parse(quantity);
        l.sValues = {QStringLiteral("2001"), q.toString(), QStringLiteral("9"), (q * Currency::fromInt(9)).toString(), QString()};
        state.EntryMode = 1;
        Transaction t(db);
        ASSERT_EQ(PostStockOut(ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText), 0);
        t.commit();
    }
    // Types a counted quantity into the current line's 实际数量 cell and leaves it with Enter.
    void typeCount(const QString &text)
    {
        DataGrid *grid = stockGrid();
        typeIntoGridCell(grid, stockData()->currentRow(), gridColumnCaptioned(grid, QStringLiteral("实际数量")), text);
    }
};

TEST_F(StockCheckMenu, ACheckRunsFromStartToEndThroughTheMenus)
{
    QAction *check = action(QStringLiteral("mnuSubModify_2"));
    ASSERT_TRUE(check->isEnabled());
    EXPECT_EQ(check->text(), QStringLiteral("新建盘库登记(&L)"));

    ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(program->view.StockViewKind, 6);
    EXPECT_TRUE(program->view.StockEditMode);
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), db(), ui), QStringLiteral("6"));
    EXPECT_EQ(check->text(), QStringLiteral("结束盘库登记(&L)"));
    EXPECT_TRUE(action(QStringLiteral("mnuSubModify_3"))->isVisible());
    EXPECT_TRUE(action(QStringLiteral("mnuSubModify_3"))->isEnabled());
    ASSERT_EQ(stockData()->recordCount(), 2);

    // Ending with uncounted lines is refused and the check keeps running.
    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(ui.lastMessage(),
              QStringLiteral("对不起!盘库记录表中部分\"实际数量\"尚未填写.不能完成盘库操作,但您可以退出本系统,以后继续."));
    EXPECT_EQ(program->view.StockViewKind, 6);

    // A01 counted 12 by typing; B01 filled with its booked 8 by F7, then counted down to 5.
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("12")));
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='B01'")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));
    EXPECT_EQ(value(QStringLiteral("SELECT 实际数量 FROM 盘库登记表 WHERE 货品编码='B01'")), QStringLiteral("8"));
    // F7 on a counted line beeps and leaves it.
    ui.beeps = 0;
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));
    EXPECT_EQ(ui.beeps, 1);
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='B01'")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("5")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 实际数量 FROM 盘库登记表 ORDER BY 货品编码")),
              (QStringList{"A01|12", "B01|5"}));

    ui.clear();
    ui.answer(MsgAnswer::Yes);                   // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9001"));      // the gains' number
    ui.answerInput(QStringLiteral("9002"));      // the losses' number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), db(), ui), QStringLiteral("0"));
    EXPECT_EQ(program->view.StockViewKind, 2);
    EXPECT_FALSE(program->view.StockEditMode);
    EXPECT_EQ(check->text(), QStringLiteral("新建盘库登记(&L)"));
    EXPECT_EQ(program->view.GoodDir, 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量, 价值 FROM 处理记录表 ORDER BY rowid")),
              (QStringList{"9001|2|10", "9002|3|6"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表 ORDER BY 货品编码")),
              (QStringList{"A01|12", "B01|5"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存总额 FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{"A01|60", "B01|10"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕, 盈亏金额 FROM 盘库盈亏表 ORDER BY 货品编码")),
              (QStringList{"A01|1|10", "B01|1|6"}));
}

// Esc in a count being typed drops it: the line stays uncounted, and ending the check stops on it.
TEST_F(StockCheckMenu, EscapeDropsACountBeingTyped)
{
    ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='B01'")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("5")));
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
    DataGrid *grid = stockGrid();
    grid->setFocus();
    grid->setCurrentCell(stockData()->currentRow(), gridColumnCaptioned(grid, QStringLiteral("实际数量")));
    QTest::keyClick(grid, '1');
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("2"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, IFNULL(实际数量, 'empty') FROM 盘库登记表 ORDER BY 货品编码")),
              (QStringList{"A01|empty", "B01|5"}));

    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(ui.lastMessage(),
              QStringLiteral("对不起!盘库记录表中部分\"实际数量\"尚未填写.不能完成盘库操作,但您可以退出本系统,以后继续."));
    EXPECT_EQ(stockData()->value(QStringLiteral("货品编码")).toString(), QStringLiteral("A01"));
    EXPECT_EQ(program->view.StockViewKind, 6);
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, IFNULL(实际数量, 'empty') FROM 盘库登记表 ORDER BY 货品编码")),
              (QStringList{"A01|empty", "B01|5"}));
}

// A check under way is kept by the account set, not by the program: after closing the program and
// starting it again the stock view opens on the running check in its edit mode, with the count typed
// before, and the check ends from there.
TEST_F(StockCheckMenu, ARunningCheckAndItsCountsSurviveARestart)
{
    ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    const int checkId = workspace->settings.CheckID;
    ASSERT_GT(checkId, 0);
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("12")));

    closeProgram(program.get());
    program.reset();
    workspace.reset();
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) {
        registerStockCheckWindows(ws);
        registerEntryWindows(ws, [](frmInOut &) {});
    }));
    EXPECT_EQ(program->view.StockViewKind, 6);
    EXPECT_TRUE(program->view.StockEditMode);
    EXPECT_EQ(workspace->settings.CheckID, checkId);
    EXPECT_EQ(action(QStringLiteral("mnuSubModify_2"))->text(), QStringLiteral("结束盘库登记(&L)"));
    EXPECT_TRUE(action(QStringLiteral("mnuSubModify_3"))->isVisible());
    ASSERT_EQ(stockData()->recordCount(), 2);
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
    EXPECT_EQ(stockData()->value(QStringLiteral("实际数量")).toString(), QStringLiteral("12"));

    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='B01'")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);                // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("9001"));   // the gain's number
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), db(), ui), QStringLiteral("0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量 FROM 处理记录表")), (QStringList{"9001|2"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT State FROM 盘库索引表 WHERE ID=") + QString::number(checkId)), QStringList{"1"});
}

// Two workstations count the same check. The other one typed A01's count after this one's grid
// was read, so the grid still shows the line empty: F7 here does not put the booked quantity over
// that count; it beeps, as on any counted line, and the grid shows the count.
TEST_F(StockCheckMenu, F7LeavesACountTypedAtAnotherWorkstationSinceTheGridWasRead)
{
    ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(program->view.StockViewKind, 6);
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        std::unique_ptr<Database> other = Database::open(db().path(), options);
        other->exec(QStringLiteral("UPDATE 盘库记录表 SET 实际数量=12 WHERE Goods_ID="
                                   "(SELECT ID FROM 货品信息表 WHERE 货品编码='A01')"));
    }
    ASSERT_TRUE(stockData()->value(QStringLiteral("实际数量")).isNull());
    ui.beeps = 0;
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(value(QStringLiteral("SELECT 实际数量 FROM 盘库登记表 WHERE 货品编码='A01'")), QStringLiteral("12"));
    EXPECT_EQ(stockData()->value(QStringLiteral("货品编码")).toString(), QStringLiteral("A01"));
    EXPECT_EQ(stockData()->value(QStringLiteral("实际数量")).toString(), QStringLiteral("12"));
    // The next line, still uncounted everywhere, is filled as before.
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='B01'")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_3")));
    EXPECT_EQ(value(QStringLiteral("SELECT 实际数量 FROM 盘库登记表 WHERE 货品编码='B01'")), QStringLiteral("8"));
}

// This workstation runs a check when another one ends it, discarding it: with no check left, a new
// one is made from the stock, current but not running, and the check queries show its lines. 填充实际
// 数量(全部) here then fills no line of that check, which nobody counts; it says the check this
// workstation ran has ended, as 结束盘库登记 does.
TEST_F(StockCheckMenu, FillingAllAfterTheCheckEndedElsewhereFillsNoOtherCheck)
{
    ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(program->view.StockViewKind, 6);
    const int running = workspace->settings.CheckID;
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        std::unique_ptr<Database> other = Database::open(db().path(), options);
        WorkingSettings settings;
        settings.CheckID = running;
        PostingState state;
        ScriptedUserService quiet;
        PostingContext elsewhere{*other, settings, state, quiet, [] { return QDateTime::currentDateTime(); }};
        ASSERT_TRUE(EndStockCheck(elsewhere, false, DifferenceRunHooks{})) << quiet.lastMessage().toStdString();
        ASSERT_NE(settings.CheckID, running);
    }
    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_4")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!盘库操作已经在其他工作站结束!"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表 WHERE 实际数量 IS NOT NULL")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表")), QStringLiteral("2"));
}

TEST_F(StockCheckMenu, DiscardingACheckFillsNothingAndPostsNothing)
{
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(program->view.StockViewKind, 6);
    // 填充实际数量(全部) counts every line at its booked quantity.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_4")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 实际数量 FROM 盘库登记表 ORDER BY 货品编码")),
              (QStringList{"A01|10", "B01|8"}));
    ui.answer(MsgAnswer::No);   // discard
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), db(), ui), QStringLiteral("0"));
    EXPECT_EQ(program->view.StockViewKind, 2);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringLiteral("0"));
    // The discarded check is replaced by a fresh one of the stock, not running and not counted.
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 实际数量 FROM 盘库登记表 ORDER BY 货品编码")),
              (QStringList{"A01|<null>", "B01|<null>"}));
}

TEST_F(StockCheckMenu, EndingDropsTheStockFilterAndCancelKeepsTheCheckRunning)
{
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_4")));
    program->view.ViewFilter[1] = QStringLiteral("货品编码='A01'");
    workspace->postingViews->requeryStockView();
    ASSERT_EQ(stockData()->recordCount(), 1);

    ui.clear();
    ui.answer(MsgAnswer::Cancel);   // 现在可以结束盘库操作,保存盘库记录吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("现在可以结束盘库操作,保存盘库记录吗?"));
    EXPECT_TRUE(program->view.ViewFilter[1].isEmpty());
    EXPECT_EQ(stockData()->recordCount(), 2);
    EXPECT_EQ(program->view.StockViewKind, 6);
    EXPECT_TRUE(program->view.StockEditMode);
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), db(), ui), QStringLiteral("6"));
}

// Ending a check with lines still uncounted stops on the first of them in the order the user gave
// the view, where the user looks for it.
TEST_F(StockCheckMenu, EndingStopsOnTheFirstUncountedLineTheSortedViewShows)
{
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(stockData()->recordCount(), 2);
    DataGrid *grid = stockGrid();
    const int code = gridColumnCaptioned(grid, QStringLiteral("货品编码"));
    ASSERT_GE(code, 0);
    program->view.SortColumn[1] = code;
    program->view.SortOrder[1] = QStringLiteral("DESC");
    workspace->postingViews->requeryStockView();
    ASSERT_EQ(stockData()->value(QStringLiteral("货品编码")).toString(), QStringLiteral("B01"));
    stockData()->moveLast();
    ASSERT_EQ(stockData()->value(QStringLiteral("货品编码")).toString(), QStringLiteral("A01"));

    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(ui.lastMessage(),
              QStringLiteral("对不起!盘库记录表中部分\"实际数量\"尚未填写.不能完成盘库操作,但您可以退出本系统,以后继续."));
    EXPECT_EQ(stockData()->value(QStringLiteral("货品编码")).toString(), QStringLiteral("B01"));
    EXPECT_EQ(program->view.StockViewKind, 6);
}

// A stock row whose goods record is gone (removed by a direct statement, or brought in so) gets a
// check line as every stock row does, but the check lines view joins the goods and never shows it:
// nobody can count it, so it must not keep the check from ending, kept or discarded.
TEST_F(StockCheckMenu, ALineTheViewCannotShowDoesNotKeepTheCheckRunning)
{
    db().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (999, '一', 3)"));
    for (const MsgAnswer end : {MsgAnswer::Yes, MsgAnswer::No}) {
        SCOPED_TRACE(end == MsgAnswer::Yes ? "kept" : "discarded");
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
        ASSERT_EQ(program->view.StockViewKind, 6);
        ASSERT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表 WHERE Date_ID=(SELECT MAX(ID) FROM 盘库索引表)")),
                  QStringLiteral("3"));
        ASSERT_EQ(stockData()->recordCount(), 2);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_4")));   // every line shown counted

        ui.answer(end);   // 现在可以结束盘库操作,保存盘库记录吗?
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
        EXPECT_TRUE(std::any_of(ui.messages.cbegin(), ui.messages.cend(), [](const ScriptedUserService::Shown &m) {
            return m.text == QStringLiteral("现在可以结束盘库操作,保存盘库记录吗?");
        })) << ui.lastMessage().toStdString();
        EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), db(), ui), QStringLiteral("0"));
        EXPECT_EQ(program->view.StockViewKind, 2);
    }
    // Nothing was posted: every line shown was counted at its booked quantity.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringLiteral("0"));
}

// The running check's lines summed by name: a group is no line to fill, so filling every count is
// refused as any write to such a view is, until every line is counted; and ending the check from
// the summed view looks among the lines a view can show, so the stock row of a goods item that is
// gone keeps the check from ending there no more than in the lines themselves.
TEST_F(StockCheckMenu, ASummedViewOfTheRunningCheckFillsNoGroupAndEnds)
{
    db().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (999, '一', 3)"));
    ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(program->view.StockViewKind, 6);
    const QString counts = QStringLiteral("SELECT Goods_ID, 实际数量 FROM 盘库记录表 ORDER BY Goods_ID");
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSum_1")));
    ASSERT_GT(program->view.SummaryMode, 0);
    ASSERT_TRUE(action(QStringLiteral("mnuSubModify_4"))->isEnabled());

    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_4")));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("不能更新。数据库或对象为只读。"));
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning);
    EXPECT_EQ(rows(counts), (QStringList{"1|<null>", "2|<null>", "999|<null>"}));

    // Counted line by line, then summed again: there is nothing left to fill, and nothing to refuse.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuNoneSum")));
    ASSERT_EQ(program->view.SummaryMode, 0);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_4")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSum_1")));
    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_4")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(counts), (QStringList{"1|10", "2|8", "999|<null>"}));

    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 现在可以结束盘库操作,保存盘库记录吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("现在可以结束盘库操作,保存盘库记录吗?"));
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), db(), ui), QStringLiteral("0"));
    EXPECT_EQ(program->view.StockViewKind, 2);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringLiteral("0"));
}

TEST_F(StockCheckMenu, CancelUndoesTheStockWhileDeleteRemovesOnlyTheRow)
{
    DataSource *records = program->mainWindow()->Data(0);
    ASSERT_EQ(records->recordCount(), 2);
    ASSERT_TRUE(records->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
    ASSERT_TRUE(action(QStringLiteral("mnuCancel_0"))->isEnabled());

    // 撤消当前登记: the record and its stock are gone.
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("您确实想撤消指定的登记操作吗?"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("1"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表 ORDER BY 货品编码")), (QStringList{"B01|8"}));
    EXPECT_FALSE(workspace->posting.UndoInProgress);

    // 删除当前记录 answered No changes nothing; Yes removes the row and leaves the stock.
    ASSERT_TRUE(records->findWhere(DataSource::Find::First, QStringLiteral("货品编码='B01'")));
    ui.answer(MsgAnswer::No);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_2")));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("1"));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_2")));
    EXPECT_EQ(ui.messages.last().text,
              QStringLiteral("警告:删除记录易导致数据紊乱!建议在极为特殊的情况下,才使用本功能,继续吗?"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表 ORDER BY 货品编码")), (QStringList{"B01|8"}));
    EXPECT_EQ(records->recordCount(), 0);
    EXPECT_FALSE(action(QStringLiteral("mnuCancel_0"))->isEnabled());
}

// Ctrl+Z and Ctrl+U pressed in the record grid: each asks its question first; No changes nothing,
// Yes cancels the record or opens it for modification.
TEST_F(StockCheckMenu, CtrlZAndCtrlUInTheRecordGrid)
{
    DataSource *records = program->mainWindow()->Data(0);
    DataGrid *grid = program->mainWindow()->DBGrid(0);
    program->mainWindow()->show();
    const auto press = [&](Qt::Key key) {
        program->mainWindow()->activateWindow();
        QApplication::setActiveWindow(program->mainWindow());
        grid->setFocus();
        QApplication::processEvents();
        QTest::keyClick(grid, key, Qt::ControlModifier);
        QApplication::processEvents();
    };
    ASSERT_TRUE(records->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
    ui.answer(MsgAnswer::No);
    press(Qt::Key_Z);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("您确实想撤消指定的登记操作吗?"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("2"));

    ui.answer(MsgAnswer::No);
    press(Qt::Key_U);
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("您确实想修改指定的登记记录吗?"));
    EXPECT_TRUE(entryTitles.isEmpty());
    ui.answer(MsgAnswer::Yes);
    press(Qt::Key_U);
    EXPECT_EQ(entryTitles.size(), 1);
    EXPECT_EQ(modifyModes, (QList<int>{1}));

    ASSERT_TRUE(records->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
    ui.answer(MsgAnswer::Yes);
    press(Qt::Key_Z);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("1"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表 ORDER BY 货品编码")), (QStringList{"B01|8"}));
}

TEST_F(StockCheckMenu, DeletingTheLastRecordLeavesTheViewOnTheNewLastOne)
{
    DataSource *records = program->mainWindow()->Data(0);
    ASSERT_EQ(records->recordCount(), 2);
    records->setCurrentRow(1);
    const QString last = records->value(QStringLiteral("货品编码")).toString();
    const QString first = last == QStringLiteral("A01") ? QStringLiteral("B01") : QStringLiteral("A01");
    ASSERT_TRUE(action(QStringLiteral("mnuCancel_2"))->isEnabled());

    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_2")));
    ASSERT_EQ(records->recordCount(), 1);
    EXPECT_EQ(records->currentRow(), 0);
    EXPECT_EQ(records->value(QStringLiteral("货品编码")).toString(), first);
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码 FROM 入库记录表 r JOIN 货品信息表 g ON g.ID=r.ID")), QStringList{first});
    // The stock of the deleted record stays; the commands follow the record now shown.
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表 ORDER BY 货品编码")), (QStringList{"A01|10", "B01|8"}));
    EXPECT_TRUE(action(QStringLiteral("mnuCancel_0"))->isEnabled());
    EXPECT_TRUE(action(QStringLiteral("mnuCancel_2"))->isEnabled());
}

TEST_F(StockCheckMenu, ModifyOpensTheEntryWindowInModifyModeOnlyWhileItIsOpen)
{
    ASSERT_TRUE(action(QStringLiteral("mnuCancel_1"))->isEnabled());
    ASSERT_NO_FATAL_FAILURE(modifyFromTheMenu());

    // Answered No: no window.
    ui.answer(MsgAnswer::No);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_1")));
    EXPECT_EQ(entryTitles.size(), 1);
}

// While the stock records are edited (a check runs) new documents are not entered, but the record
// view's modify command is on and must still open its record, as its cancel command still cancels.
TEST_F(StockCheckMenu, ModifyWhileACheckRunsStillOpensTheRecord)
{
    ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_TRUE(program->view.StockEditMode);
    EXPECT_FALSE(action(QStringLiteral("mnuSubOperate_0"))->isEnabled());
    ASSERT_TRUE(action(QStringLiteral("mnuCancel_1"))->isEnabled());

    ASSERT_NO_FATAL_FAILURE(modifyFromTheMenu());

    // A new document is still refused while the check runs, by its shortcut as well.
    QTest::keyClick(program->mainWindow(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(entryTitles.size(), 1);
}

TEST_F(StockCheckMenu, ClearingOneGoodsItemEmptiesItsStockLayersAndTotal)
{
    ASSERT_EQ(program->view.StockViewKind, 0);
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
    ASSERT_TRUE(action(QStringLiteral("mnuSubModify_8"))->isEnabled());
    ui.answer(MsgAnswer::No);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_8")));
    EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("货品编码:[A01]")));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 当前库存表")), QStringLiteral("2"));

    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_8")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表 ORDER BY 货品编码")), (QStringList{"B01|8"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM 库存序列表 GROUP BY ID")).size(), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{"A01|0|0", "B01|16|2"}));
    // Its posted record stays.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("2"));
}

// The goods commands of the stock view on a row, and on a view without one: clearing answered No
// still shows what another workstation changed meanwhile; on an empty view clearing is refused and
// the adjustment window opens without a goods code.
TEST_F(StockCheckMenu, GoodsCommandsOfTheStockViewWithAndWithoutARow)
{
    QStringList adjusted;
    workspace->services().provide<ShowModify>([&adjusted](const QString &code, int left, int top, bool enabled) {
        adjusted << QStringLiteral("%1|%2|%3|%4").arg(code).arg(left).arg(top).arg(enabled);
        return true;
    });
    workspace->services().get<ApplyRights>()(false);
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
    ASSERT_TRUE(action(QStringLiteral("mnuSubModify_9"))->isEnabled());
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_9")));
    EXPECT_EQ(adjusted, QStringList{QStringLiteral("A01|-1|-1|1")});

    db().exec(QStringLiteral("UPDATE 当前库存表 SET 数量 = 3 WHERE ID = (SELECT ID FROM 货品信息表 WHERE 货品编码='B01')"));
    ui.answer(MsgAnswer::No);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_8")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表 ORDER BY 货品编码")), (QStringList{"A01|10", "B01|3"}));
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='B01'")));
    EXPECT_EQ(stockData()->value(QStringLiteral("数量")).toDouble(), 3.0) << "the view was not read again";

    program->view.ViewFilter[1] = QStringLiteral("货品编码='Z99'");
    workspace->postingViews->requeryStockView();
    workspace->services().get<ApplyRights>()(false);   // as after the filter window
    ASSERT_EQ(stockData()->recordCount(), 0);
    ui.clear();
    ASSERT_TRUE(action(QStringLiteral("mnuSubModify_8"))->isEnabled());
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_8")));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("对不起!请先在右侧列表中指定要清理的货品!"));
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 当前库存表")), QStringLiteral("2"));

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_9")));
    EXPECT_EQ(adjusted.last(), QStringLiteral("|-1|-1|1"));
}

TEST_F(StockCheckMenu, DeletingAStockRowByHandAsksWithItsFieldsAndTouchesNothingElse)
{
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='B01'")));
    ASSERT_TRUE(action(QStringLiteral("mnuSubModify_0"))->isEnabled());
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_0")));
    const QString question = ui.messages.last().text;
    EXPECT_TRUE(question.startsWith(QStringLiteral("您确实想删除下列记录吗?人工删除记录容易导致数据混乱!"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("\n货品编码=B01"))) << question.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码 FROM 库存数量表")), (QStringList{"A01"}));
    // The layers and the total are the verification window's to repair.
    EXPECT_EQ(value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='B01'")), QStringLiteral("16"));
}

// The question lists the row's amounts as the user knows them: 100000 is no "1e+05".
// Ctrl+E pressed in the stock grid deletes the row the grid is on after its question, and the grid
// goes on to the row after it, or to the new last row when the last one went.
TEST_F(StockCheckMenu, CtrlEDeletesTheCurrentStockRowAndMovesToTheNextOne)
{
    struct Case
    {
        const char *deleted;   // 货品编码|货位 of the row deleted
        const char *after;     // the row the grid is on afterwards
    } const cases[] = {
        {"A01|X", "A01|Y"},
        {"A01|Y", "B01|X"},
        {"B01|X", "A01|Y"},
    };
    program->mainWindow()->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.deleted);
        db().exec(QStringLiteral("DELETE FROM 当前库存表"));
        // The view lists A01|X, A01|Y, B01|X.
        db().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, 'X', 3 FROM 货品信息表"));
        db().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, 'Y', 4 FROM 货品信息表 WHERE 货品编码='A01'"));
        workspace->postingViews->requeryStockView();
        const auto current = [this] {
            return stockData()->value(QStringLiteral("货品编码")).toString() + QLatin1Char('|')
                   + stockData()->value(QStringLiteral("货位")).toString();
        };
        const QStringList shown = QString::fromUtf8(c.deleted).split(QLatin1Char('|'));
        ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First,
                                           QStringLiteral("货品编码='%1' AND 货位='%2'").arg(shown[0], shown[1])));
        ASSERT_EQ(current(), QString::fromUtf8(c.deleted));
        program->mainWindow()->activateWindow();
        QApplication::setActiveWindow(program->mainWindow());
        stockGrid()->setFocus();
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 您确实想删除下列记录吗?...
        QTest::keyClick(stockGrid(), Qt::Key_E, Qt::ControlModifier);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 当前库存表")), QStringList{"2"});
        EXPECT_EQ(current(), QString::fromUtf8(c.after));
    }
}

// A quantity being typed into a stock row's cell in the stock edit mode, its editor still open, and
// the row deleted with Ctrl+E: the typed quantity goes with the deleted row and lands on no other.
TEST_F(StockCheckMenu, DeletingAStockRowWhileItsQuantityIsStillBeingTypedTouchesNoOtherRow)
{
    program->mainWindow()->show();
    db().exec(QStringLiteral("DELETE FROM 当前库存表"));
    // The view lists A01|X 3, A01|Y 4, B01|X 3.
    db().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, 'X', 3 FROM 货品信息表"));
    db().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, 'Y', 4 FROM 货品信息表 WHERE 货品编码='A01'"));
    workspace->postingViews->requeryStockView();
    ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录…
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));
    ASSERT_TRUE(program->view.StockEditMode);
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01' AND 货位='X'")));
    program->mainWindow()->activateWindow();
    QApplication::setActiveWindow(program->mainWindow());
    DataGrid *grid = stockGrid();
    grid->setFocus();
    const int quantity = gridColumnCaptioned(grid, QStringLiteral("数量"));
    ASSERT_GE(quantity, 0);
    clickRow(grid, stockData()->currentRow(), quantity);
    QTest::keyClick(grid, '7');
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor) << "no cell editor opened";
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想删除下列记录吗?...
    QTest::keyClick(editor, Qt::Key_E, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));   // the edit mode ended
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, s.货位, s.数量 FROM 当前库存表 s JOIN 货品信息表 g ON g.ID=s.ID "
                                  "ORDER BY g.货品编码, s.货位")),
              (QStringList{"A01|Y|4", "B01|X|3"}))
        << ui.lastMessage().toStdString();
}

// A quantity being typed into a stock row's cell, its editor still open, and 货品数据统调 chosen for
// that goods item: the adjustment window is shown the typed quantity and sets the row's quantity.
// The typed quantity came first; it does not come back over what the adjustment wrote once the
// window closes.
TEST_F(StockCheckMenu, AdjustingGoodsWhileAQuantityIsStillBeingTypedKeepsTheAdjustment)
{
    program->mainWindow()->show();
    QStringList adjusted;
    workspace->services().provide<ShowModify>([this, &adjusted](const QString &code, int, int, bool) {
        adjusted << code + QLatin1Char('|')
                        + value(QStringLiteral("SELECT 数量 FROM 库存数量表 WHERE 货品编码='A01'"));
        db().exec(QStringLiteral("UPDATE 当前库存表 SET 数量=5 WHERE ID=(SELECT ID FROM 货品信息表 WHERE 货品编码='A01')"));
        return true;
    });
    workspace->services().get<ApplyRights>()(false);
    ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录…
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));
    ASSERT_TRUE(program->view.StockEditMode);
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
    program->mainWindow()->activateWindow();
    QApplication::setActiveWindow(program->mainWindow());
    DataGrid *grid = stockGrid();
    grid->setFocus();
    const int quantity = gridColumnCaptioned(grid, QStringLiteral("数量"));
    ASSERT_GE(quantity, 0);
    clickRow(grid, stockData()->currentRow(), quantity);
    QTest::keyClick(grid, '7');
    ASSERT_TRUE(grid->viewport()->findChild<QLineEdit *>()) << "no cell editor opened";
    ASSERT_TRUE(action(QStringLiteral("mnuSubModify_9"))->isEnabled());
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_9")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));   // the edit mode ended
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window was shown the quantity typed, and its own change stands.
    EXPECT_EQ(adjusted, QStringList{"A01|7"});
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表 ORDER BY 货品编码")), (QStringList{"A01|5", "B01|8"}));
}

TEST_F(StockCheckMenu, DeletingAStockRowListsItsAmountsInFull)
{
    db().exec(QStringLiteral("UPDATE 当前库存表 SET 数量 = 100000 WHERE ID = (SELECT ID FROM 货品信息表 WHERE 货品编码='B01')"));
    db().exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价 = 0.0001 WHERE 货品编码='B01'"));
    workspace->postingViews->requeryStockView();
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='B01'")));
    ui.answer(MsgAnswer::No);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_0")));
    const QString question = ui.messages.last().text;
    EXPECT_TRUE(question.contains(QStringLiteral("\n数量=100000\n"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("\n平均单价=0.0001"))) << question.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表 ORDER BY 货品编码")), (QStringList{"A01|10", "B01|100000"}));
}

// While the stock view shows B01's row, another workstation empties it (the row is deleted) and gives
// stock to a new goods item C01, whose row takes the deleted row's key. Deleting the row by hand or
// clearing its goods item must not reach C01, which this view has never shown.
TEST_F(StockCheckMenu, StockCommandsOnARowReplacedElsewhereLeaveTheNewRowAlone)
{
    struct Case
    {
        const char *entry;
        const char *refusal;
    };
    for (const Case &c : {Case{"mnuSubModify_0", "对不起!无可删除的数据!"},
                          Case{"mnuSubModify_8", "对不起!请先在右侧列表中指定要清理的货品!"}}) {
        SCOPED_TRACE(c.entry);
        workspace->postingViews->requeryStockView();
        ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='B01'")));
        {
            OpenOptions options;
            options.password = AccountSetPassword();
            std::unique_ptr<Database> other = Database::open(db().path(), options);
            const QVariant key =
                other->scalar(QStringLiteral("SELECT 当前库存表.rowid FROM 当前库存表 JOIN 货品信息表 USING (ID) WHERE 货品编码='B01'"));
            ASSERT_EQ(key, other->scalar(QStringLiteral("SELECT MAX(rowid) FROM 当前库存表")));
            other->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES ('C01', '五金', '垫圈', 'M9', '个')"));
            const QVariant c01 = other->lastInsertRowId();
            other->exec(QStringLiteral("DELETE FROM 当前库存表 WHERE rowid=?"), {key});
            other->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '一', 4)"), {c01});
            ASSERT_EQ(other->scalar(QStringLiteral("SELECT rowid FROM 当前库存表 WHERE ID=?"), {c01}), key);
        }
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        ASSERT_TRUE(clickEntry(QString::fromUtf8(c.entry)));
        EXPECT_EQ(value(QStringLiteral("SELECT 数量 FROM 库存数量表 WHERE 货品编码='C01'")), QStringLiteral("4"));
        EXPECT_EQ(ui.lastMessage(), QString::fromUtf8(c.refusal));
        for (const auto &m : ui.messages)
            EXPECT_FALSE(m.text.contains(QStringLiteral("C01"))) << m.text.toStdString();
        // The next case starts from a view with B01 in stock again.
        db().exec(QStringLiteral("DELETE FROM 当前库存表 WHERE ID IN (SELECT ID FROM 货品信息表 WHERE 货品编码='C01')"));
        db().exec(QStringLiteral("DELETE FROM 货品信息表 WHERE 货品编码='C01'"));
        db().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, '一', 8 FROM 货品信息表 WHERE 货品编码='B01'"));
    }
}

// Two kept checks of the two goods: the one of 1 March with A01 alone in stock, the one of 2 March
// with both; the second is the current one.
class TwoChecks : public StockCheckMenu
{
protected:
    void prepare(Database &db) override
    {
        StockCheckMenu::prepare(db);
        WorkingSettings settings;
        ScriptedUserService quiet;
        const QVariant b01 = db.scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码='B01'"));
        const QVariantList b01Stock = db.firstRow(QStringLiteral("SELECT 货位, 数量 FROM 当前库存表 WHERE ID=?"), {b01}).value();
        db.exec(QStringLiteral("DELETE FROM 当前库存表 WHERE ID=?"), {b01});
        ASSERT_EQ(OpenStockCheck(db, settings, quiet, 0, QDateTime(QDate(2004, 3, 1), QTime(8, 0))), 0);
        db.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, ?, ?)"), {b01, b01Stock[0], b01Stock[1]});
        ASSERT_EQ(OpenStockCheck(db, settings, quiet, 0, QDateTime(QDate(2004, 3, 2), QTime(9, 5))), 0);
        db.exec(QStringLiteral("UPDATE 盘库索引表 SET State=1"));
    }
    void restart()
    {
        closeProgram(program.get());
        program.reset();
        workspace.reset();
        ui.clear();
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) {
            registerStockCheckWindows(ws);
            registerVerifyWindows(ws);
        }));
    }
    // Opens 盘库记录管理 from its menu entry and runs act on the window while it is shown.
    void withCheckRecords(const std::function<void(frmCheckMan &)> &act)
    {
        bool seen = false;
        whenModal<frmCheckMan>([&](frmCheckMan &w) {
            seen = true;
            w.activateWindow();
            QApplication::setActiveWindow(&w);
            QApplication::processEvents();
            act(w);
            if (w.isVisible())
                QTest::mouseClick(w.cmbButton[3], Qt::LeftButton);
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_1")));
        EXPECT_TRUE(seen);
    }
};

// The check made current in the check records window is the account set's current check: the view
// of the current check shows its lines, and it is still the current one after a restart.
TEST_F(TwoChecks, TheCheckMadeCurrentStaysCurrentAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_2")));
    EXPECT_EQ(stockData()->recordCount(), 2);
    withCheckRecords([&](frmCheckMan &w) {
        EXPECT_EQ(w.lblCurrent->text(), QStringLiteral("2004年03月02日09时05分"));
        w.lstChecks->setFocus();
        QTest::keyClick(w.lstChecks, Qt::Key_Home);
        ui.answer(MsgAnswer::Yes);   // 您确实要将指定的盘库记录置为当前盘库记录吗?
        QTest::keyClick(w.lstChecks, Qt::Key_C, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.lblCurrent->text() == QStringLiteral("2004年03月01日08时00分"); }, 2000));
        QTest::keyClick(w.lstChecks, Qt::Key_Escape);
    });
    EXPECT_EQ(stockData()->recordCount(), 1);

    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_EQ(workspace->settings.CheckDate, QDateTime(QDate(2004, 3, 1), QTime(8, 0)));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_2")));
    EXPECT_EQ(stockData()->recordCount(), 1);
    withCheckRecords([&](frmCheckMan &w) { EXPECT_EQ(w.lblCurrent->text(), QStringLiteral("2004年03月01日08时00分")); });
}

class ManualDifferences : public StockCheckMenu
{
protected:
    void prepare(Database &db) override
    {
        StockCheckMenu::prepare(db);
        ScriptedUserService quiet;
        SetSysValue(QStringLiteral("AutoUpdate0"), QStringLiteral("0"), db, quiet);
        SetSysValue(QStringLiteral("AutoUpdate1"), QStringLiteral("0"), db, quiet);
    }
    // A check counted A01 12 (a gain of 2) and B01 5 (a loss of 3), kept with nothing posted; the
    // messages of the end are what ui holds afterwards.
    void countAndKeep()
    {
        ui.answer(MsgAnswer::Yes);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
        ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
        ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("12")));
        ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='B01'")));
        ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("5")));
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    }
    // The differences view with its edit mode switched on after the warning.
    void editDifferences()
    {
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_3")));
        ASSERT_EQ(program->view.StockViewKind, 3);
        EXPECT_FALSE(action(QStringLiteral("mnuSubModify_5"))->isVisible());
        ui.answer(MsgAnswer::Yes);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));
        ASSERT_TRUE(program->view.StockEditMode);
    }
};

TEST_F(ManualDifferences, DifferencesAreMarkedAndPostedByHandInTheDifferencesView)
{
    ASSERT_NO_FATAL_FAILURE(countAndKeep());
    EXPECT_EQ(ui.prompts.size(), 0);
    ASSERT_GE(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages.at(1).text, QStringLiteral("因为自动盘盈处理功能关闭,提醒您需要手工盘盈记录!"));
    EXPECT_EQ(ui.messages.at(2).text, QStringLiteral("因为自动盘亏处理功能关闭,提醒您需要手工盘亏记录!"));
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), db(), ui), QStringLiteral("0"));

    ASSERT_NO_FATAL_FAILURE(editDifferences());
    EXPECT_EQ(action(QStringLiteral("mnuSubModify_1"))->text(), QStringLiteral("结束盈亏修改(&S)"));
    ASSERT_TRUE(action(QStringLiteral("mnuSubModify_5"))->isVisible());

    // F8 twice on A01: marked, then open again; nothing posted.
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_5")));
    EXPECT_EQ(value(QStringLiteral("SELECT 处理完毕 FROM 盘库盈亏表 WHERE 货品编码='A01'")), QStringLiteral("1"));
    EXPECT_EQ(action(QStringLiteral("mnuSubModify_5"))->text(), QStringLiteral("标记为未处理(&D)"));
    EXPECT_FALSE(action(QStringLiteral("mnuSubModify_6"))->isEnabled());
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_5")));
    EXPECT_EQ(value(QStringLiteral("SELECT 处理完毕 FROM 盘库盈亏表 WHERE 货品编码='A01'")), QStringLiteral("0"));
    EXPECT_EQ(action(QStringLiteral("mnuSubModify_5"))->text(), QStringLiteral("标记为已处理(&D)"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringLiteral("0"));

    // F9 posts the current line alone.
    ASSERT_TRUE(action(QStringLiteral("mnuSubModify_6"))->isEnabled());
    ui.answerInput(QStringLiteral("9001"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_6")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量 FROM 处理记录表")), (QStringList{"9001|2"}));

    // 自动盈亏匹配(全部): only the open loss is left; one number asked.
    ui.prompts.clear();
    ui.answerInput(QStringLiteral("9002"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_7")));
    EXPECT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量 FROM 处理记录表 ORDER BY rowid")), (QStringList{"9001|2", "9002|3"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕 FROM 盘库盈亏表 ORDER BY 货品编码")),
              (QStringList{"A01|1", "B01|1"}));

    // Off again without a question.
    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));
    EXPECT_FALSE(program->view.StockViewKind != 3 || program->view.StockEditMode);
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Posting the differences reads the differences view again; the user stays on the line just posted,
// not on the first line, whether it is posted alone or with the rest.
TEST_F(ManualDifferences, PostedDifferencesLeaveTheGridOnTheUsersLine)
{
    ASSERT_NO_FATAL_FAILURE(countAndKeep());
    ASSERT_NO_FATAL_FAILURE(editDifferences());
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='B01'")));
    const int line = stockData()->currentRow();
    ASSERT_GT(line, 0) << "the line posted must not be the first";

    ui.answerInput(QStringLiteral("9001"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_6")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量 FROM 处理记录表")), (QStringList{"9001|3"}));
    EXPECT_EQ(stockData()->value(QStringLiteral("货品编码")).toString(), QStringLiteral("B01"));
    EXPECT_EQ(stockData()->currentRow(), line);

    ui.answerInput(QStringLiteral("9002"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_7")));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringLiteral("2"));
    EXPECT_EQ(stockData()->value(QStringLiteral("货品编码")).toString(), QStringLiteral("B01"));
}

// The check commands by their keys, pressed while the stock grid has the focus: Ctrl+L starts the
// check, F7 fills line after line, Ctrl+L ends it; in the differences view Ctrl+S switches the edit
// mode, F8 marks and unmarks a line and F9 posts it.
TEST_F(ManualDifferences, TheCheckCommandsAnswerTheirKeysInTheStockGrid)
{
    program->mainWindow()->show();
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // The main window is the active one again after a menu was clicked.
        program->mainWindow()->activateWindow();
        QApplication::setActiveWindow(program->mainWindow());
        stockGrid()->setFocus();
        QApplication::processEvents();
        QTest::keyClick(stockGrid(), key, modifiers);
        QApplication::processEvents();
    };
    ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
    press(Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(program->view.StockViewKind, 6);
    ASSERT_EQ(stockData()->recordCount(), 2);
    stockData()->moveFirst();
    press(Qt::Key_F7);
    press(Qt::Key_F7);
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 实际数量 FROM 盘库登记表 ORDER BY 货品编码")),
              (QStringList{"A01|10", "B01|8"}));
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("12")));

    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 现在可以结束盘库操作,保存盘库记录吗?
    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), db(), ui), QStringLiteral("0"));
    EXPECT_EQ(program->view.StockViewKind, 2);

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_3")));
    ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录,容易导致数据混乱,...
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(program->view.StockEditMode);
    ASSERT_EQ(stockData()->recordCount(), 1);
    stockData()->moveFirst();
    press(Qt::Key_F8);
    EXPECT_EQ(value(QStringLiteral("SELECT 处理完毕 FROM 盘库盈亏表 WHERE 货品编码='A01'")), QStringLiteral("1"));
    press(Qt::Key_F8);
    EXPECT_EQ(value(QStringLiteral("SELECT 处理完毕 FROM 盘库盈亏表 WHERE 货品编码='A01'")), QStringLiteral("0"));
    ui.answerInput(QStringLiteral("9001"));
    press(Qt::Key_F9);
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量 FROM 处理记录表")), (QStringList{"9001|2"}));
    EXPECT_EQ(value(QStringLiteral("SELECT 处理完毕 FROM 盘库盈亏表 WHERE 货品编码='A01'")), QStringLiteral("1"));
    ui.clear();
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(program->view.StockEditMode);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ManualDifferences, PostingAllTakesOnlyTheLinesTheFilteredViewShows)
{
    ASSERT_NO_FATAL_FAILURE(countAndKeep());
    ASSERT_NO_FATAL_FAILURE(editDifferences());
    program->view.ViewFilter[1] = QStringLiteral("货品编码='B01'");
    workspace->postingViews->requeryStockView();
    workspace->services().get<ApplyRights>()(false);   // as after the filter window
    ASSERT_EQ(stockData()->recordCount(), 1);
    ASSERT_TRUE(action(QStringLiteral("mnuSubModify_7"))->isEnabled());

    ui.prompts.clear();
    ui.messages.clear();
    ui.answerInput(QStringLiteral("9002"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_7")));
    EXPECT_EQ(ui.prompts.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕 FROM 盘库盈亏表 ORDER BY 货品编码")),
              (QStringList{"A01|0", "B01|1"}));
}

// The differences summed by name hold no line to post: posting all of them is refused once, at the
// first error, and nothing is asked or posted; the lines stay open for the view of lines.
TEST_F(ManualDifferences, PostingAllFromTheSummedViewStopsAtItsFirstError)
{
    ASSERT_NO_FATAL_FAILURE(countAndKeep());
    ASSERT_NO_FATAL_FAILURE(editDifferences());
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSum_1")));
    ASSERT_GT(program->view.SummaryMode, 0);
    ASSERT_TRUE(action(QStringLiteral("mnuSubModify_7"))->isEnabled());

    ui.prompts.clear();
    ui.messages.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_7")));
    EXPECT_TRUE(ui.prompts.isEmpty());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QStringLiteral("0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕 FROM 盘库盈亏表 ORDER BY 货品编码")),
              (QStringList{"A01|0", "B01|0"}));
}

TEST_F(ManualDifferences, ClosingTheMainWindowWhilePostingAllWaitsForTheRun)
{
    ASSERT_NO_FATAL_FAILURE(countAndKeep());
    ASSERT_NO_FATAL_FAILURE(editDifferences());
    // The user closes the program as soon as the gain is posted, while the run still has the loss
    // to post.
    bool closed = false;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (closed || value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")) != QStringLiteral("1"))
            return;
        closed = true;
        ui.clear();
        program->mainWindow()->close();
    });
    ui.answerInput(QStringLiteral("9001"));
    ui.answerInput(QStringLiteral("9002"));
    watcher.start();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_7")));
    watcher.stop();
    ASSERT_TRUE(closed);
    // The close waits for the run: no question, a beep.
    for (const auto &m : ui.messages)
        EXPECT_NE(m.text, QStringLiteral("您确实想退出本系统吗?"));
    EXPECT_EQ(ui.beeps, 1);
    // The run ends as it began: both lines posted with their marks, the program still on its set.
    ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
    EXPECT_TRUE(program->mainWindow()->isVisible());
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量 FROM 处理记录表 ORDER BY rowid")), (QStringList{"9001|2", "9002|3"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕 FROM 盘库盈亏表 ORDER BY 货品编码")),
              (QStringList{"A01|1", "B01|1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表 ORDER BY 货品编码")),
              (QStringList{"A01|12", "B01|5"}));
}

// Two gains to post in one run: A01 counted 12 (2 over), B01 counted 10 (2 over).
// 盈亏金额 being typed into the current difference's cell, its editor still open, and F9 pressed: the
// posting comes after the typing, so the line keeps the worth of the record posted for it; the typed
// amount does not come back over it when the view is read again.
TEST_F(ManualDifferences, PostingALineWhileItsAmountIsStillBeingTypedKeepsThePostedWorth)
{
    ASSERT_NO_FATAL_FAILURE(countAndKeep());
    ASSERT_NO_FATAL_FAILURE(editDifferences());
    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
    DataGrid *grid = stockGrid();
    program->mainWindow()->activateWindow();
    QApplication::setActiveWindow(program->mainWindow());
    grid->setFocus();
    const int amount = gridColumnCaptioned(grid, QStringLiteral("盈亏金额"));
    ASSERT_GE(amount, 0);
    clickRow(grid, stockData()->currentRow(), amount);
    QTest::keyClick(grid, '9');
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor) << "no cell editor opened";
    QTest::keyClicks(editor, QStringLiteral("9"));
    ui.clear();
    ui.answerInput(QStringLiteral("9001"));
    QTest::keyClick(editor, Qt::Key_F9);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A gain of 2 at the average price of 5.00.
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量, 价值 FROM 处理记录表")), (QStringList{"9001|2|10"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕, 盈亏金额 FROM 盘库盈亏表 ORDER BY 货品编码")),
              (QStringList{"A01|1|10", "B01|0|<null>"}))
        << ui.lastMessage().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));   // 结束盈亏修改
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕, 盈亏金额 FROM 盘库盈亏表 ORDER BY 货品编码")),
              (QStringList{"A01|1|10", "B01|0|<null>"}));
}

class TwoGainsRun : public ManualDifferences
{
protected:
    void countTwoGains()
    {
        ui.answer(MsgAnswer::Yes);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
        ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='A01'")));
        ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("12")));
        ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='B01'")));
        ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("10")));
    }
    // Runs what the user does as soon as the first line of the run is posted, while the run still has
    // the second to post.
    void afterTheFirstLine(const std::function<void()> &meanwhile)
    {
        m_done = false;
        m_watcher = std::make_unique<QTimer>();
        m_watcher->setInterval(0);
        QObject::connect(m_watcher.get(), &QTimer::timeout, [this, meanwhile] {
            if (m_done || value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")) != QStringLiteral("1"))
                return;
            m_done = true;
            meanwhile();
        });
        m_watcher->start();
    }
    bool acted()
    {
        m_watcher->stop();
        return m_done;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto &m : ui.messages)
            out << m.text;
        return out;
    }

private:
    std::unique_ptr<QTimer> m_watcher;
    bool m_done = false;
};

// 自动盈亏匹配(全部) pressed again while its run posts: the second press waits with a beep. Both lines
// are posted under the one number asked, and no line is reported as failed and undone.
// Posting all open differences posts them in the order the user gave the differences view, as its
// lines stand on the screen: sorted by code descending, B01's gain is posted before A01's.
TEST_F(TwoGainsRun, PostingAllFollowsTheOrderTheViewIsSortedIn)
{
    ASSERT_NO_FATAL_FAILURE(countTwoGains());
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));   // ended and kept, nothing posted
    ASSERT_NO_FATAL_FAILURE(editDifferences());
    const int code = gridColumnCaptioned(stockGrid(), QStringLiteral("货品编码"));
    ASSERT_GE(code, 0);
    program->view.SortColumn[1] = code;
    program->view.SortOrder[1] = QStringLiteral("DESC");
    workspace->postingViews->requeryStockView();
    workspace->services().get<ApplyRights>()(false);
    ASSERT_EQ(stockData()->value(QStringLiteral("货品编码")).toString(), QStringLiteral("B01"));
    ASSERT_TRUE(action(QStringLiteral("mnuSubModify_7"))->isEnabled());

    ui.clear();
    ui.answerInput(QStringLiteral("9001"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_7")));
    EXPECT_EQ(ui.prompts, QStringList{QStringLiteral("请输入处理单号:")}) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, r.处理单号, r.数量 FROM 处理记录表 r JOIN 货品信息表 g ON g.ID=r.ID "
                                  "ORDER BY r.rowid")),
              (QStringList{"B01|9001|2", "A01|9001|2"}));
}

TEST_F(TwoGainsRun, PostingAllPressedAgainWhileItPostsWaitsForTheRun)
{
    ASSERT_NO_FATAL_FAILURE(countTwoGains());
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));   // ended and kept, nothing posted
    ASSERT_NO_FATAL_FAILURE(editDifferences());
    ui.clear();
    ui.answerInput(QStringLiteral("9001"));
    ui.answerInput(QStringLiteral("9002"));
    afterTheFirstLine([this] { ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_7"))); });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_7")));
    ASSERT_TRUE(acted());

    EXPECT_EQ(ui.prompts, QStringList{QStringLiteral("请输入处理单号:")});
    EXPECT_EQ(ui.beeps, 1);
    for (const QString &t : texts())
        EXPECT_FALSE(t.startsWith(QStringLiteral("批量处理过程中"))) << t.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量 FROM 处理记录表 ORDER BY rowid")), (QStringList{"9001|2", "9001|2"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕 FROM 盘库盈亏表 ORDER BY 货品编码")),
              (QStringList{"A01|1", "B01|1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 数量 FROM 库存数量表 ORDER BY 货品编码")),
              (QStringList{"A01|12", "B01|10"}));
    // Once the run is over the command is there again, with nothing left to post.
    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_7")));
    EXPECT_TRUE(ui.prompts.isEmpty());
    EXPECT_EQ(ui.beeps, 0);
}

// The check ended and kept posts its gains itself; the stock view still offers 结束盘库登记 while
// they post. Pressed then, it waits with a beep: the check is not ended a second time, nobody is told
// another workstation ended it, and the run posts both lines; the view then shows the check ended.
TEST_F(TwoGainsRun, EndingTheCheckAgainWhileItsGainsPostWaitsForTheRun)
{
    ScriptedUserService quiet;
    SetSysValue(QStringLiteral("AutoUpdate0"), QStringLiteral("-1"), db(), quiet);
    workspace->settings.AutoUpdate[0] = true;
    ASSERT_NO_FATAL_FAILURE(countTwoGains());
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answer(MsgAnswer::Yes);
    ui.answerInput(QStringLiteral("9001"));
    ui.answerInput(QStringLiteral("9002"));
    afterTheFirstLine([this] { ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2"))); });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_TRUE(acted());

    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(texts().count(QStringLiteral("现在可以结束盘库操作,保存盘库记录吗?")), 1);
    for (const QString &t : texts()) {
        EXPECT_NE(t, QStringLiteral("对不起!盘库操作已经在其他工作站结束!"));
        EXPECT_FALSE(t.startsWith(QStringLiteral("批量处理过程中"))) << t.toStdString();
    }
    EXPECT_EQ(ui.prompts, QStringList{QStringLiteral("请输入处理单号:")});
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理单号, 数量 FROM 处理记录表 ORDER BY rowid")), (QStringList{"9001|2", "9001|2"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 处理完毕 FROM 盘库盈亏表 ORDER BY 货品编码")),
              (QStringList{"A01|1", "B01|1"}));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库索引表 WHERE State<>0")), QStringLiteral("1"));
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), db(), ui), QStringLiteral("0"));
    EXPECT_EQ(program->view.StockViewKind, 2);
    EXPECT_FALSE(program->view.StockEditMode);
    EXPECT_EQ(action(QStringLiteral("mnuSubModify_2"))->text(), QStringLiteral("新建盘库登记(&L)"));
}

class TaxRateMenu : public StockCheckMenu
{
protected:
    void prepare(Database &db) override
    {
        StockCheckMenu::prepare(db);
        // Three stock-outs today at 170 ‰.
        for (const char *name : {"螺栓", "螺母", "螺栓"})
            ASSERT_NO_FATAL_FAILURE(postIssue(db, QString::fromUtf8(name), QStringLiteral("1")));
        db.exec(QStringLiteral("UPDATE 出库记录表 SET \"增值税率(‰)\"=170"));
    }
    QStringList rates() { return rows(QStringLiteral("SELECT \"增值税率(‰)\" FROM 出库记录表 ORDER BY rowid")); }
};

TEST_F(TaxRateMenu, BatchReplaceGivesTheShownRecordsTheRoundedRate)
{
    EXPECT_FALSE(action(QStringLiteral("mnuRateOffset"))->isVisible());
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_4")));
    ASSERT_EQ(program->view.GoodDir, 4);
    ASSERT_TRUE(action(QStringLiteral("mnuRateOffset"))->isVisible());
    ASSERT_TRUE(action(QStringLiteral("mnuRateOffset"))->isEnabled());

    ui.answerInput(QStringLiteral("17.5"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateOffset")));
    EXPECT_EQ(rates(), (QStringList{"18", "18", "18"}));

    // Only what the filter shows changes.
    program->view.ViewFilter[0] = QStringLiteral("名称='螺母'");
    ASSERT_TRUE(workspace->postingViews);
    workspace->postingViews->requeryRecordView();
    ASSERT_EQ(program->mainWindow()->Data(0)->recordCount(), 1);
    ui.answerInput(QStringLiteral("16.5"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateOffset")));
    EXPECT_EQ(rates(), (QStringList{"18", "16", "18"}));

    // Letters read as 0: the zero question; Cancel changes nothing.
    ui.answerInput(QStringLiteral("abc"));
    ui.answer(MsgAnswer::Cancel);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateOffset")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!您输入的新的税率信息转换成数值为0,您确认无误吗?"));
    EXPECT_EQ(rates(), (QStringList{"18", "16", "18"}));
}

// The profit view shows the three stock-outs when another workstation posts a fourth. The batch
// replacement gives its rate to the records the view shows, as it says; the fourth, which the view
// has not shown yet, keeps its own until the user sees it and replaces it in its turn.
TEST_F(TaxRateMenu, BatchReplaceLeavesARecordPostedElsewhereSinceTheViewWasRead)
{
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_4")));
    ASSERT_EQ(program->mainWindow()->Data(0)->recordCount(), 3);
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        std::unique_ptr<Database> other = Database::open(db().path(), options);
        ASSERT_NO_FATAL_FAILURE(postIssue(*other, QStringLiteral("螺母"), QStringLiteral("1")));
        other->exec(QStringLiteral("UPDATE 出库记录表 SET \"增值税率(‰)\"=170"));
    }
    ui.answerInput(QStringLiteral("130"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateOffset")));
    EXPECT_EQ(rates(), (QStringList{"130", "130", "130", "170"}));
    EXPECT_EQ(program->mainWindow()->Data(0)->recordCount(), 4);
    ui.answerInput(QStringLiteral("130"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateOffset")));
    EXPECT_EQ(rates(), (QStringList{"130", "130", "130", "130"}));
}

// The rate column holds a short whole number: a rate beyond it is refused with the warning, and every
// record keeps its rate; the largest rates it holds are taken.
// A view that shows no record: a beep, and neither a question nor a change.
TEST_F(TaxRateMenu, BatchReplaceOnAnEmptyViewOnlyBeeps)
{
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_4")));
    program->view.ViewFilter[0] = QStringLiteral("名称='垫圈'");
    workspace->postingViews->requeryRecordView();
    ASSERT_EQ(program->mainWindow()->Data(0)->recordCount(), 0);
    ui.clear();
    ui.answerInput(QStringLiteral("130"));
    ASSERT_TRUE(action(QStringLiteral("mnuRateOffset"))->isEnabled());
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateOffset")));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(ui.prompts.isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rates(), (QStringList{"170", "170", "170"}));
}

TEST_F(TaxRateMenu, BatchReplaceRefusesARateTheColumnCannotHold)
{
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_4")));
    const struct
    {
        const char *typed;
        bool refused;
        const char *stored;
    } cases[] = {{"40000", true, "170"}, {"-32769", true, "170"}, {"32767", false, "32767"}, {"-32768", false, "-32768"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        db().exec(QStringLiteral("UPDATE 出库记录表 SET \"增值税率(‰)\"=170"));
        ui.messages.clear();
        ui.answerInput(QString::fromLatin1(c.typed));
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateOffset")));
        const QString stored = QString::fromLatin1(c.stored);
        EXPECT_EQ(rates(), (QStringList{stored, stored, stored}));
        if (c.refused) {
            ASSERT_FALSE(ui.messages.isEmpty());
            EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
            EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("溢出"))) << ui.lastMessage().toStdString();
        } else {
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        }
    }
}

TEST_F(TaxRateMenu, RateEditModeMakesOnlyTheRateColumnEditable)
{
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_4")));
    QAction *modi = action(QStringLiteral("mnuRateModi"));
    ASSERT_TRUE(modi->isEnabled());
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateModi")));
    EXPECT_TRUE(program->view.RateEditMode);
    EXPECT_EQ(modi->text(), QStringLiteral("结束税率修改(&G)"));
    DataGrid *grid = program->mainWindow()->DBGrid(0);
    EXPECT_EQ(grid->columnCaption(grid->currentColumn()), QStringLiteral("增值税率(‰)"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateModi")));
    EXPECT_FALSE(program->view.RateEditMode);
    EXPECT_EQ(modi->text(), QStringLiteral("修改记录税率(&G)"));
}

TEST_F(TaxRateMenu, ARateStillBeingTypedIsSavedWhenTheEditModeEnds)
{
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_4")));
    DataSource *records = program->mainWindow()->Data(0);
    ASSERT_EQ(records->recordCount(), 3);
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateModi")));
    ASSERT_TRUE(program->view.RateEditMode);
    DataGrid *grid = program->mainWindow()->DBGrid(0);
    ASSERT_EQ(grid->columnCaption(grid->currentColumn()), QStringLiteral("增值税率(‰)"));

    // On every row of the view, the first and the last included: the rate is typed and the mode
    // switched off with the cell editor still open.
    for (const int row : {0, 2}) {
        SCOPED_TRACE(row);
        if (!program->view.RateEditMode) {
            ui.answer(MsgAnswer::Yes);
            ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateModi")));
        }
        const QString rate = QString::number(100 + row);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, grid->currentColumn()));
        records->setCurrentRow(row);
        QTest::keyClick(grid, rate.at(0).toLatin1());
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        ASSERT_TRUE(editor) << "no cell editor opened";
        QTest::keyClicks(editor, rate.mid(1));
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateModi")));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(program->view.RateEditMode);
        EXPECT_EQ(records->currentRow(), row);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 出库记录表 WHERE \"增值税率(‰)\"=%1").arg(rate)), QStringList{"1"});
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 出库记录表 WHERE \"增值税率(‰)\"=170")), QStringList{"1"});
}

// A rate typed into a cell and, with its editor still open, 税率批量替代 chosen for the view: the
// batch comes last and every record shown takes its rate, the one being typed into included; the
// typed rate does not come back over it afterwards, and the mode can still be ended.
TEST_F(TaxRateMenu, BatchReplaceWhileARateIsStillBeingTypedLeavesEveryRecordTheBatchRate)
{
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_4")));
    DataSource *records = program->mainWindow()->Data(0);
    ASSERT_EQ(records->recordCount(), 3);
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateModi")));
    ASSERT_TRUE(program->view.RateEditMode);
    DataGrid *grid = program->mainWindow()->DBGrid(0);
    grid->setFocus();
    clickRow(grid, 1, grid->currentColumn());
    QTest::keyClick(grid, '5');
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor) << "no cell editor opened";
    QTest::keyClicks(editor, QStringLiteral("5"));
    ui.answerInput(QStringLiteral("18"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateOffset")));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rates(), (QStringList{"18", "18", "18"})) << ui.lastMessage().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuRateModi")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(program->view.RateEditMode);
    EXPECT_EQ(rates(), (QStringList{"18", "18", "18"})) << ui.lastMessage().toStdString();
}

class CancelMenu : public StockCheckMenu
{
protected:
    // A01 sold in two stock-outs today, 4 and then the last 6, at 9.00 each.
    void prepare(Database &db) override
    {
        StockCheckMenu::prepare(db);
        for (const char *quantity : {"4", "6"})
            ASSERT_NO_FATAL_FAILURE(postIssue(db, QStringLiteral("螺栓"), QString::fromLatin1(quantity)));
    }
    QStringList goodsA() { return rows(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE 货品编码='A01'")); }
    QStringList layersA()
    {
        return rows(QStringLiteral("SELECT SUM(l.数量), SUM(l.总额) FROM 库存序列表 l JOIN 货品信息表 g ON g.ID=l.ID "
                                   "WHERE g.货品编码='A01'"));
    }
    QStringList stockA() { return rows(QStringLiteral("SELECT 货位, 数量 FROM 库存数量表 WHERE 货品编码='A01'")); }
};

TEST_F(CancelMenu, CancellingTheStockOutThatEmptiedTheGoodsThenTheOtherGivesBackTheStockInsValue)
{
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    ASSERT_EQ(program->view.GoodDir, 1);
    DataSource *records = program->mainWindow()->Data(0);
    ASSERT_EQ(records->recordCount(), 2);
    ASSERT_EQ(layersA(), QStringList{"<null>|<null>"});
    ASSERT_EQ(goodsA().first().section(QLatin1Char('|'), 0, 0), QStringLiteral("0"));

    // The last stock-out: its 6 come back at the 5.00 they cost.
    ASSERT_TRUE(records->findWhere(DataSource::Find::First, QStringLiteral("数量=6")));
    ASSERT_TRUE(action(QStringLiteral("mnuCancel_0"))->isEnabled());
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量 FROM 出库记录表")), QStringList{"4"});
    EXPECT_EQ(stockA(), QStringList{"一|6"});
    EXPECT_EQ(layersA(), QStringList{"6|30"});
    EXPECT_EQ(goodsA(), QStringList{"30|5"});
    EXPECT_EQ(records->recordCount(), 1);
    EXPECT_EQ(workspace->posting.EntryMode, 1);

    // Then the other: the stock is as the stock-in left it.
    ASSERT_TRUE(action(QStringLiteral("mnuCancel_0"))->isEnabled());
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 出库记录表")), QStringLiteral("0"));
    EXPECT_EQ(stockA(), QStringList{"一|10"});
    EXPECT_EQ(layersA(), QStringList{"10|50"});
    EXPECT_EQ(goodsA(), QStringList{"50|5"});
    EXPECT_EQ(records->recordCount(), 0);
    EXPECT_FALSE(action(QStringLiteral("mnuCancel_0"))->isEnabled());

    // Cancel answered No changes nothing.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(records->findWhere(DataSource::Find::First, QStringLiteral("货品编码='B01'")));
    ui.clear();
    ui.answer(MsgAnswer::No);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCancel_0")));
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_FALSE(workspace->posting.UndoInProgress);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("2"));
}

// A check of a few hundred stock lines while the stock grid gives its view only the rows on the
// screen (a low threshold stands for a large account set).
class LongCheckMenu : public StockCheckMenu
{
protected:
    void SetUp() override
    {
        DataGrid::setRowWindowThreshold(50);
        ASSERT_NO_FATAL_FAILURE(StockCheckMenu::SetUp());
    }
    void TearDown() override
    {
        StockCheckMenu::TearDown();
        DataGrid::setRowWindowThreshold(threshold);
    }
    void prepare(Database &db) override
    {
        StockCheckMenu::prepare(db);
        db.beginTrans();
        for (int i = 0; i < 300; ++i) {
            db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES (?, '五金', ?, 'M2', '个')"),
                    {QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("垫圈%1").arg(i)});
            db.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '二', 4)"),
                    {db.scalar(QStringLiteral("SELECT max(ID) FROM 货品信息表"))});
        }
        db.commitTrans();
    }
    void wheelStockGrid(int notches)
    {
        QWidget *viewport = stockGrid()->viewport();
        const QPoint at = viewport->rect().center();
        for (int i = 0; i < qAbs(notches); ++i) {
            QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? -120 : 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        }
        QCoreApplication::processEvents();
    }
    int threshold = DataGrid::rowWindowThreshold();
};

// A count typed into the stock grid and left open while the user scrolls the grid away (by the
// wheel, then the grid comes back) is written once, to the line it was typed into.
TEST_F(LongCheckMenu, ACountStillOpenWhenTheGridScrollsAwayIsWrittenToItsLine)
{
    ui.answer(MsgAnswer::Yes);   // 您确实要进行盘库操作吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_TRUE(program->view.StockEditMode);
    DataGrid *grid = stockGrid();
    ASSERT_GT(stockData()->recordCount(), 300);
    ASSERT_GT(grid->rowCount(), 50);
    ASSERT_LT(grid->model()->rowCount(), 50);
    const int counted = gridColumnCaptioned(grid, QStringLiteral("实际数量"));
    ASSERT_GE(counted, 0);

    ASSERT_TRUE(stockData()->findWhere(DataSource::Find::First, QStringLiteral("货品编码='C150'")));
    const int row = stockData()->currentRow();
    grid->setFocus();
    grid->setCurrentCell(row, counted);
    ASSERT_TRUE(grid->currentIndex().isValid());
    QTest::keyClick(grid, '7');
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("5"));
    ui.clear();
    wheelStockGrid(row > 150 ? -20 : 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid->currentIndex().isValid());   // the line is off the screen
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT 实际数量 FROM 盘库登记表 WHERE 货品编码='C150'")), QStringLiteral("75"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库登记表 WHERE 实际数量 IS NOT NULL")), QStringLiteral("1"));

    wheelStockGrid(row > 150 ? 20 : -20);
    ASSERT_TRUE(grid->currentIndex().isValid());
    EXPECT_EQ(grid->currentRow(), row);
    EXPECT_EQ(grid->currentIndex().data().toString(), QStringLiteral("75.00"));
}

} // namespace
} // namespace kv::test


// The record and stock views built from the view state: columns, titles, rows and their order,
// summaries, filters and bad filters, and the totals panels.
#include "MainwinFixture.h"

#include "core/SchemaHelpers.h"
#include "mainwin/ColumnSets.h"

using namespace kv;
using namespace kv::test;

namespace {

// Drives the record and stock views through their load, summary, sort and reload commands and
// compares what a recording host received: captions, rows, titles, totals, timer switches and
// rebuild counts. Control runs from the shared state into the views and from there to the host,
// while messages and status text go to the UI stub. Loads also write back to the state, such as
// sort column, direction and dropped filters, so the steps within a test depend on their order.
// The last tests check the totals texts and the counting helper directly.
class MainwinViews : public MainwinFixture
{
protected:
    void loadRecord(int column) { views->LoadRecordView(state.TimeStep, column, state.ViewDates); }
    // Gives the position among the captions the host received, which is also the number the loads
    // take as sort column. An absent caption gives -1.
    int columnOf(int index, const QString &caption) { return int(host.captions(index).indexOf(caption)); }
};

} // namespace

TEST_F(MainwinViews, RecordViewOfAMonthWithColumnsTitleRowsAndTotals)
{
    loadRecord(0);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(host.titles[0], QStringLiteral("本月入库登记记录"));
    EXPECT_EQ(host.captions(0).first(), QStringLiteral("入库单号"));   // ID is hidden in the set
    // The month holds three of the four receipts in the table; the fourth appears only when the
    // period is ignored or widened.
    EXPECT_EQ(host.values(0, QStringLiteral("入库单号")), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(host.totals[0], QStringLiteral("入库3次 总额:￥41.50元"));
    EXPECT_EQ(host.base[0], QStringLiteral("入库记录表"));
    EXPECT_EQ(state.SortOrder[0], QStringLiteral("ASC"));
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    EXPECT_TRUE(host.timerOn);
    // The first timer call of a load switches it off and the last state is on, so the timer does
    // not run in the middle of a rebuild.
    EXPECT_EQ(host.timerHistory.first(), false);
}

TEST_F(MainwinViews, RecordKindsAndTheirTotals)
{
    struct Case { int kind; const char *title; const char *totals; };
    // Transfers carry no money, so their text ends after the count; the other kinds print a zero
    // sum even when no row matches.
    const Case cases[] = {
        {1, "本月出库登记记录", "出库0次 总额:￥0.00元"},
        {2, "本月调拨登记记录", "调拨1次"},
        {3, "本月处理登记记录", "处理0次 价值:￥0.00元"},
        {4, "本月利润核算记录", "出货0次 毛利:￥0.00元"},
    };
    for (const Case &c : cases) {
        state.GoodDir = c.kind;
        loadRecord(state.SortColumn[0]);
        EXPECT_EQ(host.titles[0], QString::fromUtf8(c.title));
        EXPECT_EQ(host.totals[0], QString::fromUtf8(c.totals));
    }
    state.GoodDir = 1;
    state.TimeStep = PeriodYear;
    // The start is moved by hand because the load takes the dates it is given; changing TimeStep
    // alone would still select November, which has no issue records.
    state.ViewDates.start = QDateTime(QDate(2003, 1, 1), QTime(0, 0));
    loadRecord(0);
    EXPECT_EQ(host.titles[0], QStringLiteral("本年出库登记记录"));
    EXPECT_EQ(host.totals[0], QStringLiteral("出库1次 总额:￥6.00元"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(MainwinViews, ShowAllIgnoresThePeriod)
{
    state.ShowAll = true;
    loadRecord(0);
    // The receipt outside the month adds 1.50, taking the total from 41.50 to 43.00.
    EXPECT_EQ(host.titles[0], QStringLiteral("全部入库登记记录"));
    EXPECT_EQ(host.totals[0], QStringLiteral("入库4次 总额:￥43.00元"));
}

TEST_F(MainwinViews, HeaderClicksReverseAndOtherColumnsKeepTheDirection)
{
    loadRecord(0);
    const int number = columnOf(0, QStringLiteral("入库单号"));
    const int quantity = columnOf(0, QStringLiteral("数量"));
    ASSERT_GE(quantity, 0);

    // SortToggle marks a load as coming from a header click and is used up by that load. The
    // direction flips only if the clicked column is the one already in SortColumn, so ASC becomes
    // DESC here; a load without the mark leaves the direction alone.
    state.SortToggle[0] = true;   // a click on the column that orders the view
    loadRecord(number);
    EXPECT_EQ(state.SortOrder[0], QStringLiteral("DESC"));
    EXPECT_FALSE(state.SortToggle[0]);
    EXPECT_EQ(host.values(0, QStringLiteral("入库单号")), (QStringList{"3", "2", "1"}));

    // The mark was cleared by the previous load and has to be set again. The column differs from
    // the stored one, so DESC is kept and the quantities come as 10, 4, 2.
    state.SortToggle[0] = true;   // another column: same direction
    loadRecord(quantity);
    EXPECT_EQ(state.SortOrder[0], QStringLiteral("DESC"));
    EXPECT_EQ(state.SortColumn[0], quantity);
    EXPECT_EQ(host.values(0, QStringLiteral("数量")), (QStringList{"10", "4", "2"}));

    state.SortToggle[0] = true;   // and a second click on it reverses
    loadRecord(quantity);
    EXPECT_EQ(host.values(0, QStringLiteral("数量")), (QStringList{"2", "4", "10"}));

    // A column past the last sorts by column 0 and stores 0.
    loadRecord(99);
    EXPECT_EQ(state.SortColumn[0], 0);
}

TEST_F(MainwinViews, FilterAndBadFilter)
{
    // Of the quantities 10, 4 and 2 only the first passes, and the totals follow the filtered
    // rows: one receipt worth 15.00.
    state.ViewFilter[0] = QStringLiteral("数量>5");
    loadRecord(0);
    EXPECT_EQ(host.titles[0], QStringLiteral("本月入库登记记录(过滤)"));
    EXPECT_EQ(host.totals[0], QStringLiteral("入库1次 总额:￥15.00元"));

    // A filter naming a field the view lacks: reloaded unfiltered, without a message.
    state.ViewFilter[0] = QStringLiteral("不存在=1");
    loadRecord(0);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_TRUE(state.ViewFilter[0].isEmpty());
    EXPECT_EQ(host.titles[0], QStringLiteral("本月入库登记记录"));
    EXPECT_EQ(host.totals[0], QStringLiteral("入库3次 总额:￥41.50元"));

    state.ViewFilter[1] = QStringLiteral("类别='电器'");
    views->LoadStockView(0);
    EXPECT_EQ(host.titles[1], QStringLiteral("库存数量细目表(过滤)"));
    EXPECT_EQ(host.totals[1], QStringLiteral("库存1项 估价:￥122.50元"));
    // The three items and 297.50 show that the earlier filter did not come back when this one was
    // dropped.
    state.ViewFilter[1] = QStringLiteral("没有这列 > 1");
    views->LoadStockView(0);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(host.totals[1], QStringLiteral("库存3项 估价:￥297.50元"));
}

TEST_F(MainwinViews, TheSameErrorWithoutAFilterIsReportedOnBothViews)
{
    // A column set naming a field the view does not have, ordering the view.
    for (const QString &item : {QStringLiteral("InItem"), QStringLiteral("StoreItem")}) {
        // Moving the existing columns up by one frees position 0 for the bad column, so a load
        // sorted by column 0 orders by a field that does not exist. There is no filter to drop
        // this time, so the error has to reach the user.
        const int id = ColumnSetID(database(), QStringLiteral("Normal"), item);
        database().exec(QStringLiteral("UPDATE 项目信息表 SET 序号 = 序号 + 1 WHERE ID = ?"), {id});
        database().exec(QStringLiteral("INSERT INTO 项目信息表 (ID, 主题, 显示, 序号, 对齐, 宽度) VALUES (?, '旧列', 1, 0, 0, 800)"),
                        {id});
    }
    loadRecord(0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("打开数据集时,发生错误!"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_TRUE(host.rows[0].isEmpty());
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    EXPECT_TRUE(host.timerOn);

    views->LoadStockView(0);
    // The messages are not cleared between the two loads, so the count of two means one report
    // from each view.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("打开数据集时,发生错误!"));
}

TEST_F(MainwinViews, OtherDatabaseErrorsShowTheirDescription)
{
    // No stock check has made its views in a new account set.
    state.StockViewKind = 3;
    views->LoadStockView(0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("发生错误: "))) << ui.messages[0].text.toStdString();
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    // The title is set even though the view could not be opened. Only its first seven characters
    // are compared, which leaves open what follows them.
    EXPECT_EQ(host.titles[1].left(7), QStringLiteral("盘库盈亏细目表"));
    EXPECT_TRUE(host.timerOn);
}

TEST_F(MainwinViews, StockViewKindsAndSummaries)
{
    views->LoadStockView(0);
    EXPECT_EQ(host.titles[1], QStringLiteral("库存数量细目表"));
    EXPECT_EQ(host.totals[1], QStringLiteral("库存3项 估价:￥297.50元"));
    EXPECT_EQ(host.base[1], QStringLiteral("当前库存表"));

    // The kind is changed straight in the state, so nothing is redrawn until the next load reads
    // it.
    state.StockViewKind = 1;
    views->LoadStockView(0);
    EXPECT_EQ(host.titles[1], QStringLiteral("入库序列细目表"));
    EXPECT_EQ(host.totals[1], QStringLiteral("入库序列2项 总额:￥272.50元"));
    EXPECT_EQ(host.captions(1).first(), QStringLiteral("货品编码"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(MainwinViews, SummaryModesGroupBothViews)
{
    loadRecord(0);
    views->LoadStockView(0);
    // One command reloads both views, which is why record and stock results are checked after a
    // single call.
    views->SummaryCommand(1);
    EXPECT_EQ(state.SummaryMode, 1);
    EXPECT_EQ(host.captions(0), (QStringList{"类别", "数量", "总额"}));
    EXPECT_EQ(host.titles[0], QStringLiteral("本月入库登记类别汇总表"));
    EXPECT_EQ(host.values(0, QStringLiteral("类别")), (QStringList{"电器", "五金"}));   // by pinyin
    // Under a summary the count is of groups, not receipts: three receipts fall into two
    // categories. The sum stays 41.50, as grouping loses no rows.
    EXPECT_EQ(host.totals[0], QStringLiteral("入库2类 总额:￥41.50元"));
    EXPECT_EQ(host.titles[1], QStringLiteral("库存数量类别汇总表"));
    EXPECT_EQ(host.totals[1], QStringLiteral("库存2种 估价:￥297.50元"));
    // A grouped row stands for several records, so no base table is given for it.
    EXPECT_TRUE(host.base[0].isEmpty());
    EXPECT_EQ(host.privateCalls, (QList<bool>{false}));

    views->SummaryCommand(2);
    EXPECT_EQ(host.titles[0], QStringLiteral("本月入库登记名称汇总表"));
    EXPECT_EQ(host.totals[0], QStringLiteral("入库3类 总额:￥41.50元"));
    state.StockViewKind = 1;
    views->LoadStockView(0);
    EXPECT_EQ(host.totals[1], QStringLiteral("入库货品2种 总额:￥272.50元"));

    // The level already shown changes nothing.
    const int builds = host.builds[0];
    views->SummaryCommand(2);
    EXPECT_EQ(host.builds[0], builds);

    views->SummaryCommand(0);
    EXPECT_EQ(host.titles[0], QStringLiteral("本月入库登记记录"));
    EXPECT_EQ(host.totals[0], QStringLiteral("入库3次 总额:￥41.50元"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(MainwinViews, EnhancedSortsOrderByCategoryFirst)
{
    loadRecord(0);
    const int quantity = columnOf(0, QStringLiteral("数量"));
    // SortColumn is set to the quantity column beforehand, so the marked load counts as a second
    // click on it and turns ASC into DESC.
    state.SortToggle[0] = true;
    state.SortColumn[0] = quantity;
    loadRecord(quantity);   // 数量 descending
    EXPECT_EQ(host.values(0, QStringLiteral("数量")), (QStringList{"10", "4", "2"}));
    // The category goes up while the quantity inside it goes down: 电器 with 2 comes first, then 五金
    // with 10 and 4. The stored direction applies to the chosen column and not to the category.
    views->SortCommand(1);   // 类别 first, then 数量 descending
    EXPECT_EQ(host.values(0, QStringLiteral("类别")), (QStringList{"电器", "五金", "五金"}));
    EXPECT_EQ(host.values(0, QStringLiteral("数量")), (QStringList{"2", "10", "4"}));
    EXPECT_EQ(state.SortOrder[0], QStringLiteral("DESC"));
    views->SortCommand(0);
    EXPECT_EQ(host.values(0, QStringLiteral("数量")), (QStringList{"10", "4", "2"}));
}

TEST_F(MainwinViews, DataReloadFullAndSimplified)
{
    bool simplified = true;
    views->DataReload(simplified);
    EXPECT_EQ(host.userReloads, 0);
    EXPECT_EQ(host.totals[0], QStringLiteral("入库3次 总额:￥41.50元"));
    EXPECT_EQ(host.totals[1], QStringLiteral("库存3项 估价:￥297.50元"));
    // The count after the first reload is the baseline: a simplified reload must leave it alone, a
    // full one must raise it by exactly one.
    const int builds = host.builds[0];
    views->DataReload(simplified);
    EXPECT_EQ(host.builds[0], builds);   // the column set is kept

    simplified = false;
    views->DataReload(simplified);
    EXPECT_EQ(host.userReloads, 1);
    EXPECT_EQ(host.builds[0], builds + 1);   // forced
    // The rights just reloaded are applied in full: the views move off kinds the user lost.
    EXPECT_TRUE(host.privateCalls.contains(true));
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
}

TEST_F(MainwinViews, ActiveGridIndex)
{
    struct Case { int tab; int focused; int expected; };
    // Tabs 0 and 1 name their grid themselves, whatever has the focus. Tab 2 goes by the focused
    // grid, and with none focused (-1) it falls back to grid 0.
    const Case cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 1, 1}, {2, 0, 0}, {2, -1, 0}};
    for (const Case &c : cases) {
        state.ViewTab = c.tab;
        host.focused = c.focused;
        EXPECT_EQ(views->ActiveGridIndex(), c.expected) << c.tab << ' ' << c.focused;
    }
}

TEST_F(MainwinViews, TotalsWithoutAViewEndQuietly)
{
    // The old text serves as a marker: an index without a view must leave the panel as it was,
    // raise no message and still return the status line to idle.
    host.totals[0] = QStringLiteral("旧");
    views->ShowViewTotals(3);
    EXPECT_EQ(host.totals[0], QStringLiteral("旧"));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
}

TEST(MainwinTotalsTexts, PanelTextsByKindAndSummary)
{
    // A currency unit is a ten-thousandth, so 12305000 units make 1,230.50.
    const Currency s = Currency::fromUnits(12305000);   // 1,230.50
    struct Case { bool stock; int kind; int summary; qint64 n; const char *text; };
    // The counting word depends on kind and summary: receipts count 次 in detail and 类 when
    // grouped, stock counts 项 and then 种. Stock kinds 2 and 6 print no sum, and in summary the
    // receipt series also changes its noun.
    const Case cases[] = {
        {false, 0, 0, 25, "入库25次 总额:￥1,230.50元"},
        {false, 1, 0, 0, "出库0次 总额:￥1,230.50元"},
        {false, 2, 0, 12, "调拨12次"},
        {false, 3, 2, 5, "处理5类 价值:￥1,230.50元"},
        {false, 4, 1, 4, "出货4类 毛利:￥1,230.50元"},
        {true, 0, 0, 7, "库存7项 估价:￥1,230.50元"},
        {true, 0, 3, 7, "库存7种 估价:￥1,230.50元"},
        {true, 1, 0, 2, "入库序列2项 总额:￥1,230.50元"},
        {true, 1, 1, 2, "入库货品2种 总额:￥1,230.50元"},
        {true, 2, 0, 9, "盘库9项"},
        {true, 6, 1, 9, "盘库9种"},
        {true, 3, 0, 3, "盈亏3项 总计:￥1,230.50元"},
        {true, 3, 2, 3, "盈亏3条 总计:￥1,230.50元"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.stock ? StockTotalsText(c.kind, c.summary, c.n, s) : RecordTotalsText(c.kind, c.summary, c.n, s),
                  QString::fromUtf8(c.text));
    // An empty field name means there is nothing to add up, which matches the kinds whose text has
    // no sum.
    EXPECT_EQ(RecordMoneyField(2), QString());
    EXPECT_EQ(StockMoneyField(6), QString());
    EXPECT_EQ(StockMoneyField(3), QStringLiteral("盈亏金额"));
}

TEST_F(MainwinViews, CountsAndSumsComeFromTheStatementItself)
{
    // The words ORDER BY also stand inside a quoted value here. Cutting the statement there would
    // break it, so only the real order at the end may be taken off; all four receipts are counted.
    const auto [n, s] = CountAndSum(database(),
                                    QStringLiteral("SELECT * FROM 入库记录表 WHERE 货位 <> ' ORDER BY 货位' ORDER BY 数量 DESC"),
                                    QStringLiteral("总额"));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(s, Currency::fromInt(43));
    // The inner order belongs to the subquery and the outer one to the whole statement. The groups
    // that fail the condition hold 2.00 of the 43.00, so two groups with 41.00, or 410000 units,
    // remain.
    const auto [groups, total] = CountAndSum(
        database(),
        QStringLiteral("SELECT * FROM (SELECT ID, SUM(总额) AS 总额 FROM 入库记录表 GROUP BY ID ORDER BY ID) WHERE (总额 > 2) ORDER BY 总额"),
        QStringLiteral("总额"));
    EXPECT_EQ(groups, 2);
    EXPECT_EQ(total, Currency::fromUnits(410000));
    // With an empty field name only the count is asked for, so a table without a money column
    // works; naming a missing column, as in the last check, throws.
    EXPECT_EQ(CountAndSum(database(), QStringLiteral("SELECT * FROM 调拨记录表 ORDER BY 时间"), {}).first, 1);
    // An order that decides which rows come (a LIMIT after it) stays.
    EXPECT_EQ(CountAndSum(database(), QStringLiteral("SELECT * FROM 入库记录表 ORDER BY 数量 DESC LIMIT 2"), {}).first, 2);
    EXPECT_THROW(CountAndSum(database(), QStringLiteral("SELECT * FROM 调拨记录表"), QStringLiteral("总额")), DbError);
}

TEST_F(MainwinViews, SortCommandPassesOverAVanishedObjectAndReportsOtherFailures)
{
    // Records like the normal host but throws from privateControl with a number the test chooses,
    // so the failure comes from applying rights and not from a query.
    struct FailingHost : RecordingHost
    {
        int number = 0;
        void privateControl(bool) override { throw DbError(number, QStringLiteral("权限数据不可用")); }
    };
    FailingHost failing;
    // A second MainViews works on the same state and UI stub but reports to the failing host, so
    // its rows are looked up there and not in the fixture's host.
    MainViews failingViews(state, current, settings, ui, failing);

    // Error 3420 is passed over without a message, and the new order and the rows are still in
    // place afterwards.
    failing.number = 3420;
    failingViews.SortCommand(1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(state.SortMode, 1);
    EXPECT_FALSE(failing.rows[0].isEmpty());

    // A general error is shown as a warning with its number, 3000, added to the text. The sort
    // mode stays at the new value; the failure does not roll it back.
    failing.number = DbErr::General;
    failingViews.SortCommand(2);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("权限数据不可用\n\n[错误:3000]"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(state.SortMode, 2);
}

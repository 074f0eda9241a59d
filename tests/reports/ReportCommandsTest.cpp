// The engine of the main window's print and summary commands against a small account set: the
// summaries' rows, the print columns of a column set, the bill's texts, the brief and the receipt's
// layout on a recording printer.
#include "platform/Format.h"
#include "platform/Recordset.h"
#include "platform/print/RecordingDevice.h"
#include "query/QueryEngine.h"
#include "reports/SalesReceipt.h"
#include "reports/SubTotals.h"
#include "reports/ViewReports.h"
#include "support/Rows.h"
#include "support/TempAccountSet.h"
#include "support/TextPrinting.h"

#include <algorithm>

namespace kv::test {
namespace {

// Each test runs report code against real SQL on a freshly filled account set and compares
// finished texts, so joins, sums, rounding and wording are checked together. The fixture's SetUp
// writes goods, parties and movement lines whose amounts are small enough to add up by hand; the
// summary tests go through subTotal, which builds a statement, makes its views and returns sorted
// row texts. Other tests call the bill, brief, warning list and print column functions directly,
// and the receipt tests read back the positions a recording device noted. Expected amounts pass
// through the same currency format as the code under test, so they don't depend on a hard-coded
// currency text.
QString money(double amount) { return FormatValue(amount, QStringLiteral("Currency")); }

// Goods 1 扳手 and 3 锤子, the kit 2 工具箱 (扳手 + 锤子); suppliers 华东公司 (1) and 城西商店 (2); the
// employees 张三 (1) and 李四 (2). March 2024 holds stock-in documents 1, 2 and 4 (the kit with its
// components) and stock-out documents 7 and 8; document 3 lies in April.
class ReportCommandsEngine : public TempAccountSet
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base class only returns from its own SetUp. Without this check
        // the inserts below would go on against an account set that was never made.
        ASSERT_NO_FATAL_FAILURE(TempAccountSet::SetUp());
        Database &d = database();
        d.exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 警戒库存, Complex) VALUES "
                              "(1, 'A01', '五金', '扳手', 'L', '把', 5, 0), (2, 'K01', '套件', '工具箱', '', '套', 0, 1), "
                              "(3, 'A02', '五金', '锤子', 'M', '把', 10, 0)"));
        d.exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '华东公司'), (2, '城西商店')"));
        d.exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三'), (2, '李四')"));
        // The unit price is derived from the total, so qty must not be 0. A bid of 1 ties a kit's
        // own line to its component lines; 0 marks a line that belongs to no kit.
        const auto in = [&](int goods, int no, double qty, double total, const QString &time, int emp, int sup, int bid) {
            d.exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                  "VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, ?)"),
                   {goods, no, qty, total / qty, total, time, emp, sup, bid});
        };
        in(1, 1, 2, 20, QStringLiteral("2024-03-05 10:00:00"), 1, 1, 0);
        in(3, 1, 1, 30, QStringLiteral("2024-03-05 10:00:00"), 1, 1, 0);
        in(1, 2, 1, 10, QStringLiteral("2024-03-06 10:00:00"), 2, 3, 0);   // supplier 3 has no name row
        in(1, 3, 1, 99, QStringLiteral("2024-04-02 10:00:00"), 1, 1, 0);
        // The kit's line carries 50, and its two components carry 20 + 30 = 50 again. Any sum that
        // takes in all three lines gives 100, which is how the tests notice double counting.
        in(2, 4, 1, 50, QStringLiteral("2024-03-07 10:00:00"), 2, 2, 1);   // the kit's own line
        in(1, 4, 1, 20, QStringLiteral("2024-03-07 10:00:00"), 2, 2, 1);
        in(3, 4, 1, 30, QStringLiteral("2024-03-07 10:00:00"), 2, 2, 1);
        // The total is a QVariant so that a line can be stored without an amount; its unit price
        // is then Null too. The cost is that of the whole line, not of one piece: 锤子 in document 7
        // sells 2 for 80 at a cost of 60.
        const auto out = [&](int goods, int no, double qty, const QVariant &total, double cost, int emp, int cus) {
            d.exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, "
                                  "进货价, BID) VALUES (?, ?, ?, ?, ?, '2024-03-10 09:00:00', '', ?, ?, ?, 0)"),
                   {goods, no, qty, total.isNull() ? QVariant() : QVariant(total.toDouble() / qty), total, emp, cus, cost});
        };
        out(1, 7, 1, 15.0, 10, 1, 2);
        out(3, 7, 2, 80.0, 60, 1, 2);
        out(1, 8, 1, QVariant(), 10, 2, 1);   // an amount never filled in
        out(3, 8, 1, 40.0, 30, 2, 1);
        // 扳手 lies in two locations, so its 4 pieces against a warning level of 5 are only found by
        // adding up; 锤子 has 12 against 10.
        d.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '甲', 2), (1, '乙', 2), (3, '甲', 12)"));
    }

    // Builds a summary for March 2024, makes its temporary views and reads its rows, sorted.
    // A summary report's rows (in any order) and title.
    struct SummaryCase
    {
        // The index picks the summary: 0 by supplier, 1 by receiving party, 2 by employee, 3 by
        // document. goodDir picks the register: 0 stock-in, 1 stock-out, 2 transfer, 3 processing,
        // 4 profit.
        int index, goodDir;
        QString title;
        QStringList rows;
    };
    // Sorts a copy of the expected rows, so cases may list them in reading order. For a refused
    // combination subTotal returns before it fills q, so the title stays empty and the case
    // expects QString().
    void expectSummary(const SummaryCase &c)
    {
        // The trace number joins both selectors: 34 in a failure message means index 3 with
        // goodDir 4.
        SCOPED_TRACE(c.index * 10 + c.goodDir);
        SubTotalQuery q;
        QStringList expected = c.rows;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(subTotal(c.index, c.goodDir, &q), expected);
        EXPECT_EQ(q.title, c.title);
    }

    // Returns the single row "<nothing>" when BuildSubTotal refuses the combination, which keeps a
    // refusal apart from a summary without rows. The views stay in place afterwards, so a caller
    // can run query->statement once more; do so before the next subTotal call, because the view
    // names are shared.
    QStringList subTotal(int index, int goodDir, SubTotalQuery *query = nullptr)
    {
        SubTotalQuery q;
        // Only the two bounds are given here; the field they apply to comes from the builder. The
        // #...# date literals are the reason for running the statement through execLegacy.
        const QString criteria = QStringLiteral(" #2024-03-01 00:00:00# AND #2024-04-01 00:00:00#");
        // The builder replaces the last two characters of these titles: 入库登记月报表 loses 报表 and
        // becomes 入库登记月供货单位汇总. The list has five entries, so kind must lie between 0 and 4.
        const auto title = [](int kind) {
            return QStringList{"入库登记月报表", "出库登记月报表", "调拨登记月报表", "处理登记月报表", "利润核算月报表"}.at(kind);
        };
        if (!BuildSubTotal(database(), index, goodDir, QStringLiteral("领料"), criteria, title, q))
            return {QStringLiteral("<nothing>")};
        // The final statement may read from these views, so they must exist before it runs. An
        // empty tmp1 means the summary needs neither of them.
        if (!q.tmp1.isEmpty()) {
            CreateTempView(database(), QStringLiteral("qdfTmp1"), q.tmp1);
            CreateTempView(database(), QStringLiteral("qdfTmp2"), q.tmp2);
        }
        if (query)
            *query = q;
        QSqlQuery rows = database().execLegacy(q.statement);
        QStringList texts = rowTexts(rows, Amounts::AsCurrency);
        // The tests compare contents, not the order of rows, so both sides are sorted the same
        // way.
        std::sort(texts.begin(), texts.end());
        return texts;
    }
};

TEST_F(ReportCommandsEngine, SupplierSummaryLeavesKitLinesOutOfTheSubtotalAndUnnamedSuppliersOut)
{
    // Document 1 gives 华东公司 20 + 30 = 50. Document 4 gives 城西商店 20 + 30 = 50, where counting the
    // kit's line would show 100. Document 2 belongs to supplier 3, who has no name row, so its 10
    // appears nowhere.
    SubTotalQuery q;
    const QStringList rows = subTotal(0, 0, &q);
    EXPECT_EQ(q.title, QStringLiteral("入库登记月供货单位汇总"));
    const QString east = QStringLiteral("华东公司 小计:") + money(50);
    const QString west = QStringLiteral("城西商店 小计:") + money(50);   // the kit's own 50 is not counted
    QStringList expected{east + QStringLiteral("|五金|扳手|L|2|把|20"), east + QStringLiteral("|五金|锤子|M|1|把|30"),
                         west + QStringLiteral("|五金|扳手|L|1|把|20"), west + QStringLiteral("|五金|锤子|M|1|把|30"),
                         west + QStringLiteral("|套件|工具箱||1|套|50")};   // but listed among the details
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    // Runs the statement again only to read its column names; the views made by subTotal are still
    // there. The first column combines name and subtotal, so its heading must say both.
    QSqlQuery head = database().execLegacy(q.statement);
    EXPECT_EQ(head.record().fieldName(0), QStringLiteral("供货单位(小计)"));
}

// On a user-defined period the report title ends in the name the user gave the reports; its last
// two characters make way for the summary's ending, a character beyond the basic plane counting as
// one. Cut by units, the title kept half of that character and showed a broken one.
TEST_F(ReportCommandsEngine, ASummaryTitleLosesTwoWholeCharactersOfTheUsersReportName)
{
    // The third case drops 度 and 𠀀, which are three UTF-16 units but two characters. The fourth
    // drops two surrogate pairs, four units in all. A name shorter than two characters disappears
    // completely and leaves just the ending.
    const struct
    {
        const char *reportTitle, *expected;
    } cases[] = {
        {"入库登记报表", "入库登记单据汇总"},
        {"入库登记新𠀀表", "入库登记新单据汇总"},
        {"入库登记年度𠀀", "入库登记年单据汇总"},
        {"入库登记𠀀😀", "入库登记单据汇总"},
        {"表", "单据汇总"},
        {"", "单据汇总"},
    };
    for (const auto &c : cases) {
        SubTotalQuery q;
        const QString reportTitle = QString::fromUtf8(c.reportTitle);
        // The callback gives the same name for every kind. Only the title is checked and the
        // statement is never run, so no temporary views are needed.
        ASSERT_TRUE(BuildSubTotal(database(), 3, 0, QStringLiteral("领料"), QStringLiteral(" #2024-03-01 00:00:00# AND #2024-04-01 00:00:00#"),
                                  [&](int) { return reportTitle; }, q));
        EXPECT_EQ(q.title, QString::fromUtf8(c.expected)) << c.reportTitle;
    }
}

TEST_F(ReportCommandsEngine, ReceivingPartySummaryIsNamedByTheOutPartyWord)
{
    // The word 领料 passed by subTotal must appear both in the title and in the heading of the first
    // column. 城西商店 gets 15 + 80 = 95 from document 7.
    SubTotalQuery q;
    const QStringList rows = subTotal(1, 1, &q);
    EXPECT_EQ(q.title, QStringLiteral("出库登记月领料单位汇总"));
    const QString west = QStringLiteral("城西商店 小计:") + money(95);
    // A line without an amount adds nothing: 华东公司's subtotal is that of its other line.
    const QString east = QStringLiteral("华东公司 小计:") + money(40);
    QStringList expected{west + QStringLiteral("|五金|扳手|L|1|把|15"), west + QStringLiteral("|五金|锤子|M|2|把|80"),
                         east + QStringLiteral("|五金|扳手|L|1|把|<null>"), east + QStringLiteral("|五金|锤子|M|1|把|40")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    QSqlQuery head = database().execLegacy(q.statement);
    EXPECT_EQ(head.record().fieldName(0), QStringLiteral("领料单位(小计)"));
}

TEST_F(ReportCommandsEngine, EmployeeAndDocumentSummaries)
{
    // 李四's stock-in is 10 + 20 + 30 = 60: document 2 counts here although its supplier has no
    // name, and the kit's 50 does not. Document 4 therefore shows 2 lines, not 3. Profit is amount
    // less cost: (15 - 10) + (80 - 60) = 25 for document 7. In document 8 the line without an
    // amount is skipped with its cost, leaving 40 - 30 = 10 rather than 0. Transfers and profit
    // have no summary by employee.
    const SummaryCase cases[] = {
        {2, 0, QStringLiteral("进货业绩汇总"), {QStringLiteral("张三|50"), QStringLiteral("李四|60")}},
        {2, 1, QStringLiteral("领料业绩汇总"), {QStringLiteral("张三|95"), QStringLiteral("李四|40")}},
        {2, 2, QString(), {QStringLiteral("<nothing>")}},
        {2, 4, QString(), {QStringLiteral("<nothing>")}},
        {3, 0, QStringLiteral("入库登记月单据汇总"), {QStringLiteral("1|2|50"), QStringLiteral("2|1|10"), QStringLiteral("4|2|50")}},
        {3, 1, QStringLiteral("出库登记月单据汇总"), {QStringLiteral("7|2|95"), QStringLiteral("8|2|40")}},
        {3, 4, QStringLiteral("利润核算月单据汇总"), {QStringLiteral("7|2|25"), QStringLiteral("8|2|10")}},
    };
    for (const SummaryCase &c : cases)
        expectSummary(c);
}

// Processing lines with cents, one of them negative, a kit's own line and one of April; transfer
// lines of two documents.
TEST_F(ReportCommandsEngine, ProcessingAndTransferSummariesToTheCent)
{
    Database &d = database();
    // The quantity is fixed at 1, so price and value are the same number.
    const auto dump = [&](int goods, int no, double value, const char *time, int emp, int bid) {
        d.exec(QStringLiteral("INSERT INTO 处理记录表 (ID, 处理单号, 货位, 单价, 数量, 价值, 时间, 经办人ID, BID) "
                              "VALUES (?, ?, '', ?, 1, ?, ?, ?, ?)"),
               {goods, no, value, value, QString::fromUtf8(time), emp, bid});
    };
    dump(1, 11, 12.35, "2024-03-02 08:00:00", 1, 0);
    dump(3, 11, -4.10, "2024-03-02 08:00:00", 1, 0);
    // One second before midnight on the last day still belongs to March, while the line at
    // 00:00:01 on 1 April below does not.
    dump(1, 12, 0.05, "2024-03-31 23:59:59", 2, 0);
    dump(2, 13, 99.99, "2024-03-15 08:00:00", 2, 1);   // the kit's own line
    dump(3, 14, 7.77, "2024-04-01 00:00:01", 1, 0);
    const auto move = [&](int goods, int no, const char *time) {
        d.exec(QStringLiteral("INSERT INTO 调拨记录表 (ID, 调拨单号, 数量, 时间, 当前货位, 目的货位, 经办人ID, BID) "
                              "VALUES (?, ?, 1, ?, '甲', '乙', 1, 0)"),
               {goods, no, QString::fromUtf8(time)});
    };
    move(1, 21, "2024-03-03 08:00:00");
    move(3, 21, "2024-03-03 08:00:00");
    move(1, 22, "2024-03-09 08:00:00");
    // Lies one second before the period starts, so document 23 must be missing from the transfer
    // summary.
    move(1, 23, "2024-02-29 23:59:59");

    // 张三 has 12.35 - 4.10 = 8.25. Document 13 consists of a kit's own line alone, so it drops out
    // of the document summary instead of showing with 0. Transfer rows end after the line count,
    // since transfers carry no amount.
    const SummaryCase cases[] = {
        {2, 3, QStringLiteral("处理业绩汇总"), {QStringLiteral("张三|8.25"), QStringLiteral("李四|0.05")}},
        {3, 3, QStringLiteral("处理登记月单据汇总"), {QStringLiteral("11|2|8.25"), QStringLiteral("12|1|0.05")}},
        {3, 2, QStringLiteral("调拨登记月单据汇总"), {QStringLiteral("21|2"), QStringLiteral("22|1")}},
    };
    for (const SummaryCase &c : cases)
        expectSummary(c);
}

// Goods that another tool wrote with the words True and False, or with -1 for yes, are kits and
// plain goods all the same: the plain goods' lines are summed, the kit's own line is not. Goods whose
// mark was left empty (Null) are plain goods, as the record view shows them.
TEST_F(ReportCommandsEngine, SummariesAndBriefReadTheKitMarkInEveryStoredForm)
{
    // Joins five summaries and two briefs into one text, so that each stored form of the mark can
    // be compared with the first result in a single step.
    const auto everything = [this] {
        return QStringList{subTotal(0, 0).join(u'/'), subTotal(1, 1).join(u'/'), subTotal(2, 0).join(u'/'),
                           subTotal(3, 0).join(u'/'), subTotal(3, 4).join(u'/'),
                           DocumentBrief(database(), *DocumentKindOf(0), 1, false),
                           DocumentBrief(database(), *DocumentKindOf(0), 4, false)}
            .join(u'\n')
            .toStdString();
    };
    const std::string asWritten = everything();
    // The loop below only proves that results don't change. This check makes sure the starting
    // result is right, with the kit's 50 left out of the subtotal.
    ASSERT_NE(asWritten.find((QStringLiteral("城西商店 小计:") + money(50)).toStdString()), std::string::npos) << asWritten;
    const struct
    {
        const char *plain, *kit;
    } forms[] = {{"'False'", "'True'"}, {"'false'", "-1"}, {"0", "'TRUE'"}, {"NULL", "1"}};
    // The forms are SQL literals, quotes included, and go into the statement as they stand;
    // binding them would store the quotes or the word NULL as text. Each pass overwrites the mark
    // of all goods, so nothing has to be restored in between.
    for (const auto &f : forms) {
        SCOPED_TRACE(std::string(f.plain) + " / " + f.kit);
        database().exec(QStringLiteral("UPDATE 货品信息表 SET Complex = %1 WHERE ID <> 2").arg(QString::fromUtf8(f.plain)));
        database().exec(QStringLiteral("UPDATE 货品信息表 SET Complex = %1 WHERE ID = 2").arg(QString::fromUtf8(f.kit)));
        EXPECT_EQ(everything(), asWritten);
    }
}

TEST_F(ReportCommandsEngine, OlderTablesWithoutBatchNumbersCountEveryLine)
{
    // Without BID a kit's own line can't be told from its components, so 李四 gets 60 + 50 = 110
    // here. 张三 has no kit lines and keeps 50.
    database().dropField(QStringLiteral("入库记录表"), QStringLiteral("BID"));
    EXPECT_EQ(subTotal(2, 0), (QStringList{QStringLiteral("张三|50"), QStringLiteral("李四|110")}));
}

TEST_F(ReportCommandsEngine, PrintColumnsFollowTheColumnSetAndKeepTheFittedWidths)
{
    Database &d = database();
    const QVariant set = d.scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type = 'Item' AND Value = 'ITabItem'"));
    // These three updates change one thing each: 型号 is hidden, 单价 gets the word Null as its format
    // plus word wrap, and 总额 moves to the front through a negative order.
    d.exec(QStringLiteral("UPDATE 项目信息表 SET PrnVisible = 0 WHERE ID = ? AND 主题 = '型号'"), {set});
    d.exec(QStringLiteral("UPDATE 项目信息表 SET 格式 = 'Null', PrnWrap = 1 WHERE ID = ? AND 主题 = '单价'"), {set});
    d.exec(QStringLiteral("UPDATE 项目信息表 SET PrnOrder = -1 WHERE ID = ? AND 主题 = '总额'"), {set});
    PrintColumnSet columns = LoadPrintColumns(d, QStringLiteral("Normal"), QStringLiteral("ITabItem"));
    QStringList fields;
    for (const PrintColumn &c : columns.columns)
        fields << c.DataField;
    EXPECT_EQ(fields, (QStringList{"总额", "货品编码", "名称", "单位", "数量", "单价"}));
    // Index 4 is 数量 and index 5 is 单价, counted after 型号 has gone and 总额 has moved up. The stored
    // word Null must arrive as an empty format.
    EXPECT_EQ(columns.columns[4].DataFormat, QStringLiteral("0.00"));
    EXPECT_EQ(columns.columns[4].Alignment, 1);
    EXPECT_TRUE(columns.columns[5].DataFormat.isEmpty());
    EXPECT_TRUE(columns.columns[5].WordWrap);

    // Every column gets a different width, so a width stored to the wrong column shows up: 总额 at
    // index 0 gets 11 and 名称 at index 2 gets 13.
    for (int i = 0; i < columns.columns.size(); ++i)
        columns.columns[i].Width = 11 + i;
    StorePrintWidths(d, columns);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT PrnWidth FROM 项目信息表 WHERE ID = ? AND 主题 = '名称'"), {set}).toInt(), 13);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT PrnWidth FROM 项目信息表 WHERE ID = ? AND 主题 = '总额'"), {set}).toInt(), 11);

    // An account set made before word wrap existed prints all the same, without wrapping.
    d.dropField(QStringLiteral("项目信息表"), QStringLiteral("PrnWrap"));
    const PrintColumnSet old = LoadPrintColumns(d, QStringLiteral("Normal"), QStringLiteral("ITabItem"));
    EXPECT_EQ(old.columns.size(), 6);
    EXPECT_TRUE(std::none_of(old.columns.begin(), old.columns.end(), [](const PrintColumn &c) { return c.WordWrap; }));

    // A set with no visible column left is an error, just like an unknown item: the caller gets a
    // DbError, never an empty column set.
    d.exec(QStringLiteral("UPDATE 项目信息表 SET PrnVisible = 0 WHERE ID = ?"), {set});
    EXPECT_THROW(LoadPrintColumns(d, QStringLiteral("Normal"), QStringLiteral("ITabItem")), DbError);
    EXPECT_THROW(LoadPrintColumns(d, QStringLiteral("Normal"), QStringLiteral("NoSuchItem")), DbError);
}

// While a report prints, another workstation deletes a column of the printed set (高级配置 deletes at
// once) and adds a column to another set: the new row takes the freed row number. The fitted width
// goes back to the printed column only; the other set's new column keeps its own width.
TEST_F(ReportCommandsEngine, FittedWidthsGoBackOnlyToThePrintedColumns)
{
    Database &d = database();
    // The same item name may occur under several layouts, so the lookup also asks for the layout
    // Normal, the one loaded below.
    const auto setOf = [&](const char *item) {
        return d.scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type = 'Item' AND Demo = 'Normal' AND Value = ?"),
                        {QString::fromUtf8(item)});
    };
    const QVariant printed = setOf("ITabItem");
    const QVariant other = setOf("OTabItem");
    // The order 99 puts 备注 last, so that last() finds both the column and its row number.
    d.exec(QStringLiteral("INSERT INTO 项目信息表 (ID, 主题, PrnVisible, PrnOrder, PrnWidth) VALUES (?, '备注', 1, 99, 30)"),
           {printed});
    PrintColumnSet columns = LoadPrintColumns(d, QStringLiteral("Normal"), QStringLiteral("ITabItem"));
    ASSERT_EQ(columns.columns.last().DataField, QStringLiteral("备注"));

    const qint64 freed = columns.rows.last();
    d.exec(QStringLiteral("DELETE FROM 项目信息表 WHERE ID = ? AND 主题 = '备注'"), {printed});
    d.exec(QStringLiteral("INSERT INTO 项目信息表 (ID, 主题, PrnVisible, PrnOrder, PrnWidth) VALUES (?, '要料单号', 1, 99, 25)"),
           {other});
    // The test depends on the new row really taking over the freed number. If it didn't, the check
    // on the other set's width would pass without proving anything.
    ASSERT_EQ(d.scalar(QStringLiteral("SELECT rowid FROM 项目信息表 WHERE ID = ? AND 主题 = '要料单号' AND PrnOrder = 99"), {other})
                  .toLongLong(),
              freed);

    // 44 differs from the 25 of the other set's column, so a width written by row number alone
    // would be noticed.
    for (PrintColumn &c : columns.columns)
        c.Width = 44;
    StorePrintWidths(d, columns);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT PrnWidth FROM 项目信息表 WHERE rowid = ?"), {freed}).toInt(), 25);
    // The vanished column must not stop the others: the printed columns that still exist get their
    // fitted width.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT PrnWidth FROM 项目信息表 WHERE ID = ? AND 主题 = '名称'"), {printed}).toInt(), 44);
}

TEST_F(ReportCommandsEngine, StockReportTitles)
{
    const struct
    {
        int kind, summary;
        const char *item, *layout, *title;
        bool byCheck, subtitle;
    } cases[] = {
        {0, 0, "StoreItem", "Normal", "库存数量细目表", false, true},
        {1, 2, "SeriesItem", "NameGroup", "入库序列名称汇总表", false, false},
        {2, 1, "CheckItem", "KindGroup", "盘库记录类别汇总表", true, true},
        {6, 3, "CheckItem", "TypeGroup", "盘库记录型号汇总表", true, true},
        {3, 0, "CompareItem", "Normal", "盘库盈亏细目表", true, true},
    };
    for (const auto &c : cases) {
        StockReportTitle t;
        ASSERT_TRUE(StockReportTitleOf(c.kind, c.summary, t));
        EXPECT_EQ(t.item, QString::fromUtf8(c.item));
        EXPECT_EQ(t.layout, QString::fromUtf8(c.layout));
        EXPECT_EQ(t.title, QString::fromUtf8(c.title));
        EXPECT_EQ(t.datedByCheck, c.byCheck);
        EXPECT_EQ(t.hasSubtitle, c.subtitle);
    }
    StockReportTitle t;
    // Summary 4 and kind 4 lie outside the known reports and are refused through the return value,
    // so callers must check it before using t.
    EXPECT_FALSE(StockReportTitleOf(0, 4, t));
    EXPECT_FALSE(StockReportTitleOf(4, 0, t));
    EXPECT_EQ(StockReportDate(QDateTime(QDate(2024, 3, 5), QTime(8, 7))), QStringLiteral("2024年03月05日08时07分"));
    database().exec(QStringLiteral("INSERT INTO 盘库索引表 (ID, 盘库日期, State) VALUES (5, '2024-02-01 09:30:00', 0)"));
    EXPECT_EQ(StockCheckDate(database(), 5), QDateTime(QDate(2024, 2, 1), QTime(9, 30)));
    // An unknown stock check gives an invalid date instead of an error.
    EXPECT_FALSE(StockCheckDate(database(), 6).isValid());
}

TEST_F(ReportCommandsEngine, BillOfAKitDocumentPrintsItsComponentsWithTotalsAndLabels)
{
    const DocumentKind *in = DocumentKindOf(0);
    ASSERT_NE(in, nullptr);
    // The condition 套件 = 0 removes the kit's own line before the bill sees the rows. The bill then
    // counts 2 lines and totals 20 + 30 = 50.
    Recordset lines(database(), QStringLiteral("SELECT * FROM 入库登记表 WHERE 入库单号 = ? AND 套件 = 0 ORDER BY 货品编码"),
                    {4});
    ASSERT_EQ(lines.count(), 2);
    // The print date is passed in, which keeps the expected text independent of the day the test
    // runs.
    const BillTexts texts = DocumentBillTexts(*in, lines, 4, false, QStringLiteral("领料"), QDate(2024, 3, 8));
    EXPECT_EQ(texts.subtitle, QStringLiteral("打印日期:2024-03-08  单号:0000004"));
    EXPECT_EQ(texts.closing, QStringLiteral("记录数:2 总额共计:") + money(50)
                                 + QStringLiteral("\r\n\r\n经办人:李四  供货单位:城西商店      库房监督签字:"));

    // A line whose amount was never filled in counts as 0.
    Recordset out(database(), QStringLiteral("SELECT * FROM 出库登记表 WHERE 出库单号 = 8"));
    // The number in the subtitle comes from the argument, not from the rows: the lines are those
    // of document 8, the bill says A-8. As a text number it is printed without padding. Stock-out
    // bills also carry a second signature, set off by 18 spaces.
    const BillTexts outTexts = DocumentBillTexts(*DocumentKindOf(1), out, QStringLiteral("A-8"), true,
                                                 QStringLiteral("领料"), QDate(2024, 3, 8));
    EXPECT_TRUE(outTexts.subtitle.endsWith(QStringLiteral("单号:A-8")));
    EXPECT_EQ(outTexts.closing, QStringLiteral("记录数:2 总额共计:") + money(40)
                                    + QStringLiteral("\r\n\r\n领料人:李四  领料单位:华东公司      库房监督签字:")
                                    + QString(18, QLatin1Char(' ')) + QStringLiteral("接收人签字:"));
    // Only goodDir 0 to 3 are document kinds; profit has none, so a caller must test the pointer
    // before dereferencing it.
    EXPECT_EQ(DocumentKindOf(4), nullptr);
}

TEST(DocumentNumbers, KeepTheirStoredTypeAndPrintAsStoredOrWithSevenDigits)
{
    // The flag alphaNo decides the stored type, whatever type was read: the text 12 becomes a
    // number without it, and the number 7 becomes text with it. Only numbers are padded to seven
    // digits.
    const struct
    {
        QVariant read;
        bool alphaNo;
        QVariant stored;
        const char *text;
    } cases[] = {
        {QVariant(qint64(12)), false, QVariant(qint64(12)), "0000012"},
        {QVariant(QStringLiteral("12")), false, QVariant(qint64(12)), "0000012"},
        {QVariant(QStringLiteral("A-007")), true, QVariant(QStringLiteral("A-007")), "A-007"},
        {QVariant(qint64(7)), true, QVariant(QStringLiteral("7")), "7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QVariant stored = StoredDocumentNumber(c.read, c.alphaNo);
        EXPECT_EQ(stored, c.stored);
        // QVariant treats equal integers of different integer types as equal, so the type is
        // checked separately.
        EXPECT_EQ(stored.typeId(), c.stored.typeId());
        EXPECT_EQ(DocumentNumberText(stored, c.alphaNo), QString::fromUtf8(c.text));
    }
}

TEST_F(ReportCommandsEngine, BriefCountsKitLinesAndListsTheGridColumns)
{
    // The kit's own line is counted, but its 50 is what its components carry again: the document
    // is worth 50, not 100.
    EXPECT_EQ(DocumentBrief(database(), *DocumentKindOf(0), 4, false),
              QStringLiteral("入库单号:0000004\r\n\r\n记录数量:3\r\n\r\n金额共计:") + money(50));
    // The number arrives as text although the account set uses plain numbers; it must still find
    // document 8 and print as 0000008. The line without an amount is counted but adds nothing.
    EXPECT_EQ(DocumentBrief(database(), *DocumentKindOf(1), QStringLiteral("8"), false),
              QStringLiteral("出库单号:0000008\r\n\r\n记录数量:2\r\n\r\n金额共计:") + money(40));
    // The line list keeps the kit's own line, unlike the bill, and shows the raw number 4 without
    // padding.
    const QString lines = DocumentLinesStatement(*DocumentKindOf(0), {QStringLiteral("入库单号"), QStringLiteral("名称")}, 4, false);
    QSqlQuery q = database().execLegacy(lines);
    QStringList rows = rowTexts(q);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QStringList{"4|工具箱", "4|扳手", "4|锤子"}));
    // A text number is a quoted literal, an apostrophe included.
    EXPECT_TRUE(DocumentLinesStatement(*DocumentKindOf(0), {QStringLiteral("名称")}, QStringLiteral("O'1"), true)
                    .endsWith(QStringLiteral("= 'O''1'")));
}

// A processing brief sums the value and the pending offset value to the cent, a negative line
// included; a transfer brief counts its lines and ends in one line break.
TEST_F(ReportCommandsEngine, BriefOfAProcessingAndOfATransferDocument)
{
    Database &d = database();
    // Document 11 gives 12.35 - 4.10 = 8.25 in value and 3.33 + 0.01 = 3.34 pending. Document 12
    // is there to show that another document's lines stay out.
    d.exec(QStringLiteral("INSERT INTO 处理记录表 (ID, 处理单号, 货位, 单价, 数量, 价值, 相关价值, 时间, 经办人ID, BID) VALUES "
                          "(1, 11, '', 12.35, 1, 12.35, 3.33, '2024-03-02 08:00:00', 1, 0), "
                          "(3, 11, '', 4.1, -1, -4.10, 0.01, '2024-03-02 08:00:00', 1, 0), "
                          "(1, 12, '', 9, 1, 9, 0, '2024-03-02 09:00:00', 1, 0)"));
    d.exec(QStringLiteral("INSERT INTO 调拨记录表 (ID, 调拨单号, 数量, 时间, 当前货位, 目的货位, 经办人ID, BID) VALUES "
                          "(1, 21, 1, '2024-03-03 08:00:00', '甲', '乙', 1, 0), (3, 21, 1, '2024-03-03 08:00:00', '甲', '乙', 1, 0)"));
    EXPECT_EQ(DocumentBrief(d, *DocumentKindOf(3), 11, false),
              QStringLiteral("处理单号:0000011\r\n\r\n记录数量:2\r\n\r\n价值共计:") + money(8.25)
                  + QStringLiteral("\r\n\r\n待抵/消抵价值:") + money(3.34));
    EXPECT_EQ(DocumentBrief(d, *DocumentKindOf(2), 21, false), QStringLiteral("调拨单号:0000021\r\n\r\n记录数量:2\r\n"));
}

TEST_F(ReportCommandsEngine, WarningListComparesTheTotalOverAllLocations)
{
    // Comparing each location on its own would list 扳手 twice with 2 pieces; the expected single
    // row shows 4.
    QSqlQuery q = database().execLegacy(WarningListStatement());
    // 扳手 holds 4 over two locations (< 5); 锤子 12 (>= 10); the kit has no stock row.
    EXPECT_EQ(rowTexts(q, Amounts::AsCurrency), (QStringList{"A01|五金|扳手|L|5|把|4"}));
}

TEST_F(ReportCommandsEngine, WarningListTakesTheTotalAsTheAmountItIs)
{
    // 0.7 and 0.1 make exactly the warning level 0.8 of 螺母, which is not below it; 螺栓 holds 0.79
    // against 0.8 and is.
    database().exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 警戒库存, Complex) VALUES "
                                   "(4, 'A03', '五金', '螺母', 'S', '千克', 0.8, 0), "
                                   "(5, 'A04', '五金', '螺栓', 'S', '千克', 0.8, 0)"));
    database().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (4, '甲', 0.7), (4, '乙', 0.1), "
                                   "(5, '甲', 0.7), (5, '乙', 0.09)"));
    // In binary floating point 0.7 + 0.1 comes out slightly below 0.8, so a bare comparison of the
    // sum would wrongly list 螺母.
    QSqlQuery q = database().execLegacy(WarningListStatement());
    EXPECT_EQ(rowTexts(q, Amounts::AsCurrency),
              (QStringList{"A01|五金|扳手|L|5|把|4", "A04|五金|螺栓|S|0.8|千克|0.79"}));
}

TEST_F(ReportCommandsEngine, ReceiptPrintsTwoCopiesSideBySideWithDashedRules)
{
    RecordingDevice p(receiptSheet());
    Recordset rows(database(), QStringLiteral("SELECT * FROM 出库登记表 WHERE 出库单号 = 7 ORDER BY 货品编码"));
    PrintSalesReceipt(p, rows, ui);
    ASSERT_EQ(p.ended, 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(p.pages, 1);
    // Expected positions are written in terms of the line height the device reports for 10 point
    // text, plus fixed gaps.
    const double h = RecordingDevice::lineHeight(10);
    // Collects every printed item with exactly this text, in printing order. Index 0 is the left
    // copy and index 1 the right one, 50 further along.
    const auto at = [&](const QString &text) {
        QList<RecordingDevice::Item> found;
        for (const RecordingDevice::Item &i : p.texts())
            if (i.text == text)
                found << i;
        return found;
    };
    const auto title = at(QStringLiteral("销售凭据"));
    ASSERT_EQ(title.size(), 2);
    EXPECT_DOUBLE_EQ(title[0].y, 3);
    EXPECT_DOUBLE_EQ(title[1].x - title[0].x, 50);
    EXPECT_EQ(title[0].font, (PrintFont{QStringLiteral("宋体"), 10, false}));
    const auto wrench = at(QStringLiteral("扳手"));
    ASSERT_EQ(wrench.size(), 2);
    EXPECT_NEAR(wrench[0].y, 5 + 2 * h, 1e-9);
    EXPECT_DOUBLE_EQ(wrench[0].x, 3);
    const auto hammer = at(QStringLiteral("锤子"));
    ASSERT_EQ(hammer.size(), 2);
    // Each item takes a block of two text lines plus 2, so the second item starts 2 * h + 2 below
    // the first.
    EXPECT_NEAR(hammer[0].y, 5 + 2 * h + (2 * h + 2), 1e-9);
    const auto quantity = at(QStringLiteral("2.00"));
    ASSERT_EQ(quantity.size(), 2);
    // The quantity stands on the item's second text line, h + 1 below the name. It is aligned
    // right, so the test checks where the text ends, not where it begins.
    EXPECT_NEAR(quantity[0].y, 6 + 3 * h + (2 * h + 2), 1e-9);
    EXPECT_NEAR(quantity[0].x + p.textWidth(QStringLiteral("2.00")), 17.6, 1e-9);
    const QString total = QStringLiteral("合计:") + money(95);
    const auto totals = at(total);
    ASSERT_EQ(totals.size(), 2);
    // The right copy ends at 97, which is 50 plus the 47 where the left copy's rules end.
    EXPECT_NEAR(totals[1].x + p.textWidth(total), 97, 1e-9);
    ASSERT_EQ(at(QStringLiteral("谢 谢 惠 顾 !")).size(), 2);

    const auto lines = p.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](const RecordingDevice::Item &l) { return l.dashed; }));
    EXPECT_NEAR(lines[0].y, 4 + h, 1e-9);
    EXPECT_DOUBLE_EQ(lines[0].x, 3);
    EXPECT_DOUBLE_EQ(lines[0].x2, 47);
    // The divider is drawn last, because its length is only known once the closing words have
    // their place: it runs from the top edge down to them.
    const RecordingDevice::Item &divider = lines.last();
    EXPECT_DOUBLE_EQ(divider.x, 50);
    EXPECT_DOUBLE_EQ(divider.y, 0);
    EXPECT_NEAR(divider.y2, at(QStringLiteral("谢 谢 惠 顾 !"))[0].y, 1e-9);
}

TEST_F(ReportCommandsEngine, LongReceiptGoesOnToFurtherSheetsWithoutTitle)
{
    // Six equal lines are enough to overflow one sheet. The exact page count depends on the line
    // height, so the test asks only for two or more.
    for (int i = 0; i < 6; ++i)
        database().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, "
                                       "进货价, BID) VALUES (1, 9, 1, 5, 5, '2024-03-11 09:00:00', '', 1, 1, 1, 0)"));
    RecordingDevice p(receiptSheet());
    Recordset rows(database(), QStringLiteral("SELECT * FROM 出库登记表 WHERE 出库单号 = 9"));
    PrintSalesReceipt(p, rows, ui);
    ASSERT_EQ(p.ended, 1);
    ASSERT_GE(p.pages, 2);
    const auto page2 = p.texts(2);
    ASSERT_FALSE(page2.isEmpty());
    // A further sheet starts at 1 instead of the 3 used below the top edge on the first, since
    // there is no title to place.
    EXPECT_DOUBLE_EQ(page2.first().y, 1);
    EXPECT_TRUE(std::none_of(page2.begin(), page2.end(),
                             [](const RecordingDevice::Item &i) { return i.text == QStringLiteral("销售凭据"); }));
    const auto page1Lines = p.lines(1);
    // On a sheet that continues, the divider runs the full height from 0 to 60 instead of stopping
    // at the closing words.
    EXPECT_TRUE(std::any_of(page1Lines.begin(), page1Lines.end(), [](const RecordingDevice::Item &l) {
        return l.x == 50 && l.y == 0 && l.y2 == 60;
    }));
    // No text on any page may reach below 57, which leaves 3 free at the bottom of the 60 high
    // sheet; 1e-9 only absorbs rounding.
    for (const RecordingDevice::Item &t : p.texts())
        EXPECT_LE(t.y + RecordingDevice::lineHeight(10), 57 + 1e-9) << t.text.toStdString();
}

TEST_F(ReportCommandsEngine, EmptyReceiptPrintsNothing)
{
    RecordingDevice p(receiptSheet());
    Recordset rows(database(), QStringLiteral("SELECT * FROM 出库登记表 WHERE 出库单号 = 99"));
    PrintSalesReceipt(p, rows, ui);
    // With no rows the print job is never completed and nothing is drawn; the user gets a message
    // instead of a blank sheet.
    EXPECT_EQ(p.ended, 0);
    EXPECT_TRUE(p.items.isEmpty());
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!没有可供打印的数据!"));
}

} // namespace
} // namespace kv::test

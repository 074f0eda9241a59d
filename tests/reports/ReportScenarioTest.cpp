// Reports worked out by hand on the recording printer: every row printed once across panels, pages,
// group headings and cut rows; closing texts that run over a page; formatted amounts measured as
// they print.
#include "ReportFixture.h"

#include "core/SchemaViews.h"
#include "platform/FieldDef.h"
#include "platform/Format.h"
#include "reports/SalesReceipt.h"
#include "reports/ViewReports.h"

#include <algorithm>

namespace kv::test {
namespace {

// A4 portrait, 15 mm margins: L 15, W 180, F 276. The table starts at 35.33 and its heading row
// ends at 43.17; a one-line row or group heading is 7 mm high.
using ReportScenario = ReportFixture;

// Where every text was printed: page, then left edge, then top.
struct Placed
{
    int page;
    double x, y;
};

QList<Placed> placesOf(const RecordingDevice &p, const QString &text)
{
    QList<Placed> out;
    for (const auto &t : p.texts())
        if (t.text == text)
            out.append({t.page, t.x, t.y});
    return out;
}

TEST_F(ReportScenario, EveryRowOfEveryGroupPrintsOnceInOrderOverPanelsAndPages)
{
    // 75 rows in groups of 20, 20, 35; two panels of 90 mm (manual widths 30 + 60).
    const QStringList groups{QStringLiteral("甲组"), QStringLiteral("乙组"), QStringLiteral("丙组")};
    for (int i = 1; i <= 75; ++i)
        addRow(i, QStringLiteral("货品") + QString::number(i), {}, 1.5, groups.at(i <= 20 ? 0 : i <= 40 ? 1 : 2));
    QVector<PrintColumn> cols{col(QStringLiteral("编号"), 30, 1), col(QStringLiteral("名称"), 60)};
    ASSERT_TRUE(print(cols, false, QStringLiteral("共 75 条"), QStringLiteral("分组")));
    EXPECT_EQ(panels, 2);
    EXPECT_TRUE(ui.messages.isEmpty());

    // Panel 1 of page 1: 甲组 heading (ends 50.17), rows 1..20 (ends 190.17), 乙组 heading (ends
    // 197.17), rows 21..31 (the last ends at 274.17 and is taken to the foot line). Panel 2: rows
    // 32..40, 丙组 heading, rows 41..63. Page 2 first goes on with row 64, which did not fit under
    // row 63, then repeats 丙组 (the page's first group heading), rows 65..75 and the closing text.
    double lastKey = -1;
    for (int i = 1; i <= 75; ++i) {
        const QList<Placed> at = placesOf(printer, QStringLiteral("货品") + QString::number(i));
        ASSERT_EQ(at.size(), 1) << i;
        const Placed &p = at.first();
        // Pages, then panels, then rows top down: each row comes after the one before it.
        const int panel = p.x < 15 + 90 ? 0 : 1;
        const double key = p.page * 1e6 + panel * 1e4 + p.y;
        EXPECT_GT(key, lastKey) << i;
        lastKey = key;
        EXPECT_LE(p.y + 5, 276 + 1e-9) << i;
    }
    EXPECT_EQ(placesOf(printer, QStringLiteral("货品31")).first().page, 1);
    EXPECT_DOUBLE_EQ(placesOf(printer, QStringLiteral("货品32")).first().x, 15 + 90 + 30 + 1);
    EXPECT_NEAR(placesOf(printer, QStringLiteral("货品32")).first().y, 44.167, 0.01);
    EXPECT_EQ(placesOf(printer, QStringLiteral("货品63")).first().page, 1);
    EXPECT_EQ(placesOf(printer, QStringLiteral("货品64")).first().page, 2);

    // Headings: 甲组 once, 乙组 once, 丙组 where the group starts and again at the top of page 2.
    EXPECT_EQ(placesOf(printer, groups[0]).size(), 1);
    EXPECT_EQ(placesOf(printer, groups[1]).size(), 1);
    const QList<Placed> third = placesOf(printer, groups[2]);
    ASSERT_EQ(third.size(), 2);
    EXPECT_EQ(third[0].page, 1);
    EXPECT_EQ(third[1].page, 2);
    EXPECT_NEAR(placesOf(printer, QStringLiteral("货品64")).first().y, 43.167 + 1, 0.01);
    EXPECT_NEAR(third[1].y, 50.167 + 1, 0.01);
    EXPECT_NEAR(placesOf(printer, QStringLiteral("货品65")).first().y, 57.167 + 1, 0.01);

    // The closing text once, after the last row, in the same panel.
    const QList<Placed> closing = placesOf(printer, QStringLiteral("共 75 条"));
    ASSERT_EQ(closing.size(), 1);
    EXPECT_EQ(closing[0].page, 2);
    EXPECT_NEAR(closing[0].y, 57.167 + 11 * 7 + 1, 0.01);
    EXPECT_EQ(printer.pages, 2);
    EXPECT_EQ(printer.ended, 1);
}

TEST_F(ReportScenario, AClosingTextOfSeveralLinesRunsOnIntoTheNextPanelAndLosesNoLine)
{
    // 31 rows end at 260.17; the closing text's lines are 6 mm apart from 261.17: two fit above
    // the foot line, the other three go on at the top of the next panel.
    addRows(31);
    QStringList closingLines;
    for (int i = 1; i <= 5; ++i)
        closingLines << QStringLiteral("合计行%1").arg(i);
    QVector<PrintColumn> cols{col(QStringLiteral("名称"), 100)};
    ASSERT_TRUE(print(cols, false, closingLines.join(QStringLiteral("\r\n"))));
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(printer.pages, 2);
    for (int i = 0; i < 5; ++i) {
        const QList<Placed> at = placesOf(printer, closingLines[i]);
        ASSERT_EQ(at.size(), 1) << i;
        EXPECT_EQ(at[0].page, i < 2 ? 1 : 2) << i;
        EXPECT_DOUBLE_EQ(at[0].x, 15 + 1) << i;
        const double top = i < 2 ? 260.167 + 1 + 6 * i : 35.333 + 1 + 6 * (i - 2);
        EXPECT_NEAR(at[0].y, top, 0.01) << i;
    }
    // The second page has no rows: no heading row and no rules, only the head, the rest of the
    // closing text and the foot.
    EXPECT_FALSE(printer.textsOn(2).contains(QStringLiteral("名称")));
    EXPECT_TRUE(printer.lines(2).isEmpty());
    EXPECT_TRUE(printer.textsOn(2).contains(QStringLiteral("第 2 页")));
}

TEST_F(ReportScenario, AutomaticWidthsMeasureAmountsAsTheirFormatPrintsThem)
{
    // 1234567.5 prints as 1,234,567.50: 12 characters, 24 mm at 12 points; the column is 26 mm
    // and the amount stays on one line, right aligned 1 mm inside its rule.
    addRow(1, QStringLiteral("扳手"), {}, 1234567.5);
    addRow(2, QStringLiteral("锤子"), {}, 0.1);
    addRow(3, QStringLiteral("钳子"), {}, QVariant());
    QVector<PrintColumn> cols{col(QStringLiteral("名称"), 0), col(QStringLiteral("金额"), 0, 1, QStringLiteral("#,##0.00"))};
    wrapWidth = 60;
    ASSERT_TRUE(print(cols, true));
    // Headings: 名称 and 金额 in bold 14 points are 9.33 mm; 扳手 at 12 points 8 mm. Widths 11.33
    // and 26 give 37.33 mm, 4 panels of 45 mm: each column takes (180 − 149.33) / 8 more.
    EXPECT_EQ(panels, 4);
    const double extra = (180 - 4 * (11.3333 + 26)) / 8;
    EXPECT_NEAR(cols[0].Width, 11.3333 + extra, 0.001);
    EXPECT_NEAR(cols[1].Width, 26 + extra, 0.001);
    EXPECT_FALSE(cols[1].WordWrap);
    const auto *big = printer.find(QStringLiteral("1,234,567.50"));
    ASSERT_NE(big, nullptr);
    EXPECT_NEAR(big->x, 15 + cols[0].Width + cols[1].Width - 24 - 1, 0.001);
    ASSERT_NE(printer.find(QStringLiteral("0.10")), nullptr);
    // The empty amount prints nothing: no 0.00 stands in for it.
    EXPECT_EQ(printer.find(QStringLiteral("0.00")), nullptr);
}

TEST_F(ReportScenario, TallRowsCutAtTheFootOfEveryPanelLoseAndRepeatNoLine)
{
    // 90 rows whose notes run from 0 to 60 characters (4 to a line of the 18 mm column, 6 mm a
    // line) and whose groups change every seventh row, in two panels of 90 mm: many rows are cut
    // at a foot line and go on in the next panel or on the next page.
    const auto noteOf = [](int i) { return QString((i * 37) % 61, QChar(0x4E00 + i)); };
    for (int i = 1; i <= 90; ++i)
        addRow(i, QStringLiteral("货品") + QString::number(i), noteOf(i), 1.5, QStringLiteral("组") + QString::number(i / 7));
    QVector<PrintColumn> cols{col(QStringLiteral("名称"), 30), col(QStringLiteral("说明"), 18), col(QStringLiteral("编号"), 42, 1)};
    ASSERT_TRUE(print(cols, false, QStringLiteral("完"), QStringLiteral("分组")));
    EXPECT_EQ(panels, 2);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_GE(printer.pages, 4);
    for (int i = 1; i <= 90; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(placesOf(printer, QStringLiteral("货品") + QString::number(i)).size(), 1);
        // The note's lines, in the order they were printed, give the note back.
        QString note;
        int pieces = 0;
        for (const auto &t : printer.texts()) {
            if (!t.text.isEmpty() && t.text.count(QChar(0x4E00 + i)) == t.text.size()) {
                note += t.text;
                ++pieces;
                EXPECT_LE(t.y + 5, 276 + 1e-9);
            }
        }
        EXPECT_EQ(note, noteOf(i));
        EXPECT_EQ(pieces, (noteOf(i).size() + 3) / 4);
    }
    for (int g = 0; g <= 12; ++g)
        EXPECT_GE(placesOf(printer, QStringLiteral("组") + QString::number(g)).size(), 1) << g;
    EXPECT_EQ(placesOf(printer, QStringLiteral("完")).size(), 1);
    EXPECT_EQ(printer.ended, 1);
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// A stock-out document of eleven lines with amounts in cents, on the receipt's sheet: h = 4.17 mm
// at 10 points, a goods line pair is 2h + 2 high, and the bottom limit is 57 mm.
class ReceiptScenario : public TempAccountSet
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TempAccountSet::SetUp());
        Database &d = database();
        d.exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES "
                              "(1, 'A01', '五金', '扳手', 'L', '把', 0)"));
        d.exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '城西商店')"));
        d.exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        for (int i = 1; i <= 11; ++i)
            d.exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, 进货价, "
                                  "BID) VALUES (1, 5, ?, 10.01, ?, '2024-03-11 09:00:00', '', 1, 1, 1, 0)"),
                   {i, 10.01 * i});
    }
};

TEST_F(ReceiptScenario, ALongReceiptSplitsALineOverTwoSheetsAndTotalsToTheCent)
{
    RecordingDevice p(receiptSheet());
    Recordset rows(database(), QStringLiteral("SELECT * FROM 出库登记表 WHERE 出库单号 = 5 ORDER BY 数量"));
    PrintSalesReceipt(p, rows, ui);
    ASSERT_EQ(p.ended, 1) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty());
    const double h = RecordingDevice::lineHeight(10);
    const auto money = [](double v) { return FormatValue(v, QStringLiteral("Currency")); };
    const auto left = [&](const QString &text) {
        QList<RecordingDevice::Item> found;
        for (const RecordingDevice::Item &i : p.texts())
            if (i.text == text && i.x < 50)
                found << i;
        return found;
    };
    // Sheet 1 holds lines 1..4; line 5 starts sheet 2 at 1 mm. Line 10's name and price end at
    // 56.83, just above the limit; its quantity and amount open sheet 3.
    ASSERT_EQ(p.pages, 3);
    for (int i = 1; i <= 11; ++i) {
        SCOPED_TRACE(i);
        const QList<RecordingDevice::Item> quantity = left(FormatValue(double(i), QStringLiteral("0.00")));
        const QList<RecordingDevice::Item> amount = left(money(10.01 * i));
        ASSERT_EQ(quantity.size(), 1);
        ASSERT_EQ(amount.size(), i == 1 ? 12 : 1);   // line 1's amount is also every line's price
        const int sheet = i <= 4 ? 1 : i <= 9 ? 2 : 3;
        EXPECT_EQ(quantity[0].page, i == 10 ? 3 : sheet);
        if (i > 1) {
            EXPECT_EQ(amount[0].page, quantity[0].page);
            EXPECT_NEAR(amount[0].x + p.textWidth(money(10.01 * i)), 47, 1e-9);
        }
    }
    const QList<RecordingDevice::Item> names = left(QStringLiteral("扳手"));
    ASSERT_EQ(names.size(), 11);
    EXPECT_EQ(names[9].page, 2);
    EXPECT_NEAR(names[9].y, 1 + 5 * (2 * h + 2), 1e-9);
    EXPECT_NEAR(names[10].y, 1 + h + 1, 1e-9);
    EXPECT_EQ(names[10].page, 3);

    // 10.01 × (1 + 2 + … + 11) = 660.66.
    const QString total = QStringLiteral("合计:") + money(660.66);
    const QList<RecordingDevice::Item> totals = left(total);
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(totals[0].page, 3);
    EXPECT_NEAR(totals[0].y, 1 + 2 * (h + 1) + h + 1.5, 1e-9);
    // Sheets 1 and 2 get the divider over their full height; sheet 3 down to the closing line.
    for (int sheet = 1; sheet <= 2; ++sheet) {
        const auto lines = p.lines(sheet);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const RecordingDevice::Item &l) {
            return l.x == 50 && l.x2 == 50 && l.y == 0 && l.y2 == 60;
        })) << sheet;
    }
    const QList<RecordingDevice::Item> thanks = left(QStringLiteral("谢 谢 惠 顾 !"));
    ASSERT_EQ(thanks.size(), 1);
    EXPECT_NEAR(p.lines(3).last().y2, thanks[0].y, 1e-9);
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// A stock-out document 6 of a set in the 提货 mode whose lines carry the user column 要料单号: a kit
// (left out of the bill) with its two components, and a third goods line; amounts with cents.
class BillScenario : public ReportFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReportFixture::SetUp());
        Database &d = database();
        d.exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES "
                              "(1, 'A01', '五金', '扳手', 'L', '把', 0), (2, 'K01', '套件', '工具箱', '', '套', 1), "
                              "(3, 'A02', '五金', '锤子', 'M', '把', 0)"));
        d.exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (1, '城西商店')"));
        d.exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        d.addField(QStringLiteral("出库记录表"), FieldDef::text(QStringLiteral("要料单号"), 20));
        d.dropView(RegisterQueryName(1));
        d.createView(RegisterQueryName(1), RegisterQuerySql(1, {QStringLiteral("要料单号")}, QStringLiteral("提货")),
                     RecordTableName(1));
        const auto out = [&](int goods, double qty, double price, double total, int bid) {
            d.exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, 进货价, "
                                  "BID, 要料单号) VALUES (?, 6, ?, ?, ?, '2024-03-10 09:00:00', '', 1, 1, 0, ?, 'Y-12')"),
                   {goods, qty, price, total, bid});
        };
        out(2, 1, 99.99, 99.99, 1);    // the kit's own line
        out(1, 1, 33.33, 33.33, 1);
        out(3, 2, 33.33, 66.66, 1);
        out(1, 3, 0.07, 0.21, 0);
    }
};

TEST_F(BillScenario, AStockOutBillPrintsItsComponentLinesWithTheirTotalToTheCentAndTheTakersColumns)
{
    const DocumentKind *kind = DocumentKindOf(1);
    ASSERT_NE(kind, nullptr);
    PrintColumnSet set = LoadPrintColumns(database(), QStringLiteral("Normal"), QStringLiteral("OTabItem"));
    Recordset lines(database(), QStringLiteral("SELECT * FROM 出库登记表 WHERE 出库单号 = ? AND 套件 = 0 ORDER BY 数量"),
                    {qint64(6)});
    ASSERT_EQ(lines.count(), 3);
    const BillTexts texts = DocumentBillTexts(*kind, lines, qint64(6), false, QStringLiteral("提货"), QDate(2024, 3, 12));
    const QString money = FormatValue(100.2, QStringLiteral("Currency"));
    EXPECT_EQ(texts.subtitle, QStringLiteral("要料单号:Y-12     打印日期:2024-03-12  单号:0000006"));
    EXPECT_EQ(texts.closing, QStringLiteral("记录数:3 总额共计:") + money
                                 + QStringLiteral("\r\n\r\n提货人:张三  提货单位:城西商店      库房监督签字:")
                                 + QString(18, QLatin1Char(' ')) + QStringLiteral("接收人签字:"));

    ReportEnv env{database(), ui, printer, QStringLiteral("张三"), wrapWidth};
    ASSERT_TRUE(PrintReport(env, set.columns, QString::fromUtf16(kind->billTitle), lines, texts.subtitle,
                            texts.closing, {}, true, panels, landscape));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(panels, 2);   // the bill is narrow: two panels of 90 mm
    const QStringList page = printer.textsOn(1);
    EXPECT_EQ(page.count(QStringLiteral("扳手")), 2);
    EXPECT_EQ(page.count(QStringLiteral("锤子")), 1);
    EXPECT_FALSE(page.contains(QStringLiteral("工具箱")));
    EXPECT_FALSE(page.contains(QStringLiteral("99.99")));
    for (const char *text : {"33.33", "66.66", "0.07", "0.21", "1.00", "2.00", "3.00"})
        EXPECT_EQ(page.count(QString::fromLatin1(text)), QString::fromLatin1(text) == QLatin1String("33.33") ? 3 : 1) << text;
    // The closing text: the totals line, an empty line, the handling line with the two labels.
    // The handling line is wider than a panel and wraps: its pieces follow the totals line.
    QString closing;
    bool afterTotals = false;
    for (const auto &t : printer.texts()) {
        if (t.text == QStringLiteral("记录数:3 总额共计:") + money)
            afterTotals = true;
        else if (afterTotals)
            closing += t.text;
    }
    EXPECT_TRUE(afterTotals);
    EXPECT_EQ(closing, QStringLiteral("提货人:张三  提货单位:城西商店      库房监督签字:") + QString(18, QLatin1Char(' '))
                           + QStringLiteral("接收人签字:"));
    EXPECT_TRUE(page.contains(texts.subtitle));
    // The fitted widths are kept for the next bill.
    StorePrintWidths(database(), set);
    const PrintColumnSet again = LoadPrintColumns(database(), QStringLiteral("Normal"), QStringLiteral("OTabItem"));
    for (int i = 0; i < set.columns.size(); ++i)
        EXPECT_FLOAT_EQ(again.columns[i].Width, set.columns[i].Width) << i;
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

using TransferAndProcessingBills = BillScenario;

TEST_F(TransferAndProcessingBills, ATransferCountsOnlyAndAProcessingBillSumsItsValueWithTheRelatedUnit)
{
    Database &d = database();
    d.exec(QStringLiteral("INSERT INTO 调拨记录表 (ID, 调拨单号, 数量, 时间, 当前货位, 目的货位, 经办人ID, BID) VALUES "
                          "(1, 3, 2, '2024-03-11 09:00:00', '甲', '乙', 1, 0), (3, 3, 1.5, '2024-03-11 09:00:00', '甲', '丙', 1, 0)"));
    const QVariant mode = d.scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Value = '盘盈入库'"));
    ASSERT_FALSE(mode.isNull());
    d.exec(QStringLiteral("INSERT INTO 处理记录表 (ID, 处理单号, 货位, 单价, 数量, 价值, 时间, 经办人ID, RalUnit_ID, DumpMode_ID, BID) "
                          "VALUES (1, 9, '甲', 0.35, 3, 1.05, '2024-03-12 09:00:00', 1, 1, ?, 0), "
                          "(3, 9, '甲', 12.5, 2, 25.01, '2024-03-12 09:00:00', 1, 1, ?, 0)"),
           {mode, mode});

    Recordset moves(d, QStringLiteral("SELECT * FROM 调拨登记表 WHERE 调拨单号 = ? AND 套件 = 0"), {qint64(3)});
    ASSERT_EQ(moves.count(), 2);
    const BillTexts move = DocumentBillTexts(*DocumentKindOf(2), moves, qint64(3), false, QStringLiteral("领料"),
                                             QDate(2024, 3, 12));
    EXPECT_EQ(move.subtitle, QStringLiteral("打印日期:2024-03-12  单号:0000003"));
    EXPECT_EQ(move.closing, QStringLiteral("记录数:2\r\n\r\n经办人:张三"));

    Recordset dumps(d, QStringLiteral("SELECT * FROM 处理登记表 WHERE 处理单号 = ? AND 套件 = 0"), {qint64(9)});
    ASSERT_EQ(dumps.count(), 2);
    const BillTexts dump = DocumentBillTexts(*DocumentKindOf(3), dumps, qint64(9), false, QStringLiteral("领料"),
                                             QDate(2024, 3, 12));
    EXPECT_EQ(dump.closing, QStringLiteral("记录数:2 价值共计:") + FormatValue(26.06, QStringLiteral("Currency"))
                                + QStringLiteral("\r\n\r\n经办人:张三  相关单位:城西商店"));

    // The transfer bill prints both locations of each line with its own column set.
    PrintColumnSet set = LoadPrintColumns(d, QStringLiteral("Normal"), QStringLiteral("MTabItem"));
    ReportEnv env{d, ui, printer, QStringLiteral("张三"), wrapWidth};
    ASSERT_TRUE(PrintReport(env, set.columns, QStringLiteral("调拨单据"), moves, move.subtitle, move.closing, {}, true,
                            panels, landscape));
    const QStringList page = printer.textsOn(1);
    for (const char *text : {"甲", "乙", "丙", "2.00", "1.50", "记录数:2", "经办人:张三"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;
}

} // namespace
} // namespace kv::test

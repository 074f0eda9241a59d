// The tabular report printer on the recording printer: pages, panels, rows cut at the foot,
// group headings, the closing text, fitting and its refusals.
#include "ReportFixture.h"

#include "reports/ReportError.h"
#include "reports/ReportPages.h"

namespace kv::test {
namespace {

// A4 portrait with 15 mm margins: L 15, W 180, T 15, F 276. The title (20 points, 8.33 mm) ends at
// 25.33; subtitle and page number at 28.33; the table starts at 35.33; the heading row (14 points)
// ends at 43.17; a one-line row is 7 mm high, so 33 of them fit above F.
using PrintReportPages = ReportFixture;

TEST_F(PrintReportPages, ThreeShortRecordsPrintOnePage)
{
    addRows(3);
    QVector<PrintColumn> cols{col(QStringLiteral("编号"), 20, 1), col(QStringLiteral("名称"), 60)};
    ASSERT_TRUE(print(cols));
    EXPECT_EQ(printer.pages, 1);
    EXPECT_EQ(printer.ended, 1);
    EXPECT_EQ(printer.aborted, 0);
    EXPECT_EQ(panels, 2);   // 180 \ 80
    const QStringList page = printer.textsOn(1);
    for (const char *text : {"库存报表", "2024年1月", "第 1 页", "操作员:张三", "编号", "名称", "货品1", "货品3"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;
    // The heading is printed once: every record fitted into the first panel.
    EXPECT_EQ(page.count(QStringLiteral("名称")), 1);

    const auto *title = printer.find(QStringLiteral("库存报表"));
    EXPECT_DOUBLE_EQ(title->y, 16);
    EXPECT_DOUBLE_EQ(title->font.size, 20);
    const auto *foot = printer.find(QStringLiteral("操作员:张三"));
    EXPECT_DOUBLE_EQ(foot->y, 276 + 3);
    EXPECT_DOUBLE_EQ(foot->x, 15 + 180 - 22 - 2);   // 操作员:张三 is 22 mm
    const auto *pageNo = printer.find(QStringLiteral("第 1 页"));
    EXPECT_DOUBLE_EQ(pageNo->x, 18);
    EXPECT_NEAR(pageNo->y, 28.333, 0.01);
    const auto *first = printer.find(QStringLiteral("货品1"));
    EXPECT_NEAR(first->y, 43.167 + 1, 0.01);
    EXPECT_DOUBLE_EQ(first->x, 15 + 20 + 1);
    const auto *number = printer.find(QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(number->x, 15 + 20 - 2 - 1);   // right aligned

    EXPECT_TRUE(ui.statusHistory.contains(QStringLiteral("正在打印第1页,请稍候...")));
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(PrintReportPages, RecordsFillPanelsThenPages)
{
    addRows(70);
    QVector<PrintColumn> cols{col(QStringLiteral("编号"), 30), col(QStringLiteral("名称"), 50)};
    ASSERT_TRUE(print(cols));
    EXPECT_EQ(panels, 2);
    EXPECT_EQ(printer.pages, 2);
    const auto left = printer.find(QStringLiteral("货品33"));
    const auto right = printer.find(QStringLiteral("货品34"));
    EXPECT_EQ(left->page, 1);
    EXPECT_EQ(right->page, 1);
    EXPECT_DOUBLE_EQ(right->x, 15 + 80 + 30 + 1);                 // second panel, 80 mm on
    EXPECT_NEAR(right->y, 44.167, 0.01);                          // its first row
    EXPECT_EQ(printer.find(QStringLiteral("货品67"))->page, 2);
    EXPECT_EQ(printer.textsOn(1).count(QStringLiteral("名称")), 2);   // a heading per panel
    EXPECT_EQ(printer.textsOn(2).count(QStringLiteral("名称")), 1);   // only panels that have rows
    EXPECT_TRUE(printer.textsOn(2).contains(QStringLiteral("第 2 页")));
    EXPECT_TRUE(printer.textsOn(2).contains(QStringLiteral("操作员:张三")));
    // No text runs below the foot line.
    for (const auto &t : printer.texts()) {
        if (t.text != QStringLiteral("操作员:张三")) {
            EXPECT_LE(t.y + 5, 276.0 + 1e-9) << qPrintable(t.text);
        }
    }
}

TEST_F(PrintReportPages, ARowCutAtTheFootGoesOnInTheNextPanel)
{
    addRows(31);   // rows end at 43.17 + 31 × 7 = 260.17
    // 40 characters in a 18 mm column: 4 per line, 10 lines; 2 fit above 276.
    addRow(32, QStringLiteral("长"), QString(40, QChar(0x957F)));
    addRow(33, QStringLiteral("末"));
    QVector<PrintColumn> cols{col(QStringLiteral("名称"), 30), col(QStringLiteral("说明"), 18)};
    ASSERT_TRUE(print(cols));
    EXPECT_EQ(panels, 3);
    EXPECT_EQ(printer.pages, 1);
    const QList<RecordingDevice::Item> pieces = [&] {
        QList<RecordingDevice::Item> out;
        for (const auto &t : printer.texts())
            if (t.text == QString(4, QChar(0x957F)))
                out.append(t);
        return out;
    }();
    ASSERT_EQ(pieces.size(), 10);
    EXPECT_DOUBLE_EQ(pieces[0].x, 15 + 30 + 1);
    EXPECT_DOUBLE_EQ(pieces[1].x, 15 + 30 + 1);
    EXPECT_DOUBLE_EQ(pieces[2].x, 15 + 48 + 30 + 1);   // the rest in the second panel
    EXPECT_NEAR(pieces[2].y, 44.167, 0.01);
    const auto *last = printer.find(QStringLiteral("末"));
    EXPECT_DOUBLE_EQ(last->x, 15 + 48 + 1);
    EXPECT_NEAR(last->y, 44.167 + 8 * 6 + 1, 0.01);
    // The cut row is ruled down to the foot line in the first panel.
    bool ruledToFoot = false;
    for (const auto &l : printer.lines())
        if (l.x == 15 && l.x2 == 15 && std::abs(l.y2 - 276) < 1e-9)
            ruledToFoot = true;
    EXPECT_TRUE(ruledToFoot);
}

TEST_F(PrintReportPages, ACellTallerThanAPanelGoesOnUntilItIsPrinted)
{
    addRow(1, QStringLiteral("长"), QString(400, QChar(0x957F)));   // 100 lines of 6 mm
    QVector<PrintColumn> cols{col(QStringLiteral("说明"), 18), col(QStringLiteral("名称"), 100)};
    ASSERT_TRUE(print(cols));
    int lines = 0;
    for (const auto &t : printer.texts()) {
        if (t.text != QString(4, QChar(0x957F)))
            continue;
        ++lines;
        EXPECT_LE(t.y + 5, 276.0 + 1e-9);   // never below the foot or off the sheet
    }
    EXPECT_EQ(lines, 100);
    EXPECT_EQ(printer.pages, 3);
    EXPECT_TRUE(printer.textsOn(3).contains(QStringLiteral("第 3 页")));
}

TEST_F(PrintReportPages, ClosingTextFollowsTheLastRowAndGoesOnAfterThePage)
{
    addRows(2);
    QVector<PrintColumn> cols{col(QStringLiteral("名称"), 100)};
    ASSERT_TRUE(print(cols, false, QStringLiteral("合计: 2 条")));
    const auto *closing = printer.find(QStringLiteral("合计: 2 条"));
    ASSERT_TRUE(closing);
    EXPECT_DOUBLE_EQ(closing->x, 16);
    EXPECT_NEAR(closing->y, 43.167 + 14 + 1, 0.01);
    EXPECT_TRUE(closing->font.bold);

    // A long closing text after a full panel continues on the next page, below its title.
    printer = RecordingDevice();
    addRows(31);
    QStringList paragraphs;
    for (int i = 0; i < 6; ++i)
        paragraphs << QStringLiteral("第%1段").arg(i + 1);
    ASSERT_TRUE(print(cols, false, paragraphs.join(QStringLiteral("\r\n"))));
    EXPECT_EQ(printer.pages, 2);
    for (const QString &p : paragraphs)
        EXPECT_NE(printer.find(p), nullptr) << qPrintable(p);
    EXPECT_EQ(printer.find(QStringLiteral("第6段"))->page, 2);
    EXPECT_EQ(printer.textsOn(2).count(QStringLiteral("库存报表")), 1);
}

TEST_F(PrintReportPages, GroupHeadingsSeparateGroupsAndRepeatOnEveryPage)
{
    for (int i = 1; i <= 40; ++i)
        addRow(i, QStringLiteral("货品") + QString::number(i), {}, 1,
               i <= 3 ? QStringLiteral("电器") : i <= 5 ? QStringLiteral("电器") : QStringLiteral("五金"));
    addRow(41, QStringLiteral("货品41"), {}, 1, QStringLiteral("五金"));
    QVector<PrintColumn> cols{col(QStringLiteral("名称"), 100)};
    ASSERT_TRUE(print(cols, false, {}, QStringLiteral("分组")));
    EXPECT_EQ(printer.textsOn(1).count(QStringLiteral("电器")), 1);
    EXPECT_EQ(printer.textsOn(1).count(QStringLiteral("五金")), 1);
    EXPECT_EQ(printer.textsOn(2).count(QStringLiteral("五金")), 1);   // repeated at the top
    const auto *heading = printer.find(QStringLiteral("电器"));
    EXPECT_DOUBLE_EQ(heading->x, 15 + (100 - 8) / 2.0);
    EXPECT_TRUE(heading->font.bold);
    // Case is ignored when the group value changes.
    printer = RecordingDevice();
    database().exec(QStringLiteral("UPDATE 报表测试 SET 分组 = 'ab' WHERE 编号 = 1"));
    database().exec(QStringLiteral("UPDATE 报表测试 SET 分组 = 'AB' WHERE 编号 > 1"));
    ASSERT_TRUE(print(cols, false, {}, QStringLiteral("分组")));
    EXPECT_EQ(printer.textsOn(1).count(QStringLiteral("ab")) + printer.textsOn(1).count(QStringLiteral("AB")), 1);
}

TEST_F(PrintReportPages, EmptyRecordsetPrintsNothing)
{
    QVector<PrintColumn> cols{col(QStringLiteral("名称"), 50)};
    const auto before = cols;
    landscape = false;
    EXPECT_FALSE(print(cols, true));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!没有可供打印的数据!"));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Information);
    EXPECT_EQ(printer.pages, 0);
    EXPECT_EQ(printer.ended, 0);
    EXPECT_EQ(cols[0].Width, before[0].Width);
    EXPECT_FALSE(landscape);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
}

TEST_F(PrintReportPages, AutomaticWidthsAreMeasuredAndWrittenBack)
{
    addRow(1, QStringLiteral("甲乙丙"), QStringLiteral("x"), 12.5);
    addRow(2, QStringLiteral("甲"), QStringLiteral("长长长长长长长长长长长长长长长长长长长长"), 3);
    wrapWidth = 30;
    QVector<PrintColumn> cols{col(QStringLiteral("名称"), 0), col(QStringLiteral("金额"), 0, 1, QStringLiteral("0.00")),
                              col(QStringLiteral("说明"), 0)};
    ASSERT_TRUE(print(cols, true));
    // Widest texts: 甲乙丙 12 mm; "12.50" 10 mm (the heading 金额 at 14 points is 9.33); 80 mm of
    // 长, limited to 30 and wrapping. 14 + 12 + 30 = 56 mm: three panels of 60 mm, and the wrapping
    // column takes the spare (180 − 168) / 3.
    EXPECT_EQ(panels, 3);
    EXPECT_FALSE(cols[0].WordWrap);
    EXPECT_FALSE(cols[1].WordWrap);
    EXPECT_TRUE(cols[2].WordWrap);
    EXPECT_NEAR(cols[0].Width, 14, 1e-4);
    EXPECT_NEAR(cols[1].Width, 12, 1e-4);
    EXPECT_NEAR(cols[2].Width, 34, 1e-4);
    // The widest value of a fitted column is printed on one line.
    EXPECT_NE(printer.find(QStringLiteral("甲乙丙")), nullptr);
    EXPECT_NE(printer.find(QStringLiteral("12.50")), nullptr);
}

TEST_F(PrintReportPages, TooWideForPortraitTurnsToLandscape)
{
    addRows(2);
    // 200 mm do not fit 180 mm portrait, but fit 267 mm landscape.
    QVector<PrintColumn> cols{col(QStringLiteral("编号"), 100), col(QStringLiteral("名称"), 100)};
    ASSERT_TRUE(print(cols));
    EXPECT_TRUE(landscape);
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(printer.aborted, 0);
    EXPECT_EQ(printer.pages, 1);
    for (const auto &item : printer.items)
        EXPECT_EQ(item.orientation, kLandscape);
    EXPECT_DOUBLE_EQ(printer.find(QStringLiteral("货品1"))->x, 15 + 100 + 1);
}

TEST_F(PrintReportPages, TooWideForLandscapeIsRefused)
{
    addRows(2);
    QVector<PrintColumn> cols{col(QStringLiteral("编号"), 150), col(QStringLiteral("名称"), 150)};
    EXPECT_FALSE(print(cols));
    EXPECT_EQ(ui.lastMessage(),
              QStringLiteral("发生错误: 对不起!您选的列数太多或某些字段太长了,无法自动生成报表。"));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    EXPECT_TRUE(landscape);
    EXPECT_EQ(panels, 0);
    EXPECT_EQ(printer.pages, 0);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
}

TEST_F(PrintReportPages, FailuresAbortTheDocument)
{
    addRows(40);
    struct Case { const char *name; QVector<PrintColumn> cols; QString border0; QString message; };
    const Case cases[] = {
        {"unknown field", {col(QStringLiteral("名称"), 50), col(QStringLiteral("单位"), 20)}, {}, {}},
        {"column too thin", {col(QStringLiteral("名称"), 4)}, {}, QStringLiteral("发生错误: Colum is thin even for a charactor!")},
        {"margin not a number", {col(QStringLiteral("名称"), 50)}, QStringLiteral("abc"), QStringLiteral("发生错误: 类型不匹配")},
        {"manual total of zero", {col(QStringLiteral("名称"), 0.2f)}, {}, QStringLiteral("发生错误: 除数为零")},
    };
    for (const Case &c : cases) {
        printer = RecordingDevice();
        ui.clear();
        landscape = false;
        SetSysValue(QStringLiteral("Border0"), c.border0.isEmpty() ? QStringLiteral("15") : c.border0, database(), ui);
        QVector<PrintColumn> cols = c.cols;
        EXPECT_FALSE(print(cols)) << c.name;
        ASSERT_FALSE(ui.messages.isEmpty()) << c.name;
        EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("发生错误: "))) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(ui.lastMessage(), c.message) << c.name;
        }
        EXPECT_EQ(printer.aborted, 1) << c.name;
        EXPECT_TRUE(printer.items.isEmpty()) << c.name;
        EXPECT_EQ(printer.ended, 0) << c.name;
    }
}

// Margins as the options page stores them, typed: a text that reads as no number, one below 0, or
// one that leaves the table no room on the sheet prints nothing at all. Printed, such a report put
// its rows beside or below the paper, or, with a top margin far beyond it, never came to an end.
TEST_F(PrintReportPages, MarginsThatLeaveTheTableNoPlaceAreRefused)
{
    addRows(3);
    const QString noPlace = QStringLiteral("发生错误: ") + marginsLeaveNoPageText();
    const struct
    {
        int border;
        const char *value;
        QString message;
        bool landscape;
    } cases[] = {
        {0, "nan", QStringLiteral("发生错误: 类型不匹配"), false},
        {3, "inf", QStringLiteral("发生错误: 类型不匹配"), false},
        {1, "-20", noPlace, false},
        {2, "-0.5", noPlace, false},
        {0, "300", noPlace, true},     // taller than A4, and wider than it when turned
        {0, "1e39", noPlace, true},
        {1, "1e300", noPlace, true},
        {0, "270", noPlace, false},    // the head alone reaches the foot
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.value) + " in Border" + std::to_string(c.border));
        printer = RecordingDevice();
        ui.clear();
        landscape = false;
        for (int i = 0; i < 4; ++i)
            SetSysValue(QStringLiteral("Border") + QString::number(i),
                        i == c.border ? QString::fromUtf8(c.value) : QStringLiteral("15"), database(), ui);
        QVector<PrintColumn> cols{col(QStringLiteral("名称"), 50)};
        EXPECT_FALSE(print(cols));
        EXPECT_EQ(ui.lastMessage(), c.message);
        EXPECT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(landscape, c.landscape);
        EXPECT_EQ(printer.aborted, 1);
        EXPECT_EQ(printer.ended, 0);
        EXPECT_EQ(printer.pages, 0);
        EXPECT_TRUE(printer.items.isEmpty());
        EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
        EXPECT_FALSE(ui.waitCursor);
    }
    // Wide margins that still leave the table its place print as ever.
    printer = RecordingDevice();
    ui.clear();
    landscape = false;
    for (int i = 0; i < 4; ++i)
        SetSysValue(QStringLiteral("Border") + QString::number(i), i == 0 ? QStringLiteral("200") : QStringLiteral("0"),
                    database(), ui);
    QVector<PrintColumn> cols{col(QStringLiteral("名称"), 50)};
    EXPECT_TRUE(print(cols)) << ui.lastMessage().toStdString();
    EXPECT_TRUE(printer.textsOn(1).contains(QStringLiteral("货品3")));
}

TEST_F(PrintReportPages, MarginsComeFromTheAccountSet)
{
    addRows(1);
    SetSysValue(QStringLiteral("Border2"), QStringLiteral("30"), database(), ui);
    SetSysValue(QStringLiteral("Border0"), QStringLiteral("25"), database(), ui);
    QVector<PrintColumn> cols{col(QStringLiteral("名称"), 50)};
    ASSERT_TRUE(print(cols));
    EXPECT_DOUBLE_EQ(printer.find(QStringLiteral("货品1"))->x, 31);
    EXPECT_DOUBLE_EQ(printer.find(QStringLiteral("库存报表"))->y, 26);
    EXPECT_DOUBLE_EQ(printer.find(QStringLiteral("第 1 页"))->x, 33);
}

// A subtitle too wide to stand right of the page number, such as a bill's contract number at its
// column's full length before the print date and number, is broken into lines that end where a short
// one ends and begin right of the page number; the table starts below its last line. Drawn in one
// piece, it ran over the page number and off the left edge of the sheet.
TEST_F(PrintReportPages, ASubtitleTooWideForItsPlaceGoesOnInLinesBesideThePageNumber)
{
    addRows(2);
    const QString subtitle = QStringLiteral("要料单号:") + QString(60, QChar(0x5408)) + QStringLiteral("     打印日期:2024-03-12  单号:0000006");
    QVector<PrintColumn> cols{col(QStringLiteral("名称"), 50)};
    Recordset rs = records();
    ReportEnv env{database(), ui, printer, QStringLiteral("张三"), wrapWidth};
    ASSERT_TRUE(PrintReport(env, cols, QStringLiteral("入库单据"), rs, subtitle, {}, {}, false, panels, landscape));
    const auto *pageNo = printer.find(QStringLiteral("第 1 页"));
    ASSERT_NE(pageNo, nullptr);
    const double pageNoEnd = pageNo->x + 14;   // 第 1 页 is 14 mm at 12 points
    QString printed;
    double lastBottom = 0;
    int lines = 0;
    for (const auto &t : printer.texts(1)) {
        if (t.y < pageNo->y - 0.01 || t.text == pageNo->text || t.text == QStringLiteral("操作员:张三") || t.y > 100)
            continue;
        if (t.text == QStringLiteral("名称") || t.text.startsWith(QStringLiteral("货品")))
            continue;
        ++lines;
        printed += t.text;
        EXPECT_GE(t.x, pageNoEnd) << t.text.toStdString();
        EXPECT_NEAR(t.x + printer.textWidth(t.text), 15 + 180 - 2, 0.01) << t.text.toStdString();
        lastBottom = std::max(lastBottom, t.y + 5);
    }
    EXPECT_EQ(printed, subtitle);
    EXPECT_GT(lines, 1);
    const auto *heading = printer.find(QStringLiteral("名称"));
    ASSERT_NE(heading, nullptr);
    EXPECT_GE(heading->y, lastBottom + 2);
}

TEST(ReportPageTexts, PageNumberAndOperator)
{
    EXPECT_EQ(pageNumberText(3), QStringLiteral("第 3 页"));
    EXPECT_EQ(operatorText(QStringLiteral("李四")), QStringLiteral("操作员:李四"));
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

TEST_F(PrintReportPages, NullValuesPrintAsEmptyCells)
{
    addRow(1, QStringLiteral("甲"), {}, QVariant());
    addRow(2, QStringLiteral("乙"), {}, 2.5);
    for (bool autoWidths : {false, true}) {
        printer = RecordingDevice();
        ui.clear();
        QVector<PrintColumn> cols{col(QStringLiteral("名称"), 30), col(QStringLiteral("金额"), 30, 1, QStringLiteral("#,##0.00")),
                                  col(QStringLiteral("说明"), 30)};
        ASSERT_TRUE(print(cols, autoWidths)) << qPrintable(ui.lastMessage());
        EXPECT_TRUE(ui.messages.isEmpty());
        EXPECT_NE(printer.find(QStringLiteral("2.50")), nullptr);
        EXPECT_NE(printer.find(QStringLiteral("甲")), nullptr);
        EXPECT_EQ(printer.textsOn(1).filter(QStringLiteral(".00")).size(), 0);
    }
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// A number reaches a cell as the text the old run time gives it: all its digits up to fifteen,
// never an exponent, and a floating sum that falls beside an amount of cents (0.1 + 0.2) as the
// amount it stands for; a format then works on that number.
struct NumberCell
{
    double amount;
    const char *format;
    const char *printed;
};

void PrintTo(const NumberCell &cell, std::ostream *os)
{
    *os << cell.printed;
}

class NumbersAsText : public ReportFixture, public ::testing::WithParamInterface<NumberCell>
{
};

TEST_P(NumbersAsText, PrintInFullAndMeasureAsPrinted)
{
    const NumberCell cell = GetParam();
    addRow(1, QStringLiteral("甲"), {}, cell.amount);
    const QString expected = QString::fromUtf8(cell.printed);
    for (bool autoWidths : {false, true}) {
        SCOPED_TRACE(autoWidths ? "automatic widths" : "given widths");
        printer = RecordingDevice();
        QVector<PrintColumn> cols{col(QStringLiteral("名称"), 30),
                                  col(QStringLiteral("金额"), 40, 1, QString::fromUtf8(cell.format))};
        ASSERT_TRUE(print(cols, autoWidths)) << qPrintable(ui.lastMessage());
        EXPECT_NE(printer.find(expected), nullptr) << printer.textsOn(1).join(QLatin1Char('|')).toStdString();
        if (autoWidths) {
            // A column is as wide as its heading (14 points bold) or its value as printed (12
            // points), whichever is wider, plus 2 mm; the panels share the spare width.
            RecordingDevice measure;
            measure.setFont({QStringLiteral("宋体"), 14, true});
            const double heading = measure.textWidth(QStringLiteral("名称"));   // as wide as 金额
            measure.setFont({QStringLiteral("宋体"), 12, false});
            const double text = std::max(heading, measure.textWidth(expected));
            const double S = heading + 2 + text + 2;
            const int n = int(180 / std::lround(S));
            EXPECT_NEAR(cols[1].Width, text + 2 + (180 - S * n) / (2 * n), 1e-4);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, NumbersAsText,
    ::testing::Values(NumberCell{1000000, "", "1000000"}, NumberCell{20000000, "", "20000000"},
                      NumberCell{0.0001, "", "0.0001"}, NumberCell{0.1 + 0.2, "", "0.3"},
                      NumberCell{2599.98 + 45.15 + 1000.01, "", "3645.14"},
                      NumberCell{12345678.5, "", "12345678.5"}, NumberCell{-100000, "", "-100000"},
                      NumberCell{100000, "0.00", "100000.00"}, NumberCell{0.1 + 0.2, "#,##0.0000", "0.3000"},
                      NumberCell{1000000, "Currency", "￥1,000,000.00"}));

} // namespace
} // namespace kv::test

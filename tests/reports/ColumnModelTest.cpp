// The print column model on the recording printer: lines, heights, printing ranges with a bottom
// limit and going on from where a print stopped.
#include "platform/print/RecordingDevice.h"
#include "reports/ActiveReport.h"
#include "reports/ReportError.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// At 12 points: Latin 2 mm, Chinese 4 mm, lines 5 mm high, line space 1 mm.
class ColumnModel : public ::testing::Test
{
protected:
    // Adds a left-aligned column to the shared set and fills it. A line of text gets the width
    // less 1 mm at each side, so the default 22 leaves 20 mm, room for five Chinese characters.
    // The reference must outlive later additions: tests keep one column while adding another.
    cColumn &column(const QString &value, double width = 22)
    {
        cColumn &c = cols.Add(QStringLiteral("名称"), {}, 0, {}, int(width));
        c.setValue(value);
        return c;
    }

    // Declared before cols, which keeps its address, so that it is destroyed after the columns.
    RecordingDevice printer;
    cColumns cols{&printer};
};

TEST_F(ColumnModel, AddStoresTrimmedCaptionAndFieldFollowsIt)
{
    cColumn &a = cols.Add(QStringLiteral("  货品编码 "), {}, 1, QStringLiteral(" 0.00 "), 30, true, QStringLiteral("1"));
    EXPECT_EQ(a.Caption(), QStringLiteral("货品编码"));
    // With no field given, the field takes the caption after trimming, not the padded text passed
    // in.
    EXPECT_EQ(a.DataField(), QStringLiteral("货品编码"));
    EXPECT_EQ(a.DataFormat(), QStringLiteral("0.00"));
    EXPECT_EQ(a.Alignment(), 1);
    EXPECT_DOUBLE_EQ(a.Width(), 30);
    EXPECT_TRUE(a.WordWrap());
    EXPECT_EQ(a.Tag, QStringLiteral("1"));
    cColumn &b = cols.Add(QStringLiteral("数量"), QStringLiteral("Qty"));
    EXPECT_EQ(b.DataField(), QStringLiteral("Qty"));
    EXPECT_EQ(cols.Count(), 2);
    // Positions count from 1, so with two columns both 0 and 3 are out of range.
    EXPECT_THROW(cols.Item(3), ReportError);
    EXPECT_THROW(cols.Item(0), ReportError);
    // Removal moves the later columns down by one; the reference a must not be used from here on.
    cols.Remove(1);
    EXPECT_EQ(cols.Item(1).Caption(), QStringLiteral("数量"));
}

TEST_F(ColumnModel, ValueIsFormattedForLinesButMeasuredRaw)
{
    cColumn &c = cols.Add(QStringLiteral("单价"), {}, 1, QStringLiteral("0.00"), 30);
    c.setValue(QStringLiteral("3"));
    EXPECT_EQ(c.Value(), QStringLiteral("3.00"));
    EXPECT_EQ(c.lines(), QStringList{QStringLiteral("3.00")});
    // Measuring the formatted "3.00" would give four characters, 8 mm.
    EXPECT_DOUBLE_EQ(c.FitSize(), 2);     // "3"
    EXPECT_DOUBLE_EQ(c.TextWidth(), 2);
}

TEST_F(ColumnModel, EachColumnOwnsItsFont)
{
    cColumn &a = column(QStringLiteral("甲"));
    cColumn &b = column(QStringLiteral("乙"));
    a.Font().size = 24;
    a.Font().bold = true;
    EXPECT_DOUBLE_EQ(b.Font().size, 12);
    EXPECT_FALSE(b.Font().bold);
    // The height follows the font as it is now, without setting the value again: 24 points is
    // twice 12, so the line grows from 5 to 10 mm.
    EXPECT_DOUBLE_EQ(a.TextHeight(), 10);
    EXPECT_DOUBLE_EQ(b.TextHeight(), 5);
}

TEST_F(ColumnModel, WidthBreaksTheTextAgainAndResetsActiveLine)
{
    cColumn &c = column(QStringLiteral("甲乙丙丁戊"), 18);   // 16 mm per line
    EXPECT_EQ(c.Count(), 2);
    c.PrintText(0, 0);
    // After a full print the active line is one past the last: 2 lines, so 3.
    EXPECT_EQ(c.ActiveLine(), 3);
    c.setWidth(14);                                        // 12 mm per line
    EXPECT_EQ(c.lines(), (QStringList{QStringLiteral("甲乙丙"), QStringLiteral("丁戊")}));
    // The old position means nothing once the text is broken anew, so it goes back to 0.
    EXPECT_EQ(c.ActiveLine(), 0);
}

TEST_F(ColumnModel, TextHeightOfRanges)
{
    cColumn &c = column(QStringLiteral("甲乙丙丁戊己庚辛壬癸"), 10);   // two per line: 5 lines
    ASSERT_EQ(c.Count(), 5);
    struct { int from, to; double height; } cases[] = {
        {1, 0, 5 * 5 + 4}, {0, 0, 29}, {2, 3, 11}, {3, 2, 11}, {4, 99, 11}, {6, 0, 0}, {5, 5, 5},
    };
    for (const auto &k : cases)
        EXPECT_DOUBLE_EQ(c.TextHeight(k.from, k.to), k.height) << k.from << "-" << k.to;
    EXPECT_DOUBLE_EQ(column(QString()).TextHeight(), 0);
    EXPECT_DOUBLE_EQ(cols.TextHeight(), 29);
}

TEST_F(ColumnModel, PrintTextPlacesLinesByAlignment)
{
    cColumn &c = column(QStringLiteral("ab"), 20);
    // "ab" is 4 mm wide in a 20 mm column starting at 10: left 10 + 1 = 11, right 25, centred 10 +
    // (20 - 4) / 2 = 18. Alignment 3 draws no text.
    struct { int alignment; double x; bool printed; } cases[] = {
        {0, 11, true}, {1, 10 + 20 - 4 - 1, true}, {2, 10 + 8, true}, {3, 0, false},
    };
    for (const auto &k : cases) {
        // The recorder keeps adding to its items, so the earlier cases would spoil the count.
        printer.items.clear();
        PrintTextOptions o;
        o.alignment = k.alignment;
        const double y = c.PrintText(10, 50, o);
        // The height is used up even when no text is drawn: 1 mm above, the 5 mm line, 1 mm below.
        EXPECT_DOUBLE_EQ(y, 50 + 1 + 5 + 1) << k.alignment;
        ASSERT_EQ(printer.texts().size(), k.printed ? 1 : 0) << k.alignment;
        if (k.printed) {
            EXPECT_DOUBLE_EQ(printer.texts()[0].x, k.x);
            EXPECT_DOUBLE_EQ(printer.texts()[0].y, 51);
        }
    }
}

TEST_F(ColumnModel, BottomReachedMidCellStopsAndTheRestResumes)
{
    cColumn &c = column(QStringLiteral("甲乙丙丁戊己庚辛"), 10);   // 4 lines of two
    PrintTextOptions first;
    first.bottom = 60;
    // Lines at 41, 47 and 53 fit (the third ends at 58); the fourth would end at 64.
    double y = c.PrintText(40, 40, first);
    EXPECT_DOUBLE_EQ(y, 60);
    // The first line not printed, which is what a continuation passes as fromLine.
    EXPECT_EQ(c.ActiveLine(), 4);
    EXPECT_EQ(printer.textsOn(1), (QStringList{QStringLiteral("甲乙"), QStringLiteral("丙丁"),
                                               QStringLiteral("戊己")}));

    PrintTextOptions rest;
    rest.fromLine = c.ActiveLine();
    y = c.PrintText(40, 100, rest);
    // The rest gets its own top and bottom margin: 100 + 1 + 5 + 1.
    EXPECT_DOUBLE_EQ(y, 107);
    EXPECT_EQ(c.ActiveLine(), 5);
    EXPECT_EQ(printer.texts().last().text, QStringLiteral("庚辛"));
    EXPECT_DOUBLE_EQ(printer.texts().last().y, 101);
}

TEST_F(ColumnModel, BottomWithinThreeMillimetresSnapsToIt)
{
    cColumn &c = column(QStringLiteral("甲"));
    PrintTextOptions o;
    o.bottom = 58;
    EXPECT_DOUBLE_EQ(c.PrintText(0, 50, o), 58);   // 57 is within 3 mm
    o.bottom = 70;
    // Here 57 lies 13 mm above the bottom, so the text's own end is returned.
    EXPECT_DOUBLE_EQ(c.PrintText(0, 50, o), 57);
}

TEST_F(ColumnModel, NothingFitsAboveTheBottom)
{
    cColumn &c = column(QStringLiteral("甲"));
    PrintTextOptions o;
    o.bottom = 53;
    // The line would run from 51 to 56, past 53. The bottom is returned and the active line stays
    // at 1, so that the whole cell can go on the next page.
    EXPECT_DOUBLE_EQ(c.PrintText(0, 50, o), 53);
    EXPECT_EQ(c.ActiveLine(), 1);
    EXPECT_TRUE(printer.texts().isEmpty());
}

TEST_F(ColumnModel, EmptyValuesAndEmptyRanges)
{
    cColumn &empty = column(QString());
    EXPECT_EQ(empty.Count(), 0);
    // With no line to print, just the top margin is added: 10 + 1. The active line still ends one
    // past the count, here 1.
    EXPECT_DOUBLE_EQ(empty.PrintText(0, 10), 11);
    EXPECT_EQ(empty.ActiveLine(), 1);

    cColumn &one = column(QStringLiteral("甲"));
    PrintTextOptions past;
    // Starting past the last line behaves like an empty cell and leaves the active line at 2, so a
    // finished column can be printed again beside unfinished ones.
    past.fromLine = 2;
    EXPECT_DOUBLE_EQ(one.PrintText(0, 10, past), 11);
    EXPECT_EQ(one.ActiveLine(), 2);
    EXPECT_TRUE(printer.texts().isEmpty());

    ActiveReport band(&printer);
    EXPECT_TRUE(band.AllPrinted());
    // A band without columns has no line count at all, yet counts as printed.
    EXPECT_FALSE(band.Lines().has_value());
    band.Columns().Add(QStringLiteral("a"), {}, 0, {}, 20).setValue(QStringLiteral("甲"));
    band.Columns().Add(QStringLiteral("b"), {}, 0, {}, 20);
    EXPECT_EQ(band.Lines(), 1);
    EXPECT_FALSE(band.AllPrinted());
    // Printing takes the active line of a to 2 and that of the empty b to 1, each one past its own
    // count.
    for (auto &col : band.Columns())
        col->PrintText(0, 0);
    EXPECT_TRUE(band.AllPrinted());
}

TEST_F(ColumnModel, RulesAndPrintingFontOverrides)
{
    cColumn &c = column(QStringLiteral("ab"), 20);
    PrintTextOptions o;
    o.hasLine = true;
    o.fontSize = 24;
    o.fontName = QStringLiteral("黑体");
    const double y = c.PrintText(10, 20, o);
    EXPECT_DOUBLE_EQ(y, 20 + 1 + 10 + 1);
    ASSERT_EQ(printer.texts().size(), 1);
    EXPECT_EQ(printer.texts()[0].font.name, QStringLiteral("黑体"));
    EXPECT_DOUBLE_EQ(printer.texts()[0].font.size, 24);
    const auto rules = printer.lines();
    // Three rules and none on top, in the order bottom, left, right; the checks below depend on
    // that order.
    ASSERT_EQ(rules.size(), 3);
    EXPECT_DOUBLE_EQ(rules[0].y, y);           // bottom
    EXPECT_DOUBLE_EQ(rules[0].x2, 30);
    EXPECT_DOUBLE_EQ(rules[1].y, 20);          // left from the given start
    EXPECT_DOUBLE_EQ(rules[2].x, 30);          // right

    printer.items.clear();
    // Takes x, y and a height, and draws left, right, bottom, an order unlike PrintText's. The
    // column's width gives the right edge, 5 + 20 = 25, and the height the lower one, 7 + 9 = 16.
    c.DrawLine(5, 7, 9);
    const auto box = printer.lines();
    ASSERT_EQ(box.size(), 3);
    EXPECT_EQ(QList<double>({box[0].x, box[0].y, box[0].x2, box[0].y2}), QList<double>({5, 7, 5, 16}));
    EXPECT_EQ(QList<double>({box[1].x, box[1].y, box[1].x2, box[1].y2}), QList<double>({25, 7, 25, 16}));
    EXPECT_EQ(QList<double>({box[2].x, box[2].y, box[2].x2, box[2].y2}), QList<double>({5, 16, 25, 16}));
}

TEST_F(ColumnModel, ColumnTooThinFailsTheAssignment)
{
    cColumn &c = cols.Add(QStringLiteral("名称"), {}, 0, {}, 5);   // 3 mm for a line
    // A Chinese character needs 4 mm. Text is broken when the value is set, so the error comes
    // here and not from Add or from printing.
    EXPECT_THROW(c.setValue(QStringLiteral("甲乙")), ReportError);
}

TEST_F(ColumnModel, ColumnsWithoutPrinterHoldSettingsOnly)
{
    cColumns settings;
    cColumn &c = settings.Add(QStringLiteral("名称"), {}, 2, {}, 1200, true, QStringLiteral("True"));
    c.setValue(QStringLiteral("甲乙丙"));
    // Without a printer there is nothing to measure with, so the value is kept but not broken into
    // lines; a count of 0 does not mean an empty value here.
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.Value(), QStringLiteral("甲乙丙"));
}

} // namespace
} // namespace kv

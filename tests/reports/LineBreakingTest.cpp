// Breaking cell texts into lines: every line fits the limit, Chinese and Latin text alike.
#include "reports/LineBreaking.h"
#include "reports/ReportError.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Latin characters 2 mm, other characters 4 mm, as the recording printer measures at 12 points.
double measure(QStringView s)
{
    // Widths simply add up, so the expected lines can be checked by hand: A4纸 is 2 + 2 + 4 = 8.
    double w = 0;
    for (QChar c : s)
        w += c.unicode() < 0x100 ? 2 : 4;
    return w;
}

// One row of the table; limit is in the millimetres that measure returns, and name also becomes
// part of the test's name, so it must stay unique.
struct BreakCase
{
    const char *name;
    QString text;
    double limit;
    QStringList lines;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BreakCase; without it a failing case would be shown as raw bytes.
void PrintTo(const BreakCase &c, std::ostream *os)
{
    *os << c.name;
}

class LineBreakingTable : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreakingTable, EveryLineFitsAndNothingIsLost)
{
    const BreakCase &c = GetParam();
    QStringList lines;
    BreakLines(c.text, c.limit, measure, lines);
    // Comparing the whole list catches lost, repeated and reordered text; the loop below then
    // holds the lines to the limit independently of the table.
    EXPECT_EQ(lines, c.lines);
    for (const QString &line : lines) {
        // A single character may exceed the limit: 甲 alone is 4 mm and is kept at a limit of 1.
        if (line.size() > 1) {
            EXPECT_LE(measure(line), c.limit) << qPrintable(line);
        }
    }
}

// Both sides of the limit are covered: abcde is exactly 10 mm and stays whole, while four Chinese
// characters need 16 mm, so at 15 the fourth moves down. Empty text gives no line at all, but a
// trailing break gives an empty last line.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineBreakingTable,
    ::testing::Values(
        BreakCase{"empty", QString(), 10, {}},
        BreakCase{"fits", QStringLiteral("abc"), 10, {QStringLiteral("abc")}},
        BreakCase{"exactly the limit", QStringLiteral("abcde"), 10, {QStringLiteral("abcde")}},
        // Each trial is measured: six Latin characters at 2 mm never share a 9 mm line.
        BreakCase{"latin over the limit", QStringLiteral("abcdefghij"), 9,
                  {QStringLiteral("abcd"), QStringLiteral("efgh"), QStringLiteral("ij")}},
        BreakCase{"chinese", QStringLiteral("甲乙丙丁戊己庚"), 12,
                  {QStringLiteral("甲乙丙"), QStringLiteral("丁戊己"), QStringLiteral("庚")}},
        BreakCase{"chinese one short of a line", QStringLiteral("甲乙丙丁"), 15,
                  {QStringLiteral("甲乙丙"), QStringLiteral("丁")}},
        BreakCase{"mixed", QStringLiteral("A4纸张ab"), 8,
                  {QStringLiteral("A4纸"), QStringLiteral("张ab")}},
        BreakCase{"a word longer than the width", QStringLiteral("internationalisation"), 10,
                  {QStringLiteral("inter"), QStringLiteral("natio"), QStringLiteral("nalis"),
                   QStringLiteral("ation")}},
        BreakCase{"width of one character", QStringLiteral("甲乙丙"), 4,
                  {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}},
        BreakCase{"paragraphs", QStringLiteral("ab\r\ncd"), 10, {QStringLiteral("ab"), QStringLiteral("cd")}},
        BreakCase{"empty paragraph between", QStringLiteral("ab\r\n\r\ncd"), 10,
                  {QStringLiteral("ab"), QString(), QStringLiteral("cd")}},
        BreakCase{"trailing break", QStringLiteral("ab\r\n"), 10, {QStringLiteral("ab"), QString()}},
        // A one-character paragraph is kept as it is, however narrow the column.
        BreakCase{"single wide character", QStringLiteral("甲"), 1, {QStringLiteral("甲")}}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so "exactly the limit" becomes
        // exactly_the_limit; names differing only in punctuation would collide.
        std::string n = info.param.name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(LineBreaking, ACharacterWiderThanTheColumnFailsAndKeepsTheLinesSoFar)
{
    QStringList lines;
    try {
        // At 3 mm each Latin letter takes its own line, since two need 4. 甲 needs 4 as well and is
        // not alone in its paragraph, so it fails after four lines are stored.
        BreakLines(QStringLiteral("ab\r\nab甲"), 3, measure, lines);
        FAIL() << "no failure";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.number(), ReportErr::ColumnTooThin);
        EXPECT_EQ(e.description(), QStringLiteral("Colum is thin even for a charactor!"));
        EXPECT_EQ(e.source(), QStringLiteral("Report"));
    }
    EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"),
                                  QStringLiteral("b")}));
}

TEST(LineBreaking, LongTextsAreMeasuredByHalvingNotCharacterByCharacter)
{
    int measured = 0;
    QStringList lines;
    const QString text(400, QChar(0x7532));   // 400 × 甲
    // Counts calls, not characters: 10 characters of 4 mm fill a line, giving 40 lines, and
    // measuring after each added character would take about 400 calls.
    BreakLines(text, 40, [&](QStringView s) { ++measured; return measure(s); }, lines);
    ASSERT_EQ(lines.size(), 40);
    EXPECT_LT(measured, 400);
}

} // namespace
} // namespace kv

// Cell texts holding characters outside the basic plane (rare Chinese characters of names, written
// as two UTF-16 units): a line never ends between the two halves of such a character.
#include "ReportFixture.h"

#include "reports/LineBreaking.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Latin characters 2 mm, any other UTF-16 unit 4 mm (so a character outside the basic plane 8 mm).
double measure(QStringView s)
{
    double w = 0;
    for (QChar c : s)
        w += c.unicode() < 0x100 ? 2 : 4;
    return w;
}

bool splitsACharacter(const QString &line)
{
    return !line.isEmpty() && (line.front().isLowSurrogate() || line.back().isHighSurrogate());
}

TEST(LineBreakingSurrogates, ALineEndsBeforeOrAfterAWholeCharacter)
{
    const QString rare = QString::fromUtf16(u"\U00020BB7");   // 𠮷, two UTF-16 units
    const struct
    {
        const char *name;
        QString text;
        double limit;
        QStringList lines;
    } cases[] = {
        // a (2) + 𠮷 (8) = 10; the next 𠮷 would make 18 > 16: the line ends after the first 𠮷.
        {"latin then rare", QStringLiteral("a") + rare + rare + rare, 16, {QStringLiteral("a") + rare, rare + rare}},
        {"rare then latin", rare + QStringLiteral("ab") + rare + QStringLiteral("c"), 14,
         {rare + QStringLiteral("ab"), rare + QStringLiteral("c")}},
        // One character alone in its paragraph is kept whatever its width, as any single character.
        {"one rare character", rare, 4, {rare}},
        {"rare in each paragraph", rare + QStringLiteral("\r\n") + QStringLiteral("x") + rare, 12,
         {rare, QStringLiteral("x") + rare}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        BreakLines(c.text, c.limit, measure, lines);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(lines.join(QString()), QString(c.text).remove(QStringLiteral("\r\n")));
        for (const QString &line : lines)
            EXPECT_FALSE(splitsACharacter(line)) << line.toStdString();
    }
}

using ReportSurrogates = ReportFixture;

TEST_F(ReportSurrogates, ANameWithARareCharacterPrintsWholeInANarrowColumn)
{
    // 扳手扳𠮷手: 4 + 4 + 4 + 8 + 4 = 24 mm in a 20 mm column (18 mm of text a line); the first
    // half of 𠮷 would still fit after 扳手扳, the whole character does not.
    const QString rare = QString::fromUtf16(u"\U00020BB7");
    const QString name = QStringLiteral("扳手扳") + rare + QStringLiteral("手");
    addRow(1, name);
    QVector<PrintColumn> cols{col(QStringLiteral("名称"), 20)};
    ASSERT_TRUE(print(cols));
    QStringList pieces;
    for (const auto &t : printer.texts())
        if (t.text.contains(QStringLiteral("扳")) || t.text.contains(rare.front()) || t.text.contains(rare.back()))
            pieces << t.text;
    EXPECT_EQ(pieces, (QStringList{QStringLiteral("扳手扳"), rare + QStringLiteral("手")}));
}

} // namespace
} // namespace kv::test

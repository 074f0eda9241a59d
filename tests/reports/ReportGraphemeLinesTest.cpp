// Cell texts whose characters, as the reader sees them, are made of several code points: flags,
// emoji with a skin tone, Chinese characters with the selector of a variant form, letters with an
// accent. A line ends before or after such a character, never inside it.
#include "reports/LineBreaking.h"

#include <QTextBoundaryFinder>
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

// Whether the line starts or ends inside a character as the reader sees it.
bool cutsACluster(const QString &text, qsizetype start, qsizetype end)
{
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    f.setPosition(start);
    const bool startOk = f.isAtBoundary();
    f.setPosition(end);
    return !startOk || !f.isAtBoundary();
}

TEST(ReportGraphemeLines, ALineEndsBetweenCharactersAsTheReaderSeesThem)
{
    const QString flag = QString::fromUtf16(u"\U0001F1E8\U0001F1F3");              // 🇨🇳, 16 mm
    const QString thumb = QString::fromUtf16(u"\U0001F44D\U0001F3FD");             // 👍🏽, 16 mm
    const QString variant = QString::fromUtf16(u"\u845B\U000E0100");               // 葛 and its variant selector, 12 mm
    const QString accented = QString::fromUtf16(u"e\u0301");                       // é written as e and accent, 6 mm
    const struct
    {
        const char *name;
        QString text;
        double limit;
        QStringList lines;
    } cases[] = {
        {"flags", flag + flag + flag, 24, {flag, flag, flag}},
        {"skin tones", thumb + QStringLiteral("ok") + thumb, 24, {thumb + QStringLiteral("ok"), thumb}},
        {"variant forms", variant + variant + QStringLiteral("公司"), 16, {variant, variant + QStringLiteral("公"), QStringLiteral("司")}},
        {"accents", accented + accented + accented, 10, {accented, accented, accented}},
        // A character wider than a whole line is cut between its code points rather than refused.
        {"wider than a line", QStringLiteral("a") + thumb, 10, {QStringLiteral("a"), QString::fromUtf16(u"\U0001F44D"),
                                                                 QString::fromUtf16(u"\U0001F3FD")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        BreakLines(c.text, c.limit, measure, lines);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(lines.join(QString()), c.text);
        qsizetype at = 0;
        for (const QString &line : lines) {
            EXPECT_LE(measure(line), c.limit) << line.toStdString();
            if (QString::fromLatin1(c.name) != QLatin1String("wider than a line")) {
                EXPECT_FALSE(cutsACluster(c.text, at, at + line.size())) << line.toStdString();
            }
            at += line.size();
        }
    }
}

} // namespace
} // namespace kv::test

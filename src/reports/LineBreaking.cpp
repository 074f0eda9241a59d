#include "reports/LineBreaking.h"

#include "reports/ReportError.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace kv {

namespace {

// Widths are sums of glyph advances; a text measured to fit exactly must not fail on rounding.
bool fits(double width, double limit)
{
    return width <= limit + 1e-6;
}

// The longest n in [1, rest) whose first n characters fit; 0 when not even one does. Widths grow
// with the length, so a binary search measures a handful of lengths instead of all of them.
qsizetype longestFit(QStringView rest, double limit, const std::function<double(QStringView)> &width)
{
    qsizetype lo = 0, hi = rest.size() - 1;
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (fits(width(rest.left(mid)), limit))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// A character outside the basic plane is two UTF-16 units; a line never ends between them.
bool isOneCharacter(QStringView text)
{
    return text.size() <= 1 || (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate());
}

qsizetype wholeCharacters(QStringView rest, qsizetype n)
{
    if (n > 0 && n < rest.size() && rest[n - 1].isHighSurrogate() && rest[n].isLowSurrogate())
        return n - 1;
    return n;
}

// A line ends between two characters as the reader sees them: not between a goods name's flag
// letters, an emoji and its skin tone, a Chinese character and the selector of its variant form,
// or a letter and its accent, each of which would print as two broken halves on two lines. Only a
// cluster wider than a whole line is cut, between code points.
qsizetype wholeClusters(QStringView rest, qsizetype n)
{
    if (n <= 0 || n >= rest.size())
        return n;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, rest.data(), rest.size());
    clusters.setPosition(n);
    if (clusters.isAtBoundary())
        return n;
    const qsizetype before = clusters.toPreviousBoundary();
    return before > 0 ? before : wholeCharacters(rest, n);
}

} // namespace

QStringList Paragraphs(const QString &text)
{
    // A carriage return and line feed ends a paragraph, and so does either of them alone: a cell
    // copied from a spreadsheet or typed in a box of several lines holds line feeds only, and a line
    // printed with its break inside runs into the next one while the row is as tall as both.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

void BreakLines(const QString &text, double limit,
                const std::function<double(QStringView)> &width, QStringList &lines)
{
    if (text.isEmpty())
        return;
    const QStringList paragraphs = Paragraphs(text);
    for (const QString &paragraph : paragraphs) {
        if (isOneCharacter(paragraph)) {
            lines.append(paragraph);
            continue;
        }
        QStringView rest(paragraph);
        while (!rest.isEmpty()) {
            if (fits(width(rest), limit)) {
                lines.append(rest.toString());
                break;
            }
            const qsizetype n = wholeClusters(rest, longestFit(rest, limit, width));
            if (n == 0)
                throw ReportError(ReportErr::ColumnTooThin,
                                  QStringLiteral("Colum is thin even for a charactor!"));
            lines.append(rest.left(n).toString());
            rest = rest.mid(n);
        }
    }
}

} // namespace kv

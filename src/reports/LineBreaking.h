#pragma once
// Breaking a cell's text into lines that fit its width.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

namespace kv {

// Appends to lines the lines of text that fit limit, in the units of width(). The text is split at
// every CR LF pair, and every CR or LF alone, into paragraphs (an empty text gives no line, an empty paragraph one empty
// line); each paragraph is cut between characters so that every line measures at most limit.
// A paragraph of one character is kept whatever its width. A character that alone is wider than
// limit in a longer paragraph raises ReportError(ColumnTooThin) with the lines so far appended.
// The text's paragraphs, split as BreakLines splits them.
QStringList Paragraphs(const QString &text);

void BreakLines(const QString &text, double limit,
                const std::function<double(QStringView)> &width, QStringList &lines);

} // namespace kv

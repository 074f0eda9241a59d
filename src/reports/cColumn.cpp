/*
 * Breaks the text of one report column into lines, then measures, prints and rules them on a
 * PrintDevice. Setting a value or a width formats and breaks the text anew, and the height and
 * print methods work on the stored lines, counted from 1. The printer's font is shared state, so
 * breaking, TextHeight and PrintText start by selecting the column's own font.
 */
#include "reports/cColumn.h"

#include "platform/Format.h"
#include "reports/LineBreaking.h"
#include "reports/ReportError.h"

#include <cmath>

namespace kv {

cColumn::cColumn(PrintDevice *printer) : m_printer(printer)
{
    if (m_printer)
        m_font = m_printer->font();
}

void cColumn::setCaption(const QString &caption)
{
    // The first caption that is not blank also names the data field when none is set.
    m_caption = caption.trimmed();
    if (m_dataField.isEmpty())
        m_dataField = m_caption;
}

void cColumn::setWidth(double width)
{
    m_width = width;
    // Breaks the kept value again for the new width, which also resets the active line to 0.
    setValue(m_value);
}

void cColumn::setFont(const PrintFont &font)
{
    m_font = font;
    applyFont();
}

QString cColumn::Value() const
{
    if (m_dataFormat.isEmpty())
        return m_value;
    return FormatValue(QVariant(m_value), m_dataFormat);
}

void cColumn::setValue(const QString &raw)
{
    m_value = raw;
    m_activeLine = 0;
    breakLines();
}

void cColumn::applyFont()
{
    if (m_printer)
        m_printer->setFont(m_font);
}

void cColumn::breakLines()
{
    m_lines.clear();
    if (!m_printer)
        return;
    applyFont();
    // Lines start 1 mm inside the left rule; keeping 1 mm before the right rule too means a width
    // fitted as the widest text plus 2 mm holds that text on one line.
    BreakLines(Value(), m_width - 2, [this](QStringView s) { return m_printer->textWidth(s.toString()); },
               m_lines);
}

QString cColumn::Lines(int index) const
{
    if (index < 1 || index > m_lines.size())
        throw ReportError(ReportErr::SubscriptOutOfRange, QStringLiteral("下标越界"));
    return m_lines.at(index - 1);
}

// Zero or negative bounds mean the first and last line, and reversed bounds are swapped. Spacing
// counts only between lines: two lines of height 4 with spacing 1 give 9, while PrintText also
// adds it above and below and moves down 11.
double cColumn::TextHeight(int fromLine, int toLine)
{
    const int count = Count();
    if (fromLine <= 0)
        fromLine = 1;
    if (toLine <= 0)
        toLine = count;
    if (count == 0 || fromLine > count)
        return 0;
    if (toLine > count)
        toLine = count;
    if (toLine < fromLine)
        std::swap(fromLine, toLine);
    applyFont();
    double h = 0;
    for (int i = fromLine; i <= toLine; ++i)
        h += m_printer->textHeight(m_lines.at(i - 1));
    return h + m_lineSpace * (toLine - fromLine);
}

double cColumn::PrintText(double x0, double y0, const PrintTextOptions &o)
{
    applyFont();
    if (o.value)
        setValue(*o.value);
    if (!o.fontName.isEmpty() || o.fontSize) {
        PrintFont f = m_printer->font();
        if (!o.fontName.isEmpty())
            f.name = o.fontName;
        if (o.fontSize)
            f.size = *o.fontSize;
        // Set after setValue, because breaking the lines selects the column's own font again.
        m_printer->setFont(f);
    }
    const int alignment = o.alignment.value_or(m_alignment);
    const double space = o.lineSpace.value_or(m_lineSpace);
    const double bottom = o.bottom.value_or(10000);
    const int count = Count();
    const int from = std::max(1, o.fromLine);
    const int to = (o.toLine == 0 || o.toLine > count) ? count : o.toLine;

    double y = y0 + space;
    int i = from;
    for (; i <= to; ++i) {
        const QString &line = m_lines.at(i - 1);
        const double h = m_printer->textHeight(line);
        if (y + h > bottom) {
            // A line that would cross the bottom is left unprinted, and the cell is closed exactly
            // at the bottom.
            y = bottom;
            break;
        }
        double x = 0;
        bool shown = true;
        switch (alignment) {
        case 0: x = x0 + 1; break;
        case 1: x = x0 + m_width - m_printer->textWidth(line) - 1; break;
        case 2: x = x0 + (m_width - m_printer->textWidth(line)) / 2; break;
        // Any other alignment prints nothing, yet the line still takes up its height.
        default: shown = false; break;
        }
        if (shown && !line.isEmpty())
            m_printer->drawText(x, y, line);
        y += h + space;
    }
    if (o.hasLine) {
        m_printer->drawLine(x0, y, x0 + m_width, y);
        m_printer->drawLine(x0, y0, x0, y);
        m_printer->drawLine(x0 + m_width, y0, x0 + m_width, y);
    }
    // An end within 3 of the given bottom is returned as the bottom: 98 becomes 100 for a bottom
    // of 100.
    if (o.bottom && std::abs(y - *o.bottom) <= 3)
        y = *o.bottom;
    // The first line not printed, or one past the last when all fitted, so a caller can continue
    // from it.
    m_activeLine = i;
    return y;
}

void cColumn::DrawLine(double x0, double y0, double height)
{
    // The top stays open, as in PrintText's own rules.
    m_printer->drawLine(x0, y0, x0, y0 + height);
    m_printer->drawLine(x0 + m_width, y0, x0 + m_width, y0 + height);
    m_printer->drawLine(x0, y0 + height, x0 + m_width, y0 + height);
}

double cColumn::TextWidth()
{
    applyFont();
    return m_printer->textWidth(m_value);
}

double cColumn::LineHeight()
{
    return m_printer->textHeight(QStringLiteral("Ap"));
}

} // namespace kv

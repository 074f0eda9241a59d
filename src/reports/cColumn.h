#pragma once
// One printed column of a tabular report: caption, field, width (millimetres), alignment, format,
// font, and the current cell text broken into lines of that width. It prints a range of its lines
// and remembers the first line it did not print, so a cell cut by the foot of a page goes on at the
// top of the next panel. A column made without a printer only holds settings (the column dialogs).
#include "platform/print/PrintDevice.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kv {

// The optional arguments of cColumn::PrintText; an empty one takes the column's own value.
struct PrintTextOptions
{
    std::optional<QString> value;       // assigned (and broken into lines) before printing
    std::optional<int> alignment;
    int fromLine = 1;
    int toLine = 0;                     // 0: the last line
    std::optional<double> bottom;       // no line crosses it; 10000 when not given
    QString fontName;                   // prints (not breaks) in this face
    std::optional<double> fontSize;     // prints (not breaks) at this size
    std::optional<double> lineSpace;
    bool hasLine = false;               // rules the cell's left, right and bottom
};

class cColumn
{
public:
    explicit cColumn(PrintDevice *printer = nullptr);

    QString Tag;   // free for the owner (the column dialogs keep the visibility flag there)

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);          // trimmed; also the DataField while that is empty
    QString DataField() const { return m_dataField; }
    void setDataField(const QString &field) { m_dataField = field.trimmed(); }
    int Alignment() const { return m_alignment; }     // 0 left, 1 right, 2 centred
    void setAlignment(int alignment) { m_alignment = alignment; }
    double Width() const { return m_width; }
    void setWidth(double width);                      // breaks the text again; ActiveLine 0
    double Height() const { return m_height; }
    void setHeight(double height) { m_height = height; }
    QString DataFormat() const { return m_dataFormat; }
    void setDataFormat(const QString &format) { m_dataFormat = format.trimmed(); }
    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap) { m_wordWrap = wrap; }
    double LineSpace() const { return m_lineSpace; }
    void setLineSpace(double space) { m_lineSpace = space; }
    PrintFont &Font() { return m_font; }              // size and bold may be changed in place
    const PrintFont &Font() const { return m_font; }
    void setFont(const PrintFont &font);

    // The displayed value: the raw text formatted with DataFormat (raw when there is none).
    QString Value() const;
    QString rawValue() const { return m_value; }
    // Stores the raw text and breaks the displayed value into lines; ActiveLine 0. Raises
    // ReportError(ColumnTooThin) when the width cannot hold a character of it.
    void setValue(const QString &raw);

    int Count() const { return int(m_lines.size()); }
    QString Lines(int index) const;                    // 1-based; ReportError(9) outside
    const QStringList &lines() const { return m_lines; }
    int ActiveLine() const { return m_activeLine; }

    // Printed height of lines fromLine..toLine (1-based, 0 or less: the first / the last) with the
    // line spaces between them.
    double TextHeight(int fromLine = 1, int toLine = 0);
    // Prints lines at (x0, y0) and returns the position below the last one printed: the range
    // starts one line space below y0 and each line is followed by one; a line that would cross
    // the bottom is not printed, the result is then the bottom, and ActiveLine is that line.
    double PrintText(double x0, double y0, const PrintTextOptions &options = {});
    // Left, right and bottom rules of the cell (x0, y0, Width, height); no top rule.
    void DrawLine(double x0, double y0, double height);
    // Printed width of the raw value in the column's font.
    double TextWidth();
    double FitSize() { return TextWidth(); }
    // Printed height of "Ap" in the printer's current font.
    double LineHeight();

private:
    void applyFont();
    void breakLines();

    PrintDevice *m_printer;
    QString m_caption, m_dataField, m_dataFormat, m_value;
    int m_alignment = 0;
    double m_width = 0, m_height = 0, m_lineSpace = 1.0;
    bool m_wordWrap = false;
    PrintFont m_font;
    QStringList m_lines;
    int m_activeLine = 0;
};

} // namespace kv

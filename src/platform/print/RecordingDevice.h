#pragma once
// A print device for tests: it keeps every string and line with its page and position, and measures
// with fixed metrics so that layouts can be worked out by hand. At 12 points a character below
// U+0100 is 2 mm wide and any other character 4 mm; a line is 5 mm high; both scale with the size.
#include "platform/print/PrintDevice.h"

#include <QList>
#include <QStringList>

namespace kv {

class RecordingDevice : public PrintDevice
{
public:
    struct Item
    {
        enum Kind { Text, Line } kind;
        int page;                // 1-based
        double x, y, x2, y2;     // a text's top left corner; a line's two ends
        QString text;
        PrintFont font;
        int lineWidth;
        int orientation;
        QSizeF paper;            // the sheet as it lay when the item was drawn
        bool dashed = false;
    };

    // The sheet in portrait, millimetres (A4 by default).
    explicit RecordingDevice(QSizeF portraitPaper = QSizeF(210, 297));

    QSizeF paperSize() const override;
    int orientation() const override { return m_orientation; }
    void setOrientation(int orientation) override;
    void setPaperSize(const QSizeF &portraitMm) override;
    PrintFont font() const override { return m_font; }
    void setFont(const PrintFont &font) override { m_font = font; }
    double textWidth(const QString &text) override;
    double textHeight(const QString &text) override;
    void drawText(double x, double y, const QString &text) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void setLineWidth(int dots) override { m_lineWidth = dots; }
    void newPage() override;
    void endDoc() override;
    void abortDoc() override;

    // The fixed metrics, also for tests that compute expected positions.
    static double charWidth(QChar c, double size);
    static double lineHeight(double size) { return size * 5.0 / 12.0; }

    QList<Item> items;           // what the current document holds
    int pages = 0;               // pages of the current document that were started
    int ended = 0;               // documents ended
    int aborted = 0;             // documents thrown away
    int measurements = 0;        // texts measured

    QList<Item> texts(int page = 0) const;    // page 0: every page
    QStringList textsOn(int page) const;
    QList<Item> lines(int page = 0) const;
    // The first text item equal to text, or nullptr.
    const Item *find(const QString &text) const;

private:
    void touchPage();

    QSizeF m_paper;
    int m_orientation = kPortrait;
    PrintFont m_font;
    int m_lineWidth = 1;
    bool m_pageOpen = false;
};

} // namespace kv

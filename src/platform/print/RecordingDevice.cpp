/*
 * Takes the place of a printer by appending drawn texts and lines to a list and measuring with
 * fixed arithmetic. Drawing goes through touchPage, which opens and counts a page at its first
 * item; newPage closes it, and the next call that draws opens the following one. endDoc leaves the
 * items for inspection, while abortDoc discards them and starts the page count again.
 */
#include "platform/print/RecordingDevice.h"

namespace kv {

RecordingDevice::RecordingDevice(QSizeF portraitPaper) : m_paper(portraitPaper) {}

QSizeF RecordingDevice::paperSize() const
{
    // The sheet is stored in portrait and turned on request: 210 x 297 reads as 297 x 210 in
    // landscape.
    return m_orientation == kLandscape ? m_paper.transposed() : m_paper;
}

void RecordingDevice::setOrientation(int orientation)
{
    if (orientation != kPortrait && orientation != kLandscape)
        throw PrintDeviceError(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    m_orientation = orientation;
}

void RecordingDevice::setPaperSize(const QSizeF &portraitMm)
{
    // The negated test refuses a NaN side as well as zero and negative ones.
    if (!(portraitMm.width() > 0 && portraitMm.height() > 0))
        throw PrintDeviceError(kInvalidPropertyValue, QStringLiteral("无效的属性值"));
    m_paper = portraitMm;
}

double RecordingDevice::charWidth(QChar c, double size)
{
    // At size 9 a Latin letter is 2 * 9 / 12 = 1.5 mm wide and a Chinese character 3 mm.
    return (c.unicode() < 0x100 ? 2.0 : 4.0) * size / 12.0;
}

double RecordingDevice::textWidth(const QString &text)
{
    ++measurements;
    double w = 0;
    for (QChar c : text)
        w += charWidth(c, m_font.size);
    return w;
}

double RecordingDevice::textHeight(const QString &text)
{
    ++measurements;
    // At size 12, two line breaks make three lines, 15 mm; an empty text still takes one line of 5
    // mm.
    return lineHeight(m_font.size) * qMax<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
}

void RecordingDevice::touchPage()
{
    if (!m_pageOpen) {
        m_pageOpen = true;
        ++pages;
    }
}

void RecordingDevice::drawText(double x, double y, const QString &text)
{
    touchPage();
    items.append({Item::Text, pages, x, y, x, y, text, m_font, m_lineWidth, m_orientation, paperSize()});
}

void RecordingDevice::drawLine(double x1, double y1, double x2, double y2)
{
    touchPage();
    items.append({Item::Line, pages, x1, y1, x2, y2, QString(), m_font, m_lineWidth, m_orientation, paperSize(), m_dashed});
}

void RecordingDevice::newPage()
{
    // Opening the page first makes a blank one count: two calls in a row on a new device give two
    // pages.
    touchPage();
    m_pageOpen = false;
}

void RecordingDevice::endDoc()
{
    ++ended;
    m_pageOpen = false;
}

void RecordingDevice::abortDoc()
{
    ++aborted;
    items.clear();
    pages = 0;
    m_pageOpen = false;
}

QList<RecordingDevice::Item> RecordingDevice::texts(int page) const
{
    QList<Item> out;
    for (const Item &i : items)
        if (i.kind == Item::Text && (page == 0 || i.page == page))
            out.append(i);
    return out;
}

QStringList RecordingDevice::textsOn(int page) const
{
    QStringList out;
    for (const Item &i : texts(page))
        out.append(i.text);
    return out;
}

QList<RecordingDevice::Item> RecordingDevice::lines(int page) const
{
    QList<Item> out;
    for (const Item &i : items)
        if (i.kind == Item::Line && (page == 0 || i.page == page))
            out.append(i);
    return out;
}

// The pointer aims into items, so it must not be used after another item is drawn or the document
// is aborted.
const RecordingDevice::Item *RecordingDevice::find(const QString &text) const
{
    for (const Item &i : items)
        if (i.kind == Item::Text && i.text == text)
            return &i;
    return nullptr;
}

} // namespace kv

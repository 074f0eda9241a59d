#include "platform/ui/StatusPanel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLine>

#include <cmath>

namespace kv {

StatusPanel::StatusPanel(QWidget *parent) : QFrame(parent)
{
    // A panel that paints its own background is repainted alone when its text changes; otherwise
    // the status bar and the main window under it are painted again first.
    setAutoFillBackground(true);
}

void StatusPanel::setText(const QString &text)
{
    if (text == m_text)
        return;
    const QSize before = sizeHint();
    m_text = text;
    m_layout.reset();
    // Read out by screen readers as a label's text is.
    setAccessibleName(text);
    if (sizeHint() != before)
        updateGeometry();
    update();
}

void StatusPanel::showAtOnce(const QString &text)
{
    setText(text);
    repaint();
}

// Lines are laid out as a label lays out its plain text: no wrapping, a line break starts a new line
// placed on a whole pixel, the font's leading between lines.
const QTextLayout &StatusPanel::laidOutText() const
{
    if (m_layout)
        return *m_layout;
    QString shown = m_text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout = std::make_unique<QTextLayout>(shown, font(), this);
    m_layout->setCacheEnabled(true);
    const qreal leading = QFontMetricsF(font(), this).leading();
    qreal height = -leading;
    qreal width = 0;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(0x01000000);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();   // unrounded, as the label's text is placed
        width = std::max(width, line.naturalTextWidth());
    }
    m_layout->endLayout();
    m_laidOutSize = QSizeF(width, std::max<qreal>(height, 0));
    return *m_layout;
}

QSize StatusPanel::textSize() const
{
    // Measured without the vertical centring, as a label measures it (centring rounds).
    if (m_text.isEmpty())
        return {0, fontMetrics().height()};
    laidOutText();
    return QRectF(QPointF(), m_laidOutSize).toAlignedRect().size();
}

QSize StatusPanel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return textSize().grownBy(margins);
}

QSize StatusPanel::minimumSizeHint() const
{
    return sizeHint();
}

void StatusPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_layout.reset();
    QFrame::changeEvent(event);
}

void StatusPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_text.isEmpty())
        return;
    // As the style draws a label's text: in the text colour, centred upright, cut at the panel's edge.
    const QTextLayout &layout = laidOutText();
    const QRect area = contentsRect();
    QPainter painter(this);
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    painter.setClipRect(area, Qt::IntersectClip);
    const qreal top = area.y() + (area.height() - m_laidOutSize.height()) / 2;
    layout.draw(&painter, QPointF(area.x(), top));
}

} // namespace kv

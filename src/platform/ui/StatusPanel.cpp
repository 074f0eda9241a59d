#include "platform/ui/StatusPanel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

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
    m_textSize.reset();
    // Read out by screen readers as a label's text is.
    setAccessibleName(text);
    if (sizeHint() != before)
        updateGeometry();
    update();
}

QSize StatusPanel::textSize() const
{
    // Measured without the vertical centring, as a label measures it (centring rounds).
    if (!m_textSize)
        m_textSize = fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, m_text).size();
    return *m_textSize;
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
        m_textSize.reset();
    QFrame::changeEvent(event);
}

void StatusPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), kAlignment, palette(), isEnabled(), m_text, foregroundRole());
}

} // namespace kv

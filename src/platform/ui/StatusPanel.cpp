#include "platform/ui/StatusPanel.h"

#include <QPainter>
#include <QStyle>

namespace kv {

StatusPanel::StatusPanel(QWidget *parent) : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void StatusPanel::setText(const QString &text)
{
    if (text == m_text)
        return;
    const QSize before = sizeHint();
    m_text = text;
    if (sizeHint() != before)
        updateGeometry();
    update();
}

QSize StatusPanel::sizeHint() const
{
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), kAlignment, m_text);
    const QMargins margins = contentsMargins();
    return {bounds.width() + margins.left() + margins.right(), bounds.height() + margins.top() + margins.bottom()};
}

QSize StatusPanel::minimumSizeHint() const
{
    return sizeHint();
}

void StatusPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), kAlignment, palette(), isEnabled(), m_text, foregroundRole());
}

} // namespace kv

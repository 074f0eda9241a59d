#include "users/ui/KeyPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace kv {

QPixmap keyPicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    const QColor brass(0xC8, 0x9B, 0x2C);
    p.setPen(QPen(brass.darker(160), 1.2));
    p.setBrush(brass);
    // The bow: a ring with a hole.
    QPainterPath bow;
    bow.addEllipse(QPointF(10, 12), 8, 8);
    bow.addEllipse(QPointF(8.5, 10.5), 2.6, 2.6);
    p.drawPath(bow);
    // The shaft with its bit, running down to the right.
    p.translate(16, 18);
    p.rotate(40);
    p.drawRect(QRectF(0, -2, 16, 4));
    p.drawRect(QRectF(10, 2, 2.5, 4));
    p.drawRect(QRectF(13.5, 2, 2.5, 5));
    return pixmap;
}

} // namespace kv

/*
 * Draws a key icon in code and assembles the widgets of the dialogs that show it. separatorLine
 * and passwordBox each make one named widget, which a caller can pass on or place among its
 * fields. layOutKeyDialog then adds the picture and arranges everything in one vertical layout.
 */
#include "users/ui/KeyPicture.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kv {

QPixmap keyPicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes below use a 32-unit grid; dividing by 32.0 keeps fractions, so size 48 scales by
    // 1.5.
    p.scale(size / 32.0, size / 32.0);
    const QColor brass(0xC8, 0x9B, 0x2C);
    p.setPen(QPen(brass.darker(160), 1.2));
    p.setBrush(brass);
    // The bow: a ring with a hole.
    QPainterPath bow;
    bow.addEllipse(QPointF(10, 12), 8, 8);
    // This ellipse lies inside the first, and the path's default odd-even fill leaves it
    // unpainted.
    bow.addEllipse(QPointF(8.5, 10.5), 2.6, 2.6);
    p.drawPath(bow);
    // The shaft with its bit, running down to the right.
    p.translate(16, 18);
    // Rotating after the translation turns the shaft about (16, 18), clockwise because y grows
    // downwards.
    p.rotate(40);
    p.drawRect(QRectF(0, -2, 16, 4));
    p.drawRect(QRectF(10, 2, 2.5, 4));
    p.drawRect(QRectF(13.5, 2, 2.5, 5));
    return pixmap;
}

void layOutKeyDialog(QDialog *dialog, QLayout *fields, QWidget *upperLine, QWidget *lowerLine, QWidget *ok,
                     QWidget *cancel)
{
    auto *imgKey = new QLabel(dialog);
    imgKey->setObjectName(QStringLiteral("imgKey"));
    imgKey->setPixmap(keyPicture(32));
    imgKey->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto *top = new QHBoxLayout;
    top->addWidget(imgKey);
    top->addLayout(fields, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addWidget(upperLine);
    lines->addWidget(lowerLine);

    // Constructed on the dialog, this layout makes the widgets of the nested layouts the dialog's
    // children.
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(top);
    layout->addLayout(lines);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QFrame *separatorLine(const QString &name, QWidget *parent, QFrame::Shadow shadow)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(shadow);
    return line;
}

QLineEdit *passwordBox(const QString &name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    return box;
}

} // namespace kv

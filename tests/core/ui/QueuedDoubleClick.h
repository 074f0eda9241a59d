#pragma once
// A double click on a button as the window system hands it on: the four mouse events wait in the
// queue and arrive whenever the program next lets events run, the second click possibly while the
// program is still busy with the first. As from the window system, a click that arrives while a
// modal window other than the button's own is up is dropped.
#include <QApplication>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

namespace kv::test {

class ModalBlocking : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto *widget = qobject_cast<QWidget *>(watched);
            QWidget *modal = QApplication::activeModalWidget();
            return widget && modal && modal != widget->window();
        }
        default:
            return false;
        }
    }
};

inline void doubleClickQueued(QWidget *button)
{
    if (!button->findChild<ModalBlocking *>(QString(), Qt::FindDirectChildrenOnly))
        button->installEventFilter(new ModalBlocking(button));
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    const struct
    {
        QEvent::Type type;
        Qt::MouseButtons held;
    } steps[] = {{QEvent::MouseButtonPress, Qt::LeftButton},
                 {QEvent::MouseButtonRelease, Qt::NoButton},
                 {QEvent::MouseButtonDblClick, Qt::LeftButton},
                 {QEvent::MouseButtonRelease, Qt::NoButton}};
    for (const auto &s : steps)
        QCoreApplication::postEvent(button, new QMouseEvent(s.type, at, global, Qt::LeftButton, s.held, Qt::NoModifier));
}

} // namespace kv::test

#include "core/ui/WholeOnScreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kv {

namespace {

int within(int start, int length, int areaStart, int areaLength)
{
    // The far edge first, then the near one: a window longer than the area keeps its near edge,
    // where its title bar and its first controls are, in sight.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

void moveOnScreen(QWidget *window)
{
    const QRect frame = window->frameGeometry();
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (area.contains(frame))
        return;
    window->move(within(frame.left(), frame.width(), area.left(), area.width()),
                 within(frame.top(), frame.height(), area.top(), area.height()));
}

// The frame round a window is known only once the window is on the screen: the place is checked
// again then, with the frame's true size.
class CheckWhenShown : public QObject
{
public:
    explicit CheckWhenShown(QWidget *window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            watched->removeEventFilter(this);
            moveOnScreen(static_cast<QWidget *>(watched));
            deleteLater();
        }
        return false;
    }
};

} // namespace

void KeepWholeOnScreen(QWidget *window)
{
    if (!window)
        return;
    moveOnScreen(window);
    if (!window->isVisible())
        new CheckWhenShown(window);
}

} // namespace kv

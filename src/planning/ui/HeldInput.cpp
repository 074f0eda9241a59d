#include "planning/ui/HeldInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace kv {

HeldInput::HeldInput(QWidget *window) : m_window(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

HeldInput::~HeldInput()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool HeldInput::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // isAncestorOf stops at a window's border: a box or dialog opened over the window is its own.
    if (widget != m_window && !m_window->isAncestorOf(widget))
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken by the widget, so that no accelerator of the window fires; the key itself is held below.
        event->accept();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    case QEvent::Close:
        // The title bar's close box; the program's own closing is no user's and goes through.
        if (event->spontaneous() && widget == m_window) {
            event->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace kv

#pragma once
// Drives a modal dialog from inside its own event loop: waits until a window of the wanted class is
// the active modal window, then runs the test's actions on it.
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include "support/ui/WhenModal.h"
#include <functional>
#include <memory>

namespace kv::test {

namespace detail {
template<class Dialog>
void pollForModal(std::function<void(Dialog *)> actions, QDeadlineTimer deadline, int delayMs)
{
    QTimer::singleShot(delayMs, pendingModalAnswers(), [actions, deadline] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            actions(dialog);
            return;
        }
        if (!deadline.hasExpired())
            pollForModal<Dialog>(actions, deadline, 10);
    });
}
} // namespace detail

template<class Dialog>
void onModal(std::function<void(Dialog *)> actions)
{
    // Waits by the clock rather than for a number of tries: under load a dialog may come late.
    detail::pollForModal<Dialog>(std::move(actions), QDeadlineTimer(20000), 0);
}

// Makes a shown window the active one, so focus moves as it would for a user.
inline void activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

} // namespace kv::test

#pragma once
// Drives a modal dialog from inside its own event loop: waits until a window of the wanted class is
// the active modal window, then runs the test's actions on it.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace kv::test {

template<class Dialog>
void onModal(std::function<void(Dialog *)> actions, int attemptsLeft = 500)
{
    QTimer::singleShot(attemptsLeft == 500 ? 0 : 10, qApp, [actions, attemptsLeft] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            actions(dialog);
            return;
        }
        if (attemptsLeft > 0)
            onModal<Dialog>(actions, attemptsLeft - 1);
    });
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

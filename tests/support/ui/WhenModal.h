#pragma once
// Drives a modal dialog from inside its own event loop, as a user would once it is on the screen.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace kv::test {

// Runs act (taking a D &) on the next visible modal window of type D; QWidget stands for any.
template<typename D, typename F>
void whenModal(F act, int intervalMs = 5)
{
    auto *timer = new QTimer;
    timer->setInterval(intervalMs);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget()); d && d->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(*d);
        }
    });
    timer->start();
}

} // namespace kv::test

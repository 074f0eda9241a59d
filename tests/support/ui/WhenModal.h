#pragma once
// Drives a modal dialog from inside its own event loop, as a user would once it is on the screen.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace kv::test {

// The answers waiting for modal dialogs belong to the test that set them up: an answer a test left
// unused must not answer a dialog of the next test in the same process (a login with another
// password, a file dialog) nor reach the finished test's objects. The test programs' main drops
// them at the end of every test.
inline QObject *&pendingModalAnswersHolder()
{
    static QObject *holder = nullptr;
    return holder;
}
inline QObject *pendingModalAnswers()
{
    QObject *&holder = pendingModalAnswersHolder();
    if (!holder)
        holder = new QObject;
    return holder;
}
inline void dropPendingModalAnswers()
{
    QObject *&holder = pendingModalAnswersHolder();
    delete holder;
    holder = nullptr;
}

// Runs act (taking a D &) on the next visible modal window of type D; QWidget stands for any.
template<typename D, typename F>
void whenModal(F act, int intervalMs = 5)
{
    auto *timer = new QTimer(pendingModalAnswers());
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

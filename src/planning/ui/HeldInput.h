#pragma once
// Keeps the user's clicks and keys away from one window while it does work that lets the event loop
// run (a report turning from tab to tab, a print): the screen stays alive, but what the user does
// meanwhile must not change what the work is reading, start it a second time or close the window
// under it. Message boxes and other windows that the work opens stay usable; so does every other
// window of the program that the window's modality leaves reachable.
#include <QObject>
#include <QPointer>

class QWidget;

namespace kv {

class HeldInput : public QObject
{
public:
    explicit HeldInput(QWidget *window);
    ~HeldInput() override;
    HeldInput(const HeldInput &) = delete;
    HeldInput &operator=(const HeldInput &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace kv

#pragma once
// Walks the focus with Tab as a user does and names the controls it stood on.
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace kv::test {

// Presses Tab `presses` times from the control that has the focus; gives the object name of each
// control the focus stood on, the first and the last included (an empty name where nothing had it).
inline QStringList tabWalk(int presses)
{
    const auto focusName = [] {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    };
    QStringList walked{focusName()};
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        walked << focusName();
    }
    return walked;
}

} // namespace kv::test

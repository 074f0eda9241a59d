#pragma once
// Types a text as a user does: Latin characters from the keyboard, Chinese through the input method.
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

namespace kv::test {

inline void typeText(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(target, QString(c));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(target, &commit);
        }
    }
}

} // namespace kv::test

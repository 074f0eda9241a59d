#pragma once
// Types over the text of a box in the query windows as a user does: the box given the focus, all its
// text selected with Ctrl+A, the new text typed (Chinese through the input method), and an empty text
// left by the Delete key.
#include "../support/ui/Typing.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace kv::test {

template<class Box> inline void retypeAll(Box *box, const QString &text)
{
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->isVisible()) << box->objectName().toStdString() << " is not on screen";
    ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString() << " is disabled";
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        typeText(box, text);
}

inline void retypeLine(QLineEdit *box, const QString &text)
{
    ASSERT_NO_FATAL_FAILURE(retypeAll(box, text));
    ASSERT_EQ(box->text(), text) << box->objectName().toStdString();
}

inline void retypeText(QPlainTextEdit *box, const QString &text)
{
    ASSERT_NO_FATAL_FAILURE(retypeAll(box, text));
    ASSERT_EQ(box->toPlainText(), text) << box->objectName().toStdString();
}

} // namespace kv::test

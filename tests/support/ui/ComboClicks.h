#pragma once
// Chooses an entry of a combo box as the mouse does: the list opened, the entry clicked. A window may
// refuse the choice and put the box back (taken false): then only the list's closing is checked.
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

namespace kv::test {

inline void clickComboEntry(QComboBox *combo, const QString &text, bool taken = true)
{
    const int at = combo->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    view->scrollTo(view->model()->index(at, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(at, 0)).center());
    if (taken) {
        ASSERT_EQ(combo->currentText(), text);
    }
    EXPECT_FALSE(view->isVisible());
}

} // namespace kv::test

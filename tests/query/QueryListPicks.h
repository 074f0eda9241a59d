#pragma once
// Chooses an entry of a combo box in the query windows as a user does: the box has to be on screen
// and enabled, its list is opened with a click on the box's arrow, the entry has to be shown in the
// opened list, and it is clicked there. A choice the window refuses puts the box back (taken false):
// then only the list's closing is checked.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QListView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <gtest/gtest.h>

namespace kv::test {

// Where a click opens the box's list: the arrow (an editable box takes a click on its text as a
// click into its line, not as one that opens the list).
inline QPoint comboArrowPoint(QComboBox *combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
    return arrow.isValid() && !arrow.isEmpty() ? arrow.center() : QPoint(combo->width() - 4, combo->height() / 2);
}

inline void pickInList(QComboBox *combo, const QString &text, bool taken = true)
{
    ASSERT_TRUE(combo);
    const std::string name = combo->objectName().toStdString();
    ASSERT_TRUE(combo->isVisible()) << name << " is not on screen";
    ASSERT_TRUE(combo->isEnabled()) << name << " is disabled";
    const int at = combo->findText(text, Qt::MatchExactly);
    ASSERT_GE(at, 0) << name << " does not list " << text.toStdString();
    QAbstractItemView *view = combo->view();
    QTest::mouseClick(combo, Qt::LeftButton, {}, comboArrowPoint(combo));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 2000)) << name << ": the click opened no list";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // The opened list lays its entries out once the events are handled, as on screen before a hand
    // reaches it.
    QCoreApplication::processEvents();
    if (auto *list = qobject_cast<QListView *>(view)) {
        ASSERT_FALSE(list->isRowHidden(at)) << name << " hides " << text.toStdString();
    }
    const QModelIndex entry = view->model()->index(at, combo->modelColumn());
    ASSERT_TRUE(entry.flags() & Qt::ItemIsEnabled) << name << ": " << text.toStdString() << " is greyed out";
    view->scrollTo(entry);
    QCoreApplication::processEvents();
    // The part of the entry the list shows is where the user clicks.
    const QRect rect = view->visualRect(entry) & view->viewport()->rect();
    ASSERT_FALSE(rect.isEmpty()) << name << ": " << text.toStdString() << " is out of sight (entry " << at << " of "
                                 << combo->count() << ")";
    ASSERT_EQ(view->indexAt(rect.center()).row(), at) << name;
    // The pointer comes to the entry across the list, as a hand does: a list opened by a click takes
    // no release until the pointer has moved away from the spot of that click, and a pointer already
    // resting on the entry (the list opens with the chosen entry over the box) moves no further.
    const QPoint opened = combo->mapToGlobal(comboArrowPoint(combo));
    QWidget *viewport = view->viewport();
    const QRect all = viewport->rect();
    QPoint via = all.topLeft();
    for (const QPoint corner : {all.topLeft(), all.topRight(), all.bottomLeft(), all.bottomRight()})
        if ((viewport->mapToGlobal(corner) - opened).manhattanLength() > (viewport->mapToGlobal(via) - opened).manhattanLength())
            via = corner;
    QTest::mouseMove(viewport, via);
    QTest::mouseMove(viewport, rect.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    if (taken) {
        ASSERT_EQ(combo->currentText(), text) << name;
    }
    EXPECT_FALSE(view->isVisible()) << name << ": the list stayed open";
}

} // namespace kv::test

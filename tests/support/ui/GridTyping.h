#pragma once
// Types into a cell of a data grid as a user does: the cell made current, the first key opens the
// cell editor, the rest is typed into it and Enter commits; the closed editor is gone afterwards.
#include "platform/ui/DataGrid.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace kv::test {

// The grid column of that caption, -1 when the grid shows none.
inline int gridColumnCaptioned(const DataGrid *grid, const QString &caption)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnCaption(c) == caption)
            return c;
    return -1;
}

// Latin text only (QTest types no other characters); use within ASSERT_NO_FATAL_FAILURE.
inline void typeIntoGridCell(DataGrid *grid, int row, int column, const QString &text)
{
    ASSERT_GE(column, 0);
    ASSERT_FALSE(text.isEmpty());
    grid->setFocus();
    grid->setCurrentCell(row, column);
    QTest::keyClick(grid, text.at(0).toLatin1());
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor) << "no cell editor opened";
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace kv::test

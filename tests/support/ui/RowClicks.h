#pragma once
// Picks a row of a list or table as the mouse does: scrolled into sight and clicked.
#include <QAbstractItemView>
#include <QTest>

namespace kv::test {

inline void clickRow(QAbstractItemView *view, int row, int column = 0)
{
    const QModelIndex at = view->model()->index(row, column);
    view->scrollTo(at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
}

} // namespace kv::test

#pragma once
// A result grid as the user reads it: its headings, then its rows as shown, each as one text.
#include <QAbstractItemModel>
#include <QStringList>

#include <algorithm>

namespace kv::test {

// The headings joined by "|", followed by the rows' shown cells joined by "|", the rows sorted so a
// test does not depend on the order the database happened to hand them out.
inline QStringList headingsAndSortedRows(const QAbstractItemModel &m)
{
    QStringList head;
    for (int c = 0; c < m.columnCount(); ++c)
        head << m.headerData(c, Qt::Horizontal).toString();
    QStringList rows;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c)
            cells << m.data(m.index(r, c)).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    std::sort(rows.begin(), rows.end());
    rows.prepend(head.join(QLatin1Char('|')));
    return rows;
}

} // namespace kv::test

#include "platform/ui/NewRowLine.h"

#include "platform/ui/QueryTableModel.h"

namespace kv {

NewRowLineModel::NewRowLineModel(QueryTableModel *rows, QObject *parent) : QIdentityProxyModel(parent), m_rows(rows)
{
    setSourceModel(rows);
    // Another statement or other columns: what was typed for the old ones has no place any more.
    connect(rows, &QAbstractItemModel::modelReset, this, [this] { m_pending.clear(); });
    connect(rows, &QueryTableModel::columnsChanged, this, [this] { m_pending.clear(); });
}

int NewRowLineModel::lineRow() const
{
    return m_rows->rowCount();
}

void NewRowLineModel::clearPending()
{
    if (m_pending.isEmpty())
        return;
    m_pending.clear();
    const int row = lineRow();
    emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
}

int NewRowLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : lineRow() + 1;
}

QModelIndex NewRowLineModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!parent.isValid() && isLine(row))
        return column >= 0 && column < columnCount() ? createIndex(row, column) : QModelIndex();
    return QIdentityProxyModel::index(row, column, parent);
}

QModelIndex NewRowLineModel::parent(const QModelIndex &) const
{
    return {};
}

QModelIndex NewRowLineModel::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

QModelIndex NewRowLineModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (proxyIndex.isValid() && isLine(proxyIndex.row()))
        return {};
    return QIdentityProxyModel::mapToSource(proxyIndex);
}

// A cell of the line is edited itself (the view asks for the cell to edit through this).
QModelIndex NewRowLineModel::buddy(const QModelIndex &index) const
{
    if (index.isValid() && isLine(index.row()))
        return index;
    return QIdentityProxyModel::buddy(index);
}

QString NewRowLineModel::fieldOf(int column) const
{
    return column >= 0 && column < m_rows->columnCount() ? m_rows->column(column).field : QString();
}

QVariant NewRowLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !isLine(index.row()))
        return QIdentityProxyModel::data(index, role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_pending.value(fieldOf(index.column()), QString()).toString();
    case Qt::TextAlignmentRole:
        // As the column's other cells are aligned, taken from a cell of the query when it has one.
        return m_rows->rowCount() > 0 ? m_rows->data(m_rows->index(0, index.column()), role) : QVariant();
    default:
        return {};
    }
}

QVariant NewRowLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && isLine(section))
        return QStringLiteral("*");
    return QIdentityProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags NewRowLineModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !isLine(index.row()))
        return QIdentityProxyModel::flags(index);
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_rows->canWrite(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool NewRowLineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !isLine(index.row()))
        return QIdentityProxyModel::setData(index, value, role);
    const QString field = fieldOf(index.column());
    if (role != Qt::EditRole || field.isEmpty())
        return false;
    // The row is written as a whole when the grid leaves the line: until then the values are typed
    // text, checked against their fields by that write.
    if (value.isNull() || value.toString().isEmpty())
        m_pending.remove(field);
    else
        m_pending.insert(field, value);
    emit dataChanged(index, index);
    return true;
}

} // namespace kv

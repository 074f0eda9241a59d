#include "platform/ui/RowWindow.h"

#include <utility>

namespace kv {

namespace {

// Well above the rows of any grid of a small business's account set, well below where Qt's row
// header starts to cost.
int g_threshold = 5000;

} // namespace

int RowWindowModel::threshold()
{
    return g_threshold;
}

void RowWindowModel::setThreshold(int rows)
{
    g_threshold = qMax(0, rows);
}

RowWindowModel::RowWindowModel(QObject *parent) : QAbstractProxyModel(parent) {}

void RowWindowModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        using M = QAbstractItemModel;
        m_connections << connect(source, &M::rowsInserted, this, &RowWindowModel::onRowsInserted)
                      << connect(source, &M::dataChanged, this, &RowWindowModel::onDataChanged)
                      << connect(source, &M::headerDataChanged, this, &RowWindowModel::onHeaderDataChanged);
        // Anything else the source does to its rows or columns is taken as a new set of rows.
        m_connections << connect(source, &M::modelAboutToBeReset, this, &RowWindowModel::beginReset)
                      << connect(source, &M::modelReset, this, &RowWindowModel::endReset)
                      << connect(source, &M::layoutAboutToBeChanged, this, &RowWindowModel::beginReset)
                      << connect(source, &M::layoutChanged, this, &RowWindowModel::endReset)
                      << connect(source, &M::rowsAboutToBeRemoved, this, &RowWindowModel::beginReset)
                      << connect(source, &M::rowsRemoved, this, &RowWindowModel::endReset)
                      << connect(source, &M::rowsAboutToBeMoved, this, &RowWindowModel::beginReset)
                      << connect(source, &M::rowsMoved, this, &RowWindowModel::endReset)
                      << connect(source, &M::columnsAboutToBeInserted, this, &RowWindowModel::beginReset)
                      << connect(source, &M::columnsInserted, this, &RowWindowModel::endReset)
                      << connect(source, &M::columnsAboutToBeRemoved, this, &RowWindowModel::beginReset)
                      << connect(source, &M::columnsRemoved, this, &RowWindowModel::endReset)
                      << connect(source, &M::columnsAboutToBeMoved, this, &RowWindowModel::beginReset)
                      << connect(source, &M::columnsMoved, this, &RowWindowModel::endReset);
        // A source gone leaves no rows (the proxy has let go of it by now).
        m_connections << connect(source, &QObject::destroyed, this, [this] {
            beginReset();
            endReset();
        });
    }
    endReset();
}

bool RowWindowModel::wantsWindow() const
{
    return sourceRows() > g_threshold;
}

int RowWindowModel::sourceRows() const
{
    return sourceModel() ? sourceModel()->rowCount() : 0;
}

int RowWindowModel::windowRowsAt(int top) const
{
    return m_windowed ? qBound(0, sourceRows() - top, m_span) : sourceRows();
}

int RowWindowModel::maxTop() const
{
    return qMax(0, sourceRows() - m_span);
}

int RowWindowModel::fromSource(int row) const
{
    const int r = row - top();
    return row >= 0 && r >= 0 && r < m_rows ? r : -1;
}

void RowWindowModel::beginReset()
{
    beginResetModel();
}

void RowWindowModel::endReset()
{
    m_windowed = wantsWindow();
    m_top = 0;
    m_rows = windowRowsAt(0);
    endResetModel();
}

void RowWindowModel::openWindow(int top)
{
    if (m_windowed)
        return;
    emit windowAboutToChange();
    // From all the rows to those of the window: the rows below it go, then those above it.
    m_windowed = true;
    m_top = 0;
    const int first = qBound(0, top, maxTop());
    const int rows = qBound(0, sourceRows() - first, m_span);
    if (first + rows < m_rows) {
        beginRemoveRows({}, first + rows, m_rows - 1);
        m_rows = first + rows;
        endRemoveRows();
    }
    if (first > 0) {
        beginRemoveRows({}, 0, first - 1);
        m_rows -= first;
        m_top = first;
        endRemoveRows();
    }
    emit windowChanged();
}

void RowWindowModel::setSpan(int rows)
{
    rows = qMax(1, rows);
    if (rows == m_span)
        return;
    if (!m_windowed) {
        m_span = rows;
        return;
    }
    emit windowAboutToChange();
    m_span = rows;
    reshape(qMin(m_top, maxTop()), windowRowsAt(qMin(m_top, maxTop())));
    emit windowChanged();
}

void RowWindowModel::moveTo(int top)
{
    if (!m_windowed)
        return;
    top = qBound(0, top, maxTop());
    if (top == m_top && m_rows == windowRowsAt(top))
        return;
    emit windowAboutToChange();
    reshape(top, windowRowsAt(top));
    emit windowChanged();
}

// The window's rows keep their number where they can; what they show changes with one dataChanged,
// or, for a move by fewer rows than the window holds, with windowScrolled: the rows the window keeps
// show what their neighbours showed, and the view paints only the rows that came in. (A dataChanged
// over the new rows would make the view paint a line more than the rows, over the rows kept.)
void RowWindowModel::reshape(int top, int rows)
{
    const int oldTop = std::exchange(m_top, top);
    const int oldRows = m_rows;
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    if (top == oldTop || m_rows == 0)
        return;
    const int shift = top - oldTop;
    if (m_rows == oldRows && qAbs(shift) < m_rows) {
        emit windowScrolled(shift);
        return;
    }
    emit dataChanged(index(0, 0), index(m_rows - 1, qMax(0, columnCount() - 1)));
    emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
}

void RowWindowModel::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    if (!m_windowed) {
        beginInsertRows({}, first, last);
        m_rows += count;
        endInsertRows();
        return;
    }
    emit windowAboutToChange();
    if (first < m_top) {
        // Above the window: it keeps showing the same rows.
        m_top += count;
    } else if (const int at = first - m_top; at <= m_rows && at < m_span) {
        // Into the window: the rows below move down, as they would in the view, and those pushed
        // past its foot leave it.
        const int put = qMin(count, m_span - at);
        beginInsertRows({}, at, at + put - 1);
        m_rows += put;
        endInsertRows();
        if (m_rows > m_span) {
            beginRemoveRows({}, m_span, m_rows - 1);
            m_rows = m_span;
            endRemoveRows();
        }
    }
    emit windowChanged();
}

void RowWindowModel::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                   const QList<int> &roles)
{
    if (m_rows == 0 || !topLeft.isValid() || !bottomRight.isValid())
        return;
    const int first = qMax(topLeft.row(), top());
    const int last = qMin(bottomRight.row(), top() + m_rows - 1);
    if (first > last)
        return;
    emit dataChanged(index(first - top(), topLeft.column()), index(last - top(), bottomRight.column()), roles);
}

void RowWindowModel::onHeaderDataChanged(Qt::Orientation orientation, int first, int last)
{
    if (orientation == Qt::Horizontal) {
        emit headerDataChanged(orientation, first, last);
        return;
    }
    const int from = qMax(first, top());
    const int to = qMin(last, top() + m_rows - 1);
    if (from <= to)
        emit headerDataChanged(orientation, from - top(), to - top());
}

QModelIndex RowWindowModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex RowWindowModel::parent(const QModelIndex &) const
{
    return {};
}

QModelIndex RowWindowModel::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

int RowWindowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int RowWindowModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

bool RowWindowModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && m_rows > 0 && columnCount() > 0;
}

QModelIndex RowWindowModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.model() != this)
        return {};
    return sourceModel()->index(proxyIndex.row() + top(), proxyIndex.column());
}

QModelIndex RowWindowModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int row = fromSource(sourceIndex.row());
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QVariant RowWindowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return {};
    if (orientation == Qt::Vertical)
        return section >= 0 && section < m_rows ? sourceModel()->headerData(section + top(), orientation, role)
                                                 : QVariant();
    return sourceModel()->headerData(section, orientation, role);
}

// The source reads on only when the window stands at the end of the rows read so far (every row of
// the window is on the screen, which would otherwise read the whole statement).
bool RowWindowModel::canFetchMore(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return false;
    if (m_windowed && top() + m_rows < sourceRows())
        return false;
    return sourceModel()->canFetchMore({});
}

void RowWindowModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        sourceModel()->fetchMore({});
}

} // namespace kv

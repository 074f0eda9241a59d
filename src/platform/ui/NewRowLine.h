#pragma once
// The grid's line for a new row: one empty row after the rows of the query, marked "*" in the row
// selectors. What is typed into it is kept here until the grid writes it as a new row of the base
// table; the query's own rows pass through unchanged, at the same row numbers.
#include <QIdentityProxyModel>
#include <QVariantMap>

namespace kv {

class QueryTableModel;

class NewRowLineModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit NewRowLineModel(QueryTableModel *rows, QObject *parent = nullptr);

    QueryTableModel *rows() const { return m_rows; }
    // The line comes after the rows read so far; rows read later are put in above it.
    int lineRow() const;
    bool isLine(int row) const { return row == lineRow(); }
    // The values typed into the line, by the fields of their columns; empty cells are left out.
    QVariantMap pendingValues() const { return m_pending; }
    bool hasPending() const { return !m_pending.isEmpty(); }
    void clearPending();

    int rowCount(const QModelIndex &parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex buddy(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    QString fieldOf(int column) const;

    QueryTableModel *m_rows;
    QVariantMap m_pending;
};

} // namespace kv

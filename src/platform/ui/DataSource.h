#pragma once
// The data control of a data-bound grid: binds one statement of the open account set to a
// QueryTableModel, keeps the current row and announces its moves (Reposition), requeries keeping the
// current row by its key, finds rows by a criterion that the database evaluates, and counts and sums
// through SQL aggregates of the same statement instead of walking the rows.
#include "platform/Currency.h"
#include "platform/DbError.h"
#include "platform/ui/QueryTableModel.h"

#include <QObject>
#include <QVariant>

namespace kv {

class Database;

class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    ~DataSource() override;

    QueryTableModel *model() const { return m_model; }

    // Binds a SELECT (SQLite dialect, values bound in order) and makes its first row current.
    // baseTable: where cell writes, deletes and new rows go by the result's "_RowKey"; empty = read
    // only. Raises DbError; the source is then empty.
    void open(Database &db, const QString &sql, const QVariantList &params = {},
              const QString &baseTable = {});
    // Reads the bound statement by its row keys (QueryTableModel::setReadByKeys) while no header
    // sort is applied; for a statement whose order is total. Takes effect at the next open or requery.
    void setReadByKeys(bool on, const QString &keySql = {})
    {
        m_byKeys = on;
        m_keySql = keySql;
    }
    // The same for a statement in the old dialect (users, scripts, templates): adapted first.
    void openLegacy(Database &db, const QString &legacySql, const QString &baseTable = {});
    // Every row and column of one table, writable by its rowid.
    void openTable(Database &db, const QString &table);
    // Empties the source (rows, statement, current row); the grid keeps its columns.
    void close();
    bool isOpen() const { return m_model->hasQuery(); }
    Database *database() const { return m_model->database(); }
    QString sql() const { return m_sql; }   // the statement as bound, without the header sort
    // The statement the rows shown were read with, the header sort included: what a print or an
    // export of the shown rows reads, so that they come in the order on the screen.
    QString boundStatement() const;

    // --- order by reloading ---
    // Reloads ordered by one result field (ascending or not); the first row becomes current.
    void sortBy(const QString &field, Qt::SortOrder order);
    void clearSort();
    QString sortField() const { return m_sortField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // --- current row ---
    int currentRow() const { return m_current; }
    // Moves to a row (reading up to it); -1 = none. Emits reposition when the row changes.
    void setCurrentRow(int row);
    bool isEmpty() const { return m_model->rowCount() == 0; }
    bool hasCurrentRow() const { return m_current >= 0; }
    void moveFirst();
    void moveLast();      // reads every row
    void moveNext();      // stays on the last row at the end
    void movePrevious();  // stays on the first row at the beginning
    // Field of the current row (case-insensitive name); 3021 without one, 3265 for an unknown name.
    QVariant value(const QString &field) const;
    QVariant currentKey() const { return m_model->rowKey(m_current); }

    // --- bookmarks: the row key of a row ---
    QVariant bookmark() const { return currentKey(); }
    // Makes the row of the bookmark current; false (and no move) when it is no longer in the result.
    bool gotoBookmark(const QVariant &bookmark);

    // Runs the statement again; the current row stays on its key where the row still exists, else
    // on the same position (the last row when fewer remain). Raises DbError.
    void requery();

    // --- finds: the criterion is evaluated by the database over the rows of the statement ---
    enum class Find { First, Next, Previous, Last };
    // Criterion in the old dialect ("货品编码='A01'", "时间>=#2024-01-01#"), adapted first. The
    // current row moves to the match; without one it stays and the result is false.
    bool find(Find which, const QString &legacyCriterion);
    bool findFirst(const QString &c) { return find(Find::First, c); }
    bool findNext(const QString &c) { return find(Find::Next, c); }
    bool findPrevious(const QString &c) { return find(Find::Previous, c); }
    bool findLast(const QString &c) { return find(Find::Last, c); }
    // The same for a condition of the program in SQLite's dialect with its values bound.
    bool findWhere(Find which, const QString &condition, const QVariantList &params = {});

    // --- aggregates of the bound statement ---
    qint64 recordCount() const;
    // Sum of a result field, exact to four decimals; null values are skipped. 3265 for an unknown name.
    Currency sum(const QString &field) const;

    // --- row writes through the base table ---
    void setValue(int row, const QString &field, const QVariant &value);
    // Deletes the current row by its key, then requeries; the next row becomes current.
    void deleteCurrent();
    // Adds a row to the base table and makes it current when the statement shows it; returns its key.
    QVariant addNew(const QVariantMap &values);

signals:
    // The current row changed (the old data control's Reposition); -1 = no current row.
    void reposition(int row);
    // A new result was installed (open, sort, requery, close).
    void reloaded();

private:
    void bind();
    int matchingRow(Find which, const QString &condition, const QVariantList &params) const;   // -1: none
    bool shownRowMatches(int row, const QString &condition, const QVariantList &params) const;
    int matchAmongShownRows(Find which, const QString &condition, const QVariantList &params, bool usersCriterion);
    static constexpr int kShownRowsMoved = -2;
    bool moveToMatch(int row);
    Database &db() const;
    void emitReposition();
    bool scanFor(const QString &condition, const QVariantList &params, int from, int to, bool last,
                 int *found) const;

    QueryTableModel *m_model;
    Database *m_db = nullptr;
    QString m_sql;
    QVariantList m_params;
    QString m_baseTable;
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_current = -1;
    bool m_byKeys = false;
    QString m_keySql;
};

} // namespace kv

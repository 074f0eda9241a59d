#pragma once
// The table model behind every data-bound grid: the rows of one SELECT, read page by page as the
// grid scrolls, shown through a column set (caption, field, alignment, number format, width, shown
// or not, editable or not). A cell write goes through the view's base table by the hidden row key
// "_RowKey", inside a transaction (its BEGIN IMMEDIATE is the writer lock).
#include "platform/DbError.h"

#include <QAbstractTableModel>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace kv {

class Database;

// One grid column, as the column sets of the account set describe it.
struct GridColumn
{
    QString caption;
    QString field;          // the result field it shows (and sorts by); missing fields show empty
    int alignment = 0;      // 0 left, 1 right, 2 centre, 3 general (numbers right, other values left)
    QString format;         // a pattern of kv::FormatValue; empty = the value as stored
    int widthTwips = 1200;  // 1440 to the inch
    bool visible = true;
    bool editable = true;   // the column may take edits (the grid must allow updates too)
    bool button = false;    // the cell shows a small button that raises DataGrid::buttonClick
    QString baseField;      // column of the base table an edit writes; empty = the one the field comes from
};

class QueryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static inline const QString kRowKey = QStringLiteral("_RowKey");

    explicit QueryTableModel(QObject *parent = nullptr);
    ~QueryTableModel() override;

    // Runs the SELECT (SQLite dialect, values bound in order) and reads its first page. baseTable is
    // where cell writes go, by the result's "_RowKey" column; empty = read only. Raises the database
    // layer's DbError for a statement it rejects; the model is then empty and keeps its columns.
    void setQuery(Database &db, const QString &sql, const QVariantList &params = {},
                  const QString &baseTable = {});
    // Drops the rows and the statement (the columns stay).
    void clear();
    bool hasQuery() const { return m_db != nullptr; }
    Database *database() const { return m_db; }
    QString sql() const { return m_sql; }
    QVariantList params() const { return m_params; }
    QString baseTable() const { return m_baseTable; }

    // --- columns ---
    // A fixed column set; an empty list goes back to one column per result field (caption = field).
    void setColumns(const QList<GridColumn> &columns);
    // A layout of no column at all (an empty list given to setColumns means every field instead).
    void setNoColumns();
    QList<GridColumn> columns() const { return m_columns; }
    const GridColumn &column(int index) const { return m_columns.at(index); }
    bool hasFixedColumns() const { return m_fixedColumns; }
    // Width as the grid keeps it (changes no layout; the grid applies it).
    void setColumnWidthTwips(int column, int twips);
    // Result fields in order, the row key left out.
    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString &field) const;   // case-insensitive; -1 when missing

    // --- rows ---
    // Rows known so far (the grid's row count); canFetchMore tells whether the statement has more.
    // The model keeps only a bounded window of them in memory and reads the others again when asked.
    int fetchedCount() const { return m_known; }
    // Rows held in memory now.
    int heldCount() const { return m_rows.size(); }
    bool allFetched() const { return m_atEnd; }
    // Reads on until `row` is read or the rows end; returns whether the row exists.
    bool fetchUpTo(int row);
    void fetchAll();
    QVariant rowKey(int row) const;
    // The keys of every row the statement shows, in its order: the rows not yet read are read first.
    QVariantList allRowKeys();
    QVariant value(int row, const QString &field) const;   // null for a missing field or row
    QVariant value(int row, int fieldIndex) const;
    // Row of a key among the rows read so far; -1 when not read (or gone).
    int rowOfKey(const QVariant &key) const;
    // Looks the key up in the statement's whole result and reads the page around it (the rows
    // before it are counted, not read); -1 when it is not there.
    int locateKey(const QVariant &key);
    // Makes a row known and held without reading the rows before it (read when shown); returns
    // whether the row exists.
    bool showRow(int row);
    // Reads the rows of an ordered statement by their row keys: the keys are taken first, so SQLite
    // sorts keys with their sort values instead of whole rows, and a page's rows are then read by
    // key. For a statement whose order is total (its last sort column is the row key). The keys come
    // from the statement itself, or from `keySql` when given: a cheaper statement (on the base table
    // alone) that lists at least every key the statement shows, in the statement's order; its keys
    // whose rows the statement leaves out are passed over. The keys are taken when the statement is
    // set (a requery takes them again). Set before setQuery; a statement without row keys is read as
    // usual.
    void setReadByKeys(bool on, const QString &keySql = {})
    {
        m_byKeys = on;
        m_keySql = on ? keySql : QString();
    }
    bool readsByKeys() const { return m_keyed; }
    // An amount per row in whole units, as an SQL expression over the statement's result columns,
    // that the pass settling which keys of `keySql` show sums while it counts the statement's rows
    // (see tally); empty counts only. Kept over later statements until set again.
    void setTallyUnits(const QString &unitsExpression) { m_tallyUnits = unitsExpression; }
    struct Tally
    {
        qint64 rows = 0;
        qint64 units = 0;   // the sum of the tally expression; 0 when it has none or only Nulls
    };
    // The statement's row count and summed units, from the pass that settled which keys show when
    // a long stretch of them was read at once (as to the end), while nothing was written since;
    // none when no such pass ran or the sum failed (it overflowed, or names no result column).
    std::optional<Tally> tally() const;
    // Read to its end by the keys of `keySql`, every one of them showed a row, and nothing was
    // written since: the statement's rows are then exactly those of the key statement, whose
    // cheaper aggregates (on the base table alone) stand for the statement's.
    bool showsEveryKey() const;
    // A row the statement shows that was written after its keys were taken (a posting), put in
    // its place without reading the rows again: the place is found by a binary search over the keys,
    // comparing two rows by key at each step in the order of the statement that gave the keys, and
    // the row is announced with one beginInsertRows. For a statement read by keys. Returns the row
    // it now has (beyond the rows read when the grid reads it later; showRow makes it known), or one
    // of the results below; with kKeyNotShown and kKeyNotPlaced nothing changed.
    static constexpr int kKeyNotShown = -1;    // the statement does not show the row
    static constexpr int kKeyNotPlaced = -2;   // not placed: not read by keys, a key already there or gone
    static constexpr int kKeyReadLater = -3;   // among the keys not looked at yet: its row is not known
    int insertKeyInOrder(const QVariant &key);
    // Reads again the rows held in memory whose row keys are given (values another command changed,
    // their place in the order unchanged) and announces the cells whose values changed; rows not
    // held are read when shown.
    // False when the statement has no row keys.
    bool refreshKeys(const QVector<qint64> &keys);
    // A statement the user wrote (a typed query): its rows are read under the user-SQL rules every
    // time the grid reads them, not only when it is set. Kept over requeries until set again.
    void setUserStatement(bool on) { m_userStatement = on; }
    // Rows are read in pages of this many at first; later pages grow with what was read.
    void setPageSize(int rows) { m_pageSize = qMax(1, rows); }
    int pageSize() const { return m_pageSize; }

    // --- writes ---
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    // Whether a cell of this column can be written at all: a base table, row keys, the column editable
    // and its field taken from a column of the base table (not an expression or another table).
    bool canWrite(int column) const;
    // Writes one cell through the base table by the row's key, in a transaction, and shows the value
    // the table now holds. Raises DbError (nothing written) on failure: 3167 when the row is gone, 3197
    // when it no longer holds the values shown of the table's other columns (another user changed it,
    // or deleted it and a new row took its key); the row is then read again.
    void writeCell(int row, int column, const QVariant &value);
    // The same for a result field by name (3265 when the result has none), whether shown or not.
    void writeValue(int row, const QString &field, const QVariant &value);
    // The last failure of setData (the grid's in-cell edits), for the window to report.
    std::optional<DbError> lastWriteError() const { return m_lastWriteError; }

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

signals:
    void writeFailed(int row, int column, int errorNumber, const QString &message);
    void columnsChanged();

private:
    struct Row { QVariant key; QVector<QVariant> values; };
    // After a write of the rowid's own column: the row's key becomes `moved` (and `key` with it).
    void followMovedKey(int row, QVariant &key, const QVariant &moved);
    // Reads up to `count` more rows (all when negative) with one pass of the statement.
    void readRows(int count);
    QSqlQuery openCursor(int offset) const;
    QSqlQuery continueCursor();
    int positionOfKey(const QVariant &key) const;
    // The row keys in the statement's order; false (nothing kept) when a key is no whole number.
    // With a limit, only the first keys of `keySql`: a screen's worth, which SQLite finds without
    // sorting them all; the others are taken when the reading gets to them (settleKeys).
    bool readKeys(int limit = -1);
    // Takes every key of `keySql` after the first `looked` ones kept (and looked at) so far.
    void settleKeys(int looked);
    // The rows of the keys in their order; a key the statement does not show (or no longer shows)
    // gives an empty row and false in `found`.
    QVector<Row> rowsOfKeys(const QVector<qint64> &keys, QVector<bool> *found = nullptr) const;
    // The key of a known row, read by key.
    qint64 keyOfRow(int row) const { return m_keySql.isEmpty() ? m_keys.at(row) : m_shownKeys.at(row); }
    // Index of the next key not yet looked at.
    int nextKey() const { return m_keySql.isEmpty() ? m_known : m_nextKey; }
    void readRowsByKey(int count);
    // The rows of `rows` (the statement without its order) counted, the tally summed along.
    qint64 countRows(const QString &rows);
    // Reading to the end from the first keys: the statement's own keys in its order after the rows
    // shown, the key list completed and the tally summed; false (nothing changed) when something
    // was written since the first keys were taken or the statement does not lead with the rows shown.
    bool takeRestInOwnOrder(int &next, int &added);
    // Where `key` goes among `keys` (kept in the statement's order): the index of the first key that
    // comes after it. kKeyNotShown when the key statement does not list it, kKeyNotPlaced when a
    // key compared is gone or is the key itself.
    using PairOrder = std::function<QVector<qint64>(qint64, qint64)>;   // two keys as the key statement lists them
    int placeAmong(const QVector<qint64> &keys, qint64 key, const PairOrder &listed) const;
    // Announces the cells of a held row whose values differ from `before` (the row's old values).
    void announceChangedCells(int row, const QVector<QVariant> &before);
    // Makes sure the row is in the held window, reading the page around it when it is not.
    bool ensureRow(int row) const;
    // Replaces the held window with the rows from `start` on (at most `count`); returns how many came.
    int loadWindow(int start, int count) const;
    void trimWindow();
    void mapColumns();
    QVariant convertForField(const QString &field, const QVariant &value) const;
    void writeField(int row, int fieldIndex, const QString &baseField, const QVariant &value);
    QString baseColumnOf(int fieldIndex, const QString &explicitBase) const;

    Database *m_db = nullptr;
    QString m_sql;
    QVariantList m_params;
    QString m_baseTable;
    QStringList m_fields;        // result fields without the key
    QVector<int> m_resultIndex;  // field index -> column of the result record
    QStringList m_origins;       // field index -> base-table column it comes from ("" none)
    int m_keyIndex = -1;         // column of the key in the result record
    QList<GridColumn> m_columns;
    QVector<int> m_columnField;  // grid column -> field index (-1 missing)
    bool m_fixedColumns = false;
    // The held window: rows m_base .. m_base + m_rows.size() - 1 of the m_known rows the grid shows.
    // Reading them again on demand keeps the memory bounded however many rows the grid shows.
    mutable QVector<Row> m_rows;
    mutable int m_base = 0;
    int m_known = 0;
    bool m_atEnd = true;
    int m_pageSize = 256;
    bool m_readOnly = false;
    bool m_userStatement = false;
    bool m_inReset = false;
    bool m_byKeys = false;       // asked for
    QString m_keySql;            // where the keys come from; empty = the statement itself
    bool m_keyed = false;        // the current statement is read by its keys
    QVector<qint64> m_keys;      // the keys in order (from m_keySql: some may show no row)
    bool m_keysComplete = true;  // from m_keySql: all its keys are in m_keys, not only the first
    QVector<qint64> m_shownKeys; // from m_keySql: the keys of the rows known, in order
    int m_nextKey = 0;           // from m_keySql: the first key not looked at yet
    qint64 m_keysStamp = -1;     // the file's change stamp when m_keys were taken
    qint64 m_settledStamp = -1;  // from m_keySql: the file's change stamp when the last key was looked at
    QString m_tallyUnits;        // summed along with the count of the statement's rows
    std::optional<Tally> m_tally;
    qint64 m_tallyStamp = -1;    // the file's change stamp when m_tally was counted
    std::optional<DbError> m_lastWriteError;
};

// Quotes a name as an SQLite identifier ("a""b").
QString quoteSqlName(const QString &name);

} // namespace kv

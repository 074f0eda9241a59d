#pragma once
// The recordset operations the engine relies on, in place of the old engine's recordsets: a result of
// a SELECT read into memory with a current row, moves, finds by a criterion, and writes of the current
// row through its base table by the hidden row key (tables: rowid; views: their "_RowKey" column).
#include "platform/Database.h"
#include "platform/Currency.h"

#include <QDateTime>
#include <QSet>
#include <QSqlRecord>
#include <QVector>
#include <optional>

namespace kv {

class Recordset
{
public:
    // Runs the SELECT (SQLite dialect, values bound). baseTable: where edits, adds and deletes go;
    // empty = the first name of the FROM clause (a table, or a writable view's base table). A result
    // whose rows are not single rows of the base table (DISTINCT, GROUP BY, UNION) is read-only.
    Recordset(Database &db, const QString &selectSql, const QVariantList &params = {},
              const QString &baseTable = {});
    // The rows of a statement a user wrote (SQLite dialect), read-only: it is read, the first time and
    // at every requery, under the user-SQL rules, so a later reading shows no more than the first.
    static Recordset ofUserStatement(Database &db, const QString &selectSql);

    int count() const;
    bool bof() const;
    bool eof() const;
    bool isEmpty() const { return count() == 0; }
    int position() const;                // 0-based current row, -1 before the first
    // Moves as the old recordsets did: the first row is current after opening; moving past either
    // end sets eof/bof, moving on from there (or any move in an empty set) raises 3021. A move drops
    // an edit in progress.
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void moveTo(int row);

    // Field of the current row by name (case-insensitive); 3021 without a current row, 3265 for an
    // unknown name.
    QVariant value(const QString &field) const;
    // Field of the current row by its place in fieldNames(): a result may name two columns alike.
    QVariant valueAt(int column) const;
    Currency currency(const QString &field) const;
    QString text(const QString &field) const;      // null as ""
    qint64 integer(const QString &field) const;    // null as 0
    QStringList fieldNames() const;
    QVariant rowKey() const;

    // Finds by a criterion in the old dialect ("ID=12", "货品编码='A01'", "时间>=#2024-01-01#"),
    // evaluated by the database; the current row moves to the match, or stays and the result is false.
    bool findFirst(const QString &criterion);
    bool findNext(const QString &criterion);
    bool findPrevious(const QString &criterion);
    bool findLast(const QString &criterion);

    // Writes of the current row (or a new row) through the base table. edit/addNew raise 3027 on a
    // read-only result, setValue 3020 outside an edit and 3164 for a column not of the base table.
    // After update of a new row it is added at the end and the row current before stays current;
    // after deleteCurrent there is no current row until the next move.
    void edit();
    void addNew();
    void setValue(const QString &field, const QVariant &value);
    void update();         // raises the data layer's conditions; nothing is written on failure
    void cancelUpdate();
    void deleteCurrent();  // 3021 without a current row
    void requery();        // runs again, keeping the current row by its key where it still exists

    Recordset clone() const;   // the same rows, read again never; positioned at its first row

private:
    struct Row { QVariant key; QVector<QVariant> values; };
    void load();
    void loadRows();
    int fieldIndex(const QString &field) const;   // 3265 for an unknown name
    const Row &currentRow() const;                // 3021 without a current row
    void requireWritable() const;
    void leaveEdit();
    bool rowMatches(int row, const QSet<qint64> &matches) const;
    QSet<qint64> matchesOf(const QString &criterion);
    QSet<qint64> matchesByValue(const QString &where) const;
    bool findFrom(int start, int step, const QString &criterion);
    std::optional<Row> readRow(const QVariant &key);

    Database *m_db;
    QString m_sql;
    QVariantList m_params;
    QString m_baseTable;          // where writes go; empty for a read-only recordset
    QString m_runSql;             // the statement with our key column first, when keyed
    bool m_keyed = false;
    bool m_userSql = false;       // a user's statement: every reading runs under the user-SQL rules
    QStringList m_fields;         // the columns shown (row keys left out)
    QVector<int> m_columns;       // result column of each shown field
    QStringList m_origins;        // the base-table column behind each field; empty when not writable
    QVector<Row> m_rows;
    int m_pos = -1;
    bool m_afterDelete = false;   // the current row was deleted; the next move lands beside it
    enum class EditMode { None, Edit, AddNew } m_editMode = EditMode::None;
    QVector<QPair<int, QVariant>> m_pending;
    QString m_findCriterion;      // the last criterion's matches, while the data is unchanged
    QSet<qint64> m_findMatches;
    qint64 m_findStamp = -1;
};

} // namespace kv

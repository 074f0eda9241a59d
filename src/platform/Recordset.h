#pragma once
// The recordset operations the engine relies on, in place of the old engine's recordsets: a result of
// a SELECT read into memory with a current row, moves, finds by a criterion, and writes of the current
// row through its base table by the hidden row key (tables: rowid; views: their "_RowKey" column).
#include "platform/Database.h"
#include "platform/Currency.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QVector>

namespace kv {

class Recordset
{
public:
    // Runs the SELECT (SQLite dialect, values bound). baseTable: where edits, adds and deletes go;
    // empty = taken from the view's metadata, or the single table of "SELECT ... FROM table".
    Recordset(Database &db, const QString &selectSql, const QVariantList &params = {},
              const QString &baseTable = {});

    int count() const;
    bool bof() const;
    bool eof() const;
    bool isEmpty() const { return count() == 0; }
    int position() const;                // 0-based current row, -1 before the first
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void moveTo(int row);

    // Field of the current row by name (case-insensitive); 3021 without a current row, 3265 for an
    // unknown name.
    QVariant value(const QString &field) const;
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

    // Writes of the current row (or a new row) through the base table.
    void edit();
    void addNew();
    void setValue(const QString &field, const QVariant &value);
    void update();         // raises the data layer's conditions; nothing is written on failure
    void cancelUpdate();
    void deleteCurrent();  // 3021 without a current row
    void requery();        // runs again, keeping the current row by its key where it still exists

    Recordset clone() const;

private:
    struct Row { QVariant key; QVector<QVariant> values; };
    Database *m_db;
    QString m_sql;
    QVariantList m_params;
    QString m_baseTable;
    QStringList m_fields;
    QVector<Row> m_rows;
    int m_pos = -1;
    enum class EditMode { None, Edit, AddNew } m_editMode = EditMode::None;
    QVariantMap m_pending;
};

} // namespace kv

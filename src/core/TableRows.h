#pragma once
// Statements on one table of the account set, built from column names the program itself supplies.
// Every value, in a condition or in a row written, is a bound parameter; names are quoted. The table
// modules (GoodsTable, SysInfoTable) hand these out, so the SQL of a table is written in one place.
#include "platform/Database.h"

#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kv {

// A column or table name in double quotes, inner quotes doubled.
QString quotedName(const QString &name);

// One condition of a WHERE clause, all conditions joined by AND.
struct ColumnMatch
{
    enum Compare { Equal, EqualText, NotEqual, In, NotIn, Blank };
    QString column;
    QVariant value;            // for In and NotIn: a QVariantList (an empty list matches nothing / all)
    Compare compare = Equal;   // EqualText: under the text collation (case and width ignored);
                               // Blank: the column holds an empty text or Null (value unused)
};
using ColumnMatches = QList<ColumnMatch>;
using ColumnValues = QList<QPair<QString, QVariant>>;

// The text and bound values of one statement.
struct Statement
{
    QString sql;
    QVariantList params;
};

// SELECT columns FROM table WHERE … ORDER BY orderBy (each ascending) [LIMIT limit].
Statement selectStatement(const QString &table, const QStringList &columns, const ColumnMatches &where = {},
                          const QStringList &orderBy = {}, int limit = 0);

class TableRows
{
public:
    TableRows(Database &db, QString table) : m_db(db), m_table(std::move(table)) {}

    const QString &table() const { return m_table; }
    QSqlQuery select(const QStringList &columns, const ColumnMatches &where = {}, const QStringList &orderBy = {},
                     int limit = 0) const;
    // The column of the first row in that order; a null QVariant when no row matches.
    QVariant first(const QString &column, const ColumnMatches &where, const QStringList &orderBy = {}) const;
    // The columns of the first row in that order, read through a kept statement (Database::firstRow);
    // none when no row matches.
    std::optional<QVariantList> firstRow(const QStringList &columns, const ColumnMatches &where,
                                         const QStringList &orderBy = {}) const;
    bool exists(const ColumnMatches &where) const;
    qint64 count(const ColumnMatches &where) const;
    // Adds one row; returns the value of its ID column, read back through the row id.
    QVariant insert(const ColumnValues &values) const;
    // The SET list keeps the first place of a column named twice and the last value given to it.
    int update(const ColumnValues &sets, const ColumnMatches &where) const;   // rows changed
    int remove(const ColumnMatches &where) const;                            // rows deleted

private:
    Database &m_db;
    QString m_table;
};

} // namespace kv

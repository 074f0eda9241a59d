/*
 * Turns column names and values into SQL text with ? marks and a matching value list, and runs it
 * on one table. selectStatement and whereClause build the text; the TableRows methods hand it to
 * Database and shape the answer. Values must be appended in the order their marks appear in the
 * text, so the WHERE part is built after whatever stands before it. An empty condition list gives
 * no WHERE clause, so the statement then reads, changes or deletes the whole table.
 */
#include "core/TableRows.h"

namespace kv {

namespace {

// Appends to params, which may already hold values. 类别 Equal A with ID In (3, 5) gives WHERE
// "类别"=? AND "ID" IN (?,?) and adds A, 3, 5.
QString whereClause(const ColumnMatches &where, QVariantList &params)
{
    if (where.isEmpty())
        return {};
    QStringList terms;
    for (const ColumnMatch &m : where) {
        const QString column = quotedName(m.column);
        switch (m.compare) {
        case ColumnMatch::Equal:
            terms << column + QStringLiteral("=?");
            params << m.value;
            break;
        case ColumnMatch::EqualText:
            terms << column + QStringLiteral("=? COLLATE KVTEXT");
            params << m.value;
            break;
        case ColumnMatch::NotEqual:
            // A comparison with Null is never true in SQL, so rows whose column is Null are left
            // out here, and Equal with a null value finds nothing.
            terms << column + QStringLiteral("<>?");
            params << m.value;
            break;
        case ColumnMatch::Blank:
            // The parentheses keep the OR from splitting the chain of AND terms.
            terms << QStringLiteral("(%1 = '' OR %1 IS NULL)").arg(column);
            break;
        case ColumnMatch::In:
        case ColumnMatch::NotIn: {
            const QVariantList values = m.value.toList();
            if (values.isEmpty()) {
                // IN () is no SQL: nothing is in an empty list, everything is outside it.
                terms << (m.compare == ColumnMatch::In ? QStringLiteral("0") : QStringLiteral("1"));
                break;
            }
            QStringList marks;
            for (const QVariant &v : values) {
                marks << QStringLiteral("?");
                params << v;
            }
            terms << column + (m.compare == ColumnMatch::In ? QStringLiteral(" IN (") : QStringLiteral(" NOT IN ("))
                         + marks.join(QLatin1Char(',')) + QLatin1Char(')');
            break;
        }
        }
    }
    return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

QString nameList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names)
        quoted << quotedName(n);
    return quoted.join(QLatin1Char(','));
}

} // namespace

QString quotedName(const QString &name)
{
    QString q = name;
    // A quote inside the name would end it early: a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

Statement selectStatement(const QString &table, const QStringList &columns, const ColumnMatches &where,
                          const QStringList &orderBy, int limit)
{
    Statement s;
    s.sql = QStringLiteral("SELECT ") + nameList(columns) + QStringLiteral(" FROM ") + quotedName(table)
            + whereClause(where, s.params);
    if (!orderBy.isEmpty())
        s.sql += QStringLiteral(" ORDER BY ") + nameList(orderBy);
    // Zero or a negative limit means all rows.
    if (limit > 0)
        s.sql += QStringLiteral(" LIMIT ") + QString::number(limit);
    return s;
}

QSqlQuery TableRows::select(const QStringList &columns, const ColumnMatches &where, const QStringList &orderBy,
                            int limit) const
{
    const Statement s = selectStatement(m_table, columns, where, orderBy, limit);
    return m_db.exec(s.sql, s.params);
}

QVariant TableRows::first(const QString &column, const ColumnMatches &where, const QStringList &orderBy) const
{
    // Without orderBy the database decides which matching row comes first. A null result can also
    // mean that the row holds Null; exists() tells the two apart.
    const Statement s = selectStatement(m_table, {column}, where, orderBy, 1);
    return m_db.scalar(s.sql, s.params);
}

std::optional<QVariantList> TableRows::firstRow(const QStringList &columns, const ColumnMatches &where,
                                                const QStringList &orderBy) const
{
    const Statement s = selectStatement(m_table, columns, where, orderBy, 1);
    return m_db.firstRow(s.sql, s.params);
}

bool TableRows::exists(const ColumnMatches &where) const
{
    QVariantList params;
    const QString sql = QStringLiteral("SELECT 1 FROM ") + quotedName(m_table) + whereClause(where, params)
                        + QStringLiteral(" LIMIT 1");
    // The selected value is the constant 1, so a null answer means that no row matched, whatever
    // the columns hold.
    return !m_db.scalar(sql, params).isNull();
}

qint64 TableRows::count(const ColumnMatches &where) const
{
    QVariantList params;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + quotedName(m_table) + whereClause(where, params);
    return m_db.scalar(sql, params).toLongLong();
}

QVariant TableRows::insert(const ColumnValues &values) const
{
    // The three lists grow together, so name, mark and value share a position. At least one pair
    // is needed: SQLite accepts no empty column list.
    QStringList names, marks;
    QVariantList params;
    for (const auto &[name, value] : values) {
        names << name;
        marks << QStringLiteral("?");
        params << value;
    }
    // The read-back must follow directly, since another insert on the connection would change the
    // last row id.
    m_db.execAffected(QStringLiteral("INSERT INTO ") + quotedName(m_table) + QStringLiteral(" (") + nameList(names)
                          + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                      params);
    // The ID column is read back: its declared type need not make it the row id.
    return m_db.scalar(QStringLiteral("SELECT \"ID\" FROM ") + quotedName(m_table) + QStringLiteral(" WHERE rowid=?"),
                       {m_db.lastInsertRowId()});
}

int TableRows::update(const ColumnValues &sets, const ColumnMatches &where) const
{
    QStringList columns;
    QVariantList params;
    for (const auto &[name, value] : sets) {
        const int at = columns.indexOf(name);
        if (at >= 0) {
            // The position is the same in both lists only because no condition value has been
            // added yet. 数量=1, 单价=2, 数量=5 gives SET "数量"=?,"单价"=? with 5 and 2.
            params[at] = value;
            continue;
        }
        columns << name;
        params << value;
    }
    QStringList assignments;
    for (const QString &c : columns)
        assignments << quotedName(c) + QStringLiteral("=?");
    // whereClause adds its values behind those of the SET list, as the marks stand in the text.
    const QString sql = QStringLiteral("UPDATE ") + quotedName(m_table) + QStringLiteral(" SET ")
                        + assignments.join(QLatin1Char(',')) + whereClause(where, params);
    return m_db.execAffected(sql, params);
}

int TableRows::remove(const ColumnMatches &where) const
{
    QVariantList params;
    const QString sql = QStringLiteral("DELETE FROM ") + quotedName(m_table) + whereClause(where, params);
    return m_db.execAffected(sql, params);
}

} // namespace kv

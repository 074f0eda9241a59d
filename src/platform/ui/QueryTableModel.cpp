#include "platform/ui/QueryTableModel.h"

#include "platform/Currency.h"
#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/FieldValue.h"
#include "platform/Format.h"
#include "platform/KeyMarkers.h"
#include "platform/Recordset.h"
#include "platform/UserSqlContext.h"
#include "platform/Values.h"

#include <QDateTime>
#include <algorithm>
#include <QHash>
#include <QSet>
#include <limits>
#include <utility>
#include <QSqlError>
#include <QSqlRecord>
#include <sqlite3.h>

namespace kv {

namespace {

// Later pages grow with what was read, so reading a long result to its end reopens the statement a
// handful of times, not once per screen; a page never outgrows this many rows.
constexpr int kMaxPage = 65536;
// The most rows the model holds in memory; rows outside the window are read again when shown.
constexpr int kMaxHeld = 2 * kMaxPage;
constexpr int kReadOnlyNumber = 3027;   // "cannot update; database or object is read-only"
// A read of more rows than this by key runs the statement once instead of looking each row up.
constexpr int kBulkRows = 8192;
// Keys taken before the first screen, in screens: the others are taken when the reading needs them.
constexpr int kFirstKeyScreens = 2;

// A cell without a number format: an amount with all its decimals and never in exponent form (a
// quantity of 100000 is no "1e+05"), anything else as its text. Shown (not edited), another number
// takes its general form; in the editor it keeps every digit, so an edit left unchanged writes
// back the same number.
QString unformattedText(const QVariant &v, bool shown)
{
    if (shown || v.userType() != QMetaType::Double)
        return plainValueText(v);
    if (const std::optional<Currency> amount = Currency::fromStoredDouble(v.toDouble()))
        return amount->toString();
    return v.toString();
}

QString stripStatementEnd(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.left(sql.size() - 1).trimmed();
    return sql;
}

// Runs a statement of the model's reading (forward only), its values bound in order.
QSqlQuery runReading(Database &db, const QString &text, const QVariantList &params)
{
    QSqlQuery query(db.connection());
    query.setForwardOnly(true);
    if (!query.prepare(text))
        throw DbError(DbErr::General, query.lastError().text());
    for (const QVariant &p : params)
        query.addBindValue(toDbValue(p));
    if (!query.exec())
        throw DbError(DbErr::General, query.lastError().text());
    return query;
}

// Ends a reading; a failure met while stepping through the rows raises DbError.
void endReading(QSqlQuery &query)
{
    const bool failed = query.lastError().type() != QSqlError::NoError;
    const QString error = query.lastError().text();
    query.finish();
    if (failed)
        throw DbError(DbErr::General, error);
}

bool keysEqual(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    bool okA = false, okB = false;
    const qlonglong la = a.toLongLong(&okA), lb = b.toLongLong(&okB);
    if (okA && okB)
        return la == lb;
    return a.toString() == b.toString();
}

Qt::Alignment alignmentOf(int code)
{
    switch (code) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The result columns' names as the engine gives them (Qt's driver drops every double quote from a
// name, so a field named with one would be found nowhere), and the base-table column each comes
// from ("" for expressions and other tables), so a view that renames a column still writes the
// right one.
struct ResultColumns
{
    QStringList names;
    QStringList origins;
};

ResultColumns resultColumns(Database &db, const QString &sql, const QString &baseTable)
{
    ResultColumns columns;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return columns;
    }
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        columns.names << QString::fromUtf8(sqlite3_column_name(stmt, i));
        if (baseTable.isEmpty())
            continue;
        const QString table = QString::fromUtf8(sqlite3_column_table_name(stmt, i));
        columns.origins << (table.compare(baseTable, Qt::CaseInsensitive) == 0
                                ? QString::fromUtf8(sqlite3_column_origin_name(stmt, i)) : QString());
    }
    sqlite3_finalize(stmt);
    return columns;
}

} // namespace

QString quoteSqlName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A table's one INTEGER PRIMARY KEY column is SQLite's rowid under another name: writing it moves the
// row to another key.
bool isRowidAlias(Database &db, const QString &table, const QString &column)
{
    const std::optional<QVariantList> keyColumns = db.firstRow(
        QStringLiteral("SELECT count(*), max(CASE WHEN name = ? COLLATE NOCASE AND upper(type) = 'INTEGER' "
                       "THEN 1 ELSE 0 END) FROM pragma_table_info(?) WHERE pk > 0"),
        {column, table});
    return keyColumns && keyColumns->at(0).toInt() == 1 && keyColumns->at(1).toInt() == 1;
}

QueryTableModel::QueryTableModel(QObject *parent) : QAbstractTableModel(parent) {}

QueryTableModel::~QueryTableModel() = default;

void QueryTableModel::setQuery(Database &db, const QString &sql, const QVariantList &params,
                               const QString &baseTable)
{
    const QString statement = stripStatementEnd(sql);
    QSqlRecord record;
    try {
        // The data layer prepares the statement first, so a rejected one raises its numbered
        // condition (the windows tell a bad filter from other failures by it).
        QSqlQuery probe = db.exec(QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(statement), params);
        record = probe.record();
    } catch (const DbError &) {
        clear();
        throw;
    }

    beginResetModel();
    m_db = &db;
    m_sql = statement;
    m_params = params;
    m_baseTable = baseTable;
    m_fields.clear();
    m_resultIndex.clear();
    m_origins.clear();
    m_keyIndex = -1;
    const ResultColumns result = resultColumns(db, statement, baseTable);
    const QStringList &origins = result.origins;
    const bool engineNames = result.names.size() == record.count();
    for (int i = 0; i < record.count(); ++i) {
        const QString name = engineNames ? result.names.at(i) : record.fieldName(i);
        if (name.compare(kRowKey, Qt::CaseInsensitive) == 0) {
            if (m_keyIndex < 0)
                m_keyIndex = i;
            continue;
        }
        // A second key (a view over a keyed view) is as hidden as the first.
        if (name.startsWith(kRowKey + QLatin1Char(':'), Qt::CaseInsensitive))
            continue;
        m_fields << name;
        m_resultIndex << i;
        m_origins << (i < origins.size() ? origins.at(i) : QString());
    }
    if (!m_fixedColumns) {
        m_columns.clear();
        for (const QString &field : std::as_const(m_fields)) {
            GridColumn c;
            c.caption = field;
            c.field = field;
            m_columns << c;
        }
    }
    mapColumns();
    m_rows.clear();
    m_base = 0;
    m_known = 0;
    m_atEnd = false;
    m_keyed = false;
    m_keys.clear();
    m_keysComplete = true;
    m_shownKeys.clear();
    m_nextKey = 0;
    m_keysStamp = -1;
    m_settledStamp = -1;
    m_tally.reset();
    m_inReset = true;
    try {
        // From the cheaper key statement, the first screen needs its first keys only: a long period
        // (a year of records) would otherwise sort all its keys before the first row shows.
        if (m_byKeys && m_keyIndex >= 0)
            m_keyed = readKeys(m_keySql.isEmpty() ? -1 : kFirstKeyScreens * m_pageSize);
        readRows(m_pageSize);
        m_inReset = false;
    } catch (const DbError &) {
        m_inReset = false;
        m_db = nullptr;
        m_keyed = false;
        m_keys.clear();
        m_keysComplete = true;
        m_shownKeys.clear();
        m_rows.clear();
        m_base = 0;
        m_known = 0;
        m_atEnd = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

void QueryTableModel::clear()
{
    beginResetModel();
    m_db = nullptr;
    m_sql.clear();
    m_params.clear();
    m_baseTable.clear();
    m_rows.clear();
    m_base = 0;
    m_known = 0;
    m_atEnd = true;
    m_keyIndex = -1;
    m_keyed = false;
    m_keys.clear();
    m_keysComplete = true;
    m_shownKeys.clear();
    m_tally.reset();
    if (!m_fixedColumns) {
        m_fields.clear();
        m_resultIndex.clear();
        m_origins.clear();
        m_columns.clear();
    }
    mapColumns();
    endResetModel();
}

void QueryTableModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_fixedColumns = !columns.isEmpty();
    if (m_fixedColumns) {
        m_columns = columns;
    } else {
        m_columns.clear();
        for (const QString &field : std::as_const(m_fields)) {
            GridColumn c;
            c.caption = field;
            c.field = field;
            m_columns << c;
        }
    }
    mapColumns();
    endResetModel();
    emit columnsChanged();
}

void QueryTableModel::setNoColumns()
{
    beginResetModel();
    m_fixedColumns = true;
    m_columns.clear();
    mapColumns();
    endResetModel();
    emit columnsChanged();
}

void QueryTableModel::setColumnWidthTwips(int column, int twips)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].widthTwips = twips;
}

int QueryTableModel::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void QueryTableModel::mapColumns()
{
    m_columnField.resize(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        m_columnField[c] = fieldIndex(m_columns.at(c).field);
}

QSqlQuery QueryTableModel::openCursor(int offset) const
{
    // A cursor lives only while it is read: an open statement holds SQLite's shared lock, which
    // would keep other workstations from committing and this one from dropping tables.
    const auto open = [&] {
        if (offset <= 0)
            return runReading(*m_db, m_sql, m_params);
        return runReading(*m_db, QStringLiteral("SELECT * FROM (%1) LIMIT -1 OFFSET ?").arg(m_sql),
                          m_params + QVariantList{offset});
    };
    if (!m_userStatement)
        return open();
    // The rules decide what a statement may read when it is prepared: a page the grid reads later
    // (scrolled to, or read again after a refresh) is prepared under them as the first page was, or
    // it would show what they hide (the stored password forms).
    QSqlQuery query;
    UserSqlContext guard(*m_db);
    guard.run([&] { query = open(); });
    return query;
}

bool QueryTableModel::readKeys(int limit)
{
    const bool own = m_keySql.isEmpty();
    const bool first = !own && limit >= 0;
    // Read straight from SQLite: a year of keys passes no value through the SQL module's rows.
    detail::Statement query(m_db->handle(),
                            own ? QStringLiteral("SELECT %1 FROM (%2)").arg(quoteSqlName(kRowKey), m_sql)
                            : first ? QStringLiteral("SELECT * FROM (%1) LIMIT ?").arg(m_keySql)
                                    : m_keySql,
                            own ? m_params : first ? QVariantList{limit} : QVariantList());
    QVector<qint64> keys;
    while (query.next()) {
        if (sqlite3_column_type(query.raw(), 0) != SQLITE_INTEGER)
            return false;
        keys.append(sqlite3_column_int64(query.raw(), 0));
    }
    m_keysComplete = !first || keys.size() < limit;
    m_keys = std::move(keys);
    m_keysStamp = detail::changeStamp(m_db->handle());
    return true;
}

void QueryTableModel::settleKeys(int looked)
{
    QVector<qint64> kept = m_keys.mid(0, looked);
    if (!readKeys()) {   // the key statement gave keys before; it no longer does
        m_keys = std::move(kept);
        m_keysComplete = true;
        return;
    }
    if (m_keys.size() >= kept.size() && std::equal(kept.cbegin(), kept.cend(), m_keys.cbegin()))
        return;
    // Other work changed the rows since the first keys were taken: the keys looked at keep their
    // places, and reading goes on after the last of them still there (rows added before it appear
    // at the next requery, as rows added while scrolling do).
    const QSet<qint64> seen(kept.cbegin(), kept.cend());
    qsizetype from = 0;
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        if (seen.contains(m_keys.at(i)))
            from = i + 1;
    for (qsizetype i = from; i < m_keys.size(); ++i)
        if (!seen.contains(m_keys.at(i)))
            kept.append(m_keys.at(i));
    m_keys = std::move(kept);
    m_keysStamp = -1;   // no longer exactly the key statement's keys
}

QVector<QueryTableModel::Row> QueryTableModel::rowsOfKeys(const QVector<qint64> &keys, QVector<bool> *found) const
{
    // A statement reads a bounded list of keys; the keys are whole numbers the database gave. A short
    // list (the rows a posting wrote or changed) is bound to a statement the connection keeps, so
    // the view's statement is not compiled again for every posting.
    constexpr int kKeysPerStatement = 4096;
    constexpr int kBoundKeys = 64;
    QVector<Row> rows;
    rows.reserve(keys.size());
    for (const qint64 key : keys)
        rows.append(Row{key, QVector<QVariant>(m_resultIndex.size())});
    if (found)
        found->fill(false, keys.size());
    for (int from = 0; from < keys.size(); from += kKeysPerStatement) {
        const int n = qMin(kKeysPerStatement, int(keys.size()) - from);
        QHash<qint64, int> wanted;
        wanted.reserve(n);
        for (int i = from; i < from + n; ++i)
            wanted.insert(keys.at(i), i);
        // valueAt(i) gives the result's column i of the row read.
        const auto take = [&](const auto &valueAt) {
            const auto at = wanted.constFind(valueAt(m_keyIndex).toLongLong());
            if (at == wanted.constEnd())
                return;
            Row &row = rows[at.value()];
            row.key = valueAt(m_keyIndex);
            for (int i = 0; i < m_resultIndex.size(); ++i)
                row.values[i] = valueAt(m_resultIndex.at(i));
            if (found)
                (*found)[at.value()] = true;
        };
        // The keys are appended, not filled in: the statement is the user's text too, and a "%1" in
        // one of its literals ('*%1*') would have been taken for the place of the keys.
        const QString select = QStringLiteral("SELECT * FROM (%1) WHERE %2 IN (").arg(m_sql, quoteSqlName(kRowKey));
        if (n <= kBoundKeys) {
            const KeyMarkers bound = keyMarkers(keys, from, n);
            m_db->forEachRow(select + bound.markers + u')', m_params + bound.values, [&](const QVariantList &values) {
                // A Null reads as the SQL module reads it when the rows are read page by page.
                take([&values](int i) {
                    const QVariant &v = values.at(i);
                    return v.isValid() ? v : QVariant(QMetaType::fromType<QString>());
                });
                return true;
            });
            continue;
        }
        QString list;
        list.reserve(n * 8);
        for (int i = from; i < from + n; ++i) {
            if (i > from)
                list += QLatin1Char(',');
            list += QString::number(keys.at(i));
        }
        QSqlQuery query = runReading(*m_db, select + list + u')', m_params);
        while (query.next())
            take([&query](int i) { return query.value(i); });
        endReading(query);
    }
    return rows;
}

qint64 QueryTableModel::countRows(const QString &rows)
{
    const auto count = [&](const QString &text) {
        detail::Statement query(m_db->handle(), text, m_params);
        if (!query.next())
            return Tally{-1, 0};
        return Tally{sqlite3_column_int64(query.raw(), 0), sqlite3_column_count(query.raw()) > 1 ? sqlite3_column_int64(query.raw(), 1) : 0};
    };
    // The amounts come with the count: reading the statement's rows (and their joins) once more
    // for the totals would cost as much as this pass again.
    if (!m_tallyUnits.isEmpty()) {
        try {
            m_tally = count(QStringLiteral("SELECT COUNT(*), SUM(%2) FROM (%1)").arg(rows, m_tallyUnits));
            m_tallyStamp = detail::changeStamp(m_db->handle());
            return m_tally->rows;
        } catch (const DbError &) {
            // The sum overflowed or names no column: the rows are counted alone, and the totals
            // are left to their own count, which reports it.
            m_tally.reset();
        }
    }
    const Tally counted = count(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(rows));
    if (m_tallyUnits.isEmpty()) {
        m_tally = counted;
        m_tallyStamp = detail::changeStamp(m_db->handle());
    }
    return counted.rows;
}

bool QueryTableModel::takeRestInOwnOrder(int &next, int &added)
{
    const qint64 stamp = detail::changeStamp(m_db->handle());
    if (m_keysStamp != stamp)
        return false;   // written since: the keys shown so far may no longer lead the statement's rows
    // The statement's own keys in its order, and the amounts summed as SQL's SUM would: exactly,
    // Nulls passed over, none on overflow.
    QVector<qint64> keys;
    qint64 units = 0;
    bool summed = true;
    const bool sums = !m_tallyUnits.isEmpty();
    try {
        detail::Statement query(m_db->handle(),
                                sums ? QStringLiteral("SELECT %1, %3 FROM (%2)").arg(quoteSqlName(kRowKey), m_sql, m_tallyUnits)
                                     : QStringLiteral("SELECT %1 FROM (%2)").arg(quoteSqlName(kRowKey), m_sql),
                                m_params);
        while (query.next()) {
            if (sqlite3_column_type(query.raw(), 0) != SQLITE_INTEGER)
                return false;
            keys.append(sqlite3_column_int64(query.raw(), 0));
            if (sums && summed && sqlite3_column_type(query.raw(), 1) != SQLITE_NULL
                && __builtin_add_overflow(units, sqlite3_column_int64(query.raw(), 1), &units))
                summed = false;
        }
    } catch (const DbError &) {
        return false;   // the tally names no column, say: the usual passes read on and report
    }
    // The rows shown so far came in the key statement's order; the statement must lead with them.
    const int shown = int(m_shownKeys.size());
    if (keys.size() < shown || !std::equal(m_shownKeys.cbegin(), m_shownKeys.cend(), keys.cbegin()))
        return false;
    const QVariant period = detail::scalarValue(
        m_db->handle(), QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(detail::withoutFinalOrder(m_keySql)));
    if (period.toLongLong() == keys.size()) {
        // Every key of the key statement shows: they are the statement's keys, in its order.
        m_keys = keys;
        m_keysComplete = true;
    } else if (!readKeys()) {
        return false;
    }
    m_shownKeys = std::move(keys);
    added = int(m_shownKeys.size()) - shown;
    next = int(m_keys.size());
    m_tally.reset();
    if (summed) {
        m_tally = Tally{m_shownKeys.size(), units};
        m_tallyStamp = stamp;
    }
    return true;
}

std::optional<QueryTableModel::Tally> QueryTableModel::tally() const
{
    if (!m_db || !m_tally || m_tallyStamp != detail::changeStamp(m_db->handle()))
        return std::nullopt;
    return m_tally;
}

void QueryTableModel::readRowsByKey(int count)
{
    const bool continues = !m_rows.isEmpty() && m_base + m_rows.size() == m_known;
    if (!continues) {
        m_rows.clear();
        m_base = m_known;
    }
    const bool ownKeys = m_keySql.isEmpty();
    const int first = m_known;
    const int wanted = count < 0 ? std::numeric_limits<int>::max() : count;
    int added = 0;
    int next = nextKey();
    const auto take = [&](Row &&row) {
        if (!ownKeys)
            m_shownKeys.append(row.key.toLongLong());
        m_rows.append(std::move(row));
        ++added;
        if (m_rows.size() > kMaxHeld + kMaxPage)
            trimWindow();
    };
    // To the end with only the first keys taken: one pass of the statement in its own order
    // settles the rest, instead of taking the other keys and then a pass to learn which show.
    const bool restInOwnOrder = !ownKeys && count < 0 && !m_keysComplete && takeRestInOwnOrder(next, added);
    // More rows than the keys taken so far can give: the others are taken now.
    if (!m_keysComplete && wanted > m_keys.size() - next)
        settleKeys(next);
    if (restInOwnOrder) {
        m_rows.clear();
        m_base = first + added;
    } else if (qMin<qint64>(wanted, m_keys.size() - next) > kBulkRows) {
        // Many rows at once (to the end): only which rows they are is settled now; their values are
        // read by key when shown, so the reading costs no more than the keys.
        if (ownKeys) {
            added = int(qMin<qint64>(wanted, m_keys.size() - next));
            next += added;
        } else {
            // Which of the keys the statement shows, from passes without either statement's order
            // (the keys are in order already; sorting the joined rows again would cost as much as
            // the pass itself). While the keys are those of the key statement now (nothing was
            // written since they were taken), a count tells whether the statement shows them all,
            // as it mostly does, and else one pass names the keys it leaves out; otherwise one pass
            // names the keys it shows now. Either way next to nothing is read out.
            const bool unchanged = m_keysStamp == detail::changeStamp(m_db->handle());
            const QString rows = detail::withoutFinalOrder(m_sql);
            QSet<qint64> named;
            const auto nameKeys = [&](const QString &text) {
                detail::Statement query(m_db->handle(), text, m_params);
                while (query.next())
                    named.insert(sqlite3_column_int64(query.raw(), 0));
            };
            if (!unchanged) {
                nameKeys(QStringLiteral("SELECT %1 FROM (%2)").arg(quoteSqlName(kRowKey), rows));
            } else {
                const qint64 shownNow = countRows(rows);
                if (shownNow != m_keys.size())
                    nameKeys(QStringLiteral("SELECT * FROM (%1) EXCEPT SELECT %3 FROM (%2)")
                                 .arg(detail::withoutFinalOrder(m_keySql), rows, quoteSqlName(kRowKey)));
            }
            int last = next;
            for (int at = next; at < m_keys.size() && added < wanted; ++at)
                if (named.contains(m_keys.at(at)) != unchanged) {
                    m_shownKeys.append(m_keys.at(at));
                    ++added;
                    last = at + 1;
                }
            next = added < wanted ? int(m_keys.size()) : last;
        }
        m_rows.clear();
        m_base = first + added;
    }
    for (;;) {
        while (added < wanted && next < m_keys.size()) {
            // Keys of the base table alone may show no row: a few more are looked at than rows wanted.
            const qint64 short_ = qint64(wanted) - added;
            const int n = int(qMin<qint64>(qMin<qint64>(m_keys.size() - next, kMaxPage),
                                           ownKeys ? short_ : qMax<qint64>(256, short_ + short_ / 4)));
            QVector<bool> found;
            QVector<Row> rows = rowsOfKeys(m_keys.mid(next, n), &found);
            int used = 0;
            for (; used < n && added < wanted; ++used)
                if (ownKeys || found.at(used))
                    take(std::move(rows[used]));
            next += used;
        }
        // The first keys showed too few rows: the reading goes on with the others.
        if (added >= wanted || m_keysComplete)
            break;
        settleKeys(next);
    }
    if (!ownKeys)
        m_nextKey = next;
    m_atEnd = next >= m_keys.size() && m_keysComplete;
    if (!ownKeys && m_atEnd)
        m_settledStamp = detail::changeStamp(m_db->handle());
    if (m_rows.size() > kMaxHeld)
        trimWindow();
    if (added == 0)
        return;
    if (m_inReset) {
        m_known += added;
        return;
    }
    beginInsertRows({}, first, first + added - 1);
    m_known += added;
    endInsertRows();
}

void QueryTableModel::readRows(int count)
{
    if (!m_db || m_atEnd)
        return;
    if (m_keyed) {
        readRowsByKey(count);
        return;
    }
    // Reading goes on from the last row known; the held window continues it when it reaches there,
    // else it starts over at that row.
    const bool continues = !m_rows.isEmpty() && m_base + m_rows.size() == m_known;
    QSqlQuery query = m_known == 0 ? openCursor(0) : continues ? continueCursor() : openCursor(m_known);
    if (!continues) {
        m_rows.clear();
        m_base = m_known;
    }
    const int first = m_known;
    int added = 0;
    bool more = true;
    while (count < 0 || added < count) {
        if (!query.next()) {
            if (query.lastError().type() != QSqlError::NoError)
                throw DbError(DbErr::General, query.lastError().text());
            more = false;
            break;
        }
        Row row;
        if (m_keyIndex >= 0)
            row.key = query.value(m_keyIndex);
        row.values.reserve(m_resultIndex.size());
        for (int i : std::as_const(m_resultIndex))
            row.values << query.value(i);
        // Rows past m_known are not shown yet, so the window may take them before they are announced.
        m_rows.append(std::move(row));
        ++added;
        if (m_rows.size() > kMaxHeld + kMaxPage)
            trimWindow();
    }
    if (more)
        more = query.next();
    query.finish();
    m_atEnd = !more;
    if (m_rows.size() > kMaxHeld)
        trimWindow();
    if (added == 0)
        return;
    if (m_inReset) {   // setQuery announces the whole model instead
        m_known += added;
        return;
    }
    beginInsertRows({}, first, first + added - 1);
    m_known += added;
    endInsertRows();
}

void QueryTableModel::trimWindow()
{
    const int drop = int(m_rows.size()) - kMaxHeld;
    if (drop <= 0)
        return;
    m_rows.remove(0, drop);
    m_base += drop;
}

int QueryTableModel::loadWindow(int start, int count) const
{
    if (m_keyed) {
        // Known rows by their keys; past them (the statement's own keys only) the keys in order.
        const int end = m_keySql.isEmpty() ? qMin<qint64>(qint64(start) + count, m_keys.size())
                                           : qMin<qint64>(qint64(start) + count, m_known);
        QVector<qint64> keys;
        for (int r = start; r < end; ++r)
            keys.append(keyOfRow(r));
        m_rows = rowsOfKeys(keys);
        m_base = start;
        return m_rows.size();
    }
    QVector<Row> rows;
    QSqlQuery query = openCursor(start);
    while (rows.size() < count && query.next()) {
        Row row;
        if (m_keyIndex >= 0)
            row.key = query.value(m_keyIndex);
        row.values.reserve(m_resultIndex.size());
        for (int i : std::as_const(m_resultIndex))
            row.values << query.value(i);
        rows << std::move(row);
    }
    endReading(query);
    m_rows = std::move(rows);
    m_base = start;
    return m_rows.size();
}

bool QueryTableModel::ensureRow(int row) const
{
    if (row < 0 || row >= m_known)
        return false;
    if (row >= m_base && row < m_base + m_rows.size())
        return true;
    if (!m_db)
        return false;
    // A page around the row, so moving a few rows either way needs no other read.
    const int start = qMax(0, row - m_pageSize / 2);
    try {
        loadWindow(start, qMin(m_pageSize * 2, m_known - start));
    } catch (const DbError &) {
        m_rows.clear();
        m_base = 0;
        return false;
    }
    return row >= m_base && row < m_base + m_rows.size();
}

QSqlQuery QueryTableModel::continueCursor()
{
    const QVariant lastKey = m_rows.last().key;
    const int read = m_known;
    if (m_keyIndex < 0 || lastKey.isNull())
        return openCursor(read);
    // The statement runs again from the last row read: when other work has added or removed rows
    // before it meanwhile, the reading goes on after that row where it is now, so no row is shown
    // twice and none is passed over.
    QSqlQuery query = openCursor(read - 1);
    if (query.next() && keysEqual(query.value(m_keyIndex), lastKey))
        return query;
    query.finish();
    // Where the last rows read stand now; the latest of them still there is the anchor.
    const int look = qMin(int(m_rows.size()), 16);
    QVariantList keys;
    for (int i = m_rows.size() - look; i < m_rows.size(); ++i)
        keys << m_rows.at(i).key;
    QSqlQuery scan = runReading(*m_db, QStringLiteral("SELECT %1 FROM (%2)").arg(quoteSqlName(kRowKey), m_sql), m_params);
    int anchor = -1, anchorPosition = -1;
    for (int position = 0; scan.next(); ++position) {
        const QVariant key = scan.value(0);
        for (int k = keys.size() - 1; k > anchor; --k)
            if (keysEqual(key, keys.at(k))) {
                anchor = k;
                anchorPosition = position;
                break;
            }
        if (anchor == keys.size() - 1)
            break;
    }
    scan.finish();
    return openCursor(anchor >= 0 ? anchorPosition + 1 : read);
}

bool QueryTableModel::fetchUpTo(int row)
{
    if (row < 0)
        return false;
    if (row >= m_known && !m_atEnd)
        readRows(row + 1 - m_known);
    return row < m_known;
}

void QueryTableModel::fetchAll()
{
    readRows(-1);
}

QVariantList QueryTableModel::allRowKeys()
{
    fetchAll();
    QVariantList keys;
    keys.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        keys << rowKey(row);
    return keys;
}

QVariant QueryTableModel::rowKey(int row) const
{
    return ensureRow(row) ? m_rows.at(row - m_base).key : QVariant();
}

QVariant QueryTableModel::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

QVariant QueryTableModel::value(int row, int field) const
{
    if (field < 0 || field >= m_fields.size() || !ensureRow(row))
        return {};
    return m_rows.at(row - m_base).values.at(field);
}

int QueryTableModel::rowOfKey(const QVariant &key) const
{
    for (int r = 0; r < m_rows.size(); ++r)
        if (keysEqual(m_rows.at(r).key, key))
            return m_base + r;
    return -1;
}

bool QueryTableModel::showsEveryKey() const
{
    return m_db && m_keyed && !m_keySql.isEmpty() && m_atEnd && m_keysComplete && m_shownKeys.size() == m_keys.size()
           && m_settledStamp == detail::changeStamp(m_db->handle());
}

int QueryTableModel::positionOfKey(const QVariant &key) const
{
    if (m_keyed) {
        bool ok = false;
        const qint64 wanted = key.toLongLong(&ok);
        if (!ok)
            return -1;
        // The statement's own keys (locateKey looks up those of a key statement itself).
        return int(m_keys.indexOf(wanted));
    }
    // The position is counted inside SQLite: only the row keys pass, and no row is read out.
    QSqlQuery query = runReading(*m_db,
                                 QStringLiteral("SELECT n FROM (SELECT %1 AS k, row_number() OVER () - 1 AS n FROM (%2)) "
                                                "WHERE k = ? LIMIT 1")
                                     .arg(quoteSqlName(kRowKey), m_sql),
                                 m_params + QVariantList{key});
    const int found = query.next() ? query.value(0).toInt() : -1;
    query.finish();
    return found;
}

int QueryTableModel::locateKey(const QVariant &key)
{
    const int held = rowOfKey(key);
    if (held >= 0 || !m_db || m_keyIndex < 0 || key.isNull())
        return held;
    if (m_keyed && !m_keySql.isEmpty()) {
        // Read by the key statement's keys: they tell whether the key can come at all, and the rows
        // up to it are then settled by key (which rows they are; their values are read when shown)
        // instead of numbering the whole statement's sorted rows.
        bool ok = false;
        const qint64 wanted = key.toLongLong(&ok);
        qsizetype at = ok ? m_shownKeys.indexOf(wanted) : -1;
        if (ok && at < 0 && !m_atEnd) {
            if (!m_keysComplete)
                settleKeys(m_nextKey);
            if (m_keys.indexOf(wanted, m_nextKey) < 0)
                return -1;
            readRowsByKey(-1);
            at = m_shownKeys.indexOf(wanted);
        }
        return at >= 0 && showRow(int(at)) ? int(at) : -1;
    }
    const int found = positionOfKey(key);
    if (found < 0)
        return -1;
    return showRow(found) ? found : -1;
}

bool QueryTableModel::showRow(int row)
{
    if (row < 0 || !m_db)
        return false;
    if (row < m_known)
        return ensureRow(row);
    if (m_atEnd)
        return false;
    if (m_keyed && !m_keySql.isEmpty()) {
        // Which key the row has is known only once the keys before it are looked at.
        readRowsByKey(row - m_known + 1 + m_pageSize);
        return row < m_known && ensureRow(row);
    }
    // Beyond the rows known: the grid grows to the page around the row, without reading the rows
    // between (they are read when shown).
    const int start = qMax(m_known, row - m_pageSize / 2);
    const int want = row - start + 1 + m_pageSize;
    const int came = loadWindow(start, want + 1);
    const bool more = came > want;
    if (more)
        m_rows.removeLast();
    const int known = m_base + m_rows.size();
    if (known > m_known) {
        beginInsertRows({}, m_known, known - 1);
        m_known = known;
        endInsertRows();
    }
    m_atEnd = !more;
    return row < m_known;
}

int QueryTableModel::placeAmong(const QVector<qint64> &keys, qint64 key, const PairOrder &listed) const
{
    // 1 when `other` comes before the key, 0 after it; kKeyNotShown or kKeyNotPlaced.
    const auto comesBefore = [&](qint64 other) {
        if (other == key)
            return kKeyNotPlaced;
        const QVector<qint64> order = listed(other, key);
        if (!order.contains(key))
            return kKeyNotShown;
        if (order.size() < 2)
            return kKeyNotPlaced;
        return order.at(0) == other ? 1 : 0;
    };
    if (keys.isEmpty())
        return listed(key, key).isEmpty() ? kKeyNotShown : 0;
    // New rows mostly come last (a view in time or number order): that is asked first.
    int answer = comesBefore(keys.last());
    if (answer != 0)
        return answer == 1 ? int(keys.size()) : answer;
    int low = 0, high = int(keys.size()) - 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        answer = comesBefore(keys.at(middle));
        if (answer < 0)
            return answer;
        if (answer == 1)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int QueryTableModel::insertKeyInOrder(const QVariant &key)
{
    bool isNumber = false;
    const qint64 wanted = key.toLongLong(&isNumber);
    if (!m_db || !m_keyed || !isNumber || m_inReset)
        return kKeyNotPlaced;
    const bool ownKeys = m_keySql.isEmpty();
    // Two keys in the order of the statement the keys came from, read by key (on a statement the
    // connection keeps: every posting asks it again).
    const QString pairSql =
        QStringLiteral("WITH listed(k) AS (%1) SELECT k FROM listed WHERE k IN (?, ?)")
            .arg(ownKeys ? QStringLiteral("SELECT %1 FROM (%2)").arg(quoteSqlName(kRowKey), m_sql) : m_keySql);
    const QVariantList keyParams = ownKeys ? m_params : QVariantList();
    const PairOrder pair = [&](qint64 a, qint64 b) {
        QVector<qint64> order;
        m_db->forEachRow(pairSql, keyParams + QVariantList{a, b}, [&order](const QVariantList &row) {
            order.append(row.at(0).toLongLong());
            return true;
        });
        return order;
    };
    const int slot = placeAmong(m_keys, wanted, pair);
    if (slot < 0)
        return slot;
    // Only the first keys are held yet: a key after the last of them has its place among keys not
    // taken yet, and taking them (settleKeys) brings it in its place. Held at the end now, it would
    // be read before those keys and make the reading go on after it, leaving them out.
    if (!m_keysComplete && slot >= m_keys.size())
        return kKeyReadLater;

    int row = slot;
    QVector<Row> read;
    if (!ownKeys) {
        // The keys come from a cheaper statement: the row is shown only when the view's statement
        // has it, and its row counts only the shown keys before it.
        const bool lookedAt = slot < m_nextKey || m_atEnd;
        if (!lookedAt) {
            m_keys.insert(slot, wanted);
            return kKeyReadLater;
        }
        QVector<bool> found;
        read = rowsOfKeys({wanted}, &found);
        if (!found.at(0)) {
            m_keys.insert(slot, wanted);
            ++m_nextKey;
            return kKeyNotShown;
        }
        row = placeAmong(m_shownKeys, wanted, pair);
        if (row < 0)
            return kKeyNotPlaced;
        m_keys.insert(slot, wanted);
        ++m_nextKey;
        m_shownKeys.insert(row, wanted);
    } else {
        m_keys.insert(slot, wanted);
        if (row > m_known || (row == m_known && !m_atEnd))
            return row;   // beyond the rows read: shown when the grid reads on
    }

    beginInsertRows({}, row, row);
    if (!m_rows.isEmpty()) {
        if (row < m_base) {
            ++m_base;
        } else if (row <= m_base + m_rows.size()) {
            if (read.isEmpty())
                read = rowsOfKeys({wanted});
            m_rows.insert(row - m_base, std::move(read[0]));
        }
    }
    ++m_known;
    endInsertRows();
    return row;
}

bool QueryTableModel::refreshKeys(const QVector<qint64> &keys)
{
    if (!m_db || m_keyIndex < 0)
        return false;
    QSet<qint64> wanted(keys.cbegin(), keys.cend());
    QVector<qint64> held;
    QVector<int> at;
    for (int r = 0; r < m_rows.size(); ++r) {
        const qint64 key = m_rows.at(r).key.toLongLong();
        if (wanted.contains(key)) {
            held.append(key);
            at.append(r);
        }
    }
    if (held.isEmpty())
        return true;
    QVector<bool> found;
    QVector<Row> fresh = rowsOfKeys(held, &found);
    for (int i = 0; i < held.size(); ++i) {
        if (!found.at(i))
            continue;
        QVector<QVariant> before = std::exchange(m_rows[at.at(i)].values, std::move(fresh[i].values));
        announceChangedCells(m_base + at.at(i), before);
    }
    return true;
}

void QueryTableModel::announceChangedCells(int row, const QVector<QVariant> &before)
{
    // Only the cells whose values changed are announced, a run of neighbouring columns at a time:
    // a posting changes a stock row's quantity and amounts, and the grid then repaints those alone.
    const QVector<QVariant> &after = m_rows.at(row - m_base).values;
    const auto changed = [&](int column) {
        const int field = m_columnField.at(column);
        return field >= 0 && (field >= before.size() || before.at(field) != after.at(field));
    };
    const int columns = int(m_columns.size());
    for (int c = 0; c < columns; ++c) {
        if (!changed(c))
            continue;
        int last = c;
        while (last + 1 < columns && changed(last + 1))
            ++last;
        emit dataChanged(index(row, c), index(row, last));
        c = last;
    }
}

bool QueryTableModel::canWrite(int column) const
{
    if (m_readOnly || !m_db || m_baseTable.isEmpty() || m_keyIndex < 0 || column < 0 || column >= m_columns.size())
        return false;
    const GridColumn &col = m_columns.at(column);
    const int field = m_columnField.at(column);
    return col.editable && field >= 0 && !baseColumnOf(field, col.baseField).isEmpty();
}

QString QueryTableModel::baseColumnOf(int field, const QString &explicitBase) const
{
    if (!explicitBase.isEmpty())
        return explicitBase;
    return field >= 0 && field < m_origins.size() ? m_origins.at(field) : QString();
}

QVariant QueryTableModel::convertForField(const QString &field, const QVariant &value) const
{
    const std::optional<FieldDef> def = m_db->field(m_baseTable, field);
    if (!def)
        return value;
    return ConvertFieldValue(*def, value);
}

void QueryTableModel::writeCell(int row, int column, const QVariant &value)
{
    if (!canWrite(column))
        throw DbError(kReadOnlyNumber, QStringLiteral("不能更新。数据库或对象为只读。"));
    const int field = m_columnField.at(column);
    writeField(row, field, baseColumnOf(field, m_columns.at(column).baseField), value);
}

void QueryTableModel::writeValue(int row, const QString &field, const QVariant &value)
{
    const int idx = fieldIndex(field);
    if (idx < 0)
        throw DbError(DbErr::ItemNotFound, QStringLiteral("在此集合中找不到项目: [%1]").arg(field));
    QString explicitBase;
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columnField.at(c) == idx && !m_columns.at(c).baseField.isEmpty())
            explicitBase = m_columns.at(c).baseField;
    const QString baseField = baseColumnOf(idx, explicitBase);
    if (m_readOnly || !m_db || m_baseTable.isEmpty() || m_keyIndex < 0 || baseField.isEmpty())
        throw DbError(kReadOnlyNumber, QStringLiteral("不能更新。数据库或对象为只读。"));
    writeField(row, idx, baseField, value);
}

void QueryTableModel::writeField(int row, int fieldIdx, const QString &baseField, const QVariant &value)
{
    if (!ensureRow(row) || m_rows.at(row - m_base).key.isNull())
        throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
    QVariant key = m_rows.at(row - m_base).key;
    const QVariant stored = convertForField(baseField, value);
    const bool movesKey = isRowidAlias(*m_db, m_baseTable, baseField);
    const QString base = quoteSqlName(m_baseTable);
    // The held values of the base table's columns the grid shows, the written one left out: the row
    // is written only while it still holds them.
    QStringList heldColumns;
    QVector<int> heldFields;
    for (int f = 0; f < m_origins.size(); ++f) {
        if (f != fieldIdx && !m_origins.at(f).isEmpty()) {
            heldColumns << quoteSqlName(m_origins.at(f));
            heldFields << f;
        }
    }
    std::optional<DbError> refused;
    {
        Transaction transaction(*m_db);
        // Another workstation may have deleted the row the grid shows (a stock row at zero stock, a
        // consumed layer) and written another since: SQLite gives a deleted last row's key to the next
        // row written, so the key alone may now name another goods item's row. As a write to a row
        // another user changed or deleted was refused, nothing is written then; checked under the
        // writer lock, so no other workstation changes the row between the check and the write.
        const std::optional<QVariantList> now = m_db->firstRow(
            QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                .arg(heldColumns.isEmpty() ? QStringLiteral("1") : heldColumns.join(QLatin1Char(',')), base),
            {key});
        if (!now) {
            refused = DbError(DbErr::RecordDeleted, QStringLiteral("记录已被删除。"));
        } else {
            const QVector<QVariant> &held = m_rows.at(row - m_base).values;
            for (int i = 0; i < heldFields.size() && !refused; ++i) {
                const QVariant &shown = held.at(heldFields.at(i));
                const QVariant &inTable = now->at(i);
                if (shown.isNull() != inTable.isNull() || shown.toString() != inTable.toString())
                    refused = DbError(DbErr::WriteConflict,
                                      QStringLiteral("您和其他用户正在同时更改同一数据，此次更改未保存。"));
            }
        }
        if (!refused) {
            Recordset rs(*m_db, QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(base), {key}, m_baseTable);
            if (rs.isEmpty())
                throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
            rs.moveFirst();
            rs.edit();
            rs.setValue(baseField, stored);
            rs.update();
            transaction.commit();
        }
    }
    if (!refused && movesKey && !stored.isNull())
        followMovedKey(row, key, QVariant(stored.toLongLong()));
    if (refused) {
        // Show what the table holds now under the key (a row the statement no longer shows stays).
        refreshKeys({key.toLongLong()});
        throw *refused;
    }
    // Show what the table holds now (the data layer may have rounded or trimmed the value).
    const QVariant now = m_db->scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(quoteSqlName(baseField), base), {key});
    // Every field showing the written column takes it, so the next write's check finds them current.
    const auto shows = [&](int f) {
        return f == fieldIdx
               || (f >= 0 && f < m_origins.size() && m_origins.at(f).compare(baseField, Qt::CaseInsensitive) == 0);
    };
    if (ensureRow(row))
        for (int f = 0; f < m_origins.size(); ++f)
            if (shows(f))
                m_rows[row - m_base].values[f] = now;
    for (int c = 0; c < m_columns.size(); ++c)
        if (shows(m_columnField.at(c)))
            emit dataChanged(index(row, c), index(row, c));
}

void QueryTableModel::followMovedKey(int row, QVariant &key, const QVariant &moved)
{
    // The row now stands under the written number: the grid's later reads and writes of it use that
    // key, or they would find the row gone (or another row given the old number).
    if (ensureRow(row))
        m_rows[row - m_base].key = moved;
    const qint64 before = key.toLongLong();
    for (qint64 &k : m_keys)
        if (k == before)
            k = moved.toLongLong();
    key = moved;
}

int QueryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_known;
}

int QueryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant QueryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size() || !ensureRow(index.row()))
        return {};
    const GridColumn &col = m_columns.at(index.column());
    const int field = m_columnField.at(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        if (field < 0)
            return QString();
        const QVariant v = m_rows.at(index.row() - m_base).values.at(field);
        if (v.isNull())
            return QString();
        return col.format.isEmpty() ? unformattedText(v, true) : FormatValue(v, col.format);
    }
    case Qt::EditRole: {
        if (field < 0)
            return QString();
        // Edits are typed as text, so every column gets the plain line editor.
        const QVariant v = m_rows.at(index.row() - m_base).values.at(field);
        return v.isNull() ? QString() : unformattedText(v, false);
    }
    case Qt::TextAlignmentRole:
        if (col.alignment == 3 && field >= 0) {
            // General: a number stands to the right, any other value to the left.
            const QVariant v = m_rows.at(index.row() - m_base).values.at(field);
            switch (v.isNull() ? QMetaType::UnknownType : v.userType()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Double:
            case QMetaType::Float:
                return QVariant::fromValue(alignmentOf(1));
            default:
                return QVariant::fromValue(alignmentOf(0));
            }
        }
        return QVariant::fromValue(alignmentOf(col.alignment));
    default:
        return {};
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).caption;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QVariant();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (canWrite(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool QueryTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    try {
        writeCell(index.row(), index.column(), value);
        m_lastWriteError.reset();
        return true;
    } catch (const DbError &e) {
        m_lastWriteError = e;
        emit writeFailed(index.row(), index.column(), e.number(), e.message());
        return false;
    }
}

bool QueryTableModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_db && !m_atEnd;
}

void QueryTableModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    try {
        readRows(qBound(m_pageSize, m_known, qMax(m_pageSize, kMaxPage)));
    } catch (const DbError &) {
        // The statement ran when it was opened; a later page that fails ends the rows shown.
        m_atEnd = true;
    }
}

} // namespace kv

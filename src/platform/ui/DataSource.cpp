#include "platform/ui/DataSource.h"

#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/FieldValue.h"
#include "platform/Recordset.h"
#include "platform/SqlDialect.h"
#include "platform/UserSqlContext.h"
#include "platform/Values.h"

#include <sqlite3.h>

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace kv {

namespace {

DbError itemNotFound(const QString &field)
{
    return DbError(DbErr::ItemNotFound, QStringLiteral("在此集合中找不到项目: [%1]").arg(field));
}

DbError noCurrentRecord()
{
    return DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
}

} // namespace

DataSource::DataSource(QObject *parent) : QObject(parent), m_model(new QueryTableModel(this)) {}

DataSource::~DataSource() = default;

Database &DataSource::db() const
{
    if (!m_db)
        throw DbError(DbErr::ObjectNotFound, QStringLiteral("数据源没有打开的记录集。"));
    return *m_db;
}

void DataSource::open(Database &database, const QString &sql, const QVariantList &params,
                      const QString &baseTable)
{
    m_db = &database;
    m_sql = sql.trimmed();
    while (m_sql.endsWith(QLatin1Char(';')))
        m_sql = m_sql.left(m_sql.size() - 1).trimmed();
    m_params = params;
    m_baseTable = baseTable;
    m_sortField.clear();
    m_sortOrder = Qt::AscendingOrder;
    m_model->setUserStatement(false);
    bind();
}

void DataSource::openLegacy(Database &database, const QString &legacySql, const QString &baseTable)
{
    const QString sql = adaptLegacySql(legacySql);
    UserSqlContext guard(database);
    guard.run([&] { open(database, sql, {}, baseTable); });
    m_model->setUserStatement(true);
}

void DataSource::openTable(Database &database, const QString &table)
{
    open(database,
         QStringLiteral("SELECT rowid AS %1, * FROM %2").arg(quoteSqlName(QueryTableModel::kRowKey), quoteSqlName(table)),
         {}, table);
}

void DataSource::close()
{
    m_db = nullptr;
    m_sql.clear();
    m_params.clear();
    m_baseTable.clear();
    m_sortField.clear();
    m_model->clear();
    m_current = -1;
    emit reloaded();
    emitReposition();
}

QString DataSource::boundStatement() const
{
    if (m_sortField.isEmpty())
        return m_sql;
    return QStringLiteral("SELECT * FROM (%1) ORDER BY %2 %3")
        .arg(m_sql, quoteSqlName(m_sortField),
             m_sortOrder == Qt::DescendingOrder ? QStringLiteral("DESC") : QStringLiteral("ASC"));
}

void DataSource::bind()
{
    m_current = -1;
    // A header sort orders by one field only, so its ties are not fixed: that is read row by row.
    m_model->setReadByKeys(m_byKeys && m_sortField.isEmpty(), m_keySql);
    try {
        m_model->setQuery(db(), boundStatement(), m_params, m_baseTable);
    } catch (const DbError &) {
        emit reloaded();
        emitReposition();
        throw;
    }
    m_current = m_model->rowCount() > 0 ? 0 : -1;
    emit reloaded();
    emitReposition();
}

void DataSource::emitReposition()
{
    emit reposition(m_current);
}

void DataSource::sortBy(const QString &field, Qt::SortOrder order)
{
    m_sortField = field;
    m_sortOrder = order;
    bind();
}

void DataSource::clearSort()
{
    m_sortField.clear();
    m_sortOrder = Qt::AscendingOrder;
    bind();
}

void DataSource::setCurrentRow(int row)
{
    if (row < 0 || !m_model->fetchUpTo(row))
        row = -1;
    if (row == m_current)
        return;
    m_current = row;
    emitReposition();
}

void DataSource::moveFirst()
{
    setCurrentRow(m_model->rowCount() > 0 ? 0 : -1);
}

void DataSource::moveLast()
{
    // The rows before the last are counted, not read; rows added since the count are read on.
    if (m_db && !m_model->allFetched()) {
        const qint64 rows = recordCount();
        if (rows > 0 && rows <= std::numeric_limits<int>::max())
            m_model->showRow(int(rows - 1));
    }
    m_model->fetchAll();
    setCurrentRow(m_model->rowCount() - 1);
}

void DataSource::moveNext()
{
    if (m_current >= 0 && m_model->fetchUpTo(m_current + 1))
        setCurrentRow(m_current + 1);
}

void DataSource::movePrevious()
{
    if (m_current > 0)
        setCurrentRow(m_current - 1);
}

QVariant DataSource::value(const QString &field) const
{
    if (m_current < 0)
        throw noCurrentRecord();
    const int idx = m_model->fieldIndex(field);
    if (idx < 0)
        throw itemNotFound(field);
    return m_model->value(m_current, idx);
}

bool DataSource::gotoBookmark(const QVariant &bookmark)
{
    if (!m_db || bookmark.isNull())
        return false;
    const int row = m_model->locateKey(bookmark);
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

void DataSource::requery()
{
    const QVariant key = currentKey();
    const int position = m_current;
    m_current = -1;
    // A header sort orders by one field only, so its ties are not fixed: that is read row by row.
    m_model->setReadByKeys(m_byKeys && m_sortField.isEmpty(), m_keySql);
    try {
        m_model->setQuery(db(), boundStatement(), m_params, m_baseTable);
    } catch (const DbError &) {
        emit reloaded();
        emitReposition();
        throw;
    }
    int row = key.isNull() ? -1 : m_model->locateKey(key);
    if (row < 0 && position >= 0) {
        if (!m_model->showRow(position))
            m_model->fetchAll();
        row = qMin(position, m_model->rowCount() - 1);
    }
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    m_current = row;
    emit reloaded();
    emitReposition();
}

bool DataSource::find(Find which, const QString &legacyCriterion)
{
    // The criterion is the user's: it runs in the user-SQL context. Moving to the match is the
    // program's own reading (a long view reads its later rows then) and runs outside it.
    return moveToMatch(matchAmongShownRows(which, adaptLegacyCriterion(legacyCriterion), {}, true));
}

// The row of the match as the rows held show it (-1: none). The rows are read again, and the count
// taken again, when the row counted is not the row shown (see shownRowMatches).
int DataSource::matchAmongShownRows(Find which, const QString &condition, const QVariantList &params,
                                    bool usersCriterion)
{
    const auto counted = [&] {
        int found = -1;
        const auto count = [&] {
            found = matchingRow(which, condition, params);
            if (found >= 0 && !shownRowMatches(found, condition, params))
                found = kShownRowsMoved;
        };
        if (usersCriterion) {
            UserSqlContext guard(db());
            guard.run(count);
        } else {
            count();
        }
        return found;
    };
    int found = counted();
    if (found == kShownRowsMoved) {
        requery();
        found = counted();
    }
    return found == kShownRowsMoved ? -1 : found;
}

// The find counts rows in the statement as it runs now; the rows held were read before. When a row
// put in or taken out since (here or on another workstation) moved them, the row at the count found
// is another one than the row that matched: the rows are read again (the current row kept by its
// key) and the count taken again, so the move lands on the row that matches, never beside it.
bool DataSource::shownRowMatches(int row, const QString &condition, const QVariantList &params) const
{
    if (row >= m_model->fetchedCount())
        return true;   // not read yet: it is read from the statement as it runs now
    const QVariant key = m_model->rowKey(row);
    if (!key.isValid() || key.isNull())
        return true;   // rows without keys cannot be told apart
    QVariantList all = params;
    all += m_params;
    all << key;
    const QVariant matches = db().scalar(QStringLiteral("SELECT (%1) FROM (%2) WHERE %3 = ?")
                                             .arg(condition, boundStatement(), quoteSqlName(QueryTableModel::kRowKey)),
                                         all);
    return !matches.isNull() && matches.toDouble() != 0;
}

bool DataSource::scanFor(const QString &condition, const QVariantList &params, int from, int to,
                         bool last, int *found) const
{
    // The criterion is one more result column of the same statement, so it sees the view's field
    // names and the rows come in the order the grid shows them.
    const QString statement = boundStatement();
    const QString text = QStringLiteral("SELECT (%1) FROM (%2) LIMIT ? OFFSET ?").arg(condition, statement);
    QVariantList all = params;
    all += m_params;
    // A criterion the database rejects raises the data layer's numbered condition.
    db().exec(QStringLiteral("SELECT (%1) FROM (%2) LIMIT 0").arg(condition, statement), all);

    QSqlQuery query(db().connection());
    query.setForwardOnly(true);
    if (!query.prepare(text))
        throw DbError(DbErr::General, query.lastError().text());
    for (const QVariant &p : std::as_const(all))
        query.addBindValue(toDbValue(p));
    query.addBindValue(to < 0 ? -1 : qMax(0, to - from));
    query.addBindValue(from);
    if (!query.exec())
        throw detail::mapSqliteError(sqlite3_extended_errcode(db().handle()), query.lastError().databaseText());
    *found = -1;
    int row = from;
    while (query.next()) {
        const QVariant v = query.value(0);
        if (!v.isNull() && v.toDouble() != 0) {
            *found = row;
            if (!last)
                break;
        }
        ++row;
    }
    query.finish();
    return *found >= 0;
}

bool DataSource::findWhere(Find which, const QString &condition, const QVariantList &params)
{
    return moveToMatch(matchAmongShownRows(which, condition, params, false));
}

int DataSource::matchingRow(Find which, const QString &condition, const QVariantList &params) const
{
    db();
    int found = -1;
    switch (which) {
    case Find::First:
        scanFor(condition, params, 0, -1, false, &found);
        break;
    case Find::Next:
        scanFor(condition, params, m_current + 1, -1, false, &found);
        break;
    case Find::Previous:
        if (m_current > 0)
            scanFor(condition, params, 0, m_current, true, &found);
        break;
    case Find::Last:
        scanFor(condition, params, 0, -1, true, &found);
        break;
    }
    return found;
}

bool DataSource::moveToMatch(int found)
{
    if (found < 0)
        return false;
    m_model->showRow(found);
    m_current = -2;   // announce the move even when the match is the current row
    setCurrentRow(found);
    return true;
}

qint64 DataSource::recordCount() const
{
    if (!m_db)
        return 0;
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(m_sql), m_params).toLongLong();
}

Currency DataSource::sum(const QString &field) const
{
    if (!m_db)
        return {};
    if (m_model->fieldIndex(field) < 0)
        throw itemNotFound(field);
    // Summed as whole ten-thousandths, so the total is exact; amounts are stored rounded to four
    // decimals, and SQLite's round() is not used for them.
    const QString name = quoteSqlName(field);
    const QString text = QStringLiteral(
        "SELECT SUM(CAST(x + CASE WHEN x < 0 THEN -0.5 ELSE 0.5 END AS INTEGER)) "
        "FROM (SELECT (%1) * 10000.0 AS x FROM (%2) WHERE %1 IS NOT NULL)").arg(name, m_sql);
    return Currency::fromUnits(db().scalar(text, m_params).toLongLong());
}

void DataSource::setValue(int row, const QString &field, const QVariant &value)
{
    m_model->writeValue(row, field, value);
}

void DataSource::deleteCurrent()
{
    if (m_current < 0)
        throw noCurrentRecord();
    if (m_baseTable.isEmpty() || m_model->isReadOnly() || m_model->rowKey(m_current).isNull())
        throw DbError(3027, QStringLiteral("不能更新。数据库或对象为只读。"));
    const QVariant key = m_model->rowKey(m_current);
    {
        Transaction transaction(db());
        Recordset rs(db(), QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteSqlName(m_baseTable)),
                     {key}, m_baseTable);
        if (rs.isEmpty())
            throw noCurrentRecord();
        rs.moveFirst();
        rs.deleteCurrent();
        transaction.commit();
    }
    requery();
}

QVariant DataSource::addNew(const QVariantMap &values)
{
    if (m_baseTable.isEmpty() || m_model->isReadOnly())
        throw DbError(3027, QStringLiteral("不能更新。数据库或对象为只读。"));
    QVariant key;
    {
        Transaction transaction(db());
        Recordset rs(db(), QStringLiteral("SELECT * FROM %1 WHERE 0").arg(quoteSqlName(m_baseTable)), {},
                     m_baseTable);
        rs.addNew();
        // Typed texts become values of their columns' types, as a cell written in the grid does;
        // a text that is none (letters for an amount) is refused with the type mismatch.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const std::optional<FieldDef> def = db().field(m_baseTable, it.key());
            rs.setValue(it.key(), def ? ConvertFieldValue(*def, it.value()) : it.value());
        }
        rs.update();
        key = db().lastInsertRowId();
        transaction.commit();
    }
    requery();
    gotoBookmark(key);
    return key;
}

} // namespace kv

/*
 * Reads the whole result of a SELECT into memory, then lets a caller walk it, search it and write
 * single rows back. The constructor tries to give the statement a hidden key for one base table:
 * with the key, update and deleteCurrent write by rowid; without it, the result is read-only.
 * Moves and finds only shift m_pos over m_rows; a find asks the database which rows match, then
 * looks for them among the rows held. An edit runs as edit or addNew, setValue, update, its values
 * waiting in m_pending, and a successful move or find drops it.
 */
#include "platform/Recordset.h"
#include "platform/DatabaseSupport.h"
#include "platform/SqlDialect.h"
#include "platform/UserSqlContext.h"

#include <QHash>

#include <sqlite3.h>

namespace kv {

using namespace detail;

namespace {

bool isHiddenColumn(const QString &name)
{
    // SQLite renames a repeated column of a subquery or view by adding a colon and a number, so a
    // join of two keyed views needs the prefix test as well as the equality test.
    return name.compare(kRowKey, Qt::CaseInsensitive) == 0
        || name.startsWith(kRowKey + QLatin1Char(':'), Qt::CaseInsensitive)
        || name.compare(kRecordsetKey, Qt::CaseInsensitive) == 0;
}

// The row read is no longer in its table: deleted since, here or on another workstation.
DbError recordDeleted()
{
    return DbError(DbErr::RecordDeleted, QStringLiteral("记录已被删除。"));
}

// The values of a row as one text that equals another row's exactly when every value does.
QString rowValuesText(const QVector<QVariant> &values)
{
    QString text;
    // Null is tested first, so it differs from an empty text. The type id in front keeps the
    // number 1 apart from the text "1", and blobs go in as hex because their bytes need not be
    // readable as text.
    for (const QVariant &v : values) {
        if (v.isNull())
            text += u'N';
        else if (v.typeId() == QMetaType::QByteArray)
            text += u'B' + QString::fromLatin1(v.toByteArray().toHex());
        else
            text += QString::number(v.typeId()) + u':' + v.toString();
        text += QChar(0x1F);
    }
    return text;
}

} // namespace

Recordset::Recordset(Database &db, const QString &selectSql, const QVariantList &params, const QString &baseTable)
    : m_db(&db), m_sql(trimStatement(selectSql)), m_params(params), m_baseTable(baseTable)
{
    // Where writes go and how a row is known again: a table's rowid, or a writable view's row key.
    const SelectShape shape = scanSelect(m_sql);
    QString wanted = baseTable;
    QString source, keyExpr, base;
    // With baseTable "B" and "FROM A JOIN B", A is passed over and B supplies the key. The writes
    // below use rowid=?, so the row key of a view accepted here has to hold the rowid of its base
    // table.
    for (const SelectSource &s : shape.sources) {
        if (db.tableExists(s.name)) {
            if (wanted.isEmpty() || s.name.compare(wanted, Qt::CaseInsensitive) == 0) {
                source = s.name;
                keyExpr = QStringLiteral("rowid");
                base = s.name;
                break;
            }
        } else if (db.viewExists(s.name)) {
            const QString viewBase = db.viewBaseTable(s.name);
            if (!viewBase.isEmpty() && (wanted.isEmpty() || viewBase.compare(wanted, Qt::CaseInsensitive) == 0)) {
                source = s.name;
                keyExpr = quoteId(kRowKey);
                base = viewBase;
                break;
            }
        }
        if (wanted.isEmpty())
            break;   // without a named base only the first source counts
    }
    // Stays empty unless addRowKey succeeds, and requireWritable turns the empty name into the
    // read-only error. The name the caller asked for must not survive here, or a result without
    // keys would look writable.
    m_baseTable.clear();
    m_runSql = m_sql;
    if (!source.isEmpty()) {
        if (const auto keyed = addRowKey(m_sql, source, keyExpr, kRecordsetKey)) {
            m_runSql = *keyed;
            m_keyed = true;
            m_baseTable = base;
        }
    }
    load();
    m_pos = m_rows.isEmpty() ? -1 : 0;
}

Recordset Recordset::ofUserStatement(Database &db, const QString &selectSql)
{
    // Read as a subquery: rows without keys need no table or view of the account set looked up,
    // which the rules would refuse.
    std::optional<Recordset> rows;
    // The guard encloses the whole construction, because the constructor already runs the
    // statement through load(). m_userSql is still false at that moment, so load() opens no second
    // guard; once it is set, each requery opens its own.
    UserSqlContext guard(db);
    guard.run([&] { rows.emplace(db, QStringLiteral("SELECT * FROM (%1)").arg(trimStatement(selectSql))); });
    rows->m_userSql = true;
    return std::move(*rows);
}

void Recordset::load()
{
    if (!m_userSql) {
        loadRows();
        return;
    }
    UserSqlContext guard(*m_db);
    guard.run([this] { loadRows(); });
}

void Recordset::loadRows()
{
    Statement statement(m_db->handle(), m_runSql, m_params);
    m_fields.clear();
    m_columns.clear();
    m_origins.clear();
    // In a keyed result column 0 is the row key, so the shown fields start at 1. m_fields,
    // m_columns and m_origins grow together and share one index: for the result columns key,
    // hidden, ID, Name, field 0 is ID with m_columns[0] = 2.
    const int first = m_keyed ? 1 : 0;
    for (int i = first; i < statement.columnCount(); ++i) {
        const QString name = statement.columnName(i);
        if (isHiddenColumn(name))
            continue;
        m_fields << name;
        m_columns << i;
        // Columns of joined tables get an empty origin, which setValue refuses. The origin is kept
        // rather than the shown name because an alias in the SELECT is no column of the base
        // table.
        const bool fromBase = m_keyed && statement.originTable(i).compare(m_baseTable, Qt::CaseInsensitive) == 0;
        m_origins << (fromBase ? statement.originColumn(i) : QString());
    }
    m_rows.clear();
    while (statement.next()) {
        Row row;
        if (m_keyed)
            row.key = statement.value(0);
        row.values.reserve(m_columns.size());
        for (int c : std::as_const(m_columns))
            row.values << statement.value(c);
        m_rows << row;
    }
    m_afterDelete = false;
    // The cached matches of a result without keys are row numbers of the previous reading and mean
    // nothing for the new rows.
    m_findStamp = -1;
}

std::optional<Recordset::Row> Recordset::readRow(const QVariant &key)
{
    // The key's placeholder comes after those of the inner statement, so its value is bound last.
    // The outer SELECT * keeps the column order, which lets m_columns serve here unchanged.
    QVariantList params = m_params;
    params << key;
    Statement statement(m_db->handle(), QStringLiteral("SELECT * FROM (%1) WHERE %2=?").arg(m_runSql, quoteId(kRecordsetKey)),
                        params);
    if (!statement.next())
        return std::nullopt;
    Row row;
    row.key = statement.value(0);
    for (int c : std::as_const(m_columns))
        row.values << statement.value(c);
    return row;
}

int Recordset::count() const { return int(m_rows.size()); }
bool Recordset::bof() const { return m_rows.isEmpty() || m_pos < 0; }
bool Recordset::eof() const { return m_rows.isEmpty() || m_pos >= m_rows.size(); }
int Recordset::position() const { return m_pos; }

void Recordset::leaveEdit()
{
    m_editMode = EditMode::None;
    m_pending.clear();
}

void Recordset::moveFirst()
{
    if (m_rows.isEmpty())
        throw makeError(DbErr::NoCurrentRecord);
    leaveEdit();
    m_pos = 0;
    m_afterDelete = false;
}

void Recordset::moveLast()
{
    if (m_rows.isEmpty())
        throw makeError(DbErr::NoCurrentRecord);
    leaveEdit();
    m_pos = int(m_rows.size()) - 1;
    m_afterDelete = false;
}

void Recordset::moveNext()
{
    // The edit is dropped before the end is tested, so it is gone even when the move raises.
    // moveFirst, moveLast and moveTo test first and keep the edit on failure.
    leaveEdit();
    if (m_afterDelete) {
        // The deleted row's place now holds the row that followed it.
        m_afterDelete = false;
        return;
    }
    if (eof())
        throw makeError(DbErr::NoCurrentRecord);
    // May step one past the last row: with 5 rows, 4 becomes 5 and eof() is true; the next call
    // raises.
    ++m_pos;
}

void Recordset::movePrevious()
{
    leaveEdit();
    if (m_afterDelete) {
        m_afterDelete = false;
        // The row before the deleted one has kept its place. After deleting row 2 this lands on
        // row 1; after deleting row 0 it gives -1, which is bof.
        --m_pos;
        return;
    }
    if (bof())
        throw makeError(DbErr::NoCurrentRecord);
    --m_pos;
}

void Recordset::moveTo(int row)
{
    if (row < 0 || row >= m_rows.size())
        throw makeError(DbErr::NoCurrentRecord);
    leaveEdit();
    m_pos = row;
    m_afterDelete = false;
}

int Recordset::fieldIndex(const QString &field) const
{
    // The first match wins, so of two columns named alike only the first is reached by name;
    // valueAt reaches the other.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    throw makeError(DbErr::ItemNotFound, field);
}

const Recordset::Row &Recordset::currentRow() const
{
    // After a delete m_pos already names the following row. Without the flag test a read, an edit
    // or a second delete would silently hit that neighbour. The reference returned points into
    // m_rows and must not be used after the rows change.
    if (m_afterDelete || m_pos < 0 || m_pos >= m_rows.size())
        throw makeError(DbErr::NoCurrentRecord);
    return m_rows.at(m_pos);
}

QVariant Recordset::value(const QString &field) const
{
    return valueAt(fieldIndex(field));
}

QVariant Recordset::valueAt(int column) const
{
    if (column < 0 || column >= m_fields.size())
        throw makeError(DbErr::ItemNotFound, QString::number(column));
    // Values waiting to be written hide the stored ones. In a new row, a field not yet set reads
    // as null instead of showing the row at m_pos, so this also works in an empty set.
    for (const auto &[pendingIndex, pendingValue] : m_pending)
        if (pendingIndex == column)
            return pendingValue;
    if (m_editMode == EditMode::AddNew)
        return QVariant();
    return currentRow().values.at(column);
}

Currency Recordset::currency(const QString &field) const
{
    return Currency::fromVariant(value(field));
}

QString Recordset::text(const QString &field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

qint64 Recordset::integer(const QString &field) const
{
    const QVariant v = value(field);
    return v.isNull() ? 0 : v.toLongLong();
}

QStringList Recordset::fieldNames() const
{
    return m_fields;
}

QVariant Recordset::rowKey() const
{
    return currentRow().key;
}

// --- finds ---

QSet<qint64> Recordset::matchesOf(const QString &criterion)
{
    sqlite3 *db = m_db->handle();
    // Taken before the query runs, and compared with the criterion, so a loop of findNext calls
    // over unchanged data asks the database once.
    const qint64 stamp = changeStamp(db);
    if (criterion == m_findCriterion && stamp == m_findStamp)
        return m_findMatches;
    const QString where = adaptLegacyCriterion(criterion);
    QSet<qint64> matches;
    // The criterion is the user's: it runs in the user-SQL context.
    UserSqlContext guard(*m_db);
    if (m_keyed) {
        guard.run([&] {
            Statement statement(db, QStringLiteral("SELECT %1 FROM (%2) WHERE %3").arg(quoteId(kRecordsetKey), m_runSql, where),
                                m_params);
            while (statement.next())
                matches.insert(statement.value(0).toLongLong());
        });
    } else {
        guard.run([&] { matches = matchesByValue(where); });
    }
    // Reached only when the query succeeded; a criterion that raises leaves the earlier cache
    // whole.
    m_findCriterion = criterion;
    m_findMatches = matches;
    m_findStamp = stamp;
    return matches;
}

// The rows shown of a result without keys that match, as row numbers (from 1). The statement runs
// again for the criterion, and a row put in or taken out since the rows were read, here or on
// another workstation, moves the rows after it: a row's number in that run may name another row
// than the one shown. So the rows that match now are paired with the rows shown that hold the same
// values, in order.
QSet<qint64> Recordset::matchesByValue(const QString &where) const
{
    QHash<QString, int> matching;
    Statement statement(m_db->handle(), QStringLiteral("SELECT * FROM (%1) WHERE %2").arg(m_runSql, where), m_params);
    while (statement.next()) {
        QVector<QVariant> values;
        values.reserve(m_columns.size());
        for (int c : std::as_const(m_columns))
            values << statement.value(c);
        // Counts equal rows. If the rows shown are X, Y, X and the query returns X once, only row
        // number 1 is matched; if it returns X twice, the result is 1 and 3.
        ++matching[rowValuesText(values)];
    }
    QSet<qint64> matches;
    for (int row = 0; row < m_rows.size() && !matching.isEmpty(); ++row) {
        const auto it = matching.find(rowValuesText(m_rows.at(row).values));
        if (it == matching.end())
            continue;
        matches.insert(row + 1);
        if (--it.value() == 0)
            matching.erase(it);
    }
    return matches;
}

bool Recordset::rowMatches(int row, const QSet<qint64> &matches) const
{
    // Must read the set as matchesOf filled it: rowids for a keyed result, row numbers from 1
    // otherwise.
    return m_keyed ? matches.contains(m_rows.at(row).key.toLongLong()) : matches.contains(row + 1);
}

bool Recordset::findFrom(int start, int step, const QString &criterion)
{
    const QSet<qint64> matches = matchesOf(criterion);
    // A start outside the rows ends the loop at once, which covers the empty set and a search from
    // either end. Without a hit, the position and an edit in progress stay as they were.
    for (int row = start; row >= 0 && row < m_rows.size(); row += step) {
        if (rowMatches(row, matches)) {
            leaveEdit();
            m_pos = row;
            m_afterDelete = false;
            return true;
        }
    }
    return false;
}

bool Recordset::findFirst(const QString &criterion)
{
    return findFrom(0, 1, criterion);
}

bool Recordset::findLast(const QString &criterion)
{
    return findFrom(int(m_rows.size()) - 1, -1, criterion);
}

bool Recordset::findNext(const QString &criterion)
{
    // After a delete the following row sits at m_pos itself and has not been looked at, so
    // starting at m_pos + 1 would skip it.
    return findFrom(m_afterDelete ? m_pos : std::max(m_pos + 1, 0), 1, criterion);
}

bool Recordset::findPrevious(const QString &criterion)
{
    return findFrom(std::min(m_pos - 1, int(m_rows.size()) - 1), -1, criterion);
}

// --- writes ---

void Recordset::requireWritable() const
{
    if (!m_keyed || m_baseTable.isEmpty())
        throw makeError(DbErr::ReadOnly);
}

void Recordset::edit()
{
    requireWritable();
    // Called only for its error when there is no current row, before the edit mode changes.
    currentRow();
    m_editMode = EditMode::Edit;
    m_pending.clear();
}

void Recordset::addNew()
{
    requireWritable();
    // m_pos is left alone and no current row is needed, so a row can be added to an empty set.
    m_editMode = EditMode::AddNew;
    m_pending.clear();
}

void Recordset::setValue(const QString &field, const QVariant &value)
{
    if (m_editMode == EditMode::None)
        throw makeError(DbErr::NoEditInProgress);
    const int index = fieldIndex(field);
    if (m_origins.at(index).isEmpty())
        throw makeError(DbErr::FieldNotUpdatable, m_fields.at(index));
    // Setting a field again replaces its waiting value, so each field is written once, with the
    // last value given.
    for (auto &entry : m_pending) {
        if (entry.first == index) {
            entry.second = value;
            return;
        }
    }
    m_pending.append({index, value});
}

void Recordset::update()
{
    if (m_editMode == EditMode::None)
        throw makeError(DbErr::NoEditInProgress);
    requireWritable();
    QStringList columns, marks;
    QVariantList values;
    for (const auto &[index, value] : std::as_const(m_pending)) {
        columns << quoteId(m_origins.at(index));
        marks << QStringLiteral("?");
        values << value;
    }
    sqlite3 *db = m_db->handle();
    QVariant key;
    if (m_editMode == EditMode::Edit) {
        key = currentRow().key;
        if (!columns.isEmpty()) {
            QStringList sets;
            for (const QString &c : std::as_const(columns))
                sets << c + QStringLiteral("=?");
            // The key answers the last placeholder: two changed fields give SET A=?,B=? WHERE
            // rowid=? with three values.
            values << key;
            Statement(db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(quoteId(m_baseTable), sets.join(',')),
                      values).next();
            // SQLite counts a row matched by WHERE even if its values stay the same, so zero means
            // the row is gone. The error leaves the edit and its values in place.
            if (sqlite3_changes(db) == 0)
                throw recordDeleted();
        }
    } else {
        // SQL has no INSERT with an empty column list, so a new row with nothing set needs DEFAULT
        // VALUES.
        const QString sql = columns.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteId(m_baseTable))
            : QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(quoteId(m_baseTable), columns.join(','), marks.join(','));
        Statement(db, sql, values).next();
        key = QVariant(qlonglong(sqlite3_last_insert_rowid(db)));
    }

    // The row as the statement now shows it (joined and computed columns included); when the new
    // values take it out of the statement's rows, the values written stand in.
    std::optional<Row> fresh = readRow(key);
    // If the statement selects Status=0 and the edit wrote 1, the row is no longer found, yet it
    // stays in m_rows with Status 1 until a requery. Fields not written keep their old values, or
    // are null in a new row.
    if (!fresh) {
        Row row;
        row.key = key;
        if (m_editMode == EditMode::Edit)
            row.values = currentRow().values;
        else
            row.values.fill(QVariant(), m_fields.size());
        for (const auto &[index, value] : std::as_const(m_pending))
            row.values[index] = value;
        fresh = row;
    }
    // A new row goes to the end without moving m_pos; in a set opened empty m_pos stays -1, so a
    // move is needed to reach it.
    if (m_editMode == EditMode::Edit)
        m_rows[m_pos] = *fresh;
    else
        m_rows.append(*fresh);
    leaveEdit();
}

void Recordset::cancelUpdate()
{
    leaveEdit();
}

void Recordset::deleteCurrent()
{
    const Row &row = currentRow();
    requireWritable();
    Statement(m_db->handle(), QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(quoteId(m_baseTable)), {row.key})
        .next();
    // A row another workstation deleted since it was read (a record cancelled there) is not deleted
    // twice: the caller would undo its work a second time.
    if (sqlite3_changes(m_db->handle()) == 0)
        throw recordDeleted();
    leaveEdit();
    // Comes after the check, so a failed delete leaves the rows held unchanged. m_pos stays put,
    // and m_afterDelete records that it now names the next row, or the end.
    m_rows.removeAt(m_pos);
    m_afterDelete = true;
}

void Recordset::requery()
{
    // Read before load() replaces the rows and clears m_afterDelete. It stays invalid after a
    // delete or past either end, and a keyed result then opens at its first row.
    QVariant key;
    if (!m_afterDelete && m_pos >= 0 && m_pos < m_rows.size())
        key = m_rows.at(m_pos).key;
    const int oldPos = m_pos;
    leaveEdit();
    load();
    m_pos = m_rows.isEmpty() ? -1 : 0;
    if (m_keyed && key.isValid()) {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i).key == key) {
                m_pos = i;
                break;
            }
        }
    } else if (!m_keyed && oldPos >= 0 && !m_rows.isEmpty()) {
        // Without keys only the place can be kept, cut to the new size: old position 7 with 5 rows
        // left becomes 4.
        m_pos = std::min(oldPos, int(m_rows.size()) - 1);
    }
}

Recordset Recordset::clone() const
{
    // The copy uses the same Database pointer, so that object must outlive both. An edit in
    // progress stays with the original.
    Recordset copy(*this);
    copy.leaveEdit();
    copy.m_afterDelete = false;
    copy.m_pos = copy.m_rows.isEmpty() ? -1 : 0;
    return copy;
}

} // namespace kv

// Tables, columns, indexes and views, with our metadata and the triggers made from it kept in step.
#include "platform/DatabaseImpl.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

namespace kv {

using namespace detail;

namespace {

const QString kRebuildTable = QStringLiteral("MSysKV_Rebuild");

// The readers of the schema and of our metadata below run through the connection's kept statements
// when given its cache (the metadata of a table is read for every row a posting writes), else on
// statements of their own (inside the schema changes, and on other connections).
class SchemaRead
{
public:
    SchemaRead(sqlite3 *db, StatementCache *cache, const QString &sql, const QVariantList &params = {})
    {
        if (cache && cache->connection() == db)
            m_statement.emplace(*cache, sql, params);
        else
            m_statement.emplace(db, sql, params);
    }
    Statement &operator*() { return *m_statement; }
    Statement *operator->() { return &*m_statement; }

private:
    std::optional<Statement> m_statement;
};

const QString kCanonicalNameSql =
    QStringLiteral("SELECT name FROM sqlite_master WHERE type=? AND name=? COLLATE NOCASE");

std::optional<QString> canonicalName(sqlite3 *db, const QString &type, const QString &name,
                                     StatementCache *cache = nullptr)
{
    SchemaRead found(db, cache, kCanonicalNameSql, {type, name});
    if (!found->next())
        return std::nullopt;
    return found->value(0).toString();
}

QString requireTable(sqlite3 *db, const QString &table, StatementCache *cache = nullptr)
{
    const auto name = canonicalName(db, QStringLiteral("table"), table, cache);
    if (!name)
        throw makeError(DbErr::ObjectNotFound, table);
    return *name;
}

bool isText(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Memo;
}

int textSize(const FieldDef &f)
{
    return f.size > 0 ? f.size : 255;
}

FieldType typeFromDeclared(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return FieldType::Long;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return FieldType::Double;
    return FieldType::Text;
}

struct TableShape
{
    QList<FieldDef> fields;
    int primaryAuto = -1;   // the column that is SQLite's rowid alias, or -1
};

// The columns the schema declares for the table, in their order.
QList<DeclaredColumn> declaredColumns(sqlite3 *db, const QString &table, StatementCache *cache = nullptr)
{
    // The table-valued form takes the name as a bound value, so one kept statement serves every table.
    static const QString columnsSql = QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value, pk "
                                                     "FROM pragma_table_info(?)");
    QList<DeclaredColumn> columns;
    SchemaRead read(db, cache, columnsSql, {table});
    Statement &info = *read;
    while (info.next())
        columns.append({info.value(1).toString(), info.value(2).toString(), info.value(5).toInt()});
    return columns;
}

// The declared columns with the rules our metadata keeps for them (read afresh every time: it
// changes along with the schema only as far as our own schema functions write it).
TableShape shapeOf(sqlite3 *db, const QString &table, const QList<DeclaredColumn> &columns,
                   StatementCache *cache = nullptr)
{
    static const QString metadataSql = QStringLiteral("SELECT FieldName, Type, Size, Required, AllowZeroLength, "
                                                      "AutoNumber, DefaultValue FROM %1 WHERE TableName=?")
                                           .arg(kFieldsTable);
    QHash<QString, FieldDef> meta;
    {
        SchemaRead read(db, cache, metadataSql, {table});
        Statement &rows = *read;
        while (rows.next()) {
            FieldDef f;
            f.name = rows.value(0).toString();
            f.type = FieldType(rows.value(1).toInt());
            f.size = rows.value(2).toInt();
            f.required = rows.value(3).toInt() != 0;
            f.allowZeroLength = rows.value(4).toInt() != 0;
            f.autoIncrement = rows.value(5).toInt() != 0;
            f.defaultValue = rows.value(6);
            meta.insert(f.name.toLower(), f);
        }
    }
    TableShape shape;
    for (const DeclaredColumn &column : columns) {
        FieldDef f;
        const auto it = meta.constFind(column.name.toLower());
        if (it != meta.constEnd()) {
            f = *it;
        } else {
            // A column made by plain SQL: described from its declaration.
            f.type = typeFromDeclared(column.declared);
            f.size = f.type == FieldType::Text ? 255 : 0;
        }
        f.name = column.name;
        f.ordinal = int(shape.fields.size());
        if (column.primaryKey == 1 && column.declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            shape.primaryAuto = f.ordinal;
        shape.fields.append(f);
    }
    return shape;
}

TableShape loadShape(sqlite3 *db, const QString &table)
{
    return shapeOf(db, table, declaredColumns(db, table));
}

// The table's name as stored and its declared columns, from the memo while the schema version it
// was read under holds. Raises 3011 when there is no such table.
const DeclaredTable &declaredTable(DatabaseState &d, const QString &table)
{
    static const QString versionSql = QStringLiteral("PRAGMA schema_version");
    qint64 version = 0;
    {
        Statement read(d.statements, versionSql);
        if (read.next())
            version = read.value(0).toLongLong();
    }
    if (version != d.schemaMemo.version) {
        d.schemaMemo.tables.clear();
        d.schemaMemo.version = version;
    }
    auto it = d.schemaMemo.tables.constFind(table);
    if (it == d.schemaMemo.tables.constEnd()) {
        DeclaredTable t;
        t.name = requireTable(d.handle, table, &d.statements);
        t.columns = declaredColumns(d.handle, t.name, &d.statements);
        it = d.schemaMemo.tables.insert(table, t);
    }
    return *it;
}

int indexOfField(const QList<FieldDef> &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString columnDdl(const FieldDef &f, bool primaryAuto)
{
    QString ddl = quoteId(f.name) + QLatin1Char(' ');
    if (primaryAuto)
        return ddl + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    ddl += declaredSqliteType(f.type);
    if (isText(f.type))
        ddl += QStringLiteral(" COLLATE KVTEXT");
    if (f.defaultValue.isValid() && !f.defaultValue.isNull())
        ddl += QStringLiteral(" DEFAULT ") + quoteLiteral(f.defaultValue);
    return ddl;
}

// The first auto-increment Long becomes SQLite's rowid alias: numbered by the engine, never reused.
int choosePrimaryAuto(const QList<FieldDef> &fields)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).autoIncrement)
            return i;
    return -1;
}

QString tableDdl(const QString &table, const QList<FieldDef> &fields, int primaryAuto)
{
    QStringList columns;
    for (int i = 0; i < fields.size(); ++i)
        columns << columnDdl(fields.at(i), i == primaryAuto);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteId(table), columns.join(QStringLiteral(", ")));
}

void writeMetadata(sqlite3 *db, const QString &table, const QList<FieldDef> &fields)
{
    Statement(db, QStringLiteral("DELETE FROM %1 WHERE TableName=?").arg(kFieldsTable), {table}).next();
    Statement insert(db, QStringLiteral("INSERT INTO %1(TableName, FieldName, Ordinal, Type, Size, Required, "
                                        "AllowZeroLength, AutoNumber, DefaultValue) VALUES(?,?,?,?,?,?,?,?,?)")
                             .arg(kFieldsTable));
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields.at(i);
        insert.reset();
        const QVariantList values{table, f.name, i, int(f.type),
                                  f.type == FieldType::Text ? textSize(f) : f.size, f.required ? 1 : 0,
                                  f.allowZeroLength ? 1 : 0, f.autoIncrement ? 1 : 0, f.defaultValue};
        for (int v = 0; v < values.size(); ++v)
            insert.bind(v + 1, values.at(v));
        insert.next();
    }
}

QString raiseText(int number, const QString &column)
{
    QString message = QStringLiteral("KV%1:%2").arg(number).arg(column);
    message.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("RAISE(ABORT, '%1')").arg(message);
}

// The old engine's column rules for every write, whoever writes (program, user SQL, views): checks
// before a row is stored, amounts rounded and extra counters filled after.
void regenerateTriggers(sqlite3 *db, const QString &table, const TableShape &shape)
{
    QStringList existing;
    {
        Statement triggers(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger' "
                                              "AND tbl_name=? COLLATE NOCASE"), {table});
        while (triggers.next())
            existing << triggers.value(0).toString();
    }
    for (const QString &name : existing)
        if (name.startsWith(QLatin1String("MSysKV"), Qt::CaseInsensitive))
            execScript(db, QStringLiteral("DROP TRIGGER %1").arg(quoteId(name)));

    const QString t = quoteId(table);
    QStringList insertChecks, updateChecks, amounts, roundWhen, roundSet, dates, dateWhen, dateSet;
    for (int i = 0; i < shape.fields.size(); ++i) {
        const FieldDef &f = shape.fields.at(i);
        const QString c = quoteId(f.name);
        QStringList conditions;
        QList<int> numbers;
        if (f.required && !f.autoIncrement) {
            conditions << QStringLiteral("NEW.%1 IS NULL").arg(c);
            numbers << DbErr::RequiredIsNull;
        }
        if (isText(f.type) && !f.allowZeroLength) {
            conditions << QStringLiteral("typeof(NEW.%1)='text' AND length(NEW.%1)=0").arg(c);
            numbers << DbErr::ZeroLengthNotAllowed;
        }
        if (f.type == FieldType::Text) {
            // length()*2 bounds the byte count, so short texts never reach gbklen().
            // One arg() for both: a name holding "%1" or "%2" (占比%1) is text, not a place to fill.
            conditions << QStringLiteral("length(NEW.%1)*2>%2 AND gbklen(NEW.%1)>%2")
                              .arg(c, QString::number(textSize(f)));
            numbers << DbErr::ValueTooLong;
        }
        if (f.type == FieldType::Date) {
            conditions << QStringLiteral("typeof(NEW.%1)='text' AND kvdatetext(NEW.%1) IS NULL").arg(c);
            numbers << DbErr::TypeMismatch;
            dates << c;
            dateWhen << QStringLiteral("(typeof(NEW.%1)='text' AND kvdatetext(NEW.%1) IS NOT NEW.%1)").arg(c);
            dateSet << QStringLiteral("%1=kvdatetext(%1)").arg(c);
        }
        for (int k = 0; k < conditions.size(); ++k) {
            const QString then = QStringLiteral(" THEN ") + raiseText(numbers.at(k), f.name);
            insertChecks << QStringLiteral("WHEN ") + conditions.at(k) + then;
            updateChecks << QStringLiteral("WHEN NEW.%1 IS NOT OLD.%1 AND ").arg(c) + conditions.at(k) + then;
        }
        if (f.type == FieldType::Currency) {
            amounts << c;
            roundWhen << QStringLiteral("kvround4(NEW.%1) IS NOT NEW.%1").arg(c);
            roundSet << QStringLiteral("%1=kvround4(%1)").arg(c);
        }
        if (f.autoIncrement && i != shape.primaryAuto) {
            execScript(db, QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN NEW.%3 IS NULL BEGIN "
                                          "UPDATE %2 SET %3=(SELECT coalesce(max(%3),0)+1 FROM %2) "
                                          "WHERE rowid=NEW.rowid; END")
                               .arg(quoteId(QStringLiteral("MSysKV_Auto_%1_%2").arg(table, f.name)), t, c));
        }
    }
    if (!insertChecks.isEmpty()) {
        execScript(db, QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 BEGIN SELECT CASE %3 END; END")
                           .arg(quoteId(QStringLiteral("MSysKV_CheckI_") + table), t, insertChecks.join(' ')));
        execScript(db, QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE ON %2 BEGIN SELECT CASE %3 END; END")
                           .arg(quoteId(QStringLiteral("MSysKV_CheckU_") + table), t, updateChecks.join(' ')));
    }
    // A pair of triggers that rewrite the row's values in the stored form after an insert and after
    // an update of those columns; the WHEN keeps the extra write away from rows that need none.
    const auto normalize = [&](const QString &kind, const QStringList &columns, const QStringList &when,
                               const QStringList &set) {
        if (columns.isEmpty())
            return;
        const QString condition = when.join(QStringLiteral(" OR "));
        const QString body = QStringLiteral("BEGIN UPDATE %1 SET %2 WHERE rowid=NEW.rowid; END")
                                 .arg(t, set.join(QStringLiteral(", ")));
        execScript(db, QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN %3 %4")
                           .arg(quoteId(QStringLiteral("MSysKV_%1I_").arg(kind) + table), t, condition, body));
        execScript(db, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN %4 %5")
                           .arg(quoteId(QStringLiteral("MSysKV_%1U_").arg(kind) + table),
                                columns.join(QStringLiteral(", ")), t, condition, body));
    };
    // Dates the program writes are stored in their form already; a date typed as text in the user's
    // SQL is turned into it, as the old engine turned it into a date.
    normalize(QStringLiteral("Date"), dates, dateWhen, dateSet);
    // Bound amounts are rounded already (toDbValue); this catches amounts computed in SQL.
    normalize(QStringLiteral("Round"), amounts, roundWhen, roundSet);
}

// --- views ---

struct SavedView
{
    QString name;
    QString baseTable;
    QString sql;         // as the caller wrote it
    qint64 seq = 0;
    QString rawDdl;      // a view made by plain SQL, without our metadata
};

void createViewObject(sqlite3 *db, const QString &name, const QString &sql, const QString &baseTable,
                      QString *storedBase)
{
    const QString body = trimStatement(sql);
    QString effective = body;
    storedBase->clear();
    if (!baseTable.isEmpty()) {
        std::optional<QString> keyed;
        QString base;
        if (const auto table = canonicalName(db, QStringLiteral("table"), baseTable)) {
            keyed = addRowKey(body, *table, QStringLiteral("rowid"), kRowKey);
            base = *table;
        } else if (const auto view = canonicalName(db, QStringLiteral("view"), baseTable)) {
            // A view over a writable view writes through the same base table.
            base = scalarValue(db, QStringLiteral("SELECT BaseTable FROM %1 WHERE ViewName=?").arg(kViewsTable),
                               {*view}).toString();
            if (!base.isEmpty())
                keyed = addRowKey(body, *view, quoteId(kRowKey), kRowKey);
        } else {
            throw makeError(DbErr::ObjectNotFound, baseTable);
        }
        if (keyed) {
            effective = *keyed;
            *storedBase = base;
        }
    }
    // The text is one SELECT: one stored with another statement after it (typed so, or kept so by a
    // foreign or crafted file) would run that statement too each time the query is made again.
    if (!execOneStatement(db, QStringLiteral("CREATE VIEW %1 AS %2").arg(quoteId(name), effective), true))
        throw DbError(DbErr::SyntaxError, QStringLiteral("查询 '%1' 的语句后面还有别的语句,查询只能是一条 SELECT 语句。")
                                              .arg(name));
}

QList<SavedView> allViews(sqlite3 *db)
{
    QList<SavedView> views;
    QSet<QString> known;
    {
        Statement rows(db, QStringLiteral("SELECT ViewName, BaseTable, Sql, Seq FROM %1 ORDER BY Seq").arg(kViewsTable));
        while (rows.next()) {
            views.append({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                          rows.value(3).toLongLong(), {}});
            known.insert(views.last().name.toLower());
        }
    }
    Statement master(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='view' ORDER BY rowid"));
    while (master.next()) {
        const QString name = master.value(0).toString();
        if (!known.contains(name.toLower()))
            views.append({name, {}, {}, 0, master.value(1).toString()});
    }
    return views;
}

// Views that may read the table: any whose text names it (a superset is harmless, they are only
// dropped and made again).
QList<SavedView> dropDependentViews(sqlite3 *db, const QString &table)
{
    QList<SavedView> dependent;
    for (const SavedView &v : allViews(db)) {
        const QString text = v.rawDdl.isEmpty() ? v.sql : v.rawDdl;
        if (v.baseTable.compare(table, Qt::CaseInsensitive) == 0 || text.contains(table, Qt::CaseInsensitive)) {
            execScript(db, QStringLiteral("DROP VIEW IF EXISTS %1").arg(quoteId(v.name)));
            dependent.append(v);
        }
    }
    return dependent;
}

void recreateViews(sqlite3 *db, const QList<SavedView> &views)
{
    for (const SavedView &v : views) {
        if (!v.rawDdl.isEmpty()) {
            execStoredDefinition(db, v.rawDdl);
            continue;
        }
        QString base;
        createViewObject(db, v.name, v.sql, v.baseTable, &base);
        Statement(db, QStringLiteral("UPDATE %1 SET BaseTable=? WHERE ViewName=?").arg(kViewsTable),
                  {base, v.name}).next();
    }
}

// SQLite cannot insert a column at a position or drop an indexed one: the table is made again
// under our rules and its rows, row ids, indexes and counter carried over.
// sources, when given, holds per column of `after` the SQL expression over the old row that fills it
// (empty: Null); renamed maps a column's old name to its new one, for the indexes over it.
void rebuildTable(sqlite3 *db, const QString &table, const TableShape &before, const QList<FieldDef> &after,
                  const QStringList *sourceExpressions = nullptr, const QHash<QString, QString> &renamed = {})
{
    QStringList indexes;
    {
        Statement rows(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND "
                                          "tbl_name=? COLLATE NOCASE AND sql IS NOT NULL"), {table});
        while (rows.next()) {
            QString sql = rows.value(0).toString();
            for (auto it = renamed.constBegin(); it != renamed.constEnd(); ++it)
                sql.replace(quoteId(it.key()), quoteId(it.value()));
            indexes << sql;
        }
    }
    QVariant sequence;
    if (canonicalName(db, QStringLiteral("table"), QStringLiteral("sqlite_sequence")))
        sequence = scalarValue(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=?"), {table});

    const int primaryAuto = choosePrimaryAuto(after);
    QStringList targets, sources;
    for (int i = 0; i < after.size(); ++i) {
        const FieldDef &f = after.at(i);
        const int old = indexOfField(before.fields, f.name);
        if (sourceExpressions) {
            if (!sourceExpressions->value(i).isEmpty()) {
                targets << quoteId(f.name);
                sources << sourceExpressions->value(i);
            } else if (i == primaryAuto) {
                targets << quoteId(f.name);
                sources << QStringLiteral("rowid");
            }
        } else if (old >= 0) {
            targets << quoteId(f.name);
            sources << quoteId(before.fields.at(old).name);
        } else if (i == primaryAuto) {
            targets << quoteId(f.name);
            sources << QStringLiteral("rowid");
        }
    }
    if (primaryAuto < 0) {
        targets << QStringLiteral("rowid");
        sources << QStringLiteral("rowid");
    }

    execScript(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteId(kRebuildTable)));
    execScript(db, tableDdl(kRebuildTable, after, primaryAuto));
    execScript(db, QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM %4")
                       .arg(quoteId(kRebuildTable), targets.join(','), sources.join(','), quoteId(table)));
    execScript(db, QStringLiteral("DROP TABLE %1").arg(quoteId(table)));
    // The legacy rename leaves other views and triggers alone: a broken user view elsewhere must not
    // stop the change, and the views of this table are dropped and made again by the caller.
    execScript(db, QStringLiteral("PRAGMA legacy_alter_table=ON"));
    try {
        execScript(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteId(kRebuildTable), quoteId(table)));
    } catch (...) {
        execScript(db, QStringLiteral("PRAGMA legacy_alter_table=OFF"));
        throw;
    }
    execScript(db, QStringLiteral("PRAGMA legacy_alter_table=OFF"));
    for (const QString &sql : indexes) {
        try {
            execStoredDefinition(db, sql);
        } catch (const DbError &) {
            // An index over a dropped column goes with it.
        }
    }
    if (primaryAuto >= 0) {
        // Numbers once given are never given again, also across the rebuild.
        Statement(db, QStringLiteral("DELETE FROM sqlite_sequence WHERE name IN (?, ?)"), {table, kRebuildTable}).next();
        Statement(db, QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES(?, max(coalesce(?, 0), "
                                     "coalesce((SELECT max(rowid) FROM %1), 0)))").arg(quoteId(table)),
                  {table, sequence}).next();
    }
}

void checkFieldList(const QList<FieldDef> &fields)
{
    QSet<QString> seen;
    for (const FieldDef &f : fields) {
        if (f.name.trimmed().isEmpty())
            throw DbError(DbErr::General, QStringLiteral("字段名不能为空。"));
        if (seen.contains(f.name.toLower()))
            throw makeError(DbErr::FieldExists, f.name);
        seen.insert(f.name.toLower());
    }
}

FieldDef normalized(FieldDef f)
{
    if (f.autoIncrement)
        f.type = FieldType::Long;
    if (f.type == FieldType::Text && f.size <= 0)
        f.size = 255;
    return f;
}

// A whole field list of a table, checked and in the form it is stored.
QList<FieldDef> checkedFieldList(const QList<FieldDef> &fields)
{
    checkFieldList(fields);
    QList<FieldDef> normal;
    for (const FieldDef &f : fields)
        normal << normalized(f);
    return normal;
}

// The table made again with the columns `after`, and everything that hangs on it kept in step.
void remakeTable(sqlite3 *db, const QString &name, const TableShape &before, const QList<FieldDef> &after,
                 const QStringList *sources = nullptr, const QHash<QString, QString> &renamed = {})
{
    const QList<SavedView> views = dropDependentViews(db, name);
    rebuildTable(db, name, before, after, sources, renamed);
    writeMetadata(db, name, after);
    regenerateTriggers(db, name, loadShape(db, name));
    recreateViews(db, views);
}

// Lets the kept statements and the memo of declared columns go before and after a change of the
// schema (also one that raises), so none of them is run across the change or outlives a table it
// was made for.
class SchemaChange
{
public:
    explicit SchemaChange(DatabaseState &d) : m_d(d) { m_d.forgetSchema(); }
    ~SchemaChange() { m_d.forgetSchema(); }
    SchemaChange(const SchemaChange &) = delete;
    SchemaChange &operator=(const SchemaChange &) = delete;

private:
    DatabaseState &m_d;
};

} // namespace

// --- tables and columns ---

void Database::createTable(const QString &table, const QList<FieldDef> &fields)
{
    SchemaChange change(*d);
    if (table.trimmed().isEmpty())
        throw DbError(DbErr::General, QStringLiteral("表名不能为空。"));
    if (tableExists(table) || viewExists(table))
        throw makeError(DbErr::TableExists, table);
    if (fields.isEmpty())
        throw DbError(DbErr::General, QStringLiteral("没有定义字段,不能创建表 '%1'。").arg(table));
    const QList<FieldDef> normal = checkedFieldList(fields);
    Transaction transaction(*this);
    execScript(d->handle, tableDdl(table, normal, choosePrimaryAuto(normal)));
    writeMetadata(d->handle, table, normal);
    regenerateTriggers(d->handle, table, loadShape(d->handle, table));
    transaction.commit();
}

void Database::dropTable(const QString &table)
{
    SchemaChange change(*d);
    Transaction transaction(*this);
    const QString name = requireTable(d->handle, table);
    execScript(d->handle, QStringLiteral("DROP TABLE %1").arg(quoteId(name)));
    Statement(d->handle, QStringLiteral("DELETE FROM %1 WHERE TableName=?").arg(kFieldsTable), {name}).next();
    transaction.commit();
}

void Database::addField(const QString &table, FieldDef field)
{
    SchemaChange change(*d);
    field = normalized(field);
    if (field.name.trimmed().isEmpty())
        throw DbError(DbErr::General, QStringLiteral("字段名不能为空。"));
    Transaction transaction(*this);
    const QString name = requireTable(d->handle, table);
    const TableShape before = loadShape(d->handle, name);
    if (indexOfField(before.fields, field.name) >= 0)
        throw makeError(DbErr::FieldExists, field.name);
    QList<FieldDef> after = before.fields;
    const bool append = field.ordinal < 0 || field.ordinal >= after.size();
    after.insert(append ? after.size() : field.ordinal, field);
    const bool newPrimary = field.autoIncrement && before.primaryAuto < 0;

    const QList<SavedView> views = dropDependentViews(d->handle, name);
    if (append && !newPrimary) {
        execScript(d->handle, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteId(name), columnDdl(field, false)));
        if (field.autoIncrement)
            execScript(d->handle, QStringLiteral("UPDATE %1 SET %2=rowid").arg(quoteId(name), quoteId(field.name)));
    } else {
        rebuildTable(d->handle, name, before, after);
    }
    writeMetadata(d->handle, name, after);
    regenerateTriggers(d->handle, name, loadShape(d->handle, name));
    recreateViews(d->handle, views);
    transaction.commit();
}

void Database::dropField(const QString &table, const QString &field)
{
    SchemaChange change(*d);
    Transaction transaction(*this);
    const QString name = requireTable(d->handle, table);
    const TableShape before = loadShape(d->handle, name);
    const int at = indexOfField(before.fields, field);
    if (at < 0)
        throw makeError(DbErr::ItemNotFound, field);
    if (before.fields.size() == 1)
        throw DbError(DbErr::General, QStringLiteral("不能删除表 '%1' 的唯一字段。").arg(name));
    QList<FieldDef> after = before.fields;
    after.removeAt(at);
    remakeTable(d->handle, name, before, after);
    transaction.commit();
}

void Database::restructureTable(const QString &table, const QList<FieldDef> &after, const QStringList &sources)
{
    SchemaChange change(*d);
    if (after.isEmpty() || sources.size() != after.size())
        throw DbError(DbErr::General, QStringLiteral("没有定义字段,不能改变表 '%1'。").arg(table));
    const QList<FieldDef> normal = checkedFieldList(after);
    Transaction transaction(*this);
    const QString name = requireTable(d->handle, table);
    const TableShape before = loadShape(d->handle, name);
    QHash<QString, QString> renamed;
    for (int i = 0; i < normal.size(); ++i)
        for (const FieldDef &old : before.fields)
            if (sources.at(i) == quoteId(old.name) && old.name != normal.at(i).name)
                renamed.insert(old.name, normal.at(i).name);
    remakeTable(d->handle, name, before, normal, &sources, renamed);
    transaction.commit();
}

void Database::alterField(const QString &table, const FieldDef &field)
{
    SchemaChange change(*d);
    Transaction transaction(*this);
    const QString name = requireTable(d->handle, table);
    const TableShape before = loadShape(d->handle, name);
    const int at = indexOfField(before.fields, field.name);
    if (at < 0)
        throw makeError(DbErr::ItemNotFound, field.name);
    QList<FieldDef> after = before.fields;
    FieldDef &f = after[at];
    const bool newDefault = f.defaultValue != field.defaultValue;
    f.size = field.type == FieldType::Text && field.size <= 0 ? 255 : field.size;
    f.required = field.required;
    f.allowZeroLength = field.allowZeroLength;
    f.defaultValue = field.defaultValue;
    QList<SavedView> views;
    if (newDefault) {
        // The default lives in the column's declaration.
        views = dropDependentViews(d->handle, name);
        rebuildTable(d->handle, name, before, after);
    }
    writeMetadata(d->handle, name, after);
    regenerateTriggers(d->handle, name, loadShape(d->handle, name));
    recreateViews(d->handle, views);
    transaction.commit();
}

void Database::remakeFromDefinition(const QString &definition)
{
    SchemaChange change(*d);
    execStoredDefinition(d->handle, definition);
}

void Database::createIndex(const QString &table, const IndexDef &index)
{
    SchemaChange change(*d);
    Transaction transaction(*this);
    const QString name = requireTable(d->handle, table);
    TableShape shape = loadShape(d->handle, name);
    if (index.columns.isEmpty())
        throw DbError(DbErr::General, QStringLiteral("索引 '%1' 没有字段。").arg(index.name));
    QStringList columns;
    for (const QString &c : index.columns) {
        const int at = indexOfField(shape.fields, c);
        if (at < 0)
            throw makeError(DbErr::ItemNotFound, c);
        columns << quoteId(shape.fields.at(at).name);
        if (index.primary)
            shape.fields[at].required = true;   // a primary key holds no nulls
    }
    const bool onRowid = index.columns.size() == 1 && shape.primaryAuto >= 0
        && indexOfField(shape.fields, index.columns.first()) == shape.primaryAuto;
    if (!onRowid) {
        execScript(d->handle, QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
                                  .arg(index.unique || index.primary ? QStringLiteral("UNIQUE ") : QString(),
                                       quoteId(name + QLatin1Char('_') + index.name), quoteId(name),
                                       columns.join(QStringLiteral(", "))));
    }
    if (index.primary) {
        writeMetadata(d->handle, name, shape.fields);
        regenerateTriggers(d->handle, name, shape);
    }
    transaction.commit();
}

QList<FieldDef> Database::fields(const QString &table) const
{
    const DeclaredTable &t = declaredTable(*d, table);
    return shapeOf(d->handle, t.name, t.columns, &d->statements).fields;
}

std::optional<FieldDef> Database::field(const QString &table, const QString &name) const
{
    const QList<FieldDef> all = fields(table);
    const int at = indexOfField(all, name);
    if (at < 0)
        return std::nullopt;
    return all.at(at);
}

bool Database::tableExists(const QString &table) const
{
    return canonicalName(d->handle, QStringLiteral("table"), table, &d->statements).has_value();
}

bool Database::viewExists(const QString &view) const
{
    return canonicalName(d->handle, QStringLiteral("view"), view, &d->statements).has_value();
}

namespace {
QStringList userObjects(sqlite3 *db, const QString &type)
{
    QStringList names;
    Statement rows(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type=? ORDER BY name COLLATE KVTEXT"),
                   {type});
    while (rows.next()) {
        const QString name = rows.value(0).toString();
        if (!isSystemName(name))
            names << name;
    }
    return names;
}
} // namespace

QStringList Database::tables() const
{
    return userObjects(d->handle, QStringLiteral("table"));
}

QStringList Database::views() const
{
    return userObjects(d->handle, QStringLiteral("view"));
}

// --- views ---

void Database::createView(const QString &view, const QString &selectSql, const QString &baseTable)
{
    SchemaChange change(*d);
    if (view.trimmed().isEmpty())
        throw DbError(DbErr::General, QStringLiteral("查询名不能为空。"));
    if (tableExists(view) || viewExists(view))
        throw makeError(DbErr::TableExists, view);
    Transaction transaction(*this);
    QString base;
    createViewObject(d->handle, view, selectSql, baseTable, &base);
    Statement(d->handle, QStringLiteral("INSERT OR REPLACE INTO %1(ViewName, BaseTable, Sql, Seq) VALUES(?, ?, ?, "
                                        "coalesce((SELECT max(Seq) FROM %1), 0) + 1)").arg(kViewsTable),
              {view, base, trimStatement(selectSql)}).next();
    transaction.commit();
}

void Database::dropView(const QString &view)
{
    SchemaChange change(*d);
    Transaction transaction(*this);
    const auto name = canonicalName(d->handle, QStringLiteral("view"), view);
    if (!name)
        throw makeError(DbErr::ObjectNotFound, view);
    execScript(d->handle, QStringLiteral("DROP VIEW %1").arg(quoteId(*name)));
    Statement(d->handle, QStringLiteral("DELETE FROM %1 WHERE ViewName=?").arg(kViewsTable), {*name}).next();
    transaction.commit();
}

QString Database::viewSql(const QString &view) const
{
    const auto name = canonicalName(d->handle, QStringLiteral("view"), view);
    if (!name)
        throw makeError(DbErr::ObjectNotFound, view);
    const QVariant stored =
        scalarValue(d->handle, QStringLiteral("SELECT Sql FROM %1 WHERE ViewName=?").arg(kViewsTable), {*name});
    if (stored.isValid())
        return stored.toString();
    // A view made by plain SQL: its text after "AS".
    const QString ddl =
        scalarValue(d->handle, QStringLiteral("SELECT sql FROM sqlite_master WHERE type='view' AND name=?"), {*name})
            .toString();
    const QRegularExpression as(QStringLiteral("\\bAS\\b"), QRegularExpression::CaseInsensitiveOption);
    const auto match = as.match(ddl);
    return match.hasMatch() ? ddl.mid(match.capturedEnd()).trimmed() : ddl;
}

QString Database::viewBaseTable(const QString &view) const
{
    return scalarValue(d->handle, QStringLiteral("SELECT BaseTable FROM %1 WHERE ViewName=?").arg(kViewsTable), {view})
        .toString();
}

QStringList Database::columnNames(const QString &tableOrView) const
{
    if (canonicalName(d->handle, QStringLiteral("table"), tableOrView, &d->statements)) {
        QStringList names;
        for (const DeclaredColumn &c : declaredTable(*d, tableOrView).columns)
            names << c.name;
        return names;
    }
    const auto view = canonicalName(d->handle, QStringLiteral("view"), tableOrView);
    if (!view)
        throw makeError(DbErr::ObjectNotFound, tableOrView);
    Statement select(d->handle, QStringLiteral("SELECT * FROM %1").arg(quoteId(*view)));
    QStringList names;
    for (int i = 0; i < select.columnCount(); ++i) {
        const QString name = select.columnName(i);
        if (name.compare(kRowKey, Qt::CaseInsensitive) != 0
            && !name.startsWith(kRowKey + QLatin1Char(':'), Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

} // namespace kv

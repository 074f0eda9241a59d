#include "query/QueryEngine.h"

#include "query/QueryText.h"
#include "core/ResolveAlias.h"
#include "core/TableInfo.h"
#include "platform/Database.h"
#include "platform/SqlDialect.h"
#include "platform/UserService.h"
#include "platform/UserSqlContext.h"
#include "posting/PostDocument.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <sqlite3.h>

namespace kv {

namespace {

const QStringList &masterTables()
{
    static const QStringList names{QStringLiteral("货品信息表"), QStringLiteral("客户信息表"),
                                   QStringLiteral("雇员信息表")};
    return names;
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QStringList tempViews(Database &db)
{
    QStringList names;
    QSqlQuery q = db.exec(QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type = 'view'"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QString findName(const QStringList &names, const QString &name)
{
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

} // namespace

QString &CurrentSQL()
{
    static QString text;
    return text;
}

QString SortList(const QString &statement, const QString &typed, const QStringList &columns, QString *bad)
{
    QStringList items;
    for (QString item : typed.split(QLatin1Char(','))) {
        item = item.trimmed();
        QString order = QStringLiteral("ASC");
        if (item.right(5).compare(QLatin1String(" DESC"), Qt::CaseInsensitive) == 0) {
            item.chop(5);
            order = QStringLiteral("DESC");
        } else if (item.right(4).compare(QLatin1String(" ASC"), Qt::CaseInsensitive) == 0) {
            item.chop(4);
        }
        item = item.trimmed();
        QString bare = item;
        if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
            bare = bare.mid(1, bare.size() - 2);
        // A typed sort list becomes part of the statement: only result column names may stand here.
        if (bare.isEmpty() || findName(columns, bare).isEmpty()) {
            if (bad)
                *bad = item;
            return {};
        }
        const std::optional<QString> expression = TryResolveAlias(statement, bare);
        if (!expression || expression->isEmpty()) {
            if (bad)
                *bad = item;
            return {};
        }
        items << (*expression == bare ? BracketName(bare) : *expression) + QLatin1Char(' ') + order;
    }
    return items.join(QLatin1Char(','));
}

QString SortedStatement(const QString &statement, const QString &sortList)
{
    QString head = statement;
    const qsizetype at = head.indexOf(QLatin1String(" ORDER BY "), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        head = head.left(at);
    } else {
        head = head.trimmed();
        if (head.endsWith(QLatin1Char(';')))
            head.chop(1);
    }
    return head + QStringLiteral(" ORDER BY ") + sortList + QLatin1Char(';');
}

QStringList BuiltInQueryNames()
{
    return QStringLiteral("出库登记表;处理登记表;调拨登记表;库存数量表;零库存清单;入库登记表;登录记录表;盘库登记表;"
                          "盘库盈亏表;入库序列表;利润核算表")
        .split(QLatin1Char(';'));
}

bool IsReservedQueryName(const QString &name)
{
    static const QRegularExpression reserved(QStringLiteral("^(qdfTmp[12]|qdf_Tmp[0-9]*)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return reserved.match(name).hasMatch();
}

QList<TableListEntry> LoadTableList(Database &db, bool includeQueries, bool includeSystem, const QString &includeNames,
                                    const WorkingSettings &settings, UserService &ui)
{
    Q_UNUSED(includeSystem); // the program's own objects are never among the tables a user sees
    QList<TableListEntry> entries;
    const QStringList wanted = includeNames.split(QLatin1Char(';'));
    try {
        const QStringList tables = db.tables();
        for (int i = 0; i < tables.size(); ++i) {
            const TableInfo info = GetTableInfo(tables.at(i), true, nullptr, {}, db, settings, ui);
            if (!info.ViewName.isEmpty() && !findName(wanted, info.ViewName).isEmpty())
                entries.append({info.ViewName, i});
        }
        if (includeQueries) {
            const QStringList builtIn = BuiltInQueryNames();
            for (const QString &view : db.views()) {
                if (IsReservedQueryName(view))
                    continue;
                entries.append({view, findName(builtIn, view).isEmpty() ? kUserQuery : kBuiltInQuery});
            }
        }
    } catch (const DbError &e) {
        ShowQueryError(ui, e);
    }
    return entries;
}

void ShowQueryError(UserService &ui, int number, const QString &description)
{
    ui.setWaitCursor(false);
    ui.setStatusText(QString());
    ui.beep();
    ui.message(QStringLiteral("发生错误:\r\n\r\n") + description + QStringLiteral("\r\n错误数:") + QString::number(number),
               MsgIcon::Information);
}

void ShowQueryError(UserService &ui, const DbError &error)
{
    ShowQueryError(ui, error.number(), error.message());
}

bool DropTableOrQuery(const QString &name, bool silent, Database &db, bool allowDelete, UserService &ui)
{
    try {
        const auto decide = [&](const QString &found, auto drop) {
            if (!silent) {
                ui.setWaitCursor(false);
                const MsgAnswer a = ui.message(QStringLiteral("同名表已经存在,删除吗?(") + name + QLatin1Char(')'),
                                               MsgIcon::Question, MsgButtons::YesNo);
                if (a != MsgAnswer::Yes)
                    return true;
            } else if (!allowDelete) {
                return true;
            }
            drop(found);
            return false;
        };
        const QString table = findName(db.tables(), name);
        if (!table.isEmpty())
            return decide(table, [&](const QString &n) { db.dropTable(n); });
        const QString view = findName(db.views(), name);
        if (!view.isEmpty())
            return decide(view, [&](const QString &n) { db.dropView(n); });
        const QString temp = findName(tempViews(db), name);
        if (!temp.isEmpty())
            return decide(temp, [&](const QString &n) { db.exec(QStringLiteral("DROP VIEW temp.") + quoted(n)); });
        return false;
    } catch (const DbError &e) {
        if (!silent)
            ui.message(e.message(), MsgIcon::Warning);
        return true;
    }
}

void CreateTempView(Database &db, const QString &name, const QString &legacySelect)
{
    QString select = adaptLegacySql(legacySelect).trimmed();
    while (select.endsWith(QLatin1Char(';')))
        select.chop(1);
    db.exec(QStringLiteral("DROP VIEW IF EXISTS temp.") + quoted(name));
    db.exec(QStringLiteral("CREATE TEMP VIEW ") + quoted(name) + QStringLiteral(" AS ") + select);
}

QString MapVirtualTables(Database &db, const QString &sql, const WorkingSettings &settings, UserService &ui)
{
    QString text = sql;
    try {
        const QStringList tables = db.tables();
        for (const QString &master : masterTables()) {
            const int j = tables.indexOf(master);
            if (j < 0)
                throw DbError(DbErr::ObjectNotFound, QStringLiteral("数据表丢失(创建虚拟表)!"));
            const QString view = QStringLiteral("qdf_Tmp") + QString::number(j);
            if (ReplaceTableToken(text, master, view) == 0)
                continue;
            const TableInfo info = GetTableInfo(master, false, nullptr, {}, db, settings, ui);
            // A temporary view lives on this connection only, so another window or workstation
            // never drops it from under a running statement.
            CreateTempView(db, view, info.SelectSql);
        }
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
        return {};
    }
    return text;
}

void DropTempQueries(Database &db, UserService &ui)
{
    try {
        for (const QString &view : tempViews(db))
            if (view.startsWith(QLatin1String("qdf_Tmp")))
                db.exec(QStringLiteral("DROP VIEW IF EXISTS temp.") + quoted(view));
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
    }
}

bool SaveUserQuery(Database &db, const QString &name, const QString &legacySelect, UserService &ui)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return false;
    const bool taken = IsReservedQueryName(n) || !findName(db.tables(), n).isEmpty()
                       || !findName(BuiltInQueryNames(), n).isEmpty();
    if (taken) {
        ui.message(QStringLiteral("不能使用该名称保存查询:(") + n + QLatin1Char(')'), MsgIcon::Warning);
        return false;
    }
    try {
        // Compile first, so a bad statement never costs the query it would replace.
        ReturnsRows(db, legacySelect);
        QString select = adaptLegacySql(legacySelect).trimmed();
        while (select.endsWith(QLatin1Char(';')))
            select.chop(1);
        Transaction t(db);
        if (DropTableOrQuery(n, false, db, true, ui))
            return false;
        db.createView(n, select);
        t.commit();
        return true;
    } catch (const DbError &e) {
        ShowQueryError(ui, e);
        return false;
    }
}

bool DeleteUserQuery(Database &db, const QString &name, UserService &ui)
{
    const QString view = findName(db.views(), name);
    if (view.isEmpty() || IsReservedQueryName(view) || !findName(BuiltInQueryNames(), view).isEmpty())
        return false;
    if (ui.message(QStringLiteral("确实要删除自定义查询'") + view + QStringLiteral("'吗?"), MsgIcon::Question, MsgButtons::YesNo)
        != MsgAnswer::Yes)
        return false;
    try {
        db.dropView(view);
        return true;
    } catch (const DbError &e) {
        ShowQueryError(ui, e);
        return false;
    }
}

bool ReturnsRows(Database &db, const QString &legacySql)
{
    const QByteArray sql = adaptLegacySql(legacySql).toUtf8();
    UserSqlContext guard(db);
    bool rows = false;
    guard.run([&] {
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &stmt, &tail);
        if (rc != SQLITE_OK || !stmt) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db.handle()));
            sqlite3_finalize(stmt);
            if (rc == SQLITE_AUTH)
                throw DbError(DbErr::NoPermission, message);
            throw DbError(message.contains(QLatin1String("no such table")) ? DbErr::InputNotFound : DbErr::SyntaxError,
                          message);
        }
        rows = sqlite3_stmt_readonly(stmt) && sqlite3_column_count(stmt) > 0;
        sqlite3_finalize(stmt);
    });
    return rows;
}

namespace {

// The statement's words outside literals, quoted names and comments, upper-cased, with blanks
// between them, so that keywords can be looked for without matching a value or a field name.
QString bareWords(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        const auto skipTo = [&](QChar close) {
            for (++i; i < sql.size(); ++i) {
                if (sql.at(i) != close)
                    continue;
                if (close != QLatin1Char(']') && i + 1 < sql.size() && sql.at(i + 1) == close)
                    ++i;   // a doubled quote stays inside
                else
                    break;
            }
            out += QStringLiteral(" _ ");
        };
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            skipTo(c);
        } else if (c == QLatin1Char('[')) {
            skipTo(QLatin1Char(']'));
        } else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < sql.size() && sql.at(i) != QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 1;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char(',') || c == QLatin1Char('(') || c == QLatin1Char(')')) {
            out += QLatin1Char(' ') + c + QLatin1Char(' ');
        } else {
            out += c.toUpper();
        }
    }
    return out.simplified();
}

} // namespace

QString WithoutOuterOrder(const QString &sql)
{
    // Walk the statement outside literals and parentheses: the outer ORDER BY is the last one at
    // depth 0; an outer LIMIT makes the order part of which rows there are.
    int depth = 0;
    qsizetype order = -1;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            for (++i; i < sql.size(); ++i)
                if (sql.at(i) == close) {
                    if (close != QLatin1Char(']') && i + 1 < sql.size() && sql.at(i + 1) == close)
                        ++i;
                    else
                        break;
                }
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && (i == 0 || !sql.at(i - 1).isLetterOrNumber())) {
            const auto wordAt = [&](qsizetype at, QLatin1String word) {
                return sql.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0
                       && (at + word.size() >= sql.size() || !sql.at(at + word.size()).isLetterOrNumber());
            };
            if (wordAt(i, QLatin1String("LIMIT")))
                return sql;
            if (wordAt(i, QLatin1String("ORDER"))) {
                qsizetype by = i + 5;
                while (by < sql.size() && sql.at(by).isSpace())
                    ++by;
                if (wordAt(by, QLatin1String("BY")))
                    order = i;
            }
        }
    }
    return order < 0 ? sql : sql.left(order).trimmed();
}

QString EditableTable(Database &db, const QString &legacySql)
{
    const QString sql = adaptLegacySql(legacySql);
    const QStringList words = bareWords(sql).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.value(0) != QLatin1String("SELECT") || words.count(QStringLiteral("SELECT")) != 1)
        return {};   // sub-selects and compound statements are read only
    static const QStringList merging{QStringLiteral("DISTINCT"), QStringLiteral("GROUP"), QStringLiteral("HAVING"),
                                     QStringLiteral("JOIN"), QStringLiteral("UNION"), QStringLiteral("INTERSECT"),
                                     QStringLiteral("EXCEPT"), QStringLiteral("WINDOW"), QStringLiteral("OVER")};
    for (const QString &word : merging)
        if (words.contains(word))
            return {};
    // One table after FROM: no list of tables.
    const qsizetype from = words.indexOf(QStringLiteral("FROM"));
    if (from < 0)
        return {};
    static const QStringList clauseEnds{QStringLiteral("WHERE"), QStringLiteral("ORDER"), QStringLiteral("LIMIT")};
    for (qsizetype i = from + 1; i < words.size() && !clauseEnds.contains(words.at(i)); ++i)
        if (words.at(i) == QLatin1String(","))
            return {};

    // Every column comes from one stored table, which the statement reads directly: the row key
    // added in front must come from that same table (a view has none).
    QString table;
    const QByteArray text = WithRowKey(legacySql).toUtf8();
    UserSqlContext guard(db);
    guard.run([&] {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
            sqlite3_finalize(stmt);
            return;
        }
        const int n = sqlite3_column_count(stmt);
        for (int i = 0; i < n; ++i) {
            const char *origin = sqlite3_column_origin_name(stmt, i);
            const char *owner = sqlite3_column_table_name(stmt, i);
            const char *schema = sqlite3_column_database_name(stmt, i);
            const QString name = owner ? QString::fromUtf8(owner) : QString();
            if (!origin || name.isEmpty() || qstrcmp(schema, "main") != 0
                || (!table.isEmpty() && name.compare(table, Qt::CaseInsensitive) != 0)) {
                table.clear();
                break;
            }
            table = name;
        }
        if (!sqlite3_stmt_readonly(stmt))
            table.clear();
        sqlite3_finalize(stmt);
        // The grid writes outside the user-SQL rules, so the table must be one those rules let a
        // user change: ask them with a write that touches nothing.
        if (!table.isEmpty()) {
            const QByteArray probe = QStringLiteral("DELETE FROM %1 WHERE 0").arg(quoted(table)).toUtf8();
            if (sqlite3_prepare_v2(db.handle(), probe.constData(), int(probe.size()), &stmt, nullptr) != SQLITE_OK)
                table.clear();
            sqlite3_finalize(stmt);
        }
    });
    return table;
}

QString WithRowKey(const QString &legacySql)
{
    const QString sql = adaptLegacySql(legacySql).trimmed();
    // "SELECT" leads the statement (EditableTable made sure of it).
    return sql.left(6) + QStringLiteral(" rowid AS _RowKey,") + sql.mid(6);
}

int RunActionStatement(Database &db, const QString &legacySql, UserService &ui)
{
    Transaction t(db);
    if (!LockSysRecord(db, ui, true))
        throw DbError(DbErr::RecordLocked, QStringLiteral("数据正被其他用户修改,请稍后再试。"));
    const int affected = db.execLegacy(legacySql).numRowsAffected();
    t.commit();
    return affected;
}

QueryOutcome ExecuteUserQuery(Database &db, const QString &legacySql, bool mayChange, UserService &ui)
{
    QueryOutcome outcome;
    try {
        if (ReturnsRows(db, legacySql)) {
            outcome.rows = db.execLegacy(legacySql);
            outcome.kind = QueryOutcome::Rows;
            return outcome;
        }
        if (!mayChange) {
            ui.message(QStringLiteral("您没有修改数据的权限,只能执行查询语句!"), MsgIcon::Warning);
            outcome.kind = QueryOutcome::Refused;
            return outcome;
        }
        outcome.affected = RunActionStatement(db, legacySql, ui);
        outcome.kind = QueryOutcome::Changed;
        ui.setStatusText(QString());
        ui.message(QStringLiteral("查询已执行,受影响的记录数: ") + QString::number(outcome.affected), MsgIcon::Information);
    } catch (const DbError &e) {
        ShowQueryError(ui, e);
        outcome.kind = QueryOutcome::Failed;
    }
    return outcome;
}

QList<ResultField> ResultFields(Database &db, const QString &legacySql)
{
    const QByteArray sql = adaptLegacySql(legacySql).toUtf8();
    QList<ResultField> fields;
    QList<QPair<QString, QString>> origins;
    {
        // Closed before the stored types are read: our own metadata is no user statement's to read.
        UserSqlContext guard(db);
        guard.run([&] {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
                const QString message = QString::fromUtf8(sqlite3_errmsg(db.handle()));
                sqlite3_finalize(stmt);
                throw DbError(DbErr::SyntaxError, message);
            }
            const int n = sqlite3_column_count(stmt);
            const bool hasRow = sqlite3_step(stmt) == SQLITE_ROW;
            for (int i = 0; i < n; ++i) {
                ResultField f;
                f.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
                const char *decl = sqlite3_column_decltype(stmt, i);
                const QString declared = decl ? QString::fromUtf8(decl).toUpper() : QString();
                const int stored = hasRow ? sqlite3_column_type(stmt, i) : SQLITE_NULL;
                if (declared == QLatin1String("REAL") || declared == QLatin1String("INTEGER")
                    || (declared.isEmpty() && (stored == SQLITE_INTEGER || stored == SQLITE_FLOAT)))
                    f.type = FieldType::Double;
                const char *table = sqlite3_column_table_name(stmt, i);
                const char *origin = sqlite3_column_origin_name(stmt, i);
                origins.append({table ? QString::fromUtf8(table) : QString(), origin ? QString::fromUtf8(origin) : QString()});
                fields << f;
            }
            sqlite3_finalize(stmt);
        });
    }
    // The stored type of a table column knows dates and yes/no fields apart from text and numbers.
    for (int i = 0; i < fields.size(); ++i) {
        if (origins.at(i).first.isEmpty())
            continue;
        try {
            if (const auto def = db.field(origins.at(i).first, origins.at(i).second))
                fields[i].type = def->type;
        } catch (const DbError &) {
        }
    }
    return fields;
}

QString FilterLiteral(FieldType type, const QString &value, QString *error)
{
    const auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    case FieldType::Date: {
        static const char *formats[] = {"yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy-M-d", "yyyy/M/d H:m:s", "yyyy/M/d H:m",
                                        "yyyy/M/d", "yyyy.M.d", "M-d-yyyy H:m:s", "M-d-yyyy"};
        for (const char *f : formats) {
            const QDateTime at = QDateTime::fromString(value, QLatin1String(f));
            if (at.isValid())
                return QLatin1Char('#') + at.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) + QLatin1Char('#');
        }
        return refuse(QStringLiteral("对不起!过滤值不是有效的日期: ") + value);
    }
    case FieldType::Boolean:
        if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("True");
        if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("False");
        return refuse(QStringLiteral("对不起!过滤值必须是 True 或 False: ") + value);
    default: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return refuse(QStringLiteral("对不起!过滤值不是有效的数字: ") + value);
        return value;
    }
    }
}

QString FilterCondition(const QString &reference, const QString &op, const QString &literal)
{
    if (op.compare(QLatin1String("Is"), Qt::CaseInsensitive) == 0)
        return reference + QStringLiteral(" IS Null");
    return reference + QLatin1Char(' ') + op + QLatin1Char(' ') + literal;
}

} // namespace kv

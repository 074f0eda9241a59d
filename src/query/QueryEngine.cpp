#include "query/QueryEngine.h"

#include "core/StatusLine.h"

#include "query/QueryText.h"
#include "core/ResolveAlias.h"
#include "core/TableInfo.h"
#include "platform/Database.h"
#include "platform/KeptMessage.h"
#include "platform/DatabaseSupport.h"
#include "platform/SqlDialect.h"
#include "platform/UserService.h"
#include "platform/UserSqlContext.h"
#include "platform/Values.h"
#include "posting/PostDocument.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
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

// "同名表已经存在,删除吗?": whether the user lets the object of that name go.
bool confirmReplace(const QString &name, UserService &ui)
{
    ui.setWaitCursor(false);
    return ui.message(QStringLiteral("同名表已经存在,删除吗?(") + name + QLatin1Char(')'), MsgIcon::Question, MsgButtons::YesNo,
                      MsgAnswer::Yes)
           == MsgAnswer::Yes;
}

// Whether an expression is one call of a function that `head` matches (not a call joined to more,
// as Sum(x) & ' 元').
bool wholeCall(const QString &expression, const QRegularExpression &head)
{
    const QString text = expression.trimmed();
    const QRegularExpressionMatch call = head.match(text);
    if (!call.hasMatch())
        return false;
    // The parenthesis the call opens closes at the end of the expression.
    int depth = 0;
    for (qsizetype i = call.capturedEnd() - 1; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('('))
            ++depth;
        else if (text.at(i) == QLatin1Char(')') && --depth == 0)
            return i == text.size() - 1;
    }
    return false;
}

// An expression whose value is a number whatever rows it is taken over: one call of an aggregate that
// sums or counts, or of a conversion to a number.
bool numericExpression(const QString &expression)
{
    static const QRegularExpression numeric(QStringLiteral("^(SUM|AVG|COUNT|CCUR|CDBL|CSNG|CLNG|CINT)\\s*\\("),
                                            QRegularExpression::CaseInsensitiveOption);
    return wholeCall(expression, numeric);
}

// Whether a text is a moment as the account set keeps dates ("2003-12-01 08:30:00"), which a column
// worked out from a date column (Max(时间)) gives without a stored type of its own.
bool storedDateText(const unsigned char *text, int bytes)
{
    if (!text || bytes != 19)
        return false;
    const QString value = QString::fromUtf8(reinterpret_cast<const char *>(text), bytes);
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    return form.match(value).hasMatch() && QDate::fromString(value.left(10), QStringLiteral("yyyy-MM-dd")).isValid()
           && QTime::fromString(value.mid(11), QStringLiteral("HH:mm:ss")).isValid();
}

// The items of a typed sort list: parted at every comma but one inside a bracketed name, which a
// header click writes for a column named with a comma, or inside parentheses, where the expression
// of a worked-out column the window wrote into the list holds its arguments (IIf(a, 1, 0)).
QStringList splitSortList(const QString &typed)
{
    QStringList items;
    QString item;
    bool bracket = false;
    int depth = 0;
    for (const QChar ch : typed) {
        if (ch == QLatin1Char('['))
            bracket = true;
        else if (ch == QLatin1Char(']'))
            bracket = false;
        else if (ch == QLatin1Char('(') && !bracket)
            ++depth;
        else if (ch == QLatin1Char(')') && !bracket && depth > 0)
            --depth;
        else if (ch == QLatin1Char(',') && !bracket && depth == 0) {
            items << item;
            item.clear();
            continue;
        }
        item += ch;
    }
    items << item;
    return items;
}

// The result column a sort item names: by its name (brackets taken off), or by the expression the
// statement names it for, as a sort list the window wrote itself holds it (Sum(入库单价) for 合计)
// and proposes it again. Empty when the item names no column of the result.
QString sortColumnOf(const QString &statement, const QString &item, const QStringList &columns)
{
    QString bare = item;
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    if (bare.isEmpty())
        return {};
    if (const QString column = findName(columns, bare); !column.isEmpty())
        return column;
    if (statement.isEmpty())
        return {};
    for (const QString &column : columns) {
        const std::optional<QString> expression = TryResolveAlias(statement, column);
        if (expression && expression->compare(column, Qt::CaseInsensitive) != 0
            && expression->trimmed().compare(item, Qt::CaseInsensitive) == 0)
            return column;
    }
    return {};
}

// A statement the database cannot compile, told in the user's words: the engine writes its own
// texts in English. The names it quotes are kept; a text it has no words for here stays as it is.
DbError statementError(int code, const QString &message)
{
    DbError mapped = detail::mapSqliteError(code, message);
    if (mapped.message() != message)
        return mapped;   // already the user's words (a missing table or column, a refused right)
    struct Rule
    {
        const char *pattern;
        int number;
        const char16_t *text;
    };
    static const Rule rules[] = {
        {R"re(^near "(.*)": syntax error$)re", DbErr::SyntaxError, u"SQL 语法错误 (在 \"%1\" 附近)。"},
        {R"re(^incomplete input$)re", DbErr::SyntaxError, u"SQL 语法错误 (在语句末尾)。"},
        {R"re(^unrecognized token: "?(.*?)"?$)re", DbErr::SyntaxError, u"SQL 语法错误: 不能识别 \"%1\"。"},
        {R"re(^misuse of aggregate(?: function)?:? (.+)$)re", DbErr::AggregateInCriteria,
         u"不能在此处使用聚合函数 %1 (例如在条件中,或在另一聚合函数中)。"},
        {R"re(^aggregate functions are not allowed in the GROUP BY clause$)re", DbErr::AggregateInCriteria,
         u"不能在 GROUP BY 子句中使用聚合函数。"},
        {R"re(^no such function: (.+)$)re", DbErr::SyntaxError, u"表达式中未定义函数 '%1'。"},
        {R"re(^wrong number of arguments to function (.+)$)re", DbErr::SyntaxError, u"函数 %1 的参数个数不正确。"},
        {R"re(^SELECTs to the left and right of .+ do not have the same number of result columns$)re", DbErr::SyntaxError,
         u"联合查询中各个选择查询的列数不相同。"},
        {R"re(^ambiguous column name: (.+)$)re", DbErr::SyntaxError, u"字段 '%1' 可以引用 SQL 语句中 FROM 子句列出的多个表。"},
        {R"re(^sub-select returns (\d+) columns - expected 1$)re", DbErr::SyntaxError, u"子查询返回了 %1 列,此处只能返回一列。"},
        {R"re(^(?:view )?(.+) is circularly defined$)re", DbErr::SyntaxError, u"查询 %1 引用了它自身。"},
        {R"re(^(\d+)\w* ORDER BY term out of range - should be between 1 and (\d+)$)re", DbErr::SyntaxError,
         u"ORDER BY 的第 %1 项超出范围,应在 1 到 %2 之间。"},
        {R"re(^(\d+)\w* GROUP BY term out of range - should be between 1 and (\d+)$)re", DbErr::SyntaxError,
         u"GROUP BY 的第 %1 项超出范围,应在 1 到 %2 之间。"},
    };
    for (const Rule &r : rules) {
        const QRegularExpression form(QString::fromUtf8(r.pattern));
        const QRegularExpressionMatch m = form.match(message);
        if (!m.hasMatch())
            continue;
        QString text = QString::fromUtf16(r.text);
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            text = text.arg(m.captured(i));
        return DbError(r.number, text);
    }
    return DbError(mapped.number() == DbErr::General ? DbErr::SyntaxError : mapped.number(), message);
}

QString noChangeRight()
{
    return QStringLiteral("您没有修改数据的权限,只能执行查询语句!");
}

} // namespace

bool IsSumExpression(const QString &expression)
{
    static const QRegularExpression sum(QStringLiteral("^SUM\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    return wholeCall(expression, sum);
}

QString &CurrentSQL()
{
    static QString text;
    return text;
}

QString SortList(const QString &statement, const QString &typed, const QStringList &columns, QString *bad,
                 bool outside)
{
    // The rows of a TOP statement are sorted outside it (SortedStatement), where the result's own
    // column names are what there is to sort by.
    outside = outside || HasTopLimit(statement) || SelectsFromSubquery(statement);
    QStringList items;
    for (QString item : splitSortList(typed)) {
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
        // A typed sort list becomes part of the statement: only result columns may stand here, by
        // their names or by what the statement itself names them for.
        const QString column = sortColumnOf(statement, item, columns);
        // A column no statement can name (a "]" in it) would turn the sort into part of the statement.
        if (column.isEmpty() || !CanBracketName(column)) {
            if (bad)
                *bad = item;
            return {};
        }
        if (findName(columns, bare).isEmpty())
            bare = column;
        if (outside) {
            items << QLatin1Char('[') + bare + QStringLiteral("] ") + order;
            continue;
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

QString LeadingSortColumn(const QString &typed, const QStringList &columns, const QString &statement)
{
    const QStringList items = splitSortList(typed);
    if (items.isEmpty())
        return {};
    QString item = items.first().trimmed();
    if (item.right(5).compare(QLatin1String(" DESC"), Qt::CaseInsensitive) == 0)
        item.chop(5);
    else if (item.right(4).compare(QLatin1String(" ASC"), Qt::CaseInsensitive) == 0)
        item.chop(4);
    return sortColumnOf(statement, item.trimmed(), columns);
}

QString SortedStatement(const QString &statement, const QString &sortList, bool outside)
{
    if (outside || HasTopLimit(statement)) {
        // A new ORDER BY in place of its own would pick other first rows: the rows it gives are
        // sorted as they are.
        QString rows = statement.trimmed();
        while (rows.endsWith(QLatin1Char(';')))
            rows = rows.chopped(1).trimmed();
        return QStringLiteral("SELECT * FROM (") + endingNoteClosed(rows) + QStringLiteral(") AS 结果 ORDER BY ") + sortList
               + QLatin1Char(';');
    }
    // The statement's own ORDER BY: one inside a text value or a sub-select is part of what it reads.
    qsizetype at = -1;
    const QList<StatementWord> words = StatementWords(statement);
    for (qsizetype k = 0; k + 1 < words.size() && at < 0; ++k)
        if (words[k].depth == 0 && words[k].word == QLatin1String("ORDER") && words[k + 1].word == QLatin1String("BY"))
            at = words[k].at;
    QString head = at >= 0 ? statement.left(at) : statement;
    head = head.trimmed();
    while (head.endsWith(QLatin1Char(';')))
        head = head.chopped(1).trimmed();
    return endingNoteClosed(head) + QStringLiteral(" ORDER BY ") + sortList + QLatin1Char(';');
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
    // Reset as every status line is: idle reads "待命..", never blank.
    ShowStatus(ui, QString(), false);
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
                if (!confirmReplace(name, ui))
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
    // A statement that changes rows changes the table itself: a view of it cannot be written
    // through, so it keeps the table's own name.
    const QList<StatementWord> words = StatementWords(sql);
    if (!words.isEmpty()
        && (words.first().word == QLatin1String("UPDATE") || words.first().word == QLatin1String("DELETE")
            || words.first().word == QLatin1String("INSERT")))
        return text;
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

QString InlineMasterViews(Database &db, const QString &sql, const WorkingSettings &settings, UserService &ui)
{
    // Every name of a master table is first marked, outside quotes, by a character no statement
    // holds; a mark that qualifies a column (followed by ".") gives the name back, any other one is
    // where the table is read and takes its view, under the table's name unless the statement gives
    // it an alias of its own.
    static const QChar mark(0xE000);
    if (sql.contains(mark))
        return {};
    QString text = sql;
    QHash<QString, QString> views;
    QStringList marked;
    try {
        for (const QString &master : masterTables()) {
            QString probe = text;
            if (ReplaceTableToken(probe, master, QString(mark) + QString::number(marked.size()) + mark) == 0)
                continue;
            text = probe;
            QString select = GetTableInfo(master, false, nullptr, {}, db, settings, ui).SelectSql.trimmed();
            while (select.endsWith(QLatin1Char(';')))
                select.chop(1);
            if (select.isEmpty())
                return {};
            marked << master;
            views.insert(master, select);
        }
    } catch (const DbError &) {
        return {};
    }
    if (marked.isEmpty())
        return {};
    static const QRegularExpression markAt(QStringLiteral("\\x{E000}(\\d+)\\x{E000}"));
    static const QRegularExpression aliased(QStringLiteral("^\\s+AS\\s"), QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = markAt.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString master = marked.value(m.captured(1).toInt());
        out += text.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const QString rest = text.mid(from);
        if (rest.startsWith(QLatin1Char('.')))
            out += master;
        else if (aliased.match(rest).hasMatch())
            out += QLatin1Char('(') + views.value(master) + QLatin1Char(')');
        else
            out += QLatin1Char('(') + views.value(master) + QStringLiteral(") AS ") + master;
    }
    out += text.mid(from);
    return out;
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
    const auto refuseName = [&] {
        ui.setWaitCursor(false);
        ui.message(QStringLiteral("不能使用该名称保存查询:(") + n + QLatin1Char(')'), MsgIcon::Warning);
        return false;
    };
    if (IsReservedQueryName(n) || !findName(db.tables(), n).isEmpty() || !findName(BuiltInQueryNames(), n).isEmpty())
        return refuseName();
    // The names of the program's own objects and of the engine's are never listed: a query saved under
    // one could never be chosen or deleted again. An index holds its name among the tables and queries.
    const auto indexNamed = [&] {
        return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"),
                         {n})
                   .toInt()
               > 0;
    };
    if (detail::isSystemName(n) || indexNamed())
        return refuseName();
    // Where the query's fields are named, a full stop parts source from field and brackets enclose
    // the name: a query named with them could never be chosen again.
    static const QRegularExpression unreadable(QStringLiteral("[.\\[\\]]"));
    if (n.contains(unreadable)) {
        ui.message(QLatin1Char('\'') + n + QStringLiteral("' 不是有效的查询名称:名称中不能有 . [ ] 等字符。"),
                   MsgIcon::Warning);
        return false;
    }
    try {
        // Compile first, so a bad statement never costs the query it would replace.
        ReturnsRows(db, legacySelect);
        QString select = adaptLegacySql(legacySelect).trimmed();
        while (select.endsWith(QLatin1Char(';')))
            select.chop(1);
        // Asked before the transaction: its writer lock would keep every other workstation from
        // posting for as long as the question stays open.
        if (!findName(db.views(), n).isEmpty() || !findName(tempViews(db), n).isEmpty()) {
            if (!confirmReplace(n, ui))
                return false;
        }
        Transaction t(db);
        // Another workstation may have made a table of that name while the question stood open: a
        // table and its rows are never dropped to make room for a query.
        if (!findName(db.tables(), n).isEmpty())
            return refuseName();
        // The old query is let go here, not through DropTableOrQuery, which keeps a failure to
        // itself when silent: a deletion the database refuses must reach the user like any other.
        if (const QString old = findName(db.views(), n); !old.isEmpty())
            db.dropView(old);
        else if (const QString temp = findName(tempViews(db), n); !temp.isEmpty())
            db.exec(QStringLiteral("DROP VIEW temp.") + quoted(temp));
        db.createView(n, select);
        // A statement that reads the query it replaces (chosen as its source and saved again under
        // its name), or reads a query that reads it, could never be opened: the old query is kept.
        try {
            db.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoted(n)));
        } catch (const DbError &e) {
            if (!e.message().contains(QLatin1String("circularly defined")))
                throw;
            throw DbError(DbErr::SyntaxError, QStringLiteral("查询不能读取它自身,不能以该名称保存:(") + n
                                                  + QStringLiteral(")。请以其他名称保存。"));
        }
        t.commit();
        return true;
    } catch (const DbError &e) {
        ui.setWaitCursor(false);
        ui.message(e.message(), MsgIcon::Warning);
        return false;
    }
}

bool DeleteUserQuery(Database &db, const QString &name, UserService &ui)
{
    if (IsReservedQueryName(name) || !findName(BuiltInQueryNames(), name).isEmpty() || !findName(db.tables(), name).isEmpty())
        return false;
    // A query another workstation deleted meanwhile is asked for all the same: the deletion then
    // says it is gone, instead of the command doing nothing at all.
    const QString found = findName(db.views(), name);
    const QString view = found.isEmpty() ? name : found;
    if (ui.message(QStringLiteral("确实要删除自定义查询'") + view + QStringLiteral("'吗?"), MsgIcon::Question, MsgButtons::YesNo,
                   MsgAnswer::Yes)
        != MsgAnswer::Yes)
        return false;
    try {
        db.dropView(view);
        return true;
    } catch (const DbError &e) {
        ui.message(e.message(), MsgIcon::Warning);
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
            const int code = sqlite3_extended_errcode(db.handle());
            sqlite3_finalize(stmt);
            if (rc == SQLITE_AUTH)
                throw DbError(DbErr::NoPermission, message);
            throw statementError(code, message);
        }
        rows = sqlite3_stmt_readonly(stmt) && sqlite3_column_count(stmt) > 0;
        sqlite3_finalize(stmt);
    });
    return rows;
}

std::optional<KeyedResult> EditableResult(Database &db, const QString &legacySql)
{
    const QString sql = detail::trimStatement(adaptLegacySql(legacySql));
    // Sub-selects, compound statements and windows are read only.
    const QList<StatementWord> words = StatementWords(sql);
    const auto count = [&words](QLatin1String word) {
        return std::count_if(words.begin(), words.end(), [word](const StatementWord &w) { return w.word == word; });
    };
    if (count(QLatin1String("SELECT")) != 1 || count(QLatin1String("WINDOW")) > 0 || count(QLatin1String("OVER")) > 0)
        return std::nullopt;
    // One stored table whose rows the result shows one by one (no DISTINCT, grouping or list of sources).
    const detail::SelectShape shape = detail::scanSelect(sql);
    if (!shape.isSelect || !shape.singleRowSource || shape.sources.size() != 1 || !db.tableExists(shape.sources[0].name))
        return std::nullopt;
    const QString table = shape.sources[0].name;
    const std::optional<QString> keyed = detail::addRowKey(sql, table, QStringLiteral("rowid"), detail::kRowKey);
    if (!keyed)
        return std::nullopt;

    // Every column is a column of that table, and the table is one the user-SQL rules let a user
    // change: the grid writes outside those rules, so they are asked with a write that touches nothing.
    bool writable = true;
    const QByteArray text = sql.toUtf8();
    UserSqlContext guard(db);
    guard.run([&] {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
            sqlite3_finalize(stmt);
            writable = false;
            return;
        }
        for (int i = 0; i < sqlite3_column_count(stmt) && writable; ++i) {
            const char *origin = sqlite3_column_origin_name(stmt, i);
            const char *owner = sqlite3_column_table_name(stmt, i);
            writable = origin && owner && qstrcmp(sqlite3_column_database_name(stmt, i), "main") == 0
                       && QString::fromUtf8(owner).compare(table, Qt::CaseInsensitive) == 0;
        }
        writable = writable && sqlite3_stmt_readonly(stmt);
        sqlite3_finalize(stmt);
        if (!writable)
            return;
        const QByteArray probe = QStringLiteral("DELETE FROM %1 WHERE 0").arg(quoted(table)).toUtf8();
        writable = sqlite3_prepare_v2(db.handle(), probe.constData(), int(probe.size()), &stmt, nullptr) == SQLITE_OK;
        sqlite3_finalize(stmt);
    });
    if (!writable)
        return std::nullopt;
    return KeyedResult{table, *keyed};
}

int RunActionStatement(Database &db, const QString &legacySql, UserService &ui)
{
    Transaction t(db);
    // The lock row refused for another reason than another workstation's lock (a full disk, a file
    // turned read-only) is told in its own words: "try again later" would send the user waiting for
    // a lock nobody holds. Kept from the user here, it is shown once with the statement's failure.
    KeptMessage reason(ui);
    if (!LockSysRecord(db, reason, false))
        throw DbError(DbErr::RecordLocked,
                      reason.text().isEmpty() ? QStringLiteral("数据正被其他用户修改,请稍后再试。") : reason.text());
    const int affected = db.execLegacy(legacySql).numRowsAffected();
    t.commit();
    return affected;
}

bool RefusesChangeWithoutRight(Database &db, const QString &legacySql, bool mayChange, UserService &ui)
{
    if (mayChange)
        return false;
    bool rows = true;
    try {
        rows = ReturnsRows(db, legacySql);
    } catch (const DbError &) {
    }
    if (rows)
        return false;
    ui.setWaitCursor(false);
    ui.message(noChangeRight(), MsgIcon::Warning);
    return true;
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
            ui.message(noChangeRight(), MsgIcon::Warning);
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
    QList<bool> unknown;   // neither a declared type nor a first value tells what the column holds
    {
        // Closed before the stored types are read: our own metadata is no user statement's to read.
        UserSqlContext guard(db);
        guard.run([&] {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
                // Mapped like every other statement's failure: a missing table or query is named
                // in the user's words, not the engine's.
                const QString message = QString::fromUtf8(sqlite3_errmsg(db.handle()));
                const DbError error = statementError(sqlite3_extended_errcode(db.handle()), message);
                sqlite3_finalize(stmt);
                throw error;
            }
            const int n = sqlite3_column_count(stmt);
            QStringList declared;
            for (int i = 0; i < n; ++i) {
                ResultField f;
                f.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
                const char *decl = sqlite3_column_decltype(stmt, i);
                declared << (decl ? QString::fromUtf8(decl).toUpper() : QString());
                if (declared.last() == QLatin1String("REAL") || declared.last() == QLatin1String("INTEGER"))
                    f.type = FieldType::Double;
                unknown << declared.last().isEmpty();
                const char *table = sqlite3_column_table_name(stmt, i);
                const char *origin = sqlite3_column_origin_name(stmt, i);
                origins.append({table ? QString::fromUtf8(table) : QString(), origin ? QString::fromUtf8(origin) : QString()});
                fields << f;
            }
            // A column the statement works out has no stored type: what it holds is told by its first
            // value that is not empty, looked for in the first rows (a Null or an empty text in the
            // first row says nothing).
            int open = int(std::count(unknown.cbegin(), unknown.cend(), true));
            for (int row = 0; open > 0 && row < 1000 && sqlite3_step(stmt) == SQLITE_ROW; ++row) {
                for (int i = 0; i < n; ++i) {
                    if (!unknown.at(i))
                        continue;
                    const int stored = sqlite3_column_type(stmt, i);
                    if (stored == SQLITE_NULL || (stored == SQLITE_TEXT && sqlite3_column_bytes(stmt, i) == 0))
                        continue;
                    if (stored == SQLITE_INTEGER || stored == SQLITE_FLOAT)
                        fields[i].type = FieldType::Double;
                    else if (stored == SQLITE_TEXT && storedDateText(sqlite3_column_text(stmt, i), sqlite3_column_bytes(stmt, i)))
                        fields[i].type = FieldType::Date;   // Max(时间) and the like: a date as dates are kept
                    unknown[i] = false;
                    --open;
                }
            }
            sqlite3_finalize(stmt);
        });
    }
    // The stored type of a table column knows dates and yes/no fields apart from text and numbers.
    for (int i = 0; i < fields.size(); ++i) {
        if (origins.at(i).first.isEmpty()) {
            // A sum or a count over no row (or over empty values) is still a number.
            if (unknown.at(i)) {
                if (numericExpression(TryResolveAlias(legacySql, fields.at(i).name).value_or(QString())))
                    fields[i].type = FieldType::Double;
                else
                    fields[i].known = false;
            }
            continue;
        }
        try {
            if (const auto def = db.field(origins.at(i).first, origins.at(i).second))
                fields[i].type = def->type;
        } catch (const DbError &) {
        }
    }
    return fields;
}

QString FilterLiteral(FieldType type, const QString &typed, QString *error)
{
    const auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    if (type == FieldType::Text || type == FieldType::Memo)
        return QLatin1Char('\'') + QString(typed).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    // A number, a date or a yes/no typed in full-width forms (１２．５, ２００３－１２－０１, Ｔｒｕｅ), as
    // an input method in full-width mode gives them, is read as the same in half-width ones: taken
    // as typed, "１０" would be a name to the database, not ten.
    QString value = halfWidthForms(typed);
    switch (type) {
    case FieldType::Date: {
        // The dates of this system's locale are read too, "2003年12月1日" as the user writes them.
        static const char *formats[] = {"yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy-M-d", "yyyy/M/d H:m:s", "yyyy/M/d H:m",
                                        "yyyy/M/d", "yyyy.M.d", "M-d-yyyy H:m:s", "M-d-yyyy",
                                        "yyyy年M月d日 H:m:s", "yyyy年M月d日 H:m", "yyyy年M月d日"};
        // The day and the time are read apart: read as one local moment, a midnight that daylight
        // saving skips on this machine would turn into 01:00 and move the filter's bound.
        const qsizetype valueGap = value.indexOf(QLatin1Char(' '));
        for (const char *f : formats) {
            const QString form = QString::fromUtf8(f);
            const qsizetype formGap = form.indexOf(QLatin1Char(' '));
            if ((formGap < 0) != (valueGap < 0))
                continue;
            const QDate day = QDate::fromString(formGap < 0 ? value : value.left(valueGap), form.left(formGap));
            const QTime time = formGap < 0 ? QTime(0, 0) : QTime::fromString(value.mid(valueGap + 1), form.mid(formGap + 1));
            // The dates the database holds run from the year 100 to 9999: an earlier one would pass
            // here and then fail the whole statement.
            if (day.isValid() && day.year() >= 100 && time.isValid())
                return QLatin1Char('#') + day.toString(QStringLiteral("MM-dd-yyyy")) + QLatin1Char(' ')
                       + time.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('#');
        }
        return refuse(QStringLiteral("对不起!过滤值不是有效的日期: ") + typed);
    }
    case FieldType::Boolean:
        if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("True");
        if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("False");
        return refuse(QStringLiteral("对不起!过滤值必须是 True 或 False: ") + typed);
    default: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return refuse(QStringLiteral("对不起!过滤值不是有效的数字: ") + typed);
        return value.trimmed();
    }
    }
}

QString ListedValueText(const QVariant &value)
{
    if (value.userType() != QMetaType::Double)
        return value.toString();
    const QString plain = plainValueText(value);
    bool ok = false;
    const double read = plain.toDouble(&ok);
    return ok && read == value.toDouble() ? plain : value.toString();
}

QString FilterCondition(const QString &reference, const QString &op, const QString &literal)
{
    if (op.compare(QLatin1String("Is"), Qt::CaseInsensitive) == 0)
        return reference + QStringLiteral(" IS Null");
    return reference + QLatin1Char(' ') + op + QLatin1Char(' ') + literal;
}

} // namespace kv

#include "platform/DatabaseSupport.h"
#include "platform/UserSqlContext.h"
#include "platform/Values.h"

#include <QByteArray>
#include <QSet>
#include <algorithm>
#include <cctype>
#include <sqlite3.h>

namespace kv::detail {

namespace {
constexpr int kNumericOverflow = 3349;   // the old engine's numeric field overflow
} // namespace

bool isSystemName(const QString &name)
{
    return name.startsWith(kSystemPrefix, Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

QString errorText(int number, const QString &name)
{
    switch (number) {
    case DbErr::NoCurrentRecord: return QStringLiteral("无当前记录。");
    case DbErr::DuplicateKey:
        return QStringLiteral("由于将在索引、主关键字或关系中创建重复的值,请求对表的改变没有成功。");
    case DbErr::WrongPassword: return QStringLiteral("不是有效的密码。");
    case DbErr::ObjectNotFound: return QStringLiteral("找不到对象 '%1'。").arg(name);
    case DbErr::TableExists: return QStringLiteral("表 '%1' 已存在。").arg(name);
    case DbErr::InUse: return QStringLiteral("不能使用 '%1';文件已在使用中。").arg(name);
    case DbErr::CannotOpen: return QStringLiteral("不能锁定文件 '%1'。").arg(name);
    case DbErr::CannotOpenFile: return QStringLiteral("不能打开文件 '%1'。").arg(name);
    case DbErr::Damaged: return QStringLiteral("数据库 '%1' 已损坏。").arg(name);
    case DbErr::ReadOnly: return QStringLiteral("不能更新。数据库或对象为只读。");
    case DbErr::NoEditInProgress: return QStringLiteral("没有 AddNew 或 Edit 操作。");
    case DbErr::TooFewParameters: return QStringLiteral("参数不足。找不到字段 '%1'。").arg(name);
    case DbErr::InputNotFound: return QStringLiteral("找不到输入表或查询 '%1'。").arg(name);
    case DbErr::ValueTooLong:
        return QStringLiteral("字段 '%1' 太小而不能接受所要添加的数据的数量。试着插入或粘贴较少的数据。").arg(name);
    case DbErr::FieldNotUpdatable: return QStringLiteral("字段 '%1' 不能更新。").arg(name);
    case DbErr::FieldExists: return QStringLiteral("字段 '%1' 已定义。").arg(name);
    case DbErr::RecordLocked: return QStringLiteral("不能更新;当前被另一个用户锁定。");
    case DbErr::ItemNotFound: return QStringLiteral("在此集合中找不到项目 '%1'。").arg(name);
    case DbErr::RequiredIsNull:
        return QStringLiteral("字段 '%1' 不能包含 Null 值,因为该字段的 Required 属性被设为 True。请在该字段中输入一个值。")
            .arg(name);
    case DbErr::ZeroLengthNotAllowed: return QStringLiteral("字段 '%1' 不能是长度为零的字符串。").arg(name);
    case DbErr::NoPermission: return QStringLiteral("没有使用该对象或执行该操作的权限。");
    // Without a column the engine's own words: an empty text made an empty message box.
    case DbErr::TypeMismatch:
        return name.isEmpty() ? QStringLiteral("标准表达式中数据类型不匹配。")
                              : QStringLiteral("数据类型不匹配: [%1]").arg(name);
    case DbErr::SyntaxError: return QStringLiteral("查询表达式 '%1' 中的语法错误。").arg(name);
    case DbErr::NotADatabase: return QStringLiteral("不可识别的数据库格式 '%1'。").arg(name);
    default: return name;
    }
}

QString hotJournalReadOnlyText()
{
    return QStringLiteral("不能以只读方式打开帐套:它上次没有正常关闭(程序中断或断电),留下了未完成的更新日志,"
                          "必须先把这些更新撤消才能读取,而只读打开不能写文件。"
                          "请由对该文件和所在文件夹有写权限的用户以普通方式打开一次帐套,然后再以只读方式打开。");
}

DbError makeError(int number, const QString &name)
{
    return DbError(number, errorText(number, name));
}

namespace {

QString afterColon(const QString &message)
{
    const int colon = message.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : message.mid(colon + 1).trimmed();
}

} // namespace

DbError mapSqliteError(int code, const QString &message)
{
    // Our triggers raise "KV<number>:<column>".
    if (message.startsWith(QLatin1String("KV")) && message.size() > 6 && message.at(6) == QLatin1Char(':')) {
        bool ok = false;
        const int number = message.mid(2, 4).toInt(&ok);
        if (ok)
            return makeError(number, message.mid(7));
    }
    const int primary = code & 0xff;
    switch (primary) {
    case SQLITE_CONSTRAINT:
        if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
            return makeError(DbErr::DuplicateKey);
        if (code == SQLITE_CONSTRAINT_NOTNULL)
            return makeError(DbErr::RequiredIsNull, afterColon(message));
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return makeError(DbErr::RecordLocked);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DbError(DbErr::Damaged, errorText(DbErr::Damaged, QString()) + QLatin1Char(' ') + message);
    case SQLITE_READONLY:
        if (code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY_RECOVERY || code == SQLITE_READONLY_CANTINIT)
            return DbError(DbErr::ReadOnly, hotJournalReadOnlyText());
        return makeError(DbErr::ReadOnly);
    case SQLITE_CANTOPEN:
        return DbError(DbErr::CannotOpenFile, message);
    case SQLITE_INTERRUPT:
        return DbError(DbErr::OperationCanceled, message);
    case SQLITE_AUTH:
        return makeError(DbErr::NoPermission);
    case SQLITE_ERROR:
        if (message.startsWith(QLatin1String("not authorized")))
            return makeError(DbErr::NoPermission);
        if (message.startsWith(QLatin1String("parser stack overflow")))
            return DbError(DbErr::SyntaxError, QStringLiteral("表达式嵌套太深,请减少括号或函数的层数。"));
        if (message.startsWith(QLatin1String("Expression tree is too large")))
            return DbError(DbErr::SyntaxError, QStringLiteral("表达式太复杂,嵌套或连接的项目太多,请把它分成几部分。"));
        if (message.startsWith(QLatin1String("no such table:"))) {
            // The engine names a table of the account set with its schema in front ('main.出库记录表');
            // the user knows it by its own name, in every window that reports it.
            QString table = afterColon(message);
            if (table.startsWith(QLatin1String("main.")))
                table.remove(0, 5);
            return makeError(DbErr::InputNotFound, table);
        }
        if (message.startsWith(QLatin1String("no such column:")))
            return makeError(DbErr::TooFewParameters, afterColon(message));
        // A Sum whose whole ten-thousandths leave 64 bits is beyond the range of amounts: the old
        // engine's overflow, not the engine's English text.
        if (message.startsWith(QLatin1String("integer overflow")))
            return DbError(kNumericOverflow, QStringLiteral("溢出"));
        if (message.startsWith(QLatin1String("misuse of aggregate")))
            return DbError(DbErr::AggregateInCriteria, message);
        if (message.contains(QLatin1String("already exists")))
            return DbError(DbErr::TableExists, message);
        break;
    default:
        break;
    }
    return DbError(DbErr::General, message);
}

void throwSqlite(sqlite3 *db, int rc)
{
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw mapSqliteError(code ? code : rc, message);
}

QString quoteId(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString quoteLiteral(const QVariant &value)
{
    const QVariant v = toDbValue(value);
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 17);
    default: {
        QString text = v.toString();
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

void execScript(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw mapSqliteError(sqlite3_extended_errcode(db), message);
    }
}

bool execOneStatement(sqlite3 *db, const QString &sql, bool refuseMore)
{
    const QByteArray text = sql.toUtf8();
    const char *const end = text.constData() + text.size();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throwSqlite(db, rc);
    }
    if (!stmt)
        throw DbError(DbErr::General, QStringLiteral("空语句。"));
    // Whatever follows but blanks, semicolons and comments is another statement. The rest is read,
    // never compiled: SQLite runs some pragmas while it compiles them.
    bool more = false;
    for (const char *p = tail ? tail : end; p < end && !more;) {
        if (*p == ';' || std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        } else if (p + 1 < end && p[0] == '-' && p[1] == '-') {
            while (p < end && *p != '\n')
                ++p;
        } else if (p + 1 < end && p[0] == '/' && p[1] == '*') {
            const char *close = std::search(p + 2, end, "*/", "*/" + 2);
            p = close == end ? end : close + 2;
        } else {
            more = true;
        }
    }
    if (more && refuseMore) {
        sqlite3_finalize(stmt);
        return false;
    }
    rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throwSqlite(db, rc);
    return true;
}

void execStoredDefinition(sqlite3 *db, const QString &sql)
{
    if (!sql.trimmed().startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive))
        throw DbError(DbErr::General, QStringLiteral("对象的定义不是 CREATE 语句。"));
    execOneStatement(db, sql, false);
}

namespace {

// Past this many kept texts the idle ones are let go: a connection that runs many different
// statements (reports, user queries) keeps no more than the few a posting reuses.
constexpr int kMaxKeptStatements = 128;

sqlite3_stmt *prepareStatement(sqlite3 *db, const QString &sql, unsigned flags)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()), flags, &stmt, nullptr);
    if (rc != SQLITE_OK)
        throwSqlite(db, rc);
    if (!stmt)   // blank text
        throw DbError(DbErr::General, QStringLiteral("空语句。"));
    return stmt;
}

} // namespace

void StatementCache::setConnection(sqlite3 *db)
{
    // A statement still lent when its connection goes would keep the connection from closing.
    Q_ASSERT(lentCount() == 0);
    clear();
    m_db = db;
}

sqlite3_stmt *StatementCache::lend(const QString &sql)
{
    if (!m_db || UserSqlContext::guards(m_db))
        return nullptr;
    auto it = m_entries.find(sql);
    if (it != m_entries.end()) {
        if (it->lent)
            return nullptr;
        it->lent = true;
        return it->stmt;
    }
    if (m_entries.size() >= kMaxKeptStatements) {
        for (auto e = m_entries.begin(); e != m_entries.end();) {
            if (e->lent) {
                ++e;
            } else {
                sqlite3_finalize(e->stmt);
                e = m_entries.erase(e);
            }
        }
    }
    Entry entry;
    entry.stmt = prepareStatement(m_db, sql, SQLITE_PREPARE_PERSISTENT);
    entry.lent = true;
    m_entries.insert(sql, entry);
    return entry.stmt;
}

void StatementCache::giveBack(const QString &sql, sqlite3_stmt *stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    auto it = m_entries.find(sql);
    if (it != m_entries.end() && it->stmt == stmt) {
        it->lent = false;
        return;
    }
    sqlite3_finalize(stmt);   // let go by clear() while it was lent
}

void StatementCache::clear()
{
    // A lent statement is in use further up the stack: it goes when it is given back.
    for (const Entry &e : std::as_const(m_entries))
        if (!e.lent)
            sqlite3_finalize(e.stmt);
    m_entries.clear();
}

int StatementCache::lentCount() const
{
    int lent = 0;
    for (const Entry &e : m_entries)
        lent += e.lent ? 1 : 0;
    return lent;
}

Statement::Statement(sqlite3 *db, const QString &sql, const QVariantList &params) : m_db(db)
{
    m_stmt = prepareStatement(db, sql, 0);
    bindAll(params);
}

Statement::Statement(StatementCache &cache, const QString &sql, const QVariantList &params)
    : m_db(cache.connection())
{
    if (sqlite3_stmt *kept = cache.lend(sql)) {
        m_stmt = kept;
        m_cache = &cache;
        m_cacheKey = sql;
    } else {
        m_stmt = prepareStatement(m_db, sql, 0);
    }
    bindAll(params);
}

Statement::~Statement()
{
    release();
}

void Statement::bindAll(const QVariantList &params)
{
    try {
        for (int i = 0; i < params.size(); ++i)
            bind(i + 1, params.at(i));
    } catch (...) {
        // The destructor of an object whose constructor raises never runs.
        release();
        throw;
    }
}

void Statement::release()
{
    if (!m_stmt)
        return;
    if (m_cache)
        m_cache->giveBack(m_cacheKey, m_stmt);
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

void Statement::bind(int index, const QVariant &value)
{
    const QVariant v = toDbValue(value);
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::ULong:
            rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throwSqlite(m_db, rc);
}

bool Statement::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const int code = sqlite3_extended_errcode(m_db);
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    throw mapSqliteError(code, message);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::originTable(int column) const
{
    return QString::fromUtf8(sqlite3_column_table_name(m_stmt, column));
}

QString Statement::originColumn(int column) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_stmt, column));
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
                                          sqlite3_column_bytes(m_stmt, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                                   sqlite3_column_bytes(m_stmt, column)));
    default: return QVariant();
    }
}

QVariantList Statement::values() const
{
    const int columns = columnCount();
    QVariantList row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i)
        row.append(value(i));
    return row;
}

QVariant scalarValue(sqlite3 *db, const QString &sql, const QVariantList &params)
{
    Statement statement(db, sql, params);
    return statement.next() ? statement.value(0) : QVariant();
}

qint64 changeStamp(sqlite3 *db)
{
    return qint64(sqlite3_total_changes64(db)) * 1000003 + scalarValue(db, QStringLiteral("PRAGMA data_version")).toLongLong();
}

QString trimStatement(const QString &sql)
{
    QString text = sql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.left(text.size() - 1).trimmed();
    return text;
}

// --- the SELECT scanner ---

namespace {

enum class Tok { Word, Quoted, String, Number, Open, Close, Comma, Dot, Other };

struct Token
{
    Tok type;
    QString text;    // words and quoted names without their quotes
    int begin;
    int end;
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() > 0x7f;
}

QList<Token> tokenize(const QString &sql)
{
    QList<Token> tokens;
    const int n = int(sql.size());
    int i = 0;
    auto closing = [&](QChar close, int from) {
        int j = from;
        while (j < n) {
            if (sql.at(j) == close) {
                if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                    j += 2;
                    continue;
                }
                return j;
            }
            ++j;
        }
        return n - 1;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (c == QLatin1Char('\'')) {
            const int e = closing(c, i + 1);
            tokens.append({Tok::String, sql.mid(i + 1, e - i - 1), i, e + 1});
            i = e + 1;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int e = closing(close, i + 1);
            QString name = sql.mid(i + 1, e - i - 1);
            if (close != QLatin1Char(']'))
                name.replace(QString(2, close), QString(close));
            tokens.append({Tok::Quoted, name, i, e + 1});
            i = e + 1;
        } else if (c.isDigit()) {
            int j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('.')))
                ++j;
            tokens.append({Tok::Number, sql.mid(i, j - i), i, j});
            i = j;
        } else if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            tokens.append({Tok::Word, sql.mid(i, j - i), i, j});
            i = j;
        } else {
            Tok type = Tok::Other;
            if (c == QLatin1Char('('))
                type = Tok::Open;
            else if (c == QLatin1Char(')'))
                type = Tok::Close;
            else if (c == QLatin1Char(','))
                type = Tok::Comma;
            else if (c == QLatin1Char('.'))
                type = Tok::Dot;
            tokens.append({type, QString(c), i, i + 1});
            ++i;
        }
    }
    return tokens;
}

bool isKeyword(const Token &t, const char *word)
{
    return t.type == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isAnyKeyword(const Token &t, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (isKeyword(t, w))
            return true;
    return false;
}

const std::initializer_list<const char *> kClauseEnd = {"WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "WINDOW",
                                                        "UNION", "EXCEPT", "INTERSECT"};
const std::initializer_list<const char *> kNotAlias = {
    "ON", "USING", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "NATURAL", "WHERE", "GROUP",
    "HAVING", "ORDER", "LIMIT", "WINDOW", "UNION", "EXCEPT", "INTERSECT", "INDEXED", "NOT"};

} // namespace

QString withoutFinalOrder(const QString &sql)
{
    const QList<Token> tokens = tokenize(sql);
    int depth = 0;
    int cut = -1;
    for (int k = 0; k < tokens.size(); ++k) {
        const Token &t = tokens.at(k);
        if (t.type == Tok::Open)
            ++depth;
        else if (t.type == Tok::Close)
            --depth;
        else if (depth == 0 && isKeyword(t, "ORDER") && k + 1 < tokens.size() && isKeyword(tokens.at(k + 1), "BY"))
            cut = t.begin;
        else if (depth == 0 && cut >= 0 && isAnyKeyword(t, {"LIMIT", "OFFSET"}))
            return sql;
    }
    return cut < 0 ? sql : sql.left(cut).trimmed();
}

SelectShape scanSelect(const QString &sql)
{
    SelectShape shape;
    const QList<Token> tokens = tokenize(sql);
    if (tokens.isEmpty() || !isKeyword(tokens.first(), "SELECT"))
        return shape;
    shape.isSelect = true;
    shape.singleRowSource = true;
    int i = 1;
    if (i < tokens.size() && isAnyKeyword(tokens.at(i), {"DISTINCT", "DISTINCTROW"}))
        shape.singleRowSource = false;
    if (i < tokens.size() && isKeyword(tokens.at(i), "ALL"))
        ++i;
    shape.keyInsertPos = tokens.at(i - 1).end;

    int depth = 0;
    int fromAt = -1;
    for (int k = i; k < tokens.size(); ++k) {
        const Token &t = tokens.at(k);
        if (t.type == Tok::Open)
            ++depth;
        else if (t.type == Tok::Close)
            --depth;
        else if (depth == 0 && isAnyKeyword(t, {"GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT"}))
            shape.singleRowSource = false;
        else if (depth == 0 && fromAt < 0 && isKeyword(t, "FROM"))
            fromAt = k;
    }
    if (fromAt < 0)
        return shape;

    // Names in table position: after FROM, JOIN, "," or "(" (joins may be parenthesised); a
    // parenthesised SELECT is a subquery and is skipped whole.
    depth = 0;
    for (int k = fromAt + 1; k < tokens.size(); ++k) {
        const Token &t = tokens.at(k);
        if (depth == 0 && isAnyKeyword(t, kClauseEnd))
            break;
        if (t.type == Tok::Open) {
            if (k + 1 < tokens.size() && isAnyKeyword(tokens.at(k + 1), {"SELECT", "WITH", "VALUES"})) {
                int d = 0;
                for (; k < tokens.size(); ++k) {
                    if (tokens.at(k).type == Tok::Open)
                        ++d;
                    else if (tokens.at(k).type == Tok::Close && --d == 0)
                        break;
                }
                continue;
            }
            ++depth;
            continue;
        }
        if (t.type == Tok::Close) {
            if (--depth < 0)
                break;
            continue;
        }
        if (t.type != Tok::Word && t.type != Tok::Quoted)
            continue;
        const Token &prev = tokens.at(k - 1);
        const bool tablePosition = k == fromAt + 1 || prev.type == Tok::Comma || prev.type == Tok::Open
            || isKeyword(prev, "JOIN");
        if (!tablePosition || (t.type == Tok::Word && isAnyKeyword(t, kNotAlias)))
            continue;
        int nameAt = k;
        if (k + 2 < tokens.size() && tokens.at(k + 1).type == Tok::Dot)   // schema.table
            nameAt = k + 2;
        SelectSource source;
        source.name = tokens.at(nameAt).text;
        source.qualifier = source.name;
        int a = nameAt + 1;
        if (a < tokens.size() && isKeyword(tokens.at(a), "AS"))
            ++a;
        if (a < tokens.size() && (tokens.at(a).type == Tok::Quoted
                                  || (tokens.at(a).type == Tok::Word && !isAnyKeyword(tokens.at(a), kNotAlias))))
            source.qualifier = tokens.at(a).text;
        shape.sources.append(source);
        k = nameAt;
    }
    return shape;
}

std::optional<QString> addRowKey(const QString &sql, const QString &source, const QString &keyExpr,
                                 const QString &alias)
{
    const SelectShape shape = scanSelect(sql);
    if (!shape.isSelect || !shape.singleRowSource)
        return std::nullopt;
    for (const SelectSource &s : shape.sources) {
        if (s.name.compare(source, Qt::CaseInsensitive) != 0)
            continue;
        QString result = sql;
        result.insert(shape.keyInsertPos, QLatin1Char(' ') + quoteId(s.qualifier) + QLatin1Char('.') + keyExpr
                                              + QLatin1String(" AS ") + quoteId(alias) + QLatin1Char(','));
        return result;
    }
    return std::nullopt;
}

} // namespace kv::detail

/*
 * Hooks SQLite's authorizer and progress callbacks into a connection, so that statements are
 * checked while they are prepared and can be stopped while they step. Both callbacks get the
 * context as their user pointer and leave the reason for a refusal or stop in its members, from
 * which explained() later builds the user's message. A process-wide set of guarded handles lets
 * just the first context on a connection install anything, and that context's destructor takes it
 * down again.
 */
#include "platform/UserSqlContext.h"

#include "platform/Database.h"
#include "platform/DatabaseSupport.h"

#include <sqlite3.h>

#include <iterator>
#include <mutex>

namespace kv {

using namespace detail;

namespace {

// The connections a context guards now; a second context on one of them stays inactive.
std::mutex &guardedMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Callers hold guardedMutex() while they touch the set, since contexts on other connections may
// live on other threads.
QSet<sqlite3 *> &guardedConnections()
{
    static QSet<sqlite3 *> connections;
    return connections;
}

const QString kSysInfoTable = QStringLiteral("系统信息表");
// The column of 系统信息表 that holds the users' stored password forms (and other rows' texts).
const QString kSysSecretColumn = QStringLiteral("Demo");

// The order must match values[] in the constructor; m_savedLimits is indexed the same way and
// needs a slot for each entry.
constexpr int kLimitIds[] = {SQLITE_LIMIT_LENGTH, SQLITE_LIMIT_SQL_LENGTH, SQLITE_LIMIT_EXPR_DEPTH,
                             SQLITE_LIMIT_LIKE_PATTERN_LENGTH, SQLITE_LIMIT_COLUMN};

bool sameName(const char *name, const QString &wanted)
{
    return name && QString::fromUtf8(name).compare(wanted, Qt::CaseInsensitive) == 0;
}

bool isOwnTable(const char *name)
{
    return name && isSystemName(QString::fromUtf8(name));
}

// The temp database is exempt because SQLite reports CREATE TEMP VIEW and DROP VIEW also as an
// insert into or delete from its schema table.
bool isSchemaTable(const char *name, const char *database)
{
    return name && QByteArray(name).toLower().startsWith("sqlite_") && !(database && qstrcmp(database, "temp") == 0);
}

} // namespace

bool UserSqlContext::guards(sqlite3 *handle)
{
    std::lock_guard lock(guardedMutex());
    return guardedConnections().contains(handle);
}

UserSqlContext::UserSqlContext(Database &db, const UserSqlLimits &limits) : m_handle(db.handle()), m_limits(limits)
{
    {
        // Test and insert share one lock, so two contexts cannot both claim the handle. An early
        // return leaves m_active false, and the destructor then touches nothing.
        std::lock_guard lock(guardedMutex());
        if (guardedConnections().contains(m_handle))
            return;
        guardedConnections().insert(m_handle);
    }
    m_active = true;
    // Read before the authorizer is in place: it refuses PRAGMA and would see this statement too.
    try {
        Statement triggers(m_handle, QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger'"));
        while (triggers.next())
            m_ownTriggers.insert(triggers.value(0).toString().toLower());
    } catch (const DbError &) {
    }
    const int values[] = {limits.maxValueBytes, limits.maxStatementBytes, limits.maxExpressionDepth,
                          limits.maxLikePattern, limits.maxColumns};
    // sqlite3_limit returns the previous value, which the destructor puts back.
    for (int i = 0; i < int(std::size(kLimitIds)); ++i)
        m_savedLimits[i] = sqlite3_limit(m_handle, kLimitIds[i], values[i]);
    sqlite3_set_authorizer(m_handle, &UserSqlContext::authorize, this);
    // The callback comes about every 1000 virtual machine steps, not by time.
    sqlite3_progress_handler(m_handle, 1000, &UserSqlContext::progress, this);
    restartClock();
}

UserSqlContext::~UserSqlContext()
{
    if (!m_active)
        return;
    sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    sqlite3_set_authorizer(m_handle, nullptr, nullptr);
    for (int i = 0; i < int(std::size(kLimitIds)); ++i)
        sqlite3_limit(m_handle, kLimitIds[i], m_savedLimits[i]);
    // The handle leaves the set last: released earlier, a new context could install its hooks and
    // have them cleared here.
    std::lock_guard lock(guardedMutex());
    guardedConnections().remove(m_handle);
}

// Also clears the last stop and refusal, so explained() cannot blame a new failure on an earlier
// statement.
void UserSqlContext::restartClock()
{
    m_started = std::chrono::steady_clock::now();
    m_cancelled.store(false);
    m_stop = Stop::None;
    m_denied.clear();
}

int UserSqlContext::authorize(void *self, int action, const char *a, const char *b, const char *db, const char *inner)
{
    auto *context = static_cast<UserSqlContext *>(self);
    const int answer = context->decide(action, a, b, db, inner);
    if (answer == SQLITE_DENY && context->m_denied.isEmpty())
        context->m_denied = QStringLiteral("该操作");
    return answer;
}

int UserSqlContext::decide(int action, const char *a, const char *b, const char *database, const char *inner)
{
    // The program's own triggers run on the user's writes and keep the rights they were made with.
    if (inner && m_ownTriggers.contains(QString::fromUtf8(inner).toLower()))
        return SQLITE_OK;
    auto deny = [this](const QString &what) {
        m_denied = what;
        return SQLITE_DENY;
    };
    const QString first = QString::fromUtf8(a ? a : "");
    switch (action) {
    case SQLITE_READ:
        if (isOwnTable(a))
            return deny(QStringLiteral("读取系统对象 %1").arg(first));
        // Null instead of a refusal: "SELECT *" over the table still works, the secrets stay hidden.
        if (sameName(a, kSysInfoTable) && sameName(b, kSysSecretColumn))
            return SQLITE_IGNORE;
        return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (isOwnTable(a) || sameName(a, kSysInfoTable) || isSchemaTable(a, database))
            return deny(QStringLiteral("修改 %1").arg(first));
        return SQLITE_OK;
    // Allowing SELECT opens no table by itself: each column it reads is still asked about as
    // SQLITE_READ.
    case SQLITE_SELECT:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
        return SQLITE_OK;
    case SQLITE_FUNCTION: {
        // For this action SQLite passes the function's name in the second argument; the first is
        // null.
        const QString name = QString::fromUtf8(b ? b : "").toLower();
        if (name == QLatin1String("load_extension") || name == QLatin1String("fts3_tokenizer"))
            return deny(QStringLiteral("调用函数 %1").arg(name));
        return SQLITE_OK;
    }
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return deny(QStringLiteral("附加或分离其他数据库"));
    case SQLITE_PRAGMA:
        return deny(QStringLiteral("PRAGMA %1").arg(first));
    // Actions not listed above are refused, so a new action code stays forbidden until it gets a
    // case.
    default:
        break;
    }
    return deny(QStringLiteral("修改数据库的结构"));
}

int UserSqlContext::progress(void *self)
{
    auto *context = static_cast<UserSqlContext *>(self);
    // A cancel is tested before the clock, so it gives the message when both apply. Returning
    // nonzero makes SQLite end the statement as interrupted.
    if (context->m_cancelled.load() || (context->m_poll && context->m_poll())) {
        context->m_stop = Stop::Cancelled;
        return 1;
    }
    if (std::chrono::steady_clock::now() - context->m_started > context->m_limits.timeBound) {
        context->m_stop = Stop::TimeBound;
        return 1;
    }
    return 0;
}

DbError UserSqlContext::explained(const DbError &error) const
{
    if (error.number() == DbErr::OperationCanceled) {
        if (m_stop == Stop::TimeBound) {
            // Whole seconds, cut off: 30000 ms reads as 30, 1500 ms as 1.
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_limits.timeBound).count();
            return DbError(DbErr::OperationCanceled,
                           QStringLiteral("语句运行超过 %1 秒,已停止。请缩小条件的范围后再试。").arg(seconds));
        }
        if (m_stop == Stop::Cancelled)
            return DbError(DbErr::OperationCanceled, QStringLiteral("操作已被取消。"));
    }
    // A DELETE on 系统信息表 leaves "修改 系统信息表" in m_denied, so the user reads "不允许修改 系统信息表。".
    if (error.number() == DbErr::NoPermission && !m_denied.isEmpty())
        return DbError(DbErr::NoPermission, QStringLiteral("不允许%1。").arg(m_denied));
    return error;
}

} // namespace kv

#include "script/ScriptSqlGuard.h"

#include "platform/Database.h"

#include <sqlite3.h>

#include <cstring>

namespace kv {

namespace {

// How many guards are alive: the protecting triggers act only while a script statement runs.
int g_guards = 0;
// Set when the triggers could not be put in place: then no script changes 系统信息表 at all.
bool g_refuseSysWrites = false;

const char kSysTable[] = "系统信息表";

bool ownName(const char *name)
{
    return name && strncasecmp(name, "MSys", 4) == 0;
}

bool same(const char *a, const char *b)
{
    return a && b && std::strcmp(a, b) == 0;
}

int authorize(void *, int action, const char *a3, const char *a4, const char *, const char *inner)
{
    // Our own triggers (column rules, this guard) do what they must.
    if (ownName(inner))
        return SQLITE_OK;
    switch (action) {
    case SQLITE_READ:
        // The hash of the account-set password; the column metadata is no secret.
        if (a3 && strcasecmp(a3, "MSysKV_Info") == 0)
            return SQLITE_DENY;
        if (same(a3, kSysTable) && a4 && strcasecmp(a4, "Demo") == 0)
            return SQLITE_IGNORE;   // the stored password forms read as nothing
        return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (g_refuseSysWrites && same(a3, kSysTable))
            return SQLITE_DENY;
        return ownName(a3) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_DROP_TABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
        if (action == SQLITE_ALTER_TABLE)
            return same(a4, kSysTable) || ownName(a4) ? SQLITE_DENY : SQLITE_OK;
        if (action == SQLITE_DROP_TABLE)
            return same(a3, kSysTable) || ownName(a3) ? SQLITE_DENY : SQLITE_OK;
        if (action == SQLITE_CREATE_TRIGGER || action == SQLITE_CREATE_TEMP_TRIGGER)
            return same(a4, kSysTable) || ownName(a4) || ownName(a3) ? SQLITE_DENY : SQLITE_OK;
        return ownName(a3) ? SQLITE_DENY : SQLITE_OK;
    // The old dialect had none of these; a script's COMMIT would end the host function's transaction.
    case SQLITE_PRAGMA:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

void guardActive(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_int(context, g_guards > 0 ? 1 : 0);
}

// The account, rights and lock rows of 系统信息表, as a condition over one row (OLD or NEW).
QString protectedRow(const QString &row)
{
    return QStringLiteral("(%1.ID=1 OR %1.Type IN ('Operator','Group','UPrivate','GPrivate','GRelation'))").arg(row);
}

void installTriggers(Database &db)
{
    const QString raise = QStringLiteral("BEGIN SELECT RAISE(ABORT, 'KV3027:系统信息表'); END;");
    db.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS MSysKV_ScriptGuardI BEFORE INSERT ON main.系统信息表 "
                           "WHEN kv_script_guard() AND %1 %2")
                .arg(protectedRow(QStringLiteral("NEW")), raise));
    db.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS MSysKV_ScriptGuardU BEFORE UPDATE ON main.系统信息表 "
                           "WHEN kv_script_guard() AND (%1 OR %2) %3")
                .arg(protectedRow(QStringLiteral("OLD")), protectedRow(QStringLiteral("NEW")), raise));
    db.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS MSysKV_ScriptGuardD BEFORE DELETE ON main.系统信息表 "
                           "WHEN kv_script_guard() AND %1 %2")
                .arg(protectedRow(QStringLiteral("OLD")), raise));
}

} // namespace

ScriptSqlGuard::ScriptSqlGuard(Database &db) : m_db(db)
{
    sqlite3 *handle = db.handle();
    // Registering fails while a statement of the connection is running; the function may still be
    // there from an earlier guard.
    bool ready = sqlite3_create_function_v2(handle, "kv_script_guard", 0, SQLITE_UTF8, nullptr, guardActive,
                                            nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ready) {
        try {
            db.scalar(QStringLiteral("SELECT kv_script_guard()"));
            ready = true;
        } catch (const DbError &) {
        }
    }
    g_refuseSysWrites = !ready;
    if (ready && db.tableExists(QString::fromUtf8(kSysTable))) {
        try {
            installTriggers(db);
        } catch (const DbError &) {
            g_refuseSysWrites = true;
        }
    }
    sqlite3_set_authorizer(handle, authorize, nullptr);
    ++g_guards;
}

ScriptSqlGuard::~ScriptSqlGuard()
{
    --g_guards;
    if (g_guards == 0)
        sqlite3_set_authorizer(m_db.handle(), nullptr, nullptr);
}

} // namespace kv

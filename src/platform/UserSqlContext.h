#pragma once
// The context every statement runs in that a user, a stored script, a template, an import or a data
// row wrote (criteria, filters, queries): it may read and change the data, and nothing else.
//
// While a UserSqlContext lives, the database connection it guards
// - refuses (3033) reading the stored password forms (系统信息表.Demo reads as Null: users' password
//   hashes live there) and the account-set password object (the program's own MSys tables), writing
//   系统信息表 (accounts, rights and the lock row live there) or the program's own tables, any
//   schema change except temporary views, ATTACH/DETACH, PRAGMA, and the functions load_extension
//   and fts3_tokenizer. The program's own triggers, which the user's writes fire, keep their rights.
// - limits a value to 16 MB, a statement to 1 MB, expressions to 300 levels, LIKE patterns to
//   1,000 characters and results to 1,000 columns;
// - stops a statement that the user cancels (cancel(), or the poll given to setCancelPoll) or that
//   runs past the time bound (3059, with a message saying which).
// Use it as a guard around the calls that prepare and step user statements:
//     UserSqlContext guard(db);
//     guard.setCancelPoll([&] { return progress.wasCanceled(); });
//     guard.run([&] { query = db.execLegacy(text); });
// run() raises the DbError with the context's own message for a refusal, cancel or time bound.
// Contexts do not nest: an inner one on the same connection leaves the outer one in charge.
// The guarded connection belongs to one thread; cancel() alone may be called from any thread.
#include "platform/DbError.h"

#include <QSet>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>

struct sqlite3;

namespace kv {

class Database;

struct UserSqlLimits
{
    int maxValueBytes = 16 * 1024 * 1024;
    int maxStatementBytes = 1024 * 1024;
    int maxExpressionDepth = 300;
    int maxLikePattern = 1000;
    int maxColumns = 1000;
    std::chrono::milliseconds timeBound{30000};
};

class UserSqlContext
{
public:
    explicit UserSqlContext(Database &db, const UserSqlLimits &limits = {});
    // Whether a context guards the connection now.
    static bool guards(sqlite3 *handle);
    ~UserSqlContext();
    UserSqlContext(const UserSqlContext &) = delete;
    UserSqlContext &operator=(const UserSqlContext &) = delete;

    // Asks the running statement to stop; it ends with 3059 "操作已被取消。". Each run() starts
    // uncancelled.
    void cancel() { m_cancelled.store(true); }
    // Polled while a statement runs (every few thousand steps); true stops it as a cancel does.
    void setCancelPoll(std::function<bool()> poll) { m_poll = std::move(poll); }
    // The time bound restarts for each call of run().
    template<class F>
    void run(F &&work)
    {
        restartClock();
        try {
            work();
        } catch (const DbError &e) {
            throw explained(e);
        }
    }
    // The condition that a failure of a statement run in this context stands for: a refusal, a
    // cancel and the time bound get their own message; everything else stays as it is.
    DbError explained(const DbError &error) const;
    // Whether this context guards the connection (false for an inner one).
    bool active() const { return m_active; }

private:
    enum class Stop { None, Cancelled, TimeBound };
    static int authorize(void *self, int action, const char *a, const char *b, const char *db, const char *inner);
    static int progress(void *self);
    int decide(int action, const char *a, const char *b, const char *database, const char *inner);
    void restartClock();

    sqlite3 *m_handle = nullptr;
    bool m_active = false;
    UserSqlLimits m_limits;
    int m_savedLimits[6] = {};
    QSet<QString> m_ownTriggers;   // lower-case names of the triggers the program made
    std::atomic<bool> m_cancelled{false};
    std::function<bool()> m_poll;
    std::chrono::steady_clock::time_point m_started;
    Stop m_stop = Stop::None;
    QString m_denied;              // what the last refusal was about
};

} // namespace kv

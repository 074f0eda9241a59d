/*
 * Records working sessions as rows of 使用记录表: one insert when a session starts, later updates of
 * its end time, and existence tests by row or by user. The ID kept in the user's LogID ties these
 * calls together.
 */
#include "users/Sessions.h"
#include "users/clsPrivate.h"

#include "core/CurrentDB.h"
#include "platform/Database.h"
#include "platform/Values.h"

#include <QSqlQuery>

namespace kv {

bool OpenSessionRow(CurrentDB &db, clsPrivate &user, const QDateTime &now)
{
    try {
        Database &d = db.get();
        const QString time = toDbDate(now);
        d.exec(QStringLiteral("INSERT INTO 使用记录表 (用户ID, 开始时间, 结束时间) VALUES (?, ?, ?)"),
               {user.ID(), time, time});
        // The row's ID is read back through its rowid instead of assuming that the two are equal;
        // a result of 0 counts as a failed insert.
        user.LogID = d.scalar(QStringLiteral("SELECT ID FROM 使用记录表 WHERE rowid=?"),
                              {d.lastInsertRowId()})
                         .toInt();
        return user.LogID != 0;
    } catch (const DbError &) {
        // A LogID left from another account set could name an unrelated row there.
        user.LogID = 0;
        return false;
    }
}

QString SessionUserText(const QString &name)
{
    return QStringLiteral("操作:") + name;
}

bool SessionRowExists(CurrentDB &db, int logId)
{
    try {
        QSqlQuery q = db.get().exec(QStringLiteral("SELECT ID FROM 使用记录表 WHERE ID=?"), {logId});
        return q.next();
    } catch (const DbError &) {
        return false;
    }
}

bool TouchSessionRow(CurrentDB &db, int logId, const QDateTime &now)
{
    // The affected-row count tells a live session from a removed one: 0 rows changed gives false,
    // not an error.
    return db.get().execAffected(QStringLiteral("UPDATE 使用记录表 SET 结束时间=? WHERE ID=?"),
                                 {toDbDate(now), logId})
           > 0;
}

bool UserHasSessions(CurrentDB &db, int userId)
{
    QSqlQuery q = db.get().exec(QStringLiteral("SELECT 1 FROM 使用记录表 WHERE 用户ID=? LIMIT 1"), {userId});
    return q.next();
}

} // namespace kv

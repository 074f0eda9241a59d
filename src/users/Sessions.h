#pragma once
// Session rows of 使用记录表: one per working session of a user with an account set, its 结束时间
// moved forward by the main window's heartbeat while the session runs.
#include <QDateTime>
#include <QString>

namespace kv {

class CurrentDB;
class clsPrivate;

// Adds a session row for user (用户ID = its ID, 开始时间 = 结束时间 = now) and stores the row's ID in
// its LogID. Reports nothing: on failure LogID becomes 0, which names no row, so the heartbeat opens
// another one at its next tick. Returns whether the row was added.
bool OpenSessionRow(CurrentDB &db, clsPrivate &user, const QDateTime &now = QDateTime::currentDateTime());
// The text of the status bar's user panel: "操作:" and the name.
QString SessionUserText(const QString &name);
// Whether the session row logId exists (false also when the account set cannot be read).
bool SessionRowExists(CurrentDB &db, int logId);
// The heartbeat's write: 结束时间 of row logId becomes now. False when there is no such row.
// Raises DbError.
bool TouchSessionRow(CurrentDB &db, int logId, const QDateTime &now);
// Whether user userId has any session row (such a user cannot be deleted). Raises DbError.
bool UserHasSessions(CurrentDB &db, int userId);

} // namespace kv

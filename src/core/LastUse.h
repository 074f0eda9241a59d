#pragma once
// The last known use of an account set, for the clock check when it is opened: the end time of the
// newest usage-log row. Newest means the greatest key, so a table rebuilt or compacted in another
// physical order still gives the last session.
#include <QDateTime>

namespace kv {

class Database;

// 结束时间 of the 使用记录表 row with the greatest ID; now when the log is empty or that row has no
// readable end time. Raises DbError when the table cannot be read.
QDateTime LastUseTimeOf(Database &db);

// The clock went back: the last use lies more than 0.005 day (7.2 minutes) after now.
bool ClockWentBack(const QDateTime &lastUse, const QDateTime &now);

} // namespace kv

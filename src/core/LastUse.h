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

// A stamp in the hour that the clocks repeat when daylight saving ends names two moments; this is the
// earlier one. Written in summer time and read after the change, the later reading would lie up to an
// hour ahead of a clock that is right, and every clock check would refuse that clock.
QDateTime EarliestReading(const QDateTime &stamp);

// How far a last use may lie after now before the clock counts as put back: 0.005 day (7.2 minutes),
// at opening and at every posting alike.
inline constexpr qint64 kClockToleranceSecs = 432;

// The clock went back: the last use lies more than 0.005 day (7.2 minutes) after now.
bool ClockWentBack(const QDateTime &lastUse, const QDateTime &now);

} // namespace kv

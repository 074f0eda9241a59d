/*
 * Reads the last recorded session end and compares such stamps with the clock, allowing for
 * daylight saving and a tolerance.
 */
#include "core/LastUse.h"

#include "platform/Database.h"
#include "platform/Values.h"

namespace kv {

QDateTime LastUseTimeOf(Database &db)
{
    const QVariant end = db.scalar(
        QStringLiteral("SELECT \"结束时间\" FROM \"使用记录表\" ORDER BY \"ID\" DESC LIMIT 1"));
    const QDateTime time = fromDbDate(end);
    return time.isValid() ? time : QDateTime::currentDateTime();
}

QDateTime EarliestReading(const QDateTime &stamp)
{
    if (!stamp.isValid() || stamp.timeSpec() != Qt::LocalTime)
        return stamp;
    // The offset a day before shows whether an hour was repeated: 7200 then and 3600 now give
    // shift 3600, and 02:30 minus that reads 02:30 again.
    const int shift = stamp.addSecs(-86400).offsetFromUtc() - stamp.offsetFromUtc();
    if (shift <= 0)
        return stamp;
    const QDateTime earlier = stamp.addSecs(-shift);
    return earlier.date() == stamp.date() && earlier.time() == stamp.time() ? earlier : stamp;
}

bool ClockWentBack(const QDateTime &lastUse, const QDateTime &now)
{
    // To the millisecond.
    return lastUse > now.addMSecs(kClockToleranceSecs * 1000);
}

} // namespace kv

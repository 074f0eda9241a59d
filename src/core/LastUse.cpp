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

bool ClockWentBack(const QDateTime &lastUse, const QDateTime &now)
{
    // 0.005 day, to the millisecond.
    return lastUse > now.addMSecs(432000);
}

} // namespace kv

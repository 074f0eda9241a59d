/*
 * Reads two stock-check settings from the database on each call; text that gives no number counts
 * as "not running" or -1.
 */
#include "core/CheckSettings.h"

#include "core/SysValues.h"
#include "core/WorkingSettings.h"

namespace kv {

bool StockCheckRunning(Database &db, UserService &ui)
{
    return SettingLongValue(GetSysValue(QStringLiteral("CheckMode"), QStringLiteral("0"), db, ui)) == 6;
}

long StoredCheckID(Database &db, UserService &ui)
{
    return SettingLongValue(GetSysValue(QStringLiteral("CheckID"), QStringLiteral("-1"), db, ui)).value_or(-1);
}

} // namespace kv

#pragma once
// The stock checks of an account set as the check records window lists and changes them: the list
// by date, deleting checks, and making another check the current one.
#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

class Database;
class UserService;
struct WorkingSettings;

struct CheckEntry
{
    qint64 id = 0;
    QDateTime date;   // 盘库日期
    QString text;     // the date as the list shows it
};

// "YYYY年MM月DD日HH时MM分".
QString CheckDateText(const QDateTime &date);
// Every row of 盘库索引表 by 盘库日期 ascending. Raises DbError.
QList<CheckEntry> ListChecks(Database &db);

struct CheckChange
{
    enum Result {
        Done,
        CheckRunning,   // a check runs: the current check cannot change, the running one not go
        NotLocked,      // the writer lock was not taken (its message was shown)
        Missing,        // the check to make current is gone (CheckID became -1)
        Failed          // rolled back; `error` tells why
    };
    Result result = Failed;
    QString error;
};

// Deletes the checks with their lines, all in one transaction under the writer lock. Refused, with
// nothing deleted, when one of them is the check running according to the account set.
CheckChange DeleteChecks(Database &db, UserService &ui, const QList<qint64> &ids);

// Makes the check current: re-reads CheckMode under the writer lock (refused while a check runs),
// points the saved queries 盘库登记表 and 盘库盈亏表 at it and writes CheckID and CheckDate, in one
// transaction. settings.CheckID and CheckDate follow; a check that is gone sets CheckID to -1.
CheckChange SetCurrentCheck(Database &db, UserService &ui, WorkingSettings &settings, qint64 id);

} // namespace kv

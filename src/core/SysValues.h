#pragma once
// The settings of an account set, kept in 系统信息表: one setting is the group of rows whose Type is
// its key, its value the Value pieces joined in the order of No. A value longer than the Value field
// is split over several rows by its length in bytes of the Simplified-Chinese code page.
#include <QString>
#include <QStringList>

namespace kv {

class CurrentDB;
class Database;
class UserService;
struct WorkingSettings;

// The value of the setting key, or def when db has no row of that key. A failure is shown with the
// warning icon and what was read until then is returned.
QString GetSysValue(const QString &key, const QString &def, Database &db, UserService &ui);

// Replaces the setting key by value, adding, reusing or deleting rows, in a transaction of its own
// that nests in the caller's (a rollback of the caller undoes it). For "CheckDate" the value stored
// is working->CheckDate as "YYYY-MM-DD HH:MM:SS" (value is ignored when working is given; otherwise
// value is read as a date and stored in that form). Takes no writer lock. Returns false after a
// failure it has shown; a write that stays locked by another workstation past the retries raises
// DbError(RecordLocked) to the caller.
bool SetSysValue(const QString &key, const QString &value, Database &db, UserService &ui,
                 const WorkingSettings *working = nullptr);

// The same on the open account set. Without one, reading shows the failure and gives an empty text;
// writing gives false without a message.
QString GetSysValue(const QString &key, const QString &def, const CurrentDB &current, UserService &ui);
bool SetSysValue(const QString &key, const QString &value, const CurrentDB &current, UserService &ui,
                 const WorkingSettings *working = nullptr);

// Cuts text into pieces of at most size bytes of the Simplified-Chinese code page, never inside a
// character. An empty text gives one empty piece; a size of 0 or less shows "Ilegal Size!" and gives
// an empty list.
QStringList SplitByBytes(const QString &text, int size, UserService &ui);

} // namespace kv

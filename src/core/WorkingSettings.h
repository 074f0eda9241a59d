#pragma once
// The working settings: the settings of the open account set read into one state object right
// after it was opened, so that every subsystem reads them from memory while it works. The options
// dialog writes them back with SetSysValue and updates the members itself.
#include "core/Periods.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <functional>
#include <optional>

namespace kv {

class Database;
class UserService;

// Every member keeps the name of its setting's variable. Before the first LoadAccountSettings they
// hold 0, false and empty values; LoadAccountSettings fills them with the account set's values or
// the defaults of WorkingSettingKeys().
struct WorkingSettings
{
    int StockViewKind = 0;        // "CheckMode": 6 while a stock check runs
    int OperMode = 0;             // application mode: 0 material consumption, 1 trade, 2 scripts
    bool AutoBackup = false;
    bool AutoCompress = false;
    bool AffirmNeeded = false;
    int CostMode = 0;             // 0 first in first out, 1 last in first out
    int ManTimeLimit = 0;         // minutes the senior administrator may cancel or modify a record
    int OperTimeLimit = 0;        // the same for other users
    int CheckID = 0;              // the running stock check, -1 none
    QDateTime CheckDate;          // start of the running stock check
    bool AutoIME = false;
    bool AutoJump = false;
    bool AutoCapital = false;
    bool AutoFilt = false;
    bool AutoFeed = false;
    bool AutoFormat = false;
    bool AutoSize = false;
    int ShieldMode = 0;           // 0 none, 1 goods code, 2 goods information
    bool OperShield = false;
    bool CustShield = false;
    int TaxRate = 0;              // per mille
    std::array<bool, 2> AutoUpdate{};   // post stock-check gains (0) and losses (1) when a check ends
    int CancelStrict = 0;         // 0 strict, 1 lenient
    bool AutoRoll = false;
    bool AlphaNo = false;         // document numbers are text
    bool NoneSchedule = false;
    bool AutoReport = false;      // report columns fitted to their data
    int WrapWidth = 0;            // width of multi-line report columns
    int Decimals = 0;             // decimals shown for quantities
    int MDivider = 0;             // first month of the accounting year
    int WDivider = 0;             // first day of the accounting week, 1 Sunday .. 7 Saturday
    int DDivider = 0;             // first day of the accounting month
    QTime TDivider;               // time the accounting day begins
    QStringList ActionEXDefs;     // user-field definitions of record kinds 0..3

    // Derived while loading.
    bool StockEditMode = false;   // a stock check runs and the user may maintain it
    QString OperModeWord;         // "领料" (OperMode 0) or "提货"
    QString QuantityFormat;       // "0.00" for 2 decimals, empty for none
    bool MultiPos = false;        // 套件配置表 has the column Position
};

// The four period settings, for the period helpers.
PeriodSettings PeriodSettingsOf(const WorkingSettings &settings);

// The out-party word and the quantity format, as LoadAccountSettings derives them.
QString OperModeWordFor(int operMode);
QString QuantityFormatFor(int decimals);
// A date setting's text as LoadAccountSettings reads it ("2003-11-05 08:30:00", "2003-11-5 8:30",
// "2003/11/5", a date serial); nullopt when it is none of them.
std::optional<QDateTime> SettingDateValue(const QString &text);
// A whole-number setting's text as LoadAccountSettings reads it: its numeric value rounded half to
// even ("1.0", " 1 "), True and False as -1 and 0; nullopt for a text of no number or out of range.
std::optional<int> SettingLongValue(const QString &text);

struct WorkingSettingKey
{
    QString key;
    QString defaultText;
};
// Every setting LoadAccountSettings reads, in its order of loading, with the default used when the
// account set has no row of that key ("ActionEX0".."ActionEX3" last, default empty).
const QList<WorkingSettingKey> &WorkingSettingKeys();
// The default text of one of those keys (compared without regard to letter case); empty otherwise.
QString WorkingSettingDefault(const QString &key);

// What loading needs from the current user and the main window; an empty function means that
// object is missing, and its step is skipped.
struct AccountSettingsHooks
{
    std::function<bool()> mayMaintainStockCheck;   // the current user holds 维护盘库记录
    std::function<void()> newUserLogin;            // open the usage-log row of the current user
    std::function<void()> privateControl;          // apply the user's rights, captions and views
};

// Reads every working setting of db into settings, runs the one-time Currency conversion when it has
// not run yet, applies the stock-check guard, opens the usage-log row and applies the rights.
// Returns 0, or 1 when a stock check runs and the user may not maintain it (after the message; the
// rest is loaded all the same). A stored text that does not convert is reported with the warning
// icon and its default is used.
int LoadAccountSettings(Database &db, UserService &ui, WorkingSettings &settings,
                        const AccountSettingsHooks &hooks = {});

} // namespace kv

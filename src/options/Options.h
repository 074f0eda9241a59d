#pragma once
// The general settings of the options dialog (its pages 通用选项, 输入控制 and 杂项): what the
// pages show when the dialog opens and how a save writes them — into 系统信息表 of the open account
// set, the program-wide working settings, and the per-user start choice (AppMode, DataPath).
#include <QString>

#include <array>
#include <functional>

namespace kv {

class Database;
class RegistrySettings;
class UserService;
struct MainViewState;
struct WorkingSettings;

// The values of the dialog's general controls, as the controls hold them.
struct OptionsForm
{
    int operMode = 0;                       // optAppliance index
    int appMode = 0;                        // optDataPath index
    QString dataPath;                       // txtDataAddress
    std::array<bool, 3> backUp{};           // AutoBackup, AutoCompress, AffirmNeeded
    int costMode = 0;                       // cboCost index
    std::array<QString, 2> timeLimit;       // ManTimeLimit, OperTimeLimit
    std::array<bool, 2> check{};            // AutoUpdate0, AutoUpdate1
    int cancelStrict = 0;                   // optCancel index
    int shieldMode = 2;                     // optShieldMode index
    std::array<bool, 2> shield{};           // OperShield, CustShield
    std::array<bool, 6> ime{};              // AutoIME, AutoCapital, AutoFilt, AutoFeed, AutoFormat, AutoSize
    bool autoRoll = true;
    bool alphaNo = false;                   // chkTNStyle
    bool schedule = false;                  // NoneSchedule
    bool autoReport = false;
    QString wrapWidth;
    bool multiPos = false;                  // chkMultiPos
    int decimals = 2;                       // cboDecimals index; -1 none (the set's Decimals is kept)
    std::array<QString, 4> border;          // top, bottom, left, right in mm
    int monthIndex = 0;                     // cboRange(0): month 1..12 as 0..11; -1 none (kept)
    int weekdayIndex = 0;                   // cboRange(1): Monday..Sunday as 0..6; -1 none (kept)
    int dayIndex = 0;                       // cboRange(2): day 1..28 as 0..27; -1 none (kept)
    QString time;                           // txtRange, "HH:MM"
    // Set by a save refused for a typed value: the box at fault, so the dialog can take the user
    // there. -1 none, 0 and 1 the time limits, 2 to 5 the borders, 6 the divider time, 7 the path of
    // the start account set (not made).
    int refusedBox = -1;
};

// What the options work on. The account set, the working settings, the store and the user service
// must outlive the call; view and reloadViews may be empty.
struct OptionsContext
{
    Database &db;
    UserService &ui;
    WorkingSettings &settings;
    RegistrySettings &store;
    MainViewState *view = nullptr;             // its period start moves with the dividers
    std::function<void()> reloadViews;         // reloads both main views after a number conversion
};

// The texts the options report.
inline const QString kInvalidNumber = QStringLiteral("对不起!您输入的数值不合法!");
inline const QString kConversionFailed = QStringLiteral("单据编码样式转换错误!");
inline const QString kCannotCreate = QStringLiteral("对不起!无法创建数据库,可能是无权访问指定的路径.");
inline const QString kCannotLock = QStringLiteral("无法锁定数据库,请稍候再试!");
inline const QString kAskCreate = QStringLiteral("您指定的路径无数据库文件,是否创建?");
inline const QString kAskDropPositions =
    QStringLiteral("取消套件分散货位将删除套件配置表中全部货位信息,且不可恢复,继续吗?");

// DataPath as the dialog shows it: the stored path (default: the open account set), with
// "storage.dat" added when it ends in a folder separator.
QString ShownDataPath(const QString &stored, const QString &openPath);

// The controls' values when the dialog opens.
OptionsForm LoadOptionsForm(const OptionsContext &ctx);

// Saves every general setting. Returns 0 when everything was committed, 1 when it failed (after
// the message) or the user stopped it. A failure leaves the account set and the working settings as
// they were; AppMode and DataPath are stored only after the rest was committed. The time-limit and
// border texts come back trimmed.
int SaveOptions(const OptionsContext &ctx, OptionsForm &form);

// The day number of WDivider (1 Sunday .. 7 Saturday) for a list index Monday..Sunday and back.
int WeekdayDivider(int listIndex);
int WeekdayListIndex(int divider);

} // namespace kv

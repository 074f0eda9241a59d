#pragma once
// The stock check: a check freezes the booked quantity of every goods item and location
// (盘库索引表 and its lines in 盘库记录表), the users type the counted quantities while it runs, and
// it ends kept (its differences posted as processing documents) or discarded. The current check is
// shown through the two saved queries 盘库登记表 and 盘库盈亏表, rebuilt whenever another check
// becomes current; the account-set settings CheckMode ("6" while a check runs), CheckID and
// CheckDate share it between workstations.
#include "stockcheck/CheckDifferences.h"

#include "core/CheckSettings.h"

#include "platform/Database.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kv {

class Database;
class UserService;
struct PostingContext;
struct WorkingSettings;

inline const QString kCheckIndexTable = QStringLiteral("盘库索引表");
inline const QString kCheckLineTable = QStringLiteral("盘库记录表");
inline const QString kCheckLinesQuery = QStringLiteral("盘库登记表");
inline const QString kCheckDifferencesQuery = QStringLiteral("盘库盈亏表");

// Begins a transaction in `t` and takes the writer lock. Another workstation that holds the account
// set past the wait is met when the transaction begins: that is the lock not taken as well, and its
// message is shown as LockSysRecord shows its own. False, with no transaction open, without the lock.
bool BeginLocked(std::optional<Transaction> &t, Database &db, UserService &ui);

// The SELECTs of the two saved queries for a check.
QString CheckLinesQuerySql(long checkId);
QString CheckDifferencesQuerySql(long checkId);


// Makes a check the current one (checkToOpen > 0: settings.CheckID names it) or creates a new one
// from 当前库存表 (checkToOpen <= 0), rebuilds the two saved queries and writes CheckID and
// CheckDate. Runs inside the caller's transaction when there is one. Result: 0 done, 1 failed
// (no message: the caller reports), 2 the check does not exist (settings.CheckID becomes -1).
// error, when given, receives the description of a failure the caller has to report; it stays empty
// when the failure has been reported already (a setting that could not be written says so itself).
int OpenStockCheck(Database &db, WorkingSettings &settings, UserService &ui, long checkToOpen, const QDateTime &now,
                   QString *error = nullptr);

// Makes the stored check numbered `checkId` the current one, whatever the sign of its number: an
// account set carried over from a database that numbered its rows at random holds checks numbered
// 0 or below, and choosing one must never create a new check in its place. Results as above.
int OpenStoredCheck(Database &db, WorkingSettings &settings, UserService &ui, qint64 checkId, QString *error = nullptr);

// Starts a new running check in one transaction under the writer lock: CheckMode is read again
// under the lock, so a check started at another workstation meanwhile is refused; then the check
// is created and CheckMode becomes "6". Every failure leaves no trace of the new check and has
// been shown. True when the check runs.
bool StartStockCheck(PostingContext &ctx);

// Ends the running check, keeping (its index row marked State) or discarding it (its rows deleted;
// the newest remaining check, or a new one made from the stock, becomes current), and writes
// CheckMode "0" in the same transaction under the writer lock; committed only when all of it
// succeeded, otherwise rolled back with its message and the check still runs. A kept check's open
// gains, then its open losses, are posted afterwards when the settings AutoUpdate0/AutoUpdate1 ask
// for it (otherwise a reminder is shown). True when the check ended.
bool EndStockCheck(PostingContext &ctx, bool keep, const DifferenceRunHooks &hooks = {});

// Posts the open gains (sign > 0) or open losses (sign < 0) of the current check as one run: of
// every line of 盘库盈亏表, or of the lines a SELECT over it shows (the differences view with its
// filter).
DifferenceRun PostOpenDifferences(PostingContext &ctx, int sign, const DifferenceRunHooks &hooks = {},
                                  const QString &differencesSql = {});

// Whether the account set still runs the check this workstation runs (settings.CheckID): another
// workstation may have ended it, and started another, since this one learnt of it.
bool StockCheckRunsHere(PostingContext &ctx);

// Gives every line of the check checkId that the stock view's statement shows (a SELECT over
// 盘库登记表, whose row key is the check line's) and that has no counted quantity yet its booked
// quantity. Returns the lines filled.
int FillCountedQuantities(Database &db, const QString &stockViewSql, long checkId);

// The first line of the check without a counted quantity (its 盘库记录表 ID): in the order the stock
// view shows the lines when its statement is given (and only among the lines it shows, unless it
// cannot be searched), otherwise in the order of the lines; an invalid QVariant when every line is
// counted.
QVariant FirstUncountedLine(Database &db, long checkId, const QString &stockViewSql = QString());

} // namespace kv

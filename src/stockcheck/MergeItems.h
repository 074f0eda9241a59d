#pragma once
// Merging duplicate goods, customers/suppliers or employees into one target: every row that points
// at a duplicate is pointed at the target and the duplicates' master rows are deleted, in one
// transaction under the writer lock.
#include "platform/Currency.h"

#include <QList>
#include <QString>

namespace kv {

class Database;
class UserService;

// What is merged; the numbers are frmCheckMan's lAction of the merge modes.
enum class MergeKind { Goods = 1, Employees = 2, Customers = 3 };

struct MergeOutcome
{
    enum Result {
        Merged,          // committed
        CheckRunning,    // a stock check runs (the account set's CheckMode is 6): nothing written
        NotLocked,       // the writer lock was not taken (the database's message was shown)
        Failed           // a statement failed; everything rolled back, `error` tells why
    };
    Result result = Failed;
    QString error;
};

// Points every reference to the keys in `others` at `target` and deletes the rows of `others`:
// - goods: the four record tables, the stock rows (rows of one location combined into one), the cost
//   layers, the kit table (kit and component; a kit listing one component twice gets one row with
//   the quantities added), the stock-check lines and the plan tables; then the target's 库存总额 and
//   平均单价 are recomputed from its cost layers;
// - customers: the partners of the record tables and the last-used partners of the goods;
// - employees: the handlers of the record tables and the last-used handlers of the goods.
// A kit is merged only with kits and an ordinary goods item only with ordinary ones (Failed, with
// the refusal in `error`). CheckMode is read inside the transaction, after the lock, so a check
// started elsewhere meanwhile also refuses. Nothing is shown except LockSysRecord's own message.
MergeOutcome MergeItems(Database &db, UserService &ui, MergeKind kind, qint64 target, const QList<qint64> &others);

// The target's stock value and average price from its cost layers: the sum of their 总额 (of 数量 × 单价
// when the layer table has no 总额) and that sum ÷ the layers' quantity (0 when the quantity is 0);
// both 0 without layers. A value or price beyond the
// range of amounts raises the numeric field overflow of its column.
struct LayerValueTotals
{
    Currency stockValue;
    Currency averagePrice;
};
LayerValueTotals LayerTotals(Database &db, qint64 goodsId);

} // namespace kv

#pragma once
// Corrections of single rows: deleting the current row of a view by hand (a stock row, a layer, a
// posted record), clearing one goods item's stock, and cancelling the posted record the record view
// stands on. Deleting by hand leaves stock, layers and goods totals as they are — the user is
// warned, and the verification window repairs them; cancelling undoes them through the dispatcher.
#include <QString>

namespace kv {

class Recordset;
class UserService;
struct PostingContext;
struct PostingHosts;

// Asks (warning icon, No the default) with every field of the current row listed, then deletes the
// row through the recordset. True when the user declined or the row was deleted; false after a
// failure it has shown (an empty recordset, no current row, a database error).
bool DeleteCurrentRecord(UserService &ui, Recordset &records, const QString &title, bool warn);

// Empties the stock positions and cost layers of one goods item and zeroes its 库存总额 and 平均单价,
// after the user's confirmation, in one transaction under the writer lock. goodsId > 0 names the
// item (its code is filled in); otherwise goodsCode does (its ID is filled in). True when the user
// declined or the stock was cleared; false after a failure it has shown.
bool ClearGoodsStock(PostingContext &ctx, long &goodsId, QString &goodsCode);

// Cancels the record view's current record of kind goodDir through the dispatcher's undo mode,
// after the question "您确实想撤消指定的登记操作吗?". The dispatcher reports the outcome.
void CancelCurrentRecord(PostingContext &ctx, const PostingHosts &hosts, int goodDir);

// Deletes the record view's current row alone (no stock, layer or total is touched), after the
// critical warning with No the default. True when it was deleted.
bool DeletePostedRecord(UserService &ui, Recordset &records);

} // namespace kv

#pragma once
// The repair of one goods item whose stock, cost layers and totals disagree.
#include <QString>

namespace kv {

struct PostingContext;

// Checks the goods with code sCode (trimmed in place) and repairs it in one transaction under the
// writer lock: the layers are brought to the quantity on hand, 库存总额 to the layers' value, 平均单价
// to 库存总额 ÷ quantity. Unless bQuiet, asks first and reports the corrections or the failure.
// 1 when the check ran to its end (corrections committed); 0 when declined, not found or failed,
// with every correction rolled back.
long VerifyGoods(PostingContext &ctx, QString &sCode, bool bQuiet);

} // namespace kv

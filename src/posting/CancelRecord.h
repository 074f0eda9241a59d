#pragma once
// Cancelling the posted record that is current in the record view, and reading that record back
// into a document line (also for the entry window opened to modify it).
#include "platform/Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kv {

class Recordset;
struct PostingContext;

// Reads the current row of recordView, the register view of kind (0 入库, 1 出库, 2 调拨, 3 处理),
// into the line: texts 类别, 名称, 型号, position, 单位, handler, party or destination, mode; values
// number, 数量, 单价, 总额 or 价值, 货品编码. For kind 3 it also loads CurrentDumpMode with the row's
// mode, related record, related unit and offsets. False, with nothing written, when the view has no
// current row. A Null where a number or text is needed (all but 备注 and the user fields) raises.
bool LoadRecordInfo(PostingContext &ctx, const Recordset &recordView, int kind, QStringList &sTexts,
                    QStringList &sValues, QDateTime &dTime, QString &sRemark, Currency &cCost, long &lGoodsID,
                    QStringList *vExValues = nullptr);

// Undoes the current record of recordView (kind as above) inside the caller's transaction with
// UndoInProgress set: the opposite stock move with its cost layers, the goods' stock value and
// average, the related processing row or stock-check line, then the row itself is deleted and the
// view moves to the next row (or the new last one). Answers the PostResult; the caller rolls back
// on any other than 0.
int CancelRecord(PostingContext &ctx, Recordset &recordView, int kind, QStringList &sTexts, QStringList &sValues);

} // namespace kv

#pragma once
// One document line applied to the stock of one goods item: find (or register) the goods, change its
// quantity at a position (two for a transfer), move its cost layers, or answer the stock query.
#include "platform/Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kv {

struct PostingContext;

namespace StockOp {
constexpr int In = 0;        // stock-in
constexpr int Out = 1;       // stock-out
constexpr int Transfer = 2;  // from 货位 to 目的货位
constexpr int Register = 5;  // register the goods at a new position, creating the goods when missing
constexpr int Query = 6;     // the quantity at the position
} // namespace StockOp

// Runs inside the caller's transaction and answers a PostResult code (0 done). Reads the goods slots
// of the line; fills sValues(4) with the goods code when it was empty. lGoodsID below 1 looks the goods
// up by 类别, 名称, 型号 (after result 2 it holds the ID a new goods would get). Stock-in and
// registration return the line total in cCostTotal, a stock-out the cost and the CostDetail text of
// the layers it consumed; outside undo mode dStamp becomes the time of the move (operations 0, 1, 5).
// In undo mode (UndoInProgress) the layers are put back (0) or a stock-in's layer removed (1).
// Writes LastStockQty; the text of a failure of the layers goes to *failureText.
int StockMove(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, int nOperation, long &lGoodsID,
              Currency &cCostTotal, QString &sCostDetail, QDateTime &dStamp, QString *failureText = nullptr);

} // namespace kv

#pragma once
// Cost layers (库存序列表) of one goods item: a stock-in adds a layer, a stock-out consumes layers in
// first-in-first-out or last-in-first-out order and writes what it took into a CostDetail text, the
// cancel of a stock-out puts those layers back, the cancel of a stock-in takes its layer away.
#include "platform/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

struct PostingContext;

namespace LayerOp {
constexpr int In = 0;   // add a layer; in undo mode put consumed layers back
constexpr int Out = 1;  // consume layers; in undo mode remove a cancelled stock-in's layer
} // namespace LayerOp

// One item of a CostDetail text: price, quantity and value taken from one layer.
struct CostDetailItem
{
    Currency price;
    Currency quantity;
    Currency value;
};

// "price,quantity,value" in plain decimals ("." point, no trailing zeros).
QString costDetailItemText(Currency price, Currency quantity, Currency value);
// Reads a CostDetail text: one trailing ";" dropped, items split at ";" and numbers at ","; a missing
// third number is quantity × price. False when an item has fewer than two numbers.
bool parseCostDetail(const QString &text, QList<CostDetailItem> &items);

// Works on the layers of lGoodsID by the method of CostMode (0 first in first out, 1 last in first
// out); see the two routines below. Raises EngineError 1000 "Unknown CostMode!" for another method.
int SequenceMan(PostingContext &ctx, bool bUndo, int nOperation, long lGoodsID, Currency &cPrice,
                Currency cQuantity, Currency &cCostTotal, QString &sCostDetail, QDateTime dStamp,
                QString *failureText = nullptr);

// The four layer operations (bUndo, nOperation):
//  (false, 0) add a layer of cQuantity at cPrice worth cCostTotal stamped dStamp;
//  (false, 1) consume cQuantity: cCostTotal = cost, sCostDetail = the layers taken, cPrice = the last
//             layer's price; 16 when the layers do not cover the quantity;
//  (true, 0)  put back the layers of sCostDetail (or cQuantity worth cCostTotal when it is empty):
//             cCostTotal = the value put back; 1 when the text is malformed;
//  (true, 1)  remove the layer a stock-in stamped dStamp made: cCostTotal = the value taken away;
//             11 when it cannot be found (strict control) or the same-price layers fall short.
// Answers 0 when done, else the result code; the failure's text goes to *failureText.
int SequenceFIFO(PostingContext &ctx, bool bUndo, int nOperation, long lGoodsID, Currency &cPrice,
                 Currency cQuantity, Currency &cCostTotal, QString &sCostDetail, QDateTime dStamp,
                 QString *failureText = nullptr);
int SequenceLIFO(PostingContext &ctx, bool bUndo, int nOperation, long lGoodsID, Currency &cPrice,
                 Currency cQuantity, Currency &cCostTotal, QString &sCostDetail, QDateTime dStamp,
                 QString *failureText = nullptr);

} // namespace kv

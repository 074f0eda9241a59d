/*
 * Keeps the cost layers of goods in 库存序列表 and prices what leaves the stock by them. A stock-in
 * adds a layer, and a stock-out uses up layers from the front of the reading order and notes each
 * piece in a cost detail text. Undoing a stock-out puts the pieces of that text back, and undoing
 * a stock-in takes its layer away. FIFO and LIFO share this code and differ in sort order and in
 * the direction of the time offsets. No transaction is begun or rolled back here, and putting back
 * writes layer by layer, so the caller must roll back when the result is not 0.
 */
#include "posting/SequenceMan.h"

#include "platform/Database.h"
#include "platform/Values.h"
#include "posting/PostResult.h"
#include "posting/PostingState.h"

#include <QSqlQuery>
#include <optional>
#include <vector>

namespace kv {

namespace {

// A put-back layer sits 0.001 day (86.4 s, kept to the second) before or after the first layer.
constexpr int kPutBackGapSecs = 86;
// Prices and quantities are stored rounded to four decimals; compare within half a unit.
constexpr double kHalfUnit = 0.00005;

// The total is kept beside quantity and price because it need not be their product: 3 pieces
// bought for 10 have the price 3.3333, which gives only 9.9999.
struct Layer
{
    qint64 rowid = 0;
    Currency quantity;
    Currency price;
    Currency total;
};

// Same-stamp layers keep the order they were added in, so both methods are repeatable.
QString readingOrder(bool lifo)
{
    return lifo ? QStringLiteral(" ORDER BY 时标 DESC, rowid DESC")
                : QStringLiteral(" ORDER BY 时标, rowid");
}

void setFailure(QString *failureText, const QString &text)
{
    // Callers that do not want the text pass a null pointer.
    if (failureText)
        *failureText = text;
}

void addLayer(Database &db, long goodsId, Currency quantity, Currency price, Currency total,
              const QDateTime &stamp)
{
    db.execAffected(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, ?, ?, ?, ?)"),
                    {qlonglong(goodsId), quantity.toVariant(), price.toVariant(), total.toVariant(), toDbDate(stamp)});
}

void deleteLayer(Database &db, qint64 rowid)
{
    db.execAffected(QStringLiteral("DELETE FROM 库存序列表 WHERE rowid=?"), {rowid});
}

void rewriteLayer(Database &db, qint64 rowid, Currency quantity, Currency total)
{
    // Price and stamp stay as they are, so a layer used in part keeps its place in the reading
    // order.
    db.execAffected(QStringLiteral("UPDATE 库存序列表 SET 数量=?, 总额=? WHERE rowid=?"),
                    {quantity.toVariant(), total.toVariant(), rowid});
}

// A row of "SELECT rowid, 数量, 单价, 总额".
Layer layerOf(const QVariantList &row)
{
    Layer l;
    l.rowid = row.at(0).toLongLong();
    l.quantity = Currency::fromVariant(row.at(1));
    l.price = Currency::fromVariant(row.at(2));
    l.total = Currency::fromVariant(row.at(3));
    return l;
}

// Takes the quantity from the layers in reading order. With layers of 10 at 2 and 5 at 3, taking
// 12 deletes the first and leaves 3 worth 9 in the second; the cost is 26, the detail lists
// 2,10,20 and 3,2,6, and cPrice ends as 3, the price of the last layer read.
int consume(Database &db, bool lifo, long goodsId, Currency &cPrice, Currency quantity,
            Currency &cCostTotal, QString &sCostDetail, QString *failureText)
{
    Currency remaining = quantity;
    cCostTotal = Currency();
    sCostDetail.clear();

    // Plan while reading, write after the reading has ended.
    std::vector<qint64> usedUp;
    std::optional<Layer> partial;
    db.forEachRow(QStringLiteral("SELECT rowid, 数量, 单价, 总额 FROM 库存序列表 WHERE ID=?") + readingOrder(lifo),
                  {qlonglong(goodsId)}, [&](const QVariantList &row) {
                      Layer layer = layerOf(row);
                      cPrice = layer.price;
                      // Only a layer that outlasts the need is split. One that matches it exactly
                      // is used up below with its whole total, so no rounding remainder stays
                      // behind in an empty layer.
                      if (layer.quantity > remaining) {
                          const Currency taken = remaining * layer.price;
                          cCostTotal += taken;
                          sCostDetail += costDetailItemText(layer.price, remaining, taken);
                          layer.quantity -= remaining;
                          layer.total -= taken;
                          // A quantity of zero still reads the price of the first layer and adds
                          // an item of zero to the detail, but leaves the layer unwritten.
                          if (!remaining.isZero())
                              partial = layer;
                          remaining = Currency();
                          return false;
                      }
                      remaining -= layer.quantity;
                      cCostTotal += layer.total;
                      // A layer used up is followed by a semicolon even when it is the last, which
                      // parseCostDetail allows for.
                      sCostDetail += costDetailItemText(layer.price, layer.quantity, layer.total) + QLatin1Char(';');
                      usedUp.push_back(layer.rowid);
                      return !remaining.isZero();
                  });
    // The layers hold less than was asked for. Price, cost and detail have been changed by now,
    // but no layer has, so the caller must not use those values.
    if (remaining > Currency()) {
        setFailure(failureText, QStringLiteral("Stock series short."));
        return code(PostResult::SeriesShort);
    }
    for (qint64 rowid : usedUp)
        deleteLayer(db, rowid);
    if (partial)
        rewriteLayer(db, partial->rowid, partial->quantity, partial->total);
    return 0;
}

// Undoes a stock-out by turning each item of its cost detail into a new layer. cPrice ends as the
// price of the first item, because the items are worked from last to first.
int putBack(PostingContext &ctx, bool lifo, long goodsId, Currency &cPrice, Currency quantity,
            Currency &cCostTotal, QString &sCostDetail, QString *failureText)
{
    Database &db = ctx.db;
    // Without a detail, the caller's cost total and quantity make a single item: 26 for 13 pieces
    // gives 2,13, whose value the parser works out again as 26. The zero test guards the division.
    if (sCostDetail.isEmpty()) {
        if (quantity.isZero()) {
            setFailure(failureText, QStringLiteral("除数为零"));
            return code(PostResult::Failed);
        }
        sCostDetail = (cCostTotal / quantity).toString() + QLatin1Char(',') + quantity.toString();
    }
    // Reset only after the fallback above has read it; from here on it sums the values put back.
    cCostTotal = Currency();
    QList<CostDetailItem> items;
    if (!parseCostDetail(sCostDetail, items)) {
        setFailure(failureText, QStringLiteral("非法序列定义!"));
        return code(PostResult::Failed);
    }
    const QString firstStamp = QStringLiteral("SELECT 时标 FROM 库存序列表 WHERE ID=?")
                               + readingOrder(lifo) + QStringLiteral(" LIMIT 1");
    // Last item first: each goes in front of the reading order, so they come back in the order
    // they were consumed and are the first to be consumed again.
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        const CostDetailItem &item = items[i];
        cPrice = item.price;
        QDateTime stamp;
        // The first layer is looked up again for each item, since the one just added has taken its
        // place. Under FIFO with a first layer at 10:00:00, two items get 09:58:34 for the second
        // and 09:57:08 for the first. Goods without layers start from the present time.
        if (const auto first = db.firstRow(firstStamp, {qlonglong(goodsId)}))
            stamp = fromDbDate(first->at(0)).addSecs(lifo ? kPutBackGapSecs : -kPutBackGapSecs);
        else
            stamp = ctx.now();
        addLayer(db, goodsId, item.quantity, item.price, item.value, stamp);
        cCostTotal += item.value;
    }
    return 0;
}

// Undoes a stock-in by taking its quantity out of the layer it made, or, where the settings allow,
// out of other layers of the same price. cCostTotal returns the value removed.
int removeStockIn(PostingContext &ctx, bool lifo, long goodsId, Currency price, Currency quantity,
                  Currency &cCostTotal, QString &sCostDetail, const QDateTime &stamp, const QDateTime &recordTime,
                  QString *failureText)
{
    Database &db = ctx.db;
    cCostTotal = Currency();
    // The layer the stock-in made: same price, still holding the quantity, stamped inside the
    // window; the last such layer in the reading order. A layer stamped with the record's own time
    // and holding just its quantity is that stock-in's layer untouched, and goes first: another
    // stock-in of the goods at that price moments later (the next line of the same document) also
    // lies inside the window, and taking the quantity off its layer left that one short, so its own
    // cancel was then refused as if later stock-outs had used the layer.
    const QString exact = lifo
        ? QStringLiteral("SELECT rowid, 数量, 单价, 总额 FROM 库存序列表 WHERE ID=? AND ABS(单价-?)<? "
                         "AND 数量>=?-? AND 时标>=? "
                         "ORDER BY (时标=? AND ABS(数量-?)<?) DESC, 时标, rowid LIMIT 1")
        : QStringLiteral("SELECT rowid, 数量, 单价, 总额 FROM 库存序列表 WHERE ID=? AND ABS(单价-?)<? "
                         "AND 数量>=?-? AND 时标<=? "
                         "ORDER BY (时标=? AND ABS(数量-?)<?) DESC, 时标 DESC, rowid DESC LIMIT 1");
    // The values below follow the question marks in order. The stamp bounds the search: under FIFO
    // it lies three minutes after the record's time and is the latest allowed, under LIFO it is
    // the record's time and the earliest allowed. The half unit absorbs the inexactness of prices
    // and quantities compared as doubles.
    std::optional<Layer> found;
    if (const auto row = db.firstRow(exact, {qlonglong(goodsId), price.toDouble(), kHalfUnit, quantity.toDouble(),
                                             kHalfUnit, toDbDate(stamp), toDbDate(recordTime), quantity.toDouble(),
                                             kHalfUnit}))
        found = layerOf(*row);
    if (found) {
        const Currency left = found->quantity - quantity;
        // An emptied layer gives up its whole total, rounding remainder included. Otherwise the
        // value is quantity times price: taking 4 from 10 at 2.5 removes 10 and leaves 6 worth 15.
        if (left.isZero()) {
            deleteLayer(db, found->rowid);
            cCostTotal = found->total;
        } else {
            // The quantity taken away takes its value with it.
            const Currency value = quantity * found->price;
            rewriteLayer(db, found->rowid, left, found->total - value);
            cCostTotal = value;
        }
        sCostDetail.clear();
        return 0;
    }
    // With the setting at 0 only the exact match counts, and the cancel is refused here; another
    // value goes on to the wider search.
    if (ctx.settings.CancelStrict == 0) {
        setFailure(failureText, QStringLiteral("Cancel unavailable."));
        return code(PostResult::CancelUnavailable);
    }

    // Fuzzy control: the layers of that price, newest first, whatever their stamp and quantity.
    Currency remaining = quantity;
    std::vector<qint64> taken;
    std::optional<Layer> partial;
    // A quantity of zero has nothing to look for and ends as a success without touching a layer.
    if (!remaining.isZero()) {
        db.forEachRow(QStringLiteral("SELECT rowid, 数量, 单价, 总额 FROM 库存序列表 WHERE ID=? "
                                     "AND ABS(单价-?)<? ORDER BY 时标 DESC, rowid DESC"),
                      {qlonglong(goodsId), price.toDouble(), kHalfUnit}, [&](const QVariantList &row) {
                          Layer layer = layerOf(row);
                          // With 3 and then 5 pieces at price 2, removing 4 uses up the newer
                          // layer and leaves 4 in the older one, for a value of 8. The order is
                          // newest first under both methods, unlike in consume.
                          if (layer.quantity > remaining) {
                              const Currency value = remaining * layer.price;
                              layer.quantity -= remaining;
                              layer.total -= value;
                              cCostTotal += value;
                              partial = layer;
                              remaining = Currency();
                          } else {
                              taken.push_back(layer.rowid);
                              cCostTotal += layer.total;
                              remaining -= layer.quantity;
                          }
                          return !remaining.isZero();
                      });
    }
    // All layers of that price together hold too little. The writes come after this test, so the
    // table is still unchanged.
    if (remaining > Currency()) {
        setFailure(failureText, QStringLiteral("Cancel unavailable."));
        return code(PostResult::CancelUnavailable);
    }
    for (qint64 rowid : taken)
        deleteLayer(db, rowid);
    if (partial)
        rewriteLayer(db, partial->rowid, partial->quantity, partial->total);
    return 0;
}

// Common entry of both methods: the undo flag and the operation choose one of four paths. The
// operation names the direction in which the goods move, so undo with In is the cancel of a
// stock-out and undo with Out the cancel of a stock-in.
int runSequence(PostingContext &ctx, bool lifo, bool bUndo, int nOperation, long lGoodsID,
                Currency &cPrice, Currency cQuantity, Currency &cCostTotal, QString &sCostDetail,
                QDateTime dStamp, QString *failureText)
{
    try {
        // Saved before the shift below, because the search for an untouched layer compares with
        // the unshifted time.
        const QDateTime recordTime = dStamp;
        // Under FIFO the stamp is an upper limit when a stock-in is undone, and the three minutes
        // let in a layer stamped slightly later than its record. Under LIFO it is a lower limit
        // and stays.
        if (!lifo && bUndo)
            dStamp = dStamp.addSecs(3 * 60);
        if (!bUndo && nOperation == LayerOp::In) {
            // Here cCostTotal is an input: it becomes the total of the new layer as given, without
            // being checked against quantity times price.
            addLayer(ctx.db, lGoodsID, cQuantity, cPrice, cCostTotal, dStamp);
            return 0;
        }
        if (!bUndo && nOperation == LayerOp::Out)
            return consume(ctx.db, lifo, lGoodsID, cPrice, cQuantity, cCostTotal, sCostDetail, failureText);
        if (bUndo && nOperation == LayerOp::In)
            return putBack(ctx, lifo, lGoodsID, cPrice, cQuantity, cCostTotal, sCostDetail, failureText);
        if (bUndo && nOperation == LayerOp::Out)
            return removeStockIn(ctx, lifo, lGoodsID, cPrice, cQuantity, cCostTotal, sCostDetail, dStamp,
                                 recordTime, failureText);
        // An operation that is neither In nor Out changes nothing and counts as success.
        return 0;
    } catch (const std::exception &e) {
        // Exceptions derived from std::exception become a result code with their text, so the
        // caller has to test the result.
        setFailure(failureText, QString::fromStdString(e.what()));
        return code(PostResult::Failed);
    }
}

} // namespace

QString costDetailItemText(Currency price, Currency quantity, Currency value)
{
    // The field order is the one parseCostDetail reads back. Keeping the value as a third number
    // saves the exact amount, which price times quantity may miss by rounding.
    return price.toString() + QLatin1Char(',') + quantity.toString() + QLatin1Char(',') + value.toString();
}

bool parseCostDetail(const QString &text, QList<CostDetailItem> &items)
{
    items.clear();
    QString body = text;
    // One closing semicolon is dropped; otherwise the split would yield an empty last part and the
    // whole text would be refused.
    if (body.endsWith(QLatin1Char(';')))
        body.chop(1);
    const QStringList parts = body.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const QStringList numbers = part.split(QLatin1Char(','));
        // An item needs at least price and quantity. An empty text also fails here, since
        // splitting it gives one part with a single empty number.
        if (numbers.size() < 2) {
            items.clear();
            return false;
        }
        CostDetailItem item;
        item.price = Currency::fromLeadingNumber(numbers[0]);
        item.quantity = Currency::fromLeadingNumber(numbers[1]);
        // Items of two numbers get their value by multiplication: in "2,10,20;3,2" the second item
        // is worth 6.
        item.value = numbers.size() >= 3 ? Currency::fromLeadingNumber(numbers[2]) : item.quantity * item.price;
        items.append(item);
    }
    return true;
}

int SequenceFIFO(PostingContext &ctx, bool bUndo, int nOperation, long lGoodsID, Currency &cPrice,
                 Currency cQuantity, Currency &cCostTotal, QString &sCostDetail, QDateTime dStamp,
                 QString *failureText)
{
    return runSequence(ctx, false, bUndo, nOperation, lGoodsID, cPrice, cQuantity, cCostTotal, sCostDetail,
                       dStamp, failureText);
}

int SequenceLIFO(PostingContext &ctx, bool bUndo, int nOperation, long lGoodsID, Currency &cPrice,
                 Currency cQuantity, Currency &cCostTotal, QString &sCostDetail, QDateTime dStamp,
                 QString *failureText)
{
    return runSequence(ctx, true, bUndo, nOperation, lGoodsID, cPrice, cQuantity, cCostTotal, sCostDetail,
                       dStamp, failureText);
}

// Runs the method the settings name. The caller's cPrice and cCostTotal go in for a stock-in and
// come back changed by a stock-out, so a caller that needs the old values must keep its own
// copies.
int SequenceMan(PostingContext &ctx, bool bUndo, int nOperation, long lGoodsID, Currency &cPrice,
                Currency cQuantity, Currency &cCostTotal, QString &sCostDetail, QDateTime dStamp,
                QString *failureText)
{
    switch (ctx.settings.CostMode) {
    case 0:
        return SequenceFIFO(ctx, bUndo, nOperation, lGoodsID, cPrice, cQuantity, cCostTotal, sCostDetail,
                            dStamp, failureText);
    case 1:
        return SequenceLIFO(ctx, bUndo, nOperation, lGoodsID, cPrice, cQuantity, cCostTotal, sCostDetail,
                            dStamp, failureText);
    default:
        // Raised outside the try block of runSequence, so an unknown setting reaches the caller as
        // an exception and not as a result code.
        throw EngineError(1000, QStringLiteral("SequenceMan"), QStringLiteral("Unknown CostMode!"));
    }
}

} // namespace kv

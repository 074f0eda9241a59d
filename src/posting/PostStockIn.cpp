/*
 * Posts goods coming in. The line is resolved to its goods and split by BatchAction into products;
 * for each product the goods row gets a new stock value and average price, the stock is moved and
 * a record row is added. A kit then gets a row of its own. The loop reuses the line's lists to
 * hand each product to the stock move, so whatever is needed from the line as typed must be read
 * before it. A failing step ends the posting at once, and the loop itself undoes none of the
 * earlier writes.
 */
#include "posting/Posters.h"

#include "platform/Database.h"
#include "platform/Values.h"
#include "posting/BatchAction.h"
#include "posting/Partners.h"
#include "posting/PostResult.h"
#include "posting/PosterSupport.h"
#include "posting/PostingState.h"
#include "posting/PostingValues.h"
#include "posting/RecordRows.h"
#include "posting/StockMove.h"
#include "core/DocKind.h"

namespace kv {

namespace {

constexpr int kKind = DocKind::StockIn;

int postStockIn(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, const QStringList &sExValues,
                const QString &sUserText)
{
    padLine(sTexts, sValues);

    long goodsId = 0;
    if (const int r = findLineGoods(ctx, sTexts, sValues, goodsId))
        return r;

    // Taken from the line now, because the loop overwrites these three entries with the figures of
    // each product.
    const Currency price = readCurrency(sValues.at(2));
    const double quantity = readDouble(sValues.at(1));
    const double total = readDouble(sValues.at(3));

    BatchAction batch;
    batch.Analyse(ctx.db, ctx.settings.MultiPos, goodsId, price, quantity, total, sTexts.at(3), ctx.now(), false);

    const long handlerId = GetCusEmpID(ctx, sTexts.at(5), QStringLiteral("ITrans"), true);
    const long supplierId = GetCusEmpID(ctx, sTexts.at(6), QStringLiteral("Supplier"), false);

    setBatchHeader(ctx, kKind, batch, sValues.at(0), supplierId, handlerId);

    for (int i = 1; i <= batch.Count(); ++i) {
        cProduct &product = batch.Item(i);
        long id = product.GPID();

        // The sum is read before StockMove runs, so it does not yet hold the arriving goods and
        // their quantity is added below. Reading it after the move would count them twice.
        const auto stockSum = readStockSum(ctx, id);
        if (!stockSum)
            return code(PostResult::Failed);
        // The tax rate is not used for goods in, so false lets goods without one be posted.
        const GoodsTotals goods = readGoodsTotals(ctx, id, false);
        const Currency newValue = Currency::fromDoubleInRange(product.Total()) + goods.stockValue;
        const Currency newQuantity = *stockSum + Currency::fromDoubleInRange(product.Quantity());
        // The sum can cancel out, as with −5 in stock and 5 arriving. No average exists then, and
        // the posting fails here before the goods row is changed.
        if (newQuantity.isZero())
            throw EngineError(11, QString(), QStringLiteral("除数为零"));
        FieldAssignments fields =
            lineGoodsColumns(kKind, product.Price(), ctx.now(), product.Depot(), supplierId, handlerId);
        // A moving average: 10 in stock worth 100 and 5 arriving for 80 give 180 / 15 = 12 as the
        // new average price.
        fields.append({QStringLiteral("平均单价"),
                       Currency::fromDouble(newValue.toDouble() / newQuantity.toDouble()).toVariant()});
        fields.append({QStringLiteral("库存总额"), newValue.toVariant()});
        fields += saveBackAssignments(ctx, sUserText);
        updateGoods(ctx, id, fields);

        // The stock move reads the stock line's values from the line.
        sValues[2] = product.Price().toString();
        sValues[1] = numberText(product.Quantity());
        sValues[3] = numberText(product.Total());
        sTexts[3] = product.Depot();
        Currency lineTotal;
        QString lineDetail;
        QDateTime lineStamp = batch.DateTime();
        const int r = StockMove(ctx, sTexts, sValues, StockOp::In, id, lineTotal, lineDetail, lineStamp);
        if (r != 0)
            return r;

        InsertRecordRow(ctx, kKind, batch, product, sExValues, QString());
    }

    if (batch.Batch()) {
        cProduct kit = kitProduct(batch);
        // kitProduct fills in only goods, quantity and position, so the price and total of the
        // whole line are added here.
        kit.setPrice(batch.Price());
        kit.setTotal(batch.Total());
        postKitRow(ctx, kKind, batch, kit, sExValues, QString(),
                   lineGoodsColumns(kKind, kit.Price(), ctx.now(), batch.Depot(), supplierId, handlerId));
    }
    return 0;
}

} // namespace

int PostStockIn(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, const QStringList &sExValues,
                const QString &sUserText)
{
    return guardedResult([&] { return postStockIn(ctx, sTexts, sValues, sExValues, sUserText); });
}

} // namespace kv

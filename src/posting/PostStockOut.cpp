/*
 * Posts goods going out. As with goods in, the line is resolved to its goods and split into
 * products, but here the stock move comes first in the loop, because it answers the cost from
 * which the price, the total and the remaining stock value follow. OperMode decides whether price
 * and total come from the line or from that cost. The costs are summed over the loop for the
 * closing row of a kit. A nonzero code from a step leaves the loop at once.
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

constexpr int kKind = DocKind::StockOut;

bool isAutomatic(const QString &text)
{
    return text.compare(QStringLiteral("自动"), Qt::CaseInsensitive) == 0;
}

int postStockOut(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, const QStringList &sExValues,
                 const QString &sUserText)
{
    padLine(sTexts, sValues);

    long goodsId = 0;
    if (const int r = findLineGoods(ctx, sTexts, sValues, goodsId))
        return r;

    const long operMode = ctx.settings.OperMode;
    Currency price;
    double total = 0;
    bool autoPrice = false;
    bool autoTotal = false;
    // In mode 0 the price and total of the line are not even read, so no text in them can fail the
    // posting; the cost replaces both after the move. In the other modes an entry of 自动 only sets
    // its flag and leaves the figure at zero for BatchAction.
    if (operMode != 0) {
        autoPrice = isAutomatic(sValues.at(2));
        if (!autoPrice)
            price = readCurrency(sValues.at(2));
        autoTotal = isAutomatic(sValues.at(3));
        if (!autoTotal)
            total = readDouble(sValues.at(3));
    }
    const double quantity = readDouble(sValues.at(1));

    BatchAction batch;
    batch.Analyse(ctx.db, ctx.settings.MultiPos, goodsId, price, quantity, total, sTexts.at(3), ctx.now(), false);

    const long handlerId = GetCusEmpID(ctx, sTexts.at(5), QStringLiteral("OTrans"), true);
    const long customerId = GetCusEmpID(ctx, sTexts.at(6), QStringLiteral("Customer"), false);

    setBatchHeader(ctx, kKind, batch, sValues.at(0), customerId, handlerId);

    Currency lineCost;
    for (int i = 1; i <= batch.Count(); ++i) {
        cProduct &product = batch.Item(i);
        long id = product.GPID();

        // StockMove reads the product from the line's lists. This overwrites an entry of 自动, which
        // is why the flags were taken beforehand.
        sValues[2] = product.Price().toString();
        sValues[1] = numberText(product.Quantity());
        sValues[3] = numberText(product.Total());
        sTexts[3] = product.Depot();

        Currency cost;
        QString detail;
        QDateTime stamp = batch.DateTime();
        const int r = StockMove(ctx, sTexts, sValues, StockOp::Out, id, cost, detail, stamp);
        if (r != 0)
            return r;
        product.setCostDetail(detail);
        product.setCost(cost);

        if (operMode == 0) {
            // A cost of 60 for a quantity of 4 gives a price of 15 and a total of 60.
            product.setPrice(divideByQuantity(cost, product.Quantity()));
            product.setTotal(cost.toDouble());
        } else if (operMode == 2) {
            // Price and total are decided separately: a typed price stays as it is while a total
            // of 自动 becomes the cost. In modes other than 0 and 2 the figures from BatchAction
            // stand.
            if (autoPrice)
                product.setPrice(divideByQuantity(cost, product.Quantity()));
            if (autoTotal)
                product.setTotal(cost.toDouble());
        }
        lineCost += cost;

        // Read after the move, so the sum is already what remains and the quantity is not
        // subtracted again. The order is the reverse of goods in.
        const auto stockSum = readStockSum(ctx, id);
        if (!stockSum)
            return code(PostResult::Failed);
        const GoodsTotals goods = readGoodsTotals(ctx, id);
        const Currency newValue = goods.stockValue - cost;
        product.setTax(goods.taxRate);
        // The out price is the one the stock move was given, before pricing from the cost.
        FieldAssignments fields =
            lineGoodsColumns(kKind, readCurrency(sValues.at(2)), stamp, product.Depot(), customerId, handlerId);
        // With 100 in value, a cost of 40 and 6 left, the average becomes 60 / 6 = 10. When
        // nothing is left there is no divisor, so the column is left out and keeps its last figure
        // unless the save-back text sets it.
        if (!stockSum->isZero())
            fields.append({QStringLiteral("平均单价"),
                           Currency::fromDouble(newValue.toDouble() / stockSum->toDouble()).toVariant()});
        fields.append({QStringLiteral("库存总额"), newValue.toVariant()});
        fields += saveBackAssignments(ctx, sUserText);
        updateGoods(ctx, id, fields);

        // Comes last because the product now carries its cost, cost detail, price, total and tax
        // rate.
        InsertRecordRow(ctx, kKind, batch, product, sExValues, QString());
    }

    if (batch.Batch()) {
        cProduct kit = kitProduct(batch);
        kit.setCost(lineCost);
        if (operMode == 0) {
            // The kit costs what its components cost together: two kits whose components cost 30
            // and 50 have a total of 80 and a price of 40.
            kit.setPrice(divideByQuantity(lineCost, kit.Quantity()));
            kit.setTotal(lineCost.toDouble());
        } else {
            kit.setPrice(batch.Price());
            kit.setTotal(batch.Total());
        }
        postKitRow(ctx, kKind, batch, kit, sExValues, QString(),
                   lineGoodsColumns(kKind, kit.Price(), ctx.now(), batch.Depot(), customerId, handlerId));
    }
    return 0;
}

} // namespace

int PostStockOut(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, const QStringList &sExValues,
                 const QString &sUserText)
{
    return guardedResult([&] { return postStockOut(ctx, sTexts, sValues, sExValues, sUserText); });
}

} // namespace kv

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

namespace kv {

namespace {

constexpr int kKind = 0;

int postStockIn(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, const QStringList &sExValues,
                const QString &sUserText)
{
    padLine(sTexts, sValues);

    long goodsId = 0;
    Currency cost;
    QString detail;
    QDateTime stamp;
    int r = StockMove(ctx, sTexts, sValues, StockOp::Query, goodsId, cost, detail, stamp);
    if (r != 0 && r != code(PostResult::NotAtPosition))
        return r;

    const Currency price = readCurrency(sValues.at(2));
    const double quantity = readDouble(sValues.at(1));
    const double total = readDouble(sValues.at(3));

    BatchAction batch;
    batch.Analyse(ctx.db, ctx.settings.MultiPos, goodsId, price, quantity, total, sTexts.at(3), ctx.now(), false);

    const long handlerId = GetCusEmpID(ctx, sTexts.at(5), QStringLiteral("ITrans"), true);
    const long supplierId = GetCusEmpID(ctx, sTexts.at(6), QStringLiteral("Supplier"), false);

    batch.setOrderNo(sValues.at(0));
    batch.setGCID(supplierId);
    batch.setGMID(handlerId);
    if (batch.Batch())
        batch.setBID(NextBID(ctx, kKind, batch.OrderNo()));

    for (int i = 1; i <= batch.Count(); ++i) {
        cProduct &product = batch.Item(i);
        long id = product.GPID();

        const Currency stockSum = GetStockSum(ctx, id);
        if (stockSum < Currency())
            return code(PostResult::Failed);
        const GoodsTotals goods = readGoodsTotals(ctx, id, false);
        const Currency newValue = Currency::fromDoubleInRange(product.Total()) + goods.stockValue;
        const Currency newQuantity = stockSum + Currency::fromDoubleInRange(product.Quantity());
        if (newQuantity.isZero())
            throw EngineError(11, QString(), QStringLiteral("除数为零"));
        FieldAssignments fields{
            {QStringLiteral("入库单价"), product.Price().toVariant()},
            {QStringLiteral("访问时间"), toDbDate(ctx.now())},
            {QStringLiteral("默认货位"), textValue(product.Depot())},
            {QStringLiteral("Sup_ID"), qlonglong(supplierId)},
            {QStringLiteral("ITrans_ID"), qlonglong(handlerId)},
            {QStringLiteral("平均单价"), Currency::fromDouble(newValue.toDouble() / newQuantity.toDouble()).toVariant()},
            {QStringLiteral("库存总额"), newValue.toVariant()},
        };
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
        r = StockMove(ctx, sTexts, sValues, StockOp::In, id, lineTotal, lineDetail, lineStamp);
        if (r != 0)
            return r;

        InsertRecordRow(ctx, kKind, batch, product, sExValues, QString());
    }

    if (batch.Batch()) {
        cProduct kit;
        kit.setGPID(batch.GPID());
        kit.setPrice(batch.Price());
        kit.setQuantity(batch.Quantity());
        kit.setDepot(batch.Depot());
        kit.setTotal(batch.Total());
        InsertRecordRow(ctx, kKind, batch, kit, sExValues, QString());
        updateGoods(ctx, kit.GPID(),
                    {{QStringLiteral("入库单价"), kit.Price().toVariant()},
                     {QStringLiteral("访问时间"), toDbDate(ctx.now())},
                     {QStringLiteral("默认货位"), textValue(batch.Depot())},
                     {QStringLiteral("Sup_ID"), qlonglong(supplierId)},
                     {QStringLiteral("ITrans_ID"), qlonglong(handlerId)}});
    }
    return 0;
}

} // namespace

int PostStockIn(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, const QStringList &sExValues,
                const QString &sUserText)
{
    try {
        return postStockIn(ctx, sTexts, sValues, sExValues, sUserText);
    } catch (...) {
        return code(resultOfCurrentException());
    }
}

} // namespace kv

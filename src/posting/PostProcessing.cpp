#include "posting/PostProcessing.h"

#include "core/SchemaHelpers.h"
#include "platform/Database.h"
#include "platform/Recordset.h"
#include "platform/Values.h"
#include "posting/BatchAction.h"
#include "posting/GoodInfLine.h"
#include "posting/Partners.h"
#include "posting/PostResult.h"
#include "posting/PosterSupport.h"
#include "posting/PostingState.h"
#include "posting/PostingValues.h"
#include "posting/StockMove.h"
#include "core/GoodsTable.h"

#include <QSqlQuery>

namespace kv {

namespace {

constexpr int kKind = 3;
constexpr int kKitError = 1008;
const QString kRecordTable = QStringLiteral("处理记录表");
const QString kRegister = QStringLiteral("处理登记表");

struct GoodsPrices
{
    Currency internal;   // 内部单价
    Currency average;    // 平均单价
    Currency lastIn;     // 入库单价
    Currency lastOut;    // 出库单价
    Currency stockValue; // 库存总额
};

GoodsPrices readGoodsPrices(Database &db, long goodsId)
{
    QSqlQuery q = goodsById(db, goodsId,
                            {QStringLiteral("内部单价"), QStringLiteral("平均单价"), QStringLiteral("入库单价"),
                             QStringLiteral("出库单价"), QStringLiteral("库存总额")});
    if (!q.next())
        throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
    GoodsPrices p{Currency::fromVariant(q.value(0)), Currency::fromVariant(q.value(1)), Currency::fromVariant(q.value(2)),
                  Currency::fromVariant(q.value(3)), Currency::fromVariant(q.value(4))};
    q.finish();
    return p;
}

bool isKit(PostingContext &ctx, long goodsId)
{
    BatchAction probe;
    probe.Analyse(ctx.db, ctx.settings.MultiPos, goodsId, Currency::fromInt(1), 1, 0, QString(), QDateTime(), false);
    return probe.Batch();
}

// The definition of a column of the record table.
FieldDef recordField(Database &db, const QString &column)
{
    const std::optional<FieldDef> def = db.field(kRecordTable, column);
    if (!def)
        throw DbError(DbErr::ItemNotFound, QStringLiteral("在此集合中找不到项目。") + column);
    return *def;
}

// A text value for a column of the record table, read as the column's type.
QVariant columnValue(Database &db, const QString &column, const QString &text)
{
    return prepareFieldValue(recordField(db, column), text);
}

int postProcessing(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, const QStringList &sExValues,
                   Recordset *recordView)
{
    padLine(sTexts, sValues);
    clsDumpMode &mode = ctx.state.CurrentDumpMode;
    // The mode was read when the user picked it; under the writer lock it is read again, so no
    // record is written under a mode deleted or turned elsewhere since.
    if (!mode.StoredAsLoaded(ctx.db))
        return code(PostResult::Failed);
    const bool goodsIn = mode.OperDirection() == 0;

    long goodsId = 0;
    int r = 0;
    {
        Currency cost;
        QString detail;
        QDateTime stamp;
        r = StockMove(ctx, sTexts, sValues, StockOp::Query, goodsId, cost, detail, stamp);
    }
    if (r == 0 || r == code(PostResult::NotAtPosition)) {
        if (isKit(ctx, goodsId))
            throw EngineError(kKitError, QStringLiteral("PostProcessing"), QStringLiteral("Kit not supported."));
    }
    // Goods coming into a position they have no stock at yet is the one refusal that is no failure.
    if (r != 0 && !(goodsIn && r == code(PostResult::NotAtPosition)))
        return r;

    const long employeeId = GetCusEmpID(ctx, sTexts.at(LineText::Handler), QStringLiteral("DTrans"), true);
    const long unitId = GetCusEmpID(ctx, sTexts.at(LineText::Party), QStringLiteral("Relative"), false);

    const Currency quantity = readLineQuantity(sValues.at(LineValue::Quantity));
    const auto readSum = readStockSum(ctx, goodsId);
    if (!readSum)
        return code(PostResult::Failed);
    const Currency stockSum = *readSum;

    const GoodsPrices goods = readGoodsPrices(ctx.db, goodsId);
    Currency price;
    Currency value;
    switch (PriceRule(mode.DeelPrice())) {
    case PriceRule::Custom:
        price = readCurrency(sValues.at(LineValue::Price));
        value = readCurrency(sValues.at(LineValue::Total));
        break;
    case PriceRule::Internal:
        price = goods.internal;
        value = price * quantity;
        break;
    case PriceRule::Average:
        price = goods.average;
        value = price * quantity;
        break;
    case PriceRule::Related:
        price = mode.RalPrice;
        value = price * quantity;
        break;
    case PriceRule::LastIn:
        price = goods.lastIn;
        value = price * quantity;
        break;
    case PriceRule::LastOut:
        price = goods.lastOut;
        value = price * quantity;
        break;
    default:   // zero, first in first out (priced after the move), unknown rules
        break;
    }
    // A goods-in move makes its cost layer at this price and value.
    sValues[LineValue::Price] = price.toString();
    sValues[LineValue::Total] = value.toString();

    if (goodsIn) {
        const Currency newValue = goods.stockValue + value;
        const Currency newQuantity = stockSum + quantity;
        updateGoods(ctx, goodsId,
                    {{QStringLiteral("访问时间"), toDbDate(ctx.now())},
                     {QStringLiteral("DTrans_ID"), qlonglong(employeeId)},
                     {QStringLiteral("Ral_ID"), qlonglong(unitId)},
                     {QStringLiteral("平均单价"), divideByQuantity(newValue, newQuantity.toDouble()).toVariant()},
                     {QStringLiteral("库存总额"), newValue.toVariant()}});
    }

    Currency cost;
    QString costDetail;
    QDateTime stamp;
    r = StockMove(ctx, sTexts, sValues, goodsIn ? StockOp::In : StockOp::Out, goodsId, cost, costDetail, stamp);
    if (r != 0)
        return r;

    if (mode.DeelPrice() == int(PriceRule::Fifo)) {
        value = cost;
        price = divideByQuantity(cost, quantity.toDouble());
    }

    if (!goodsIn) {
        const Currency stockValue = readGoodsTotals(ctx, goodsId, false).stockValue;
        const Currency newValue = stockValue - cost;
        const Currency newQuantity = stockSum - quantity;
        FieldAssignments fields{{QStringLiteral("访问时间"), toDbDate(stamp)},
                                {QStringLiteral("Cus_ID"), qlonglong(unitId)},
                                {QStringLiteral("OTrans_ID"), qlonglong(employeeId)}};
        if (!newQuantity.isZero())
            fields.append({QStringLiteral("平均单价"), divideByQuantity(newValue, newQuantity.toDouble()).toVariant()});
        fields.append({QStringLiteral("库存总额"), newValue.toVariant()});
        updateGoods(ctx, goodsId, fields);
    }

    // A secondary line takes its offsets off the main line it was posted against. The line's own
    // amounts must be covered, and so must the offsets, so a pending amount never turns negative.
    if (mode.RalRoles == long(RelationRole::Secondary) && mode.RalRecID != 0) {
        QSqlQuery q = ctx.db.exec(QStringLiteral("SELECT 相关数量, 相关价值 FROM 处理记录表 WHERE M_ID=?"),
                                  {qlonglong(mode.RalRecID)});
        if (!q.next())
            return code(PostResult::RelatedMissing);
        const Currency pendingQuantity = Currency::fromVariant(q.value(0));
        const Currency pendingValue = Currency::fromVariant(q.value(1));
        q.finish();
        if (pendingQuantity < quantity || pendingQuantity < mode.AmountOffSet)
            return code(PostResult::OffsetQuantityShort);
        if (pendingValue < value || pendingValue < mode.MoneyOffSet)
            return code(PostResult::OffsetValueShort);
        ctx.db.exec(QStringLiteral("UPDATE 处理记录表 SET 相关数量=?, 相关价值=? WHERE M_ID=?"),
                    {(pendingQuantity - mode.AmountOffSet).toVariant(), (pendingValue - mode.MoneyOffSet).toVariant(),
                     qlonglong(mode.RalRecID)});
    }

    Currency pendingQuantity;
    Currency pendingValue;
    if (mode.RalRoles == long(RelationRole::Main) && mode.RalDumpID() > 0) {
        pendingQuantity = quantity;
        pendingValue = value;
    }
    if (mode.RalRecID != 0) {
        if (mode.SysRemained()) {
            // The stock check keeps the value of its gain or loss with the check line.
            mode.MoneyOffSet = value;
        } else {
            pendingQuantity = -mode.AmountOffSet;
            pendingValue = -mode.MoneyOffSet;
        }
    }

    std::optional<Recordset> own;
    Recordset *rows = recordView;
    if (!rows) {
        own.emplace(ctx.db, QStringLiteral("SELECT * FROM ") + kRegister + QStringLiteral(" WHERE 0"));
        rows = &*own;
    }
    rows->addNew();
    try {
        rows->setValue(QStringLiteral("BID"), 0);
        rows->setValue(QStringLiteral("ID"), qlonglong(goodsId));
        const FieldDef numberField = recordField(ctx.db, QStringLiteral("处理单号"));
        rows->setValue(QStringLiteral("处理单号"), orderNumberValue(numberField, sValues.at(LineValue::OrderNo)));
        rows->setValue(QStringLiteral("数量"), quantity.toVariant());
        rows->setValue(QStringLiteral("单价"), price.toVariant());
        rows->setValue(QStringLiteral("时间"), toDbDate(stamp));
        rows->setValue(QStringLiteral("货位"), columnValue(ctx.db, QStringLiteral("货位"), sTexts.at(LineText::Position)));
        rows->setValue(QStringLiteral("经办人ID"), qlonglong(employeeId));
        rows->setValue(QStringLiteral("RalUnit_ID"), qlonglong(unitId));
        rows->setValue(QStringLiteral("DumpMode_ID"), qlonglong(mode.DumpID));
        rows->setValue(QStringLiteral("价值"), value.toVariant());
        rows->setValue(QStringLiteral("备注"), costDetail.isEmpty() ? QVariant() : QVariant(costDetail));
        rows->setValue(QStringLiteral("待抵/消抵数量"), pendingQuantity.toVariant());
        rows->setValue(QStringLiteral("待抵/消抵价值"), pendingValue.toVariant());
        if (mode.RalRecID != 0)
            rows->setValue(QStringLiteral("RalRecs_ID"), qlonglong(mode.RalRecID));
        // A field the line brings no value for keeps none: the stock check gives values only to the
        // fields that must hold one, and no value at all (a null text) to the others. A text typed,
        // even an empty one, is read as the field's type.
        const QStringList userFields = ActionExColumn(ctx.settings, kKind, 0);
        for (int i = 0; i < userFields.size() && i < sExValues.size(); ++i) {
            if (sExValues.at(i).isNull())
                continue;
            rows->setValue(userFields.at(i), columnValue(ctx.db, userFields.at(i), sExValues.at(i)));
        }
        rows->update();
    } catch (...) {
        rows->cancelUpdate();
        throw;
    }
    return 0;
}

} // namespace

int PostProcessing(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, const QStringList &sExValues,
                   const QString &sUserText, Recordset *recordView)
{
    Q_UNUSED(sUserText)   // processing lines write nothing back to the goods record
    try {
        return postProcessing(ctx, sTexts, sValues, sExValues, recordView);
    } catch (const EngineError &e) {
        return e.number() == kKitError ? code(PostResult::KitInProcessing) : code(PostResult::Failed);
    } catch (...) {
        return code(resultOfCurrentException());
    }
}

} // namespace kv

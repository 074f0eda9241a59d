/*
 * Applies one posted line to the position rows of 当前库存表 and then, by way of SequenceMan, to the
 * cost layers. The work runs in three stages: settle the goods ID (a registration creates a
 * missing goods row), read or change the position, move the layers. A transfer or a query ends
 * after the second stage. Each stage writes as it goes, so a nonzero result can leave earlier
 * writes for the caller's transaction to take back. The line arrives in fixed slots: sValues 1 to
 * 4 hold quantity, price, total and goods code, sTexts 3 and 6 the position and a transfer's
 * destination.
 */
#include "posting/StockMove.h"

#include "core/SchemaHelpers.h"

#include "core/SysValues.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/TextUtil.h"
#include "platform/Values.h"
#include "posting/PostResult.h"
#include "posting/PosterSupport.h"
#include "posting/PostingState.h"
#include "posting/PostingValues.h"
#include "posting/RecordRows.h"
#include "posting/SequenceMan.h"
#include "core/GoodsTable.h"

#include <QSqlQuery>
#include <optional>

namespace kv {

namespace {


// Carries the rowid so that the later UPDATE or DELETE hits exactly the row that was read, even
// one whose 货位 is NULL.
struct PositionRow
{
    qint64 rowid = 0;
    Currency quantity;
};

// The statements below run for every posted line: through the connection's kept statements.
// A row another tool left without a location is the empty location, as the stock view shows it.
std::optional<PositionRow> positionRow(Database &db, long goodsId, const QString &position)
{
    static const QString sql = QStringLiteral("SELECT rowid, 数量 FROM 当前库存表 WHERE ID=? AND %1 LIMIT 1")
                                   .arg(TextOrNullSql(QStringLiteral("货位")));
    // Bound twice below, because the condition built by TextOrNullSql takes two values after the
    // ID.
    const QString bound = TextOrNullBound(position);
    const auto row = db.firstRow(sql, {qlonglong(goodsId), bound, bound});
    if (!row)
        return std::nullopt;
    return PositionRow{row->at(0).toLongLong(), Currency::fromVariant(row->at(1))};
}

// Does not look for an existing row: both callers have first seen positionRow find none, which
// keeps one row per goods and position.
void insertPosition(Database &db, long goodsId, const QString &position, Currency quantity)
{
    db.execAffected(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, ?, ?)"),
                    {qlonglong(goodsId), boundText(position), quantity.toVariant()});
}

void setPosition(Database &db, qint64 rowid, Currency quantity)
{
    db.execAffected(QStringLiteral("UPDATE 当前库存表 SET 数量=? WHERE rowid=?"), {quantity.toVariant(), rowid});
}

// Adds quantity at a position: a new row when the goods has none there.
void addToPosition(PostingContext &ctx, long goodsId, const QString &position, Currency quantity)
{
    // The quantity is added here and written back as a total: 5 on hand plus 3 stores 8.
    if (auto row = positionRow(ctx.db, goodsId, position)) {
        const Currency now = row->quantity + quantity;
        setPosition(ctx.db, row->rowid, now);
        ctx.state.LastStockQty = now;
    } else {
        insertPosition(ctx.db, goodsId, position, quantity);
    }
}

// Takes quantity off a position; a row left at exactly 0 goes away, one below 0 is refused.
int takeFromPosition(PostingContext &ctx, long goodsId, const QString &position, Currency quantity)
{
    const auto row = positionRow(ctx.db, goodsId, position);
    if (!row)
        return code(PostResult::NotAtPosition);
    const Currency left = row->quantity - quantity;
    ctx.state.LastStockQty = left;
    // The difference is tested before anything is written. With 5 on hand and 8 asked, left is -3:
    // LastStockQty goes back to 5, so the caller can tell what is there, and the row stays as it
    // was.
    if (left < Currency()) {
        ctx.state.LastStockQty = row->quantity;
        return code(PostResult::QuantityShort);
    }
    // Since an emptied position loses its row, a later registration there is not refused with
    // PositionHasGoods.
    if (left.isZero())
        ctx.db.execAffected(QStringLiteral("DELETE FROM 当前库存表 WHERE rowid=?"), {row->rowid});
    else
        setPosition(ctx.db, row->rowid, left);
    return 0;
}

// Zero for a slot the line does not have: stockMove pads sValues to five entries only, so slots 5
// and 6 may be absent.
Currency optionalCurrency(const QStringList &values, int slot)
{
    return slot < values.size() ? readCurrency(values.at(slot)) : Currency();
}

// A new goods row from a registration line. Its ID is the one NextID named, so a code made from
// that ID names this very row.
long createGoods(PostingContext &ctx, const QStringList &sTexts, const QStringList &sValues)
{
    Database &db = ctx.db;
    const Currency price = readCurrency(sValues.value(2));
    const Currency total = readCurrency(sValues.value(3));
    // Divided in double precision like every other average of the goods, so the goods check works
    // out the same figure.
    const Currency average = leadingNumber(sValues.value(1)) != 0
                                 ? divideByQuantity(total, readCurrency(sValues.value(1)).toDouble())
                                 : price;
    const QDateTime now = ctx.now();

    QList<QPair<QString, QVariant>> values{
        {QStringLiteral("货品编码"), boundText(sValues.value(4))},
        {QStringLiteral("类别"), boundText(sTexts.value(0))},
        {QStringLiteral("名称"), boundText(sTexts.value(1))},
        {QStringLiteral("型号"), boundText(sTexts.value(2))},
        {QStringLiteral("默认货位"), boundText(sTexts.value(3))},
        {QStringLiteral("单位"), boundText(sTexts.value(4))},
        {QStringLiteral("平均单价"), average.toVariant()},
        {QStringLiteral("库存总额"), total.toVariant()},
        {QStringLiteral("增值税率"), goodsTaxRateValue(ctx, sValues.value(0))},
        {QStringLiteral("入库单价"), price.toVariant()},
        {QStringLiteral("出库单价"), price.toVariant()},
        {QStringLiteral("内部单价"), optionalCurrency(sValues, 5).toVariant()},
        {QStringLiteral("警戒库存"), optionalCurrency(sValues, 6).toVariant()},
        {QStringLiteral("访问时间"), toDbDate(now)},
    };
    // A positive ID is written into the row explicitly. Otherwise the column stays out of the list
    // and the ID that insertGoodsRow answers is used.
    const long newId = NextID(ctx, QStringLiteral("ID"), kGoodsTable);
    if (newId > 0)
        values.prepend({QStringLiteral("ID"), qlonglong(newId)});

    // Fields nobody gave a value that may not stay empty get one by their type.
    for (const FieldDef &f : db.fields(kGoodsTable)) {
        bool given = false;
        for (const auto &v : values)
            given = given || v.first.compare(f.name, Qt::CaseInsensitive) == 0;
        // Columns with a value above, a counter or a default of their own stay out of the list, so
        // the database fills the last two itself.
        if (given || f.autoIncrement || !f.defaultValue.isNull())
            continue;
        switch (f.type) {
        case FieldType::Memo:
            break;
        case FieldType::Text:
            // A text column that may be empty is left alone; only one that refuses NULL or the
            // empty text gets the placeholder.
            if (f.required || !f.allowZeroLength)
                values.append({f.name, QStringLiteral("N/A")});
            break;
        case FieldType::Date:
            values.append({f.name, toDbDate(now)});
            break;
        default:
            values.append({f.name, 0});
            break;
        }
    }

    const long insertedId = long(insertGoodsRow(db, values));
    return newId > 0 ? newId : insertedId;
}

// Position first, layers second: when SequenceMan fails, the position has already changed and
// nothing here puts it back.
int stockMove(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, int op, long &lGoodsID,
              Currency &cCostTotal, QString &sCostDetail, QDateTime &dStamp, QString *failureText)
{
    Database &db = ctx.db;
    // Slot 4 is read with at() and assigned below, so it has to exist; a line of three values
    // grows to five.
    while (sValues.size() <= 4)
        sValues << QString();

    // Goods lookup.
    if (lGoodsID < 1 || op == StockOp::Register) {
        // A registration looks the goods up by description even when the caller passed an ID, and
        // the ID found replaces it.
        const auto goods = goodsRowByDescription(db, boundText(sTexts.value(0)), boundText(sTexts.value(1)),
                                                 boundText(sTexts.value(2)),
                                                 {QStringLiteral("ID"), QStringLiteral("货品编码")});
        if (goods) {
            lGoodsID = long(goods->at(0).toLongLong());
            const QString goodsCode = goods->at(1).toString();
            // The description decides which goods is meant; a code given with it must agree,
            // ignoring case, and an empty one is filled in.
            if (!sValues.at(4).isEmpty() && sValues.at(4).compare(goodsCode, Qt::CaseInsensitive) != 0)
                return code(PostResult::CodeDiffers);
            if (sValues.at(4).isEmpty())
                sValues[4] = goodsCode;
        } else {
            if (op != StockOp::Register) {
                // Only names the ID for the caller; no goods row is written on this path.
                lGoodsID = NextID(ctx, QStringLiteral("ID"), kGoodsTable);
                return code(PostResult::NotRegistered);
            }
            // The description is new, but its code may already belong to other goods.
            if (goodsCodeTaken(db, boundText(sValues.at(4))))
                return code(PostResult::CodeExists);
            lGoodsID = createGoods(ctx, sTexts, sValues);
            // The rate the goods was given, a whole number: read by the number at its start, a
            // rate typed "1,000" was proposed as 1 for the next goods.
            const qint64 rate = goodsTaxRateValue(ctx, sValues.value(0)).toLongLong();
            if (rate != ctx.settings.TaxRate) {
                // The entry form proposes it next time, even if this posting is rolled back.
                ctx.settings.TaxRate = int(rate);
                SetSysValue(QStringLiteral("TaxRate"), QString::number(ctx.settings.TaxRate), db, ctx.ui);
            }
            // New goods registered with quantity 0 are complete here: they get no position row and
            // no layer, and cCostTotal and dStamp keep the caller's values.
            if (leadingNumber(sValues.value(1)) == 0)
                return 0;
        }
    }

    // Positions.
    const QString position = sTexts.value(3);
    // Undo mode makes no difference to positions: the caller passes the reversing operation, so
    // cancelling a stock-out comes in as In and adds the quantity back.
    switch (op) {
    case StockOp::Query:
        // With SummaryMode set, the position is ignored and all positions are summed; goods
        // without stock then do not answer NotAtPosition.
        if (ctx.state.SummaryMode != 0) {
            ctx.state.LastStockQty = Currency::fromVariant(
                db.scalar(QStringLiteral("SELECT SUM(数量) FROM 当前库存表 WHERE ID=?"), {qlonglong(lGoodsID)}));
        } else {
            const auto row = positionRow(db, lGoodsID, position);
            if (!row)
                return code(PostResult::NotAtPosition);
            ctx.state.LastStockQty = row->quantity;
        }
        break;
    case StockOp::In:
        addToPosition(ctx, lGoodsID, position, readCurrency(sValues.value(1)));
        break;
    case StockOp::Out:
        // A refusal returns before the layers are touched.
        if (int r = takeFromPosition(ctx, lGoodsID, position, readCurrency(sValues.value(1))))
            return r;
        break;
    case StockOp::Transfer: {
        const Currency quantity = readCurrency(sValues.value(1));
        if (int r = takeFromPosition(ctx, lGoodsID, position, quantity))
            return r;
        // Sought after the source was written, so a destination equal to the source nets out.
        addToPosition(ctx, lGoodsID, sTexts.value(6), quantity);
        break;
    }
    case StockOp::Register: {
        const Currency quantity = readCurrency(sValues.value(1));
        // Registration never adds to stock: a row already at this position, whatever its quantity,
        // refuses the line.
        if (positionRow(db, lGoodsID, position))
            return code(PostResult::PositionHasGoods);
        insertPosition(db, lGoodsID, position, quantity);
        break;
    }
    default:
        break;
    }

    // Cost layers.
    if (op == StockOp::Transfer || op == StockOp::Query)
        return 0;
    int r = 0;
    if (ctx.state.UndoInProgress) {
        Currency price = readCurrency(sValues.value(2));
        const Currency quantity = readCurrency(sValues.value(1));
        // op can be passed straight on because In and Out are 0 and 1 in both StockOp and LayerOp.
        // dStamp goes in unchanged, as it identifies the stock-in layer to remove; cCostTotal is
        // also an input, the worth put back when sCostDetail is empty.
        r = SequenceMan(ctx, true, op, lGoodsID, price, quantity, cCostTotal, sCostDetail, dStamp, failureText);
    } else {
        // Set before the layer is made, so layer and caller share one time, by which a later
        // cancel finds the layer.
        dStamp = ctx.now();
        if (op == StockOp::In || op == StockOp::Register) {
            // The layer is worth the line's own total, not quantity × price: 3 pieces at 3.33 with
            // total 10 make a layer worth 10.
            cCostTotal = readCurrency(sValues.value(3));
            Currency price = readCurrency(sValues.value(2));
            // LayerOp::In is named rather than passing op, since Register is 5 and no layer
            // operation.
            r = SequenceMan(ctx, false, LayerOp::In, lGoodsID, price, readCurrency(sValues.value(1)), cCostTotal,
                            sCostDetail, dStamp, failureText);
        } else if (op == StockOp::Out) {
            // Filled by SequenceMan with the last layer's price and dropped; the caller gets the
            // cost through cCostTotal.
            Currency price;
            r = SequenceMan(ctx, false, LayerOp::Out, lGoodsID, price, readCurrency(sValues.value(1)), cCostTotal,
                            sCostDetail, dStamp, failureText);
        } else {
            return code(PostResult::Failed);
        }
    }
    return r;
}

} // namespace

int StockMove(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, int nOperation, long &lGoodsID,
              Currency &cCostTotal, QString &sCostDetail, QDateTime &dStamp, QString *failureText)
{
    // Everything is captured by reference, so outputs set before an early return stay set, such as
    // lGoodsID after NotRegistered.
    return guardedResult(
        [&] { return stockMove(ctx, sTexts, sValues, nOperation, lGoodsID, cCostTotal, sCostDetail, dStamp, failureText); });
}

} // namespace kv

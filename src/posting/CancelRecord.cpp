#include "posting/CancelRecord.h"

#include "core/SchemaHelpers.h"
#include "core/WorkingSettings.h"
#include "platform/Database.h"
#include "platform/Recordset.h"
#include "platform/Values.h"
#include "posting/GoodInfLine.h"
#include "posting/Partners.h"
#include "posting/PostResult.h"
#include "posting/PosterSupport.h"
#include "posting/PostingState.h"
#include "posting/PostingValues.h"
#include "posting/SequenceMan.h"
#include "posting/StockMove.h"
#include "core/DocKind.h"
#include "core/LastUse.h"

#include <QScopedValueRollback>
#include <QSqlQuery>
#include <vector>

namespace kv {

namespace {

[[noreturn]] void throwNull()
{
    throw EngineError(94, QString(), QStringLiteral("无效使用 Null"));
}

QVariant required(const Recordset &rs, const QString &column)
{
    const QVariant v = rs.value(column);
    if (v.isNull())
        throwNull();
    return v;
}

// A column as the text the entry boxes show: amounts in plain decimals, numbers and codes as they are.
// A user field of floating numbers may hold more than four decimals: written as an amount it would
// lose them when the record is posted back.
QString textOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double) {
        if (const auto amount = Currency::fromStoredDouble(v.toDouble()))
            return amount->toString();
        return numberText(v.toDouble());
    }
    return v.toString();
}

QString requiredText(const Recordset &rs, const QString &column)
{
    return textOf(required(rs, column));
}

struct KindColumns
{
    QString position;
    QString handler;
    QString party;
    QString number;
    QString price;   // empty: the kind has none
    QString total;
};

// The word the stock-out register names its handler and receiving unit by (领料 or 提货). Another
// workstation may have switched the wording in its options since this one read its settings, and
// made the register again: the columns are those the register carries now.
QString outWordOf(const PostingContext &ctx, const Recordset &view)
{
    const QString own =
        ctx.settings.OperModeWord.isEmpty() ? OperModeWordFor(ctx.settings.OperMode) : ctx.settings.OperModeWord;
    const QStringList names = view.fieldNames();
    const auto shows = [&names](const QString &word) {
        return names.contains(word + QStringLiteral("人"), Qt::CaseInsensitive);
    };
    if (shows(own))
        return own;
    for (int operMode : {0, 1})
        if (shows(OperModeWordFor(operMode)))
            return OperModeWordFor(operMode);
    return own;
}

KindColumns columnsOf(const PostingContext &ctx, const Recordset &view, int kind)
{
    switch (kind) {
    case DocKind::StockIn:
        return {QStringLiteral("货位"), QStringLiteral("经办人"), QStringLiteral("供货单位"), QStringLiteral("入库单号"),
                QStringLiteral("单价"), QStringLiteral("总额")};
    case DocKind::StockOut: {
        const QString word = outWordOf(ctx, view);
        return {QStringLiteral("货位"), word + QStringLiteral("人"), word + QStringLiteral("单位"), QStringLiteral("出库单号"), QStringLiteral("单价"),
                QStringLiteral("总额")};
    }
    case DocKind::Transfer:
        return {QStringLiteral("当前货位"), QStringLiteral("经办人"), QStringLiteral("目的货位"), QStringLiteral("调拨单号"),
                QString(), QString()};
    default:
        return {QStringLiteral("货位"), QStringLiteral("经办人"), QStringLiteral("相关单位"), QStringLiteral("处理单号"),
                QStringLiteral("单价"), QStringLiteral("价值")};
    }
}

// Putting back the layers of a stock-out adds one layer per CostDetail item in front of the
// reading order. When the last layer the stock-out touched was used only in part, its piece put
// back now stands right before the remainder it was cut from: joining the two gives the stock-in
// behind it its whole layer again, so that stock-in can still be cancelled under strict control.
// Both pieces have the same price, so the cost of any later consumption is the same either way.
void rejoinPartialLayer(PostingContext &ctx, long goodsId, const QString &costDetail)
{
    if (costDetail.isEmpty() || costDetail.endsWith(QLatin1Char(';')))
        return;
    QList<CostDetailItem> items;
    if (!parseCostDetail(costDetail, items) || items.isEmpty())
        return;
    const bool lifo = ctx.settings.CostMode == 1;
    const int n = int(items.size());
    struct Piece { qint64 rowid; Currency quantity, price, total; };
    std::vector<Piece> front;
    {
        QSqlQuery q = ctx.db.exec(QStringLiteral("SELECT rowid, 数量, 单价, 总额 FROM 库存序列表 WHERE ID=?")
                                      + (lifo ? QStringLiteral(" ORDER BY 时标 DESC, rowid DESC")
                                              : QStringLiteral(" ORDER BY 时标, rowid"))
                                      + QStringLiteral(" LIMIT ?"),
                                  {qlonglong(goodsId), n + 1});
        while (q.next())
            front.push_back({q.value(0).toLongLong(), Currency::fromVariant(q.value(1)), Currency::fromVariant(q.value(2)),
                             Currency::fromVariant(q.value(3))});
        q.finish();
    }
    if (int(front.size()) != n + 1)
        return;
    const Piece &piece = front[n - 1];
    const Piece &rest = front[n];
    const CostDetailItem &last = items.last();
    if (piece.price != last.price || piece.quantity != last.quantity || rest.price != piece.price)
        return;
    ctx.db.exec(QStringLiteral("UPDATE 库存序列表 SET 数量=?, 总额=? WHERE rowid=?"),
                {(rest.quantity + piece.quantity).toVariant(), (rest.total + piece.total).toVariant(), rest.rowid});
    ctx.db.exec(QStringLiteral("DELETE FROM 库存序列表 WHERE rowid=?"), {piece.rowid});
}

// The goods row after a cancel: the stock value corrected by delta, the access time, and the
// average over the stock left (kept when no stock is left, unless required).
int correctGoods(PostingContext &ctx, long goodsId, Currency delta, bool averageRequired)
{
    const auto readSum = readStockSum(ctx, goodsId);
    if (!readSum)
        return code(PostResult::Failed);
    const Currency stockSum = *readSum;
    const Currency newValue = readGoodsTotals(ctx, goodsId, false).stockValue + delta;
    FieldAssignments fields{{QStringLiteral("库存总额"), newValue.toVariant()},
                            {QStringLiteral("访问时间"), toDbDate(ctx.now())}};
    if (!stockSum.isZero())
        fields.append({QStringLiteral("平均单价"), divideByQuantity(newValue, stockSum.toDouble()).toVariant()});
    else if (averageRequired)
        divideByQuantity(newValue, 0);   // raises: the division the average needs fails
    updateGoods(ctx, goodsId, fields);
    return 0;
}

// Strict control refuses to undo a stock-in whose layer later work used. A layer that the cancel
// of such work put back no longer carries the stock-in's time, though: it is stamped in front of
// the layers left then (or with the time of that cancel when none were left), so the search for the
// stock-in's own layer misses it, and a user who backed the stock-outs out first was still refused
// the stock-in. While no stock-out or processing of the goods dated at or after the stock-in stands
// (nor one dated within the clock check's tolerance before it, where a clock put back a few minutes
// may have stamped it), nothing took from the stock-in's quantity, and the layers of its price hold
// it as the fuzzy control finds it.
// A processing line being cancelled is not later work of its own: ownProcessingRow names its row.
bool laterWorkStands(Database &db, long goodsId, const QDateTime &recordTime, qint64 ownProcessingRow = 0)
{
    const QString from = toDbDate(recordTime.addSecs(-kClockToleranceSecs));
    return db.firstRow(QStringLiteral("SELECT 1 FROM 出库记录表 WHERE ID=? AND 时间>=? LIMIT 1"),
                       {qlonglong(goodsId), from})
           || db.firstRow(QStringLiteral("SELECT 1 FROM 处理记录表 WHERE ID=? AND 时间>=? AND M_ID<>? LIMIT 1"),
                          {qlonglong(goodsId), from, ownProcessingRow});
}

// What a processing row still has to offset, as stored: a main-side row starts with its own
// quantity and value and keeps their sign, so a row of a negative quantity or value is compared
// with what it started with, not with the size of it.
struct PendingAmounts
{
    Currency quantity;
    Currency value;
};

PendingAmounts pendingOf(const Recordset &rs)
{
    return {Currency::fromVariant(required(rs, QStringLiteral("待抵/消抵数量"))),
            Currency::fromVariant(required(rs, QStringLiteral("待抵/消抵价值")))};
}

int cancelProcessing(PostingContext &ctx, QStringList &sTexts, QStringList &sValues, long goodsId,
                     const QDateTime &time, QString remark, const PendingAmounts &pending, qint64 ownRow)
{
    clsDumpMode &mode = ctx.state.CurrentDumpMode;
    if (mode.CurrentState() != DumpModeState::Loaded)
        return code(PostResult::Failed);
    const bool goodsIn = mode.OperDirection() == 0;
    if (mode.RalRoles == long(RelationRole::Main) && !mode.SysRemained() && mode.RalDumpID() != 0
        && (pending.quantity != readCurrency(sValues.at(LineValue::Quantity))
            || pending.value != readCurrency(sValues.at(LineValue::Total))))
        return code(PostResult::LaterRelated);

    long id = goodsId;
    Currency cost;
    QDateTime stamp = time;
    const QString detail = remark;
    // Goods taken in leave as a cancelled stock-in does (see laterWorkStands).
    const bool nothingLaterStands =
        goodsIn && ctx.settings.CancelStrict == 0 && !laterWorkStands(ctx.db, goodsId, time, ownRow);
    int r = 0;
    {
        // The cancel control in force for this one undo, given back on every way out.
        const QScopedValueRollback control(ctx.settings.CancelStrict, nothingLaterStands ? 1 : ctx.settings.CancelStrict);
        r = StockMove(ctx, sTexts, sValues, goodsIn ? StockOp::Out : StockOp::In, id, cost, remark, stamp);
    }
    if (r != 0)
        return r;
    if (!goodsIn)
        rejoinPartialLayer(ctx, goodsId, detail);
    if (const int g = correctGoods(ctx, goodsId, goodsIn ? -cost : cost, false))
        return g;

    if (mode.RalRoles == long(RelationRole::Secondary) && mode.RalRecID != 0) {
        // The row keeps what it took off its main row with the sign turned; turned back, it is
        // exactly what the main row gets back, also when that was a negative amount.
        const int changed = ctx.db.execAffected(
            QStringLiteral("UPDATE 处理记录表 SET 相关数量=相关数量+?, 相关价值=相关价值+? WHERE M_ID=?"),
            {(-pending.quantity).toVariant(), (-pending.value).toVariant(), qlonglong(mode.RalRecID)});
        if (changed == 0 && ctx.settings.CancelStrict == 0)
            return code(PostResult::RelatedMissing);
    } else if (mode.SysRemained() && mode.RalRecID != 0) {
        ctx.db.exec(QStringLiteral("UPDATE 盘库记录表 SET 处理完毕=0, 盈亏金额=NULL WHERE ID=?"), {qlonglong(mode.RalRecID)});
    }
    return 0;
}

} // namespace

bool LoadRecordInfo(PostingContext &ctx, const Recordset &recordView, int kind, QStringList &sTexts,
                    QStringList &sValues, QDateTime &dTime, QString &sRemark, Currency &cCost, long &lGoodsID,
                    QStringList *vExValues)
{
    const QStringList userFields = isRecordKind(kind) ? ActionExColumn(ctx.settings, kind, 0) : QStringList();
    if (recordView.bof() || recordView.eof())
        return false;
    const KindColumns c = columnsOf(ctx, recordView, kind);

    // Everything is read before anything is written, so a failed read leaves the line as it was.
    QStringList texts = sTexts;
    QStringList values = sValues;
    padLine(texts, values);
    const long goodsId = long(required(recordView, QStringLiteral("ID")).toLongLong());
    // The goods' own texts may have been left empty in the goods editor, which stores Null: they read
    // as the empty text the entry window shows for them. The goods itself is known by its ID.
    texts[LineText::Category] = recordView.text(QStringLiteral("类别"));
    texts[LineText::Name] = recordView.text(QStringLiteral("名称"));
    texts[LineText::Model] = recordView.text(QStringLiteral("型号"));
    texts[LineText::Unit] = recordView.text(QStringLiteral("单位"));
    texts[LineText::Position] = requiredText(recordView, c.position);
    texts[LineText::Handler] = requiredText(recordView, c.handler);
    texts[LineText::Party] = requiredText(recordView, c.party);
    if (kind == DocKind::Processing)
        texts[LineText::DumpMode] = requiredText(recordView, QStringLiteral("处理方式"));
    values[LineValue::OrderNo] = requiredText(recordView, c.number);
    values[LineValue::Quantity] = requiredText(recordView, QStringLiteral("数量"));
    if (!c.price.isEmpty()) {
        values[LineValue::Price] = requiredText(recordView, c.price);
        values[LineValue::Total] = requiredText(recordView, c.total);
    }
    values[LineValue::Code] = requiredText(recordView, QStringLiteral("货品编码"));
    const QDateTime time = fromDbDate(required(recordView, QStringLiteral("时间")));
    QString remark;
    Currency cost;
    if (kind == DocKind::StockOut || kind == DocKind::Processing)
        remark = recordView.text(QStringLiteral("备注"));
    if (kind == DocKind::StockOut)
        cost = Currency::fromVariant(required(recordView, QStringLiteral("进货价")));
    // Read only when asked for: the cancel needs none, so a user field removed elsewhere since this
    // workstation read its settings does not stop it.
    QStringList ex;
    if (vExValues)
        for (const QString &name : userFields)
            ex << textOf(recordView.value(name));

    if (kind == DocKind::Processing) {
        clsDumpMode &mode = ctx.state.CurrentDumpMode;
        const qint64 dumpId = required(recordView, QStringLiteral("DumpMode_ID")).toLongLong();
        const qint64 relatedRecord = recordView.integer(QStringLiteral("RalRecs_ID"));
        const qint64 relatedUnit = required(recordView, QStringLiteral("RalUnit_ID")).toLongLong();
        const Currency pendingQuantity = Currency::fromVariant(required(recordView, QStringLiteral("待抵/消抵数量")));
        const Currency pendingValue = Currency::fromVariant(required(recordView, QStringLiteral("待抵/消抵价值")));
        // Loaded afresh: a mode that fails to load must not leave the attributes of an earlier line
        // in force (the state stays "new" then, and the cancel refuses it).
        mode.Create(QString());
        mode.DumpID = long(dumpId);
        mode.RalRecID = long(relatedRecord);
        mode.RalUnitID = long(relatedUnit);
        mode.AmountOffSet = pendingQuantity < Currency() ? -pendingQuantity : pendingQuantity;
        mode.MoneyOffSet = pendingValue < Currency() ? -pendingValue : pendingValue;
        mode.Load(ctx.db, ctx.ui, true);
    }

    sTexts = texts;
    sValues = values;
    dTime = time;
    sRemark = remark;
    cCost = cost;
    lGoodsID = goodsId;
    if (vExValues)
        *vExValues = ex;
    return true;
}

int CancelRecord(PostingContext &ctx, Recordset &recordView, int kind, QStringList &sTexts, QStringList &sValues)
{
    try {
        QDateTime time;
        QString remark;
        Currency cost;
        long goodsId = 0;
        padLine(sTexts, sValues);
        if (!LoadRecordInfo(ctx, recordView, kind, sTexts, sValues, time, remark, cost, goodsId))
            return code(PostResult::Failed);

        int r = 0;
        switch (kind) {
        case DocKind::StockIn: {
            QDateTime stamp = time;
            QString detail;
            const bool nothingLaterStands =
                ctx.settings.CancelStrict == 0 && !laterWorkStands(ctx.db, goodsId, time);
            const QScopedValueRollback control(ctx.settings.CancelStrict,
                                               nothingLaterStands ? 1 : ctx.settings.CancelStrict);
            r = StockMove(ctx, sTexts, sValues, StockOp::Out, goodsId, cost, detail, stamp);
            if (r == 0)
                r = correctGoods(ctx, goodsId, -cost, false);
            break;
        }
        case DocKind::StockOut: {
            QDateTime stamp = time;
            const QString detail = remark;
            r = StockMove(ctx, sTexts, sValues, StockOp::In, goodsId, cost, remark, stamp);
            if (r == 0) {
                rejoinPartialLayer(ctx, goodsId, detail);
                r = correctGoods(ctx, goodsId, cost, true);
            }
            break;
        }
        case DocKind::Transfer: {
            sTexts.swapItemsAt(LineText::Position, LineText::Party);
            QDateTime stamp = time;
            QString detail;
            r = StockMove(ctx, sTexts, sValues, StockOp::Transfer, goodsId, cost, detail, stamp);
            if (r == 0)
                updateGoods(ctx, goodsId, {{QStringLiteral("访问时间"), toDbDate(ctx.now())}});
            break;
        }
        case DocKind::Processing:
            r = cancelProcessing(ctx, sTexts, sValues, goodsId, time, remark, pendingOf(recordView),
                                 recordView.value(QStringLiteral("M_ID")).toLongLong());
            break;
        default:
            return code(PostResult::Failed);
        }
        if (r != 0)
            return r;

        recordView.deleteCurrent();
        if (!recordView.isEmpty()) {
            recordView.moveNext();
            if (recordView.eof())
                recordView.movePrevious();
        }
        return 0;
    } catch (...) {
        return code(resultOfCurrentException());
    }
}

} // namespace kv

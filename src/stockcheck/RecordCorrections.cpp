#include "stockcheck/RecordCorrections.h"

#include "stockcheck/StockCheck.h"

#include "core/GoodsTable.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/Recordset.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "posting/GoodInfLine.h"
#include "posting/PostDocument.h"
#include "posting/PostingState.h"

#include <QSqlQuery>
#include <exception>
#include <initializer_list>

namespace kv {

namespace {

QString errorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

// The values of those fields the row has, in that order.
QStringList valuesOf(const Recordset &records, std::initializer_list<const char *> names)
{
    QStringList values;
    const QStringList fields = records.fieldNames();
    for (const char *name : names) {
        const QString field = QString::fromUtf8(name);
        if (fields.contains(field, Qt::CaseInsensitive)) {
            const QVariant v = records.value(field);
            values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
    }
    return values;
}

// The values a stock row, layer or check line keeps for life, where the row has them: its goods,
// location and time stamp. Postings change its quantity and amounts, never these.
QStringList lifelongValues(const Recordset &records)
{
    return valuesOf(records, {"ID", "货品编码", "货位", "时标"});
}

// The values a posted record keeps for life, where the row has them: its document number, goods,
// quantity and time. A modification posts a new record; none of these changes in place.
QStringList postedValues(const Recordset &records)
{
    return valuesOf(records, {"入库单号", "出库单号", "调拨单号", "处理单号", "ID", "数量", "时间"});
}

} // namespace

bool DeleteCurrentRecord(UserService &ui, Recordset &records, const QString &title, bool warn)
{
    try {
        const QString bracketed = title.isEmpty() ? QString() : QLatin1Char('[') + title + QLatin1Char(']');
        if (records.isEmpty())
            throw DbError(1001, QStringLiteral("对不起!无可删除的数据!"));
        if (records.bof() || records.eof())
            throw DbError(1002, QStringLiteral("对不起!请先指定要删除的记录!"));
        QString fields;
        // Each value in its general form, as the user knows it: an amount of 100000 is no "1e+05".
        for (const QString &name : records.fieldNames())
            fields += QLatin1Char('\n') + name + QLatin1Char('=') + plainValueText(records.value(name));
        QString question = QStringLiteral("您确实想删除下列记录吗?");
        if (warn)
            question += QStringLiteral("人工删除记录容易导致数据混乱!");
        question += QLatin1Char('\n') + bracketed + QLatin1Char('\n') + fields;
        const QVariant key = records.rowKey();
        const QStringList listed = lifelongValues(records);
        if (ui.message(question, MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
            return true;
        // The question may stay open a while. Meanwhile another workstation may empty the row (a
        // stock row or layer is deleted when it reaches 0) and a new row of other goods take its key:
        // Yes deletes the row the question listed, never the row that took its place.
        records.requery();
        if (records.bof() || records.eof() || records.rowKey() != key || lifelongValues(records) != listed)
            throw DbError(DbErr::RecordDeleted, QStringLiteral("记录已被删除。"));
        records.deleteCurrent();
        if (!records.eof())
            records.moveNext();
        if (records.eof() && !records.bof() && records.count() > 0)
            records.moveLast();
        return true;
    } catch (const std::exception &e) {
        ui.message(errorText(e), MsgIcon::Warning);
        return false;
    }
}

bool ClearGoodsStock(PostingContext &ctx, long &goodsId, QString &goodsCode)
{
    try {
        // 0 is no goods item; one carried over from a database that numbered its rows at random may
        // be numbered below zero and is cleared as any other.
        if (goodsId != 0) {
            QSqlQuery q = goodsById(ctx.db, goodsId, {QStringLiteral("货品编码")});
            goodsCode = q.next() ? q.value(0).toString() : QString();
        } else {
            if (goodsCode.isEmpty())
                throw DbError(1002, QStringLiteral("Ilegal Parametre!"));
            QSqlQuery q = goodsByCode(ctx.db, goodsCode, {QStringLiteral("ID")});
            goodsId = q.next() ? long(q.value(0).toLongLong()) : 0;
        }
        if (goodsId == 0)
            throw DbError(1003, QStringLiteral("Good not exist!"));
        if (ctx.ui.message(QStringLiteral("系统将清空指定货品的库存细目,入库序列记录及累积入库总额.\n操作不可恢复,继续吗?\n\n货品编码:[")
                               + goodsCode + QLatin1Char(']'),
                           MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::Yes)
            != MsgAnswer::Yes)
            return true;
        std::optional<Transaction> t;
        if (!BeginLocked(t, ctx.db, ctx.ui))
            throw DbError(1004, QStringLiteral("TransAction Lock Failed!"));
        const QVariantList id{qlonglong(goodsId)};
        ctx.db.exec(QStringLiteral("DELETE FROM 当前库存表 WHERE ID=?"), id);
        ctx.db.exec(QStringLiteral("DELETE FROM 库存序列表 WHERE ID=?"), id);
        ctx.db.exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额=0, 平均单价=0 WHERE ID=?"), id);
        t->commit();
        return true;
    } catch (const std::exception &e) {
        ctx.ui.message(errorText(e), MsgIcon::Warning);
        return false;
    }
}

void CancelCurrentRecord(PostingContext &ctx, const PostingHosts &hosts, int goodDir)
{
    if (ctx.ui.message(QStringLiteral("您确实想撤消指定的登记操作吗?"), MsgIcon::Warning, MsgButtons::YesNo,
                       MsgAnswer::Yes)
        != MsgAnswer::Yes)
        return;
    // The dispatcher's kind-dependent steps follow the record being cancelled, whatever was posted
    // last in this run.
    ctx.state.EntryMode = goodDir;
    ctx.state.UndoInProgress = true;
    GoodInfLine line = GoodInfLine::empty(goodDir);
    QString lastCode;
    try {
        PostDocument(ctx, hosts, line.sTexts, line.sValues, lastCode, {}, QString());
    } catch (...) {
        ctx.state.UndoInProgress = false;
        throw;
    }
    ctx.state.UndoInProgress = false;
}

bool DeletePostedRecord(UserService &ui, Recordset &records)
{
    const bool current = !records.bof() && !records.eof();
    const QVariant key = current ? records.rowKey() : QVariant();
    const QStringList asked = current ? postedValues(records) : QStringList();
    if (ui.message(QStringLiteral("警告:删除记录易导致数据紊乱!建议在极为特殊的情况下,才使用本功能,继续吗?"),
                   MsgIcon::Critical, MsgButtons::YesNo, MsgAnswer::No)
        != MsgAnswer::Yes)
        return false;
    try {
        // While the warning is open another workstation may cancel the record, and the next record it
        // posts takes the freed key: Yes deletes the record asked about, never the one in its place.
        if (current) {
            records.requery();
            if (records.bof() || records.eof() || records.rowKey() != key || postedValues(records) != asked)
                throw DbError(DbErr::RecordDeleted, QStringLiteral("记录已被删除。"));
        }
        records.deleteCurrent();
        return true;
    } catch (const std::exception &e) {
        ui.message(errorText(e), MsgIcon::Warning);
        return false;
    }
}

} // namespace kv

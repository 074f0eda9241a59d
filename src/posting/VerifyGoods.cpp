#include "posting/VerifyGoods.h"

#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/HeldNotices.h"
#include "posting/PostDocument.h"
#include "posting/PostResult.h"
#include "posting/PostingState.h"
#include "posting/SequenceMan.h"
#include "core/GoodsTable.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace kv {

namespace {

constexpr int kMaxCorrections = 5;

struct Failure
{
    QString text;
};

struct GoodsRow
{
    long id = 0;
    Currency average;
    Currency stockValue;
    Currency internal;
};

GoodsRow readGoods(Database &db, const QString &code)
{
    QSqlQuery q = goodsByCode(db, code,
                              {QStringLiteral("ID"), QStringLiteral("平均单价"), QStringLiteral("库存总额"),
                               QStringLiteral("内部单价")});
    if (!q.next())
        throw Failure{QStringLiteral("对不起!请先选择合适的货品编码!")};
    GoodsRow g{long(q.value(0).toLongLong()), Currency::fromVariant(q.value(1)), Currency::fromVariant(q.value(2)),
               Currency::fromVariant(q.value(3))};
    q.finish();
    return g;
}

Currency sumOf(Database &db, const QString &sql, long goodsId)
{
    return Currency::fromVariant(db.scalar(sql, {qlonglong(goodsId)}));
}

QString stepLine(int count, const QString &text, Currency difference)
{
    return QStringLiteral("\n步骤") + QString::number(count) + QStringLiteral(":\t") + text + difference.toString()
           + QLatin1Char('.');
}

// The code without the blanks around it, as the old run time's Trim took them: spaces only. A code
// that ends in another kind of space (a full-width one, typed in the Chinese input mode) is a code
// of its own: trimmed to a shorter one, it named another goods item, which was repaired instead.
QString trimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

// After a repair the user asked for, the window's pending events run once. A quiet repair is one
// of many that its window runs in a row over the goods it lists: a click let through there (another
// tab, 检查 again) emptied that list under the loop still walking it, and the window crashed. What
// the user does meanwhile waits until the whole run has ended.
void serveEvents(bool quiet)
{
    if (!quiet)
        QCoreApplication::processEvents();
}

} // namespace

long VerifyGoods(PostingContext &ctx, QString &sCode, bool bQuiet)
{
    Database &db = ctx.db;
    UserService &ui = ctx.ui;
    sCode = trimBlanks(sCode);
    if (!bQuiet
        && !ui.askYesNo(QStringLiteral("确实要自动纠正货品资料吗?\n[") + sCode + QLatin1Char(']'), false, MsgIcon::Question))
        return 0;

    bool began = false;
    // Why the lock was not obtained is told once the transaction has ended.
    HeldNotices held(ui);
    try {
        held.hold();
        db.beginTrans();
        began = true;
        // The repair writes layers and totals that postings of other workstations also write.
        if (!LockSysRecord(db, held, bQuiet))
            throw Failure{};

        int count = 0;
        QString report;
        for (;;) {
            if (count > kMaxCorrections)
                throw Failure{QStringLiteral("异常循环处理,发现此问题请报告软件供应商.")};
            GoodsRow goods = readGoods(db, sCode);
            const Currency stockQuantity =
                sumOf(db, QStringLiteral("SELECT SUM(数量) FROM 当前库存表 WHERE ID=?"), goods.id);
            const Currency layerQuantity =
                sumOf(db, QStringLiteral("SELECT SUM(数量) FROM 库存序列表 WHERE ID=?"), goods.id);
            const Currency layerValue = sumOf(db, QStringLiteral("SELECT SUM(总额) FROM 库存序列表 WHERE ID=?"), goods.id);

            if (layerQuantity != stockQuantity) {
                ++count;
                const Currency difference = layerQuantity - stockQuantity;
                Currency price;
                Currency cost;
                QString detail;
                int r = 0;
                if (difference < Currency()) {
                    // The added layer is worth nothing: the layers' value stays what it was, and the
                    // stock value is brought to it below.
                    price = goods.internal;
                    r = SequenceMan(ctx, false, LayerOp::In, goods.id, price, -difference, cost, detail, ctx.now());
                } else {
                    r = SequenceMan(ctx, false, LayerOp::Out, goods.id, price, difference, cost, detail, ctx.now());
                }
                if (r != 0)
                    throw Failure{QStringLiteral("纠正错误时发生错误!")};
                report += stepLine(count, QStringLiteral("纠正库存数量表与入库序列表数量差额,差额为"), difference);
                continue;
            }

            Currency stockValue = goods.stockValue;
            if (layerValue != stockValue) {
                ++count;
                updateGoodsRow(db, goods.id, {{QStringLiteral("库存总额"), layerValue.toVariant()}});
                report += stepLine(count, QStringLiteral("纠正库存数量表与货品信息表总额差额,差额为"), layerValue - stockValue);
                stockValue = layerValue;
            }
            const Currency expected =
                stockQuantity.isZero() ? Currency() : Currency::fromDouble(stockValue.toDouble() / stockQuantity.toDouble());
            if (expected != goods.average) {
                ++count;
                updateGoodsRow(db, goods.id, {{QStringLiteral("平均单价"), expected.toVariant()}});
                report += stepLine(count, QStringLiteral("纠正货品平均单价为库存总额/库存数量,差额为"), expected - goods.average);
            }
            break;
        }

        db.commitTrans();
        began = false;
        held.release();
        if (!bQuiet)
            ui.message(count == 0 ? QStringLiteral("校验过程没有发现问题,不需要进行纠正.")
                                  : QStringLiteral("对指定货品进行下列纠正:\n") + report,
                       MsgIcon::Information);
        serveEvents(bQuiet);
        return 1;
    } catch (...) {
        QString text;
        try {
            throw;
        } catch (const Failure &f) {
            text = f.text;
        } catch (const DbError &e) {
            text = e.message();
        } catch (const EngineError &e) {
            text = e.description();
        } catch (const std::exception &e) {
            text = QString::fromUtf8(e.what());
        }
        if (began) {
            try {
                db.rollback();
            } catch (...) {
            }
        }
        held.release();
        if (!bQuiet && !text.isEmpty())
            ui.message(text, MsgIcon::Warning);
        serveEvents(bQuiet);
        return 0;
    }
}

} // namespace kv

#include "stockcheck/StockCheck.h"

#include "core/SchemaHelpers.h"
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/Recordset.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "posting/PostDocument.h"
#include "posting/PostingState.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <exception>
#include <limits>
#include <optional>

namespace kv {

namespace {

const QString kCheckMode = QStringLiteral("CheckMode");
const QString kRunningMode = QStringLiteral("6");

// Drops the saved query and makes it again for the check. A query that cannot be dropped fails.
void rebuildQuery(Database &db, const QString &name, const QString &sql)
{
    if (db.viewExists(name))
        db.dropView(name);
    db.createView(name, sql, kCheckLineTable);
}

// Whether the rows of a view are lines of a table (each with its row key) rather than sums of them.
bool viewShowsLines(Database &db, const QString &viewSql)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(viewSql));
    return q.record().indexOf(QStringLiteral("_RowKey")) >= 0;
}

// Takes the account set's current check as this workstation's, as switching the stock view does.
void followCurrentCheck(PostingContext &ctx)
{
    ctx.settings.CheckID = int(StoredCheckID(ctx.db, ctx.ui));
    const QVariant date = ctx.db.scalar(QStringLiteral("SELECT 盘库日期 FROM 盘库索引表 WHERE ID=?"), {qlonglong(ctx.settings.CheckID)});
    if (date.isValid() && !date.isNull())
        ctx.settings.CheckDate = fromDbDate(date);
}

} // namespace

bool BeginLocked(std::optional<Transaction> &t, Database &db, UserService &ui)
{
    try {
        t.emplace(db);
    } catch (const DbError &e) {
        if (e.number() != DbErr::RecordLocked)
            throw;
        ui.message(e.message(), MsgIcon::Warning);
        return false;
    }
    if (LockSysRecord(db, ui))
        return true;
    t->rollback();
    t.reset();
    return false;
}

QString CheckLinesQuerySql(long checkId)
{
    return QStringLiteral("SELECT 货品信息表.ID, 货品信息表.货品编码, 货品信息表.类别, 货品信息表.名称,"
                          " 货品信息表.型号, 盘库记录表.货位, 盘库记录表.登记数量, 盘库记录表.实际数量,"
                          " 货品信息表.单位 FROM 货品信息表 INNER JOIN 盘库记录表 ON 货品信息表.ID = 盘库记录表.Goods_ID"
                          " WHERE 盘库记录表.Date_ID=%1")
        .arg(checkId);
}

QString CheckDifferencesQuerySql(long checkId)
{
    // The difference is rounded as an amount: the stored REAL values must not leave a remainder
    // such as 0.19999999999999998 that would count as a difference of its own.
    return QStringLiteral("SELECT 盘库记录表.ID, 货品信息表.货品编码, 货品信息表.类别, 货品信息表.名称,"
                          " 货品信息表.型号, 盘库记录表.货位, CCur(盘库记录表.实际数量-盘库记录表.登记数量)"
                          " AS 盈亏数量, 货品信息表.单位, 盘库记录表.处理完毕, 盘库记录表.盈亏金额"
                          " AS 盈亏金额 FROM 货品信息表 INNER JOIN 盘库记录表 ON 货品信息表.ID = 盘库记录表.Goods_ID WHERE"
                          " CCur(盘库记录表.实际数量-盘库记录表.登记数量)<>0 AND 盘库记录表.Date_ID=%1")
        .arg(checkId);
}

bool StockCheckRunsHere(PostingContext &ctx)
{
    return StockCheckRunning(ctx.db, ctx.ui) && StoredCheckID(ctx.db, ctx.ui) == ctx.settings.CheckID;
}

namespace {

// The saved queries and the settings follow settings.CheckID, the check just opened or made.
int pointAtCheck(Database &db, WorkingSettings &settings, UserService &ui)
{
    rebuildQuery(db, kCheckLinesQuery, CheckLinesQuerySql(settings.CheckID));
    rebuildQuery(db, kCheckDifferencesQuery, CheckDifferencesQuerySql(settings.CheckID));
    if (!SetSysValue(QStringLiteral("CheckID"), QString::number(settings.CheckID), db, ui))
        return 1;
    if (!SetSysValue(QStringLiteral("CheckDate"), QString(), db, ui, &settings))
        return 1;
    return 0;
}

constexpr int kNumericOverflow = 3349;   // a number beyond the range of its field

// A check number the setting CheckID, a Long, can hold; any other would be cut to another check's.
int checkNumber(qint64 id)
{
    if (id < std::numeric_limits<qint32>::min() || id > std::numeric_limits<qint32>::max())
        throw DbError(kNumericOverflow, QStringLiteral("数值字段溢出: [盘库索引表.ID]"));
    return int(id);
}

int failed(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return 1;
}

} // namespace

int OpenStoredCheck(Database &db, WorkingSettings &settings, UserService &ui, qint64 checkId, QString *error)
{
    try {
        QSqlQuery q = db.exec(QStringLiteral("SELECT 盘库日期 FROM 盘库索引表 WHERE ID=?"), {checkId});
        if (!q.next()) {
            settings.CheckID = -1;
            return 2;
        }
        const int id = checkNumber(checkId);
        settings.CheckDate = fromDbDate(q.value(0));
        settings.CheckID = id;
        return pointAtCheck(db, settings, ui);
    } catch (const DbError &e) {
        return failed(error, e.message());
    } catch (const std::exception &e) {
        return failed(error, QString::fromUtf8(e.what()));
    }
}

int OpenStockCheck(Database &db, WorkingSettings &settings, UserService &ui, long checkToOpen, const QDateTime &now,
                   QString *error)
{
    if (checkToOpen > 0)
        return OpenStoredCheck(db, settings, ui, checkToOpen, error);
    try {
        QDateTime stamp = now;
        stamp = stamp.addMSecs(-stamp.time().msec());
        db.exec(QStringLiteral("INSERT INTO 盘库索引表 (盘库日期) VALUES (?)"), {toDbDate(stamp)});
        // The number after the last one may lie beyond what CheckID holds; the check is then not
        // made, and the caller's transaction takes its row back.
        settings.CheckID = checkNumber(db.lastInsertRowId());
        settings.CheckDate = stamp;
        // Every stock row, quantity 0 included, in the table's own order; 实际数量 stays empty
        // until it is counted. A row another tool left without a quantity holds none, as every
        // stock total reads it: booked as empty, its difference could never be worked out, so
        // what was counted there would never be posted and the line filled as booked would stay
        // uncounted.
        db.exec(QStringLiteral("INSERT INTO 盘库记录表 (Date_ID, Goods_ID, 货位, 登记数量) "
                               "SELECT ?, ID, 货位, IFNULL(数量, 0) FROM 当前库存表 ORDER BY rowid"),
                {qlonglong(settings.CheckID)});
        return pointAtCheck(db, settings, ui);
    } catch (const DbError &e) {
        return failed(error, e.message());
    } catch (const std::exception &e) {
        return failed(error, QString::fromUtf8(e.what()));
    }
}

bool StartStockCheck(PostingContext &ctx)
{
    const QString failed = QStringLiteral("对不起!创建过程中出现异常,新建盘库操作无法完成!");
    const int oldId = ctx.settings.CheckID;
    const QDateTime oldDate = ctx.settings.CheckDate;
    bool started = false;
    try {
        std::optional<Transaction> t;
        if (BeginLocked(t, ctx.db, ctx.ui)) {
            // Another workstation may have started a check since this one read the settings.
            if (StockCheckRunning(ctx.db, ctx.ui)) {
                t->rollback();
                ctx.ui.message(QStringLiteral("对不起!其他工作站已经开始盘库,新建盘库操作无法完成!"), MsgIcon::Information);
                return false;
            }
            if (OpenStockCheck(ctx.db, ctx.settings, ctx.ui, 0, ctx.now()) == 0
                && SetSysValue(kCheckMode, kRunningMode, ctx.db, ctx.ui)) {
                t->commit();
                started = true;
            }
        }
    } catch (const std::exception &) {
        started = false;
    }
    if (!started) {
        ctx.settings.CheckID = oldId;
        ctx.settings.CheckDate = oldDate;
        ctx.ui.message(failed, MsgIcon::Information);
    }
    return started;
}

bool EndStockCheck(PostingContext &ctx, bool keep, const DifferenceRunHooks &hooks)
{
    const int oldId = ctx.settings.CheckID;
    const QDateTime oldDate = ctx.settings.CheckDate;
    const auto restore = [&] {
        ctx.settings.CheckID = oldId;
        ctx.settings.CheckDate = oldDate;
    };
    try {
        std::optional<Transaction> t;
        if (!BeginLocked(t, ctx.db, ctx.ui))
            throw DbError(DbErr::RecordLocked, QStringLiteral("对不起!试图锁定表时,遇到访问冲突.请稍候再试."));
        // This workstation learnt of the check when it opened the account set. Another one may have
        // ended it since (kept with its differences posted, or discarded) or started a new check:
        // ending it again here would throw away a kept check or end someone else's.
        if (!StockCheckRunsHere(ctx)) {
            t->rollback();
            followCurrentCheck(ctx);
            ctx.ui.message(QStringLiteral("对不起!盘库操作已经在其他工作站结束!"), MsgIcon::Information);
            return false;
        }
        const qlonglong id = ctx.settings.CheckID;
        // The check to point at: the kept one, or the newest remaining one, whatever its number;
        // none left, a new one is made from the stock.
        std::optional<qint64> stored;
        if (keep) {
            if (ctx.db.execAffected(QStringLiteral("UPDATE 盘库索引表 SET State=1 WHERE ID=?"), {id}) == 0)
                throw DbError(DbErr::NoCurrentRecord, QStringLiteral("无当前记录。"));
            stored = id;
        } else {
            ctx.db.exec(QStringLiteral("DELETE FROM 盘库记录表 WHERE Date_ID=?"), {id});
            ctx.db.exec(QStringLiteral("DELETE FROM 盘库索引表 WHERE ID=?"), {id});
            const QVariant newest = ctx.db.scalar(QStringLiteral("SELECT ID FROM 盘库索引表 ORDER BY 盘库日期 DESC, ID DESC LIMIT 1"));
            ctx.settings.CheckID = -1;
            if (newest.isValid() && !newest.isNull())
                stored = newest.toLongLong();
        }
        const int r = stored ? OpenStoredCheck(ctx.db, ctx.settings, ctx.ui, *stored)
                             : OpenStockCheck(ctx.db, ctx.settings, ctx.ui, ctx.settings.CheckID, ctx.now());
        if (r != 0) {
            t->rollback();
            restore();
            ctx.ui.message(r == 2 ? QStringLiteral("对不起!指定的盘库记录索引不存在!")
                                  : QStringLiteral("对不起!在试图创建新的盘库记录时遇到未知错误."),
                           MsgIcon::Information);
            return false;
        }
        // A setting that cannot be written has said why; the check goes on running, as before.
        if (!SetSysValue(kCheckMode, QStringLiteral("0"), ctx.db, ctx.ui)) {
            t->rollback();
            restore();
            return false;
        }
        t->commit();
    } catch (const DbError &e) {
        restore();
        ctx.ui.message(e.message(), MsgIcon::Warning);
        return false;
    } catch (const std::exception &e) {
        restore();
        ctx.ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
        return false;
    }

    if (keep) {
        // Gains before losses: a loss may need the stock a gain brings.
        const QString reminders[2] = {QStringLiteral("因为自动盘盈处理功能关闭,提醒您需要手工盘盈记录!"),
                                      QStringLiteral("因为自动盘亏处理功能关闭,提醒您需要手工盘亏记录!")};
        for (int i = 0; i < 2; ++i) {
            if (ctx.settings.AutoUpdate[i])
                PostOpenDifferences(ctx, i == 0 ? 1 : -1, hooks);
            else
                ctx.ui.message(reminders[i], MsgIcon::Information);
        }
    }
    return true;
}

DifferenceRun PostOpenDifferences(PostingContext &ctx, int sign, const DifferenceRunHooks &hooks,
                                  const QString &differencesSql)
{
    try {
        const QString source = differencesSql.isEmpty() ? kCheckDifferencesQuery
                                                        : QStringLiteral("(%1)").arg(differencesSql);
        // The lines are read, not written through: each is marked by its ID with its posting. A line
        // that older builds or other tools left open holds Null or the word False there.
        Recordset lines(ctx.db,
                        QStringLiteral("SELECT * FROM %1 WHERE 盈亏数量%2 AND NOT %3")
                            .arg(source, sign > 0 ? QStringLiteral(">0") : QStringLiteral("<0"),
                                 YesSql(QStringLiteral("处理完毕"))));
        return ProcessCheckDifferences(ctx, lines, true, hooks);
    } catch (const DbError &e) {
        ctx.ui.message(e.message(), MsgIcon::Warning);
        DifferenceRun run;
        run.unread = true;
        return run;
    }
}

int FillCountedQuantities(Database &db, const QString &stockViewSql, long checkId)
{
    // A view of summed lines shows groups, not lines: a group with a line left uncounted cannot be
    // given a count, and is refused as any row of such a view is.
    if (!viewShowsLines(db, stockViewSql)) {
        if (db.scalar(QStringLiteral("SELECT 1 FROM (%1) WHERE 实际数量 IS NULL LIMIT 1").arg(stockViewSql)).isNull())
            return 0;
        throw DbError(DbErr::ReadOnly, QStringLiteral("不能更新。数据库或对象为只读。"));
    }
    // The saved query shows the account set's current check, which need not be the one counted here.
    return db.execAffected(QStringLiteral("UPDATE 盘库记录表 SET 实际数量=登记数量 WHERE 实际数量 IS NULL "
                                          "AND Date_ID=? AND ID IN (SELECT _RowKey FROM (%1))")
                               .arg(stockViewSql),
                           {qlonglong(checkId)});
}

QVariant FirstUncountedLine(Database &db, long checkId, const QString &stockViewSql)
{
    // The user looks for the line from the top of the view, in the order given to it. The view's
    // answer stands: a line it cannot show (its goods record is gone) can be neither counted nor
    // found, and must not keep the check from ending. Only a view that cannot be searched (its rows
    // summed up) leaves the line to be found among the check's own lines.
    if (!stockViewSql.isEmpty()) {
        try {
            const QVariant key =
                db.scalar(QStringLiteral("SELECT _RowKey FROM (%1) WHERE 实际数量 IS NULL LIMIT 1").arg(stockViewSql));
            return key.isNull() ? QVariant() : key;
        } catch (const DbError &) {
        }
    }
    // Of those, only the lines any view can show, as above: a line of a goods item that is gone stays
    // out of the search in every view.
    const QVariant id = db.scalar(
        QStringLiteral("SELECT l.ID FROM 盘库记录表 l JOIN 货品信息表 g ON g.ID = l.Goods_ID "
                       "WHERE l.Date_ID=? AND l.实际数量 IS NULL ORDER BY l.ID LIMIT 1"),
        {qlonglong(checkId)});
    return id.isNull() ? QVariant() : id;
}

} // namespace kv

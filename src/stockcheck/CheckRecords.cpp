#include "stockcheck/CheckRecords.h"

#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/Values.h"
#include "posting/PostDocument.h"

#include <QSqlQuery>

namespace kv {

namespace {

const QString kCheckIndex = QStringLiteral("盘库索引表");
const QString kCheckLines = QStringLiteral("盘库记录表");
const QString kCheckRegister = QStringLiteral("盘库登记表");
const QString kCheckDifferences = QStringLiteral("盘库盈亏表");

bool checkModeRunning(Database &db, UserService &ui)
{
    return GetSysValue(QStringLiteral("CheckMode"), QStringLiteral("0"), db, ui).trimmed() == QLatin1String("6");
}

CheckChange failure(const QString &text)
{
    return {CheckChange::Failed, text};
}

} // namespace

QString CheckDateText(const QDateTime &date)
{
    return date.toString(QStringLiteral("yyyy年MM月dd日HH时mm分"));
}

QList<CheckEntry> ListChecks(Database &db)
{
    QList<CheckEntry> checks;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID, 盘库日期 FROM 盘库索引表 ORDER BY 盘库日期, ID"));
    while (q.next()) {
        const QDateTime date = fromDbDate(q.value(1));
        checks.append({q.value(0).toLongLong(), date, CheckDateText(date)});
    }
    return checks;
}

bool CheckRunningInAccountSet(Database &db, UserService &ui)
{
    return checkModeRunning(db, ui);
}

CheckChange DeleteChecks(Database &db, UserService &ui, const QList<qint64> &ids)
{
    try {
        Transaction trans(db);
        if (!LockSysRecord(db, ui))
            return {CheckChange::NotLocked, {}};
        if (checkModeRunning(db, ui)) {
            const qint64 running =
                GetSysValue(QStringLiteral("CheckID"), QStringLiteral("-1"), db, ui).trimmed().toLongLong();
            if (ids.contains(running))
                return {CheckChange::CheckRunning, {}};
        }
        for (qint64 id : ids) {
            db.execAffected(QStringLiteral("DELETE FROM 盘库记录表 WHERE Date_ID = ?"), {id});
            db.execAffected(QStringLiteral("DELETE FROM 盘库索引表 WHERE ID = ?"), {id});
        }
        trans.commit();
        return {CheckChange::Done, {}};
    } catch (const DbError &e) {
        return failure(e.message());
    }
}

void PointCheckQueries(Database &db, qint64 checkId)
{
    const QString id = QString::number(checkId);
    const QString lines = QStringLiteral(
        "SELECT 货品信息表.ID, 货品信息表.货品编码, 货品信息表.类别, 货品信息表.名称, 货品信息表.型号, 盘库记录表.货位, "
        "盘库记录表.登记数量, 盘库记录表.实际数量, 货品信息表.单位 FROM 货品信息表 INNER JOIN 盘库记录表 ON "
        "货品信息表.ID = 盘库记录表.Goods_ID WHERE 盘库记录表.Date_ID = %1").arg(id);
    const QString differences = QStringLiteral(
        "SELECT 盘库记录表.ID, 货品信息表.货品编码, 货品信息表.类别, 货品信息表.名称, 货品信息表.型号, 盘库记录表.货位, "
        "CCur(盘库记录表.实际数量 - 盘库记录表.登记数量) AS 盈亏数量, 货品信息表.单位, 盘库记录表.处理完毕, "
        "盘库记录表.盈亏金额 AS 盈亏金额 FROM 货品信息表 INNER JOIN 盘库记录表 ON 货品信息表.ID = 盘库记录表.Goods_ID "
        "WHERE (盘库记录表.实际数量 - 盘库记录表.登记数量) <> 0 AND 盘库记录表.Date_ID = %1").arg(id);
    for (const QString &view : {kCheckRegister, kCheckDifferences})
        if (db.viewExists(view))
            db.dropView(view);
    db.createView(kCheckRegister, lines, kCheckLines);
    db.createView(kCheckDifferences, differences, kCheckLines);
}

CheckChange SetCurrentCheck(Database &db, UserService &ui, WorkingSettings &settings, qint64 id)
{
    try {
        Transaction trans(db);
        if (!LockSysRecord(db, ui))
            return {CheckChange::NotLocked, {}};
        if (checkModeRunning(db, ui))
            return {CheckChange::CheckRunning, {}};
        const QVariant date = db.scalar(QStringLiteral("SELECT 盘库日期 FROM 盘库索引表 WHERE ID = ?"), {id});
        if (!date.isValid()) {
            settings.CheckID = -1;
            return {CheckChange::Missing, {}};
        }
        PointCheckQueries(db, id);
        WorkingSettings next = settings;
        next.CheckID = int(id);
        next.CheckDate = fromDbDate(date);
        if (!SetSysValue(QStringLiteral("CheckID"), QString::number(id), db, ui)
            || !SetSysValue(QStringLiteral("CheckDate"), QString(), db, ui, &next))
            return failure({});
        trans.commit();
        settings.CheckID = next.CheckID;
        settings.CheckDate = next.CheckDate;
        return {CheckChange::Done, {}};
    } catch (const DbError &e) {
        return failure(e.message());
    }
}

} // namespace kv

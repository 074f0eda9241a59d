#include "stockcheck/CheckRecords.h"

#include "stockcheck/StockCheck.h"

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

CheckChange DeleteChecks(Database &db, UserService &ui, const QList<qint64> &ids)
{
    try {
        Transaction trans(db);
        if (!LockSysRecord(db, ui))
            return {CheckChange::NotLocked, {}};
        if (StockCheckRunning(db, ui)) {
            if (ids.contains(qint64(StoredCheckID(db, ui))))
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

CheckChange SetCurrentCheck(Database &db, UserService &ui, WorkingSettings &settings, qint64 id)
{
    try {
        Transaction trans(db);
        if (!LockSysRecord(db, ui))
            return {CheckChange::NotLocked, {}};
        if (StockCheckRunning(db, ui))
            return {CheckChange::CheckRunning, {}};
        // The settings change only when the whole switch commits.
        WorkingSettings next = settings;
        // A query that cannot be rebuilt fails without a word of its own: its description is the
        // user's only news that the check did not become current.
        QString error;
        const int opened = OpenStoredCheck(db, next, ui, id, &error);
        if (opened == 2) {
            settings.CheckID = -1;
            return {CheckChange::Missing, {}};
        }
        if (opened != 0)
            return failure(error);
        trans.commit();
        settings.CheckID = next.CheckID;
        settings.CheckDate = next.CheckDate;
        return {CheckChange::Done, {}};
    } catch (const DbError &e) {
        return failure(e.message());
    }
}

} // namespace kv

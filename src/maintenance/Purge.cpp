#include "maintenance/Purge.h"

#include "core/CheckSettings.h"
#include "core/StatusLine.h"
#include "core/SysValues.h"
#include "platform/Database.h"
#include "core/TableRows.h"
#include "platform/UserService.h"
#include "platform/Values.h"
#include "posting/PostDocument.h"

#include <QSqlQuery>

namespace kv {

namespace {

const QString kSettingsTable = QStringLiteral("系统信息表");
const QString kUsageTable = QStringLiteral("使用记录表");

void showTable(UserService &ui, const QString &entry)
{
    ShowStatus(ui, QStringLiteral("清理数据表[%1].").arg(entry), true);
}

// The stock check under way in the account set, started here or at another workstation; -1 when
// none runs.
qlonglong runningCheck(const PurgeContext &ctx)
{
    return StockCheckRunning(ctx.db, ctx.ui) ? StoredCheckID(ctx.db, ctx.ui) : -1;
}

void purgeByDate(const PurgeContext &ctx, const QDate &lastDay)
{
    // Up to the last second of the day (moments are kept in whole seconds). The next day's midnight
    // says the same, but the day after 9999-12-31 has no date of the stored form: its text sorts
    // before every moment, and a purge up to the last day the dialog takes removed nothing.
    const QString last = toDbDate(QDateTime(lastDay, QTime(23, 59, 59)));
    for (const QString &entry : QString::fromUtf8(kPurgeTables).split(QLatin1Char(';'))) {
        showTable(ctx.ui, entry);
        const QStringList parts = entry.split(QLatin1Char(','));
        const QString field = parts.size() > 1 ? parts.at(1) : QStringLiteral("时间");
        QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 <= ?").arg(quotedName(parts.at(0)), quotedName(field));
        QVariantList params{last};
        // The running program's usage row ends "now": a day chosen after today would take it, and its
        // heartbeat would then open a new session and lose when this one began.
        if (parts.at(0) == kUsageTable) {
            sql += QStringLiteral(" AND ID <> ?");
            params << ctx.keepLogID;
        }
        ctx.db.execAffected(sql, params);
    }
    // A stock check goes with all its records, whatever their own dates. The check under way stays
    // whatever its date: its counts are still being taken, and the workstation that runs it goes on.
    const qlonglong running = runningCheck(ctx);
    ctx.db.execAffected(QStringLiteral("DELETE FROM 盘库记录表 WHERE Date_ID IN "
                                       "(SELECT ID FROM 盘库索引表 WHERE 盘库日期 <= ? AND ID <> ?)"),
                        {last, running});
    ctx.db.execAffected(QStringLiteral("DELETE FROM 盘库索引表 WHERE 盘库日期 <= ? AND ID <> ?"), {last, running});
}

void emptySet(const PurgeContext &ctx)
{
    for (const QString &table : ctx.db.tables()) {
        if (table.compare(kSettingsTable, Qt::CaseInsensitive) == 0
            || table.compare(QStringLiteral("项目信息表"), Qt::CaseInsensitive) == 0)
            continue;
        showTable(ctx.ui, table);
        // The running program's usage row stays, as the other purges leave it: its heartbeat goes
        // on writing to it, and without it would open a new session that has lost when this one began.
        if (table.compare(kUsageTable, Qt::CaseInsensitive) == 0)
            ctx.db.execAffected(QStringLiteral("DELETE FROM %1 WHERE ID <> ?").arg(quotedName(table)), {ctx.keepLogID});
        else
            ctx.db.execAffected(QStringLiteral("DELETE FROM %1").arg(quotedName(table)));
    }
    // The settings rows that hold data, by the kinds the DataKind rows name.
    QList<QPair<QString, QString>> kinds;
    {
        QSqlQuery q = ctx.db.exec(QStringLiteral("SELECT Value, Demo FROM 系统信息表 WHERE Type = 'DataKind' ORDER BY ID"));
        while (q.next())
            kinds.append({q.value(0).toString(), q.value(1).toString()});
    }
    for (const auto &[type, condition] : kinds) {
        if (condition.trimmed().isEmpty())
            ctx.db.execAffected(QStringLiteral("DELETE FROM 系统信息表 WHERE Type = ?"), {type});
        else {
            // The condition is read as the set's own text (old dialect, user SQL rules); the rows it
            // picks are then deleted by their keys.
            QVariantList ids;
            {
                QSqlQuery q = ctx.db.execLegacy(
                    QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type = ? AND (%1)").arg(condition), {type});
                while (q.next())
                    ids.append(q.value(0));
            }
            for (const QVariant &id : ids)
                ctx.db.execAffected(QStringLiteral("DELETE FROM 系统信息表 WHERE ID = ?"), {id});
        }
    }
    ctx.db.execAffected(QStringLiteral("UPDATE 系统信息表 SET Value = '0' WHERE length(Type) = 9 "
                                       "AND upper(substr(Type, 1, 8)) = 'LASTCODE' AND substr(Type, 9, 1) GLOB '[0-9]'"));
}

} // namespace

bool ClearData(const PurgeContext &ctx, int mode, bool silent)
{
    UserService &ui = ctx.ui;
    static const char *const questions[] = {"您确实想清理数据吗?", "您确实想清空数据库吗?", "您确实想清空用户登录记录吗?"};
    if (mode < 0 || mode > 2)
        return false;
    if (!silent
        && ui.message(QString::fromUtf8(questions[mode]) + QStringLiteral("被清除的数据将无法恢复!"),
                      mode == 2 ? MsgIcon::Question : MsgIcon::Warning, MsgButtons::YesNo, MsgAnswer::No)
               != MsgAnswer::Yes)
        return false;
    QDate lastDay;
    if (mode == 0) {
        const std::optional<QDate> chosen = ctx.askDate ? ctx.askDate(ctx.defaultDate) : std::nullopt;
        if (!chosen || !chosen->isValid())
            return false;
        lastDay = *chosen;
    }
    ui.setWaitCursor(true);
    bool done = false;
    try {
        Transaction transaction(ctx.db);
        if (!LockSysRecord(ctx.db, ui, true))
            throw DbError(DbErr::RecordLocked, QStringLiteral("其他用户正在写入数据,请稍后再试."));
        if (mode == 0) {
            purgeByDate(ctx, lastDay);
        } else if (mode == 1) {
            emptySet(ctx);
        } else {
            ShowStatus(ui, QStringLiteral("清理用户登录日志,"), true);
            // The running program's own row stays: its heartbeat goes on writing to it.
            ctx.db.execAffected(QStringLiteral("DELETE FROM %1 WHERE ID <> ?").arg(quotedName(kUsageTable)), {ctx.keepLogID});
        }
        transaction.commit();
        done = true;
    } catch (const DbError &e) {
        ui.setWaitCursor(false);
        ui.message(QStringLiteral("No:%1\t%2").arg(e.number()).arg(e.message()), MsgIcon::Warning);
    }
    ui.refreshViews(3);
    ShowStatus(ui, QString(), false);
    ui.setWaitCursor(false);
    return done;
}

} // namespace kv

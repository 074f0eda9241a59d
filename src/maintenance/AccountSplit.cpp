#include "maintenance/AccountSplit.h"

#include "core/FileHelpers.h"
#include "core/SchemaViews.h"
#include "core/TableRows.h"
#include "maintenance/FileLock.h"
#include "maintenance/PrivateFiles.h"
#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/DbError.h"
#include "platform/FileLinks.h"
#include "platform/SqlDialect.h"
#include "platform/UserSqlContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

#include <cstdio>

namespace kv {

namespace {

QString literalList(const QStringList &values)
{
    QStringList literals;
    for (const QString &v : values)
        literals << detail::quoteLiteral(v);
    return literals.join(QLatin1Char(','));
}

// Deletes from the copy the rows of `table` whose keys the user's condition selects (old dialect
// SELECT of one key column). The condition is the user's: it runs under the user-SQL rules.
void deleteMatching(Database &copy, const QString &table, const QString &legacyKeySelect, const QString &keyColumn,
                    const QString &caption, const SplitProgress &progress)
{
    if (progress)
        progress(QStringLiteral("正在处理数据表[") + caption + QStringLiteral("].."));
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)")
                            .arg(quotedName(table), keyColumn, detail::trimStatement(adaptLegacySql(legacyKeySelect)));
    try {
        UserSqlContext guard(copy);
        guard.run([&] { copy.exec(sql); });
    } catch (const DbError &e) {
        throw SplitCleanupError(e.number(), e.message());
    }
}

// Deletes from the copy the goods the user's condition selects, but for those a kit or a plan that
// stays in the copy names: these stay as goods without their rows (as 保留冗余货品 keeps goods), or
// the kit would name a component that is gone and posting it would fail, as the goods window refuses
// to delete a goods item a kit or a plan names. A kit that goes takes its own lines with it, so its
// components are named no more; the goods its lines named may then go too.
void deleteGoods(Database &copy, const QString &where, const SplitProgress &progress)
{
    const QString caption = QStringLiteral("货品信息表");
    if (progress)
        progress(QStringLiteral("正在处理数据表[") + caption + QStringLiteral("].."));
    try {
        QVariantList gone;
        {
            const QString select = detail::trimStatement(adaptLegacySql(QStringLiteral("SELECT ID FROM 货品信息表") + where));
            UserSqlContext guard(copy);
            guard.run([&] {
                QSqlQuery q = copy.exec(select);
                while (q.next())
                    gone << q.value(0);
            });
        }
        const QStringList tables = copy.tables();
        const auto has = [&tables](const QString &name) { return tables.contains(name, Qt::CaseInsensitive); };
        const QString kits = QStringLiteral("套件配置表");
        copy.exec(QStringLiteral("CREATE TEMP TABLE kv_split_gone (ID INTEGER PRIMARY KEY)"));
        for (const QVariant &id : gone)
            copy.exec(QStringLiteral("INSERT OR IGNORE INTO temp.kv_split_gone (ID) VALUES (?)"), {id});
        QStringList named;
        if (has(kits))
            named << QStringLiteral("SELECT GID FROM 套件配置表 WHERE CID NOT IN (SELECT ID FROM temp.kv_split_gone)");
        for (const QString &plan : {QStringLiteral("计划项目表"), QStringLiteral("计划差额表")})
            if (has(plan))
                named << QStringLiteral("SELECT GID FROM %1").arg(quotedName(plan));
        if (!named.isEmpty()) {
            const QString keep = QStringLiteral("DELETE FROM temp.kv_split_gone WHERE ID IN (%1)").arg(named.join(QStringLiteral(" UNION ")));
            while (copy.execAffected(keep) > 0) {
            }
        }
        if (has(kits))
            copy.exec(QStringLiteral("DELETE FROM 套件配置表 WHERE CID IN (SELECT ID FROM temp.kv_split_gone)"));
        copy.exec(QStringLiteral("DELETE FROM 货品信息表 WHERE ID IN (SELECT ID FROM temp.kv_split_gone)"));
        copy.exec(QStringLiteral("DROP TABLE temp.kv_split_gone"));
    } catch (const DbError &e) {
        throw SplitCleanupError(e.number(), e.message());
    }
}

// The goods that have stock positions or cost layers.
QSet<qint64> stockedGoods(Database &db)
{
    QSet<qint64> ids;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID FROM 当前库存表 UNION SELECT ID FROM 库存序列表"));
    while (q.next())
        ids.insert(q.value(0).toLongLong());
    return ids;
}

// Runs a step that writes the new set. A file the disk or the folder refuses is the target the user
// chose: the failure names it, where the engine's words named the private file it was written under.
template<typename Step> void writingTarget(const QString &target, Step &&step)
{
    try {
        step();
    } catch (const SplitCleanupError &) {
        throw;
    } catch (const DbError &e) {
        if (e.number() != DbErr::CannotOpenFile && e.number() != DbErr::ReadOnly && e.number() != DbErr::General)
            throw;
        throw DbError(DbErr::CannotOpenFile, QStringLiteral("不能写入文件: ") + QDir::toNativeSeparators(target));
    }
}

} // namespace

QString BuildSplitCondition(const SplitChoice &choice)
{
    QStringList parts;
    if (!choice.categories.isEmpty())
        parts << QStringLiteral("(类别 IN (") + literalList(choice.categories) + QStringLiteral("))");
    if (!choice.codes.isEmpty())
        parts << QStringLiteral("(货品编码 IN (") + literalList(choice.codes) + QStringLiteral("))");
    if (!choice.conditions.isEmpty()) {
        QStringList each;
        for (const QString &c : choice.conditions)
            each << QLatin1Char('(') + c + QLatin1Char(')');
        parts << QLatin1Char('(') + each.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    const QString match = parts.join(QStringLiteral(" OR "));
    if (match.isEmpty())
        return {};
    return choice.reverse ? match : QStringLiteral("(NOT (") + match + QStringLiteral("))");
}

void SplitAccountSet(Database &db, const QString &chosenTarget, const QString &legacyCondition, bool keepGoods,
                     const SplitProgress &progress)
{
    // A target reached through a link is replaced where the link leads, as compaction replaces a set.
    const QString target = fileBehindLinks(chosenTarget);
    if (sameFile(target, db.path()))
        throw DbError(DbErr::InUse, QStringLiteral("对不起!拆分的目标不能是当前打开的帐套!"));
    // A set another program has open is never replaced under it.
    std::unique_ptr<AccountSetLock> targetLock;
    if (QFileInfo::exists(target)) {
        targetLock = AccountSetLock::exclusive(target);
        if (!targetLock)
            throw DbError(DbErr::InUse, setInUseText());
    }
    if (progress)
        progress(QStringLiteral("正在准备拆分帐套,"));

    // A consistent copy of the open set, taken while it stays open.
    TempPath copyFile(QFileInfo(target).absolutePath(), QStringLiteral("split"));
    writingTarget(target, [&] { db.exec(QStringLiteral("VACUUM INTO ?"), {copyFile.path()}); });
    QFile::setPermissions(copyFile.path(), QFile::ReadOwner | QFile::WriteOwner);
    {
        OpenOptions options = db.options();
        options.exclusive = true;
        options.readOnly = false;
        options.journal = JournalMode::Rollback;
        std::unique_ptr<Database> copy;
        writingTarget(target, [&] { copy = Database::open(copyFile.path(), options); });
        if (!legacyCondition.isEmpty()) {
            Transaction thinning(*copy);
            const QSet<qint64> stockedBefore = stockedGoods(*copy);
            const QString where = QStringLiteral(" WHERE ") + legacyCondition;
            const QStringList views{RegisterQueryName(0), RegisterQueryName(1), RegisterQueryName(2),
                                    RegisterQueryName(3), kStockQuantityQuery, kLayerQuery};
            for (const QString &view : views) {
                const QString base = copy->viewBaseTable(view);
                if (base.isEmpty())
                    throw SplitCleanupError(DbErr::InputNotFound, QStringLiteral("在此集合中找不到项目: [%1]").arg(view));
                deleteMatching(*copy, base, QStringLiteral("SELECT [_RowKey] FROM [") + view + QLatin1Char(']') + where,
                               QStringLiteral("rowid"), view, progress);
            }
            deleteMatching(*copy, QStringLiteral("盘库记录表"),
                           QStringLiteral("SELECT 盘库记录表.ID FROM 盘库记录表 INNER JOIN 货品信息表 "
                                          "ON 盘库记录表.Goods_ID = 货品信息表.ID") + where,
                           QStringLiteral("ID"), QStringLiteral("盘库记录表"), progress);
            if (!keepGoods)
                deleteGoods(*copy, where, progress);
            // A goods item kept without any of its stock or layers holds no stock value, as one
            // whose stock was all issued: the value it had would otherwise be added to its next
            // delivery, and its average price and every cost taken from it would be wrong.
            // This write thins the copy as the deletions do, and fails the split as they do.
            const QSet<qint64> stockedAfter = stockedGoods(*copy);
            try {
                for (const qint64 id : stockedBefore)
                    if (!stockedAfter.contains(id))
                        copy->exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额 = 0 WHERE ID = ? AND 库存总额 <> 0"), {id});
            } catch (const DbError &e) {
                throw SplitCleanupError(e.number(), e.message());
            }
            thinning.commit();
        }
        writingTarget(target, [&] { copy->exec(QStringLiteral("VACUUM")); });
        const QString check = copy->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (check != QLatin1String("ok"))
            throw DbError(DbErr::Damaged, QStringLiteral("拆分生成的帐套未通过完整性检查: ") + check);
    }
    // The new set takes the target's name only once the disk holds it: a copy the disk refused would
    // otherwise be reported as split and lost at the next power cut.
    if (!syncFile(copyFile.path()))
        throw DbError(DbErr::CannotOpenFile, QStringLiteral("不能把新的数据库文件写入磁盘."));

    // The old target's journals belong to the old file: they go before the new file takes its name.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    if (std::rename(QFile::encodeName(copyFile.path()).constData(), QFile::encodeName(target).constData()) != 0)
        throw DbError(DbErr::CannotOpenFile, QStringLiteral("不能写入文件: ") + target);
    copyFile.keep();
    syncFolder(QFileInfo(target).absolutePath());
}

} // namespace kv

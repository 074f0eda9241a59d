#include "options/ApplyFieldChanges.h"

#include "core/GoodsTable.h"
#include "core/SchemaViews.h"
#include "core/SysValues.h"
#include "core/TableRows.h"
#include "core/ViewSql.h"
#include "core/WorkingSettings.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/UserService.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace kv {

namespace {

// The widest text field, in bytes.
constexpr int kMaxTextWidth = 255;

// Raised by a question answered No: the Apply ends as cancelled.
struct Cancelled {};

// The fields whose stored values identify a row: they may not lose any of them to a narrower width.
bool isKeyField(const QString &table, const QString &field)
{
    if (table == QStringLiteral("货品信息表") && field == QStringLiteral("货品编码"))
        return true;
    const int kind = RecordKindOfTable(table);
    static const QStringList numbers{QStringLiteral("入库单号"), QStringLiteral("出库单号"),
                                     QStringLiteral("调拨单号"), QStringLiteral("处理单号")};
    return kind >= 0 && field == numbers.at(kind);
}

// The width a field of a type takes; for text its size.
int widthOf(int type, int size)
{
    return SizeFromText(SizeTextOf(type, size));
}

// The user-field definitions of the four record kinds with their default goods columns following
// the goods columns this Apply renames or deletes: a definition naming a goods column that is gone
// would make every goods lookup of that kind's entry window fail.
QStringList followGoodsColumns(const QStringList &definitions, const FieldEdits &edits)
{
    QHash<QString, QString> renamed;   // old name, case-folded: the new name, empty when deleted
    for (const FieldEdit &e : edits)
        if (e.position >= 0 && !e.hidden && (e.deleted || e.name != e.oldName))
            renamed.insert(e.oldName.toCaseFolded(), e.deleted ? QString() : e.name);
    QStringList result;
    for (const QString &definition : definitions) {
        if (renamed.isEmpty() || definition.isEmpty()) {
            result << definition;
            continue;
        }
        QStringList items = definition.split(QLatin1Char(';'));
        for (QString &item : items) {
            QStringList parts = item.split(QLatin1Char(','));
            if (parts.size() < 2 || parts.at(1).isEmpty())
                continue;
            const auto it = renamed.constFind(parts.at(1).toCaseFolded());
            if (it == renamed.constEnd())
                continue;
            parts[1] = *it;
            item = parts.join(QLatin1Char(','));
        }
        result << items.join(QLatin1Char(';'));
    }
    return result;
}

// The definition built from the edits, with the items of the stored definition whose fields the
// edits never knew (another workstation added them since the list was read) and the table still has:
// they keep their place in the entry window and the register query.
QString keepFieldsAddedElsewhere(const QString &definition, const QString &stored, const FieldEdits &edits,
                                 const QList<FieldDef> &columns)
{
    const auto named = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    QStringList items = definition.isEmpty() ? QStringList() : definition.split(QLatin1Char(';'));
    for (const QString &item : stored.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = item.section(QLatin1Char(','), 0, 0);
        const bool known = std::any_of(edits.cbegin(), edits.cend(), [&](const FieldEdit &e) {
            return named(e.oldName, name) || named(e.name, name);
        });
        const bool kept = std::any_of(columns.cbegin(), columns.cend(), [&](const FieldDef &f) { return named(f.name, name); });
        if (!known && kept)
            items << item;
    }
    return items.join(QLatin1Char(';'));
}

// The columns the main views keep for a record table's user fields follow the fields this Apply
// renames or deletes: a column set naming a field by its old name shows nothing for it, so the
// renamed field would drop out of the view with the width and place the user gave it. The sets of
// the kind's record views and bill are meant (for stock-outs also the profit view, which lists their
// user fields); a column of another kind with the same name belongs to another field and stays. Names
// are matched all at once, so a name that one field gives up and another takes in the same Apply
// leaves each column with its own field.
void followColumnSets(Database &db, int kind, const FieldEdits &edits)
{
    QHash<QString, QString> renamed;   // old name, case-folded: the new name, empty when deleted
    for (const FieldEdit &e : edits)
        if (e.position >= 0 && !e.hidden && !e.isProtected && (e.deleted || e.name != e.oldName))
            renamed.insert(e.oldName.toCaseFolded(), e.deleted ? QString() : e.name);
    if (renamed.isEmpty())
        return;
    static const QStringList words{QStringLiteral("In"), QStringLiteral("Out"), QStringLiteral("Move"), QStringLiteral("Dump")};
    // The record view's sets and the bill's (whose columns come from the same register).
    QVariantList sets{words.at(kind) + QStringLiteral("Item"), words.at(kind).left(1) + QStringLiteral("TabItem")};
    if (kind == 1)
        sets << QStringLiteral("GainItem");
    QStringList marks;
    for (int i = 0; i < sets.size(); ++i)
        marks << QStringLiteral("?");
    const QString inSets = QStringLiteral("\"ID\" IN (SELECT \"ID\" FROM \"系统信息表\" WHERE \"Type\"='Item' AND \"Value\" IN (%1))")
                               .arg(marks.join(QLatin1Char(',')));
    QList<QPair<qint64, QString>> changes;   // row, its new caption (empty: the row goes)
    {
        QSqlQuery rows = db.exec(QStringLiteral("SELECT rowid, \"主题\" FROM \"项目信息表\" WHERE ") + inSets, sets);
        while (rows.next()) {
            const auto it = renamed.constFind(rows.value(1).toString().toCaseFolded());
            if (it != renamed.constEnd())
                changes.append({rows.value(0).toLongLong(), *it});
        }
    }
    for (const auto &[row, caption] : changes) {
        if (caption.isEmpty())
            db.exec(QStringLiteral("DELETE FROM \"项目信息表\" WHERE rowid=?"), {row});
        else
            db.exec(QStringLiteral("UPDATE \"项目信息表\" SET \"主题\"=? WHERE rowid=?"), {caption, row});
    }
}

struct Plan
{
    QList<FieldDef> after;
    QStringList sources;
    bool rebuild = false;               // a field is renamed, retyped or deleted
    QList<FieldDef> added;              // appended in place when nothing is rebuilt
    QList<FieldDef> ruleChanges;        // Required / AllowZeroLength of kept fields
    QList<QPair<QString, QString>> conversions;   // new field name, its conversion expression
    QList<const FieldEdit *> convertedEdits;
    bool deletesFields = false;
};

Plan makePlan(Database &db, const CustomTableInfo &info, const FieldEdits &edits)
{
    Plan plan;
    QList<FieldDef> current = db.fields(info.tableName);
    QList<bool> used(current.size(), false);
    const auto find = [&current](const QString &name) {
        for (int i = 0; i < current.size(); ++i)
            if (current.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    for (const FieldEdit &e : edits) {
        // A text width the engine cannot keep is refused here, before anything is asked or changed,
        // rather than turned into another width.
        if (!e.hidden && !e.deleted && e.type == 10 && (e.size < 1 || e.size > kMaxTextWidth))
            throw DbError(DbErr::General, QStringLiteral("字段[%1]的宽度 %2 无效:文本型字段的宽度应在 1 到 %3 之间。")
                                              .arg(e.name, QString::number(e.size), QString::number(kMaxTextWidth)));
        if (e.position < 0) {
            if (e.deleted)
                continue;
            FieldDef f;
            f.name = e.name;
            f.type = FieldType(e.type);
            f.size = IsListedFieldType(e.type) ? widthOf(e.type, e.size) : e.size;
            f.required = e.required;
            f.allowZeroLength = e.allowEmpty;
            plan.after << f;
            plan.sources << QString();
            plan.added << f;
            continue;
        }
        const int at = find(e.oldName);
        if (at < 0)
            throw DbError(DbErr::ItemNotFound, QStringLiteral("表 '%1' 中找不到字段 '%2'。").arg(info.tableName, e.oldName));
        used[at] = true;
        const FieldDef &old = current.at(at);
        const QString oldColumn = quotedName(old.name);
        if (e.hidden) {
            plan.after << old;
            plan.sources << oldColumn;
            continue;
        }
        const bool renamed = old.name != e.name;
        const bool retypable = IsListedFieldType(e.type);
        const int newSize = retypable ? widthOf(e.type, e.size) : old.size;
        const bool retyped = retypable && (int(old.type) != e.type || (e.type == 10 && old.size != newSize));
        if (e.isProtected && (e.deleted || renamed || int(old.type) != e.type))
            throw DbError(DbErr::General, QStringLiteral("字段[%1]是基本字段,不能删除、更名或改变类型。").arg(old.name));
        if (e.deleted) {
            plan.rebuild = true;
            plan.deletesFields = true;
            continue;
        }
        FieldDef f = old;
        f.name = e.name;
        f.required = e.required;
        f.allowZeroLength = e.allowEmpty;
        if (retyped) {
            f.type = FieldType(e.type);
            f.size = newSize;
            f.defaultValue = {};
            plan.after << f;
            plan.rebuild = true;
            // A text only made wider keeps every value as it is: copied without conversion.
            if (old.type == FieldType::Text && e.type == 10 && newSize >= old.size) {
                plan.sources << oldColumn;
                continue;
            }
            const QString expression = QStringLiteral("kvconvert(%1, %2, %3)")
                                           .arg(oldColumn, QString::number(e.type), QString::number(newSize));
            plan.sources << expression;
            plan.conversions.append({old.name, expression});
            plan.convertedEdits << &e;
        } else {
            plan.after << f;
            plan.sources << oldColumn;
            plan.rebuild = plan.rebuild || renamed;
            if (f.required != old.required || f.allowZeroLength != old.allowZeroLength)
                plan.ruleChanges << f;
        }
    }
    // A column the list did not know (made since it was read) stays as it is, after the others.
    for (int i = 0; i < current.size(); ++i) {
        if (!used.at(i)) {
            plan.after.insert(i <= plan.after.size() ? i : plan.after.size(), current.at(i));
            plan.sources.insert(i <= plan.sources.size() ? i : plan.sources.size(), quotedName(current.at(i).name));
        }
    }
    return plan;
}

// Asks the questions of the retyped fields before anything changes: a narrower width, a key field
// that would lose stored text (refused), values that cannot be converted.
void checkConversions(Database &db, UserService &ui, const CustomTableInfo &info, const Plan &plan)
{
    const QList<FieldDef> current = db.fields(info.tableName);
    const QString table = quotedName(info.tableName);
    for (int i = 0; i < plan.conversions.size(); ++i) {
        const FieldEdit &e = *plan.convertedEdits.at(i);
        FieldDef old;
        for (const FieldDef &f : current)
            if (f.name.compare(e.oldName, Qt::CaseInsensitive) == 0)
                old = f;
        const int oldWidth = widthOf(int(old.type), old.size);
        const int newWidth = widthOf(e.type, e.size);
        const QString column = quotedName(old.name);
        if (e.type == 10 && isKeyField(info.tableName, old.name)) {
            const int longest = db.scalar(QStringLiteral("SELECT coalesce(max(gbklen(CAST(%1 AS TEXT))), 0) FROM %2")
                                              .arg(column, table)).toInt();
            if (longest > newWidth)
                throw DbError(DbErr::ValueTooLong,
                              QStringLiteral("字段[%1]中最长的值有 %2 个字节,宽度不能小于它(新宽度 %3)。")
                                  .arg(old.name, QString::number(longest), QString::number(newWidth)));
        }
        if (oldWidth > newWidth) {
            if (!ui.askYesNo(QStringLiteral("您新定义的字段宽度比原来的小,已有数据的超长部分将被截除.\n继续吗?[%1]").arg(e.name)))
                throw Cancelled{};
        }
        // Values that become Null, or text that is cut, are lost: say how many before committing.
        QString lostWhen = QStringLiteral("%1 IS NOT NULL AND (%2 IS NULL").arg(column, plan.conversions.at(i).second);
        if (e.type == 10)
            lostWhen += QStringLiteral(" OR gbklen(CAST(%1 AS TEXT)) > %2").arg(column, QString::number(newWidth));
        lostWhen += QLatin1Char(')');
        const qint64 lost = db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, lostWhen)).toLongLong();
        if (lost > 0
            && !ui.askYesNo(QStringLiteral("字段[%1]有 %2 行的值不能完整转换为新的类型或宽度,这些值将丢失或被截短。\n继续吗?")
                                .arg(e.name, QString::number(lost))))
            throw Cancelled{};
    }
}

} // namespace

ApplyOutcome ApplyFieldChanges(Database &db, UserService &ui, WorkingSettings &settings,
                               const CustomTableInfo &info, const FieldEdits &edits)
{
    if (info.tableName.isEmpty())
        return ApplyOutcome::NotAsked;
    bool deletes = false;
    for (const FieldEdit &e : edits)
        deletes = deletes || (e.deleted && e.position >= 0 && !e.hidden);
    // Deleting fields loses their data: then No is the default answer.
    if (!ui.askYesNo(kApplyQuestion, deletes))
        return ApplyOutcome::Declined;

    const int kind = RecordKindOfTable(info.tableName);
    while (settings.ActionEXDefs.size() < 4)
        settings.ActionEXDefs.append(QString());
    const QStringList formerDefinitions = settings.ActionEXDefs;
    ui.setWaitCursor(true);
    try {
        const Plan plan = makePlan(db, info, edits);
        for (const FieldDef &f : plan.added)
            if (const QString reason = InvalidNameReason(f.name); !reason.isEmpty())
                throw DbError(DbErr::General, reason);
        for (const FieldEdit &e : edits)
            if (!e.hidden && !e.deleted && e.name != e.oldName)
                if (const QString reason = InvalidNameReason(e.name); !reason.isEmpty())
                    throw DbError(DbErr::General, reason);
        // A field another tool named with a semicolon or a comma cannot be carried by the record
        // kind's definition, whose items and parts those two divide: read back, its name would fall
        // apart into names of fields that are not there, and every Apply on the table would fail on
        // one of them. It is named with the window's own word, so it can be renamed here.
        if (kind >= 0)
            for (const FieldEdit &e : edits)
                if (!e.hidden && !e.isProtected && !e.deleted
                    && (e.name.contains(QLatin1Char(';')) || e.name.contains(QLatin1Char(','))))
                    throw DbError(DbErr::General, QStringLiteral("名称[%1]中不能有分号(;)或逗号(,)。").arg(e.name));
        ui.setWaitCursor(false);
        checkConversions(db, ui, info, plan);
        ui.setWaitCursor(true);

        Transaction transaction(db);
        if (kind >= 0) {
            // The register query names the user fields; without them it survives the rebuild, and is
            // made again below with the new definition.
            WorkingSettings bare = settings;
            bare.ActionEXDefs[kind].clear();
            RebuildRegisterQueries(kind, db, bare);
        }
        if (plan.rebuild) {
            db.restructureTable(info.tableName, plan.after, plan.sources);
        } else {
            for (const FieldDef &f : plan.ruleChanges)
                db.alterField(info.tableName, f);
            for (const FieldDef &f : plan.added)
                db.addField(info.tableName, f);
        }
        if (kind >= 0) {
            const QString key = QStringLiteral("ActionEX") + QString::number(kind);
            const QString definition = keepFieldsAddedElsewhere(DefinitionString(edits), GetSysValue(key, QString(), db, ui),
                                                                edits, db.fields(info.tableName));
            // A definition that cannot be stored fails the whole Apply: the table and its
            // definition never disagree.
            if (!SetSysValue(key, definition, db, ui))
                throw DbError(DbErr::General, QStringLiteral("无法保存用户字段定义 %1。").arg(key));
            settings.ActionEXDefs[kind] = definition;
            RebuildRegisterQueries(kind, db, settings);
            followColumnSets(db, kind, edits);
        }
        if (info.tableName.compare(kGoodsTable, Qt::CaseInsensitive) == 0) {
            const QStringList followed = followGoodsColumns(settings.ActionEXDefs.mid(0, 4), edits);
            for (int k = 0; k < followed.size(); ++k) {
                if (followed.at(k) == settings.ActionEXDefs.at(k))
                    continue;
                const QString key = QStringLiteral("ActionEX") + QString::number(k);
                if (!SetSysValue(key, followed.at(k), db, ui))
                    throw DbError(DbErr::General, QStringLiteral("无法保存用户字段定义 %1。").arg(key));
                settings.ActionEXDefs[k] = followed.at(k);
            }
        }
        transaction.commit();
    } catch (const Cancelled &) {
        settings.ActionEXDefs = formerDefinitions;
        ui.setWaitCursor(false);
        ui.message(kApplyCancelled, MsgIcon::Warning);
        return ApplyOutcome::Cancelled;
    } catch (const DbError &e) {
        settings.ActionEXDefs = formerDefinitions;
        ui.setWaitCursor(false);
        if (e.number() == DbErr::RecordLocked || e.number() == DbErr::InUse)
            ui.message(QStringLiteral("要完成帐套定制,请暂时禁止其他用户使用本帐套!"), MsgIcon::Information);
        else
            ui.message(e.message(), MsgIcon::Warning);
        return ApplyOutcome::Failed;
    } catch (const std::exception &e) {
        settings.ActionEXDefs = formerDefinitions;
        ui.setWaitCursor(false);
        ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
        return ApplyOutcome::Failed;
    }
    ui.setWaitCursor(false);
    ui.refreshViews(3);
    return ApplyOutcome::Applied;
}

} // namespace kv

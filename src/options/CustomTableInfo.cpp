/*
 * Builds, for a table of the account set, the description that decides which of its fields are
 * listed, protected or hidden. Tables with a fixed descriptor copy it; for the others the lists
 * are derived from the field types, or from the ID field alone in a user table. Record tables also
 * get their stored scripts attached. An empty tableName is the one signal for "not listed",
 * whether the table is kept back on purpose or reading it failed, and LoadCustomTables filters on
 * it. The two matchers at the top interpret the semicolon lists the descriptor carries.
 */
#include "options/CustomTableInfo.h"

#include "core/Schema.h"
#include "core/SysValues.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/UserService.h"

#include <QRegularExpression>

namespace kv {

namespace {

// Holds plain UTF-16 literals that become strings only when the table matches; hidden and core
// turn into the two semicolon lists of CustomTableInfo.
struct BuiltInDescriptor
{
    const char16_t *table;
    const char16_t *hidden;
    const char16_t *core;
    bool mayAdd;
};

// The tables whose descriptor is fixed; the other built-in tables show their text fields only.
const BuiltInDescriptor kDescriptors[] = {
    {u"货品信息表", u"ID;*_ID;入库单价;出库单价;Complex;访问时间;内部单价;库存总额;默认货位;平均单价;增值税率;警戒库存",
     u"货品编码;类别;名称;型号;单位", true},
    {u"雇员信息表", u"Emp_ID;*Trans", u"姓名", true},
    {u"客户信息表", u"Cus_ID;Supplier;Customer;Relative", u"客户名称", true},
    {u"入库记录表", u"ID;经办人ID;Sup_ID;时间;BID", u"入库单号;数量;单价;总额;货位", true},
    {u"出库记录表", u"ID;经办人ID;Cus_ID;时间;增值税率(‰);备注;进货价;BID", u"出库单号;数量;单价;总额;货位", true},
    {u"调拨记录表", u"ID;经办人ID;时间;BID", u"调拨单号;数量;当前货位;目的货位", true},
    {u"处理记录表", u"M_ID;ID;经办人ID;Sup_ID;时间;DumpMode_ID;RalUnit_ID;RalRecs_ID;备注;BID",
     u"处理单号;数量;单价;总额;相关数量;货位;价值;相关价值;", true},
    {u"套件配置表", u"", u"", false},
    {u"计划项目表", u"", u"", false},
};

// Our own tables and those the program keeps to itself are never listed.
const QStringList kUnlisted{QStringLiteral("系统信息表"), QStringLiteral("项目信息表"), QStringLiteral("使用记录表"),
                            QStringLiteral("盘库索引表")};

bool isTextType(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Memo;
}

} // namespace

int RecordKindOfTable(const QString &table)
{
    // The position in kRecordTables is the kind itself, so reordering that list would attach the
    // scripts to other tables.
    return int(kRecordTables.indexOf(table));
}

bool MatchesHiddenList(const QString &field, const QString &hiddenList)
{
    for (const QString &entry : hiddenList.split(QLatin1Char(';'))) {
        // An empty list or a trailing semicolon yields an empty entry, which must not count as a
        // name.
        if (entry.isEmpty())
            continue;
        // The pieces around each star are escaped and joined by ".*", and the whole name has to
        // match: "*_ID" covers "Sup_ID" but neither "Sup_IDs" nor "Sup_id".
        if (entry.contains(QLatin1Char('*'))) {
            QStringList parts = entry.split(QLatin1Char('*'));
            for (QString &p : parts)
                p = QRegularExpression::escape(p);
            const QRegularExpression re(QRegularExpression::anchoredPattern(parts.join(QStringLiteral(".*"))));
            if (re.match(field).hasMatch())
                return true;
        } else if (entry.compare(field, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool MatchesCoreList(const QString &field, const QString &coreList)
{
    // There are no patterns here: a star in a core list would be an ordinary character.
    for (const QString &entry : coreList.split(QLatin1Char(';')))
        if (!entry.isEmpty() && entry.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

CustomTableInfo GetCustomInfo(Database &db, UserService &ui, const QString &table)
{
    CustomTableInfo info;
    try {
        const QStringList all = db.tables();
        const int position = int(all.indexOf(table));
        // The throw ends in the handler below, so an unknown table gives a warning and an empty
        // descriptor, not an exception for the caller.
        if (position < 0)
            throw DbError(DbErr::ObjectNotFound, QStringLiteral("找不到表 '%1'。").arg(table));
        // Returns before tableName is filled, which leaves the table out without any message.
        if (kUnlisted.contains(table))
            return info;
        info.position = position;
        info.tableName = table;
        info.displayName = table;
        bool fixed = false;
        for (const BuiltInDescriptor &d : kDescriptors) {
            if (table == QString::fromUtf16(d.table)) {
                info.hiddenFields = QString::fromUtf16(d.hidden);
                info.coreFields = QString::fromUtf16(d.core);
                info.fieldsMayBeAdded = d.mayAdd;
                fixed = true;
            }
        }
        // A table without a fixed entry is shown with 记录 replaced by 登记. Of a built-in one the
        // text fields are listed but protected and the rest hidden; of a user table only ID is
        // protected and nothing is hidden.
        if (!fixed) {
            info.displayName.replace(QStringLiteral("记录"), QStringLiteral("登记"));
            QStringList core, hidden;
            const bool builtIn = IsBuiltInTable(table);
            for (const FieldDef &f : db.fields(table)) {
                if (builtIn)
                    (isTextType(f.type) ? core : hidden) << f.name;
                else if (f.name == QLatin1String("ID"))
                    core << f.name;
            }
            info.coreFields = core.join(QLatin1Char(';'));
            info.hiddenFields = hidden.join(QLatin1Char(';'));
            info.userTable = !builtIn;
            info.fieldsMayBeAdded = !builtIn;
        }
        const int kind = RecordKindOfTable(table);
        if (kind >= 0) {
            info.documentTable = true;
            info.scripted = true;
            const QString stored = GetSysValue(QStringLiteral("ActScript") + QString::number(kind), QString(), db, ui);
            // An empty setting is not split, because that would give a list with one empty item
            // instead of no scripts.
            if (!stored.isEmpty())
                info.scripts = stored.split(QChar(0));
        }
    } catch (const std::exception &e) {
        ui.message(QString::fromUtf8(e.what()), MsgIcon::Warning);
        return {};
    }
    return info;
}

CustomTables LoadCustomTables(Database &db, UserService &ui)
{
    CustomTables tables;
    for (const QString &name : db.tables()) {
        // A table that cannot be read shows its own warning and is skipped, so the remaining
        // tables are still listed.
        CustomTableInfo info = GetCustomInfo(db, ui, name);
        if (!info.tableName.isEmpty())
            tables.append(info);
    }
    return tables;
}

} // namespace kv

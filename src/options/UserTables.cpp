#include "options/UserTables.h"

#include "core/Schema.h"
#include "options/FieldEdits.h"
#include "platform/Database.h"
#include "platform/DbError.h"

namespace kv {

void CreateUserTable(Database &db, const QString &name)
{
    if (const QString reason = InvalidNameReason(name); !reason.isEmpty())
        throw DbError(DbErr::General, reason);
    // An index another tool left under the name takes it as a table would: the engine keeps tables
    // and indexes under one set of names, and would refuse the table only in words of its own.
    const bool indexNamed =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND lower(name) = lower(?)"), {name})
            .toInt()
        > 0;
    if (db.tableExists(name) || db.viewExists(name) || indexNamed || IsBuiltInTable(name))
        throw DbError(DbErr::TableExists, QStringLiteral("对不起!名为[%1]的数据表或查询已经存在!").arg(name));
    db.createTable(name, {FieldDef::longAuto(QStringLiteral("ID"))});
}

void DropUserTable(Database &db, const QString &name)
{
    if (IsBuiltInTable(name))
        throw DbError(DbErr::General, QStringLiteral("数据表[%1]是系统的基本表,不能删除。").arg(name));
    db.dropTable(name);
}

} // namespace kv

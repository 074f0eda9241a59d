/*
 * Stores one setting by deleting the rows of its key and inserting a single new one with No 0.
 */
#include "posting/SysValues.h"

#include "platform/Database.h"
#include "posting/PostingState.h"

namespace kv {

void storeSysValue(PostingContext &ctx, const QString &key, const QString &value)
{
    ctx.db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type=?"), {key});
    ctx.db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value) VALUES (?, 0, ?)"), {key, value});
}

} // namespace kv

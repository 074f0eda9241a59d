#pragma once
// Carries the pending field edits of one table into the account set in one transaction: new, renamed,
// retyped, narrowed and deleted fields with their Required and AllowZeroLength rules; for a record
// table also its user-field definition string ("ActionEX" + kind), the program-wide copy of it and
// the register query of the kind. The table is made again once (new table, copy, drop, rename) with
// its indexes, triggers, metadata and the views over it; a field only added is appended in place.
// Any failure, or No to a question, rolls everything back: table, data, setting and in-memory
// definition stay as they were.
#include "options/CustomTableInfo.h"
#include "options/FieldEdits.h"

namespace kv {

class Database;
class UserService;
struct WorkingSettings;

enum class ApplyOutcome {
    Applied,      // committed; the views are asked to reload
    NotAsked,     // no table chosen
    Declined,     // No to the confirmation: nothing done, nothing said
    Cancelled,    // No to a width or data-loss question: rolled back, the user told so
    Failed,       // an error, shown: rolled back
};

inline const QString kApplyQuestion = QStringLiteral("您确实要保存对数据库所做的修改吗?");
inline const QString kApplyCancelled = QStringLiteral("操作进程被用户取消!原数据库定义安全恢复.");

// settings.ActionEXDefs[kind] is replaced when a record table's definition is stored, and restored
// when the Apply fails after that.
ApplyOutcome ApplyFieldChanges(Database &db, UserService &ui, WorkingSettings &settings,
                               const CustomTableInfo &info, const FieldEdits &edits);

} // namespace kv

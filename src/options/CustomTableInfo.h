#pragma once
// How the customization window sees each table of the account set: whether it is listed and under
// which name, which fields it hides or protects, whether fields may be added, whether it is one of
// the four record tables (user-field definitions and document scripts) and whether it is a user
// table that may be dropped.
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class Database;
class UserService;

struct CustomTableInfo
{
    int position = -1;          // in the table list when built; the table is always found by name
    QString tableName;          // empty: the table is not listed
    QString displayName;
    QString coreFields;         // ";"-separated: listed but protected
    QString hiddenFields;       // ";"-separated names and "*" patterns: not listed
    bool fieldsMayBeAdded = false;
    bool documentTable = false;
    bool scripted = false;
    bool userTable = false;
    QStringList scripts;        // "header:=body" items of the kind, in stored order
};
using CustomTables = QList<CustomTableInfo>;

// The four record tables in kind order (入库 0, 出库 1, 调拨 2, 处理 3).
inline const QStringList kRecordTables{QStringLiteral("入库记录表"), QStringLiteral("出库记录表"),
                                       QStringLiteral("调拨记录表"), QStringLiteral("处理记录表")};
// The kind digit of a record table (exact name), -1 for any other table.
int RecordKindOfTable(const QString &table);

// The descriptor of the named table (exact name). A failure is shown with the warning icon and gives
// an empty descriptor, so the table is not listed.
CustomTableInfo GetCustomInfo(Database &db, UserService &ui, const QString &table);
// The descriptors of every listed table, in the order of the account set's table list.
CustomTables LoadCustomTables(Database &db, UserService &ui);

// Whether a field name is in a hidden list (an entry with "*" is a pattern matched with case, any
// other entry is compared without case) or in a core list (compared without case).
bool MatchesHiddenList(const QString &field, const QString &hiddenList);
bool MatchesCoreList(const QString &field, const QString &coreList);

} // namespace kv

#pragma once
// The dictionary of the tables a user may browse, query, import into, split or merge: for a table, the
// name it is shown under, a SELECT that shows it with its references resolved to readable columns,
// the columns that make a row meaningful, its unique keys, the lookups that turn a shown name back
// into a key, and its quantity column. Also the list of the user tables of the account set.
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class Database;
class UserService;
struct WorkingSettings;

// One lookup relation: the shown column Caption holds RelField of RelTable, whose key RelKey the
// SELECT carries in the column Alias.
struct TableRelation
{
    bool Enabled = false;
    QString Caption;
    qint32 ResolvedKey = 0;     // kept by the importer
    QString RelTable;
    QString RelField;
    QString RelKey;
    QString Alias;
    qint32 LookupIndex = 0;     // kept by the importer
};

// A table's descriptor; every field empty for a table without one. The old lists were numbered from
// 1: entry n is at index n - 1 here.
struct TableInfo
{
    QString TableName;
    QString ViewName;
    QString SelectSql;          // a complete SELECT (old dialect) ending in ";"
    QString CoreColumns;        // ";"-separated
    QStringList UniqueKeys;     // each one key, its columns ";"-separated
    QList<TableRelation> Relations;
    QString QuantityField;
};

// The descriptor of tableName: built-in names match exactly, user tables of `current` without regard
// to case. The SELECT of master and user tables is built from the columns of `source` (another
// account set being imported or merged), or of `current` when source is null. With nameOnly only
// TableName and ViewName are filled. Non-empty criteria become the SELECT's WHERE clause. A database
// error is shown (warning icon) and what was filled so far is returned.
TableInfo GetTableInfo(const QString &tableName, bool nameOnly, Database *source, const QString &criteria,
                       Database &current, const WorkingSettings &settings, UserService &ui);

// The user tables of db (neither built-in, in any letter case, nor objects of the system), in the
// order of its table definitions. A failure is shown (warning icon, title "获取扩展表") and gives an
// empty list.
QStringList GetExtendTables(Database &db, UserService &ui);

} // namespace kv

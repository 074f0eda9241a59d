#pragma once
// The layout of an account set: the seventeen built-in tables with their columns in order, their
// unique keys and indexes, the names of the saved queries and the current format version. Other code
// reads these definitions instead of repeating table and column names.
#include "platform/Database.h"
#include "platform/FieldDef.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// The built-in tables and the saved queries the program knows by name, each as one ";"-separated text.
inline const QString kBuiltInTables = QStringLiteral(
    "入库记录表;出库记录表;调拨记录表;处理记录表;当前库存表;库存序列表;系统信息表;货品信息表;雇员信息表;"
    "客户信息表;盘库记录表;盘库索引表;使用记录表;项目信息表;套件配置表;计划项目表;计划差额表");
inline const QString kBuiltInQueries = QStringLiteral(
    "出库登记表;处理登记表;调拨登记表;库存数量表;零库存清单;入库登记表;登录记录表;"
    "盘库登记表;盘库盈亏表;入库序列表;利润核算表");

// The format version this program writes and works with in full.
inline const QString kCurrentFormatVersion = QStringLiteral("1.3.6");

inline const QString kSysTable = QStringLiteral("系统信息表");
// The 系统信息表 row every writer edits to hold the writer lock.
constexpr int kLockRowId = 1;
// The built-in senior administrator's row in 系统信息表.
constexpr int kSeniorAdminId = 13;

struct TableSchema
{
    QString name;
    QList<FieldDef> fields;     // in column order
    QList<IndexDef> indexes;
};

// Every built-in table, in the order of kBuiltInTables.
const QList<TableSchema> &BuiltInTableSchemas();
// One built-in table by name (compared without regard to letter case); nullptr when not built in.
const TableSchema *BuiltInTableSchema(const QString &name);
// True when name is a built-in table, compared without regard to letter case.
bool IsBuiltInTable(const QString &name);

// Creates every built-in table with its indexes. Raises DbError.
void CreateBuiltInTables(Database &db);

} // namespace kv

#pragma once
// The statements the program runs on 系统信息表: settings, accounts and their rights, processing
// modes, column sets and the lock row. Each row is (ID, Type, No, Value, Demo); every reader and
// writer of the table goes through here. Values are bound.
#include "core/Schema.h"
#include "core/TableRows.h"

namespace kv {

// Statements on 系统信息表 by column conditions.
inline TableRows sysInfoRows(Database &db) { return TableRows(db, kSysTable); }

// Flips No of the lock row (kLockRowId): the first write of a writer's transaction, which makes every
// other writer wait for it. Returns the rows changed (1, or 0 when the row is missing).
int flipLockRow(Database &db);
// Sets Demo of the row with that ID and Type to markedDemo when the row's No is not 0 (a locked
// account), else to demo. Returns the rows changed.
int setDemoByLock(Database &db, const QVariant &id, const QString &type, const QString &markedDemo,
                  const QString &demo);
// The groups of a user: Value of the "GRelation" rows whose No is the user, in numeric order.
QSqlQuery groupsOfUser(Database &db, const QVariant &userId);
// The statement of a list of one Type: Value and ID of its rows, in the order they were stored.
Statement valuesOfTypeStatement(const QString &type);

// The ID of the first column set (Type 'Item') of a layout and view item. Raises DbError(3021) when
// there is none.
int ColumnSetID(Database &db, const QString &layout, const QString &item);

} // namespace kv

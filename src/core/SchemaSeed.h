#pragma once
// The rows a new account set starts with: in 系统信息表 the format version, the writer-lock row, the
// built-in senior administrator, the built-in processing modes of the stock check, the kinds of rows
// that emptying an account set removes and the column sets of every view and bill (with their columns
// in 项目信息表).
#include "platform/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// The built-in senior administrator's account name.
inline const QString kSeniorAdminName = QStringLiteral("系统管理员");

// One column set: the item name ("InItem", …), the layout ("Normal", …) and its columns in order.
struct ColumnSetSeed
{
    QString item;
    QString layout;
    QStringList columns;
};

// Every column set a new account set holds: the nine view items under each of the six layouts, and
// the four bill items under "Normal".
QList<ColumnSetSeed> ColumnSetSeeds();

// Writes the initial rows into a new account set's empty 系统信息表 and 项目信息表. Raises DbError.
void SeedSystemRows(Database &db);

} // namespace kv

#pragma once
// What another account set file holds, read without disturbing it.
#include "platform/Database.h"

#include <QSqlQuery>
#include <QStringList>

namespace kv::test {

// The first column of a query on the set at path, opened read-only, as texts in row order.
inline QStringList columnIn(const QString &path, const QString &password, const QString &sql)
{
    OpenOptions options;
    options.password = password;
    options.readOnly = true;
    std::unique_ptr<Database> set = Database::open(path, options);
    QSqlQuery rows = set->exec(sql);
    QStringList values;
    while (rows.next())
        values << rows.value(0).toString();
    return values;
}

// The goods codes of the set at path, sorted.
inline QStringList goodsCodesIn(const QString &path, const QString &password)
{
    return columnIn(path, password, QStringLiteral("SELECT 货品编码 FROM 货品信息表 ORDER BY 货品编码"));
}

} // namespace kv::test

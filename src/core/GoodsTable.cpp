#include "core/GoodsTable.h"

namespace kv {

QSqlQuery goodsById(Database &db, qint64 id, const QStringList &columns)
{
    return goodsRows(db).select(columns, {{QStringLiteral("ID"), id}});
}

std::optional<QVariantList> goodsRowById(Database &db, qint64 id, const QStringList &columns)
{
    return goodsRows(db).firstRow(columns, {{QStringLiteral("ID"), id}});
}

QSqlQuery goodsByCode(Database &db, const QVariant &code, const QStringList &columns)
{
    return goodsRows(db).select(columns, {{QStringLiteral("货品编码"), code}}, {}, 1);
}

QSqlQuery goodsByDescription(Database &db, const QVariant &category, const QVariant &name, const QVariant &model,
                             const QStringList &columns)
{
    return goodsRows(db).select(columns,
                                {{QStringLiteral("类别"), category}, {QStringLiteral("名称"), name},
                                 {QStringLiteral("型号"), model}},
                                {}, 1);
}

std::optional<QVariantList> goodsRowByDescription(Database &db, const QVariant &category, const QVariant &name,
                                                  const QVariant &model, const QStringList &columns)
{
    return goodsRows(db).firstRow(columns, {{QStringLiteral("类别"), category}, {QStringLiteral("名称"), name},
                                            {QStringLiteral("型号"), model}});
}

bool goodsCodeTaken(Database &db, const QVariant &code)
{
    return goodsRows(db).count({{QStringLiteral("货品编码"), code}}) > 0;
}

int updateGoodsRow(Database &db, qint64 id, const ColumnValues &sets)
{
    return goodsRows(db).update(sets, {{QStringLiteral("ID"), id}});
}

qint64 insertGoodsRow(Database &db, const ColumnValues &values)
{
    return goodsRows(db).insert(values).toLongLong();
}

} // namespace kv

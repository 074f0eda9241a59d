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

namespace {

// A text left empty in an editor is stored as Null: an empty category, name or model names the
// goods whose field is empty either way, so that such a goods is found by the texts it shows.
ColumnMatch descriptionMatch(const QString &column, const QVariant &value)
{
    if (value.isNull() || value.toString().isEmpty())
        return {column, {}, ColumnMatch::Blank};
    return {column, value};
}

ColumnMatches descriptionMatches(const QVariant &category, const QVariant &name, const QVariant &model)
{
    return {descriptionMatch(QStringLiteral("类别"), category), descriptionMatch(QStringLiteral("名称"), name),
            descriptionMatch(QStringLiteral("型号"), model)};
}

} // namespace

QSqlQuery goodsByDescription(Database &db, const QVariant &category, const QVariant &name, const QVariant &model,
                             const QStringList &columns)
{
    return goodsRows(db).select(columns, descriptionMatches(category, name, model), {}, 1);
}

std::optional<QVariantList> goodsRowByDescription(Database &db, const QVariant &category, const QVariant &name,
                                                  const QVariant &model, const QStringList &columns)
{
    return goodsRows(db).firstRow(columns, descriptionMatches(category, name, model));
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

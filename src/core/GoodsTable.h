#pragma once
// The statements the program runs on 货品信息表 (the goods): every reader and writer of the table
// goes through here. Values are bound; column names come from the program, never from input.
#include "core/TableRows.h"

namespace kv {

inline const QString kGoodsTable = QStringLiteral("货品信息表");

// Statements on 货品信息表, for the readers and writers that need other shapes than those below.
inline TableRows goodsRows(Database &db) { return TableRows(db, kGoodsTable); }

// The columns of the goods item with that ID (no row when there is none).
QSqlQuery goodsById(Database &db, qint64 id, const QStringList &columns);
// The same as one row of values, read through a kept statement; none when there is no such item.
std::optional<QVariantList> goodsRowById(Database &db, qint64 id, const QStringList &columns);
// The columns of the first goods item with that code (compared as stored).
QSqlQuery goodsByCode(Database &db, const QVariant &code, const QStringList &columns);
// The columns of the first goods item with that category, name and model.
QSqlQuery goodsByDescription(Database &db, const QVariant &category, const QVariant &name, const QVariant &model,
                             const QStringList &columns);
// The same as one row of values, read through a kept statement; none when there is no such item.
std::optional<QVariantList> goodsRowByDescription(Database &db, const QVariant &category, const QVariant &name,
                                                  const QVariant &model, const QStringList &columns);
bool goodsCodeTaken(Database &db, const QVariant &code);
// Sets the columns of one goods item; returns the rows changed (0 when the ID is gone).
int updateGoodsRow(Database &db, qint64 id, const ColumnValues &sets);
// Adds a goods item; returns its ID.
qint64 insertGoodsRow(Database &db, const ColumnValues &values);

} // namespace kv

#pragma once
// The saved queries of an account set as SQLite views: the four register queries of the record
// tables, the profit query over stock-outs, the stock quantities, the cost layers, the goods without
// stock and the login records. The SQL of each is built here and nowhere else.
#include "platform/Database.h"

#include <QString>
#include <QStringList>

namespace kv {

// Record kinds 0 to 3 (入库, 出库, 调拨, 处理): the record table and its register query; empty outside 0..3.
QString RecordTableName(int kind);
QString RegisterQueryName(int kind);

inline const QString kProfitQuery = QStringLiteral("利润核算表");
inline const QString kStockQuantityQuery = QStringLiteral("库存数量表");
inline const QString kLayerQuery = QStringLiteral("入库序列表");
inline const QString kZeroStockQuery = QStringLiteral("零库存清单");
inline const QString kLoginQuery = QStringLiteral("登录记录表");

// The SELECT of the register query of kind 0..3 with the record table's user columns placed after
// the document number, and the out-party word ("领料" or "提货") naming 出库登记表's handler and
// partner columns. Empty for another kind.
QString RegisterQuerySql(int kind, const QStringList &userColumns = {},
                         const QString &outPartyWord = QStringLiteral("领料"));
// The SELECT of 利润核算表 with the user columns of 出库记录表 after 套件. Amounts come out rounded to
// four decimals (half to even), never as integer division.
QString ProfitQuerySql(const QStringList &userColumns = {});
QString StockQuantityQuerySql();
QString LayerQuerySql();
QString ZeroStockQuerySql();
QString LoginQuerySql();

// Creates the saved queries a new account set holds (every built-in query but the two that each
// stock check makes). The register and stock queries are writable through their base tables.
void CreateSavedQueries(Database &db);

} // namespace kv

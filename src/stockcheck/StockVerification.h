#pragma once
// The five consistency checks of the stock data: stock rows (当前库存表), cost layers (库存序列表) and
// the goods' totals (货品信息表.库存总额 and 平均单价) must agree for every goods item. Each check is one
// aggregate statement over the whole account set.
#include "platform/Currency.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

class Database;

// 1 layer quantity ≠ stock quantity, 2 stock rows without layers, 3 layers without stock rows,
// 4 layer value ≠ 库存总额, 5 平均单价 ≠ 库存总额 ÷ stock quantity (0 when the quantity is 0).
enum VerifyCheck { QuantityDifference = 1, ExtraStock, ExtraLayers, StockValue, AveragePrice };

// The description and the list columns ("caption;caption,1;…", ",1" right-aligned) of a check.
QString VerifyCheckDescription(int check);
QString VerifyCheckColumns(int check);

struct VerifyRow
{
    qint64 id = 0;
    QString code;      // 货品编码
    QString kind;      // 类别, 名称, 型号: empty for a missing value
    QString name;
    QString model;
    Currency average;  // check 5: the goods' 平均单价
    Currency figure;   // checks 1–3 the quantity found, 4 layer value − 库存总额, 5 平均单价 − expected price
};

// The statement of a check (fixed text, no input). Check 4 sums 库存序列表.总额, or 数量 × 单价 when the
// account set's layer table has no 总额 (layerTotalField false).
QString VerifyCheckSql(int check, bool layerTotalField);
// Runs the check and returns the goods that fail it. Raises DbError.
QList<VerifyRow> RunVerifyCheck(Database &db, int check);
// The goods code the goods item of that ID carries now; nothing when the item is gone. Raises DbError.
std::optional<QString> CurrentGoodsCode(Database &db, qint64 id);

} // namespace kv

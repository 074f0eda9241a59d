#pragma once
// The goods data adjustment of one goods item: its stock rows or its cost layers as the adjustment
// window shows and edits them, the goods record's average price and stock value, rows added by hand,
// and the three-way verification of quantity, value and average price. Every change is written
// straight into the account set, without the posting engine.
#include "platform/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace kv {

class Database;

// Tab 0 库存数量细目 (stock rows through the saved query 库存数量表, by 货位), tab 1 入库序列细目 (cost
// layers through 入库序列表, by 时标).
struct AdjustSource
{
    QString view;
    QString order;
    QString quantity;    // the field summed for the quantity total
    QString columnSet;   // StoreItem or SeriesItem
};
AdjustSource AdjustSourceOf(int tab);
// The statement of a tab's rows for one goods code (bound as the only parameter).
QString AdjustRowsSql(int tab);

// One column of the grid from the column set (template "Normal") of the tab.
struct AdjustColumn
{
    QString caption;      // 主题: caption and field
    int alignment = 0;    // 0 left, 1 right, 2 centre
    QString format;       // empty: none
    int widthTwips = 0;
};
// The shown columns of the tab's column set in their order, without 货品编码, 类别, 名称 and 型号 (the
// window shows one goods item). Raises DbError(3021) when the set's 'Item' row is missing.
QList<AdjustColumn> AdjustColumns(Database &db, int tab);

struct AdjustTotals
{
    Currency quantity;
    Currency amount;
};
// Tab 0: the stock quantity and quantity × 平均单价; tab 1: the layers' quantity and 入库总额.
AdjustTotals AdjustTotalsOf(Database &db, int tab, const QString &code);

struct GoodsRecord
{
    qint64 id = 0;
    QString description;   // 类别-名称-型号
    Currency averagePrice;
    Currency stockValue;
};
// The first goods item with that code; nothing when there is none.
std::optional<GoodsRecord> GoodsRecordOf(Database &db, const QString &code);

// Adds a stock row (tab 0: quantity 1 at "未知") or a cost layer (tab 1: quantity 1 at the average
// price, time stamp now) to the goods item. False, with nothing written, when the code has no goods.
bool AddAdjustRow(Database &db, int tab, const QString &code, const QDateTime &now);

// The values a row of the tab keeps for life: its goods item (ID) and its location (stock rows) or
// time stamp (layers). Postings change a row's quantity and leave these.
QStringList AdjustRowIdentity(int tab);
// Whether the tab's row under the key still holds the identity shown (the values of
// AdjustRowIdentity, in order). A stock row emptied or a layer consumed at another workstation may
// hand its key to a row of another goods item written since; that row is not the one shown.
bool AdjustRowStillShown(Database &db, int tab, const QVariant &key, const QVariantList &shown);

// Sets 平均单价 (box 0) or 库存总额 (box 1) of the goods item; answers the rows changed (0 when the
// item is gone). Raises DbError.
int SetGoodsAmount(Database &db, int box, qint64 goodsId, Currency amount);

// The three-way verification: layer quantity against stock quantity, layer amount against stock
// amount (quantity × average price), expected price (value ÷ quantity, 0 without stock) against the
// average price. The message to show, or nothing when the code has no goods. Writes nothing.
std::optional<QString> VerifyAdjustText(Database &db, const QString &code);

} // namespace kv

#pragma once
// The kit bill of materials 套件配置表 (CID, GID, Qty, Price and, while kit components may have
// locations of their own, Position): the kit a window shows, its component list, adding, cloning and
// clearing components, the totals that become the kit's default prices, the location list, and
// deleting a kit that no record or stock row names. Every value is bound as a parameter.
#include "platform/Currency.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

namespace kv {

class Database;

inline const QString kKitTable = QStringLiteral("套件配置表");

struct KitHeader
{
    qint64 id = 0;
    QString code;
    QString category;
    QString name;
    QString model;
};
// The goods record by 货品编码 when code (trimmed) is not empty, else by ID. Complex is not tested.
std::optional<KitHeader> findKit(Database &db, qint64 id, const QString &code);
// 类别, 名称 and 型号 joined by "-".
QString kitDescription(const KitHeader &kit);

// The components of a kit joined to their goods records: 货品编码, 类别, 名称, 型号, 数量, 单价 and,
// with multiPos, 默认货位; writable through 套件配置表 by the row key. One parameter: the kit's ID.
// A component whose goods record is gone is not listed.
QString kitComponentsSql(bool multiPos);

// The distinct locations of 当前库存表, in the order the database returns them.
QStringList kitPositions(Database &db);

// Whether the kit's goods record is still there: a component stored for a kit deleted meanwhile
// would belong to no kit any window shows, and would keep its goods from ever being deleted.
bool kitStillThere(Database &db, qint64 kitId);

enum class AddComponentResult { Added, AlreadyInKit, GoodsMissing, KitMissing };
// Adds goods goodsId to the kit with quantity 1, its 内部单价 as price (0 when that is empty) and,
// with multiPos, its 默认货位 as location ("待定" when it is empty or the price is). A kit deleted
// at another workstation since it was shown takes nothing (KitMissing).
AddComponentResult addKitComponent(Database &db, bool multiPos, qint64 kitId, qint64 goodsId);

// Whether the component row under the grid's row key is still the kit's row of the goods code
// shown. A component taken out at another workstation may hand its key to a row written since for
// another kit; that row is not the one shown.
bool kitComponentStillShown(Database &db, qint64 kitId, const QVariant &key, const QString &code);

// Deletes every component of the kit; the number of rows deleted.
int clearKit(Database &db, qint64 kitId);

// Copies the components of the source kit that the kit lacks; for one it has, replace(code) decides
// whether the source's quantity, price (and location) overwrite it. Rows copied before a failure stay.
// False, with nothing more written, once the kit is found deleted at another workstation (it may go
// while a question is open).
bool cloneKit(Database &db, bool multiPos, qint64 kitId, qint64 sourceId,
              const std::function<bool(const QString &componentCode)> &replace);

// The first of 入库记录表, 出库记录表, 调拨记录表, 处理记录表, 当前库存表 and 库存序列表 that names the
// goods ID, then of the tables that keep any goods row in the goods window (a plan's items, a stock
// check's lines); empty when none does. A lookup that fails raises its DbError.
QString kitReferringTable(Database &db, qint64 kitId);
// Deletes the kit's components and its goods record in one transaction. The references are looked up
// again inside it: a record another workstation posted after the caller's check keeps the kit, and
// the table that names it is returned (empty when the kit was deleted).
QString deleteKit(Database &db, qint64 kitId);

struct KitTotals
{
    int count = 0;
    double quantity = 0;   // sum of 数量
    double amount = 0;     // sum of 数量 × 单价
    // The same sums counted exactly, as plain decimal text (empty when too large to count): the
    // doubles lose the last decimals of a sum past fifteen digits.
    QString exactQuantity;
    QString exactAmount;
};
KitTotals kitTotals(Database &db, bool multiPos, qint64 kitId);
// The totals as the question shows them, numbers as plain decimal text.
QString kitTotalsText(const KitTotals &totals);
// Sets 入库单价 and 出库单价 of the kit's goods record to the amount rounded to four decimals. False
// when there is no such record any more (deleted at another workstation).
bool setKitPrices(Database &db, qint64 kitId, double amount);

// --- the new-kit dialog ---
// Distinct values of a goods field among kits, limited to a category (and a name) when given.
QStringList kitFieldValues(Database &db, const QString &field, const std::optional<QString> &category = {},
                           const std::optional<QString> &name = {});
struct NewKitFields
{
    QString code, category, name, model, unit, alertStock;
};
// Inserts the kit's goods record: the texts, the alert stock, Complex True and 0 in every other
// numeric field that is not a counter. An alert stock that is not a number raises 3464.
void insertNewKit(Database &db, const NewKitFields &fields);

} // namespace kv

#include "stockcheck/MergeItems.h"

#include "stockcheck/StockCheck.h"

#include "core/GoodsTable.h"
#include "core/SchemaHelpers.h"
#include "core/SysValues.h"
#include "core/TableRows.h"
#include "platform/Currency.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/Values.h"
#include "posting/PostDocument.h"

#include <QSqlQuery>
#include <QStringList>

namespace kv {

namespace {

struct MergeRefused
{
    QString text;
};

QVariantList keyList(const QList<qint64> &keys)
{
    QVariantList list;
    for (qint64 k : keys)
        list.append(k);
    return list;
}

// Points column `column` of every row of `table` that holds one of `others` at `target`.
void repoint(Database &db, const QString &table, const QString &column, qint64 target, const QList<qint64> &others)
{
    if (!db.tableExists(table))
        return;
    TableRows(db, table).update({{column, target}}, {{column, keyList(others), ColumnMatch::In}});
}

// The same for a table with a unique key over goods columns and other columns: a row that would take
// the key of another row is folded into it, its amounts added to that row's. `goodsColumns` hold goods
// IDs; `keyColumns` are the rest of the key; `sumColumns` the amounts added up. `priceColumn`, when
// given, is a unit price of the first sum column: the folded row takes the price that keeps the value
// of both rows, so a kit holding a goods item and its duplicate at two prices keeps its worth.
struct FoldedTable
{
    QString table;
    QStringList goodsColumns;
    QStringList keyColumns;
    QStringList sumColumns;
    QString priceColumn = {};
};

constexpr int kNumericOverflow = 3349;   // an amount column refuses a number beyond its range

DbError amountOverflow(const QString &column)
{
    return DbError(kNumericOverflow, QStringLiteral("数值字段溢出: [%1]").arg(column));
}

// The unit price of two folded quantities at their prices; the kept row's price when they add up to
// nothing, since no price then carries a value. The two values are added in full before they are
// divided: a kit component worth more than an amount holds may still have a price an amount holds.
// A price beyond the range of amounts is refused as the price column refuses it.
Currency foldedPrice(Currency keptQuantity, Currency keptPrice, Currency addedQuantity, Currency addedPrice,
                     const QString &priceColumn)
{
    // Added as unsigned numbers, which cannot overflow and are zero only when the quantities cancel.
    if (quint64(keptQuantity.units()) + quint64(addedQuantity.units()) == 0)
        return keptPrice;
    const std::optional<Currency> price = Currency::pooledPrice(keptQuantity, keptPrice, addedQuantity, addedPrice);
    if (!price)
        throw amountOverflow(priceColumn);
    return *price;
}

void repointFolding(Database &db, const FoldedTable &t, qint64 target, const QList<qint64> &others)
{
    if (!db.tableExists(t.table))
        return;
    const QString table = quotedName(t.table);
    QStringList anyOther;
    QVariantList params;
    for (const QString &g : t.goodsColumns) {
        QStringList marks;
        for (qint64 k : others) {
            marks << QStringLiteral("?");
            params << k;
        }
        anyOther << quotedName(g) + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    QStringList columns = t.goodsColumns + t.keyColumns + t.sumColumns;
    if (!t.priceColumn.isEmpty())
        columns << t.priceColumn;
    QStringList quoted;
    for (const QString &c : columns)
        quoted << quotedName(c);

    struct Row
    {
        qint64 rowid;
        QVariantList values;
    };
    QList<Row> rows;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3 ORDER BY rowid")
                                  .arg(quoted.join(QLatin1Char(',')), table, anyOther.join(QStringLiteral(" OR "))),
                              params);
        while (q.next()) {
            Row r{q.value(0).toLongLong(), {}};
            for (int i = 0; i < columns.size(); ++i)
                r.values << q.value(i + 1);
            rows << r;
        }
    }

    const int goodsCount = t.goodsColumns.size();
    const int keyCount = t.keyColumns.size();
    for (const Row &r : rows) {
        QVariantList newGoods;
        for (int i = 0; i < goodsCount; ++i) {
            const qint64 id = r.values.at(i).toLongLong();
            newGoods << (others.contains(id) ? target : id);
        }
        if (goodsCount == 2 && newGoods.at(0) == newGoods.at(1))
            throw MergeRefused{QStringLiteral("对不起!合并后套件将包含其自身,不能合并!")};

        // Another row with the new key (the key's text columns compared under their collation).
        QStringList same;
        QVariantList sameParams;
        for (int i = 0; i < goodsCount; ++i) {
            same << quotedName(t.goodsColumns.at(i)) + QStringLiteral(" = ?");
            sameParams << newGoods.at(i);
        }
        for (int i = 0; i < keyCount; ++i) {
            same << quotedName(t.keyColumns.at(i)) + QStringLiteral(" IS ?");
            sameParams << r.values.at(goodsCount + i);
        }
        sameParams << r.rowid;
        const QVariant other = db.scalar(QStringLiteral("SELECT rowid FROM %1 WHERE %2 AND rowid <> ? LIMIT 1")
                                             .arg(table, same.join(QStringLiteral(" AND "))),
                                         sameParams);
        if (other.isValid() && !other.isNull()) {
            QStringList sets;
            QVariantList setParams;
            for (int i = 0; i < t.sumColumns.size(); ++i) {
                const QString c = quotedName(t.sumColumns.at(i));
                sets << c + QStringLiteral(" = IFNULL(") + c + QStringLiteral(", 0) + ?");
                setParams << Currency::fromVariant(r.values.at(goodsCount + keyCount + i)).toVariant();
            }
            if (!t.priceColumn.isEmpty()) {
                const QString quantity = quotedName(t.sumColumns.constFirst());
                const QString price = quotedName(t.priceColumn);
                QSqlQuery kept = db.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE rowid = ?").arg(quantity, price, table), {other});
                if (kept.next()) {
                    sets << price + QStringLiteral(" = ?");
                    // The price goes before the row id, after the added amounts.
                    setParams << foldedPrice(Currency::fromVariant(kept.value(0)), Currency::fromVariant(kept.value(1)),
                                             Currency::fromVariant(r.values.at(goodsCount + keyCount)),
                                             Currency::fromVariant(r.values.at(columns.size() - 1)), t.priceColumn)
                                     .toVariant();
                }
            }
            setParams << other;
            if (!sets.isEmpty())
                db.execAffected(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(QLatin1Char(','))),
                                setParams);
            db.execAffected(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table), {r.rowid});
        } else {
            QStringList sets;
            QVariantList setParams;
            for (int i = 0; i < goodsCount; ++i) {
                sets << quotedName(t.goodsColumns.at(i)) + QStringLiteral(" = ?");
                setParams << newGoods.at(i);
            }
            setParams << r.rowid;
            db.execAffected(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(QLatin1Char(','))),
                            setParams);
        }
    }
}

const QStringList &recordTables()
{
    static const QStringList tables{QStringLiteral("入库记录表"), QStringLiteral("出库记录表"),
                                    QStringLiteral("调拨记录表"), QStringLiteral("处理记录表")};
    return tables;
}

void mergeGoods(Database &db, qint64 target, const QList<qint64> &others)
{
    for (const QString &table : recordTables())
        repoint(db, table, QStringLiteral("ID"), target, others);
    // One row per goods item and location: the duplicates' stock at a location of the target adds to it.
    repointFolding(db, {QStringLiteral("当前库存表"), {QStringLiteral("ID")}, {QStringLiteral("货位")}, {QStringLiteral("数量")}},
                   target, others);
    repoint(db, QStringLiteral("库存序列表"), QStringLiteral("ID"), target, others);
    // A duplicate kit is the target kit registered twice: when the target has components of its own
    // they stand, as the rest of its master data does; adding the duplicate's to them would count
    // every component of the kit twice.
    const QString kitTable = QStringLiteral("套件配置表");
    if (db.tableExists(kitTable)) {
        const QVariant own = db.scalar(QStringLiteral("SELECT 1 FROM 套件配置表 WHERE CID = ? LIMIT 1"), {target});
        if (own.isValid() && !own.isNull())
            TableRows(db, kitTable).remove({{QStringLiteral("CID"), keyList(others), ColumnMatch::In}});
    }
    // Kits and their components: one row per kit and component.
    repointFolding(db, {QStringLiteral("套件配置表"), {QStringLiteral("CID"), QStringLiteral("GID")}, {}, {QStringLiteral("Qty")},
                    QStringLiteral("Price")},
                   target, others);
    repoint(db, QStringLiteral("盘库记录表"), QStringLiteral("Goods_ID"), target, others);
    repointFolding(db, {QStringLiteral("计划项目表"), {QStringLiteral("GID")}, {QStringLiteral("ID")}, {QStringLiteral("Amount")}},
                   target, others);
    repointFolding(db,
                   {QStringLiteral("计划差额表"), {QStringLiteral("GID")}, {QStringLiteral("ID")},
                    {QStringLiteral("Amount"), QStringLiteral("Stock"), QStringLiteral("Plan")}},
                   target, others);
    goodsRows(db).remove({{QStringLiteral("ID"), keyList(others), ColumnMatch::In}});

    const LayerValueTotals totals = LayerTotals(db, target);
    updateGoodsRow(db, target,
                   {{QStringLiteral("库存总额"), totals.stockValue.toVariant()},
                    {QStringLiteral("平均单价"), totals.averagePrice.toVariant()}});
}

void mergeCustomers(Database &db, qint64 target, const QList<qint64> &others)
{
    repoint(db, QStringLiteral("入库记录表"), QStringLiteral("Sup_ID"), target, others);
    repoint(db, QStringLiteral("出库记录表"), QStringLiteral("Cus_ID"), target, others);
    repoint(db, QStringLiteral("处理记录表"), QStringLiteral("RalUnit_ID"), target, others);
    // The partners the goods remember as last used.
    for (const QString &column : {QStringLiteral("Sup_ID"), QStringLiteral("Cus_ID"), QStringLiteral("Ral_ID")})
        repoint(db, kGoodsTable, column, target, others);
    TableRows(db, QStringLiteral("客户信息表")).remove({{QStringLiteral("Cus_ID"), keyList(others), ColumnMatch::In}});
}

void mergeEmployees(Database &db, qint64 target, const QList<qint64> &others)
{
    for (const QString &table : recordTables())
        repoint(db, table, QStringLiteral("经办人ID"), target, others);
    for (const QString &column : {QStringLiteral("ITrans_ID"), QStringLiteral("OTrans_ID"), QStringLiteral("MTrans_ID"),
                                  QStringLiteral("DTrans_ID")})
        repoint(db, kGoodsTable, column, target, others);
    TableRows(db, QStringLiteral("雇员信息表")).remove({{QStringLiteral("Emp_ID"), keyList(others), ColumnMatch::In}});
}

bool targetExists(Database &db, MergeKind kind, qint64 target)
{
    const QString sql = kind == MergeKind::Goods       ? QStringLiteral("SELECT 1 FROM 货品信息表 WHERE ID = ?")
                        : kind == MergeKind::Customers ? QStringLiteral("SELECT 1 FROM 客户信息表 WHERE Cus_ID = ?")
                                                       : QStringLiteral("SELECT 1 FROM 雇员信息表 WHERE Emp_ID = ?");
    const QVariant found = db.scalar(sql, {target});
    return found.isValid() && !found.isNull();
}

// A kit and an ordinary goods item are never one item registered twice. Merged into a kit, the
// item's stock and cost layers would belong to a kit, which no document can issue (a kit line is
// posted as its components), and the kits that list the item as a component would list a kit; merged
// the other way, an ordinary item would carry components nothing expands. Kits marked the way older
// builds mark them (-1, True) are kits all the same.
void refuseKitWithOrdinaryGoods(Database &db, qint64 target, const QList<qint64> &others)
{
    const auto isKit = [&db](qint64 id) {
        const QVariant complex = db.scalar(QStringLiteral("SELECT Complex FROM 货品信息表 WHERE ID = ?"), {id});
        return !complex.isNull() && toBool(complex);
    };
    const bool kit = isKit(target);
    for (qint64 other : others) {
        const QVariant exists = db.scalar(QStringLiteral("SELECT 1 FROM 货品信息表 WHERE ID = ?"), {other});
        if (exists.isValid() && !exists.isNull() && isKit(other) != kit)
            throw MergeRefused{QStringLiteral("对不起!套件与普通货品不能合并!")};
    }
}

} // namespace

LayerValueTotals LayerTotals(Database &db, qint64 goodsId)
{
    LayerValueTotals totals;
    // A layer holds its value in 总额: a stock-in typed by its total keeps that total, while its price
    // is the total over the quantity to four decimals, so quantity × price is off by a few
    // ten-thousandths. The postings, the goods repair and the verification all take the layers' value
    // from 总额; the merged goods take it from there too, or they would be worth more or less than their
    // layers and the verification would list them. Only a layer table without 总额 is valued by
    // quantity × price.
    const QString value = FieldExists(&db, QStringLiteral("库存序列表"), QStringLiteral("总额"))
                              ? QStringLiteral("SUM(总额)")
                              : QStringLiteral("SUM(数量 * 单价)");
    QSqlQuery q = db.exec(QStringLiteral("SELECT SUM(数量), %1 FROM 库存序列表 WHERE ID = ?").arg(value), {goodsId});
    if (q.next() && !q.value(0).isNull()) {
        const Currency quantity = Currency::fromVariant(q.value(0));
        // The duplicates' layers together may be worth more than an amount holds: the merge is then
        // refused as the goods' columns refuse such a number, never made with the largest amount.
        const double value = q.value(1).toDouble();
        if (!Currency::holds(value))
            throw amountOverflow(QStringLiteral("库存总额"));
        totals.stockValue = Currency::fromDouble(value);
        // Divided as doubles, as the postings and the goods repair divide the stock value by the
        // quantity, so that the verification finds the merged goods' average where it looks for it
        // also when the quotient ends on a half at the fifth decimal.
        if (!quantity.isZero()) {
            const double average = totals.stockValue.toDouble() / quantity.toDouble();
            if (!Currency::holds(average))
                throw amountOverflow(QStringLiteral("平均单价"));
            totals.averagePrice = Currency::fromDouble(average);
        }
    }
    return totals;
}

MergeOutcome MergeItems(Database &db, UserService &ui, MergeKind kind, qint64 target, const QList<qint64> &others)
{
    MergeOutcome outcome;
    QList<qint64> rest;
    for (qint64 k : others)
        if (k != target && !rest.contains(k))
            rest << k;
    try {
        Transaction trans(db);
        if (!LockSysRecord(db, ui)) {
            outcome.result = MergeOutcome::NotLocked;
            return outcome;
        }
        // Check lines copy the stock while a check runs; merging then would leave them wrong.
        if (StockCheckRunning(db, ui)) {
            outcome.result = MergeOutcome::CheckRunning;
            return outcome;
        }
        // The list was collected earlier: another workstation may have deleted the target since.
        // Merging into it then would leave every record of the duplicates pointing at nothing.
        if (!rest.isEmpty() && !targetExists(db, kind, target)) {
            outcome.error = QStringLiteral("对不起!合并目标已不存在,不能合并!");
            return outcome;
        }
        if (kind == MergeKind::Goods && !rest.isEmpty())
            refuseKitWithOrdinaryGoods(db, target, rest);
        if (!rest.isEmpty()) {
            switch (kind) {
            case MergeKind::Goods: mergeGoods(db, target, rest); break;
            case MergeKind::Customers: mergeCustomers(db, target, rest); break;
            case MergeKind::Employees: mergeEmployees(db, target, rest); break;
            }
        }
        trans.commit();
        outcome.result = MergeOutcome::Merged;
    } catch (const MergeRefused &r) {
        outcome.error = r.text;
    } catch (const DbError &e) {
        outcome.error = e.message();
    } catch (const std::exception &e) {
        outcome.error = QString::fromUtf8(e.what());
    }
    return outcome;
}

} // namespace kv

#include "masterdata/KitConfig.h"

#include "core/SchemaHelpers.h"
#include "masterdata/GoodsRules.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/FieldDef.h"
#include "platform/FieldValue.h"
#include "platform/TextUtil.h"
#include "platform/Values.h"

#include <QSqlQuery>

namespace kv {

namespace {

const QString kGoods = QStringLiteral("货品信息表");
const QString kUndecided = QStringLiteral("待定");

QString q(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString plainNumber(double value)
{
    // As the old run time wrote a double: up to fifteen significant digits, no grouping.
    return QString::number(value, 'g', 15);
}

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// A component's quantity or price as the amount its column keeps (Null counts 0); std::nullopt for
// a value no amount is.
std::optional<Currency> storedAmount(const QVariant &value)
{
    if (value.isNull())
        return Currency();
    return Currency::fromStoredDouble(value.toDouble());
}

// A count of units of 10^-decimals as plain decimal text: no grouping, no trailing zeros.
QString decimalText(Int128 units, int decimals)
{
    const bool negative = units < 0;
    UInt128 magnitude = negative ? 0 - UInt128(units) : UInt128(units);
    QString digits;
    do {
        digits.prepend(QLatin1Char(char('0' + int(magnitude % 10))));
        magnitude /= 10;
    } while (magnitude != 0);
    if (digits.size() <= decimals)
        digits = QString(decimals + 1 - digits.size(), QLatin1Char('0')) + digits;
    const QString whole = digits.left(digits.size() - decimals);
    QString fraction = digits.right(decimals);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    const QString text = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    return negative ? QLatin1Char('-') + text : text;
}

// The goods' default location may be longer than the kit's location column holds. Such a component
// is added without a location, as one without a default location is, instead of not at all; its
// location is then chosen in the grid.
bool fitsPosition(Database &db, const QString &location)
{
    const std::optional<FieldDef> column = db.field(QStringLiteral("套件配置表"), QStringLiteral("Position"));
    const int size = column && column->size > 0 ? column->size : 255;
    return gbkByteLength(location) <= size;
}

} // namespace

bool kitStillThere(Database &db, qint64 kitId)
{
    return db.firstRow(QStringLiteral("SELECT ID FROM 货品信息表 WHERE ID=?"), {kitId}).has_value();
}

std::optional<KitHeader> findKit(Database &db, qint64 id, const QString &code)
{
    const QString key = code.trimmed();
    const QString columns = QStringLiteral("SELECT ID, 货品编码, 类别, 名称, 型号 FROM 货品信息表 WHERE ");
    QSqlQuery row = key.isEmpty() ? db.exec(columns + QStringLiteral("ID=? LIMIT 1"), {id})
                                  : db.exec(columns + QStringLiteral("货品编码=? ORDER BY ID LIMIT 1"), {key});
    if (!row.next())
        return std::nullopt;
    KitHeader kit;
    kit.id = row.value(0).toLongLong();
    kit.code = row.value(1).toString();
    kit.category = row.value(2).toString();
    kit.name = row.value(3).toString();
    kit.model = row.value(4).toString();
    return kit;
}

QString kitDescription(const KitHeader &kit)
{
    return kit.category + QLatin1Char('-') + kit.name + QLatin1Char('-') + kit.model;
}

QString kitComponentsSql(bool multiPos)
{
    QString sql = QStringLiteral("SELECT k.rowid AS \"_RowKey\", g.货品编码 AS 货品编码, g.类别 AS 类别, g.名称 AS 名称, "
                                 "g.型号 AS 型号, k.Qty AS 数量, k.Price AS 单价");
    if (multiPos)
        sql += QStringLiteral(", k.Position AS 默认货位");
    sql += QStringLiteral(" FROM 套件配置表 AS k INNER JOIN 货品信息表 AS g ON g.ID=k.GID WHERE k.CID=?");
    // The table's order, which is also the order in which a posted kit is expanded.
    return sql + QStringLiteral(" ORDER BY k.rowid");
}

QStringList kitPositions(Database &db)
{
    QStringList positions;
    // In the text order of the account set: the engine hands distinct values back in whatever order
    // its index or scan gives, which would number the same locations differently from set to set.
    QSqlQuery rows = db.exec(QStringLiteral("SELECT DISTINCT 货位 FROM 当前库存表 ORDER BY 货位"));
    while (rows.next())
        positions << rows.value(0).toString();
    return positions;
}

AddComponentResult addKitComponent(Database &db, bool multiPos, qint64 kitId, qint64 goodsId)
{
    // Looked up and written in one transaction, so the kit cannot go in between.
    Transaction transaction(db);
    if (!kitStillThere(db, kitId))
        return AddComponentResult::KitMissing;
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM 套件配置表 WHERE CID=? AND GID=?"), {kitId, goodsId}).toInt() > 0)
        return AddComponentResult::AlreadyInKit;
    QSqlQuery goods = db.exec(QStringLiteral("SELECT 内部单价, 默认货位 FROM 货品信息表 WHERE ID=?"), {goodsId});
    if (!goods.next())
        return AddComponentResult::GoodsMissing;
    const QVariant price = goods.value(0);
    const QString location = goods.value(1).toString();
    goods.finish();

    Currency unitPrice;
    QString position = kUndecided;
    if (!price.isNull()) {
        unitPrice = Currency::fromVariant(price);
        if (!location.isEmpty() && (!multiPos || fitsPosition(db, location)))
            position = location;
    }
    QVariantList values{kitId, goodsId, 1, unitPrice.toVariant()};
    QString sql = QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price");
    if (multiPos) {
        sql += QStringLiteral(", Position) VALUES (?, ?, ?, ?, ?)");
        values << position;
    } else {
        sql += QStringLiteral(") VALUES (?, ?, ?, ?)");
    }
    db.exec(sql, values);
    transaction.commit();
    return AddComponentResult::Added;
}

bool kitComponentStillShown(Database &db, qint64 kitId, const QVariant &key, const QString &code)
{
    const std::optional<QVariantList> now =
        db.firstRow(QStringLiteral("SELECT k.CID, g.货品编码 FROM 套件配置表 AS k INNER JOIN 货品信息表 AS g ON g.ID=k.GID "
                                   "WHERE k.rowid=?"),
                    {key});
    return now && now->at(0).toLongLong() == kitId && now->at(1).toString() == code;
}

int clearKit(Database &db, qint64 kitId)
{
    return db.execAffected(QStringLiteral("DELETE FROM 套件配置表 WHERE CID=?"), {kitId});
}

bool cloneKit(Database &db, bool multiPos, qint64 kitId, qint64 sourceId,
              const std::function<bool(const QString &componentCode)> &replace)
{
    struct Source
    {
        qint64 gid;
        QVariant qty, price, position;
        QString code;
    };
    QList<Source> sources;
    {
        // The source kit's own order, the one its grid shows and a posting expands it in: the index on
        // kit and component would otherwise hand the rows over by component ID.
        QSqlQuery rows = db.exec(QStringLiteral("SELECT k.GID, k.Qty, k.Price, %1, g.货品编码 FROM 套件配置表 AS k "
                                                "INNER JOIN 货品信息表 AS g ON g.ID=k.GID WHERE k.CID=? ORDER BY k.rowid")
                                     .arg(multiPos ? QStringLiteral("k.Position") : QStringLiteral("NULL")),
                                 {sourceId});
        while (rows.next())
            sources.append({rows.value(0).toLongLong(), rows.value(1), rows.value(2), rows.value(3), rows.value(4).toString()});
    }
    // Each row is written together with a look at the kit, in one transaction: the kit may be
    // deleted at another workstation at any time, also while a question is open.
    const auto writeToKit = [&db, kitId](const QString &sql, const QVariantList &values) {
        Transaction transaction(db);
        if (!kitStillThere(db, kitId))
            return false;
        db.exec(sql, values);
        transaction.commit();
        return true;
    };
    for (const Source &s : sources) {
        const bool present =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM 套件配置表 WHERE CID=? AND GID=?"), {kitId, s.gid}).toInt() > 0;
        bool written = true;
        if (!present) {
            if (multiPos)
                written = writeToKit(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price, Position) VALUES (?, ?, ?, ?, ?)"),
                                     {kitId, s.gid, s.qty, s.price, s.position});
            else
                written = writeToKit(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (?, ?, ?, ?)"),
                                     {kitId, s.gid, s.qty, s.price});
        } else if (replace(s.code)) {
            if (multiPos)
                written = writeToKit(QStringLiteral("UPDATE 套件配置表 SET Qty=?, Price=?, Position=? WHERE CID=? AND GID=?"),
                                     {s.qty, s.price, s.position, kitId, s.gid});
            else
                written = writeToKit(QStringLiteral("UPDATE 套件配置表 SET Qty=?, Price=? WHERE CID=? AND GID=?"),
                                     {s.qty, s.price, kitId, s.gid});
        }
        if (!written)
            return false;
    }
    return true;
}

QString kitReferringTable(Database &db, qint64 kitId)
{
    // A kit is a goods row: what keeps one from being deleted in the goods window keeps it here too,
    // or a purchase plan or a stock check would be left naming a goods item that no longer exists.
    return GoodsReferencingTable(db, kitId);
}

QString deleteKit(Database &db, qint64 kitId)
{
    Transaction transaction(db);
    const QString table = kitReferringTable(db, kitId);
    if (!table.isEmpty())
        return table;
    db.exec(QStringLiteral("DELETE FROM 套件配置表 WHERE CID=?"), {kitId});
    db.exec(QStringLiteral("DELETE FROM 货品信息表 WHERE ID=?"), {kitId});
    transaction.commit();
    return {};
}

KitTotals kitTotals(Database &db, bool multiPos, qint64 kitId)
{
    KitTotals totals;
    // Amounts are whole ten-thousandths, so the quantities sum exactly in ten-thousandths and the
    // products in hundred-millionths.
    Int128 quantityUnits = 0;
    Int128 amountUnits = 0;
    bool exact = true;
    QSqlQuery rows = db.exec(kitComponentsSql(multiPos), {kitId});
    while (rows.next()) {
        const QVariant quantityValue = rows.value(QStringLiteral("数量"));
        const QVariant priceValue = rows.value(QStringLiteral("单价"));
        const double quantity = quantityValue.toDouble();
        const double price = priceValue.toDouble();
        ++totals.count;
        totals.quantity += quantity;
        totals.amount += quantity * price;
        const std::optional<Currency> q = storedAmount(quantityValue);
        const std::optional<Currency> p = storedAmount(priceValue);
        exact = exact && q && p && !__builtin_add_overflow(quantityUnits, Int128(q->units()), &quantityUnits)
                && !__builtin_add_overflow(amountUnits, Int128(q->units()) * p->units(), &amountUnits);
    }
    if (exact) {
        totals.exactQuantity = decimalText(quantityUnits, 4);
        totals.exactAmount = decimalText(amountUnits, 8);
    }
    return totals;
}

QString kitTotalsText(const KitTotals &totals)
{
    const QString quantity = totals.exactQuantity.isEmpty() ? plainNumber(totals.quantity) : totals.exactQuantity;
    const QString amount = totals.exactAmount.isEmpty() ? plainNumber(totals.amount) : totals.exactAmount;
    return QStringLiteral("配置项目:\t") + QString::number(totals.count) + QStringLiteral("\r\n数量合计:\t") + quantity
        + QStringLiteral("\r\n金额合计:\t") + amount;
}

bool setKitPrices(Database &db, qint64 kitId, double amount)
{
    // The sum is taken in double precision; the price columns hold amounts of four decimals. A sum
    // beyond what they hold is refused as the column refuses it, never stored as the largest amount.
    QVariant price = Currency::fromDouble(amount).toVariant();
    if (const std::optional<FieldDef> column = db.field(kGoods, QStringLiteral("入库单价")))
        price = ConvertFieldValue(*column, amount);
    return db.execAffected(QStringLiteral("UPDATE 货品信息表 SET 入库单价=?, 出库单价=? WHERE ID=?"),
                           {price, price, kitId})
           > 0;
}

QStringList kitFieldValues(Database &db, const QString &field, const std::optional<QString> &category,
                           const std::optional<QString> &name)
{
    QString sql = QStringLiteral("SELECT DISTINCT %1 FROM 货品信息表 WHERE %2").arg(q(field), YesSql(QStringLiteral("Complex")));
    QVariantList params;
    if (category) {
        sql += QStringLiteral(" AND 类别=?");
        params << *category;
    }
    if (name) {
        sql += QStringLiteral(" AND 名称=?");
        params << *name;
    }
    // In the text order of the account set, so that the first value, which the dialog chooses, does
    // not depend on whether the engine reads an index or the table.
    sql += QStringLiteral(" ORDER BY %1").arg(q(field));
    QStringList values;
    QSqlQuery rows = db.exec(sql, params);
    while (rows.next())
        values << rows.value(0).toString();
    return values;
}

void insertNewKit(Database &db, const NewKitFields &fields)
{
    const QList<FieldDef> goodsFields = db.fields(kGoods);
    const QString alertName = QStringLiteral("警戒库存");
    FieldDef alertField = FieldDef::of(alertName, FieldType::Currency);
    for (const FieldDef &f : goodsFields)
        if (f.name.compare(alertName, Qt::CaseInsensitive) == 0)
            alertField = f;
    // Converted as the field takes a typed number: text is a type mismatch, a number no amount can
    // hold an overflow, each naming the field.
    // Typed in the input method's full-width mode ("１０"), the alert stock is the same number; typed
    // as the user's locale writes numbers ("1.000" in German), it is the number that locale means.
    const QVariant alert = ConvertFieldValue(alertField, PlainLocaleNumber(halfWidthForms(fields.alertStock)));
    if (alert.isNull())
        throw DbError(DbErr::TypeMismatch, QStringLiteral("数据类型不匹配: [%1]").arg(alertName));
    QStringList columns{QStringLiteral("货品编码"), QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("型号"),
                        QStringLiteral("单位"), alertName, QStringLiteral("Complex")};
    QVariantList values{fields.code, fields.category, fields.name, fields.model, fields.unit, alert, 1};
    for (const FieldDef &f : goodsFields) {
        const bool numeric = f.type == FieldType::Byte || f.type == FieldType::Integer || f.type == FieldType::Long
                             || f.type == FieldType::Currency || f.type == FieldType::Single
                             || f.type == FieldType::Double;
        if (!numeric || f.autoIncrement || columns.contains(f.name, Qt::CaseInsensitive))
            continue;
        columns << f.name;
        values << 0;
    }
    QStringList quoted, marks;
    for (const QString &c : columns) {
        quoted << q(c);
        marks << QStringLiteral("?");
    }
    db.exec(QStringLiteral("INSERT INTO 货品信息表 (%1) VALUES (%2)").arg(quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
}

} // namespace kv

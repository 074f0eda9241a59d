#pragma once
// Two account sets that overlap for the merge tests: the open one (target) and another (source) with
// goods, partners, employees, positions, layers, kits and accounts of their own and in common (the
// accounts stay behind).
#include "core/PasswordHash.h"
#include "platform/Currency.h"
#include "platform/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace kv::test {

// Adds rows to a set as postings would have left them.
struct SetFiller
{
    Database &db;

    qint64 add(const QString &sql, const QVariantList &params = {})
    {
        db.exec(sql, params);
        return db.lastInsertRowId();
    }
    qint64 employee(const QString &name) { return add(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES (?)"), {name}); }
    qint64 partner(const QString &name)
    {
        return add(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier, Customer) VALUES (?, 1, 1)"), {name});
    }
    qint64 goods(const QString &code, const QString &kind, const QString &name, bool kit = false)
    {
        return add(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, Complex, 平均单价, 库存总额) "
                                  "VALUES (?, ?, ?, '个', ?, 99, 999)"),
                   {code, kind, name, kit ? 1 : 0});
    }
    void stock(qint64 id, const QString &place, double qty)
    {
        add(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, ?, ?)"), {id, place, qty});
    }
    // A layer as a delivery leaves it: its value the product of two amounts, itself an amount.
    void layer(qint64 id, double qty, double price)
    {
        add(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, ?, ?, ?, '2024-01-02 00:00:00')"),
            {id, qty, price, (Currency::fromDouble(qty) * Currency::fromDouble(price)).toVariant()});
    }
    void kitLine(qint64 kit, qint64 part, double qty, double price)
    {
        add(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (?, ?, ?, ?)"), {kit, part, qty, price});
    }
    void stockIn(qint64 id, int number, double qty, double price, qint64 handler, qint64 supplier)
    {
        add(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID) "
                           "VALUES (?, ?, ?, ?, ?, '2024-01-02 00:00:00', 'L', ?, ?)"),
            {id, number, qty, price, qty * price, handler, supplier});
    }
    void stockOut(qint64 id, int number, double qty, double price, qint64 handler, qint64 customer)
    {
        add(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, 进货价) "
                           "VALUES (?, ?, ?, ?, ?, '2024-01-03 00:00:00', 'L', ?, ?, 1.5)"),
            {id, number, qty, price, qty * price, handler, customer});
    }
    void transfer(qint64 id, int number, double qty, qint64 handler)
    {
        add(QStringLiteral("INSERT INTO 调拨记录表 (ID, 调拨单号, 数量, 时间, 当前货位, 目的货位, 经办人ID) "
                           "VALUES (?, ?, ?, '2024-01-04 00:00:00', 'L', 'M', ?)"),
            {id, number, qty, handler});
    }
    qint64 processingMode(const QString &name)
    {
        const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM 系统信息表 WHERE Type = 'DumpMode' AND Value = ?"), {name});
        if (id.isValid() && !id.isNull())
            return id.toLongLong();
        return add(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('DumpMode', 0, ?, '11001041')"), {name});
    }
    void processing(qint64 id, int number, double qty, double value, qint64 handler, qint64 partner, qint64 mode)
    {
        add(QStringLiteral("INSERT INTO 处理记录表 (ID, 处理单号, 货位, 单价, 数量, 价值, 时间, 经办人ID, RalUnit_ID, DumpMode_ID) "
                           "VALUES (?, ?, 'L', 0, ?, ?, '2024-01-05 00:00:00', ?, ?, ?)"),
            {id, number, qty, value, handler, partner, mode});
    }
    qint64 account(const QString &type, const QString &name, const QString &demo, int no = 0)
    {
        return add(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES (?, ?, ?, ?)"), {type, no, name, demo});
    }
    void accountRow(const QString &type, qint64 no, const QString &value, const QString &demo = {})
    {
        add(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES (?, ?, ?, ?)"),
            {type, no, value.isNull() ? QVariant() : QVariant(value), demo.isNull() ? QVariant() : QVariant(demo)});
    }
};

// The open set: T1 and T2 with stock and layers, the kit KIT with T1 in it, 张三 and 华联, the user 王五.
inline void fillTarget(Database &db)
{
    SetFiller f{db};
    const qint64 handler = f.employee(QStringLiteral("张三"));
    const qint64 partner = f.partner(QStringLiteral("华联"));
    const qint64 t1 = f.goods(QStringLiteral("T1"), QStringLiteral("A"), QStringLiteral("苹果"));
    const qint64 t2 = f.goods(QStringLiteral("T2"), QStringLiteral("B"), QStringLiteral("香蕉"));
    const qint64 kit = f.goods(QStringLiteral("KIT"), QStringLiteral("K"), QStringLiteral("果篮"), true);
    f.stock(t1, QStringLiteral("L"), 3);
    f.layer(t1, 3, 10);
    f.stock(t2, QStringLiteral("L"), 1);
    f.layer(t2, 1, 8);
    f.kitLine(kit, t1, 1, 10);
    f.stockIn(t1, 1, 3, 10, handler, partner);
    f.stockIn(t2, 2, 1, 8, handler, partner);
    f.account(QStringLiteral("Operator"), QStringLiteral("王五"), ProtectPassword(QStringLiteral("own"), PasswordCost::Minimal));
}

// The other set: T1 again (another name), S9 = T2 under another code, the new N1, KIT with T1 and N1,
// a position of T1 at L that the open set has too, an empty position and an empty layer, records of every kind with a
// value-only processing record, and the accounts alice (clear password), bob (locked, clear), 王五
// (clear) and the group G1 with alice in it.
inline void fillSource(Database &db)
{
    SetFiller f{db};
    const qint64 zhang = f.employee(QStringLiteral("张三"));
    const qint64 li = f.employee(QStringLiteral("李四"));
    const qint64 hualian = f.partner(QStringLiteral("华联"));
    const qint64 other = f.partner(QStringLiteral("新客"));
    const qint64 t1 = f.goods(QStringLiteral("T1"), QStringLiteral("A"), QStringLiteral("别的苹果"));
    const qint64 s9 = f.goods(QStringLiteral("S9"), QStringLiteral("B"), QStringLiteral("香蕉"));
    const qint64 n1 = f.goods(QStringLiteral("N1"), QStringLiteral("C"), QStringLiteral("樱桃"));
    const qint64 kit = f.goods(QStringLiteral("KIT"), QStringLiteral("K"), QStringLiteral("果篮"), true);
    f.stock(t1, QStringLiteral("L"), 2);
    f.stock(t1, QStringLiteral("M"), 1);
    f.stock(s9, QStringLiteral("L"), 4);
    f.stock(n1, QStringLiteral("L"), 6);
    f.stock(n1, QStringLiteral("Z"), 0);
    f.layer(t1, 2, 20);
    f.layer(t1, 1, 20);
    f.layer(s9, 4, 5);
    f.layer(n1, 6, 1.5);
    f.layer(n1, 0, 3);
    f.kitLine(kit, t1, 1, 20);
    f.kitLine(kit, n1, 2, 1.5);
    f.stockIn(t1, 1, 3, 20, zhang, hualian);
    f.stockIn(s9, 2, 4, 5, li, hualian);
    f.stockIn(n1, 3, 7, 1.5, li, other);
    f.stockOut(n1, 1, 1, 3, li, other);
    f.transfer(t1, 1, 1, zhang);
    f.processing(t1, 1, 0, 7, zhang, other, f.processingMode(QStringLiteral("盘盈入库")));
    const qint64 alice = f.account(QStringLiteral("Operator"), QStringLiteral("alice"), QStringLiteral("pw1"));
    f.accountRow(QStringLiteral("UPrivate"), alice, QString(), QStringLiteral("1111"));
    f.account(QStringLiteral("Operator"), QStringLiteral("bob"), QString(QChar(u'\u00FF')) + QStringLiteral("pw2"), -1);
    f.account(QStringLiteral("Operator"), QStringLiteral("王五"), QStringLiteral("theirs"));
    const qint64 group = f.account(QStringLiteral("Group"), QStringLiteral("G1"), QStringLiteral("仓库组"));
    f.accountRow(QStringLiteral("GPrivate"), group, QString(), QStringLiteral("0101"));
    f.accountRow(QStringLiteral("GRelation"), alice, QString::number(group));
}

// Everything a set holds, table by table and row by row, as text; the tables in `skip` left out.
inline QStringList contentsOf(Database &db, const QStringList &skip = {})
{
    QStringList all;
    for (const QString &table : db.tables()) {
        if (skip.contains(table))
            continue;
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (q.next()) {
            QStringList row{table};
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            all << row.join(QLatin1Char('|'));
        }
    }
    return all;
}

// The rows that only one of two contents holds, readable; empty when they are the same.
inline std::string differences(const QStringList &before, const QStringList &after)
{
    QStringList lines;
    for (const QString &row : before)
        if (!after.contains(row))
            lines << QStringLiteral("- ") + row;
    for (const QString &row : after)
        if (!before.contains(row))
            lines << QStringLiteral("+ ") + row;
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace kv::test

/*
 * Row ids tie the helpers together: addGoods returns the id that the stock helpers take, while
 * SetUp creates one employee and one partner whose ids go into each stock-in and stock-out row.
 * The helpers write only the table they name, with no posting logic behind them, so a test must
 * keep records and current stock in step itself.
 */
#pragma once
// A fresh account set with small helpers that put goods, partners, employees and posted record rows
// in place by plain inserts, and read statements back as rows of text.
#include "core/WorkingSettings.h"
#include "support/Rows.h"
#include "support/TempAccountSet.h"
#include "support/TextPrinting.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <ostream>

namespace kv::test {

class CoreDataFixture : public TempAccountSet
{
protected:
    qlonglong addGoods(const QString &code, const QString &category, const QString &name,
                       const QString &model = QStringLiteral("M1"), bool kit = false,
                       const QString &unit = QStringLiteral("个"))
    {
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, Complex) VALUES (?, ?, ?, ?, ?, ?)"),
                 {code, category, name, model, unit, kit ? 1 : 0});
        // Read straight after the insert, since a further insert on this connection would replace
        // it.
        return db->lastInsertRowId();
    }
    qlonglong addEmployee(const QString &name)
    {
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES (?)"), {name});
        return db->lastInsertRowId();
    }
    qlonglong addPartner(const QString &name)
    {
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称) VALUES (?)"), {name});
        return db->lastInsertRowId();
    }
    // One posted stock-in line.
    void addStockIn(qlonglong goods, qlonglong number, double quantity, double total, const QString &time,
                    int bid = 0, const QString &position = QStringLiteral("A区"))
    {
        // The unit price is derived from the total: quantity 4 and total 10 store 2.5. A zero
        // quantity stores price 0 instead of dividing by zero.
        db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {goods, number, quantity, quantity ? total / quantity : 0.0, total, time, position, employee,
                  partner, bid});
    }
    // The tax rate is in thousandths, so the default 170 means 17%. Cost goes to the purchase
    // price column and plays no part in the unit price. The position is fixed to the one
    // addStockIn uses by default.
    void addStockOut(qlonglong goods, qlonglong number, double quantity, double total, double cost,
                     const QString &time, int taxRate = 170, int bid = 0)
    {
        db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, "
                                "[增值税率(‰)], 进货价, 备注, BID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {goods, number, quantity, quantity ? total / quantity : 0.0, total, time, QStringLiteral("A区"),
                  employee, partner, taxRate, cost, QString(), bid});
    }
    void addStock(qlonglong goods, const QString &position, double quantity)
    {
        db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, ?, ?)"), {goods, position, quantity});
    }

    // Every row of a statement, its values joined by "|" (Null as "<null>", numbers as the database
    // gives them).
    QStringList rows(const QString &sql, const QVariantList &params = {})
    {
        QSqlQuery q = db->exec(sql, params);
        return rowTexts(q);
    }
    QStringList legacyRows(const QString &sql)
    {
        QSqlQuery q = db->execLegacy(sql);
        return rowTexts(q);
    }
    // A Null comes back as empty text here, not as the "<null>" that rows gives.
    QStringList column(const QString &sql, const QString &name)
    {
        QStringList out;
        QSqlQuery q = db->exec(sql);
        while (q.next())
            out << q.value(name).toString();
        return out;
    }

    // The base goes first because both inserts need its open database; a derived fixture with its
    // own SetUp must call this one before adding stock rows.
    void SetUp() override
    {
        TempAccountSet::SetUp();
        employee = addEmployee(QStringLiteral("张三"));
        partner = addPartner(QStringLiteral("华联"));
    }

    // Both stay 0, matching no inserted row, until SetUp has run.
    qlonglong employee = 0;
    qlonglong partner = 0;
    WorkingSettings settings;
};

} // namespace kv::test

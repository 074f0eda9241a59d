#pragma once
// The large account set the view benchmarks read: 100,000 goods with one stock row each and
// 1,000,000 stock-in rows spread over twenty months from 2003-01-01, one handler and one supplier.
#include "platform/Database.h"

#include <QDateTime>
#include <QSqlQuery>

namespace kv::bench {

constexpr int kGoods = 100000;
constexpr int kRecords = 1000000;
constexpr int kMonths = 20;

// Fills a new account set in one transaction and analyses it.
inline void FillLargeAccountSet(Database &db)
{
    QSqlDatabase c = db.connection();
    db.beginTrans();
    db.exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES ('张三')"));
    const QVariant employee = db.lastInsertRowId();
    db.exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称) VALUES ('华联')"));
    const QVariant partner = db.lastInsertRowId();

    QSqlQuery goods(c);
    goods.prepare(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 平均单价) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery stock(c);
    stock.prepare(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, ?, ?)"));
    for (int i = 1; i <= kGoods; ++i) {
        goods.addBindValue(i);
        goods.addBindValue(QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')));
        goods.addBindValue(QStringLiteral("类别%1").arg(i % 50));
        goods.addBindValue(QStringLiteral("名称%1").arg(i % 5000));
        goods.addBindValue(QStringLiteral("型号%1").arg(i));
        goods.addBindValue(QStringLiteral("个"));
        goods.addBindValue(1.25);
        goods.exec();
        stock.addBindValue(i);
        stock.addBindValue(QStringLiteral("A区"));
        stock.addBindValue(double(i % 97));
        stock.exec();
    }

    QSqlQuery record(c);
    record.prepare(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
    const QDateTime first(QDate(2003, 1, 1), QTime(0, 0));
    const qint64 span = first.secsTo(first.addMonths(kMonths));
    for (int i = 0; i < kRecords; ++i) {
        record.addBindValue(1 + i % kGoods);
        record.addBindValue(i / 4 + 1);
        record.addBindValue(double(i % 9 + 1));
        record.addBindValue(2.5);
        record.addBindValue(2.5 * (i % 9 + 1));
        record.addBindValue(first.addSecs(span * i / kRecords).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        record.addBindValue(QStringLiteral("A区"));
        record.addBindValue(employee);
        record.addBindValue(partner);
        record.exec();
    }
    db.commitTrans();
    db.exec(QStringLiteral("ANALYZE"));
}

} // namespace kv::bench

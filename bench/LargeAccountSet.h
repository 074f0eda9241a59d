#pragma once
// The large account set the view benchmarks read: 100,000 goods and 1,000,000 stock-in rows spread
// over twenty months from 2003-01-01, filled in one of two ways. The sequential filler gives every
// row one handler and one supplier, takes the goods in turn and analyses the file; the realistic one
// takes random goods per row, dozens of handlers, thousands of partners, several locations, a few
// cost layers per goods item, and leaves the file without statistics, as the program does.
#include "platform/Database.h"

#include <QDateTime>
#include <QSqlQuery>
#include <random>

namespace kv::bench {

constexpr int kGoods = 100000;
constexpr int kRecords = 1000000;
constexpr int kMonths = 20;
constexpr int kHandlers = 50;
constexpr int kPartners = 2000;
constexpr int kLocations = 8;
constexpr int kLayersPerGoods = 3;

enum class Filler { Sequential = 0, Realistic = 1 };

inline const char *fillerName(Filler filler)
{
    return filler == Filler::Realistic ? "realistic" : "sequential";
}

inline QString locationName(int i)
{
    return QStringLiteral("%1区").arg(QChar(u'A' + i));
}

// Fills a new account set in one transaction; the sequential filler analyses it afterwards.
inline void FillLargeAccountSet(Database &db, Filler filler = Filler::Sequential)
{
    const bool realistic = filler == Filler::Realistic;
    std::mt19937 random(20030101);
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    QSqlDatabase c = db.connection();
    db.beginTrans();
    const int handlers = realistic ? kHandlers : 1;
    const int partners = realistic ? kPartners : 1;
    for (int i = 1; i <= handlers; ++i)
        db.exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (?, ?)"),
                {i, i == 1 ? QStringLiteral("张三") : QStringLiteral("经办人%1").arg(i)});
    for (int i = 1; i <= partners; ++i)
        db.exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (?, ?)"),
                {i, i == 1 ? QStringLiteral("华联") : QStringLiteral("客户%1").arg(i)});

    QSqlQuery goods(c);
    goods.prepare(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 平均单价) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery stock(c);
    stock.prepare(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, ?, ?)"));
    QSqlQuery layer(c);
    layer.prepare(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 1; i <= kGoods; ++i) {
        goods.addBindValue(i);
        goods.addBindValue(QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')));
        goods.addBindValue(QStringLiteral("类别%1").arg(i % 50));
        goods.addBindValue(QStringLiteral("名称%1").arg(i % 5000));
        goods.addBindValue(QStringLiteral("型号%1").arg(i));
        goods.addBindValue(QStringLiteral("个"));
        goods.addBindValue(realistic ? 0.5 + pick(100000) / 100.0 : 1.25);
        goods.exec();
        stock.addBindValue(i);
        stock.addBindValue(realistic ? locationName(pick(kLocations)) : QStringLiteral("A区"));
        stock.addBindValue(double(i % 97));
        stock.exec();
        if (!realistic)
            continue;
        for (int l = 0; l < kLayersPerGoods; ++l) {
            const double quantity = 1 + pick(20);
            const double price = 0.5 + pick(100000) / 100.0;
            layer.addBindValue(i);
            layer.addBindValue(quantity);
            layer.addBindValue(price);
            layer.addBindValue(quantity * price);
            layer.addBindValue(QStringLiteral("2003-01-%1 08:00:00").arg(l + 1, 2, 10, QLatin1Char('0')));
            layer.exec();
        }
    }

    QSqlQuery record(c);
    record.prepare(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
    const QDateTime first(QDate(2003, 1, 1), QTime(0, 0));
    const qint64 span = first.secsTo(first.addMonths(kMonths));
    for (int i = 0; i < kRecords; ++i) {
        const int quantity = realistic ? 1 + pick(50) : i % 9 + 1;
        const double price = realistic ? 0.5 + pick(100000) / 100.0 : 2.5;
        record.addBindValue(realistic ? 1 + pick(kGoods) : 1 + i % kGoods);
        record.addBindValue(i / 4 + 1);
        record.addBindValue(double(quantity));
        record.addBindValue(price);
        record.addBindValue(price * quantity);
        record.addBindValue(first.addSecs(span * i / kRecords).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        record.addBindValue(realistic ? locationName(pick(kLocations)) : QStringLiteral("A区"));
        record.addBindValue(realistic ? 1 + pick(kHandlers) : 1);
        record.addBindValue(realistic ? 1 + pick(kPartners) : 1);
        record.exec();
    }
    db.commitTrans();
    if (!realistic)
        db.exec(QStringLiteral("ANALYZE"));
}

} // namespace kv::bench

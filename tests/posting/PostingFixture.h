#pragma once
// A fresh account set with a posting context whose clock the test sets, and small helpers that put
// goods, positions, layers and kits in place and read rows back.
#include "platform/Values.h"
#include "posting/GoodInfLine.h"
#include "posting/PostingState.h"
#include "posting/PostResult.h"
#include "posting/Posters.h"
#include "support/Rows.h"
#include "support/TempAccountSet.h"
#include "support/TextPrinting.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <ostream>

namespace kv::test {

class PostingFixture : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        ctx = std::make_unique<PostingContext>(PostingContext{*db, settings, state, ui, [this] { return clock; }});
    }
    void TearDown() override
    {
        ctx.reset();
        TempAccountSet::TearDown();
    }

    static QDateTime at(const char *text) { return QDateTime::fromString(QLatin1String(text), "yyyy-MM-dd HH:mm:ss"); }

    long addGoods(const QString &code, const QString &name, bool kit = false, Currency stockValue = {},
                  long taxRate = 0, const QString &category = QStringLiteral("五金"),
                  const QString &model = QStringLiteral("M1"))
    {
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 库存总额, 增值税率, Complex) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {code, category, name, model, QStringLiteral("个"), stockValue.toVariant(), qlonglong(taxRate),
                  kit ? 1 : 0});
        return long(db->scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码=?"), {code}).toLongLong());
    }
    void addStock(long goodsId, const QString &position, const char *quantity)
    {
        db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, ?, ?)"),
                 {qlonglong(goodsId), position, money(quantity).toVariant()});
    }
    void addLayer(long goodsId, const char *quantity, const char *price, const char *total, const char *stamp)
    {
        db->exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, ?, ?, ?, ?)"),
                 {qlonglong(goodsId), money(quantity).toVariant(), money(price).toVariant(), money(total).toVariant(),
                  QString::fromLatin1(stamp)});
    }
    void addComponent(long kitId, long componentId, const char *qty, const char *price, const QString &position = {})
    {
        if (position.isEmpty())
            db->exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (?, ?, ?, ?)"),
                     {qlonglong(kitId), qlonglong(componentId), money(qty).toVariant(), money(price).toVariant()});
        else
            db->exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price, Position) VALUES (?, ?, ?, ?, ?)"),
                     {qlonglong(kitId), qlonglong(componentId), money(qty).toVariant(), money(price).toVariant(),
                      position});
    }

    static Currency money(const char *text) { return *Currency::parse(QString::fromLatin1(text)); }

    // Rows of a query, each value as display text: amounts in plain decimals, Null as "<null>".
    QStringList rows(const QString &sql, const QVariantList &params = {})
    {
        QSqlQuery q = db->exec(sql, params);
        return rowTexts(q, Amounts::AsCurrency);
    }
    QString value(const QString &sql, const QVariantList &params = {})
    {
        const QStringList r = rows(sql, params);
        return r.isEmpty() ? QStringLiteral("<none>") : r.first();
    }
    QStringList layers(long goodsId)
    {
        return rows(QStringLiteral("SELECT 数量, 单价, 总额, 时标 FROM 库存序列表 WHERE ID=? ORDER BY 时标, rowid"),
                    {qlonglong(goodsId)});
    }
    QStringList positions(long goodsId)
    {
        // Positions come in pinyin order of the text collation: 二 < 三 < 一.
        return rows(QStringLiteral("SELECT 货位, 数量 FROM 当前库存表 WHERE ID=? ORDER BY 货位"), {qlonglong(goodsId)});
    }

    // A line of kinds 0 to 3: texts 类别, 名称, 型号, 货位, 单位, handler, party; values number,
    // quantity, price, total, code.
    static GoodInfLine line(const QString &name, const QString &position, const QString &quantity,
                            const QString &price = {}, const QString &total = {}, const QString &party = {},
                            const QString &orderNo = QStringLiteral("1001"))
    {
        GoodInfLine l = GoodInfLine::empty(0);
        l.sTexts = {QStringLiteral("五金"), name, QStringLiteral("M1"), position, QStringLiteral("个"),
                    QStringLiteral("张三"), party, QString()};
        l.sValues = {orderNo, quantity, price, total, QString()};
        return l;
    }

    // Posts one line with the poster of kind (0 stock-in, 1 stock-out, 2 transfer) inside a
    // transaction committed on result 0 and rolled back otherwise, as the dispatcher does.
    int post(int kind, GoodInfLine &l)
    {
        state.EntryMode = kind;
        Transaction t(*db);
        int r = 1;
        if (kind == 0)
            r = PostStockIn(*ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText);
        else if (kind == 1)
            r = PostStockOut(*ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText);
        else if (kind == 2)
            r = PostTransfer(*ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText);
        if (r == 0)
            t.commit();
        else
            t.rollback();
        return r;
    }
    QString goods(long id, const char *columns)
    {
        return value(QStringLiteral("SELECT %1 FROM 货品信息表 WHERE ID=?").arg(QString::fromUtf8(columns)), {qlonglong(id)});
    }

    WorkingSettings settings;
    PostingState state;
    QDateTime clock = at("2024-03-01 10:00:00");
    std::unique_ptr<PostingContext> ctx;
};

} // namespace kv::test

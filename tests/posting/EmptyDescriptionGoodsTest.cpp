// Goods whose category, name or model was left empty in an editor, which stores Null there: a line
// that shows the field empty finds the goods, for a stock-in, a stock-out and a transfer, and never
// takes it for goods that are not registered; a record of such goods is cancelled like any other.
#include "DispatcherFixture.h"

#include "posting/StockMove.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

class EmptyDescriptionGoods : public PostingFixture
{
protected:
    // A goods item 钉 (五金, no model) as the goods editor stores it, with the field given Null.
    long addGoodsWithNull(const char *column)
    {
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES ('N1', '五金', '钉', 'M1', '个')"));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET %1=NULL WHERE 货品编码='N1'").arg(QString::fromUtf8(column)));
        return long(db->scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码='N1'")).toLongLong());
    }
    // A line of 钉 whose texts show the Null field empty.
    static GoodInfLine lineShowing(const char *column, const char *quantity, const QString &party = {})
    {
        GoodInfLine l = line(QStringLiteral("钉"), QStringLiteral("一号库"), QString::fromLatin1(quantity),
                             QStringLiteral("2.5"), QString::number(2.5 * QString::fromLatin1(quantity).toDouble()), party);
        const int slot = QByteArray(column) == "类别" ? 0 : QByteArray(column) == "名称" ? 1 : 2;
        l.sTexts[slot] = QString();
        return l;
    }
};

TEST_F(EmptyDescriptionGoods, LinesOfGoodsWithANullFieldPostToThatGoods)
{
    for (const char *column : {"型号", "类别", "名称"}) {
        SCOPED_TRACE(column);
        db->exec(QStringLiteral("DELETE FROM 货品信息表"));
        db->exec(QStringLiteral("DELETE FROM 当前库存表"));
        db->exec(QStringLiteral("DELETE FROM 库存序列表"));
        const long id = addGoodsWithNull(column);

        GoodInfLine in = lineShowing(column, "4");
        EXPECT_EQ(post(0, in), 0);
        EXPECT_EQ(positions(id), QStringList{"一号库|4"});
        EXPECT_EQ(goods(id, "库存总额, 平均单价"), QStringLiteral("10|2.5"));
        EXPECT_EQ(in.sValues.at(4), QStringLiteral("N1")) << "the code of the goods found";

        GoodInfLine move = lineShowing(column, "1", QStringLiteral("二号库"));
        EXPECT_EQ(post(2, move), 0);
        GoodInfLine out = lineShowing(column, "3");
        EXPECT_EQ(post(1, out), 0);
        EXPECT_EQ(positions(id), QStringList{"二号库|1"});
        EXPECT_EQ(goods(id, "库存总额"), QStringLiteral("2.5"));
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), QStringList{"1"}) << "no second goods item";
    }
}

// The stock query of such a line finds the goods (no "not registered" with the next free ID), and
// an empty text still names no goods whose field holds a text.
TEST_F(EmptyDescriptionGoods, AnEmptyTextMatchesNullAndEmptyButNoOtherText)
{
    const long id = addGoodsWithNull("型号");
    addStock(id, QStringLiteral("一号库"), "7");
    for (const auto &[model, expected] : {std::pair{QString(), 0}, std::pair{QStringLiteral(""), 0},
                                          std::pair{QStringLiteral("M1"), 2}}) {
        SCOPED_TRACE(model.toStdString());
        QStringList texts{QStringLiteral("五金"), QStringLiteral("钉"), model, QStringLiteral("一号库")};
        QStringList values{QString(), QString(), QString(), QString(), QString()};
        long goodsId = 0;
        Currency cost;
        QString detail;
        QDateTime stamp;
        EXPECT_EQ(StockMove(*ctx, texts, values, StockOp::Query, goodsId, cost, detail, stamp), expected);
        if (expected == 0) {
            EXPECT_EQ(goodsId, id);
            EXPECT_EQ(state.LastStockQty.toString(), QStringLiteral("7"));
        }
    }
}

class EmptyDescriptionCancel : public DispatcherFixture
{
};

// 螺丝 with its model and unit left empty: a line of every kind posted for it and cancelled again
// gives back the account set as it was, where the cancel read the empty model as a Null and failed.
TEST_F(EmptyDescriptionCancel, RecordsOfGoodsWithNullTextsAreCancelled)
{
    const long screw = addScrewInStock();
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 型号=NULL, 单位=NULL WHERE ID=?"), {qlonglong(screw)});
    addMode(QStringLiteral("加工出库"), 1, 3);
    struct Case
    {
        const char *name;
        int kind;
        GoodInfLine line;
    };
    const auto blank = [](GoodInfLine l) {
        l.sTexts[LineText::Model] = QString();
        l.sTexts[LineText::Unit] = QString();
        return l;
    };
    const QString screwName = QStringLiteral("螺丝");
    const QString store = QStringLiteral("一号库");
    const Case cases[] = {
        {"stock-in", 0, blank(line(screwName, store, QStringLiteral("5"), QStringLiteral("2.5"), QStringLiteral("12.5"),
                                   QStringLiteral("五金厂")))},
        {"stock-out", 1, blank(line(screwName, store, QStringLiteral("4"), {}, {}, QStringLiteral("车间")))},
        {"transfer", 2, blank(line(screwName, store, QStringLiteral("3"), {}, {}, QStringLiteral("二号库")))},
        {"processing out", 3, blank(processingLine(screwName, store, QStringLiteral("2"), QStringLiteral("加工出库")))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = dump();
        if (c.kind == 3)
            useMode(QStringLiteral("加工出库"));
        views->show(c.kind);
        ASSERT_EQ(post(c.kind, c.line), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_NE(dump(), before);
        clock = clock.addSecs(60);
        EXPECT_EQ(cancel(c.kind), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_EQ(dump(), before);
        EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();
        ui.clear();
        clock = clock.addSecs(60);
    }
}

} // namespace
} // namespace kv::test

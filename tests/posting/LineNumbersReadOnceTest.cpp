// A quantity typed with a thousands separator ("1,000", as an amount box accepts it) is one number
// wherever a line reads it: the record row, the goods' average and the pending offsets of a
// processing line, and the average of opening stock registered at a new position, all count the
// quantity the stock move puts at the position, never only the digits before the separator. A
// quantity typed to the fifth decimal is the amount of four decimals the stock holds, and a price
// worked out from the cost divides the cost by that amount.
#include "DispatcherFixture.h"

#include "posting/Partners.h"
#include "posting/PostProcessing.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class LineNumbersReadOnce : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        screw = addScrewInStock();   // 10 at 一号库 in one layer of 10 at 2; value 20, average 2
        views->show(3);
    }
    QString goodsTotals() { return goods(screw, "库存总额, 平均单价"); }

    long screw = 0;
};

struct ProcessingCase
{
    const char *name;
    long rule;
    const char *quantity;
    const char *price;
    const char *total;
    const char *row;     // 数量|单价|价值|相关数量|相关价值
    const char *goods;   // 库存总额|平均单价
    const char *stock;   // the position 一号库 afterwards
};

TEST_F(LineNumbersReadOnce, ProcessingCountsTheWholeQuantityItMoves)
{
    const long related = addMode(s("外协收回"), 0, 0);
    // Worked out by hand from the stock of 10 worth 20:
    // custom: 1000 at 2 worth 2000 -> 2020 over 1010 = 2.
    // average: 1000 × 2 = 2000 -> 2020 over 1010 = 2.
    // custom with a fraction: 1000.5 at 3 worth 3001.5 -> 3021.5 over 1010.5 = 2.99010391 -> 2.9901.
    // main side of a related pair: pending 1000 and the line value 2000.
    const ProcessingCase cases[] = {
        {"custom", 0, "1,000", "2", "2000", "1000|2|2000|0|0", "2020|2", "1010"},
        {"average", 4, "1,000", "9", "9", "1000|2|2000|0|0", "2020|2", "1010"},
        {"custom with a fraction", 0, "1,000.5", "3", "3001.5", "1000.5|3|3001.5|0|0", "3021.5|2.9901", "1010.5"},
        {"main side", 0, "1,000", "2", "2000", "1000|2|2000|1000|2000", "2020|2", "1010"},
    };
    for (const ProcessingCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString mode = s(c.name);
        addMode(mode, 0, c.rule, 0, QString::fromUtf8(c.name) == s("main side") ? related : 0);
        useMode(mode);
        ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s(c.quantity), mode, s(c.price), s(c.total))),
                  code(PostResult::Done))
            << ui.lastMessage().toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT 数量, 单价, 价值, 相关数量, 相关价值 FROM 处理记录表 ORDER BY M_ID DESC")),
                  s(c.row));
        EXPECT_EQ(goodsTotals(), s(c.goods));
        EXPECT_EQ(positions(screw), QStringList{s("一号库|") + s(c.stock)});
        EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();

        // The cancel takes off what was posted, back to the starting stock.
        ASSERT_EQ(cancel(3), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_EQ(goodsTotals(), QStringLiteral("20|2"));
        EXPECT_EQ(positions(screw), QStringList{s("一号库|10")});
    }
}

TEST_F(LineNumbersReadOnce, ProcessingGoodsOutOfAThousandTakesAThousand)
{
    // 2000 more at 一号库 in a layer of 2000 at 3: 2010 worth 6020.
    addLayer(screw, "2000", "3", "6000", "2024-02-02 08:00:00");
    db->exec(QStringLiteral("UPDATE 当前库存表 SET 数量=2010 WHERE ID=?"), {qlonglong(screw)});
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额=6020 WHERE ID=?"), {qlonglong(screw)});
    addMode(s("报废"), 1, 3);
    useMode(s("报废"));
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("1,000"), s("报废"))), code(PostResult::Done))
        << ui.lastMessage().toStdString();
    // First in first out: the 10 at 2 (20), then 990 at 3 (2970): cost 2990 for 1000, 2.99 each.
    // Left: 1010 worth 3030, 3 each.
    EXPECT_EQ(value(QStringLiteral("SELECT 数量, 单价, 价值, 备注 FROM 处理记录表")), QStringLiteral("1000|2.99|2990|2,10,20;3,990,2970"));
    EXPECT_EQ(goodsTotals(), QStringLiteral("3030|3"));
    EXPECT_EQ(positions(screw), QStringList{s("一号库|1010")});
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

TEST_F(LineNumbersReadOnce, APriceWorkedOutFromTheCostDividesByTheQuantityHeld)
{
    // A kit of one 螺丝 each, priced 2 in the kit.
    const long kit = addGoods(QStringLiteral("K01"), s("螺丝套装"), true);
    addComponent(kit, screw, "1", "2");
    addMode(s("领用"), 1, 3);
    useMode(s("领用"));
    // 1.23456 is held as 1.2346 (the half to the even at the fifth decimal would not matter here):
    // 1.2346 of the layer at 2 cost 2.4692, which is 2 each; 2.4692 ÷ 1.23456 would be 2.0001.
    struct Case { const char *name; int kind; const char *goods; const char *row; };
    const Case cases[] = {
        {"stock-out", 1, "螺丝", "1.2346|2|2.4692|2.4692"},
        {"processing at the layers' cost", 3, "螺丝", "1.2346|2|2.4692|<none>"},
        // The kit's own row, last: a kit's rows are not cancelled one by one.
        {"kit stock-out", 1, "螺丝套装", "1.2346|2|2.4692|2.4692"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.OperMode = 0;
        views->show(c.kind);
        const bool ofKit = c.goods == std::string("螺丝套装");
        const GoodInfLine l = c.kind == 1
            ? line(s(c.goods), s("一号库"), s("1.23456"), {}, {}, s("车间"), s("2001"))
            : processingLine(s(c.goods), s("一号库"), s("1.23456"), s("领用"));
        ASSERT_EQ(post(c.kind, l), code(PostResult::Done)) << ui.lastMessage().toStdString();
        const QString row = c.kind == 1
            ? value(QStringLiteral("SELECT 数量, 单价, 总额, 进货价 FROM 出库记录表 WHERE ID=? ORDER BY rowid DESC"),
                    {qlonglong(ofKit ? kit : screw)})
            : value(QStringLiteral("SELECT 数量, 单价, 价值, '<none>' FROM 处理记录表 ORDER BY M_ID DESC"));
        EXPECT_EQ(row, s(c.row));
        EXPECT_EQ(positions(screw), QStringList{s("一号库|8.7654")});
        EXPECT_EQ(goodsTotals(), QStringLiteral("17.5308|2"));
        EXPECT_TRUE(invariantBreaks().isEmpty());
        if (!ofKit) {
            ASSERT_EQ(cancel(c.kind), code(PostResult::Done)) << ui.lastMessage().toStdString();
            ASSERT_EQ(positions(screw), QStringList{s("一号库|10")});
        }
    }
}

TEST_F(LineNumbersReadOnce, OpeningStockAtANewPositionIsAveragedOverTheWholeQuantity)
{
    GoodInfLine l = GoodInfLine::empty(5);
    l.sTexts = {QStringLiteral("五金"), s("螺丝"), QStringLiteral("M1"), s("二号库"), s("个"), QString(), QString(),
                QString()};
    l.sValues = {QStringLiteral("170"), QStringLiteral("1,000"), QStringLiteral("3"), QStringLiteral("3000"),
                 QStringLiteral("A01"), QStringLiteral("0"), QStringLiteral("0")};
    {
        Transaction t(*db);
        ASSERT_EQ(RegisterGoods(*ctx, l.sTexts, l.sValues), code(PostResult::Done));
        t.commit();
    }
    // 20 + 3000 = 3020 over 10 + 1000 = 1010: 2.99009901 -> 2.9901.
    EXPECT_EQ(goodsTotals(), QStringLiteral("3020|2.9901"));
    EXPECT_EQ(positions(screw), (QStringList{s("二号库|1000"), s("一号库|10")}));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

} // namespace
} // namespace kv::test

// Worked scenarios on a small account set, every amount worked out by hand to the ten-thousandth:
// processing lines into a new position and out at the layers' cost under both cost methods, a
// related pair priced from the main line, kits posted in and out with their rounding residual and
// batch numbers per kind, and partners found by name whatever its letter case.
#include "DispatcherFixture.h"

#include "core/SysValues.h"
#include "core/ViewSql.h"
#include "posting/Partners.h"
#include "posting/PostProcessing.h"
#include "posting/VerifyGoods.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class ProcessingScenario : public DispatcherFixture
{
protected:
    // 螺丝 (A01): 12 at 一号库 and 3 at 二号库; layers 10 at 2 (20), then 5 at 2.4 (12); 库存总额 32,
    // 平均单价 2.1333, 入库单价 2.35, 出库单价 2.8, 内部单价 1.9.
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        screw = addGoods(QStringLiteral("A01"), s("螺丝"), false, money("32"));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=2.1333, 入库单价=2.35, 出库单价=2.8, 内部单价=1.9 "
                                "WHERE ID=?"),
                 {qlonglong(screw)});
        addStock(screw, s("一号库"), "12");
        addStock(screw, s("二号库"), "3");
        addLayer(screw, "10", "2", "20", "2024-02-01 08:00:00");
        addLayer(screw, "5", "2.4", "12", "2024-02-02 08:00:00");
        views->show(3);
    }
    QString totals() { return goods(screw, "库存总额, 平均单价"); }
    QString row(const QString &criterion)
    {
        return value(QStringLiteral("SELECT 数量, 单价, 价值, 相关数量, 相关价值, 备注, RalRecs_ID, 货位 FROM 处理记录表 WHERE ")
                     + criterion);
    }
    QStringList screwLayers()
    {
        return rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表 WHERE ID=? ORDER BY 时标, rowid"),
                    {qlonglong(screw)});
    }

    long screw = 0;
};

// Goods coming into a position they were never at: priced at the last stock-in price, valued over
// the stock of every position, and given back whole by the cancel.
TEST_F(ProcessingScenario, GoodsInAtANewPositionIsAveragedOverEveryPosition)
{
    addMode(s("退料"), 0, 6);
    useMode(s("退料"));
    const QStringList before = dump();

    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("三号库"), s("3"), s("退料"), s("9"), s("9"))), code(PostResult::Done))
        << ui.lastMessage().toStdString();
    // 2.35 × 3 = 7.05; (32 + 7.05) ÷ (12 + 3 + 3) = 39.05 ÷ 18 = 2.16944…
    EXPECT_EQ(row(QStringLiteral("处理单号=3001")), s("3|2.35|7.05|0|0|<null>|<null>|三号库"));
    EXPECT_EQ(lastLine.sValues.at(2) + QLatin1Char('|') + lastLine.sValues.at(3), QStringLiteral("2.35|7.05"));
    EXPECT_EQ(totals(), QStringLiteral("39.05|2.1694"));
    EXPECT_EQ(positions(screw), (QStringList{s("二号库|3"), s("三号库|3"), s("一号库|12")}));
    EXPECT_EQ(layers(screw).last(), QStringLiteral("3|2.35|7.05|2024-03-01 10:00:00"));
    EXPECT_EQ(value(QStringLiteral("SELECT 时间 FROM 处理记录表")), QStringLiteral("2024-03-01 10:00:00"));
    EXPECT_TRUE(invariantBreaks().isEmpty());

    ASSERT_EQ(cancel(3), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(dump(), before);
}

// Goods out at the cost of the layers consumed: first in first out takes the whole older layer and
// part of the newer one, last in first out the other way round.
TEST_F(ProcessingScenario, GoodsOutAtLayerCostUnderBothCostMethods)
{
    struct Case
    {
        const char *name;
        int costMode;
        const char *row;      // 数量|单价|价值|相关数量|相关价值|备注|RalRecs_ID|货位
        const char *totals;   // 库存总额|平均单价
        QStringList layers;
    };
    const Case cases[] = {
        // 10 at 2 (20) and 1 at 2.4 (2.4): 22.4 ÷ 11 = 2.03636…; 32 − 22.4 = 9.6 over 4 left.
        {"first in first out", 0, "11|2.0364|22.4|0|0|2,10,20;2.4,1,2.4|<null>|一号库", "9.6|2.4",
         {QStringLiteral("4|2.4|9.6")}},
        // 5 at 2.4 (12) and 6 at 2 (12): 24 ÷ 11 = 2.18181…; 32 − 24 = 8 over 4 left.
        {"last in first out", 1, "11|2.1818|24|0|0|2.4,5,12;2,6,12|<null>|一号库", "8|2", {QStringLiteral("4|2|8")}},
    };
    addMode(s("领用"), 1, 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.CostMode = c.costMode;
        useMode(s("领用"));
        ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("11"), s("领用"), s("9"), s("9"))),
                  code(PostResult::Done))
            << ui.lastMessage().toStdString();
        EXPECT_EQ(row(QStringLiteral("处理单号=3001")), s(c.row));
        // The line keeps the zeros it was priced with before the move.
        EXPECT_EQ(lastLine.sValues.at(2) + QLatin1Char('|') + lastLine.sValues.at(3), QStringLiteral("0|0"));
        EXPECT_EQ(totals(), QString::fromLatin1(c.totals));
        EXPECT_EQ(screwLayers(), c.layers);
        EXPECT_EQ(positions(screw), (QStringList{s("二号库|3"), s("一号库|1")}));
        EXPECT_TRUE(invariantBreaks().isEmpty());

        // The cancel puts the consumed layers back and the value with them.
        ASSERT_EQ(cancel(3), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_EQ(totals(), QStringLiteral("32|2.1333"));
        EXPECT_EQ(positions(screw), (QStringList{s("二号库|3"), s("一号库|12")}));
        EXPECT_TRUE(invariantBreaks().isEmpty());
        // The layers put back stand apart from the one left: start the next method from the
        // original two.
        db->exec(QStringLiteral("DELETE FROM 库存序列表"));
        addLayer(screw, "10", "2", "20", "2024-02-01 08:00:00");
        addLayer(screw, "5", "2.4", "12", "2024-02-02 08:00:00");
    }
}

// A goods-out main line valued at the average price, and a goods-in secondary line priced at the
// main line's price: the main line's pending amounts fall by the offsets and come back on cancel.
TEST_F(ProcessingScenario, RelatedPairPricedFromTheMainLine)
{
    const long back = addMode(s("归还"), 0, 5, 1);
    addMode(s("借出"), 1, 4, 0, back);

    useMode(s("借出"));
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("4"), s("借出"), s("0"), s("0"), s("3001"))),
              code(PostResult::Done))
        << ui.lastMessage().toStdString();
    const long main = long(db->scalar(QStringLiteral("SELECT MAX(M_ID) FROM 处理记录表")).toLongLong());
    // 2.1333 × 4 = 8.5332 is the line's value; the layers gave 4 at 2, so 库存总额 falls by 8 only:
    // 24 over 11 left = 2.18181…
    EXPECT_EQ(row(QStringLiteral("处理单号=3001")), s("4|2.1333|8.5332|4|8.5332|2,4,8|<null>|一号库"));
    EXPECT_EQ(totals(), QStringLiteral("24|2.1818"));
    const QStringList afterMain = dump();

    // Entry hands over the main line's price and offsets 3 and 3 × 2.1333.
    useMode(s("归还"), main, "3", "6.3999");
    state.CurrentDumpMode.RalPrice = money("2.1333");
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("3"), s("归还"), s("0"), s("0"), s("3002"))),
              code(PostResult::Done))
        << ui.lastMessage().toStdString();
    EXPECT_EQ(row(QStringLiteral("处理单号=3001")), s("4|2.1333|8.5332|1|2.1333|2,4,8|<null>|一号库"));
    EXPECT_EQ(row(QStringLiteral("处理单号=3002")),
              s("3|2.1333|6.3999|-3|-6.3999|<null>|") + QString::number(main) + s("|一号库"));
    // 24 + 6.3999 over 14 = 2.17142…
    EXPECT_EQ(totals(), QStringLiteral("30.3999|2.1714"));
    EXPECT_EQ(screwLayers(), (QStringList{"6|2|12", "5|2.4|12", "3|2.1333|6.3999"}));
    EXPECT_EQ(positions(screw), (QStringList{s("二号库|3"), s("一号库|11")}));
    EXPECT_TRUE(invariantBreaks().isEmpty());

    ASSERT_EQ(cancel(3, QStringLiteral("处理单号=3002")), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(dump(), afterMain);
    ASSERT_EQ(cancel(3, QStringLiteral("处理单号=3001")), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(totals(), QStringLiteral("32|2.1333"));
    EXPECT_EQ(positions(screw), (QStringList{s("二号库|3"), s("一号库|12")}));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

struct EveryRuleCase
{
    long rule;
    const char *line;     // sValues(2)|sValues(3) after the posting
    const char *row;      // 数量|单价|价值|相关数量|相关价值|备注|RalRecs_ID|货位
    const char *totals;   // 库存总额|平均单价
};

// Every price rule in both directions, and a rule no mode editor offers: 3 at 二号库 with 2.5 and
// 7.7 typed, the related record's price 2.0001. Each line is rolled back before the next.
TEST_F(ProcessingScenario, EveryPriceRuleInBothDirections)
{
    const auto postRolledBack = [&](long direction, const EveryRuleCase &c) {
        const QString name = QStringLiteral("rule %1 direction %2").arg(c.rule).arg(direction);
        SCOPED_TRACE(name.toStdString());
        const long id = addMode(name, direction, 0);
        // The code as stored, so that rule 3 with goods in and an unknown rule load as they are.
        db->exec(QStringLiteral("UPDATE 系统信息表 SET Demo=? WHERE ID=?"),
                 {QStringLiteral("110") + QString::number(direction) + QStringLiteral("11") + QString::number(c.rule)
                      + QStringLiteral("0"),
                  qlonglong(id)});
        useMode(name);
        ASSERT_EQ(state.CurrentDumpMode.DeelPrice(), c.rule);
        state.CurrentDumpMode.RalPrice = money("2.0001");
        GoodInfLine l = processingLine(s("螺丝"), s("二号库"), s("3"), name, s("2.5"), s("7.7"));
        Transaction t(*db);
        ASSERT_EQ(PostProcessing(*ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText), code(PostResult::Done));
        EXPECT_EQ(l.sValues.at(2) + QLatin1Char('|') + l.sValues.at(3), QString::fromLatin1(c.line));
        EXPECT_EQ(row(QStringLiteral("1=1")), s(c.row));
        EXPECT_EQ(totals(), QString::fromLatin1(c.totals));
        const QStringList expected = direction == 0 ? QStringList{s("二号库|6"), s("一号库|12")}
                                                    : QStringList{s("一号库|12")};
        EXPECT_EQ(positions(screw), expected);
        EXPECT_TRUE(invariantBreaks().isEmpty());
        t.rollback();
    };
    // Goods out: the layers give 3 at 2 (6) whatever the rule, so 库存总额 is 26 over 12 left.
    const EveryRuleCase out[] = {
        {0, "2.5|7.7", "3|2.5|7.7|0|0|2,3,6|<null>|二号库", "26|2.1667"},
        {1, "1.9|5.7", "3|1.9|5.7|0|0|2,3,6|<null>|二号库", "26|2.1667"},
        {2, "0|0", "3|0|0|0|0|2,3,6|<null>|二号库", "26|2.1667"},
        {3, "0|0", "3|2|6|0|0|2,3,6|<null>|二号库", "26|2.1667"},
        {4, "2.1333|6.3999", "3|2.1333|6.3999|0|0|2,3,6|<null>|二号库", "26|2.1667"},
        {5, "2.0001|6.0003", "3|2.0001|6.0003|0|0|2,3,6|<null>|二号库", "26|2.1667"},
        {6, "2.35|7.05", "3|2.35|7.05|0|0|2,3,6|<null>|二号库", "26|2.1667"},
        {7, "2.8|8.4", "3|2.8|8.4|0|0|2,3,6|<null>|二号库", "26|2.1667"},
        {9, "0|0", "3|0|0|0|0|2,3,6|<null>|二号库", "26|2.1667"},
    };
    for (const EveryRuleCase &c : out)
        postRolledBack(1, c);
    // Goods in: the line's value joins 库存总额 over 18.
    const EveryRuleCase in[] = {
        {0, "2.5|7.7", "3|2.5|7.7|0|0|<null>|<null>|二号库", "39.7|2.2056"},
        {1, "1.9|5.7", "3|1.9|5.7|0|0|<null>|<null>|二号库", "37.7|2.0944"},
        {2, "0|0", "3|0|0|0|0|<null>|<null>|二号库", "32|1.7778"},
        // Kept from an editor that set the rule while the direction was out: nothing is consumed,
        // so the line is worth nothing.
        {3, "0|0", "3|0|0|0|0|<null>|<null>|二号库", "32|1.7778"},
        {4, "2.1333|6.3999", "3|2.1333|6.3999|0|0|<null>|<null>|二号库", "38.3999|2.1333"},
        {5, "2.0001|6.0003", "3|2.0001|6.0003|0|0|<null>|<null>|二号库", "38.0003|2.1111"},
        {6, "2.35|7.05", "3|2.35|7.05|0|0|<null>|<null>|二号库", "39.05|2.1694"},
        {7, "2.8|8.4", "3|2.8|8.4|0|0|<null>|<null>|二号库", "40.4|2.2444"},
        {9, "0|0", "3|0|0|0|0|<null>|<null>|二号库", "32|1.7778"},
    };
    for (const EveryRuleCase &c : in)
        postRolledBack(0, c);
}

// Materials consumed at their layers' cost, and the product they became taken into stock at that
// cost: the product's first layer and average carry exactly what the materials gave up.
TEST_F(ProcessingScenario, ConsumedMaterialCostCarriedIntoTheProduct)
{
    const long product = addGoods(QStringLiteral("P01"), s("支架"));
    addMode(s("生产领料"), 1, 3);
    addMode(s("成品入库"), 0, 0);

    useMode(s("生产领料"));
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("11"), s("生产领料"), s("0"), s("0"), s("3005"))),
              code(PostResult::Done))
        << ui.lastMessage().toStdString();
    const QString cost = value(QStringLiteral("SELECT 价值 FROM 处理记录表 WHERE 处理单号=3005"));
    ASSERT_EQ(cost, QStringLiteral("22.4"));

    useMode(s("成品入库"));
    ASSERT_EQ(post(3, processingLine(s("支架"), s("一号库"), s("2"), s("成品入库"), s("11.2"), cost, s("3005"))),
              code(PostResult::Done))
        << ui.lastMessage().toStdString();
    EXPECT_EQ(goods(product, "库存总额, 平均单价"), QStringLiteral("22.4|11.2"));
    EXPECT_EQ(layers(product), QStringList{QStringLiteral("2|11.2|22.4|2024-03-01 10:00:00")});
    EXPECT_EQ(positions(product), QStringList{s("一号库|2")});
    EXPECT_EQ(totals(), QStringLiteral("9.6|2.4"));
    // Both lines of the document, the materials first.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量, 单价, 价值 FROM 处理记录表 WHERE 处理单号=3005 ORDER BY M_ID")),
              (QStringList{QString::number(screw) + QStringLiteral("|11|2.0364|22.4"),
                           QString::number(product) + QStringLiteral("|2|11.2|22.4")}));
    EXPECT_EQ(lastCode, QStringLiteral("3005"));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

class KitScenario : public DispatcherFixture
{
protected:
    // 工具箱 (K) of 甲件 (0.3333 at 1.15), 乙件 (2 at 0.7) and 丙件 (1.5 at 2.05); no stock anywhere.
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        a = addGoods(QStringLiteral("A"), s("甲件"), false, {}, 130);
        b = addGoods(QStringLiteral("B"), s("乙件"), false, {}, 170);
        c = addGoods(QStringLiteral("C"), s("丙件"));
        kit = addGoods(QStringLiteral("K"), s("工具箱"), true);
        addComponent(kit, a, "0.3333", "1.15");
        addComponent(kit, b, "2", "0.7");
        addComponent(kit, c, "1.5", "2.05");
    }
    QStringList inRows()
    {
        return rows(QStringLiteral("SELECT g.货品编码, r.入库单号, r.数量, r.单价, r.总额, r.货位, r.BID FROM 入库记录表 r "
                                   "JOIN 货品信息表 g ON g.ID=r.ID ORDER BY r.rowid"));
    }
    QStringList outRows()
    {
        return rows(QStringLiteral("SELECT g.货品编码, r.出库单号, r.数量, r.单价, r.总额, r.进货价, r.\"增值税率(‰)\", r.备注, "
                                   "r.BID FROM 出库记录表 r JOIN 货品信息表 g ON g.ID=r.ID ORDER BY r.rowid"));
    }
    QString layersOf(long id) { return layers(id).join(QLatin1Char(';')); }

    long a = 0, b = 0, c = 0, kit = 0;
};

TEST_F(KitScenario, KitInThenOutCarriesEveryComponentToTheTenThousandth)
{
    // 7 kits worth 69.93: 甲件 2.3331 (7 × 0.3333) worth 1.15 × 2.3331 = 2.683065 -> 2.6831,
    // 乙件 14 worth 9.8, 丙件 10.5 worth 21.525; the sum 34.0081 falls short of 69.93 by 35.9219,
    // which 丙件 takes on: 57.4469.
    views->show(0);
    ASSERT_EQ(post(0, line(s("工具箱"), s("一号库"), QStringLiteral("7"), QStringLiteral("9.99"), QStringLiteral("69.93"),
                           s("华强公司"), QStringLiteral("1001"))),
              code(PostResult::Done))
        << ui.lastMessage().toStdString();
    EXPECT_EQ(inRows(), (QStringList{s("A|1001|2.3331|1.15|2.6831|一号库|1"), s("B|1001|14|0.7|9.8|一号库|1"),
                                     s("C|1001|10.5|2.05|57.4469|一号库|1"), s("K|1001|7|9.99|69.93|一号库|1")}));
    // 2.6831 ÷ 2.3331 = 1.15001…, 57.4469 ÷ 10.5 = 5.47113…
    EXPECT_EQ(goods(a, "库存总额, 平均单价, 入库单价"), QStringLiteral("2.6831|1.15|1.15"));
    EXPECT_EQ(goods(b, "库存总额, 平均单价, 入库单价"), QStringLiteral("9.8|0.7|0.7"));
    EXPECT_EQ(goods(c, "库存总额, 平均单价, 入库单价"), QStringLiteral("57.4469|5.4711|2.05"));
    EXPECT_EQ(goods(kit, "库存总额, 入库单价, 默认货位"), s("0|9.99|一号库"));
    EXPECT_EQ(layersOf(c), QStringLiteral("10.5|2.05|57.4469|2024-03-01 10:00:00"));
    EXPECT_TRUE(positions(kit).isEmpty());
    EXPECT_TRUE(invariantBreaks().isEmpty());
    // The last line of the stock-in document holds the last component; its number is kept.
    EXPECT_EQ(lastCode, QStringLiteral("1001"));

    // 2 kits out in consumption mode, first in first out, under the same number in the other kind.
    settings.OperMode = 0;
    views->show(1);
    ASSERT_EQ(post(1, line(s("工具箱"), s("一号库"), QStringLiteral("2"), {}, {}, s("机加车间"), QStringLiteral("1001"))),
              code(PostResult::Done))
        << ui.lastMessage().toStdString();
    // 甲件 0.6666 × 1.15 = 0.76659 -> 0.7666; 乙件 4 × 0.7 = 2.8; 丙件 3 × 2.05 = 6.15. The kit row
    // carries their sum 9.7166 as cost and total, and 9.7166 ÷ 2 = 4.8583 as price.
    EXPECT_EQ(outRows(), (QStringList{QStringLiteral("A|1001|0.6666|1.15|0.7666|0.7666|130|1.15,0.6666,0.7666|1"),
                                      QStringLiteral("B|1001|4|0.7|2.8|2.8|170|0.7,4,2.8|1"),
                                      QStringLiteral("C|1001|3|2.05|6.15|6.15|0|2.05,3,6.15|1"),
                                      QStringLiteral("K|1001|2|4.8583|9.7166|9.7166|0|<null>|1")}));
    // 甲件 2.6831 − 0.7666 = 1.9165 over 1.6665; 丙件 57.4469 − 6.15 = 51.2969 over 7.5 = 6.83958…
    EXPECT_EQ(goods(a, "库存总额, 平均单价, 出库单价"), QStringLiteral("1.9165|1.15|1.15"));
    EXPECT_EQ(goods(b, "库存总额, 平均单价, 出库单价"), QStringLiteral("7|0.7|0.7"));
    EXPECT_EQ(goods(c, "库存总额, 平均单价, 出库单价"), QStringLiteral("51.2969|6.8396|2.05"));
    EXPECT_EQ(goods(kit, "库存总额, 出库单价, 默认货位"), s("0|4.8583|一号库"));
    EXPECT_EQ(layersOf(a), QStringLiteral("1.6665|1.15|1.9165|2024-03-01 10:00:00"));
    EXPECT_EQ(positions(a), QStringList{s("一号库|1.6665")});
    EXPECT_EQ(positions(c), QStringList{s("一号库|7.5")});
    EXPECT_TRUE(invariantBreaks().isEmpty());

    // The next kit line of the stock-out document is batch 2, a plain line of it batch 0; the
    // stock-in document's batches are untouched.
    ASSERT_EQ(post(1, line(s("工具箱"), s("一号库"), QStringLiteral("1"), {}, {}, s("机加车间"), QStringLiteral("1001"))),
              code(PostResult::Done));
    ASSERT_EQ(post(1, line(s("乙件"), s("一号库"), QStringLiteral("1"), {}, {}, s("机加车间"), QStringLiteral("1001"))),
              code(PostResult::Done));
    EXPECT_EQ(rows(QStringLiteral("SELECT BID FROM 出库记录表 ORDER BY rowid")),
              (QStringList{"1", "1", "1", "1", "2", "2", "2", "2", "0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT BID FROM 入库记录表")), QStringList{"1"});
    EXPECT_EQ(positions(b), QStringList{s("一号库|7")});
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

class PartnerScenario : public PostingFixture
{
};

// A partner typed in another letter case, or with the same name for another role, is the same
// partner; a new name is a new partner with only its own role.
TEST_F(PartnerScenario, NamesAreFoundWhateverTheirLetterCase)
{
    Transaction t(*db);
    const long supplier = GetCusEmpID(*ctx, QStringLiteral("Acme Ltd"), QStringLiteral("Supplier"), false);
    EXPECT_EQ(GetCusEmpID(*ctx, QStringLiteral("ACME LTD"), QStringLiteral("Relative"), false), supplier);
    EXPECT_EQ(GetCusEmpID(*ctx, QStringLiteral("acme ltd"), QStringLiteral("Supplier"), false), supplier);
    const long other = GetCusEmpID(*ctx, QStringLiteral("Acme Ltd."), QStringLiteral("Customer"), false);
    EXPECT_NE(other, supplier);
    EXPECT_EQ(rows(QStringLiteral("SELECT 客户名称, Supplier, Customer, Relative FROM 客户信息表 ORDER BY Cus_ID")),
              (QStringList{QStringLiteral("Acme Ltd|1|0|1"), QStringLiteral("Acme Ltd.|0|1|0")}));
    const long clerk = GetCusEmpID(*ctx, QStringLiteral("Li Si"), QStringLiteral("DTrans"), true);
    EXPECT_EQ(GetCusEmpID(*ctx, QStringLiteral("LI SI"), QStringLiteral("MTrans"), true), clerk);
    EXPECT_EQ(value(QStringLiteral("SELECT 姓名, ITrans, OTrans, MTrans, DTrans FROM 雇员信息表")),
              QStringLiteral("Li Si|0|0|1|1"));
    t.rollback();
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

class UserFieldDates : public DispatcherFixture
{
};

// A date user field takes a date the way people type it, with or without leading zeros and with a
// time; a text that is no date, or none at all, refuses the line.
TEST_F(UserFieldDates, DatesAreReadAsTyped)
{
    db->addField(QStringLiteral("入库记录表"), FieldDef::of(QStringLiteral("到货日期"), FieldType::Date));
    db->addField(QStringLiteral("处理记录表"), FieldDef::of(QStringLiteral("到货日期"), FieldType::Date));
    settings.ActionEXDefs = QStringList{QStringLiteral("到货日期,,0"), QString(), QString(), QStringLiteral("到货日期,,0")};
    RebuildRegisterQueries(3, *db, settings);
    addGoods(QStringLiteral("A01"), QString::fromUtf8("螺丝"));
    addMode(QString::fromUtf8("收料"), 0, 0);
    struct Case { const char *typed; PostResult result; const char *stored; };
    const Case cases[] = {
        {"2024-03-05", PostResult::Done, "2024-03-05 00:00:00"},
        {"2024-3-5", PostResult::Done, "2024-03-05 00:00:00"},
        {"2024-3-5 8:05", PostResult::Done, "2024-03-05 08:05:00"},
        {"2024/3/5", PostResult::Done, "2024-03-05 00:00:00"},
        {"2024-2-30", PostResult::Failed, ""},
        {"明天", PostResult::Failed, ""},
        {"", PostResult::Failed, ""},
    };
    for (int kind : {0, 3}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(kind) + " " + c.typed);
            GoodInfLine l = kind == 0 ? line(QString::fromUtf8("螺丝"), QString::fromUtf8("一号库"), QStringLiteral("1"),
                                             QStringLiteral("2"), QStringLiteral("2"), QString::fromUtf8("华强公司"))
                                      : processingLine(QString::fromUtf8("螺丝"), QString::fromUtf8("一号库"),
                                                       QStringLiteral("1"), QString::fromUtf8("收料"),
                                                       QStringLiteral("2"), QStringLiteral("2"));
            l.sExValues = {QString::fromUtf8(c.typed)};
            if (kind == 3)
                useMode(QString::fromUtf8("收料"));
            views->show(kind);
            const QStringList before = dump();
            ASSERT_EQ(post(kind, l), code(c.result)) << ui.lastMessage().toStdString();
            if (c.result == PostResult::Done) {
                const QString table = kind == 0 ? QStringLiteral("入库记录表") : QStringLiteral("处理记录表");
                EXPECT_EQ(value(QStringLiteral("SELECT 到货日期 FROM %1 ORDER BY rowid DESC LIMIT 1").arg(table)),
                          QString::fromLatin1(c.stored));
            } else {
                EXPECT_EQ(dump(), before);
            }
        }
    }
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

class RepairScenario : public DispatcherFixture
{
};

// One goods item made inconsistent three ways at once, repaired under each cost method: the
// surplus layer quantity goes in the account set's cost order, then the stock value and the
// average follow the layers, with fractional differences in the report.
TEST_F(RepairScenario, EverythingOffIsRepairedInOrderUnderEachCostMethod)
{
    struct Case
    {
        const char *name;
        int costMode;
        const char *stock;       // total over two positions: 1 + the rest
        const char *internal;
        QStringList layers;      // 数量|单价|总额 afterwards, oldest first
        const char *totals;      // 库存总额|平均单价 afterwards
        QString report;
    };
    const QString heading = QStringLiteral("对指定货品进行下列纠正:\n");
    const Case cases[] = {
        // Layers 3 at 2 and 2 at 2.5 hold 5 worth 11 against 4 in stock: 1 at 2 goes, 9 remain.
        {"surplus, first in first out", 0, "3", "1.7", {"2|2|4", "2|2.5|5"}, "9|2.25",
         heading + QStringLiteral("\n步骤1:\t纠正库存数量表与入库序列表数量差额,差额为1.")
             + QStringLiteral("\n步骤2:\t纠正库存数量表与货品信息表总额差额,差额为-11.")
             + QStringLiteral("\n步骤3:\t纠正货品平均单价为库存总额/库存数量,差额为-0.75.")},
        // The newest layer gives the unit: 1 at 2.5 goes, 8.5 remain.
        {"surplus, last in first out", 1, "3", "1.7", {"3|2|6", "1|2.5|2.5"}, "8.5|2.125",
         heading + QStringLiteral("\n步骤1:\t纠正库存数量表与入库序列表数量差额,差额为1.")
             + QStringLiteral("\n步骤2:\t纠正库存数量表与货品信息表总额差额,差额为-11.5.")
             + QStringLiteral("\n步骤3:\t纠正货品平均单价为库存总额/库存数量,差额为-0.875.")},
        // 6.5 in stock against 5 in layers: 1.5 at the internal price 1.7, worth nothing; 11 over
        // 6.5 is 1.6923…
        {"shortage", 0, "5.5", "1.7", {"3|2|6", "2|2.5|5", "1.5|1.7|0"}, "11|1.6923",
         heading + QStringLiteral("\n步骤1:\t纠正库存数量表与入库序列表数量差额,差额为-1.5.")
             + QStringLiteral("\n步骤2:\t纠正库存数量表与货品信息表总额差额,差额为-9.")
             + QStringLiteral("\n步骤3:\t纠正货品平均单价为库存总额/库存数量,差额为-1.3077.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.CostMode = c.costMode;
        db->exec(QStringLiteral("DELETE FROM 货品信息表"));
        db->exec(QStringLiteral("DELETE FROM 当前库存表"));
        db->exec(QStringLiteral("DELETE FROM 库存序列表"));
        const long id = addGoods(QStringLiteral("A01"), QString::fromUtf8("螺丝"), false, money("20"));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=3, 内部单价=? WHERE ID=?"),
                 {money(c.internal).toVariant(), qlonglong(id)});
        addStock(id, QString::fromUtf8("一号库"), "1");
        addStock(id, QString::fromUtf8("二号库"), c.stock);
        addLayer(id, "3", "2", "6", "2024-01-01 08:00:00");
        addLayer(id, "2", "2.5", "5", "2024-01-02 08:00:00");
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        QString code = QStringLiteral("A01");
        ASSERT_EQ(VerifyGoods(*ctx, code, false), 1);
        EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表 ORDER BY 时标, rowid")), c.layers);
        EXPECT_EQ(goods(id, "库存总额, 平均单价"), QString::fromLatin1(c.totals));
        EXPECT_EQ(ui.lastMessage(), c.report);
        EXPECT_TRUE(invariantBreaks().isEmpty());
        // Repaired goods need nothing more.
        ui.answer(MsgAnswer::Yes);
        ASSERT_EQ(VerifyGoods(*ctx, code, false), 1);
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("校验过程没有发现问题,不需要进行纠正."));
    }
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

class NumberingScenario : public DispatcherFixture
{
protected:
    QString lastNumber(int kind) { return GetSysValue(QStringLiteral("LastCode") + QString::number(kind), QString(), *db, ui); }
};

// Each kind keeps its own last document number; a cancel stores the number of the record it took
// away under the record's kind, and a number read to the same whole number is no new number.
TEST_F(NumberingScenario, EveryKindKeepsItsOwnLastNumber)
{
    const long screw = addScrewInStock();
    addMode(QString::fromUtf8("收料"), 0, 0);
    views->show(0);
    ASSERT_EQ(post(0, line(QString::fromUtf8("螺丝"), QString::fromUtf8("一号库"), QStringLiteral("2"), QStringLiteral("2"),
                           QStringLiteral("4"), QString::fromUtf8("华强公司"), QStringLiteral("1001"))),
              code(PostResult::Done));
    views->show(1);
    ASSERT_EQ(post(1, line(QString::fromUtf8("螺丝"), QString::fromUtf8("一号库"), QStringLiteral("3"), {}, {},
                           QString::fromUtf8("车间"), QStringLiteral("2001"))),
              code(PostResult::Done));
    views->show(2);
    ASSERT_EQ(post(2, line(QString::fromUtf8("螺丝"), QString::fromUtf8("一号库"), QStringLiteral("1"), {}, {},
                           QString::fromUtf8("二号库"), QStringLiteral("4001"))),
              code(PostResult::Done));
    views->show(3);
    useMode(QString::fromUtf8("收料"));
    ASSERT_EQ(post(3, processingLine(QString::fromUtf8("螺丝"), QString::fromUtf8("一号库"), QStringLiteral("1"),
                                     QString::fromUtf8("收料"), QStringLiteral("2"), QStringLiteral("2"))),
              code(PostResult::Done));
    EXPECT_EQ(lastNumber(0), QStringLiteral("1001"));
    EXPECT_EQ(lastNumber(1), QStringLiteral("2001"));
    EXPECT_EQ(lastNumber(2), QStringLiteral("4001"));
    EXPECT_EQ(lastNumber(3), QStringLiteral("3001"));

    // A later stock-in numbered 1001.4 reads as 1001: the last number stays as it was.
    views->show(0);
    ASSERT_EQ(post(0, line(QString::fromUtf8("螺丝"), QString::fromUtf8("一号库"), QStringLiteral("1"), QStringLiteral("2"),
                           QStringLiteral("2"), QString::fromUtf8("华强公司"), QStringLiteral("1001.4")),
                   QStringLiteral("1001")),
              code(PostResult::Done));
    EXPECT_EQ(lastCode, QStringLiteral("1001"));
    EXPECT_EQ(lastNumber(0), QStringLiteral("1001"));
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT 入库单号 FROM 入库记录表")), QStringList{"1001"});

    // Cancelling the stock-out of an older document leaves the stock-out's last number where it is:
    // setting it back to 2001 would propose 2002, which may be in use.
    SetSysValue(QStringLiteral("LastCode1"), QStringLiteral("2005"), *db, ui);
    ASSERT_EQ(cancel(1), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(lastNumber(1), QStringLiteral("2005"));
    EXPECT_EQ(lastNumber(0), QStringLiteral("1001"));
    EXPECT_EQ(positions(screw).size(), 2);
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

class KitPositionsScenario : public DispatcherFixture
{
};

// With components at positions of their own, a kit line at "默认" puts each component at its own
// position (or at "默认" when it has none) and takes it from there again.
TEST_F(KitPositionsScenario, KitAtTheDefaultPositionUsesTheComponentsOwnPositions)
{
    db->addField(QStringLiteral("套件配置表"), FieldDef::text(QStringLiteral("Position"), 10));
    settings.MultiPos = true;
    const long a = addGoods(QStringLiteral("A"), QString::fromUtf8("甲件"), false, {}, 130);
    const long b = addGoods(QStringLiteral("B"), QString::fromUtf8("乙件"), false, {}, 170);
    const long k = addGoods(QStringLiteral("K"), QString::fromUtf8("套装"), true);
    addComponent(k, a, "2", "1.5", QString::fromUtf8("甲库"));
    addComponent(k, b, "1", "3");

    views->show(0);
    ASSERT_EQ(post(0, line(QString::fromUtf8("套装"), QString::fromUtf8("默认"), QStringLiteral("3"), QStringLiteral("6.6667"),
                           QStringLiteral("20"), QString::fromUtf8("华强公司"))),
              code(PostResult::Done))
        << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量, 单价, 总额, 货位, BID FROM 入库记录表 ORDER BY rowid")),
              (QStringList{QString::number(a) + QString::fromUtf8("|6|1.5|9|甲库|1"),
                           QString::number(b) + QString::fromUtf8("|3|3|11|默认|1"),
                           QString::number(k) + QString::fromUtf8("|3|6.6667|20|默认|1")}));
    EXPECT_EQ(positions(a), QStringList{QString::fromUtf8("甲库|6")});
    EXPECT_EQ(positions(b), QStringList{QString::fromUtf8("默认|3")});
    EXPECT_EQ(goods(a, "库存总额, 平均单价, 默认货位"), QString::fromUtf8("9|1.5|甲库"));
    EXPECT_EQ(goods(b, "库存总额, 平均单价, 默认货位"), QString::fromUtf8("11|3.6667|默认"));
    EXPECT_EQ(goods(k, "入库单价, 默认货位"), QString::fromUtf8("6.6667|默认"));

    // One kit out in sales mode at 7: 甲件 2 × 1.5 = 3 and 乙件 3, so 乙件 carries 4 of the 7; the
    // layers give 3 and 3.
    settings.OperMode = 1;
    views->show(1);
    ASSERT_EQ(post(1, line(QString::fromUtf8("套装"), QString::fromUtf8("默认"), QStringLiteral("1"), QStringLiteral("7"),
                           QStringLiteral("7"), QString::fromUtf8("门市"))),
              code(PostResult::Done))
        << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量, 单价, 总额, 进货价, \"增值税率(‰)\", 备注, 货位, BID FROM 出库记录表 ORDER BY rowid")),
              (QStringList{QString::number(a) + QString::fromUtf8("|2|1.5|3|3|130|1.5,2,3|甲库|1"),
                           QString::number(b) + QString::fromUtf8("|1|3|4|3|170|3,1,3|默认|1"),
                           QString::number(k) + QString::fromUtf8("|1|7|7|6|0|<null>|默认|1")}));
    EXPECT_EQ(positions(a), QStringList{QString::fromUtf8("甲库|4")});
    EXPECT_EQ(positions(b), QStringList{QString::fromUtf8("默认|2")});
    EXPECT_EQ(goods(a, "库存总额, 平均单价, 出库单价"), QStringLiteral("6|1.5|1.5"));
    EXPECT_EQ(goods(b, "库存总额, 平均单价, 出库单价"), QStringLiteral("8|4|3"));
    EXPECT_EQ(goods(k, "出库单价, 库存总额"), QStringLiteral("7|0"));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

} // namespace
} // namespace kv::test

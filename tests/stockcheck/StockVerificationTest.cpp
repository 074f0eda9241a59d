// The five consistency checks: each finds the goods item made inconsistent on purpose, the repair
// through VerifyGoods mends it, and afterwards all five checks come back clean.
#include "StockcheckFixture.h"

#include "posting/PostingServices.h"
#include "posting/VerifyGoods.h"
#include "stockcheck/StockVerification.h"

#include <functional>

namespace kv::test {
namespace {

// Each test writes goods, stock rows and layers through the fixture, reads a check back as text
// with found(), and may mend an item with repair(). Both work on the fixture's one database, so a
// check sees what a repair has just written.
class StockVerificationTest : public StockcheckFixture
{
public:
    // Each row becomes code|model|average|figure, such as Q1|型|0|2. Sorting makes the comparison
    // independent of the order in which the check returns its rows.
    QStringList found(int check)
    {
        QStringList out;
        for (const VerifyRow &r : RunVerifyCheck(db(), check))
            out << QStringList{r.code, r.model, r.average.toString(), r.figure.toString()}.join(QLatin1Char('|'));
        out.sort();
        return out;
    }
    void expectAllClean()
    {
        // Check numbers run from 1 to 5. The second found() call is evaluated only when the
        // expectation fails, to name the rows still listed.
        for (int c = 1; c <= 5; ++c)
            EXPECT_TRUE(found(c).isEmpty()) << "check " << c << ": " << found(c).join(QLatin1Char(',')).toStdString();
    }
    long repair(const QString &code)
    {
        PostingContext ctx = ws->postingContext();
        QString c = code;
        return VerifyGoods(ctx, c, true);
    }
    // A consistent goods item: stock 10 at two locations, layers 4 at 2 and 6 at 3 (value 26).
    qint64 consistent(const QString &code)
    {
        // The numbers agree on every side: 4 × 2 + 6 × 3 = 26 is the stock value, 26 / 10 = 2.6
        // the average, and 7 + 3 = 10 the quantity of both layers together. Changing one of them
        // makes the item show up in a check.
        const qint64 id = goods(code, 2.6, 26);
        stock(id, QStringLiteral("A"), 7);
        stock(id, QStringLiteral("B"), 3);
        layer(id, 4, 2);
        layer(id, 6, 3);
        return id;
    }
};

// One deliberate fault: breakIt writes the item, check is the one that must list it, and listed is
// the exact row expected, whose first part is also the code to repair.
struct BrokenCase
{
    const char *name;
    int check;
    std::function<void(StockVerificationTest &)> breakIt;
    QString listed;   // "货品编码|型号|平均单价|figure"
};

TEST_F(StockVerificationTest, EachCheckFindsItsFaultAndTheRepairMendsIt)
{
    const QList<BrokenCase> cases = {
        {"stock 5 and 3 against layers of 10", QuantityDifference,
         [](StockVerificationTest &t) {
             // Only the quantity is off: 10 - (5 + 3) = 2. Value and average fit the layer, 10 × 2
             // = 20. The expected row shows average 0 although 2 is stored.
             const qint64 id = t.goods(QStringLiteral("Q1"), 2, 20);
             t.stock(id, QStringLiteral("A"), 5);
             t.stock(id, QStringLiteral("B"), 3);
             t.layer(id, 10, 2);
         },
         QStringLiteral("Q1|型|0|2")},
        {"stock rows without any layer", ExtraStock,
         [](StockVerificationTest &t) {
             // The figure is the sum over both locations, 4 + 1.5 = 5.5.
             const qint64 id = t.goods(QStringLiteral("S1"), 0, 0);
             t.stock(id, QStringLiteral("A"), 4);
             t.stock(id, QStringLiteral("B"), 1.5);
         },
         QStringLiteral("S1|型|0|5.5")},
        {"layers without any stock row", ExtraLayers,
         [](StockVerificationTest &t) {
             const qint64 id = t.goods(QStringLiteral("L1"), 2, 6);
             t.layer(id, 3, 2);
         },
         QStringLiteral("L1|型|0|3")},
        {"layer value above 库存总额", StockValue,
         [](StockVerificationTest &t) {
             // The layer is worth 10 × 2.5 = 25 against a stored value of 20, so the figure is 5.
             // Quantity and average agree.
             const qint64 id = t.goods(QStringLiteral("V1"), 2.5, 20);
             t.stock(id, QStringLiteral("A"), 10);
             t.layer(id, 10, 2.5);
         },
         QStringLiteral("V1|型|0|5")},
        {"average price off", AveragePrice,
         [](StockVerificationTest &t) {
             // The layers average (8 + 18) / 10 = 2.6 against the stored 3, a difference of 0.4.
             // The stored value 26 is right, so only the price is at fault.
             const qint64 id = t.goods(QStringLiteral("P1"), 3, 26);
             t.stock(id, QStringLiteral("A"), 10);
             t.layer(id, 4, 2);
             t.layer(id, 6, 3);
         },
         QStringLiteral("P1|型|3|0.4")},
        {"average price with all stock rows at 0", AveragePrice,
         [](StockVerificationTest &t) {
             // With no layers and no quantity there is nothing to average, so the whole stored
             // price of 5 is the difference.
             const qint64 id = t.goods(QStringLiteral("Z1"), 5, 0);
             t.stock(id, QStringLiteral("A"), 0);
         },
         QStringLiteral("Z1|型|5|5")},
    };
    // This sound item stays in the database during all cases. Since each list is compared exactly,
    // it also shows that no check reports a good item.
    consistent(QStringLiteral("OK"));
    for (const BrokenCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and earlier items remain in it. Each repair must therefore
        // leave its item consistent, or the next exact comparison would fail too.
        c.breakIt(*this);
        EXPECT_EQ(found(c.check), QStringList{c.listed});
        const QString code = c.listed.section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(repair(code), 1);
        expectAllClean();
    }
}

TEST_F(StockVerificationTest, ChecksTwoAndThreeDoNotOverlapWithCheckOne)
{
    // Each item has one side only, a quantity of 2 in stock or in layers. Check 1 must leave both
    // alone even though their quantities differ by 2.
    const qint64 s = goods(QStringLiteral("S"));
    stock(s, QStringLiteral("A"), 2);
    const qint64 l = goods(QStringLiteral("L"));
    layer(l, 2, 1);
    EXPECT_TRUE(found(QuantityDifference).isEmpty());
    EXPECT_EQ(found(ExtraStock), QStringList{QStringLiteral("S|型|0|2")});
    EXPECT_EQ(found(ExtraLayers), QStringList{QStringLiteral("L|型|0|2")});
}

TEST_F(StockVerificationTest, SoldOutGoodsWithZeroStockRowsAreNotExtraStock)
{
    // Stock rows exist here but add up to 0, so the mere presence of rows must not count as extra
    // stock.
    const qint64 id = goods(QStringLiteral("Z"));
    stock(id, QStringLiteral("A"), 0);
    stock(id, QStringLiteral("B"), 0);
    expectAllClean();
}

TEST_F(StockVerificationTest, MissingModelReadsEmpty)
{
    // The null QString makes the fixture store NULL as the model.
    const qint64 id = goods(QStringLiteral("N"), 0, 0, QString());
    stock(id, QStringLiteral("A"), 1);
    const QList<VerifyRow> listed = RunVerifyCheck(db(), ExtraStock);
    // A fatal assertion, because the lines below index the first row.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].model, QString());
    EXPECT_EQ(listed[0].id, id);
}

TEST_F(StockVerificationTest, StockValueWithoutTheLayerTotalFieldUsesQuantityTimesPrice)
{
    // The layer is worth 4 × 3 = 12 while the goods row says 10. Setting 总额 to 10 hides that gap;
    // once the field is dropped, 12 - 10 = 2 appears.
    const qint64 id = goods(QStringLiteral("V"), 2, 10);
    stock(id, QStringLiteral("A"), 4);
    layer(id, 4, 3);
    // The stored 总额 disagrees with 数量 × 单价: the field decides when it is there.
    db().exec(QStringLiteral("UPDATE 库存序列表 SET 总额 = 10"));
    EXPECT_TRUE(found(StockValue).isEmpty());
    db().dropField(QStringLiteral("库存序列表"), QStringLiteral("总额"));
    EXPECT_EQ(found(StockValue), QStringList{QStringLiteral("V|型|0|2")});
}

TEST_F(StockVerificationTest, ConsistentDataAndAnEmptyAccountSetAreClean)
{
    // The first pass runs before any goods exist and covers the empty tables.
    expectAllClean();
    consistent(QStringLiteral("C1"));
    consistent(QStringLiteral("C2"));
    expectAllClean();
}

TEST_F(StockVerificationTest, DescriptionsAndColumnsOfTheTabs)
{
    EXPECT_EQ(VerifyCheckDescription(1), QStringLiteral("库存细目表与入库序列表数量不一致货品."));
    EXPECT_EQ(VerifyCheckColumns(5), QStringLiteral("货品编码;类别;名称;型号;平均单价,1;差额;状态"));
    EXPECT_EQ(VerifyCheckColumns(2), VerifyCheckColumns(3));
}

} // namespace
} // namespace kv::test

// The stock-in, stock-out and transfer posters, driven inside a transaction the test opens and
// commits on result 0 (rolls back otherwise), as the dispatcher does.
#include "PostingFixture.h"

#include "posting/PostResult.h"
#include "posting/Posters.h"
#include "posting/BatchAction.h"
#include "posting/RecordRows.h"

using namespace kv;
using namespace kv::test;

namespace {

// The helpers read the three record tables in full and build known starting stock. Goods IDs are
// written as plain numbers in many places (1 and 2 for kit components), so the order in which a
// test adds goods matters.
class PostingPosters : public PostingFixture
{
protected:
    QStringList inRows()
    {
        // Ordering by rowid gives the order of insertion, so the expected lists also check that
        // component rows are written before the row of their kit.
        return rows(QStringLiteral("SELECT ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID FROM 入库记录表 ORDER BY rowid"));
    }
    QStringList outRows()
    {
        // The tax column needs double quotes inside the SQL because its name contains parentheses
        // and a ‰ sign.
        return rows(QStringLiteral("SELECT ID, 数量, 单价, 总额, 进货价, \"增值税率(‰)\", 备注, BID FROM 出库记录表 ORDER BY rowid"));
    }
    QStringList moveRows()
    {
        return rows(QStringLiteral("SELECT ID, 调拨单号, 数量, 当前货位, 目的货位, 经办人ID, BID FROM 调拨记录表 ORDER BY rowid"));
    }
    // A goods item with layers 2 at 10 and 5 at 12 (库存总额 80), 7 units at 一号库, tax 170 ‰.
    long stocked()
    {
        // Value, position and layers have to agree: 2 × 10 + 5 × 12 = 80, and 2 + 5 = 7 units. A
        // test that changes one of them must change the others or expect a refusal.
        const long id = addGoods(QStringLiteral("G01"), QStringLiteral("轴承"), false, money("80"), 170);
        addStock(id, QStringLiteral("一号库"), "7");
        addLayer(id, "2", "10", "20", "2024-01-01 08:00:00");
        addLayer(id, "5", "12", "60", "2024-01-02 08:00:00");
        // The average is 80 ÷ 7 = 11.4286. The 99 is a price that no test expects, so a stock-out
        // that fails to write 出库单价 shows up.
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=11.4286, 出库单价=99 WHERE ID=?"), {qlonglong(id)});
        return id;
    }
    // Kit 套装 (ID 3) of A (2 at 1.5) and B (1 at 3).
    long kit()
    {
        // These must be the first goods of the database: the components below are linked by the
        // fixed IDs 1 and 2, and the callers use the same numbers.
        addGoods(QStringLiteral("A"), QStringLiteral("甲件"), false, {}, 130);
        addGoods(QStringLiteral("B"), QStringLiteral("乙件"), false, {}, 170);
        const long k = addGoods(QStringLiteral("K"), QStringLiteral("套装"), true);
        addComponent(k, 1, "2", "1.5");
        addComponent(k, 2, "1", "3");
        return k;
    }
};

} // namespace

// One plain stock-in on an empty database, checked in each place it writes: goods, position,
// layer, record row, partner and clerk. The supplier and the clerk do not exist beforehand, so the
// posting has to create them, both with ID 1.
TEST_F(PostingPosters, FirstStockInOfAGoods)
{
    const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    GoodInfLine l = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("4"), QStringLiteral("2.5"),
                         QStringLiteral("10"), QStringLiteral("华强公司"));
    ASSERT_EQ(post(0, l), code(PostResult::Done));
    EXPECT_EQ(goods(id, "入库单价, 平均单价, 库存总额, 默认货位, Sup_ID, ITrans_ID, 访问时间"),
              QStringLiteral("2.5|2.5|10|一号库|1|1|2024-03-01 10:00:00"));
    EXPECT_EQ(positions(id), QStringList{"一号库|4"});
    EXPECT_EQ(layers(id), QStringList{"4|2.5|10|2024-03-01 10:00:00"});
    EXPECT_EQ(inRows(), QStringList{"1|1001|4|2.5|10|2024-03-01 10:00:00|一号库|1|1|0"});
    EXPECT_EQ(value(QStringLiteral("SELECT 客户名称, Supplier, Customer FROM 客户信息表")), QStringLiteral("华强公司|1|0"));
    EXPECT_EQ(value(QStringLiteral("SELECT 姓名, ITrans, OTrans FROM 雇员信息表")), QStringLiteral("张三|1|0"));
    // No goods code is passed to line(), yet the fifth value ends up as A01, the code of the goods
    // found by name.
    EXPECT_EQ(l.sValues, (QStringList{"1001", "4", "2.5", "10", "A01"}));
}

// The average is taken over the stock at all positions, not just the one on the line. The line
// goes to a third position, so in the first case the divisor is 6 + 4 + 5 = 15 and the value 100 +
// 60 = 160.
TEST_F(PostingPosters, StockInTable)
{
    struct Case
    {
        const char *quantity;
        const char *total;
        PostResult result;
        const char *goodsAfter;   // 库存总额|平均单价
    };
    const Case cases[] = {
        {"5", "60", PostResult::Done, "160|10.6667"},   // 10 units worth 100 before: 160 ÷ 15
        {"0", "6", PostResult::Done, "106|10.6"},       // quantity 0 with stock: the value grows, the average follows
        {"abc", "6", PostResult::Failed, "100|10"},       // not a number
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity);
        // The outer transaction is rolled back after each case, so A01 can be added again and the
        // next case starts from the same 100 and 10. The commit inside post() does not outlive it.
        Transaction outer(*db);
        const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"), false, money("100"));
        // No WHERE is needed, since the goods just added is the only row at this point.
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=10"));
        addStock(id, QStringLiteral("一号库"), "6");
        addStock(id, QStringLiteral("二号库"), "4");
        GoodInfLine l = line(QStringLiteral("螺丝"), QStringLiteral("三号库"), QString::fromLatin1(c.quantity),
                             QStringLiteral("12"), QString::fromLatin1(c.total), QStringLiteral("华强公司"));
        EXPECT_EQ(post(0, l), code(c.result));
        EXPECT_EQ(goods(id, "库存总额, 平均单价"), QString::fromLatin1(c.goodsAfter));
        outer.rollback();
    }
}

// Each line here must be refused with its own result code and leave nothing behind, including
// partners created on the way.
TEST_F(PostingPosters, StockInRefusals)
{
    addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    // Quantity 0 of a goods without stock: the average would divide by zero; nothing stays.
    GoodInfLine l = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("0"), QStringLiteral("2"),
                         QStringLiteral("0"), QStringLiteral("华强公司"));
    EXPECT_EQ(post(0, l), code(PostResult::Failed));
    EXPECT_TRUE(inRows().isEmpty());
    // The line names a supplier who is not on file yet, so a count of 0 shows that the failed
    // posting did not keep a partner either.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")), QStringLiteral("0"));
    // Unregistered goods.
    l = line(QStringLiteral("垫圈"), QStringLiteral("一号库"), QStringLiteral("1"), QStringLiteral("2"),
             QStringLiteral("2"));
    EXPECT_EQ(post(0, l), code(PostResult::NotRegistered));
    // A save-back value longer than its field: 9; a save-back line without TAB or naming no field: 1.
    for (const auto &[text, result] : {std::pair{QStringLiteral("单位\t") + QString(8, QChar(u'箱')), 9},
                                       std::pair{QStringLiteral("单位 箱"), 1}, std::pair{QStringLiteral("颜色\t红"), 1}}) {
        SCOPED_TRACE(text.toStdString());
        l = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("1"), QStringLiteral("2"),
                 QStringLiteral("2"));
        l.sUserText = text;
        // The same goods and quantities are posted each time and only the save-back text differs,
        // so the code returned can come from that text alone.
        EXPECT_EQ(post(0, l), result);
    }
    EXPECT_TRUE(positions(1).isEmpty());
}

TEST_F(PostingPosters, SaveBackFieldsReachTheGoods)
{
    const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    GoodInfLine l = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("1"), QStringLiteral("2"),
                         QStringLiteral("2"));
    // One text covers three rules: fields are separated by line breaks with a TAB before the
    // value, an empty value (型号) leaves M1 standing, and of two values for 单位 the later one wins,
    // 箱 over 盒.
    l.sUserText = QStringLiteral("单位\t盒\r\n型号\t\r\n单位\t箱\r\n警戒库存\t5.5");
    ASSERT_EQ(post(0, l), code(PostResult::Done));
    EXPECT_EQ(goods(id, "单位, 型号, 警戒库存"), QStringLiteral("箱|M1|5.5"));
}

// A kit is booked as its components plus one row for the kit itself. The kit never gains stock:
// its value stays 0 and it has no position, while its price, supplier and clerk are still
// recorded.
TEST_F(PostingPosters, KitStockIn)
{
    const long k = kit();
    // The apostrophe in the position checks that the name reaches the SQL as data, in the record
    // rows, the goods and the positions alike.
    GoodInfLine l = line(QStringLiteral("套装"), QStringLiteral("A'区"), QStringLiteral("3"), QStringLiteral("6.6667"),
                         QStringLiteral("20"), QStringLiteral("华强公司"));
    ASSERT_EQ(post(0, l), code(PostResult::Done));
    // Components at their configured price, the residual of the total on the last; then the kit.
    EXPECT_EQ(inRows(), (QStringList{"1|1001|6|1.5|9|2024-03-01 10:00:00|A'区|1|1|1",
                                     "2|1001|3|3|11|2024-03-01 10:00:00|A'区|1|1|1",
                                     "3|1001|3|6.6667|20|2024-03-01 10:00:00|A'区|1|1|1"}));
    EXPECT_EQ(goods(1, "库存总额, 平均单价"), QStringLiteral("9|1.5"));
    // For 3 kits at 20 in total, A takes 6 × 1.5 = 9 and B the remaining 11 instead of 3 × 3 = 9.
    // The row and layer of B keep the configured price 3, but its average comes from the value: 11
    // ÷ 3 = 3.6667.
    EXPECT_EQ(goods(2, "库存总额, 平均单价"), QStringLiteral("11|3.6667"));
    EXPECT_EQ(goods(k, "入库单价, 库存总额, 默认货位, Sup_ID, ITrans_ID"), QStringLiteral("6.6667|0|A'区|1|1"));
    EXPECT_TRUE(positions(k).isEmpty());
    EXPECT_EQ(positions(1), QStringList{"A'区|6"});
    EXPECT_EQ(layers(2), QStringList{"3|3|11|2024-03-01 10:00:00"});
    // The line holds the last stock line's values.
    EXPECT_EQ(l.sValues, (QStringList{"1001", "3", "3", "11", "K"}));

    // The next kit line of the document gets BID 2; a plain line keeps 0.
    l = line(QStringLiteral("套装"), QStringLiteral("A'区"), QStringLiteral("1"), QStringLiteral("6"),
             QStringLiteral("6"), QStringLiteral("华强公司"));
    ASSERT_EQ(post(0, l), code(PostResult::Done));
    l = line(QStringLiteral("甲件"), QStringLiteral("A'区"), QStringLiteral("1"), QStringLiteral("1"),
             QStringLiteral("1"), QStringLiteral("华强公司"));
    ASSERT_EQ(post(0, l), code(PostResult::Done));
    // Rows of one kit line share a BID, and the next kit line of the same document number gets the
    // next one. A plain line has BID 0 even between or after kits.
    EXPECT_EQ(rows(QStringLiteral("SELECT BID FROM 入库记录表 ORDER BY rowid")),
              (QStringList{"1", "1", "1", "2", "2", "2", "0"}));
}

// Component 99 has no goods record. It is added after two valid components, so the checks on
// component 1 show that nothing posted for a good component survives the failure.
TEST_F(PostingPosters, KitWithAMissingComponentFails)
{
    const long k = kit();
    addComponent(k, 99, "1", "1");
    GoodInfLine l = line(QStringLiteral("套装"), QStringLiteral("一号库"), QStringLiteral("1"), QStringLiteral("9"),
                         QStringLiteral("9"));
    EXPECT_EQ(post(0, l), code(PostResult::Failed));
    EXPECT_TRUE(inRows().isEmpty());
    EXPECT_TRUE(positions(1).isEmpty());

    // With the components in stock, the line out or moved stops at the missing one: a stock-out
    // finds no stock of it, a transfer no goods record to stamp; nothing stays either way.
    for (long c : {1L, 2L}) {
        addStock(c, QStringLiteral("一号库"), "10");
        addLayer(c, "10", "1", "10", "2024-01-01 08:00:00");
    }
    // The same gap gives different codes by kind: 1 is a stock-out and 2 a transfer.
    for (const auto &[kind, result] : {std::pair{1, PostResult::NotAtPosition}, std::pair{2, PostResult::Failed}}) {
        SCOPED_TRACE(kind);
        // The sixth argument is the customer for a stock-out but the destination position for a
        // transfer.
        l = line(QStringLiteral("套装"), QStringLiteral("一号库"), QStringLiteral("1"), {}, {},
                 kind == 2 ? QStringLiteral("二号库") : QStringLiteral("机加车间"));
        EXPECT_EQ(post(kind, l), code(result));
        EXPECT_TRUE(outRows().isEmpty());
        EXPECT_TRUE(moveRows().isEmpty());
        EXPECT_EQ(positions(1), QStringList{"一号库|10"});
        EXPECT_EQ(layers(1), QStringList{"10|1|10|2024-01-01 08:00:00"});
    }
}

// Three units cost 2 × 10 + 1 × 12 = 32, which is 10.6667 each. Mode 0 ignores what was typed and
// uses the cost. Mode 1 keeps typed figures and turns 自动 into 0. Mode 2 keeps typed figures and
// replaces 自动 by the cost, separately for price and total: with price 16 the total is still 32,
// not 48, and with total 50 the price is still 10.6667. The cost column holds 32 in each mode.
TEST_F(PostingPosters, StockOutPricingByOperMode)
{
    struct Case
    {
        int operMode;
        const char *price;
        const char *total;
        const char *row;           // 数量|单价|总额|进货价|税率|备注|BID
        const char *outPrice;      // the goods' 出库单价
    };
    const Case cases[] = {
        {0, "15", "45", "3|10.6667|32|32|170|10,2,20;12,1,12|0", "0"},
        {1, "15", "45", "3|15|45|32|170|10,2,20;12,1,12|0", "15"},
        {1, "自动", "自动", "3|0|0|32|170|10,2,20;12,1,12|0", "0"},
        {2, "15", "45", "3|15|45|32|170|10,2,20;12,1,12|0", "15"},
        {2, "自动", "自动", "3|10.6667|32|32|170|10,2,20;12,1,12|0", "0"},
        {2, "自动", "50", "3|10.6667|50|32|170|10,2,20;12,1,12|0", "0"},
        {2, "16", "自动", "3|16|32|32|170|10,2,20;12,1,12|0", "16"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.operMode) + c.price + c.total);
        // Settings are not part of the database, so the rollback does not restore them; each case
        // has to set the mode itself.
        settings.OperMode = c.operMode;
        Transaction outer(*db);
        const long id = stocked();
        GoodInfLine l = line(QStringLiteral("轴承"), QStringLiteral("一号库"), QStringLiteral("3"),
                             QString::fromUtf8(c.price), QString::fromUtf8(c.total), QStringLiteral("机加车间"));
        ASSERT_EQ(post(1, l), code(PostResult::Done));
        EXPECT_EQ(outRows(), QStringList{QString::fromUtf8(c.row).prepend(QString::number(id) + QLatin1Char('|'))});
        // 4 units left worth 48.
        EXPECT_EQ(goods(id, "出库单价, 库存总额, 平均单价, 默认货位, Cus_ID, OTrans_ID"),
                  QString::fromLatin1(c.outPrice) + QStringLiteral("|48|12|一号库|1|1"));
        EXPECT_EQ(positions(id), QStringList{"一号库|4"});
        // The older layer is used up and gone. The newer one drops from 5 to 4 units and keeps its
        // original time, which later consumption depends on for its order.
        EXPECT_EQ(layers(id), QStringList{"4|12|48|2024-01-02 08:00:00"});
        EXPECT_EQ(value(QStringLiteral("SELECT 客户名称, Supplier, Customer FROM 客户信息表")), QStringLiteral("机加车间|0|1"));
        outer.rollback();
    }
}

// CostMode 0 consumes the oldest layer first, 1 the newest. For 6 units newest first, the cost is
// 5 × 12 + 1 × 10 = 70, or 11.6667 each, leaving 80 − 70 = 10 for the one unit left. The remark
// lists price, quantity and total per layer; a layer that is used up ends in a semicolon, a partly
// used one does not.
TEST_F(PostingPosters, StockOutFifoAndLifo)
{
    struct Case
    {
        int costMode;
        const char *quantity;
        const char *row;        // 数量|单价|总额|进货价|备注
        const char *goodsAfter; // 库存总额|平均单价
    };
    // Layers 2 at 10 (older) and 5 at 12; consumption mode prices the row from the cost.
    const Case cases[] = {
        {0, "3", "3|10.6667|32|32|10,2,20;12,1,12", "48|12"},
        {0, "5", "5|11.2|56|56|10,2,20;12,3,36", "24|12"},
        {1, "3", "3|12|36|36|12,3,36", "44|11"},
        {1, "5", "5|12|60|60|12,5,60;", "20|10"},
        {1, "6", "6|11.6667|70|70|12,5,60;10,1,10", "10|10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.costMode) + " " + c.quantity);
        settings.CostMode = c.costMode;
        Transaction outer(*db);
        const long id = stocked();
        GoodInfLine l = line(QStringLiteral("轴承"), QStringLiteral("一号库"), QString::fromLatin1(c.quantity));
        ASSERT_EQ(post(1, l), code(PostResult::Done));
        EXPECT_EQ(value(QStringLiteral("SELECT 数量, 单价, 总额, 进货价, 备注 FROM 出库记录表")), QString::fromLatin1(c.row));
        EXPECT_EQ(goods(id, "库存总额, 平均单价"), QString::fromLatin1(c.goodsAfter));
        outer.rollback();
    }
}

// Taking out all 7 units leaves nothing to divide the value by, so the old average has to be kept.
TEST_F(PostingPosters, StockOutOfTheLastUnits)
{
    const long id = stocked();
    GoodInfLine l = line(QStringLiteral("轴承"), QStringLiteral("一号库"), QStringLiteral("7"), {}, {},
                         QStringLiteral("机加车间"));
    ASSERT_EQ(post(1, l), code(PostResult::Done));
    // No stock left: the average stays, the value drops by the cost.
    EXPECT_EQ(goods(id, "库存总额, 平均单价"), QStringLiteral("0|11.4286"));
    // Both layers are used up, so both entries end in a semicolon.
    EXPECT_EQ(value(QStringLiteral("SELECT 备注 FROM 出库记录表")), QStringLiteral("10,2,20;12,5,60;"));
    EXPECT_TRUE(positions(id).isEmpty());
    EXPECT_TRUE(layers(id).isEmpty());
}

TEST_F(PostingPosters, StockOutRefusals)
{
    const long id = stocked();
    // More than the position holds: 3, and LastStockQty names what is there.
    GoodInfLine l = line(QStringLiteral("轴承"), QStringLiteral("一号库"), QStringLiteral("8"));
    EXPECT_EQ(post(1, l), code(PostResult::QuantityShort));
    // The quantity comes from shared state written by the refused posting, so the message is built
    // before the next line is posted.
    EXPECT_EQ(postResultMessage(PostResult::QuantityShort, state.LastStockQty, l.sTexts[4]),
              QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:7 个."));
    // Not at that position: the query gives 5 and the stock move gives 5.
    l = line(QStringLiteral("轴承"), QStringLiteral("二号库"), QStringLiteral("1"));
    EXPECT_EQ(post(1, l), code(PostResult::NotAtPosition));
    // Quantity 0 in consumption mode: cost ÷ quantity fails.
    l = line(QStringLiteral("轴承"), QStringLiteral("一号库"), QStringLiteral("0"));
    EXPECT_EQ(post(1, l), code(PostResult::Failed));
    // Layers that do not cover the stock.
    db->exec(QStringLiteral("DELETE FROM 库存序列表 WHERE 单价=12"));
    // The position still holds 7 but the layers now cover only 2. A quantity of 3 therefore passes
    // the position check and fails on the layers.
    l = line(QStringLiteral("轴承"), QStringLiteral("一号库"), QStringLiteral("3"));
    EXPECT_EQ(post(1, l), code(PostResult::SeriesShort));
    EXPECT_TRUE(outRows().isEmpty());
    EXPECT_EQ(positions(id), QStringList{"一号库|7"});
    EXPECT_EQ(goods(id, "库存总额"), QStringLiteral("80"));
}

// Three kits take 6 of A at cost 1 and 3 of B at cost 2, so 6 + 6 = 12 is the cost of the kit row.
// Without typed figures the mode 0 kit price is 12 ÷ 3 = 4. With a typed total of 30, A is priced
// at its configured 1.5 for 9 and B gets the remaining 21, while the cost columns stay the same.
TEST_F(PostingPosters, KitStockOut)
{
    const long k = kit();
    // The kit itself gets no stock or layers, because only the components are drawn from.
    for (long c : {1L, 2L})
        addStock(c, QStringLiteral("一号库"), "10");
    addLayer(1, "10", "1", "10", "2024-01-01 08:00:00");
    addLayer(2, "10", "2", "20", "2024-01-01 08:00:00");
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额=10 WHERE ID=1"));
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额=20 WHERE ID=2"));

    struct Case { int operMode; const char *price; const char *total; QStringList rows; const char *kitOutPrice; };
    const Case cases[] = {
        {0, "", "", {"1|6|1|6|6|130|1,6,6|1", "2|3|2|6|6|170|2,3,6|1", "3|3|4|12|12|0|<null>|1"}, "4"},
        {2, "自动", "自动", {"1|6|1|6|6|130|1,6,6|1", "2|3|2|6|6|170|2,3,6|1", "3|3|0|0|12|0|<null>|1"}, "0"},
        {1, "10", "30", {"1|6|1.5|9|6|130|1,6,6|1", "2|3|3|21|6|170|2,3,6|1", "3|3|10|30|12|0|<null>|1"}, "10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operMode);
        settings.OperMode = c.operMode;
        Transaction outer(*db);
        GoodInfLine l = line(QStringLiteral("套装"), QStringLiteral("一号库"), QStringLiteral("3"),
                             QString::fromUtf8(c.price), QString::fromUtf8(c.total), QStringLiteral("机加车间"));
        // The poster is called directly instead of through post(), so the test sets the entry mode
        // itself and relies on the outer transaction opened above.
        state.EntryMode = 1;
        ASSERT_EQ(PostStockOut(*ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText), code(PostResult::Done));
        EXPECT_EQ(outRows(), c.rows);
        EXPECT_EQ(goods(k, "出库单价, 库存总额"), QString::fromLatin1(c.kitOutPrice) + QStringLiteral("|0"));
        EXPECT_EQ(goods(1, "库存总额, 平均单价"), QStringLiteral("4|1"));
        EXPECT_EQ(positions(2), QStringList{"一号库|7"});
        outer.rollback();
    }
}

// A transfer changes where stock lies, not what it is worth: value, average and layers stay as
// they were, and the default position is not set to the destination.
TEST_F(PostingPosters, TransferOfPlainGoods)
{
    const long id = stocked();
    GoodInfLine l = line(QStringLiteral("轴承"), QStringLiteral("一号库"), QStringLiteral("3"), {}, {},
                         QStringLiteral("二号库"));
    l.sUserText = QStringLiteral("单位\t套");
    ASSERT_EQ(post(2, l), code(PostResult::Done));
    EXPECT_EQ(moveRows(), QStringList{"1|1001|3|一号库|二号库|1|0"});
    EXPECT_EQ(positions(id), (QStringList{"二号库|3", "一号库|4"}));
    EXPECT_EQ(goods(id, "库存总额, 平均单价, 默认货位, MTrans_ID, 访问时间, 单位"),
              QStringLiteral("80|11.4286|<null>|1|2024-03-01 10:00:00|套"));
    EXPECT_EQ(layers(id).size(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT 姓名, MTrans FROM 雇员信息表")), QStringLiteral("张三|1"));

    // The same position, in another letter case too, is refused before anything is read; so is a
    // destination that the database takes for the source, as it does full-width letters.
    for (const auto &[from, to] : {std::pair{"一号库", "一号库"}, std::pair{"A区", "a区"}, std::pair{"默认", "默认"},
                                   std::pair{"A区", "Ａ区"}, std::pair{"B1", "ｂ１"}}) {
        // The goods does not exist, so getting SamePosition rather than NotRegistered proves that
        // the positions are compared first.
        l = line(QStringLiteral("不存在"), QString::fromUtf8(from), QStringLiteral("1"), {}, {}, QString::fromUtf8(to));
        EXPECT_EQ(post(2, l), code(PostResult::SamePosition));
    }
    // Only 4 units are left at the source after the first transfer, so 5 is too many, and the
    // record table must still hold just the one earlier row.
    l = line(QStringLiteral("轴承"), QStringLiteral("一号库"), QStringLiteral("5"), {}, {}, QStringLiteral("二号库"));
    EXPECT_EQ(post(2, l), code(PostResult::QuantityShort));
    EXPECT_EQ(moveRows().size(), 1);
}

// With MultiPos on, 默认 stands for the position set on each component. A has 甲库 and B has none, so
// for B it means the position really called 默认. The three transfers build on each other's stock
// and cannot be reordered.
TEST_F(PostingPosters, KitTransferWithOwnComponentPositions)
{
    // The column has to exist before addComponent() can store a position in it.
    db->addField(QStringLiteral("套件配置表"), FieldDef::text(QStringLiteral("Position"), 10));
    settings.MultiPos = true;
    addGoods(QStringLiteral("A"), QStringLiteral("甲件"));
    addGoods(QStringLiteral("B"), QStringLiteral("乙件"));
    const long k = addGoods(QStringLiteral("K"), QStringLiteral("套装"), true);
    addComponent(k, 1, "2", "1.5", QStringLiteral("甲库"));
    addComponent(k, 2, "1", "3");
    addStock(1, QStringLiteral("甲库"), "6");
    addStock(2, QStringLiteral("默认"), "3");

    // "默认" as source: each component leaves its own position.
    GoodInfLine l = line(QStringLiteral("套装"), QStringLiteral("默认"), QStringLiteral("3"), {}, {},
                         QStringLiteral("乙库"));
    ASSERT_EQ(post(2, l), code(PostResult::Done));
    // The kit gets a row of its own with the positions as typed, although it has no stock to move.
    EXPECT_EQ(moveRows(), (QStringList{"1|1001|6|甲库|乙库|1|1", "2|1001|3|默认|乙库|1|1", "3|1001|3|默认|乙库|1|1"}));
    EXPECT_EQ(positions(1), QStringList{"乙库|6"});
    EXPECT_EQ(positions(2), QStringList{"乙库|3"});

    // "默认" as destination: each component goes back to its own position; one without a position
    // of its own moves from the source to the source, which leaves its stock as it was.
    l = line(QStringLiteral("套装"), QStringLiteral("乙库"), QStringLiteral("3"), {}, {}, QStringLiteral("默认"));
    // A new document number starts the batches again, which is why these rows carry BID 1 and not
    // 2.
    l.sValues[0] = QStringLiteral("1002");
    ASSERT_EQ(post(2, l), code(PostResult::Done));
    EXPECT_EQ(positions(1), QStringList{"甲库|6"});
    EXPECT_EQ(positions(2), QStringList{"乙库|3"});
    // The first three rows belong to the previous transfer and are skipped.
    EXPECT_EQ(moveRows().mid(3), (QStringList{"1|1002|6|乙库|甲库|1|1", "2|1002|3|乙库|乙库|1|1", "3|1002|3|乙库|默认|1|1"}));

    // Two ordinary positions: every component moves between them.
    addStock(1, QStringLiteral("丙库"), "2");
    addStock(2, QStringLiteral("丙库"), "1");
    l = line(QStringLiteral("套装"), QStringLiteral("丙库"), QStringLiteral("1"), {}, {}, QStringLiteral("丁库"));
    l.sValues[0] = QStringLiteral("1003");
    ASSERT_EQ(post(2, l), code(PostResult::Done));
    // The 6 units at 甲库 stay put: between two ordinary positions the component's own position
    // plays no part, and 2 units go from 丙库 to 丁库.
    EXPECT_EQ(positions(1), (QStringList{"丁库|2", "甲库|6"}));
    EXPECT_EQ(goods(k, "MTrans_ID, 访问时间"), QStringLiteral("1|2024-03-01 10:00:00"));
}

TEST_F(PostingPosters, UserFieldsAreStoredWhole)
{
    db->addField(QStringLiteral("出库记录表"), FieldDef::text(QStringLiteral("批号"), 10));
    db->addField(QStringLiteral("出库记录表"), FieldDef::of(QStringLiteral("件数"), FieldType::Long));
    // The list has one entry per kind of posting, and index 1 is the stock-out. Fields are
    // separated by semicolons, with the column name first, and the line's values must follow in
    // the same order.
    settings.ActionEXDefs = QStringList{QString(), QStringLiteral("批号,型号,0;件数,,0"), QString(), QString()};
    const long id = stocked();
    struct Case { QStringList values; PostResult result; const char *stored; };
    // The first value holds a comma and an apostrophe, so neither list splitting nor SQL may touch
    // it. The last one has six characters and is still too long for a field of 10, so the limit is
    // not a plain count of characters.
    const Case cases[] = {
        {{"甲,乙'丙", "2"}, PostResult::Done, "甲,乙'丙|2"},
        {{"", "2"}, PostResult::Done, "<null>|2"},                      // an empty text where Null is allowed
        {{"x", ""}, PostResult::Failed, ""},                              // an empty number
        {{"x"}, PostResult::Failed, ""},                                  // fewer values than fields
        {{"一二三四五六", "1"}, PostResult::ValueTooLong, ""},                  // longer than its field
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.values.join(QLatin1Char('/')).toStdString());
        GoodInfLine l = line(QStringLiteral("轴承"), QStringLiteral("一号库"), QStringLiteral("1"));
        l.sExValues = c.values;
        EXPECT_EQ(post(1, l), code(c.result));
        if (c.result == PostResult::Done) {
            // The cases are not rolled back and their rows pile up, so only the newest row is
            // read.
            EXPECT_EQ(value(QStringLiteral("SELECT 批号, 件数 FROM 出库记录表 ORDER BY rowid DESC LIMIT 1")),
                      QString::fromUtf8(c.stored));
        }
    }
    // Two of the five cases succeed with one unit each: 7 − 2 = 5. The failed ones must not have
    // taken stock.
    EXPECT_EQ(positions(id), QStringList{"一号库|5"});
}

// Calls InsertRecordRow() directly, without a poster around it, so the exceptions themselves can
// be checked instead of a result code.
TEST_F(PostingPosters, RecordRowRefusesAnEmptyRequiredText)
{
    FieldDef lot = FieldDef::text(QStringLiteral("批号"), 10);
    lot.required = true;
    // An empty text cannot be stored as such in this field and would have to become Null, which
    // required forbids. The second field is also required but accepts an empty text.
    lot.allowZeroLength = false;
    db->addField(QStringLiteral("入库记录表"), lot);
    FieldDef mark = FieldDef::text(QStringLiteral("标记"), 10);
    mark.required = true;
    db->addField(QStringLiteral("入库记录表"), mark);
    settings.ActionEXDefs = QStringList{QStringLiteral("批号,,0;标记,,0"), QString(), QString(), QString()};
    const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    BatchAction batch;
    // The batch must be analysed and given its document number before a row can be written from
    // it. Plain goods yield a single item, fetched with index 1.
    batch.Analyse(*db, false, id, money("1"), 1, 1, QStringLiteral("一号库"), clock, false);
    batch.setOrderNo(QStringLiteral("12"));
    try {
        InsertRecordRow(*ctx, 0, batch, batch.Item(1), {QString(), QString()}, QString());
        // Without this line a call that throws nothing would let the test pass.
        ADD_FAILURE();
    } catch (const EngineError &e) {
        EXPECT_EQ(e.number(), 1000);
        // Both texts are empty, but the message names only 批号, the field that cannot take an empty
        // text.
        EXPECT_EQ(e.description(), QStringLiteral("Null not allowed:批号"));
    }
    // Required but zero length allowed: an empty text is stored.
    InsertRecordRow(*ctx, 0, batch, batch.Item(1), {QStringLiteral("L1"), QString()}, QString());
    EXPECT_EQ(value(QStringLiteral("SELECT 入库单号, 批号, 标记 FROM 入库记录表")), QStringLiteral("12|L1|"));
    // A document number that is not a number, for a numeric column.
    batch.setOrderNo(QStringLiteral("A1"));
    EXPECT_THROW(InsertRecordRow(*ctx, 0, batch, batch.Item(1), {QStringLiteral("L1"), QString()}, QString()), DbError);
    EXPECT_THROW(InsertRecordRow(*ctx, 3, batch, batch.Item(1), {}, QString()), DbError);
}

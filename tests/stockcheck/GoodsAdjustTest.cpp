// The goods data adjustment engine: rows and totals of both tabs, rows added by hand, the amounts of
// the goods record, and the three-way verification message.
#include "StockcheckFixture.h"

#include "stockcheck/GoodsAdjust.h"

namespace kv::test {
namespace {

using GoodsAdjustTest = StockcheckFixture;

TEST_F(GoodsAdjustTest, TotalsOfBothTabs)
{
    const qint64 id = goods(QStringLiteral("A01"), 2.5, 75);
    for (const char *location : {"C", "A", "B"})
        stock(id, QString::fromUtf8(location), 10);
    layer(id, 4, 2, QStringLiteral("2004-01-02 00:00:00"));
    layer(id, 6, 3, QStringLiteral("2004-01-01 00:00:00"));
    EXPECT_EQ(AdjustTotalsOf(db(), 0, QStringLiteral("A01")).quantity.toString(), QStringLiteral("30"));
    EXPECT_EQ(AdjustTotalsOf(db(), 0, QStringLiteral("A01")).amount.toString(), QStringLiteral("75"));
    EXPECT_EQ(AdjustTotalsOf(db(), 1, QStringLiteral("A01")).quantity.toString(), QStringLiteral("10"));
    EXPECT_EQ(AdjustTotalsOf(db(), 1, QStringLiteral("A01")).amount.toString(), QStringLiteral("26"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货位 FROM (%1)").arg(AdjustRowsSql(0)), {QStringLiteral("A01")}),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库数量 FROM (%1)").arg(AdjustRowsSql(1)), {QStringLiteral("A01")}),
              (QStringList{QStringLiteral("6"), QStringLiteral("4")}));
    EXPECT_TRUE(AdjustTotalsOf(db(), 1, QStringLiteral("none")).quantity.isZero());
}

TEST_F(GoodsAdjustTest, ColumnsLeaveOutTheGoodsColumns)
{
    for (int tab : {0, 1}) {
        const QList<AdjustColumn> columns = AdjustColumns(db(), tab);
        EXPECT_FALSE(columns.isEmpty());
        for (const AdjustColumn &c : columns)
            EXPECT_FALSE(QStringList({QStringLiteral("货品编码"), QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("型号")})
                             .contains(c.caption));
    }
    db().exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='Item' AND Value='SeriesItem'"));
    EXPECT_THROW(AdjustColumns(db(), 1), DbError);
}

TEST_F(GoodsAdjustTest, AddedRowsAndAmountsOfACodeWithAnApostrophe)
{
    const QString code = QStringLiteral("O'Neil");
    const qint64 id = goods(code, 8, 0);
    EXPECT_TRUE(AddAdjustRow(db(), 0, code, ws->clock()));
    EXPECT_TRUE(AddAdjustRow(db(), 1, code, ws->clock()));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货位, 数量 FROM 当前库存表 WHERE ID=?"), {id}), QStringList{QStringLiteral("未知|1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 时标 FROM 库存序列表 WHERE ID=?"), {id}),
              QStringList{QStringLiteral("1|8|2004-03-02 09:05:03")});
    EXPECT_FALSE(AddAdjustRow(db(), 0, QStringLiteral("nobody"), ws->clock()));
    SetGoodsAmount(db(), 1, id, Currency::fromDouble(12.5));
    EXPECT_EQ(SetGoodsAmount(db(), 0, id, Currency::fromDouble(3)), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE ID=?"), {id}), QStringList{QStringLiteral("12.5|3")});
    EXPECT_EQ(GoodsRecordOf(db(), code)->description, QStringLiteral("类-名O'Neil-型"));
}

TEST_F(GoodsAdjustTest, VerificationMessages)
{
    const qint64 ok = goods(QStringLiteral("OK"), 2.6, 26);
    stock(ok, QStringLiteral("A"), 10);
    layer(ok, 4, 2);
    layer(ok, 6, 3);
    EXPECT_EQ(VerifyAdjustText(db(), QStringLiteral("OK")), QStringLiteral("校验过程没有发现任何问题."));

    goods(QStringLiteral("P"), 5, 0);
    EXPECT_EQ(VerifyAdjustText(db(), QStringLiteral("P")),
              QStringLiteral("指定货品存在下列问题:\n\n问题1:\t平均单价不等于库存总额/库存数量,差额为-5."));

    const qint64 all = goods(QStringLiteral("ALL"), 1, 30);
    stock(all, QStringLiteral("A"), 10);
    layer(all, 8, 2);
    EXPECT_EQ(VerifyAdjustText(db(), QStringLiteral("ALL")),
              QStringLiteral("指定货品存在下列问题:\n\n问题1:\t库存数量表与入库序列表数量不一致,差额为-2.\n问题2:\t"
                             "库存数量表与入库序列表总额不一致,差额为6.\n问题3:\t平均单价不等于库存总额/库存数量,差额为2."));
    EXPECT_FALSE(VerifyAdjustText(db(), QStringLiteral("nobody")).has_value());
}

// 25.0803 / 6 is 4.18005 exactly; as doubles it is a shade above, which the verification's goods
// check and every posting round to 4.1801. The adjustment window's check agrees with them.
TEST_F(GoodsAdjustTest, AverageOnAHalfAtTheFifthDecimalAgreesWithTheGoodsCheck)
{
    const qint64 id = goods(QStringLiteral("TIE"), 4.1801, 25.0803);
    stock(id, QStringLiteral("A"), 6);
    layer(id, 6, 4.1801);
    EXPECT_EQ(VerifyAdjustText(db(), QStringLiteral("TIE")), QStringLiteral("校验过程没有发现任何问题."));
}

// Three worth 5 have the average 1.6667, and 3 × 1.6667 is 5.0001: the stock valued at the average
// agrees with the layers as far as an average of four decimals can. An average a ten-thousandth off
// (1.6668, so 5.0004) is a problem of both the value and the price.
TEST_F(GoodsAdjustTest, StockValuedAtARoundedAverageAgreesWithTheLayers)
{
    const qint64 id = goods(QStringLiteral("R3"), 1.6667, 5);
    stock(id, QStringLiteral("A"), 1);
    stock(id, QStringLiteral("B"), 2);
    layer(id, 1, 1);
    layer(id, 2, 2);
    EXPECT_EQ(VerifyAdjustText(db(), QStringLiteral("R3")), QStringLiteral("校验过程没有发现任何问题."));

    db().exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价 = 1.6668 WHERE ID = ?"), {id});
    EXPECT_EQ(VerifyAdjustText(db(), QStringLiteral("R3")),
              QStringLiteral("指定货品存在下列问题:\n\n问题1:\t库存数量表与入库序列表总额不一致,差额为-0.0004.\n问题2:\t"
                             "平均单价不等于库存总额/库存数量,差额为-0.0001."));
}

} // namespace
} // namespace kv::test

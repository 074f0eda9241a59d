// Goods and partners renamed, or deleted and made again under the same name, between postings:
// a document line finds goods and partners by what the user types, a posted record keeps their
// IDs. Every figure is worked out by hand from the fixture's 螺丝: 10 at 一号库, one layer of 10
// at 2, stock value 20.
#include "DispatcherFixture.h"

namespace kv::test {
namespace {

class PostingRenamedAndRecreated : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        screw = addScrewInStock();
        ASSERT_TRUE(invariantBreaks().isEmpty());
    }
    static QString s(const char *text) { return QString::fromUtf8(text); }
    long screw = 0;
};

// Renamed after its stock came in, the goods is the same goods under its new name: a stock-out
// typed with the new name takes the layer that came in under the old one, one typed with the old
// name finds no goods and changes nothing, and both cancels give back the state before them.
TEST_F(PostingRenamedAndRecreated, ARenamedGoodsKeepsItsStockLayersAndRecords)
{
    views->show(0);
    ASSERT_EQ(post(0, line(s("螺丝"), s("一号库"), s("5"), s("3"), s("15"), s("五金厂"), s("1001"))),
              code(PostResult::Done));
    // 15 at 一号库; layers 10 at 2 and 5 at 3; value 35.
    const QStringList afterStockIn = dump();
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 名称='螺钉' WHERE ID=?"), {qlonglong(screw)});

    clock = clock.addSecs(60);
    views->show(1);
    registration.register_ = {};   // the user does not register the unknown name
    EXPECT_EQ(post(1, line(s("螺丝"), s("一号库"), s("4"), {}, {}, s("车间"), s("2001"))),
              code(PostResult::NotRegistered));
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM 出库记录表")), QStringList{"0"});
    ui.clear();

    ASSERT_EQ(post(1, line(s("螺钉"), s("一号库"), s("12"), {}, {}, s("车间"), s("2001"))), code(PostResult::Done))
        << ui.lastMessage().toStdString();
    // First in, first out: 10 at 2 and 2 at 3 = 26; left 3 at 3 = 9.
    EXPECT_EQ(value(QStringLiteral("SELECT ID, 进货价, 备注 FROM 出库记录表")),
              QString::number(screw) + QStringLiteral("|26|2,10,20;3,2,6"));
    EXPECT_EQ(positions(screw), QStringList{"一号库|3"});
    EXPECT_EQ(goods(screw, "名称, 库存总额"), QStringLiteral("螺钉|9"));
    EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();

    clock = clock.addSecs(60);
    ASSERT_EQ(cancel(1), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(dump(), afterStockIn);
    clock = clock.addSecs(60);
    ASSERT_EQ(cancel(0), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(positions(screw), QStringList{"一号库|10"});
    EXPECT_EQ(goods(screw, "名称, 库存总额"), QStringLiteral("螺钉|20"));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

// A partner renamed keeps the records posted under its old name (they hold its ID); a later line
// typed with the old name names a partner of its own, and one typed with the new name finds the
// renamed one and gives it the role the line implies.
TEST_F(PostingRenamedAndRecreated, ARenamedPartnerKeepsItsRecordsAndTheOldNameIsANewPartner)
{
    views->show(0);
    ASSERT_EQ(post(0, line(s("螺丝"), s("一号库"), s("1"), s("2"), s("2"), s("甲公司"), s("1001"))),
              code(PostResult::Done));
    const QString first = value(QStringLiteral("SELECT Cus_ID FROM 客户信息表 WHERE 客户名称='甲公司'"));
    db->exec(QStringLiteral("UPDATE 客户信息表 SET 客户名称='乙公司' WHERE Cus_ID=?"), {first});

    clock = clock.addSecs(60);
    ASSERT_EQ(post(0, line(s("螺丝"), s("一号库"), s("1"), s("2"), s("2"), s("甲公司"), s("1002"))),
              code(PostResult::Done));
    clock = clock.addSecs(60);
    views->show(1);
    ASSERT_EQ(post(1, line(s("螺丝"), s("一号库"), s("1"), {}, {}, s("乙公司"), s("2001"))), code(PostResult::Done));

    const QString second = value(QStringLiteral("SELECT Cus_ID FROM 客户信息表 WHERE 客户名称='甲公司'"));
    EXPECT_NE(second, first);
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, Sup_ID FROM 入库记录表 ORDER BY 入库单号")),
              (QStringList{QStringLiteral("1001|") + first, QStringLiteral("1002|") + second}));
    EXPECT_EQ(value(QStringLiteral("SELECT Cus_ID FROM 出库记录表")), first);
    EXPECT_EQ(rows(QStringLiteral("SELECT 客户名称, Supplier, Customer FROM 客户信息表 ORDER BY Cus_ID")),
              (QStringList{QStringLiteral("乙公司|1|1"), QStringLiteral("甲公司|1|0")}));
}

// Deleted and registered again under the same name, the goods is another goods (another ID): a
// cancel of a record of the old one is refused as of goods that no longer exist, and the new
// goods of that name keeps its stock, layers and value untouched.
TEST_F(PostingRenamedAndRecreated, AGoodsMadeAgainUnderTheSameNameIsNotTakenForTheOldOne)
{
    views->show(0);
    ASSERT_EQ(post(0, line(s("螺丝"), s("一号库"), s("5"), s("3"), s("15"), s("五金厂"), s("1001"))),
              code(PostResult::Done));
    for (const char *table : {"当前库存表", "库存序列表", "货品信息表"})
        db->exec(QStringLiteral("DELETE FROM %1 WHERE ID=?").arg(QString::fromUtf8(table)), {qlonglong(screw)});
    const long again = addGoods(QStringLiteral("A02"), QStringLiteral("螺丝"), false, money("14"));
    addStock(again, QStringLiteral("一号库"), "7");
    addLayer(again, "7", "2", "14", "2024-02-20 08:00:00");
    const QStringList before = dump();

    clock = clock.addSecs(60);
    const int r = cancel(0);
    EXPECT_NE(r, code(PostResult::Done));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(positions(again), QStringList{"一号库|7"});
    EXPECT_EQ(goods(again, "库存总额"), QStringLiteral("14"));
    EXPECT_FALSE(db->inTransaction());
}

} // namespace
} // namespace kv::test

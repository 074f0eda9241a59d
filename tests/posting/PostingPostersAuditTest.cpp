// Posters on goods records and positions that the everyday scenarios do not reach: a goods item
// whose tax rate was never filled in, and "默认" as an ordinary position name.
#include "PostingFixture.h"

#include "posting/BatchAction.h"
#include "posting/PostResult.h"
#include "posting/Posters.h"

using namespace kv;
using namespace kv::test;

namespace {

using PostingPostersAudit = PostingFixture;

} // namespace

TEST_F(PostingPostersAudit, StockInNeedsNoTaxRateButStockOutDoes)
{
    const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 增值税率=NULL WHERE ID=?"), {qlonglong(id)});

    // A stock-in reads the stock value only: an empty tax rate is no obstacle.
    GoodInfLine l = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("4"), QStringLiteral("2.5"),
                         QStringLiteral("10"), QStringLiteral("华强公司"));
    ASSERT_EQ(post(0, l), code(PostResult::Done));
    EXPECT_EQ(goods(id, "库存总额, 平均单价, 增值税率"), QStringLiteral("10|2.5|<null>"));
    EXPECT_EQ(positions(id), QStringList{"一号库|4"});

    // A stock-out copies the rate into its row: without one the line fails and nothing stays.
    l = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("1"));
    EXPECT_EQ(post(1, l), code(PostResult::Failed));
    EXPECT_EQ(positions(id), QStringList{"一号库|4"});
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 出库记录表")), QStringLiteral("0"));

    // An empty stock value stops both.
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额=NULL, 增值税率=170 WHERE ID=?"), {qlonglong(id)});
    l = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("1"), QStringLiteral("2"),
             QStringLiteral("2"));
    EXPECT_EQ(post(0, l), code(PostResult::Failed));
    l = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("1"));
    EXPECT_EQ(post(1, l), code(PostResult::Failed));
    EXPECT_EQ(positions(id), QStringList{"一号库|4"});
}

TEST_F(PostingPostersAudit, DefaultIsAnOrdinaryPositionOutsideKitsWithOwnPositions)
{
    struct Case
    {
        bool multiPos;
        bool kitLine;
        const char *from;
        const char *to;
        QStringList rows;          // 数量|当前货位|目的货位|BID
        QStringList firstGoods;    // positions of the (first) goods moved afterwards
    };
    const Case cases[] = {
        // Plain goods: "默认" is just a name, as source and as destination, with or without MultiPos.
        {false, false, "一号库", "默认", {"2|一号库|默认|0"}, {"默认|7", "一号库|3"}},
        {true, false, "一号库", "默认", {"2|一号库|默认|0"}, {"默认|7", "一号库|3"}},
        {true, false, "默认", "一号库", {"2|默认|一号库|0"}, {"默认|3", "一号库|7"}},
        // A kit while components have no positions of their own: every component goes to "默认".
        {false, true, "一号库", "默认", {"2|一号库|默认|1", "1|一号库|默认|1", "1|一号库|默认|1"},
         {"默认|7", "一号库|3"}},
    };
    db->addField(QStringLiteral("套件配置表"), FieldDef::text(QStringLiteral("Position"), 10));
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to + (c.multiPos ? " multi" : "") + (c.kitLine ? " kit" : ""));
        ++n;
        settings.MultiPos = c.multiPos;
        const QString tag = QString::number(n);
        const long a = addGoods(QStringLiteral("A") + tag, QStringLiteral("甲件") + tag);
        const long b = addGoods(QStringLiteral("B") + tag, QStringLiteral("乙件") + tag);
        const long k = addGoods(QStringLiteral("K") + tag, QStringLiteral("套装") + tag, true);
        // The components' own positions are "一号库": only MultiPos would let them count.
        addComponent(k, a, "2", "1", QStringLiteral("一号库"));
        addComponent(k, b, "1", "1", QStringLiteral("一号库"));
        for (long g : {a, b}) {
            addStock(g, QStringLiteral("一号库"), "5");
            addStock(g, QStringLiteral("默认"), "5");
        }
        GoodInfLine l = line((c.kitLine ? QStringLiteral("套装") : QStringLiteral("甲件")) + tag,
                             QString::fromUtf8(c.from), c.kitLine ? QStringLiteral("1") : QStringLiteral("2"), {}, {},
                             QString::fromUtf8(c.to), tag);
        ASSERT_EQ(post(2, l), code(PostResult::Done));
        EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 当前货位, 目的货位, BID FROM 调拨记录表 WHERE 调拨单号=? ORDER BY rowid"),
                       {n}),
                  c.rows);
        EXPECT_EQ(positions(a), c.firstGoods);
    }
}

TEST_F(PostingPostersAudit, ANullKitFlagFailsAfterTheLineWasTaken)
{
    const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    db->exec(QStringLiteral("UPDATE 货品信息表 SET Complex=NULL WHERE ID=?"), {qlonglong(id)});
    BatchAction batch;
    const QDateTime when = at("2024-03-01 10:00:00");
    EXPECT_ANY_THROW(batch.Analyse(*db, false, id, money("2"), 3, 6, QStringLiteral("一号库"), when, false));
    // Cleared, as after every failure, but the position and time of the line stay as Clear keeps them.
    EXPECT_EQ(batch.Count(), 0);
    EXPECT_FALSE(batch.Batch());
    EXPECT_EQ(batch.GPID(), 0);
    EXPECT_EQ(batch.Quantity(), 0);
    EXPECT_EQ(batch.Depot(), QStringLiteral("一号库"));
    EXPECT_EQ(batch.DateTime(), when);
}

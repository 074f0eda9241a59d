// Kit expansion: stock lines of plain goods and kits, rounding half to even with the residual of
// the total on the last component, and component positions.
#include "PostingFixture.h"

#include "posting/BatchAction.h"
#include "posting/PostResult.h"

using namespace kv;
using namespace kv::test;

namespace {

// Runs BatchAction's expansion against goods and kits registered in the test database and compares
// the resulting lines. A kit is built first, then expand runs Analyse on the shared batch and
// flattens its items to text, so a whole expansion compares as one string list. The one batch
// serves all the cases of a test, so each Analyse has to replace whatever the case before it left
// there. Whether positions count is read from settings.MultiPos, which a test sets before it calls
// expand.
class PostingKits : public PostingFixture
{
protected:
    QStringList expand(long goodsId, const char *price, double quantity, double total, const QString &depot,
                       bool loadDefaultDepot = false)
    {
        batch.Analyse(*db, settings.MultiPos, goodsId, money(price), quantity, total, depot, clock, loadDefaultDepot);
        QStringList lines;
        for (int i = 1; i <= batch.Count(); ++i) {
            const cProduct &p = batch.Item(i);
            // The four texts go in through one arg call, so a percent sign inside a position name
            // is not taken for a placeholder. Quantity and total pass through Currency, which
            // hides digits beyond its decimals; a test of unrounded values must read the items
            // directly.
            lines << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(p.GPID())
                         .arg(Currency::fromDouble(p.Quantity()).toString(), p.Price().toString(),
                              Currency::fromDouble(p.Total()).toString(), p.Depot());
        }
        return lines;
    }
    // Each pair is the quantity per kit and the unit price. The kit is registered before its
    // components, and the expected lines rely on that order: they name the components by ids 2 and
    // 3.
    long kitOf(const QList<std::pair<const char *, const char *>> &components)
    {
        const long k = addGoods(QStringLiteral("K"), QStringLiteral("套装"), true);
        long n = 0;
        for (const auto &[qty, price] : components) {
            ++n;
            const long c = addGoods(QStringLiteral("C%1").arg(n), QStringLiteral("零件%1").arg(n));
            addComponent(k, c, qty, price);
        }
        return k;
    }
    BatchAction batch;
};

} // namespace

TEST_F(PostingKits, PlainGoodsIsOneUnroundedLine)
{
    const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    batch.setOrderNo(QStringLiteral("7"));
    batch.Tag = QStringLiteral("目的");
    // A number other than 0, so that the clearing checked below can be seen.
    batch.setBID(9);
    batch.Analyse(*db, false, id, money("1.23456"), 1.234567, 7.777777, QStringLiteral("一号库"), clock, false);
    ASSERT_EQ(batch.Count(), 1);
    EXPECT_FALSE(batch.Batch());
    // Compared as exact doubles: rounding to four decimals would give 1.2346 here and 7.7778 for
    // the total.
    EXPECT_EQ(batch.Item(1).Quantity(), 1.234567);
    EXPECT_EQ(batch.Item(1).Total(), 7.777777);
    EXPECT_EQ(batch.Item(1).Price().toString(), QStringLiteral("1.2346"));
    // The expansion clears the batch number; the number and the poster's tag survive.
    EXPECT_EQ(batch.BID(), 0);
    EXPECT_EQ(batch.OrderNo(), QStringLiteral("7"));
    EXPECT_EQ(batch.Tag, QStringLiteral("目的"));
    EXPECT_EQ(batch.DateTime(), clock);
}

TEST_F(PostingKits, ComponentLinesTable)
{
    struct Case
    {
        QList<std::pair<const char *, const char *>> components;
        double quantity;
        double total;
        QStringList lines;
    };
    const Case cases[] = {
        // The example: A 6 × 1.5 = 9, B 3 × 3 = 9; the sum 18 differs from 20, B takes 11.
        {{{"2", "1.5"}, {"1", "3"}}, 3, 20, {"2|6|1.5|9|一号库", "3|3|3|11|一号库"}},
        // Rounded totals that add up exactly: nothing adjusted.
        {{{"2", "1.5"}, {"1", "3"}}, 3, 18, {"2|6|1.5|9|一号库", "3|3|3|9|一号库"}},
        // Quantities half to even at four decimals: 0.03125 -> 0.0312, 0.09375 -> 0.0938.
        {{{"0.0125", "1"}, {"0.0375", "1"}}, 2.5, 0.125, {"2|0.0312|1|0.0312|一号库", "3|0.0938|1|0.0938|一号库"}},
        // Quantity 0: the whole total lands on the last component.
        {{{"2", "1.5"}, {"1", "3"}}, 0, 5, {"2|0|1.5|0|一号库", "3|0|3|5|一号库"}},
        // Total 0: the last component carries minus the others.
        {{{"2", "1.5"}, {"1", "3"}}, 3, 0, {"2|6|1.5|9|一号库", "3|3|3|-9|一号库"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        // Every case registers the same codes and expects the same ids, so the rollback at the end
        // must undo the kit before the next case builds its own.
        Transaction t(*db);
        const long k = kitOf(c.components);
        // The kit's own price of 6 shows up in no expected line; components carry their configured
        // prices.
        EXPECT_EQ(expand(k, "6", c.quantity, c.total, QStringLiteral("一号库")), c.lines);
        EXPECT_TRUE(batch.Batch());
        EXPECT_EQ(batch.GPID(), k);
        // The batch keeps the total asked for, even where the rounded component totals had to be
        // adjusted to reach it.
        EXPECT_EQ(batch.Total(), c.total);
        t.rollback();
    }
}

TEST_F(PostingKits, ComponentPositionsTable)
{
    // The column has to exist before addComponent stores 甲库 in it.
    db->addField(QStringLiteral("套件配置表"), FieldDef::text(QStringLiteral("Position"), 10));
    const long k = addGoods(QStringLiteral("K"), QStringLiteral("套装"), true);
    const long a = addGoods(QStringLiteral("A"), QStringLiteral("甲件"));
    const long b = addGoods(QStringLiteral("B"), QStringLiteral("乙件"));
    addComponent(k, a, "1", "1", QStringLiteral("甲库"));
    addComponent(k, b, "1", "1");
    struct Case { bool multiPos; const char *depot; bool loadDefault; const char *a; const char *b; };
    // 甲件 has a position of its own, 乙件 has none. The own position wins only with multiple
    // positions on, and then if the caller passes 默认 or asks for default positions; otherwise the
    // caller's position stands. 乙件 always gets the caller's.
    const Case cases[] = {
        {false, "默认", true, "默认", "默认"},
        {true, "默认", false, "甲库", "默认"},
        {true, "一号库", false, "一号库", "一号库"},
        {true, "一号库", true, "甲库", "一号库"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.depot) + (c.multiPos ? " multi" : "") + (c.loadDefault ? " load" : ""));
        settings.MultiPos = c.multiPos;
        const QStringList lines = expand(k, "2", 1, 2, QString::fromUtf8(c.depot), c.loadDefault);
        ASSERT_EQ(lines.size(), 2);
        // Sections count from 0, so 4 is the position, the last part of the line.
        EXPECT_EQ(lines[0].section(QLatin1Char('|'), 4), QString::fromUtf8(c.a));
        EXPECT_EQ(lines[1].section(QLatin1Char('|'), 4), QString::fromUtf8(c.b));
    }
}

TEST_F(PostingKits, FailuresLeaveTheBatchEmpty)
{
    const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    const long emptyKit = addGoods(QStringLiteral("K"), QStringLiteral("空套装"), true);
    struct Case { long goodsId; int number; const char *text; };
    const Case cases[] = {
        {999, -2147221504 + 3001, "Product not find."},
        {emptyKit, -2147221504 + 3002, "Product group is empty."},
    };
    for (const Case &c : cases) {
        // A successful expansion first, so the batch holds one line; a failure that kept old
        // contents would show as a count of 1 below.
        batch.Analyse(*db, false, id, money("1"), 1, 1, QStringLiteral("一号库"), clock, false);
        try {
            batch.Analyse(*db, false, c.goodsId, money("1"), 1, 1, QStringLiteral("一号库"), clock, false);
            // Reached only if Analyse did not throw.
            ADD_FAILURE() << c.text;
        } catch (const EngineError &e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.source(), QStringLiteral("BatchAction"));
            EXPECT_EQ(e.description(), QString::fromLatin1(c.text));
        }
        EXPECT_EQ(batch.Count(), 0);
        EXPECT_FALSE(batch.Batch());
        EXPECT_EQ(batch.GPID(), 0);
    }
}

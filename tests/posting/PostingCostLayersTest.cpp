// Cost layers of one goods item: consuming in FIFO and LIFO order with the CostDetail text, putting
// layers back, and removing the layer of a cancelled stock-in.
#include "PostingFixture.h"

#include "posting/PostResult.h"
#include "posting/SequenceMan.h"

using namespace kv;
using namespace kv::test;

namespace {

// Checks SequenceMan against the stored layers of a goods item, starting from rows the fixture
// writes straight to the table. The second argument and the LayerOp pick the work: false with Out
// consumes, true with In puts consumed layers back, true with Out removes a cancelled stock-in's
// layer. Consuming writes a text of price,quantity,value items joined by ";", and putting back
// reads that same text, so one call's detail can feed the next. CostMode 0 takes the oldest layer
// first and 1 the newest. Table cases run in a transaction that is rolled back, so the next case
// starts clean.
class PostingCostLayers : public PostingFixture
{
protected:
    // The result together with the arguments SequenceMan takes by reference, so a test can compare
    // them after the call.
    struct Outcome
    {
        int result;
        Currency cost;
        QString detail;
        Currency price;
    };
    Outcome consume(long goodsId, const char *quantity)
    {
        // Value-initialised: the result starts at 0 and the detail empty, so no earlier call shows
        // through in what a test compares.
        Outcome o{};
        o.result = SequenceMan(*ctx, false, LayerOp::Out, goodsId, o.price, money(quantity), o.cost, o.detail,
                               clock);
        return o;
    }
    // Two layers: 10 at 2.5 (25) and then 20 at 3 (60).
    long twoLayers()
    {
        const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
        addLayer(id, "10", "2.5", "25", "2024-01-01 08:00:00");
        addLayer(id, "20", "3", "60", "2024-01-02 08:00:00");
        return id;
    }
};

} // namespace

TEST_F(PostingCostLayers, ConsumingByMethodTable)
{
    // left is in the form layers() returns, "quantity|price|value|stamp" with the oldest first. In
    // detail the price comes before the quantity.
    struct Case
    {
        int costMode;
        const char *quantity;
        const char *cost;
        const char *detail;
        QStringList left;
    };
    // The FIFO 15 is 10 × 2.5 = 25 plus 5 × 3 = 15, so 40, and the second layer keeps 15 worth 45.
    // The LIFO 25 starts with 20 × 3 = 60 and adds 5 × 2.5 = 12.5, so 72.5.
    const Case cases[] = {
        // Part of the second layer: no final ";".
        {0, "15", "40", "2.5,10,25;3,5,15", {"15|3|45|2024-01-02 08:00:00"}},
        // The first layer used up exactly: deleted, the item followed by ";".
        {0, "10", "25", "2.5,10,25;", {"20|3|60|2024-01-02 08:00:00"}},
        {0, "30", "85", "2.5,10,25;3,20,60;", {}},
        {1, "15", "45", "3,15,45", {"10|2.5|25|2024-01-01 08:00:00", "5|3|15|2024-01-02 08:00:00"}},
        {1, "25", "72.5", "3,20,60;2.5,5,12.5", {"5|2.5|12.5|2024-01-01 08:00:00"}},
        {1, "20", "60", "3,20,60;", {"10|2.5|25|2024-01-01 08:00:00"}},
        // Nothing taken: one item of the first layer's price, nothing changed.
        {0, "0", "0", "2.5,0,0", {"10|2.5|25|2024-01-01 08:00:00", "20|3|60|2024-01-02 08:00:00"}},
        // A negative quantity makes the first layer larger.
        {0, "-2", "-5", "2.5,-2,-5", {"12|2.5|30|2024-01-01 08:00:00", "20|3|60|2024-01-02 08:00:00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " mode " + std::to_string(c.costMode));
        // twoLayers adds goods A01 again for each case and addGoods looks the ID up by that code,
        // so the goods of the case before must be gone.
        Transaction t(*db);
        // The context was built in SetUp, so this works only because the settings are read at the
        // time of the call.
        settings.CostMode = c.costMode;
        const long id = twoLayers();
        const Outcome o = consume(id, c.quantity);
        EXPECT_EQ(o.result, code(PostResult::Done));
        EXPECT_EQ(o.cost.toString(), QString::fromLatin1(c.cost));
        EXPECT_EQ(o.detail, QString::fromLatin1(c.detail));
        EXPECT_EQ(layers(id), c.left);
        t.rollback();
    }
}

TEST_F(PostingCostLayers, ShortLayersFailWith16)
{
    const long id = twoLayers();
    // 31 is one more than the 10 + 20 in stock, so both orders run out of layers. The shortage is
    // a returned result with a text, not an exception.
    for (int mode : {0, 1}) {
        settings.CostMode = mode;
        QString failure;
        Currency price, cost;
        QString detail;
        EXPECT_EQ(SequenceMan(*ctx, false, LayerOp::Out, id, price, money("31"), cost, detail, clock, &failure), code(PostResult::SeriesShort));
        EXPECT_EQ(failure, QStringLiteral("Stock series short."));
    }
    // Nothing to consume from: no item, no cost, no failure for 0 and for a negative quantity.
    const long empty = addGoods(QStringLiteral("B01"), QStringLiteral("垫片"));
    for (const char *q : {"0", "-3"}) {
        const Outcome o = consume(empty, q);
        EXPECT_EQ(o.result, code(PostResult::Done));
        EXPECT_TRUE(o.detail.isEmpty());
        EXPECT_TRUE(o.cost.isZero());
    }
    // The -3 created no layer: a negative quantity enlarges a layer that exists, as in the table
    // above, but does not start one.
    EXPECT_TRUE(layers(empty).isEmpty());
}

TEST_F(PostingCostLayers, SameStampLayersKeepTheOrderTheyWereAdded)
{
    // Equal stamps leave only the order of insertion to decide. The prices 1, 2 and 3 show in the
    // detail which layer was taken.
    const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    for (const char *price : {"1", "2", "3"})
        addLayer(id, "1", price, price, "2024-01-01 08:00:00");
    settings.CostMode = 0;
    EXPECT_EQ(consume(id, "2").detail, QStringLiteral("1,1,1;2,1,2;"));
    settings.CostMode = 1;
    // FIFO has used up the layers at 1 and 2. The new one joins the layer at 3 under the same
    // stamp, and LIFO must take 4 before 3.
    addLayer(id, "1", "4", "4", "2024-01-01 08:00:00");
    EXPECT_EQ(consume(id, "2").detail, QStringLiteral("4,1,4;3,1,3;"));
}

TEST_F(PostingCostLayers, AZeroQuantityLayerIsDeletedByTheNextStockOut)
{
    const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    addLayer(id, "0", "5", "7", "2024-01-01 08:00:00");
    addLayer(id, "4", "2", "8", "2024-01-02 08:00:00");
    const Outcome o = consume(id, "1");
    // The empty layer gives up its stored value of 7, not 0 × 5, so the cost is 7 + 2 = 9. The
    // expected text also needs the default CostMode to take the oldest layer first.
    EXPECT_EQ(o.detail, QStringLiteral("5,0,7;2,1,2"));
    EXPECT_EQ(o.cost.toString(), QStringLiteral("9"));
    EXPECT_EQ(layers(id), QStringList{"3|2|6|2024-01-02 08:00:00"});
}

TEST_F(PostingCostLayers, PuttingBackRestoresTheConsumedLayersFirstInLine)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Transaction t(*db);
        settings.CostMode = mode;
        const long id = twoLayers();
        const Outcome out = consume(id, "15");
        // A text is accepted with or without the final ";": FIFO gives "2.5,10,25;3,5,15" here,
        // LIFO "3,15,45".
        for (const QString &detail : {out.detail, out.detail + QLatin1Char(';')}) {
            // Rolling back the inner transaction undoes the put-back but keeps the stock-out, so
            // both forms of the text start from the same layers.
            Transaction inner(*db);
            Currency price;
            Currency total;
            // SequenceMan takes the text by non-const reference, so it needs a copy of its own;
            // out.detail is still compared below.
            QString text = detail;
            EXPECT_EQ(SequenceMan(*ctx, true, LayerOp::In, id, price, money("15"), total, text, clock), code(PostResult::Done));
            // When a text is given, the total is worked out from it: it goes in as zero and comes
            // back as 40 for FIFO and 45 for LIFO.
            EXPECT_EQ(total.toString(), out.cost.toString());
            // The restored layers are consumed again first, in the same order (each used up now).
            const Outcome again = consume(id, "15");
            EXPECT_EQ(again.cost.toString(), out.cost.toString());
            // In FIFO the 5 at 3 return as a layer of their own, not merged into the 15 left over.
            // Taking them again uses that layer up, hence the additional ";".
            EXPECT_EQ(again.detail, out.detail + QLatin1Char(';'));
            inner.rollback();
        }
        t.rollback();
    }
}

TEST_F(PostingCostLayers, PutBackStampsAndEmptyDetail)
{
    const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    settings.CostMode = 0;
    Currency price, total;
    // The second item has no value, so 5 × 3 = 15 is worked out for it, which makes the total 25 +
    // 15 = 40. The price handed back is that of the first item.
    QString detail = QStringLiteral("2.5,10,25;3,5");
    // No layers: the last item gets the current time, the earlier one 0.001 day before it.
    ASSERT_EQ(SequenceMan(*ctx, true, LayerOp::In, id, price, money("15"), total, detail, clock), code(PostResult::Done));
    EXPECT_EQ(total.toString(), QStringLiteral("40"));
    EXPECT_EQ(price.toString(), QStringLiteral("2.5"));
    // 0.001 day is 86.4 seconds, so the earlier item is stamped 09:58:33.6, stored as 09:58:34.
    // The first item of the text gets the older stamp and is therefore first in line for FIFO.
    EXPECT_EQ(layers(id), (QStringList{"10|2.5|25|2024-03-01 09:58:34", "5|3|15|2024-03-01 10:00:00"}));

    // An empty CostDetail puts back one layer at total ÷ quantity, worth quantity × that price.
    const long other = addGoods(QStringLiteral("B01"), QStringLiteral("垫片"));
    detail.clear();
    total = money("10");
    ASSERT_EQ(SequenceMan(*ctx, true, LayerOp::In, other, price, money("3"), total, detail, clock), code(PostResult::Done));
    // 10 ÷ 3 is kept to four decimals as 3.3333, and 3 × 3.3333 gives 9.9999, so the layer does
    // not hold the full 10.
    EXPECT_EQ(layers(other), QStringList{"3|3.3333|9.9999|2024-03-01 10:00:00"});

    detail.clear();
    total = money("10");
    // With an empty text the price is total ÷ quantity, which has no answer for quantity 0; the
    // call reports Failed instead of adding a layer.
    EXPECT_EQ(SequenceMan(*ctx, true, LayerOp::In, other, price, Currency(), total, detail, clock), code(PostResult::Failed));
    QString failure;
    // Only a final ";" may be followed by nothing. An empty item between two others makes the
    // whole text invalid.
    detail = QStringLiteral("2,1;;3,1");
    EXPECT_EQ(SequenceMan(*ctx, true, LayerOp::In, other, price, money("2"), total, detail, clock, &failure), code(PostResult::Failed));
    EXPECT_EQ(failure, QStringLiteral("非法序列定义!"));
}

TEST_F(PostingCostLayers, LifoPutsBackAfterTheNewestLayer)
{
    settings.CostMode = 1;
    const long id = twoLayers();
    Currency price, total;
    QString detail = QStringLiteral("4,1,4;5,1,5;");
    ASSERT_EQ(SequenceMan(*ctx, true, LayerOp::In, id, price, money("2"), total, detail, clock), code(PostResult::Done));
    // The stamps follow the newest layer, not the clock: the last item comes 86.4 seconds after
    // 08:00:00 and the first item another step later. That makes the first item the newest, so
    // LIFO takes it first. mid(2) skips the two original layers.
    EXPECT_EQ(layers(id).mid(2), (QStringList{"1|5|5|2024-01-02 08:01:26", "1|4|4|2024-01-02 08:02:52"}));
    EXPECT_EQ(consume(id, "2").detail, QStringLiteral("4,1,4;5,1,5;"));
}

TEST_F(PostingCostLayers, RemovingACancelledStockInsLayer)
{
    // With strict 0 a single layer of the price must hold the whole quantity; with 1 the quantity
    // may be gathered from several layers of that price.
    struct Case
    {
        int costMode;
        int strict;
        const char *quantity;
        const char *recordTime;
        PostResult result;
        const char *removed;
        QStringList left;
    };
    // Layers: 10 at 2 stamped 08:02 (two minutes after its record), 6 at 2 stamped 09:00, 5 at 3 at 10:00.
    const Case cases[] = {
        // FIFO finds a layer stamped up to 3 minutes after the record time.
        {0, 0, "10", "2024-01-01 08:00:00", PostResult::Done, "20", {"6|2|12|2024-01-01 09:00:00", "5|3|15|2024-01-01 10:00:00"}},
        // Exact layer holding more: lowered, and its value with it.
        {0, 0, "4", "2024-01-01 08:00:00", PostResult::Done, "8",
         {"6|2|12|2024-01-01 08:02:00", "6|2|12|2024-01-01 09:00:00", "5|3|15|2024-01-01 10:00:00"}},
        // LIFO: the oldest layer at or after the record time; one stamped before it is not found.
        {1, 0, "6", "2024-01-01 08:30:00", PostResult::Done, "12", {"10|2|20|2024-01-01 08:02:00", "5|3|15|2024-01-01 10:00:00"}},
        {1, 0, "10", "2024-01-01 08:30:00", PostResult::CancelUnavailable, "0", {}},
        // Strict: no layer of that price holds 12.
        {0, 0, "12", "2024-01-01 09:30:00", PostResult::CancelUnavailable, "0", {}},
        // Fuzzy: the newest layers of the price first, the last one only in part.
        {0, 1, "12", "2024-01-01 09:30:00", PostResult::Done, "24", {"4|2|8|2024-01-01 08:02:00", "5|3|15|2024-01-01 10:00:00"}},
        {0, 1, "17", "2024-01-01 09:30:00", PostResult::CancelUnavailable, "0", {}},
    };
    // The fuzzy 12 takes all 6 of the 09:00 layer and 6 of the 10 from 08:02, 24 in value, which
    // leaves 4 worth 8. 17 fails because only 16 are held at price 2; the 5 at price 3 do not
    // count.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " at " + c.recordTime);
        Transaction t(*db);
        settings.CostMode = c.costMode;
        settings.CancelStrict = c.strict;
        const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
        addLayer(id, "10", "2", "20", "2024-01-01 08:02:00");
        addLayer(id, "6", "2", "12", "2024-01-01 09:00:00");
        addLayer(id, "5", "3", "15", "2024-01-01 10:00:00");
        Currency price = money("2");
        Currency removed;
        // A marker that shows whether the call touches the text: the exact search empties it, the
        // fuzzy one leaves it as it was.
        QString detail = QStringLiteral("unchanged");
        QString failure;
        // The price is an input here and selects the layers. The time passed is that of the
        // cancelled record, not the current clock.
        const int r = SequenceMan(*ctx, true, LayerOp::Out, id, price, money(c.quantity), removed, detail,
                                  at(c.recordTime), &failure);
        EXPECT_EQ(r, code(c.result));
        // A refused case is compared by its result and message only; its removed and left entries
        // in the table are not read.
        if (r == 0) {
            EXPECT_EQ(removed.toString(), QString::fromLatin1(c.removed));
            EXPECT_EQ(layers(id), c.left);
            EXPECT_EQ(detail, c.strict ? QStringLiteral("unchanged") : QString());
        } else {
            EXPECT_EQ(failure, QStringLiteral("Cancel unavailable."));
        }
        t.rollback();
    }
}

TEST_F(PostingCostLayers, RemovingTakesTheValueTheLayerHeld)
{
    // 3 at 3.3333 worth 10: the value taken away is 10, not 3 × 3.3333.
    const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    addLayer(id, "3", "3.3333", "10", "2024-01-01 08:00:00");
    // The price serves to find the layer, so it must equal the stored 3.3333.
    Currency price = money("3.3333");
    Currency removed;
    QString detail;
    ASSERT_EQ(SequenceMan(*ctx, true, LayerOp::Out, id, price, money("3"), removed, detail, at("2024-01-01 08:00:00")), code(PostResult::Done));
    EXPECT_EQ(removed.toString(), QStringLiteral("10"));
    EXPECT_TRUE(layers(id).isEmpty());
}

TEST_F(PostingCostLayers, OtherGoodsAndUnknownMethods)
{
    const long id = twoLayers();
    const long other = addGoods(QStringLiteral("B01"), QStringLiteral("垫片"));
    // Older than both layers of the first goods item, so FIFO would take it first if the search
    // were not limited to one goods ID.
    addLayer(other, "1", "9", "9", "2023-12-01 08:00:00");
    consume(id, "30");
    EXPECT_EQ(layers(other), QStringList{"1|9|9|2023-12-01 08:00:00"});

    // The 30 consumed above emptied this item's layers. The unknown method still raises an error,
    // where a shortage would only return a result.
    settings.CostMode = 2;
    Currency price, cost;
    QString detail;
    try {
        SequenceMan(*ctx, false, LayerOp::Out, id, price, money("1"), cost, detail, clock);
        FAIL() << "an unknown method must raise";
    } catch (const EngineError &e) {
        EXPECT_EQ(e.number(), 1000);
        EXPECT_EQ(e.source(), QStringLiteral("SequenceMan"));
        EXPECT_EQ(e.description(), QStringLiteral("Unknown CostMode!"));
    }
    settings.CostMode = 0;
    // An operation that is neither In nor Out does nothing and returns Done, although no layer is
    // left to cover the quantity of 1.
    EXPECT_EQ(SequenceMan(*ctx, false, 7, id, price, money("1"), cost, detail, clock), code(PostResult::Done));
}

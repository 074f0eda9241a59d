// The repair of one goods item: layers brought to the stock on hand, the stock value to the layers,
// the average to value ÷ quantity, with its report; quiet mode, refusals and the writer lock.
#include "DispatcherFixture.h"

#include "posting/VerifyGoods.h"
#include "support/ActingWhileAsked.h"
#include "support/RefusedWrite.h"

namespace kv::test {
namespace {

// Each test sets up one goods item whose stock rows, layers and totals agree or differ by known
// amounts, runs the repair, and checks both the stored figures and the report shown to the user.
class PostingVerifyGoods : public DispatcherFixture
{
protected:
    // The average and the internal price are written by a separate update after the item is added.
    // The internal price is the unit price given to a layer the repair adds.
    long goods(const char *stockValue, const char *average, const char *internal = "5")
    {
        const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"), false, money(stockValue));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=?, 内部单价=? WHERE ID=?"),
                 {money(average).toVariant(), money(internal).toVariant(), qlonglong(id)});
        return id;
    }
    QString totals(long id) { return value(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE ID=?"), {qlonglong(id)}); }
    // SUM over no rows is null; IFNULL makes an item without layers read 0|0.
    QString layerSums(long id)
    {
        return value(QStringLiteral("SELECT IFNULL(SUM(数量),0), IFNULL(SUM(总额),0) FROM 库存序列表 WHERE ID=?"), {qlonglong(id)});
    }
    // An answer is queued only when the repair will ask. VerifyGoods changes the code it is
    // handed, so it gets a copy, and the result is kept in verifiedCode.
    long verify(const QString &code, bool quiet, MsgAnswer answer = MsgAnswer::Yes)
    {
        if (!quiet)
            ui.answer(answer);
        QString c = code;
        const long r = VerifyGoods(*ctx, c, quiet);
        verifiedCode = c;
        return r;
    }
    QString verifiedCode;
};

// Opens every report of corrections made, so its absence also shows that a message is not such a
// report.
const QString kHeading = QStringLiteral("对指定货品进行下列纠正:\n");

TEST_F(PostingVerifyGoods, ConsistentGoodsNeedNoCorrection)
{
    // Everything agrees: 4 on hand, a layer of 4 worth 40, and an average of 40 ÷ 4 = 10. The
    // repair still returns 1, for it ran to its end.
    const long id = goods("40", "10");
    addStock(id, QStringLiteral("一号库"), "4");
    addLayer(id, "4", "10", "40", "2024-01-01 08:00:00");
    const QStringList before = dump();
    EXPECT_EQ(verify(QStringLiteral("A01"), false), 1);
    EXPECT_EQ(dump(), before);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("确实要自动纠正货品资料吗?\n[A01]"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("校验过程没有发现问题,不需要进行纠正."));
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Information);
}

TEST_F(PostingVerifyGoods, LayersShortGetALayerAtTheInternalPrice)
{
    // Stock is summed over both warehouses: 6 + 4 = 10 against 7 in layers, a difference of 7 - 10
    // = -3. The added layer of 3 is priced 5 but worth 0, so the value stays 70 and the average
    // becomes 70 ÷ 10 = 7, also a change of -3.
    const long id = goods("70", "10");
    addStock(id, QStringLiteral("一号库"), "6");
    addStock(id, QStringLiteral("二号库"), "4");
    addLayer(id, "7", "10", "70", "2024-01-01 08:00:00");
    EXPECT_EQ(verify(QStringLiteral("A01"), false), 1);
    EXPECT_EQ(layerSums(id), QStringLiteral("10|70"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表 WHERE ID=? ORDER BY 时标"), {qlonglong(id)}).last(),
              QStringLiteral("3|5|0"));
    EXPECT_EQ(totals(id), QStringLiteral("70|7"));
    EXPECT_EQ(ui.lastMessage(), kHeading
                                    + QStringLiteral("\n步骤1:\t纠正库存数量表与入库序列表数量差额,差额为-3.")
                                    + QStringLiteral("\n步骤2:\t纠正货品平均单价为库存总额/库存数量,差额为-3."));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

TEST_F(PostingVerifyGoods, AddedLayerIsWorthNothingSoTheStockValueFollowsTheLayers)
{
    // The stock value holds 30 more than the layers: the added layer does not take it over, the
    // stock value is brought down to the layers' value and the average follows.
    const long id = goods("100", "10");
    addStock(id, QStringLiteral("一号库"), "10");
    addLayer(id, "7", "10", "70", "2024-01-01 08:00:00");
    EXPECT_EQ(verify(QStringLiteral("A01"), false), 1);
    EXPECT_EQ(layerSums(id), QStringLiteral("10|70"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表 WHERE ID=? ORDER BY 时标"), {qlonglong(id)}).last(),
              QStringLiteral("3|5|0"));
    EXPECT_EQ(totals(id), QStringLiteral("70|7"));
    // The first step reports layers minus stock, the later ones the new figure minus the old: 7 -
    // 10 = -3, 70 - 100 = -30, 7 - 10 = -3.
    EXPECT_EQ(ui.lastMessage(), kHeading + QStringLiteral("\n步骤1:\t纠正库存数量表与入库序列表数量差额,差额为-3.")
                                    + QStringLiteral("\n步骤2:\t纠正库存数量表与货品信息表总额差额,差额为-30.")
                                    + QStringLiteral("\n步骤3:\t纠正货品平均单价为库存总额/库存数量,差额为-3."));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

TEST_F(PostingVerifyGoods, LayersWithoutStockAreConsumed)
{
    const long id = goods("50", "10");
    // With no stock row the quantity on hand counts as 0, so all 5 in the layer are surplus. The
    // value falls from 50 to 0, and with no quantity to divide by the average becomes 0 as well.
    addLayer(id, "5", "10", "50", "2024-01-01 08:00:00");
    EXPECT_EQ(verify(QStringLiteral("A01"), false), 1);
    EXPECT_EQ(layerSums(id), QStringLiteral("0|0"));
    EXPECT_EQ(totals(id), QStringLiteral("0|0"));
    EXPECT_EQ(ui.lastMessage(), kHeading + QStringLiteral("\n步骤1:\t纠正库存数量表与入库序列表数量差额,差额为5.")
                                    + QStringLiteral("\n步骤2:\t纠正库存数量表与货品信息表总额差额,差额为-50.")
                                    + QStringLiteral("\n步骤3:\t纠正货品平均单价为库存总额/库存数量,差额为-10."));
}

TEST_F(PostingVerifyGoods, OnlyTheStockValueDiffers)
{
    // Only the value is off, by 40 - 30 = 10. The average already equals 40 ÷ 4, so no step is
    // reported for it.
    const long id = goods("30", "10");
    addStock(id, QStringLiteral("一号库"), "4");
    addLayer(id, "4", "10", "40", "2024-01-01 08:00:00");
    EXPECT_EQ(verify(QStringLiteral("A01"), false), 1);
    EXPECT_EQ(totals(id), QStringLiteral("40|10"));
    EXPECT_EQ(ui.lastMessage(), kHeading + QStringLiteral("\n步骤1:\t纠正库存数量表与货品信息表总额差额,差额为10."));
}

TEST_F(PostingVerifyGoods, CodeIsTrimmedAndQuietModeSaysNothing)
{
    const long id = goods("30", "10");
    addStock(id, QStringLiteral("一号库"), "4");
    addLayer(id, "4", "10", "40", "2024-01-01 08:00:00");
    EXPECT_EQ(verify(QStringLiteral("  A01 "), true), 1);
    EXPECT_EQ(verifiedCode, QStringLiteral("A01"));
    EXPECT_EQ(totals(id), QStringLiteral("40|10"));
    EXPECT_TRUE(ui.messages.isEmpty());
    // An unknown code returns 0, and in quiet mode that result is the caller's only sign of it.
    EXPECT_EQ(verify(QStringLiteral("ZZ"), true), 0);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(PostingVerifyGoods, RefusalsChangeNothing)
{
    const long id = goods("30", "10");
    addStock(id, QStringLiteral("一号库"), "4");
    addLayer(id, "4", "10", "40", "2024-01-01 08:00:00");
    const QStringList before = dump();

    EXPECT_EQ(verify(QStringLiteral("A01"), false, MsgAnswer::No), 0);
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(dump(), before);

    ui.clear();
    // No goods item has this code. Its apostrophe would end a string literal if it were put into
    // SQL text, yet the user must get the ordinary request to choose a code.
    EXPECT_EQ(verify(QStringLiteral("O'Brien"), false), 0);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!请先选择合适的货品编码!"));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);

    // Another workstation writing: the repair waits for it and then gives up without a change.
    OpenOptions options;
    options.password = kTestPassword;
    options.lockWait = std::chrono::milliseconds(200);
    std::unique_ptr<Database> second = Database::open(path, options);
    // The second connection shares the settings, state and ui of the fixture, so its question and
    // its refusal both land in ui.messages.
    PostingContext other{*second, settings, state, ui, [this] { return clock; }};
    // The transaction stays open until the repair on the other connection has given up; ending it
    // sooner would let that repair through.
    db->beginTrans();
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QString code = QStringLiteral("A01");
    EXPECT_EQ(VerifyGoods(other, code, false), 0);
    EXPECT_EQ(ui.messages.size(), 2);
    db->rollback();
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(second->inTransaction());
}

// A repair writes layers and then the goods' totals: whichever write the account set refuses, the
// failure is told, no correction of the call stays, and the repair run again makes them all.
TEST_F(PostingVerifyGoods, ARepairRefusedAtAnyStepKeepsNoCorrection)
{
    using Write = RefusedWrite::Write;
    // One write to refuse, named by table and kind, with the stock and layer that make the repair
    // reach it. The expected text reads layer quantity|layer value|stock value|average.
    struct Case
    {
        const char *name;
        const char *table;
        Write write;
        const char *stock;      // on hand
        const char *layer;      // one layer: quantity, worth 10 each
        const char *layerTotal;
        const char *expected;   // layer sums and goods totals after the repair
    };
    // Every item starts with value 30 and average 9. Consumed in part: 3 on hand against a layer
    // of 5 worth 50 leaves 3 worth 30, so the value already fits and the average goes to 10. In
    // the fourth case the layer is already added when the totals are refused, so the rollback has
    // to remove it again.
    const Case cases[] = {
        {"a layer added", "库存序列表", Write::Insert, "10", "7", "70", "10|70|70|7"},
        {"a layer consumed whole", "库存序列表", Write::Delete, "0", "5", "50", "0|0|0|0"},
        {"a layer consumed in part", "库存序列表", Write::Update, "3", "5", "50", "3|30|30|10"},
        {"the totals after a layer", "货品信息表", Write::Update, "10", "7", "70", "10|70|70|7"},
        {"the totals alone", "货品信息表", Write::Update, "4", "4", "40", "4|40|40|10"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new code for each case keeps the items repaired earlier out of the way: R1, R2 and so
        // on.
        const QString code = QStringLiteral("R%1").arg(++n);
        const long id = addGoods(code, QStringLiteral("螺丝%1").arg(n), false, money("30"));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=9, 内部单价=5 WHERE ID=?"), {qlonglong(id)});
        // A stock of 0 is set up as no stock row at all.
        if (QByteArray(c.stock) != "0")
            addStock(id, QStringLiteral("一号库"), c.stock);
        addLayer(id, c.layer, "10", c.layerTotal, "2024-01-01 08:00:00");
        const QStringList before = dump();

        ui.clear();
        {
            // The refusal lasts only for this block, so the second run below meets the same data
            // with nothing in its way.
            RefusedWrite refused(*db, QString::fromUtf8(c.table), c.write);
            EXPECT_EQ(verify(code, false), 0);
        }
        // The question and the failure, and no report of corrections that were rolled back.
        ASSERT_EQ(ui.messages.size(), 2);
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
        EXPECT_FALSE(ui.lastMessage().startsWith(kHeading));
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(dump(), before);

        ui.clear();
        EXPECT_EQ(verify(code, false), 1);
        EXPECT_TRUE(ui.lastMessage().startsWith(kHeading)) << ui.lastMessage().toStdString();
        EXPECT_EQ(layerSums(id) + QLatin1Char('|') + totals(id), QString::fromLatin1(c.expected));
    }
}

// A repair whose writer lock the account set refuses tells why only once its transaction has
// ended, so that no other workstation waits on the message.
TEST_F(PostingVerifyGoods, ARefusedLockIsToldAfterTheRepairsTransactionHasEnded)
{
    const long id = goods("30", "10");
    addStock(id, QStringLiteral("一号库"), "4");
    addLayer(id, "4", "10", "40", "2024-01-01 08:00:00");
    const QStringList before = dump();
    ActingWhileAsked asked{QString()};
    QList<bool> inTransaction;
    // Runs at each message shown and notes whether the repair's connection is inside a transaction
    // at that moment. Two messages therefore give two entries.
    asked.meanwhile = [&] { inTransaction << db->inTransaction(); };
    asked.answer(MsgAnswer::Yes);
    PostingContext told{*db, settings, state, asked, [this] { return clock; }};
    QString code = QStringLiteral("A01");
    {
        // Taking the writer lock updates the row with ID 1 in this table, so refusing that update
        // makes the lock itself fail before any correction is tried.
        RefusedWrite refused(*db, QStringLiteral("系统信息表"), RefusedWrite::Write::Update, QStringLiteral("NEW.ID=1"));
        EXPECT_EQ(VerifyGoods(told, code, false), 0);
    }
    ASSERT_EQ(asked.messages.size(), 2);
    EXPECT_TRUE(asked.messages[1].text.contains(QStringLiteral("disk full"))) << asked.messages[1].text.toStdString();
    EXPECT_EQ(asked.messages[1].icon, MsgIcon::Warning);
    // The first entry belongs to the question: the transaction must not be open while the user is
    // still deciding. The second belongs to the failure message.
    EXPECT_EQ(inTransaction, (QList<bool>{false, false}));
    EXPECT_EQ(dump(), before);
}

} // namespace
} // namespace kv::test

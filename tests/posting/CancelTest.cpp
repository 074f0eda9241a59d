// Post, cancel and modify through the dispatcher for every kind: after each posting the goods'
// positions, layers and totals agree, and a cancel gives back the account set exactly as it was.
#include "DispatcherFixture.h"

#include "core/SysValues.h"

namespace kv::test {
namespace {

// Runs stock-ins (kind 0), stock-outs (1), transfers (2) and processing records (3) over a small
// stock of two goods, then cancels or modifies them and compares dumps taken before and after.
// SetUp builds a stock whose position quantities, cost layers and totals already agree, so a
// broken invariant later points to the posting or the cancel. A test shows the register view of a
// kind before posting to it, and a cancel names its kind and, where several records stand, the
// document number. Settings, state flags and the clock carry over from step to step within one
// test, so each step depends on the order of those before it.
class PostingCancel : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        // 螺丝: one layer. 螺母: two layers at different prices.
        screw = addScrewInStock();
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 内部单价=1.5 WHERE ID=?"), {qlonglong(screw)});
        // The total must equal the two layers added below, 4 at 1 plus 6 at 1.5 = 13, and the
        // position must hold their 10 pieces. Changing one of these figures alone breaks the
        // invariant check that closes SetUp.
        nut = addGoods(QStringLiteral("B01"), QStringLiteral("螺母"), false, money("13"));
        // 13 / 10 pieces. A cancel that brings the nuts back to the full stock has to arrive at
        // this average again.
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=1.3 WHERE ID=?"), {qlonglong(nut)});
        addStock(nut, QStringLiteral("一号库"), "10");
        addLayer(nut, "4", "1", "4", "2024-01-01 08:00:00");
        addLayer(nut, "6", "1.5", "9", "2024-01-15 08:00:00");
        addMode(QStringLiteral("加工入库"), 0, 0);
        // Both of these modes take goods out; they differ in the last argument, which decides the
        // cost: 3 takes it from the layers, 4 from the average price.
        addMode(QStringLiteral("加工出库"), 1, 3);
        addMode(QStringLiteral("均价出库"), 1, 4);
        // Checked before any posting, so that a mistake in the figures above is not taken for a
        // fault of the dispatcher.
        ASSERT_TRUE(invariantBreaks().isEmpty());
    }

    long screw = 0;
    long nut = 0;
};

// One posting to be made and taken back. An empty mode means that no processing mode is chosen
// first, as for kinds 0 to 2. costMode 0 uses up the oldest layer first, 1 the newest.
struct RoundTrip
{
    const char *name;
    int kind;
    GoodInfLine line;
    QString mode;
    int costMode;
};

// The narrow literals hold Chinese text as UTF-8 bytes, so they are decoded explicitly; this keeps
// the tables of lines below short.
QString s(const char *text) { return QString::fromUtf8(text); }

// The cases run one after another on the same account set. That works only because each has to end
// exactly where it began: a cancel that leaves something behind also changes the stock the next
// case starts from.
TEST_F(PostingCancel, EveryKindPostsConsistentlyAndCancelsToTheExactPriorState)
{
    // The quantities are chosen for their edges. Of the nuts, 5 out oldest first takes 4 at 1 and
    // 1 at 1.5, while 7 out newest first takes 6 at 1.5 and 1 at 1, so both orders cross a layer
    // boundary. Taking or moving 10 screws empties the position, and the new positions hold
    // nothing until the posting.
    const RoundTrip cases[] = {
        {"stock-in at a held position", 0, line(s("螺丝"), s("一号库"), s("5"), s("3"), s("15"), s("五金厂"), s("1001")), {}, 0},
        {"stock-in at a new position", 0, line(s("螺丝"), s("二号库"), s("5"), s("3"), s("15"), s("五金厂"), s("1001")), {}, 0},
        {"stock-out through two layers", 1, line(s("螺母"), s("一号库"), s("5"), {}, {}, s("车间"), s("2001")), {}, 0},
        {"stock-out through two layers, LIFO", 1, line(s("螺母"), s("一号库"), s("7"), {}, {}, s("车间"), s("2001")), {}, 1},
        {"stock-out of everything", 1, line(s("螺丝"), s("一号库"), s("10"), {}, {}, s("车间"), s("2001")), {}, 0},
        {"transfer", 2, line(s("螺丝"), s("一号库"), s("3"), {}, {}, s("二号库"), s("3001")), {}, 0},
        {"transfer of everything", 2, line(s("螺丝"), s("一号库"), s("10"), {}, {}, s("二号库"), s("3001")), {}, 0},
        {"processing in, own price", 3, processingLine(s("螺丝"), s("一号库"), s("2"), s("加工入库"), s("4"), s("8")), s("加工入库"), 0},
        {"processing in at a new position", 3, processingLine(s("螺丝"), s("三号库"), s("2"), s("加工入库"), s("4"), s("8")), s("加工入库"), 0},
        {"processing out at layer cost", 3, processingLine(s("螺母"), s("一号库"), s("5"), s("加工出库")), s("加工出库"), 0},
        {"processing out at the average", 3, processingLine(s("螺母"), s("一号库"), s("3"), s("均价出库")), s("均价出库"), 1},
    };
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(c.name);
        settings.CostMode = c.costMode;
        const QStringList before = dump();
        if (!c.mode.isEmpty())
            useMode(c.mode);
        views->show(c.kind);
        // A failed posting ends the test here, since the cancel after it would have no record to
        // work on.
        ASSERT_EQ(post(c.kind, c.line), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();
        // Without this, a posting that wrote nothing would pass the comparison after the cancel as
        // well.
        EXPECT_NE(dump(), before);

        // The cancel runs a minute after the posting, not at the same moment, and must still bring
        // back the earlier state.
        clock = clock.addSecs(60);
        ASSERT_EQ(cancel(c.kind), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_TRUE(invariantBreaks().isEmpty());
        EXPECT_EQ(dump(), before);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_FALSE(db->inTransaction());
        clock = clock.addSecs(60);
    }
}

// Follows the cost through one stock-out. Each piece of the remark reads price, quantity, amount,
// and the amounts add up to the cost of the record: 4 + 1.5 = 5.5. That leaves 13 - 5.5 = 7.5 in
// stock, and the cancel adds the 5.5 back, giving 13 / 10 = 1.3 again.
TEST_F(PostingCancel, StockOutCancelGivesBackTheCostAndRecomputesTheAverage)
{
    views->show(1);
    ASSERT_EQ(post(1, line(s("螺母"), s("一号库"), s("5"), {}, {}, s("车间"), s("2001"))), code(PostResult::Done));
    // 4 at 1 and 1 at 1.5.
    EXPECT_EQ(value(QStringLiteral("SELECT 进货价, 备注 FROM 出库记录表")), QStringLiteral("5.5|1,4,4;1.5,1,1.5"));
    EXPECT_EQ(value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE ID=?"), {qlonglong(nut)}), QStringLiteral("7.5"));
    ASSERT_EQ(cancel(1), code(PostResult::Done));
    EXPECT_EQ(value(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE ID=?"), {qlonglong(nut)}),
              QStringLiteral("13|1.3"));
    // The stored number of the cancelled record becomes the kind's last number.
    EXPECT_EQ(GetSysValue(QStringLiteral("LastCode1"), QString(), *db, ui), QStringLiteral("2001"));
}

TEST_F(PostingCancel, StockInBehindACancelledStockOutCanStillBeCancelledUnderStrictControl)
{
    // 0 is the strict setting, under which a stock-in can be cancelled only while its own layer
    // still holds the whole quantity.
    settings.CancelStrict = 0;
    for (int costMode : {0, 1}) {
        SCOPED_TRACE(costMode);
        settings.CostMode = costMode;
        // New goods for each cost mode, so there is just the one layer made by the stock-in and
        // the check on the layer count is exact.
        const long bolt = addGoods(QStringLiteral("C0%1").arg(costMode), QStringLiteral("螺栓%1").arg(costMode));
        const QString name = QStringLiteral("螺栓%1").arg(costMode);
        // A cancel that empties the stock keeps the average it had, so start from that average.
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=2 WHERE ID=?"), {qlonglong(bolt)});
        const QStringList before = dump();

        views->show(0);
        ASSERT_EQ(post(0, line(name, s("一号库"), s("10"), s("2"), s("20"), s("五金厂"), s("1001"))), code(PostResult::Done));
        clock = clock.addSecs(600);
        views->show(1);
        ASSERT_EQ(post(1, line(name, s("一号库"), s("4"), {}, {}, s("车间"), s("2001"))), code(PostResult::Done));
        clock = clock.addSecs(600);
        ASSERT_EQ(cancel(1), code(PostResult::Done));
        // The piece put back joins the rest of its layer.
        EXPECT_EQ(layers(bolt).size(), 1);
        // This needs all 10 in one layer. Had the 4 come back as a layer of their own, the
        // stock-in's layer would hold only 6 and the strict cancel would be refused.
        ASSERT_EQ(cancel(0), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_EQ(dump(), before);
        EXPECT_TRUE(ui.messages.isEmpty());
    }
}

// Two stock-ins of one goods at one price moments apart (two lines of one delivery): cancelling
// either one, then the other, takes each quantity off its own layer, so neither cancel is refused
// under strict control as if later stock-outs had used a layer up.
TEST_F(PostingCancel, StockInsMomentsApartEachCancelTheirOwnLayer)
{
    struct Case
    {
        const char *name;
        int costMode;
        const char *first;    // quantity of the first stock-in
        const char *second;   // quantity of the second
        int apartSecs;        // time between the two
        bool firstCancelledFirst;
    };
    // In each case the quantity of 1 is cancelled before the 3. Taken off the wrong layer, it
    // would leave layers of 1 and 2, and the cancel of 3 would then not find its layer whole. With
    // 0 seconds between the two, time alone cannot tell the layers apart.
    const Case cases[] = {
        {"first in, first out, same second, the first cancelled first", 0, "1", "3", 0, true},
        {"first in, first out, a minute apart, the first cancelled first", 0, "1", "3", 60, true},
        {"first in, first out, same second, the second cancelled first", 0, "3", "1", 0, false},
        {"last in, first out, same second, the second cancelled first", 1, "3", "1", 0, false},
        {"last in, first out, same second, the first cancelled first", 1, "1", "3", 0, true},
        {"last in, first out, a minute apart, the second cancelled first", 1, "3", "1", 60, false},
    };
    settings.CancelStrict = 0;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.CostMode = c.costMode;
        const QString name = QStringLiteral("垫圈%1").arg(++n);
        const long washer = addGoods(QStringLiteral("D%1").arg(n), name);
        // A cancel that empties the stock keeps the average it had, so start from that average.
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=5 WHERE ID=?"), {qlonglong(washer)});
        const QStringList before = dump();

        views->show(0);
        // Each case gets a pair of numbers of its own, 5002 and 5003 for the first, 5004 and 5005
        // for the second. The cancels below pick their record by this number and not by its place
        // in the view.
        const QString firstNo = QStringLiteral("%1").arg(5000 + 2 * n);
        const QString secondNo = QStringLiteral("%1").arg(5001 + 2 * n);
        ASSERT_EQ(post(0, line(name, s("一号库"), s(c.first), s("5"), QString::number(5 * atoi(c.first)), s("五金厂"), firstNo)), code(PostResult::Done));
        clock = clock.addSecs(c.apartSecs);
        ASSERT_EQ(post(0, line(name, s("一号库"), s(c.second), s("5"), QString::number(5 * atoi(c.second)), s("五金厂"), secondNo)), code(PostResult::Done));
        ui.clear();
        const QString order[2] = {c.firstCancelledFirst ? firstNo : secondNo, c.firstCancelledFirst ? secondNo : firstNo};
        for (const QString &no : order)
            EXPECT_EQ(cancel(0, QStringLiteral("入库单号=") + no), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_EQ(dump(), before);
        EXPECT_TRUE(ui.messages.isEmpty());
        clock = clock.addSecs(600);
    }
}

// Layers belong to the goods, not to a position. The 5 pieces still lie in 二号库, so the position
// could give them up, but their layer has only 5 - 2 = 3 left, and that is what refuses the
// cancel.
TEST_F(PostingCancel, StockInWhoseLayerLaterStockOutsConsumedCannotBeCancelledStrictly)
{
    settings.CancelStrict = 0;
    settings.CostMode = 1;
    views->show(0);
    ASSERT_EQ(post(0, line(s("螺丝"), s("二号库"), s("5"), s("3"), s("15"), s("五金厂"), s("1001"))), code(PostResult::Done));
    views->show(1);
    // Last in, first out: the stock-out from 一号库 takes 2 of the new layer.
    ASSERT_EQ(post(1, line(s("螺丝"), s("一号库"), s("2"), {}, {}, s("车间"), s("2001"))), code(PostResult::Done));
    const QStringList before = dump();
    EXPECT_EQ(cancel(0), code(PostResult::CancelUnavailable));
    EXPECT_EQ(dump(), before);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,取消操作无法完成!原因可能是后续的操作次数太多."));

    // Leniently the quantity comes off the newest layers of that price, which are too few here.
    settings.CancelStrict = 1;
    // The only layer at price 3 holds 3 of the 5 pieces needed; the 10 screws at price 2 do not
    // count towards them.
    EXPECT_EQ(cancel(0), code(PostResult::CancelUnavailable));
    EXPECT_EQ(dump(), before);
}

// The position holds 10 + 5 - 12 = 3 pieces and the cancel has to take 5. No more than 3 screws
// are left in any layer either, so the test also settles which refusal the user sees: the one
// about the position, with the quantity still there.
TEST_F(PostingCancel, StockInWhoseQuantityLeftItsPositionIsRefused)
{
    views->show(0);
    ASSERT_EQ(post(0, line(s("螺丝"), s("一号库"), s("5"), s("2"), s("10"), s("五金厂"), s("1001"))), code(PostResult::Done));
    views->show(1);
    ASSERT_EQ(post(1, line(s("螺丝"), s("一号库"), s("12"), {}, {}, s("车间"), s("2001"))), code(PostResult::Done));
    const QStringList before = dump();
    EXPECT_EQ(cancel(0), code(PostResult::QuantityShort));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,您指定货位中货品数量不足.现有数量:3 个."));
    EXPECT_EQ(dump(), before);
}

// Three records are removed from the middle, the end and then as the last one left. After 1002 the
// view moves on to 1003; after 1003 there is no next row, so it falls back to 1001; after that it
// is empty and at its end.
TEST_F(PostingCancel, ViewStandsOnTheNextRowOrTheNewLastOne)
{
    views->show(0);
    for (const char *no : {"1001", "1002", "1003"})
        ASSERT_EQ(post(0, line(s("螺丝"), s("一号库"), s("1"), s("2"), s("2"), s("五金厂"), s(no))), code(PostResult::Done));
    ASSERT_EQ(cancel(0, QStringLiteral("入库单号=1002")), code(PostResult::Done));
    EXPECT_EQ(views->recordView()->text(QStringLiteral("入库单号")), QStringLiteral("1003"));
    ASSERT_EQ(cancel(0, QStringLiteral("入库单号=1003")), code(PostResult::Done));
    EXPECT_EQ(views->recordView()->text(QStringLiteral("入库单号")), QStringLiteral("1001"));
    ASSERT_EQ(cancel(0), code(PostResult::Done));
    EXPECT_TRUE(views->recordView()->isEmpty());
    EXPECT_TRUE(views->recordView()->eof());
}

TEST_F(PostingCancel, ModificationReplacesTheRecordInOneTransaction)
{
    views->show(1);
    ASSERT_EQ(post(1, line(s("螺丝"), s("一号库"), s("4"), {}, {}, s("车间"), s("2001"))), code(PostResult::Done));
    // While this is set, a posting first cancels the record the view stands on and then enters the
    // new line. The view is therefore shown again before the post, and the flag is cleared
    // afterwards so that later postings replace nothing.
    state.ModifyMode = 1;
    views->show(1);
    ASSERT_EQ(post(1, line(s("螺丝"), s("一号库"), s("6"), {}, {}, s("车间"), s("2001")), QStringLiteral("2001")), code(PostResult::Done));
    state.ModifyMode = 0;
    EXPECT_EQ(rows(QStringLiteral("SELECT 出库单号, 数量 FROM 出库记录表")), QStringList{QStringLiteral("2001|6")});
    // The 4 come back before the 6 go out: 10 - 4 + 4 - 6 = 4. Without the cancel the position
    // would be down to 0.
    EXPECT_EQ(positions(screw), QStringList{QStringLiteral("一号库|4")});
    EXPECT_TRUE(invariantBreaks().isEmpty());
    // The flag makes PostDocument cancel instead of post, so one left set would turn the next
    // entry into a cancel.
    EXPECT_FALSE(state.UndoInProgress);
}

// As the layer of the stock-in has 3 of its 5 pieces left, the cancel half is refused. The new
// line must then not be entered either, or the goods would be in stock twice.
TEST_F(PostingCancel, ModificationWhoseCancelFailsChangesNothing)
{
    settings.CostMode = 1;
    views->show(0);
    ASSERT_EQ(post(0, line(s("螺丝"), s("二号库"), s("5"), s("3"), s("15"), s("五金厂"), s("1001"))), code(PostResult::Done));
    views->show(1);
    ASSERT_EQ(post(1, line(s("螺丝"), s("一号库"), s("2"), {}, {}, s("车间"), s("2001"))), code(PostResult::Done));
    const QStringList before = dump();
    ui.clear();

    state.ModifyMode = 1;
    views->show(0);
    EXPECT_EQ(post(0, line(s("螺丝"), s("二号库"), s("6"), s("3"), s("18"), s("五金厂"), s("1001"))), code(PostResult::CancelUnavailable));
    state.ModifyMode = 0;
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(state.UndoInProgress);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,取消操作无法完成!原因可能是后续的操作次数太多."));

    // The next posting goes through normally.
    EXPECT_EQ(post(0, line(s("螺丝"), s("二号库"), s("1"), s("3"), s("3"), s("五金厂"), s("1002"))), code(PostResult::Done));
    // The refused record 1001 still stands beside the new 1002.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("2"));
}

// One kit is 2 screws at 1.5 and 1 nut at 3, which makes the 6 asked per kit. The stock-in total
// of 20 is not 3 times 6 = 18, so the invariants have to hold with that difference too. The screws
// go 10 + 6 - 4 - 2 = 10 in 一号库, with the 2 of the transferred kit in 二号库.
TEST_F(PostingCancel, KitsPostComponentsConsistently)
{
    const long kit = addGoods(QStringLiteral("K01"), QStringLiteral("工具包"), true);
    addComponent(kit, screw, "2", "1.5");
    addComponent(kit, nut, "1", "3");
    views->show(0);
    ASSERT_EQ(post(0, line(s("工具包"), s("一号库"), s("3"), s("6"), s("20"), s("五金厂"), s("1001"))), code(PostResult::Done));
    EXPECT_TRUE(invariantBreaks().isEmpty());
    views->show(1);
    ASSERT_EQ(post(1, line(s("工具包"), s("一号库"), s("2"), {}, {}, s("车间"), s("2001"))), code(PostResult::Done));
    EXPECT_TRUE(invariantBreaks().isEmpty());
    views->show(2);
    ASSERT_EQ(post(2, line(s("工具包"), s("一号库"), s("1"), {}, {}, s("二号库"), s("3001"))), code(PostResult::Done));
    EXPECT_TRUE(invariantBreaks().isEmpty());
    EXPECT_EQ(positions(screw), (QStringList{QStringLiteral("二号库|2"), QStringLiteral("一号库|10")}));
}

TEST_F(PostingCancel, KitComponentWhosePositionIsTheDestinationKeepsItsStock)
{
    settings.MultiPos = true;
    // The field has to exist before the components are added, because the first of them stores a
    // position in it.
    db->addField(QStringLiteral("套件配置表"), FieldDef::text(QStringLiteral("Position"), 10));
    const long kit = addGoods(QStringLiteral("K01"), QStringLiteral("工具包"), true);
    addComponent(kit, screw, "2", "1.5", QStringLiteral("一号库"));
    addComponent(kit, nut, "1", "3");
    views->show(2);
    // "默认" as destination sends each component back to its own position: both are already there,
    // so the move nets out instead of adding the quantity a second time.
    ASSERT_EQ(post(2, line(s("工具包"), s("一号库"), s("1"), {}, {}, s("默认"), s("3001"))), code(PostResult::Done))
        << ui.lastMessage().toStdString();
    // The sum runs over all positions, so a quantity added twice would show wherever it landed.
    // The check on positions below then makes sure that the screws did not move.
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表 WHERE ID=?"), {qlonglong(screw)}), QStringLiteral("10"));
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表 WHERE ID=?"), {qlonglong(nut)}), QStringLiteral("10"));
    EXPECT_EQ(positions(screw), QStringList{QStringLiteral("一号库|10")});
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

} // namespace
} // namespace kv::test

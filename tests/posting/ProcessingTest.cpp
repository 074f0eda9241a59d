// Processing lines: direction, price rules, related pairs and their pending offsets, the stock
// check's built-in modes, and the refusals of the processing poster.
#include "DispatcherFixture.h"

#include "core/ViewSql.h"
#include "posting/PostProcessing.h"

namespace kv::test {
namespace {

// Decodes the source literals explicitly as UTF-8, because goods, position and mode names in these
// tests are Chinese text.
QString s(const char *text) { return QString::fromUtf8(text); }

// Each test starts from 10 screws at 一号库 with a total of 20 and an average of 2, and the expected
// figures below are worked from that. The mode is not passed to the poster with the line alone:
// useMode puts it in the shared state first, so it has to be called before each posting that needs
// another mode.
class PostingProcessing : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the screw is added through the database it prepares.
        DispatcherFixture::SetUp();
        screw = addScrewInStock();
        // The three prices differ from each other and from the average of 2, so the price found in
        // a posted row tells which source a rule took it from.
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 内部单价=1.5, 入库单价=2.2, 出库单价=2.8 WHERE ID=?"),
                 {qlonglong(screw)});
        views->show(3);
    }

    // Posts a processing line under mode straight through the poster, inside a transaction.
    int postDirect(const GoodInfLine &l, QStringList *valuesAfter = nullptr)
    {
        // The poster gets a copy because it can rewrite the values; the caller's line stays as
        // typed, so a test case can be compared or reused.
        GoodInfLine copy = l;
        Transaction t(*db);
        // A non-zero result skips the commit, and the transaction ends with this function. The
        // refusal tests compare the dump afterwards to see that nothing stayed behind.
        const int r = PostProcessing(*ctx, copy.sTexts, copy.sValues, copy.sExValues, copy.sUserText);
        if (r == 0)
            t.commit();
        // Hands back the values as the poster left them, including a price and value it worked out
        // by rule.
        if (valuesAfter)
            *valuesAfter = copy.sValues;
        return r;
    }
    QString goodsTotals() { return value(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE ID=?"), {qlonglong(screw)}); }
    // The newest row by M_ID, its columns joined with | and a null written as <null>. The tests
    // pick columns out by position with section(), so the column order here matters to them.
    QString lastRow()
    {
        return value(QStringLiteral("SELECT 数量, 单价, 价值, 相关数量, 相关价值, 备注, RalRecs_ID FROM 处理记录表 ORDER BY M_ID DESC"));
    }

    long screw = 0;
};

// One price rule with the line typed under it and the two results to expect: the stored row and
// the goods totals.
struct RuleCase
{
    const char *name;
    // 0 brings goods in, 1 takes them out.
    long direction;
    // Rule 0 uses the price and value typed in the line. The other rules find their own, which is
    // why their cases with goods in type a 9 that must not turn up in the result.
    long rule;
    const char *price;       // typed in the line
    const char *total;
    // For goods out 备注 holds the unit cost, the quantity and the cost: 2,2,4 is 2 pieces at 2,
    // costing 4. Goods in leave it null.
    const char *row;         // 数量|单价|价值|相关数量|相关价值|备注|RalRecs_ID
    const char *goods;       // 库存总额|平均单价
};

TEST_F(PostingProcessing, PriceRulesPriceTheLineAndKeepTheGoodsTotals)
{
    // Goods in add the row's value to the total: custom in gives 20 + 8 = 28 over 12 pieces, so
    // 2.3333. Goods out subtract the cost, not the value: at the last stock-out price 2 pieces are
    // worth 5.6 but cost 4, so the total falls to 16 and the average over 8 pieces stays 2. A
    // typed value of 0 stands beside a price of 4 and is not recalculated.
    const RuleCase cases[] = {
        {"custom in", 0, 0, "4", "8", "2|4|8|0|0|<null>|<null>", "28|2.3333"},
        {"custom in, value 0", 0, 0, "4", "0", "2|4|0|0|0|<null>|<null>", "20|1.6667"},
        {"internal in", 0, 1, "9", "9", "2|1.5|3|0|0|<null>|<null>", "23|1.9167"},
        {"zero in", 0, 2, "9", "9", "2|0|0|0|0|<null>|<null>", "20|1.6667"},
        {"average in", 0, 4, "9", "9", "2|2|4|0|0|<null>|<null>", "24|2"},
        {"last stock-in price in", 0, 6, "9", "9", "2|2.2|4.4|0|0|<null>|<null>", "24.4|2.0333"},
        {"last stock-out price in", 0, 7, "9", "9", "2|2.8|5.6|0|0|<null>|<null>", "25.6|2.1333"},
        {"layer cost out", 1, 3, "9", "9", "2|2|4|0|0|2,2,4|<null>", "16|2"},
        {"average out", 1, 4, "9", "9", "2|2|4|0|0|2,2,4|<null>", "16|2"},
        {"last stock-out price out: value and cost differ", 1, 7, "9", "9", "2|2.8|5.6|0|0|2,2,4|<null>", "16|2"},
    };
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString mode = QString::fromUtf8(c.name);
        // The case name doubles as the mode name, so the modes added by successive cases stay
        // distinct.
        addMode(mode, c.direction, c.rule);
        useMode(mode);
        QStringList values;
        ASSERT_EQ(postDirect(processingLine(s("螺丝"), s("一号库"), s("2"), mode, s(c.price), s(c.total)), &values), code(PostResult::Done));
        EXPECT_EQ(lastRow(), QString::fromUtf8(c.row));
        EXPECT_EQ(goodsTotals(), QString::fromUtf8(c.goods));
        EXPECT_TRUE(invariantBreaks().isEmpty());
        // Positions 2 and 3 of the line's values are the price and the value, matching columns 1
        // and 2 of lastRow. The comparison leaves out rule 3, whose stored row is still checked
        // above.
        if (c.rule != 3) {
            EXPECT_EQ(values.at(2) + QLatin1Char('|') + values.at(3), lastRow().section(QLatin1Char('|'), 1, 2));
        }
        // Back to the starting stock for the next rule.
        views->show(3);
        // CancelRecord works on the view's current row, so the view has to be moved to the row
        // just posted.
        views->recordView()->moveLast();
        Transaction t(*db);
        // The flag is set around this direct CancelRecord call and cleared before the next case
        // posts again.
        state.UndoInProgress = true;
        GoodInfLine empty = GoodInfLine::empty(3);
        ASSERT_EQ(CancelRecord(*ctx, *views->recordView(), 3, empty.sTexts, empty.sValues), code(PostResult::Done));
        state.UndoInProgress = false;
        t.commit();
        // Guards the next case: its expected totals hold just when the stock is back at 10 pieces
        // worth 20.
        ASSERT_EQ(goodsTotals(), QStringLiteral("20|2"));
    }
}

// Taking out all 10 pieces leaves a total of 0 and no quantity to divide it by, so the average has
// to stay at the earlier 2. The emptied position must disappear as well.
TEST_F(PostingProcessing, GoodsOutThatEmptiesTheStockKeepsTheAverage)
{
    addMode(s("报废"), 1, 3);
    useMode(s("报废"));
    ASSERT_EQ(postDirect(processingLine(s("螺丝"), s("一号库"), s("10"), s("报废"))), code(PostResult::Done));
    EXPECT_EQ(goodsTotals(), QStringLiteral("0|2"));
    EXPECT_TRUE(positions(screw).isEmpty());
}

// Each refusal has its own result code, and the dump must be the same before and after it.
TEST_F(PostingProcessing, RefusalsLeaveNothing)
{
    addMode(s("收料"), 0, 0);
    addMode(s("发料"), 1, 3);
    // The kit needs a component to be a complete one; it is then refused although the mode brings
    // goods in.
    const long kit = addGoods(QStringLiteral("K01"), QStringLiteral("工具包"), true);
    addComponent(kit, screw, "1", "2");
    struct Case { const char *name; const char *mode; GoodInfLine line; PostResult result; };
    // The screw's 10 pieces are all at 一号库, so 二号库 gives NotAtPosition while 11 from 一号库 gives
    // QuantityShort. The position of 60 characters tests the length limit, and abc the conversion
    // of a typed price.
    const Case cases[] = {
        {"goods out where the goods has no stock", "发料", processingLine(s("螺丝"), s("二号库"), s("1"), s("发料")), PostResult::NotAtPosition},
        {"goods out beyond the stock", "发料", processingLine(s("螺丝"), s("一号库"), s("11"), s("发料")), PostResult::QuantityShort},
        {"unknown goods in", "收料", processingLine(s("无此货"), s("一号库"), s("1"), s("收料"), s("1"), s("1")), PostResult::NotRegistered},
        {"a kit", "收料", processingLine(s("工具包"), s("一号库"), s("1"), s("收料"), s("1"), s("1")), PostResult::KitInProcessing},
        {"a price that is no number", "收料", processingLine(s("螺丝"), s("一号库"), s("1"), s("收料"), s("abc"), s("1")), PostResult::Failed},
        {"a position too long", "收料",
         processingLine(s("螺丝"), QString(60, QChar(0x5e93)), s("1"), s("收料"), s("1"), s("1")), PostResult::ValueTooLong},
    };
    // Taken after the modes and the kit are added, so that the comparison covers the postings
    // alone.
    const QStringList before = dump();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useMode(QString::fromUtf8(c.mode));
        EXPECT_EQ(postDirect(c.line), code(c.result));
        EXPECT_EQ(dump(), before);
    }
    // Quantity 0 into a goods item without stock divides by a zero quantity.
    const long empty = addGoods(QStringLiteral("E01"), QStringLiteral("垫片"));
    // The goods item just has to exist; the line below finds it by name, not by this id.
    Q_UNUSED(empty)
    useMode(s("收料"));
    EXPECT_EQ(postDirect(processingLine(s("垫片"), s("一号库"), s("0"), s("收料"), s("1"), s("0"))), code(PostResult::Failed));
}

// Follows a pair through its life: the main row opens with its full amount pending, the secondary
// row takes part of it off, and the cancels must run in reverse order, newest first.
TEST_F(PostingProcessing, RelatedPairOffsetsAndCancelsInOrder)
{
    // The secondary mode is added first because the main mode is given its id.
    const long q = addMode(s("归还"), 1, 0, 1);
    addMode(s("借出"), 0, 0, 0, q);
    // With 0 a secondary row whose main row is gone is refused on cancel; with 1 it goes through.
    settings.CancelStrict = 0;
    const QStringList before = dump();

    useMode(s("借出"));
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("10"), s("借出"), s("3"), s("30"), s("3001"))), code(PostResult::Done));
    const long main = long(db->scalar(QStringLiteral("SELECT MAX(M_ID) FROM 处理记录表")).toLongLong());
    // The pending 相关数量 and 相关价值 start equal to the row's own quantity and value, 10 and 30.
    EXPECT_EQ(lastRow(), QStringLiteral("10|3|30|10|30|<null>|<null>"));

    // Names the main row and how much to take off its pending quantity and value: 10 - 4 = 6 and
    // 30 - 12 = 18.
    useMode(s("归还"), main, "4", "12");
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("4"), s("归还"), s("3"), s("12"), s("3002"))), code(PostResult::Done));
    EXPECT_EQ(value(QStringLiteral("SELECT 相关数量, 相关价值 FROM 处理记录表 WHERE M_ID=?"), {qlonglong(main)}),
              QStringLiteral("6|18"));
    // The secondary row keeps its offsets negated, -4 and -12, and the main row's id in
    // RalRecs_ID. Its cost is 4 pieces at 2, from the opening stock; the average over both lots
    // would have been 50 / 20 = 2.5.
    EXPECT_EQ(lastRow().section(QLatin1Char('|'), 3), QStringLiteral("-4|-12|2,4,8|") + QString::number(main));

    // The main row has a later related row: it cannot go first.
    EXPECT_EQ(cancel(3, QStringLiteral("处理单号=3001")), code(PostResult::LaterRelated));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!您指定的记录有后续的相关记录,请先撤消后续相关记录后再试!"));
    ASSERT_EQ(cancel(3, QStringLiteral("处理单号=3002")), code(PostResult::Done));
    EXPECT_EQ(value(QStringLiteral("SELECT 相关数量, 相关价值 FROM 处理记录表 WHERE M_ID=?"), {qlonglong(main)}),
              QStringLiteral("10|30"));
    ASSERT_EQ(cancel(3, QStringLiteral("处理单号=3001")), code(PostResult::Done));
    // Cancelling both rows has to undo stock, totals and pending amounts together, so the whole
    // dump is compared.
    EXPECT_EQ(dump(), before);
}

// A main-side line that takes back an earlier one (a negative quantity) or carries a negative value
// keeps that sign in what it has to offset; nothing offset it, so it cancels like any other.
TEST_F(PostingProcessing, MainRowOfANegativeQuantityOrValueCancelsWhileNothingOffsetIt)
{
    const long q = addMode(s("归还"), 1, 0, 1);
    addMode(s("借出"), 0, 0, 0, q);
    const QStringList before = dump();
    // The row text here is quantity, price, value and the two pending amounts, without the remark
    // and related id that lastRow adds.
    struct Case { const char *name; const char *quantity; const char *price; const char *total; const char *row; };
    const Case cases[] = {
        {"negative quantity", "-2", "3", "-6", "-2|3|-6|-2|-6"},
        {"negative value", "2", "-3", "-6", "2|-3|-6|2|-6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        useMode(s("借出"));
        // Both cases can use number 3001 because the first row is cancelled before the second is
        // posted.
        ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s(c.quantity), s("借出"), s(c.price), s(c.total), s("3001"))),
                  code(PostResult::Done));
        EXPECT_EQ(value(QStringLiteral("SELECT 数量, 单价, 价值, 相关数量, 相关价值 FROM 处理记录表")), s(c.row));
        EXPECT_EQ(cancel(3, QStringLiteral("处理单号=3001")), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_EQ(dump(), before);
    }
}

// Offsets against a negative main row are negative too (the related-record window proposes what
// the row still has to offset); cancelling the secondary row gives the main row back exactly that.
TEST_F(PostingProcessing, NegativeOffsetsAreGivenBackWithTheirSign)
{
    const long q = addMode(s("归还"), 1, 0, 1);
    addMode(s("借出"), 0, 0, 0, q);
    const QStringList before = dump();
    useMode(s("借出"));
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("-2"), s("借出"), s("3"), s("-6"), s("3001"))), code(PostResult::Done));
    const long main = long(db->scalar(QStringLiteral("SELECT MAX(M_ID) FROM 处理记录表")).toLongLong());

    useMode(s("归还"), main, "-2", "-6");
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("-2"), s("归还"), s("3"), s("-6"), s("3002"))), code(PostResult::Done));
    EXPECT_EQ(value(QStringLiteral("SELECT 相关数量, 相关价值 FROM 处理记录表 WHERE M_ID=?"), {qlonglong(main)}), QStringLiteral("0|0"));
    EXPECT_EQ(cancel(3, QStringLiteral("处理单号=3001")), code(PostResult::LaterRelated));

    ASSERT_EQ(cancel(3, QStringLiteral("处理单号=3002")), code(PostResult::Done));
    // The cancel must add back the signed amounts; working with their absolute size would leave 2
    // and 6 here.
    EXPECT_EQ(value(QStringLiteral("SELECT 相关数量, 相关价值 FROM 处理记录表 WHERE M_ID=?"), {qlonglong(main)}), QStringLiteral("-2|-6"));
    EXPECT_EQ(cancel(3, QStringLiteral("处理单号=3001")), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(dump(), before);
}

// Both the line's own quantity and value and the offsets named with the mode are held against the
// pending amounts, 3 and 9 here.
TEST_F(PostingProcessing, OffsetsNeverTakeAPendingAmountBelowZero)
{
    const long q = addMode(s("归还"), 1, 0, 1);
    addMode(s("借出"), 0, 0, 0, q);
    useMode(s("借出"));
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("3"), s("借出"), s("3"), s("9"), s("3001"))), code(PostResult::Done));
    const long main = long(db->scalar(QStringLiteral("SELECT MAX(M_ID) FROM 处理记录表")).toLongLong());
    // Taken with the main row already posted, so an unchanged dump also shows that its pending 3
    // and 9 were left alone.
    const QStringList before = dump();

    struct Case { const char *name; const char *quantity; const char *total; const char *amount; const char *money; PostResult result; QString message; };
    // Each case puts one figure above its limit and keeps the other three within 3 and 9, so the
    // result code and message point to that figure. In the third, the line's quantity of 1 would
    // fit but the offset of 5 does not.
    const Case cases[] = {
        {"line quantity above the pending", "4", "9", "3", "9", PostResult::OffsetQuantityShort, QStringLiteral("对不起!指定相关记录的待销抵数量小于指定值!")},
        {"line value above the pending", "3", "10", "3", "9", PostResult::OffsetValueShort, QStringLiteral("对不起!指定相关记录的待销抵价值小于指定值!")},
        {"offset quantity above the pending", "1", "3", "5", "3", PostResult::OffsetQuantityShort, QStringLiteral("对不起!指定相关记录的待销抵数量小于指定值!")},
        {"offset value above the pending", "1", "3", "1", "10", PostResult::OffsetValueShort, QStringLiteral("对不起!指定相关记录的待销抵价值小于指定值!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        useMode(s("归还"), main, c.amount, c.money);
        EXPECT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s(c.quantity), s("归还"), s("3"), s(c.total), s("3002"))),
                  code(c.result));
        EXPECT_EQ(ui.lastMessage(), c.message);
        EXPECT_EQ(dump(), before);
    }
    ui.clear();
    // The table holds a single row, so its id plus 100 matches none.
    useMode(s("归还"), main + 100, "1", "3");
    EXPECT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("1"), s("归还"), s("3"), s("3"), s("3002"))), code(PostResult::RelatedMissing));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!找不到指定的相关记录!"));
    EXPECT_EQ(dump(), before);
}

// Without the main row there is nowhere to give the offsets back to. The setting decides whether
// that stops the cancel.
TEST_F(PostingProcessing, SecondaryRowWhoseMainRowIsGoneCancelsOnlyLeniently)
{
    const long q = addMode(s("归还"), 1, 0, 1);
    addMode(s("借出"), 0, 0, 0, q);
    useMode(s("借出"));
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("3"), s("借出"), s("3"), s("9"), s("3001"))), code(PostResult::Done));
    const long main = long(db->scalar(QStringLiteral("SELECT MAX(M_ID) FROM 处理记录表")).toLongLong());
    useMode(s("归还"), main, "1", "3");
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("1"), s("归还"), s("3"), s("3"), s("3002"))), code(PostResult::Done));
    // Deleted by SQL because a normal cancel of the main row is refused while the secondary row
    // exists.
    db->exec(QStringLiteral("DELETE FROM 处理记录表 WHERE M_ID=?"), {qlonglong(main)});

    settings.CancelStrict = 0;
    // The refused cancel must leave row 3002 in place, since the next call cancels that same row.
    EXPECT_EQ(cancel(3, QStringLiteral("处理单号=3002")), code(PostResult::RelatedMissing));
    settings.CancelStrict = 1;
    EXPECT_EQ(cancel(3, QStringLiteral("处理单号=3002")), code(PostResult::Done));
}

// A built-in stock-check mode is used here, so no mode is added. The id given to useMode is then a
// line of 盘库记录表, not another processing row.
TEST_F(PostingProcessing, StockCheckGainKeepsItsValueAndItsCancelReopensTheCheckLine)
{
    // 12 counted against 10 registered is a gain of 2; at a price of 2 its value is 4.
    db->exec(QStringLiteral("INSERT INTO 盘库记录表 (Date_ID, Goods_ID, 货位, 登记数量, 实际数量, 处理完毕) VALUES (1, ?, '一号库', 10, 12, 0)"),
             {qlonglong(screw)});
    const long checkLine = long(db->scalar(QStringLiteral("SELECT MAX(ID) FROM 盘库记录表")).toLongLong());
    useMode(s("盘盈入库"), checkLine);
    ASSERT_TRUE(state.CurrentDumpMode.SysRemained());
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("2"), s("盘盈入库"), s("2"), s("4"))), code(PostResult::Done));
    // The value of the gain is left in the current mode after the posting, for use once the line
    // is stored.
    EXPECT_EQ(state.CurrentDumpMode.MoneyOffSet, money("4"));
    EXPECT_EQ(lastRow().section(QLatin1Char('|'), 6), QString::number(checkLine));
    // The test marks the check line as finished itself, so that the cancel has something to
    // reopen: the flag must go back to 0 and the amount to null.
    db->exec(QStringLiteral("UPDATE 盘库记录表 SET 处理完毕=1, 盈亏金额=4 WHERE ID=?"), {qlonglong(checkLine)});

    ASSERT_EQ(cancel(3), code(PostResult::Done));
    EXPECT_EQ(value(QStringLiteral("SELECT 处理完毕, 盈亏金额 FROM 盘库记录表 WHERE ID=?"), {qlonglong(checkLine)}),
              QStringLiteral("0|<null>"));
}

// A set from a database that numbered its rows at random holds rows numbered below zero. A line
// related to such a row takes its offsets off it and gives them back on its cancel, and a check's
// gain line numbered so is opened again by the cancel, as any other row is; only 0 means none.
TEST_F(PostingProcessing, RowsNumberedBelowZeroAreRelatedRowsAsAnyOther)
{
    const long q = addMode(s("归还"), 1, 0, 1);
    addMode(s("借出"), 0, 0, 0, q);
    useMode(s("借出"));
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("3"), s("借出"), s("3"), s("9"), s("3001"))), code(PostResult::Done));
    // Renumbers the posted main row directly, after which the secondary mode can name it by its
    // negative id.
    db->exec(QStringLiteral("UPDATE 处理记录表 SET M_ID=-5 WHERE 处理单号=3001"));
    useMode(s("归还"), -5, "1", "3");
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("1"), s("归还"), s("3"), s("3"), s("3002"))), code(PostResult::Done));
    // 3 - 1 = 2 and 9 - 3 = 6 are pending; the cancel below brings back 3 and 9. A check for ids
    // above 0 would skip both steps.
    EXPECT_EQ(value(QStringLiteral("SELECT 相关数量, 相关价值 FROM 处理记录表 WHERE M_ID=-5")), QStringLiteral("2|6"));
    ASSERT_EQ(cancel(3, QStringLiteral("处理单号=3002")), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT 相关数量, 相关价值 FROM 处理记录表 WHERE M_ID=-5")), QStringLiteral("3|9"));

    db->exec(QStringLiteral("INSERT INTO 盘库记录表 (ID, Date_ID, Goods_ID, 货位, 登记数量, 实际数量, 处理完毕) "
                            "VALUES (-7, 1, ?, '一号库', 10, 12, 0)"),
             {qlonglong(screw)});
    // The same sign rule applied to the other kind of id, a check line rather than a processing
    // row.
    useMode(s("盘盈入库"), -7);
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("2"), s("盘盈入库"), s("2"), s("4"), s("3003"))), code(PostResult::Done));
    db->exec(QStringLiteral("UPDATE 盘库记录表 SET 处理完毕=1, 盈亏金额=4 WHERE ID=-7"));
    ASSERT_EQ(cancel(3, QStringLiteral("处理单号=3003")), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT 处理完毕, 盈亏金额 FROM 盘库记录表 WHERE ID=-7")), QStringLiteral("0|<null>"));
}

// A processing row refers to its mode by DumpMode_ID. Once the mode's entry is deleted, the cancel
// must fail and change nothing.
TEST_F(PostingProcessing, RowWhoseModeWasDeletedCannotBeCancelled)
{
    addMode(s("收料"), 0, 0);
    useMode(s("收料"));
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("1"), s("收料"), s("2"), s("2"))), code(PostResult::Done));
    db->exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='DumpMode' AND Value=?"), {s("收料")});
    // Taken after the mode is deleted, so that the deletion is not counted as a change made by the
    // cancel.
    const QStringList before = dump();
    EXPECT_EQ(cancel(3), code(PostResult::Failed));
    EXPECT_EQ(dump(), before);
}

TEST_F(PostingProcessing, UserFieldsAndTheRecordViewRow)
{
    db->addField(QStringLiteral("处理记录表"), FieldDef::text(QStringLiteral("批次"), 20));
    // The list has one entry per register, and the last one, index 3, belongs to processing.
    settings.ActionEXDefs = QStringList{QString(), QString(), QString(), QStringLiteral("批次,,0")};
    // The register queries have to be rebuilt after the column and its definition are added, and
    // before the view is shown, for 批次 to be read and written.
    RebuildRegisterQueries(3, *db, settings);
    addMode(s("收料"), 0, 0);
    useMode(s("收料"));
    GoodInfLine l = processingLine(s("螺丝"), s("一号库"), s("1"), s("收料"), s("2"), s("2"));
    // User field values go by position, here one value for the one defined field.
    l.sExValues = {QStringLiteral("B-7")};
    views->show(3);
    ASSERT_EQ(post(3, l), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT 批次 FROM 处理记录表")), QStringLiteral("B-7"));
    // The new row is current in the record view after the posting.
    EXPECT_EQ(views->recordView()->text(QStringLiteral("处理单号")), QStringLiteral("3001"));
    EXPECT_EQ(views->recordView()->text(QStringLiteral("批次")), QStringLiteral("B-7"));
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// Posting with ModifyMode set replaces the current row instead of adding another. The edited row
// must carry the new mode's id, and the old quantity must leave the stock.
TEST_F(PostingProcessing, ModificationPostsTheEditedLineUnderTheModeEntryGaveIt)
{
    const long in = addMode(QString::fromUtf8("收料"), 0, 0);
    const long other = addMode(QString::fromUtf8("退回入库"), 0, 0);
    useMode(QString::fromUtf8("收料"));
    ASSERT_EQ(post(3, processingLine(QString::fromUtf8("螺丝"), QString::fromUtf8("一号库"), QStringLiteral("2"),
                                     QString::fromUtf8("收料"), QStringLiteral("3"), QStringLiteral("6"))), code(PostResult::Done));
    ASSERT_EQ(value(QStringLiteral("SELECT DumpMode_ID FROM 处理记录表")), QString::number(in));

    // Shows the register before the modification, since the row to be replaced is taken from the
    // view.
    views->show(3);
    state.ModifyMode = 1;
    useMode(QString::fromUtf8("退回入库"));
    ASSERT_EQ(post(3, processingLine(QString::fromUtf8("螺丝"), QString::fromUtf8("一号库"), QStringLiteral("4"),
                                     QString::fromUtf8("退回入库"), QStringLiteral("3"), QStringLiteral("12"))), code(PostResult::Done))
        << ui.lastMessage().toStdString();
    state.ModifyMode = 0;
    // One row remains, now 4 pieces worth 12 under the second mode.
    EXPECT_EQ(rows(QStringLiteral("SELECT DumpMode_ID, 数量, 价值 FROM 处理记录表")),
              QStringList{QString::number(other) + QStringLiteral("|4|12")});
    // 10 + 4 = 14; had the first line's 2 pieces stayed in stock it would be 16.
    EXPECT_EQ(positions(screw), QStringList{QStringLiteral("一号库|14")});
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

// Posts a goods-out line with one user field and reads it back into the texts and values an entry
// line is made of.
TEST_F(PostingProcessing, RecordIsReadBackForModification)
{
    db->addField(QStringLiteral("出库记录表"), FieldDef::text(QStringLiteral("用途"), 20));
    settings.ActionEXDefs = QStringList{QString(), QStringLiteral("用途,,0"), QString(), QString()};
    RebuildRegisterQueries(1, *db, settings);
    // Price and value are left blank, so the 2 and 6 read back below come from the posting.
    GoodInfLine l = line(QString::fromUtf8("螺丝"), QString::fromUtf8("一号库"), QStringLiteral("3"), {}, {},
                         QString::fromUtf8("车间"), QStringLiteral("2001"));
    l.sExValues = {QString::fromUtf8("维修")};
    views->show(1);
    ASSERT_EQ(post(1, l), code(PostResult::Done)) << ui.lastMessage().toStdString();

    views->show(1);
    GoodInfLine read = GoodInfLine::empty(1);
    QDateTime time;
    QString remark;
    Currency cost;
    long goodsId = 0;
    QStringList ex;
    ASSERT_TRUE(LoadRecordInfo(*ctx, *views->recordView(), 1, read.sTexts, read.sValues, time, remark, cost, goodsId, &ex));
    EXPECT_EQ(read.sTexts, (QStringList{QStringLiteral("五金"), QString::fromUtf8("螺丝"), QStringLiteral("M1"),
                                        QString::fromUtf8("一号库"), QString::fromUtf8("个"), QString::fromUtf8("张三"),
                                        QString::fromUtf8("车间"), QString()}));
    EXPECT_EQ(read.sValues, (QStringList{QStringLiteral("2001"), QStringLiteral("3"), QStringLiteral("2"),
                                         QStringLiteral("6"), QStringLiteral("A01")}));
    EXPECT_EQ(time, clock);
    // Unit cost 2, quantity 3 and cost 6; the last figure is also returned separately as the cost.
    EXPECT_EQ(remark, QStringLiteral("2,3,6"));
    EXPECT_EQ(cost, money("6"));
    EXPECT_EQ(goodsId, screw);
    EXPECT_EQ(ex, QStringList{QString::fromUtf8("维修")});

    // No current row: nothing is written.
    views->recordView()->moveNext();
    GoodInfLine untouched = GoodInfLine::empty(1);
    EXPECT_FALSE(LoadRecordInfo(*ctx, *views->recordView(), 1, untouched.sTexts, untouched.sValues, time, remark, cost,
                                goodsId, &ex));
    EXPECT_EQ(untouched.sValues, GoodInfLine::empty(1).sValues);
}

} // namespace
} // namespace kv::test

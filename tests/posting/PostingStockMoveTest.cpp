// Stock moves of one goods item: positions, goods lookup and registration, the stock query.
#include "PostingFixture.h"

#include "core/SysValues.h"
#include "posting/PostResult.h"
#include "posting/StockMove.h"

using namespace kv;
using namespace kv::test;

namespace {

// Runs StockMove against a real database and checks three things: the result code, the values
// handed back through the reference arguments, and the rows left behind. A test builds goods,
// position rows and cost layers with the fixture's helpers, describes the move as a GoodInfLine,
// and usually sends it through move(). It then compares positions() and layers() with quantities
// worked out by hand. The shared state object carries the modes (SummaryMode, UndoInProgress) into
// StockMove and brings LastStockQty back out, so a test sets a mode before the move and reads the
// quantity before the next one.
class PostingStockMove : public PostingFixture
{
protected:
    // What one StockMove call hands back. goodsId goes in as well as out, and so does stamp, which
    // the undo test fills in before the call.
    struct Move
    {
        int result;
        long goodsId;
        Currency cost;
        QString detail;
        QDateTime stamp;
    };
    // The line is taken by non-const reference because a lookup may write the goods code into
    // sValues[4], and the caller checks it there. With goodsId left at 0 the goods has to be found
    // from the line's texts. The stamp starts out invalid, so a valid one afterwards was set by
    // StockMove.
    Move move(GoodInfLine &l, int op, long goodsId = 0)
    {
        Move m{0, goodsId, {}, {}, {}};
        m.result = StockMove(*ctx, l.sTexts, l.sValues, op, m.goodsId, m.cost, m.detail, m.stamp);
        return m;
    }
    // The common starting point: a position row of 10 and one matching layer, 10 at 2 worth 20.
    // The two are separate tables, so both must be filled for a stock-out to find the quantity as
    // well as its cost.
    long screws()
    {
        const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
        addStock(id, QStringLiteral("一号库"), "10");
        addLayer(id, "10", "2", "20", "2024-01-01 08:00:00");
        return id;
    }
};

} // namespace

TEST_F(PostingStockMove, StockOutTable)
{
    // Positions are written as location|quantity. An empty list means that no row is left, which
    // differs from a row holding 0.
    struct Case { const char *quantity; PostResult result; const char *lastQty; QStringList positions; };
    const Case cases[] = {
        {"4", PostResult::Done, "6", {"一号库|6"}},
        {"10", PostResult::Done, "0", {}},                  // exactly what is there: the row goes
        {"12", PostResult::QuantityShort, "10", {"一号库|10"}},      // short: refused, the quantity there is reported
        {"-2", PostResult::Done, "12", {"一号库|12"}},      // a negative stock-out raises the position
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity);
        // The transaction is rolled back at the end of each pass, so screws() can insert code A01
        // again and each case starts from 10. The checks before the rollback are EXPECT, not
        // ASSERT, so a failing case still reaches it and the loop goes on.
        Transaction t(*db);
        const long id = screws();
        GoodInfLine l = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QString::fromLatin1(c.quantity));
        const Move m = move(l, StockOp::Out, id);
        EXPECT_EQ(m.result, code(c.result));
        // After a completed move this is the quantity left, 10 − 4 = 6 or 10 − (−2) = 12. After a
        // refusal it is the untouched 10.
        EXPECT_EQ(state.LastStockQty.toString(), QString::fromLatin1(c.lastQty));
        EXPECT_EQ(positions(id), c.positions);
        t.rollback();
    }
}

TEST_F(PostingStockMove, StockOutConsumesLayersAndStampsTheMove)
{
    const long id = screws();
    GoodInfLine l = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("4"));
    const Move m = move(l, StockOp::Out, id);
    ASSERT_EQ(m.result, code(PostResult::Done));
    // 4 units from the layer priced at 2 cost 8. The detail text lists price, quantity and cost of
    // the layer used, hence 2,4,8.
    EXPECT_EQ(m.cost.toString(), QStringLiteral("8"));
    EXPECT_EQ(m.detail, QStringLiteral("2,4,8"));
    EXPECT_EQ(m.stamp, clock);
    // The layer is reduced in place to 10 − 4 = 6 worth 20 − 8 = 12 and keeps its own time. The
    // move's stamp is the clock's, not the layer's.
    EXPECT_EQ(layers(id), QStringList{"6|2|12|2024-01-01 08:00:00"});

    // The position is found without regard to letter case; a missing one is result 5.
    GoodInfLine other = line(QStringLiteral("螺丝"), QStringLiteral("二号库"), QStringLiteral("1"));
    EXPECT_EQ(move(other, StockOp::Out, id).result, code(PostResult::NotAtPosition));
    GoodInfLine query = line(QStringLiteral("螺丝"), QStringLiteral("二号库"), QString());
    EXPECT_EQ(move(query, StockOp::Query).result, code(PostResult::NotAtPosition));
}

TEST_F(PostingStockMove, StockInAddsOrCreatesThePositionAndALayer)
{
    const long id = screws();
    // A marker no move here would produce, so that finding 99 afterwards shows the field was not
    // written.
    state.LastStockQty = money("99");
    GoodInfLine l = line(QStringLiteral("螺丝"), QStringLiteral("二号库"), QStringLiteral("0"), QStringLiteral("3"),
                         QStringLiteral("0"));
    Move m = move(l, StockOp::In, id);
    ASSERT_EQ(m.result, code(PostResult::Done));
    EXPECT_EQ(state.LastStockQty.toString(), QStringLiteral("99"));   // a new row leaves it
    // The expected list follows the order positions() returns, in which 二号库 precedes 一号库 although
    // it was added later.
    EXPECT_EQ(positions(id), (QStringList{"二号库|0", "一号库|10"}));   // even for quantity 0

    l = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("5"), QStringLiteral("3"),
             QStringLiteral("15.5"));
    m = move(l, StockOp::In, id);
    ASSERT_EQ(m.result, code(PostResult::Done));
    // Adding to an existing row does report the new quantity: 10 + 5 = 15.
    EXPECT_EQ(state.LastStockQty.toString(), QStringLiteral("15"));
    // The cost of a stock-in is the total typed on the line, not price times quantity, which would
    // be 5 × 3 = 15. The new layer carries the same 15.5.
    EXPECT_EQ(m.cost.toString(), QStringLiteral("15.5"));
    // The stock-in of quantity 0 left a layer too, 0 at 3 worth 0, between the original layer and
    // the new one.
    EXPECT_EQ(layers(id), (QStringList{"10|2|20|2024-01-01 08:00:00", "0|3|0|2024-03-01 10:00:00",
                                       "5|3|15.5|2024-03-01 10:00:00"}));
}

// Another tool may leave a stock row's location empty (Null): it is the empty location the stock
// view shows, so a move there adds to it or takes from it instead of adding a second row or being
// refused as no stock there.
TEST_F(PostingStockMove, AStockRowLeftWithoutALocationIsTheEmptyLocation)
{
    const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    addStock(id, QString(), "10");
    db->exec(QStringLiteral("UPDATE 当前库存表 SET 货位 = NULL WHERE ID=?"), {qlonglong(id)});
    addLayer(id, "10", "2", "20", "2024-01-01 08:00:00");
    // The first column is 1 while the location is still Null, so 1|12 proves both that the
    // quantity was added and that the row was not rewritten with an empty text. A second row would
    // show up as a second list entry.
    const QString rowsAt = QStringLiteral("SELECT 货位 IS NULL, 数量 FROM 当前库存表 WHERE ID=?");

    GoodInfLine in = line(QStringLiteral("螺丝"), QString(), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("4"));
    ASSERT_EQ(move(in, StockOp::In, id).result, code(PostResult::Done));
    EXPECT_EQ(rows(rowsAt, {qlonglong(id)}), QStringList{"1|12"});

    GoodInfLine out = line(QStringLiteral("螺丝"), QString(), QStringLiteral("4"));
    ASSERT_EQ(move(out, StockOp::Out, id).result, code(PostResult::Done));
    EXPECT_EQ(rows(rowsAt, {qlonglong(id)}), QStringList{"1|8"});

    // 10 + 2 − 4 leaves 8, so taking 8 empties the row, and it is deleted just as a row with a
    // named location is.
    out = line(QStringLiteral("螺丝"), QString(), QStringLiteral("8"));
    ASSERT_EQ(move(out, StockOp::Out, id).result, code(PostResult::Done));
    EXPECT_TRUE(rows(rowsAt, {qlonglong(id)}).isEmpty());
}

TEST_F(PostingStockMove, GoodsLookupTable)
{
    addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
    addGoods(QStringLiteral("A02"), QStringLiteral("螺母"));
    struct Case { const char *name; const char *code; PostResult result; const char *codeAfter; long goodsId; };
    // The expected IDs rely on an empty goods table at the start: 螺丝 gets 1 and 螺母 gets 2, so 3 is
    // the next free one. NotAtPosition counts as a successful lookup here, since the goods was
    // found and merely has no stock row.
    const Case cases[] = {
        {"螺丝", "", PostResult::NotAtPosition, "A01", 1},          // code filled in; no row at the position
        {"螺丝", "a01", PostResult::NotAtPosition, "a01", 1},       // another letter case is the same code
        {"螺丝", "A02", PostResult::CodeDiffers, "A02", 1},       // the goods has another code
        {"垫圈", "", PostResult::NotRegistered, "", 3},             // unknown: the ID a new goods would get
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GoodInfLine l = line(QString::fromUtf8(c.name), QStringLiteral("一号库"), QString());
        // Slot 4 of sValues is the goods code. It is both an input to the lookup and the place
        // where an empty code is filled in.
        l.sValues[4] = QString::fromUtf8(c.code);
        const Move m = move(l, StockOp::Query);
        EXPECT_EQ(m.result, code(c.result));
        EXPECT_EQ(l.sValues[4], QString::fromUtf8(c.codeAfter));
        EXPECT_EQ(m.goodsId, c.goodsId);
    }
}

TEST_F(PostingStockMove, TransferMovesQuantityButNoLayer)
{
    const long id = screws();
    // The last argument is the destination. Price and total stay empty because a transfer changes
    // neither cost nor layers.
    GoodInfLine l = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("10"), {}, {},
                         QStringLiteral("二号库"));
    Move m = move(l, StockOp::Transfer, id);
    ASSERT_EQ(m.result, code(PostResult::Done));
    EXPECT_EQ(positions(id), QStringList{"二号库|10"});
    // Layers belong to the goods and not to a position, so the layer still holds all 10. No layer
    // is written, and the stamp therefore stays invalid.
    EXPECT_EQ(layers(id), QStringList{"10|2|20|2024-01-01 08:00:00"});
    EXPECT_FALSE(m.stamp.isValid());
    EXPECT_EQ(state.LastStockQty.toString(), QStringLiteral("0"));   // source left, destination new

    l = line(QStringLiteral("螺丝"), QStringLiteral("二号库"), QStringLiteral("4"), {}, {}, QStringLiteral("三号库"));
    ASSERT_EQ(move(l, StockOp::Transfer, id).result, code(PostResult::Done));
    l = line(QStringLiteral("螺丝"), QStringLiteral("二号库"), QStringLiteral("1"), {}, {}, QStringLiteral("三号库"));
    ASSERT_EQ(move(l, StockOp::Transfer, id).result, code(PostResult::Done));
    EXPECT_EQ(state.LastStockQty.toString(), QStringLiteral("5"));   // the destination's new quantity
    // 二号库 went 10 − 4 − 1 = 5 and 三号库 0 + 4 + 1 = 5. The next transfer asks for 6 and is refused
    // against that 5.
    EXPECT_EQ(positions(id), (QStringList{"二号库|5", "三号库|5"}));

    l = line(QStringLiteral("螺丝"), QStringLiteral("二号库"), QStringLiteral("6"), {}, {}, QStringLiteral("三号库"));
    EXPECT_EQ(move(l, StockOp::Transfer, id).result, code(PostResult::QuantityShort));
    EXPECT_EQ(state.LastStockQty.toString(), QStringLiteral("5"));

    // A destination equal to the source nets out instead of doubling the stock.
    l = line(QStringLiteral("螺丝"), QStringLiteral("二号库"), QStringLiteral("5"), {}, {}, QStringLiteral("二号库"));
    ASSERT_EQ(move(l, StockOp::Transfer, id).result, code(PostResult::Done));
    EXPECT_EQ(positions(id), (QStringList{"二号库|5", "三号库|5"}));
}

TEST_F(PostingStockMove, QueryInSummaryModeSumsAllPositions)
{
    const long id = screws();
    addStock(id, QStringLiteral("二号库"), "4.5");
    state.SummaryMode = 1;
    // The line names a position without a row, which would give NotAtPosition in the normal mode.
    // In summary mode the position is ignored and the answer is 10 + 4.5 = 14.5.
    GoodInfLine l = line(QStringLiteral("螺丝"), QStringLiteral("三号库"), QString());
    ASSERT_EQ(move(l, StockOp::Query).result, code(PostResult::Done));
    EXPECT_EQ(state.LastStockQty.toString(), QStringLiteral("14.5"));
    addGoods(QStringLiteral("B01"), QStringLiteral("垫片"));
    l = line(QStringLiteral("垫片"), QStringLiteral("三号库"), QString());
    // Registered goods with no stock row at all still give Done and a sum of 0, not NotAtPosition.
    ASSERT_EQ(move(l, StockOp::Query).result, code(PostResult::Done));
    EXPECT_EQ(state.LastStockQty.toString(), QStringLiteral("0"));
}

TEST_F(PostingStockMove, RegistrationCreatesAWholeGoodsRow)
{
    // Starts the proposal at 0, so the 170 checked further down can only have come from the
    // registered line.
    settings.TaxRate = 0;
    GoodInfLine l = GoodInfLine::empty(5);
    // sTexts holds category, name, model, position and unit in slots 0 to 4. The apostrophes check
    // that such texts survive both the inserts and the later lookups.
    l.sTexts = {QStringLiteral("工具"), QStringLiteral("扳手"), QStringLiteral("12'寸"), QStringLiteral("A'区"),
                QStringLiteral("把"), QString(), QString(), QString()};
    // The slots are tax rate, quantity, price, total, code, internal price and alert stock. Total
    // 10.5 differs from 4 × 2.5 = 10 on purpose: the average must come out as 10.5 ÷ 4 = 2.625,
    // while the stock-in and stock-out prices stay 2.5.
    l.sValues = {QStringLiteral("170"), QStringLiteral("4"), QStringLiteral("2.5"), QStringLiteral("10.5"),
                 QStringLiteral("W'1"), QStringLiteral("2"), QStringLiteral("3")};
    Move m = move(l, StockOp::Register);
    ASSERT_EQ(m.result, code(PostResult::Done));
    EXPECT_EQ(m.goodsId, 1);
    EXPECT_EQ(value(QStringLiteral("SELECT 货品编码, 类别, 名称, 型号, 单位, 默认货位, 平均单价, 库存总额, 增值税率, 入库单价, "
                                   "出库单价, 内部单价, 警戒库存, 访问时间, Complex FROM 货品信息表 WHERE ID=1")),
              QStringLiteral("W'1|工具|扳手|12'寸|把|A'区|2.625|10.5|170|2.5|2.5|2|3|2024-03-01 10:00:00|0"));
    EXPECT_EQ(positions(1), QStringList{"A'区|4"});
    EXPECT_EQ(layers(1), QStringList{"4|2.5|10.5|2024-03-01 10:00:00"});
    // The tax rate becomes the proposal for the next goods.
    EXPECT_EQ(settings.TaxRate, 170);
    // The rate must reach the stored system value as well as the settings object in memory.
    EXPECT_EQ(GetSysValue(QStringLiteral("TaxRate"), QString(), *db, ui), QStringLiteral("170"));

    // Again at the same position: 4; the apostrophes found the same rows.
    EXPECT_EQ(move(l, StockOp::Register).result, code(PostResult::PositionHasGoods));
    // At a new position of the registered goods: a row and a layer, the goods row unchanged.
    l.sTexts[3] = QStringLiteral("B区");
    ASSERT_EQ(move(l, StockOp::Register).result, code(PostResult::Done));
    EXPECT_EQ(positions(1), (QStringList{"A'区|4", "B区|4"}));
    EXPECT_EQ(value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE ID=1")), QStringLiteral("10.5"));
}

TEST_F(PostingStockMove, RegistrationWithQuantityZeroCreatesOnlyTheGoods)
{
    GoodInfLine l = GoodInfLine::empty(5);
    l.sTexts = {QStringLiteral("工具"), QStringLiteral("扳手"), QString(), QStringLiteral("A区"), QStringLiteral("把"),
                QString(), QString(), QString()};
    l.sValues = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2.5"), QStringLiteral("0"),
                 QStringLiteral("W1"), QStringLiteral("0"), QStringLiteral("0")};
    ASSERT_EQ(move(l, StockOp::Register).result, code(PostResult::Done));
    // With quantity 0 there is nothing to divide the total by, so the average price is the line's
    // own price.
    EXPECT_EQ(value(QStringLiteral("SELECT 平均单价 FROM 货品信息表")), QStringLiteral("2.5"));
    EXPECT_TRUE(positions(1).isEmpty());
    EXPECT_TRUE(layers(1).isEmpty());
    // An empty model is stored as an empty text, so a line with an empty model finds the goods.
    GoodInfLine query = line(QStringLiteral("扳手"), QStringLiteral("A区"), QString());
    // The goods was registered under this category and with an empty model, so the query line has
    // to carry the same texts. NotAtPosition, rather than NotRegistered, shows that it was found.
    query.sTexts[0] = QStringLiteral("工具");
    query.sTexts[2] = QStringLiteral("");
    EXPECT_EQ(move(query, StockOp::Query).result, code(PostResult::NotAtPosition));

    // Another goods with the same code: 7.
    l.sTexts[1] = QStringLiteral("钳子");
    EXPECT_EQ(move(l, StockOp::Register).result, code(PostResult::CodeExists));
}

TEST_F(PostingStockMove, FailuresBecomeResults)
{
    const long id = screws();
    // A quantity that is not a number.
    GoodInfLine l = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("abc"));
    EXPECT_EQ(move(l, StockOp::Out, id).result, code(PostResult::Failed));
    // A position longer than its column.
    l = line(QStringLiteral("螺丝"), QString(30, QChar(u'库')), QStringLiteral("1"), QStringLiteral("1"),
             QStringLiteral("1"));
    EXPECT_EQ(move(l, StockOp::In, id).result, code(PostResult::ValueTooLong));
    // An unknown operation outside undo mode.
    l = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("1"), QStringLiteral("2"));
    EXPECT_EQ(move(l, 3, id).result, code(PostResult::Failed));
    // The same operation number is accepted once undo mode is on. The flag stays set in the shared
    // state, so it has to be cleared before the next check.
    state.UndoInProgress = true;
    EXPECT_EQ(move(l, 3, id).result, code(PostResult::Done));
    // Layers that do not cover a stock-out.
    state.UndoInProgress = false;
    // The position row remains, so the stock-out of 1 passes the quantity check and fails only
    // when it looks for layers to take the cost from.
    db->exec(QStringLiteral("DELETE FROM 库存序列表"));
    EXPECT_EQ(move(l, StockOp::Out, id).result, code(PostResult::SeriesShort));
}

TEST_F(PostingStockMove, UndoOfAStockInTakesItsLayerAway)
{
    const long id = screws();
    state.UndoInProgress = true;
    GoodInfLine l = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("4"), QStringLiteral("2"));
    // Calls StockMove directly because move() starts with an invalid stamp. Undoing a stock-in is
    // a stock-out in undo mode, and here the caller supplies the time of the layer to reduce. That
    // stamp comes back unchanged instead of being replaced by the clock.
    Move m{0, id, {}, {}, at("2024-01-01 08:00:00")};
    m.result = StockMove(*ctx, l.sTexts, l.sValues, StockOp::Out, m.goodsId, m.cost, m.detail, m.stamp);
    ASSERT_EQ(m.result, code(PostResult::Done));
    EXPECT_EQ(m.stamp, at("2024-01-01 08:00:00"));
    EXPECT_EQ(m.cost.toString(), QStringLiteral("8"));
    EXPECT_EQ(positions(id), QStringList{"一号库|6"});
    // 4 at 2 are given back, leaving 6 worth 20 − 8 = 12.
    EXPECT_EQ(layers(id), QStringList{"6|2|12|2024-01-01 08:00:00"});
}

TEST_F(PostingStockMove, NewGoodsLeaveNoRequiredFieldEmpty)
{
    FieldDef origin = FieldDef::text(QStringLiteral("产地"), 20);
    origin.required = true;
    FieldDef checked = FieldDef::of(QStringLiteral("检验日期"), FieldType::Date);
    checked.required = true;
    FieldDef boxes = FieldDef::of(QStringLiteral("箱数"), FieldType::Long);
    boxes.required = true;
    FieldDef note = FieldDef::of(QStringLiteral("说明"), FieldType::Memo);
    note.required = true;
    // The fields are added to the goods table before registering. The line has no values for them,
    // so registration must supply its own.
    for (const FieldDef &f : {origin, checked, boxes, note})
        db->addField(QStringLiteral("货品信息表"), f);
    GoodInfLine l = GoodInfLine::empty(5);
    l.sTexts = {QStringLiteral("工具"), QStringLiteral("扳手"), QStringLiteral("大"), QStringLiteral("A区"),
                QStringLiteral("把"), QString(), QString(), QString()};
    l.sValues = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"),
                 QStringLiteral("W1"), QStringLiteral("0"), QStringLiteral("0")};
    long id = 0;
    Currency cost;
    QString detail;
    QDateTime stamp;
    // A required memo has no default of its own, so the row cannot be saved.
    EXPECT_EQ(StockMove(*ctx, l.sTexts, l.sValues, StockOp::Register, id, cost, detail, stamp), code(PostResult::Failed));
    db->dropField(QStringLiteral("货品信息表"), QStringLiteral("说明"));
    ASSERT_EQ(StockMove(*ctx, l.sTexts, l.sValues, StockOp::Register, id, cost, detail, stamp), code(PostResult::Done));
    // The fillers depend on the field type: N/A for text, the current clock time for a date and 0
    // for a number.
    EXPECT_EQ(value(QStringLiteral("SELECT 产地, 检验日期, 箱数 FROM 货品信息表")),
              QStringLiteral("N/A|2024-03-01 10:00:00|0"));
}

// Whole sequences of postings and cancels on one goods item, worked out by hand to the last
// ten-thousandth: stock-ins at different prices with decimal quantities, stock-outs that cut
// through several layers, a transfer, and cancels taken back in reverse order. After every step
// the positions, layers, record rows and goods totals are exactly the ones expected.
#include "DispatcherFixture.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

QStringList list(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

class PostingSequence : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        settings.OperMode = 0;
        settings.CancelStrict = 0;
    }

    // One step: posts or cancels, then the clock moves on a minute.
    void posted(int kind, const GoodInfLine &l)
    {
        views->show(kind);
        ASSERT_EQ(post(kind, l), code(PostResult::Done)) << ui.lastMessage().toStdString();
        clock = clock.addSecs(60);
    }
    void cancelled(int kind, const QString &criterion, PostResult expected = PostResult::Done)
    {
        ui.clear();
        ASSERT_EQ(cancel(kind, criterion), code(expected)) << ui.lastMessage().toStdString();
        clock = clock.addSecs(60);
    }
    // 库存总额|平均单价, the positions, and the layers (数量|单价|总额|时标) of one goods item, and
    // whether the account set's goods all agree with their layers.
    void expectGoods(long id, const char *totals, const QStringList &where, const QStringList &layerRows)
    {
        EXPECT_EQ(goods(id, "库存总额, 平均单价"), s(totals));
        EXPECT_EQ(positions(id), where);
        EXPECT_EQ(layers(id), layerRows);
        EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();
    }
    QStringList inRows()
    {
        return rows(QStringLiteral("SELECT 入库单号, 数量, 单价, 总额, 货位 FROM 入库记录表 ORDER BY rowid"));
    }
    QStringList outRows()
    {
        return rows(QStringLiteral("SELECT 出库单号, 数量, 单价, 总额, 进货价, \"增值税率(‰)\", 备注, 货位 FROM 出库记录表 "
                                   "ORDER BY rowid"));
    }
    QStringList moveRows()
    {
        return rows(QStringLiteral("SELECT 调拨单号, 数量, 当前货位, 目的货位 FROM 调拨记录表 ORDER BY rowid"));
    }
};

// First in, first out, consumption mode: prices and quantities with decimals whose products meet a
// tie at the fifth decimal.
TEST_F(PostingSequence, FifoPostingsAndTheirCancelsToTheCent)
{
    settings.CostMode = 0;
    const long id = addGoods(QStringLiteral("G01"), s("轴承"), false, money("0"), 170);

    // 2.5 at 2.0001 for 5 (not 2.5 × 2.0001): the average and the layer keep the total given.
    posted(0, line(s("轴承"), s("一号库"), s("2.5"), s("2.0001"), s("5"), s("五金厂"), s("1001")));
    EXPECT_EQ(goods(id, "入库单价"), s("2.0001"));
    expectGoods(id, "5|2", list({"一号库|2.5"}), list({"2.5|2.0001|5|2024-03-01 10:00:00"}));

    // 17.46 ÷ 6.5 = 2.686153… → 2.6862.
    posted(0, line(s("轴承"), s("二号库"), s("4"), s("3.115"), s("12.46"), s("五金厂"), s("1002")));
    expectGoods(id, "17.46|2.6862", list({"二号库|4", "一号库|2.5"}),
                list({"2.5|2.0001|5|2024-03-01 10:00:00", "4|3.115|12.46|2024-03-01 10:01:00"}));
    EXPECT_EQ(inRows(), list({"1001|2.5|2.0001|5|一号库", "1002|4|3.115|12.46|二号库"}));

    // 0.5 × 2.0001 = 1.00005: the tie goes to the even digit, 1. Left 16.46 over 6: 2.7433.
    posted(1, line(s("轴承"), s("一号库"), s("0.5"), {}, {}, s("车间"), s("2001")));
    EXPECT_EQ(outRows(), list({"2001|0.5|2|1|1|170|2.0001,0.5,1|一号库"}));
    EXPECT_EQ(goods(id, "出库单价"), s("0"));
    expectGoods(id, "16.46|2.7433", list({"二号库|4", "一号库|2"}),
                list({"2|2.0001|4|2024-03-01 10:00:00", "4|3.115|12.46|2024-03-01 10:01:00"}));

    // The rest of the first layer (2 worth 4) and 1 of the second (3.115): 7.115, priced
    // 7.115 ÷ 3 = 2.371666… → 2.3717. Left 9.345 over 3: 3.115.
    posted(1, line(s("轴承"), s("二号库"), s("3"), {}, {}, s("车间"), s("2002")));
    EXPECT_EQ(outRows().value(1), s("2002|3|2.3717|7.115|7.115|170|2.0001,2,4;3.115,1,3.115|二号库"));
    expectGoods(id, "9.345|3.115", list({"二号库|1", "一号库|2"}), list({"3|3.115|9.345|2024-03-01 10:01:00"}));

    // A transfer moves quantity only.
    posted(2, line(s("轴承"), s("一号库"), s("1.5"), {}, {}, s("三号库"), s("3001")));
    EXPECT_EQ(moveRows(), list({"3001|1.5|一号库|三号库"}));
    expectGoods(id, "9.345|3.115", list({"二号库|1", "三号库|1.5", "一号库|0.5"}),
                list({"3|3.115|9.345|2024-03-01 10:01:00"}));

    // Cancelling the second stock-out gives back exactly its two pieces, first in line again; the
    // piece of the second layer joins the rest it was cut from.
    cancelled(1, QStringLiteral("出库单号=2002"));
    expectGoods(id, "16.46|2.7433", list({"二号库|4", "三号库|1.5", "一号库|0.5"}),
                list({"2|2.0001|4|2024-03-01 09:58:08", "4|3.115|12.46|2024-03-01 10:01:00"}));
    cancelled(1, QStringLiteral("出库单号=2001"));
    EXPECT_TRUE(outRows().isEmpty());
    expectGoods(id, "17.46|2.6862", list({"二号库|4", "三号库|1.5", "一号库|1"}),
                list({"2.5|2.0001|5|2024-03-01 09:58:08", "4|3.115|12.46|2024-03-01 10:01:00"}));

    // The first stock-in cannot be cancelled while part of it stands at another position.
    cancelled(0, QStringLiteral("入库单号=1001"), PostResult::QuantityShort);
    cancelled(2, QStringLiteral("调拨单号=3001"));
    EXPECT_TRUE(moveRows().isEmpty());
    expectGoods(id, "17.46|2.6862", list({"二号库|4", "一号库|2.5"}),
                list({"2.5|2.0001|5|2024-03-01 09:58:08", "4|3.115|12.46|2024-03-01 10:01:00"}));

    // Now its whole layer is found (stamped before the record time) and its value taken away.
    cancelled(0, QStringLiteral("入库单号=1001"));
    EXPECT_EQ(inRows(), list({"1002|4|3.115|12.46|二号库"}));
    expectGoods(id, "12.46|3.115", list({"二号库|4"}), list({"4|3.115|12.46|2024-03-01 10:01:00"}));
}

// Last in, first out: a stock-out that empties the newer layer and cuts into the older one, the
// cancel of a stock-in whose layer was consumed or cut into, strictly and leniently, and the
// cancel of the stock-out that brings the layers back so the other stock-in cancels strictly.
TEST_F(PostingSequence, LifoPostingsAndCancelsOfConsumedStockIns)
{
    settings.CostMode = 1;
    const long id = addGoods(QStringLiteral("G02"), s("垫圈"), false, money("0"), 130);

    posted(0, line(s("垫圈"), s("一号库"), s("5"), s("2"), s("10"), s("五金厂"), s("1001")));
    posted(0, line(s("垫圈"), s("一号库"), s("3"), s("2.5"), s("7.5"), s("五金厂"), s("1002")));
    expectGoods(id, "17.5|2.1875", list({"一号库|8"}),
                list({"5|2|10|2024-03-01 10:00:00", "3|2.5|7.5|2024-03-01 10:01:00"}));

    // The newer layer whole (7.5), then 1 of the older (2): 9.5, priced 2.375.
    posted(1, line(s("垫圈"), s("一号库"), s("4"), {}, {}, s("车间"), s("2001")));
    EXPECT_EQ(outRows(), list({"2001|4|2.375|9.5|9.5|130|2.5,3,7.5;2,1,2|一号库"}));
    expectGoods(id, "8|2", list({"一号库|4"}), list({"4|2|8|2024-03-01 10:00:00"}));

    // The second stock-in's layer is gone and no other layer has its price, whatever the control.
    const QStringList before = dump();
    cancelled(0, QStringLiteral("入库单号=1002"), PostResult::CancelUnavailable);
    settings.CancelStrict = 1;
    cancelled(0, QStringLiteral("入库单号=1002"), PostResult::CancelUnavailable);
    settings.CancelStrict = 0;
    EXPECT_EQ(dump(), before);

    posted(0, line(s("垫圈"), s("一号库"), s("2"), s("2"), s("4"), s("五金厂"), s("1003")));
    expectGoods(id, "12|2", list({"一号库|6"}),
                list({"4|2|8|2024-03-01 10:00:00", "2|2|4|2024-03-01 10:05:00"}));

    // The first stock-in's layer was cut into: strictly it is not found; leniently its 5 come off
    // the newest layers of its price, the third stock-in's 2 and 3 of the cut layer, worth 10.
    cancelled(0, QStringLiteral("入库单号=1001"), PostResult::CancelUnavailable);
    settings.CancelStrict = 1;
    cancelled(0, QStringLiteral("入库单号=1001"));
    settings.CancelStrict = 0;
    EXPECT_EQ(inRows(), list({"1002|3|2.5|7.5|一号库", "1003|2|2|4|一号库"}));
    expectGoods(id, "2|2", list({"一号库|1"}), list({"1|2|2|2024-03-01 10:00:00"}));

    // The stock-out comes back newest first: its piece of 2 joins what is left of its layer, and
    // the layer of the second stock-in stands after it again, found by the strict cancel.
    cancelled(1, QStringLiteral("出库单号=2001"));
    expectGoods(id, "11.5|2.3", list({"一号库|5"}),
                list({"2|2|4|2024-03-01 10:00:00", "3|2.5|7.5|2024-03-01 10:02:52"}));
    cancelled(0, QStringLiteral("入库单号=1002"));
    expectGoods(id, "4|2", list({"一号库|2"}), list({"2|2|4|2024-03-01 10:00:00"}));
    EXPECT_EQ(inRows(), list({"1003|2|2|4|一号库"}));
}

// A stock-out changed in place: the cancel half puts its layers back first in line, so the edited
// line is costed from the same layers again, in the same transaction.
TEST_F(PostingSequence, ModifiedStockOutIsCostedAgainFromTheLayersItGaveBack)
{
    struct Case
    {
        int costMode;
        const char *newQuantity;
        const char *row;        // 出库单号|数量|单价|总额|进货价|备注
        const char *totals;     // 库存总额|平均单价
        const char *position;
        QStringList layersLeft;
    };
    // Layers 2 at 10 and then 5 at 12 (库存总额 80); the stock-out first takes 3.
    const Case cases[] = {
        {0, "4", "2001|4|11|44|44|10,2,20;12,2,24", "36|12", "一号库|3", list({"3|12|36|2024-01-02 08:00:00"})},
        {1, "6", "2001|6|11.6667|70|70|12,5,60;10,1,10", "10|10", "一号库|1", list({"1|10|10|2024-01-01 08:00:00"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.costMode);
        settings.CostMode = c.costMode;
        const QString name = s("轴承") + QString::number(c.costMode);
        const long id = addGoods(QStringLiteral("G1%1").arg(c.costMode), name, false, money("80"));
        addStock(id, s("一号库"), "7");
        addLayer(id, "2", "10", "20", "2024-01-01 08:00:00");
        addLayer(id, "5", "12", "60", "2024-01-02 08:00:00");
        views->show(1);
        posted(1, line(name, s("一号库"), s("3"), {}, {}, s("车间"), s("2001")));

        state.ModifyMode = 1;
        views->show(1);
        ASSERT_TRUE(views->recordView()->findFirst(QStringLiteral("ID=%1").arg(id)));
        const int r = post(1, line(name, s("一号库"), s(c.newQuantity), {}, {}, s("车间"), s("2001")), s("2001"));
        state.ModifyMode = 0;
        ASSERT_EQ(r, code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT 出库单号, 数量, 单价, 总额, 进货价, 备注 FROM 出库记录表 WHERE ID=?"),
                       {qlonglong(id)}),
                  QStringList{s(c.row)});
        expectGoods(id, c.totals, list({c.position}), c.layersLeft);
    }
}

// A transfer whose goods have since left the destination cannot be taken back.
TEST_F(PostingSequence, TransferWhoseGoodsLeftTheDestinationIsNotCancelled)
{
    const long id = addGoods(QStringLiteral("G04"), s("齿轮"), false, money("30"));
    addStock(id, s("一号库"), "5");
    addLayer(id, "5", "6", "30", "2024-01-01 08:00:00");
    posted(2, line(s("齿轮"), s("一号库"), s("3"), {}, {}, s("二号库"), s("3001")));
    posted(1, line(s("齿轮"), s("二号库"), s("2.5"), {}, {}, s("车间"), s("2001")));
    expectGoods(id, "15|6", list({"二号库|0.5", "一号库|2"}), list({"2.5|6|15|2024-01-01 08:00:00"}));
    const QStringList before = dump();
    cancelled(2, QStringLiteral("调拨单号=3001"), PostResult::QuantityShort);
    EXPECT_EQ(ui.lastMessage(), s("对不起,您指定货位中货品数量不足.现有数量:0.5 个."));
    EXPECT_EQ(dump(), before);
    // Once the stock-out is cancelled the goods are back at the destination and the transfer goes too.
    cancelled(1, QStringLiteral("出库单号=2001"));
    cancelled(2, QStringLiteral("调拨单号=3001"));
    expectGoods(id, "30|6", list({"一号库|5"}), list({"5|6|30|2024-01-01 08:00:00"}));
}

// Goods sent back are entered as negative lines: a negative stock-in lowers the position and adds
// a negative layer, a negative stock-out raises the position and enlarges the first layer; each
// cancel takes exactly that back.
TEST_F(PostingSequence, NegativeLinesPostAndCancelBackExactly)
{
    const long id = addScrewInStock();   // 10 at 一号库 in one layer of 10 at 2, worth 20
    const QStringList before = dump();

    // 20 − 3 = 17 over 8.5: 2.
    posted(0, line(s("螺丝"), s("一号库"), s("-1.5"), s("2.0001"), s("-3"), s("五金厂"), s("1001")));
    EXPECT_EQ(inRows(), list({"1001|-1.5|2.0001|-3|一号库"}));
    expectGoods(id, "17|2", list({"一号库|8.5"}),
                list({"10|2|20|2024-02-01 08:00:00", "-1.5|2.0001|-3|2024-03-01 10:00:00"}));
    cancelled(0, QStringLiteral("入库单号=1001"));
    EXPECT_EQ(dump(), before);

    // −2 × 2 = −4 taken from the first layer: the cost is −4, the value grows to 24.
    posted(1, line(s("螺丝"), s("一号库"), s("-2"), {}, {}, s("车间"), s("2001")));
    EXPECT_EQ(outRows(), list({"2001|-2|2|-4|-4|0|2,-2,-4|一号库"}));
    expectGoods(id, "24|2", list({"一号库|12"}), list({"12|2|24|2024-02-01 08:00:00"}));
    cancelled(1, QStringLiteral("出库单号=2001"));
    EXPECT_EQ(dump(), before);
}

// Value texts with more than four decimals are rounded half to even once, and the record row, the
// layer, the position and the goods all keep that same rounded amount.
TEST_F(PostingSequence, AmountsBeyondFourDecimalsAreRoundedOnceEverywhere)
{
    struct Case
    {
        const char *quantity, *price, *total;
        const char *row;      // 数量|单价|总额
        const char *totals;   // 库存总额|平均单价
        const char *layer;    // 数量|单价|总额
    };
    const Case cases[] = {
        {"1.00005", "2.99995", "3.00015", "1|3|3.0002", "3.0002|3.0002", "1|3|3.0002"},
        {"2.00015", "0.12345", "0.24685", "2.0002|0.1234|0.2468", "0.2468|0.1234", "2.0002|0.1234|0.2468"},
        {"0.3", "1.1", "0.33", "0.3|1.1|0.33", "0.33|1.1", "0.3|1.1|0.33"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity);
        Transaction outer(*db);
        const long id = addGoods(QStringLiteral("G03"), s("垫片"));
        views->show(0);
        state.EntryMode = 0;
        GoodInfLine l = line(s("垫片"), s("一号库"), s(c.quantity), s(c.price), s(c.total), s("五金厂"));
        ASSERT_EQ(PostStockIn(*ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText), code(PostResult::Done));
        EXPECT_EQ(value(QStringLiteral("SELECT 数量, 单价, 总额 FROM 入库记录表")), s(c.row));
        EXPECT_EQ(goods(id, "库存总额, 平均单价"), s(c.totals));
        EXPECT_EQ(value(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表")), s(c.layer));
        EXPECT_EQ(value(QStringLiteral("SELECT 数量 FROM 当前库存表")), s(c.row).section(QLatin1Char('|'), 0, 0));
        outer.rollback();
    }
}

} // namespace
} // namespace kv::test

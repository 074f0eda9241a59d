// Work backed out in turn, newest first, by a user who entered it wrongly: once the stock-outs that
// used a stock-in's layers are cancelled, the stock-in itself can be cancelled as well, whatever
// the stock-outs took (the whole layer, several layers, a layer and a piece of the next), under
// both cost methods and under strict control. Each run ends where it began.
#include "DispatcherFixture.h"

#include <array>
#include <vector>

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class PostingBackedOutInTurn : public DispatcherFixture
{
};

struct BackOutCase
{
    const char *what;
    // Stock-ins (quantity, price, total) and then stock-outs (quantities), an hour apart each.
    std::vector<std::array<const char *, 3>> ins;
    std::vector<const char *> outs;
};

TEST_F(PostingBackedOutInTurn, EveryStockInCancelsOnceTheStockOutsAfterItAreCancelled)
{
    const BackOutCase cases[] = {
        {"one stock-out takes the whole layer", {{"10", "2", "20"}}, {"10"}},
        {"two stock-outs take the whole layer", {{"10", "2", "20"}}, {"4", "6"}},
        {"a stock-out takes a layer and a piece of the next", {{"10", "2", "20"}, {"10", "3", "30"}}, {"15"}},
        {"a stock-out takes two whole layers", {{"10", "2", "20"}, {"10", "3", "30"}}, {"20"}},
        {"layers of one price taken whole", {{"5", "2", "10"}, {"5", "2", "10"}}, {"10"}},
        {"three stock-outs over two layers", {{"10", "2", "20"}, {"8", "2.5", "20"}}, {"7", "7", "4"}},
    };
    int run = 0;
    for (const BackOutCase &c : cases) {
        for (int costMode : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (costMode == 0 ? ", first in first out" : ", last in first out"));
            ++run;
            settings.CostMode = costMode;
            settings.CancelStrict = 0;
            const QString name = QStringLiteral("螺栓%1").arg(run);
            const long bolt = addGoods(QStringLiteral("B%1").arg(run), name);

            long number = 1000L * run;
            views->show(0);
            for (const auto &in : c.ins) {
                ASSERT_EQ(post(0, line(name, s("一号库"), s(in[0]), s(in[1]), s(in[2]), s("五金厂"),
                                       QString::number(++number))),
                          code(PostResult::Done));
                clock = clock.addSecs(3600);
            }
            views->show(1);
            for (const char *out : c.outs) {
                ASSERT_EQ(post(1, line(name, s("一号库"), s(out), {}, {}, s("车间"), QString::number(++number))),
                          code(PostResult::Done));
                clock = clock.addSecs(3600);
            }
            // Newest first: the stock-outs, then the stock-ins.
            for (size_t i = c.outs.size(); i-- > 0;) {
                EXPECT_EQ(cancel(1, QStringLiteral("出库单号=%1").arg(number--)), code(PostResult::Done))
                    << ui.lastMessage().toStdString();
                clock = clock.addSecs(3600);
            }
            for (size_t i = c.ins.size(); i-- > 0;) {
                EXPECT_EQ(cancel(0, QStringLiteral("入库单号=%1").arg(number--)), code(PostResult::Done))
                    << ui.lastMessage().toStdString();
                clock = clock.addSecs(3600);
            }
            EXPECT_TRUE(layers(bolt).isEmpty()) << layers(bolt).join(u'\n').toStdString();
            EXPECT_TRUE(positions(bolt).isEmpty());
            EXPECT_EQ(goods(bolt, "库存总额"), QStringLiteral("0"));
        }
    }
}

// While a stock-out that used the layer still stands, strict control still refuses the stock-in,
// also when that stock-out is dated a few minutes before the stock-in by a clock put back, and
// nothing of the refused cancel stays; the position holds enough, so only the layers refuse.
TEST_F(PostingBackedOutInTurn, StockInStaysRefusedWhileAStockOutThatUsedItStands)
{
    struct Case
    {
        const char *what;
        int costMode;
        int outSecondsAfterIn;   // the clock between the stock-in and the stock-out that stays
    };
    const Case cases[] = {
        {"a stock-out an hour later, first in first out", 0, 3600},
        {"a stock-out an hour later, last in first out", 1, 3600},
        {"a stock-out stamped two minutes earlier, first in first out", 0, -120},
        {"a stock-out stamped two minutes earlier, last in first out", 1, -120},
    };
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++run;
        settings.CostMode = c.costMode;
        settings.CancelStrict = 0;
        const QString name = QStringLiteral("垫片%1").arg(run);
        const long washer = addGoods(QStringLiteral("W%1").arg(run), name);
        const long number = 5000L + 10 * run;

        views->show(0);
        ASSERT_EQ(post(0, line(name, s("一号库"), s("10"), s("2"), s("20"), s("五金厂"), QString::number(number))),
                  code(PostResult::Done));
        clock = clock.addSecs(c.outSecondsAfterIn);
        views->show(1);
        // The stock-out that stays, then one that is backed out again.
        ASSERT_EQ(post(1, line(name, s("一号库"), s("6"), {}, {}, s("车间"), QString::number(number + 1))),
                  code(PostResult::Done));
        clock = clock.addSecs(3600);
        ASSERT_EQ(post(1, line(name, s("一号库"), s("4"), {}, {}, s("车间"), QString::number(number + 2))),
                  code(PostResult::Done));
        clock = clock.addSecs(3600);
        ASSERT_EQ(cancel(1, QStringLiteral("出库单号=%1").arg(number + 2)), code(PostResult::Done));
        clock = clock.addSecs(3600);
        // A later delivery fills the position again; under first in first out at the same price,
        // so only the stock-out that stands tells the stock-in's quantity apart from it.
        const char *price = c.costMode == 0 ? "2" : "3";
        const char *total = c.costMode == 0 ? "20" : "30";
        views->show(0);
        ASSERT_EQ(post(0, line(name, s("一号库"), s("10"), s(price), s(total), s("五金厂"), QString::number(number + 3))),
                  code(PostResult::Done));
        clock = clock.addSecs(3600);
        EXPECT_EQ(layers(washer).size(), 2);

        const QStringList before = dump();
        ui.clear();
        EXPECT_EQ(cancel(0, QStringLiteral("入库单号=%1").arg(number)), code(PostResult::CancelUnavailable));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起,取消操作无法完成!原因可能是后续的操作次数太多."));
        EXPECT_EQ(dump(), before);
        clock = clock.addSecs(3600);
    }
}

// A stock-in changed in place (a quantity typed wrongly) once the stock-out that used all of it is
// cancelled: the change goes through and the layer is the new one.
TEST_F(PostingBackedOutInTurn, StockInChangesInPlaceOnceTheStockOutAfterItIsCancelled)
{
    int run = 0;
    for (int costMode : {0, 1}) {
        SCOPED_TRACE(costMode == 0 ? "first in first out" : "last in first out");
        ++run;
        settings.CostMode = costMode;
        settings.CancelStrict = 0;
        const QString name = QStringLiteral("卡箍%1").arg(run);
        const long clamp = addGoods(QStringLiteral("K%1").arg(run), name);
        const QString number = QString::number(8000 + 10 * run);
        const QString outNumber = QString::number(8001 + 10 * run);

        views->show(0);
        ASSERT_EQ(post(0, line(name, s("一号库"), s("10"), s("2"), s("20"), s("五金厂"), number)), code(PostResult::Done));
        clock = clock.addSecs(3600);
        views->show(1);
        ASSERT_EQ(post(1, line(name, s("一号库"), s("10"), {}, {}, s("车间"), outNumber)), code(PostResult::Done));
        clock = clock.addSecs(3600);
        ASSERT_EQ(cancel(1, QStringLiteral("出库单号=") + outNumber), code(PostResult::Done));
        clock = clock.addSecs(3600);

        views->show(0);
        ASSERT_TRUE(views->recordView()->findFirst(QStringLiteral("入库单号=") + number));
        ui.clear();
        state.ModifyMode = 1;
        EXPECT_EQ(post(0, line(name, s("一号库"), s("8"), s("2.5"), s("20"), s("五金厂"), number), number),
                  code(PostResult::Done))
            << ui.lastMessage().toStdString();
        state.ModifyMode = 0;
        EXPECT_EQ(layers(clamp), QStringList{QStringLiteral("8|2.5|20|") + clock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        EXPECT_EQ(positions(clamp), QStringList{QStringLiteral("一号库|8")});
        EXPECT_EQ(goods(clamp, "库存总额, 平均单价"), QStringLiteral("20|2.5"));
        EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 入库记录表 WHERE ID=?"), {qlonglong(clamp)}),
                  QStringList{QStringLiteral("8|2.5|20")});
        clock = clock.addSecs(3600);
    }
}

// Goods taken in by a processing line and then taken out again by a stock-out: once the stock-out
// is cancelled, the processing line cancels too, under both cost methods and strict control.
TEST_F(PostingBackedOutInTurn, ProcessingInCancelsOnceTheStockOutAfterItIsCancelled)
{
    addMode(s("收料"), 0, 0);
    int run = 0;
    for (int costMode : {0, 1}) {
        SCOPED_TRACE(costMode == 0 ? "first in first out" : "last in first out");
        ++run;
        settings.CostMode = costMode;
        settings.CancelStrict = 0;
        const QString name = QStringLiteral("铆钉%1").arg(run);
        const long rivet = addGoods(QStringLiteral("R%1").arg(run), name);
        const long number = 7000L + 10 * run;

        useMode(s("收料"));
        views->show(3);
        ASSERT_EQ(post(3, processingLine(name, s("一号库"), s("10"), s("收料"), s("2"), s("20"), QString::number(number))),
                  code(PostResult::Done));
        clock = clock.addSecs(3600);
        views->show(1);
        ASSERT_EQ(post(1, line(name, s("一号库"), s("10"), {}, {}, s("车间"), QString::number(number + 1))),
                  code(PostResult::Done));
        clock = clock.addSecs(3600);
        ASSERT_EQ(cancel(1, QStringLiteral("出库单号=%1").arg(number + 1)), code(PostResult::Done));
        clock = clock.addSecs(3600);
        EXPECT_EQ(cancel(3, QStringLiteral("处理单号=%1").arg(number)), code(PostResult::Done))
            << ui.lastMessage().toStdString();
        EXPECT_TRUE(layers(rivet).isEmpty()) << layers(rivet).join(u'\n').toStdString();
        EXPECT_TRUE(positions(rivet).isEmpty());
        EXPECT_EQ(goods(rivet, "库存总额"), QStringLiteral("0"));
        clock = clock.addSecs(3600);
    }
}

} // namespace
} // namespace kv::test

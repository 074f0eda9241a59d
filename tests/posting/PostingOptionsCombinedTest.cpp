// The cost method and the cancel control together, and the cost method changed in the stored
// settings between a stock-out and its cancel: the layers put back, the cost of the next stock-out
// and whether the stock-in can still be cancelled, every figure worked out by hand.
#include "DispatcherFixture.h"

#include "core/SysValues.h"
#include "core/WorkingSettings.h"

#include <stdexcept>

namespace kv::test {
namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

class PostingOptionsCombined : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        // Every goods here is registered: a line that is taken for unknown goods fails the case
        // instead of asking for the registration again and again.
        registration.register_ = [](const QStringList &texts, const QStringList &) {
            ADD_FAILURE() << "registration asked for " << texts.join('|').toStdString();
            throw std::runtime_error("unexpected registration");
        };
    }
    // The options as the options window leaves them: written to the account set, read again.
    void storeOptions(int costMode, int cancelStrict)
    {
        ASSERT_TRUE(SetSysValue(s("CostMode"), QString::number(costMode), *db, ui));
        ASSERT_TRUE(SetSysValue(s("CancelStrict"), QString::number(cancelStrict), *db, ui));
        LoadAccountSettings(*db, ui, settings);
        ASSERT_EQ(settings.CostMode, costMode);
        ASSERT_EQ(settings.CancelStrict, cancelStrict);
    }
    QStringList layerFigures(long id)
    {
        return rows(s("SELECT 数量, 单价, 总额 FROM 库存序列表 WHERE ID=? ORDER BY 时标, rowid"), {qlonglong(id)});
    }
};

// 螺丝 starts with 10 at 2 (one layer). Then: a stock-in of 10 at 3 (1001), a stock-out of 5 (2001)
// under the first method, the method changed, 2001 cancelled, a stock-out of 5 (2002) under the second
// method, and the stock-in 1001 cancelled.
//
// first in first out, then last in first out: 2001 took 5 of the old layer (cost 10); put back under
// the second method it stands after the newest layer, so 2002 takes it again (cost 10), and the
// stock-in's own layer is whole: it is cancelled, leaving 5 at 2.
// last in first out, then first in first out: 2001 took 5 of the stock-in's layer (cost 15); put back
// it stands before the oldest layer, so 2002 takes it (cost 15): only 5 of the stock-in's 10 are left,
// and its cancel is refused under either control.
// One method throughout: the piece put back joins the layer it was cut from; 2002 cuts it again.
TEST_F(PostingOptionsCombined, CostMethodChangedBetweenAStockOutAndItsCancel)
{
    struct Case
    {
        int first;           // CostMode of 2001
        int second;          // CostMode from its cancel on
        int strict;          // CancelStrict
        const char *value1;  // 库存总额 after 2001
        QStringList putBack; // layers after 2001 was cancelled, oldest first
        const char *value2;  // 库存总额 after 2002
        int inCancelled;     // result of cancelling 1001
        QStringList last;    // layers at the end
        const char *lastValue;
        const char *lastStock;
    };
    const QStringList cut{s("5|2|10"), s("10|3|30"), s("5|2|10")};
    const QStringList joinedFifo{s("10|2|20"), s("10|3|30")};
    const QStringList lifoFirst{s("5|3|15"), s("10|2|20"), s("5|3|15")};
    const int refused = code(PostResult::CancelUnavailable);
    const Case cases[] = {
        {0, 1, 0, "40", cut, "40", 0, {s("5|2|10")}, "10", "一号库|5"},
        {0, 1, 1, "40", cut, "40", 0, {s("5|2|10")}, "10", "一号库|5"},
        {1, 0, 0, "35", lifoFirst, "35", refused, {s("10|2|20"), s("5|3|15")}, "35", "一号库|15"},
        {1, 0, 1, "35", lifoFirst, "35", refused, {s("10|2|20"), s("5|3|15")}, "35", "一号库|15"},
        {0, 0, 0, "40", joinedFifo, "40", 0, {s("5|2|10")}, "10", "一号库|5"},
        {0, 0, 1, "40", joinedFifo, "40", 0, {s("5|2|10")}, "10", "一号库|5"},
        {1, 1, 0, "35", joinedFifo, "35", refused, {s("10|2|20"), s("5|3|15")}, "35", "一号库|15"},
        {1, 1, 1, "35", joinedFifo, "35", refused, {s("10|2|20"), s("5|3|15")}, "35", "一号库|15"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.first << " to " << c.second << ", control " << c.strict);
        ++n;
        const long id = addGoods(QStringLiteral("C%1").arg(n), QStringLiteral("垫圈%1").arg(n), false, money("20"));
        db->exec(s("UPDATE 货品信息表 SET 平均单价=2 WHERE ID=?"), {qlonglong(id)});
        addStock(id, s("一号库"), "10");
        addLayer(id, "10", "2", "20", "2024-02-01 08:00:00");
        const QString name = QStringLiteral("垫圈%1").arg(n);
        const QString inNo = QString::number(1000 + n);
        const QString outNo = QString::number(2000 + 2 * n);
        const QString nextOutNo = QString::number(2001 + 2 * n);
        storeOptions(c.first, c.strict);
        ui.clear();

        views->show(0);
        ASSERT_EQ(post(0, line(name, s("一号库"), s("10"), s("3"), s("30"), s("五金厂"), inNo)), 0)
            << ui.lastMessage().toStdString();
        clock = clock.addSecs(3600);
        views->show(1);
        ASSERT_EQ(post(1, line(name, s("一号库"), s("5"), s("4"), s("20"), s("车间"), outNo)), 0)
            << ui.lastMessage().toStdString();
        EXPECT_EQ(goods(id, "库存总额"), s(c.value1));

        storeOptions(c.second, c.strict);
        clock = clock.addSecs(3600);
        ASSERT_EQ(cancel(1, s("出库单号=") + outNo), 0) << ui.lastMessage().toStdString();
        EXPECT_EQ(layerFigures(id), c.putBack);
        EXPECT_EQ(goods(id, "库存总额"), s("50"));
        EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join('\n').toStdString();

        clock = clock.addSecs(3600);
        views->show(1);
        ASSERT_EQ(post(1, line(name, s("一号库"), s("5"), s("4"), s("20"), s("车间"), nextOutNo)), 0)
            << ui.lastMessage().toStdString();
        EXPECT_EQ(goods(id, "库存总额"), s(c.value2));

        clock = clock.addSecs(3600);
        ui.clear();
        EXPECT_EQ(cancel(0, s("入库单号=") + inNo), c.inCancelled);
        if (c.inCancelled == refused)
            EXPECT_EQ(ui.lastMessage(), s("对不起,取消操作无法完成!原因可能是后续的操作次数太多."));
        else
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(layerFigures(id), c.last);
        EXPECT_EQ(goods(id, "库存总额"), s(c.lastValue));
        EXPECT_EQ(positions(id), QStringList{s(c.lastStock)});
        EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join('\n').toStdString();
        clock = clock.addSecs(3600);
    }
}

// A processing line out of stock priced by the layers (rule 3) or by the average price (rule 4),
// under either cost method, over two layers: 10 at 2, then a stock-in of 10 at 3 (value 50, average
// 2.5). Taking 5: the layers give 10 under first in first out and 15 under last in first out; the
// line is worth that cost under rule 3 and 5 x 2.5 under rule 4, while the stock value always falls
// by the cost. Cancelled, everything is as before the line.
TEST_F(PostingOptionsCombined, ProcessingOutByPriceRuleAndCostMethod)
{
    struct Case
    {
        int rule;
        int costMode;
        const char *row;        // 数量|单价|价值 of the processing row
        const char *goods;      // 库存总额|平均单价 after the line
        QStringList layers;     // oldest first, after the line
    };
    const QStringList fifo{s("5|2|10"), s("10|3|30")};
    const QStringList lifo{s("10|2|20"), s("5|3|15")};
    const Case cases[] = {
        {3, 0, "5|2|10", "40|2.6667", fifo},
        {3, 1, "5|3|15", "35|2.3333", lifo},
        {4, 0, "5|2.5|12.5", "40|2.6667", fifo},
        {4, 1, "5|2.5|12.5", "35|2.3333", lifo},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << c.rule << ", method " << c.costMode);
        ++n;
        const QString name = QStringLiteral("垫片%1").arg(n);
        const long id = addGoods(QStringLiteral("P%1").arg(n), name, false, money("20"));
        db->exec(s("UPDATE 货品信息表 SET 平均单价=2 WHERE ID=?"), {qlonglong(id)});
        addStock(id, s("一号库"), "10");
        addLayer(id, "10", "2", "20", "2024-02-01 08:00:00");
        storeOptions(c.costMode, 0);
        const QString mode = QStringLiteral("发料%1").arg(n);
        addMode(mode, 1, c.rule);
        ui.clear();

        views->show(0);
        ASSERT_EQ(post(0, line(name, s("一号库"), s("10"), s("3"), s("30"), s("五金厂"), QString::number(4000 + n))), 0)
            << ui.lastMessage().toStdString();
        EXPECT_EQ(goods(id, "库存总额, 平均单价"), s("50|2.5"));
        clock = clock.addSecs(3600);

        useMode(mode);
        views->show(3);
        ASSERT_EQ(post(3, processingLine(name, s("一号库"), s("5"), mode, s("0"), s("0"), QString::number(5000 + n))), 0)
            << ui.lastMessage().toStdString();
        EXPECT_EQ(value(s("SELECT 数量, 单价, 价值 FROM 处理记录表 WHERE ID=?"), {qlonglong(id)}), s(c.row));
        EXPECT_EQ(goods(id, "库存总额, 平均单价"), s(c.goods));
        EXPECT_EQ(layerFigures(id), c.layers);
        EXPECT_EQ(positions(id), QStringList{s("一号库|15")});
        EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join('\n').toStdString();

        clock = clock.addSecs(3600);
        ASSERT_EQ(cancel(3, s("处理单号=") + QString::number(5000 + n)), 0) << ui.lastMessage().toStdString();
        EXPECT_EQ(goods(id, "库存总额, 平均单价"), s("50|2.5"));
        EXPECT_EQ(layerFigures(id), (QStringList{s("10|2|20"), s("10|3|30")}));
        EXPECT_EQ(positions(id), QStringList{s("一号库|20")});
        EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join('\n').toStdString();
        clock = clock.addSecs(3600);
    }
}

} // namespace
} // namespace kv::test

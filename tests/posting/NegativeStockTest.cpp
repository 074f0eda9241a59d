// Goods below zero over all positions: a stock-in of a negative quantity may take a position below
// zero, and the goods then has a negative stock sum. That sum is a quantity like any other: every
// later line of the goods posts and cancels, with its average worked out over that sum.
#include "DispatcherFixture.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class NegativeStock : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        settings.OperMode = 0;
        addMode(s("收料"), 0, 0);
        addMode(s("领用"), 1, 3);
    }

    // 螺丝 with 10 at 一号库 in one layer of 10 at 2; then 12 sent back from 二号库, which held none:
    // −2 over all positions, worth −4.
    long screwBelowZero()
    {
        const long id = addScrewInStock();
        views->show(0);
        EXPECT_EQ(post(0, line(s("螺丝"), s("二号库"), s("-12"), s("2"), s("-24"), s("五金厂"), s("1000"))),
                  code(PostResult::Done));
        EXPECT_EQ(goods(id, "库存总额, 平均单价"), s("-4|2"));
        EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表 WHERE ID=?"), {qlonglong(id)}), s("-2"));
        clock = clock.addSecs(60);
        return id;
    }
};

struct BelowZeroCase
{
    const char *name;
    int kind;
    const char *mode;       // processing lines only
    GoodInfLine line;
    const char *totals;     // 库存总额|平均单价 after the line
    const char *record;     // the line's record in the register view, for its cancel
};

TEST_F(NegativeStock, EveryKindPostsAndCancelsWhileTheSumIsBelowZero)
{
    GoodInfLine registration = GoodInfLine::empty(5);
    registration.sTexts = {s("五金"), s("螺丝"), s("M1"), s("三号库"), s("个"), QString(), QString(), QString()};
    registration.sValues = {s("0"), s("4"), s("2"), s("8"), QString(), s("0"), s("0")};
    const BelowZeroCase cases[] = {
        // −4 + 10 over −2 + 5.
        {"stock-in", 0, "", line(s("螺丝"), s("一号库"), s("5"), s("2"), s("10"), s("五金厂"), s("1001")), "6|2", "入库单号=1001"},
        // The first layer gives 1 at 2: −6 over −3.
        {"stock-out", 1, "", line(s("螺丝"), s("一号库"), s("1"), {}, {}, s("车间"), s("2001")), "-6|2", "出库单号=2001"},
        {"processing in", 3, "收料", processingLine(s("螺丝"), s("一号库"), s("4"), s("收料"), s("2"), s("8")), "4|2", "处理单号=3001"},
        {"processing out", 3, "领用", processingLine(s("螺丝"), s("一号库"), s("1"), s("领用")), "-6|2", "处理单号=3001"},
        // Opening stock at a further position: −4 + 8 over −2 + 4.
        {"opening stock", 5, "", registration, "4|2", ""},
    };
    for (const BelowZeroCase &c : cases) {
        SCOPED_TRACE(c.name);
        db->exec(QStringLiteral("DELETE FROM 货品信息表"));
        db->exec(QStringLiteral("DELETE FROM 当前库存表"));
        db->exec(QStringLiteral("DELETE FROM 库存序列表"));
        db->exec(QStringLiteral("DELETE FROM 入库记录表"));
        const long id = screwBelowZero();
        const QStringList before = dump();
        ui.clear();
        if (*c.mode)
            useMode(s(c.mode));
        views->show(c.kind == 5 ? 0 : c.kind);
        ASSERT_EQ(post(c.kind, c.line), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_EQ(goods(id, "库存总额, 平均单价"), s(c.totals));
        EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        if (c.kind == 5)
            continue;   // a registration is no record to cancel

        clock = clock.addSecs(60);
        ASSERT_EQ(cancel(c.kind, QString::fromUtf8(c.record)), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_EQ(dump(), before);
        EXPECT_TRUE(invariantBreaks().isEmpty());
    }
}

} // namespace
} // namespace kv::test

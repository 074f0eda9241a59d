// The stock view's value total is summed from each row's two amounts as whole ten-thousandths; it
// must equal the sum of the values the view shows (CCur of the product, half to even) to the unit.
#include "MainwinFixture.h"

using namespace kv;
using namespace kv::test;

TEST_F(MainwinFixture, StockValueTotalIsTheSumOfTheShownValuesToTheUnit)
{
    struct Case { double quantity, price; };
    const Case cases[] = {
        {0.5, 0.0001},      // 0.00005: a tie, the even 0.0000
        {1.5, 0.0001},      // 0.00015: a tie, the even 0.0002
        {2.5, 0.0001},      // 0.00025: a tie, the even 0.0002
        {-1.5, 0.0001},     // negative stock: -0.0002
        {-0.5, 0.0003},     // -0.00015: -0.0002
        {3.3333, 7.7777},   // 25.92565... : not a tie
        {123456.789, 9876.5432},
        {-77.0001, 0.3333},
        {0, 12.5},
        {1.5, 1.0433},      // 1.56495: a tie that a floating-point product put below, the even 1.5650
    };
    {
        Transaction transaction(database());
        int id = 100;
        for (const Case &c : cases) {
            database().exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 平均单价) "
                                           "VALUES (?, ?, '试', ?, '', '个', ?)"),
                            {id, QStringLiteral("T%1").arg(id), QStringLiteral("试%1").arg(id), c.price});
            database().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '仓一', ?)"), {id, c.quantity});
            ++id;
        }
        transaction.commit();
    }
    // Each row's value as the view computes it, summed exactly.
    Currency shown;
    qint64 rows = 0;
    QSqlQuery q = database().exec(QStringLiteral("SELECT 价值总额 FROM 库存数量表"));
    while (q.next()) {
        ++rows;
        if (!q.value(0).isNull())
            shown = shown + Currency::fromDouble(q.value(0).toDouble());
    }
    const auto [count, sum] = CountAndSumUnits(database(), QStringLiteral("SELECT ALL * FROM 库存数量表 ORDER BY 货品编码"),
                                               StockValueUnitsSql());
    EXPECT_EQ(count, rows);
    EXPECT_EQ(sum, shown) << sum.toDouble() << " " << shown.toDouble();
    // And the panel the loader writes says the same.
    views->LoadItem(0, 1, false);
    views->LoadStockView(0);
    EXPECT_EQ(host.totals[1], StockTotalsText(0, 0, rows, shown));
}

// Processing lines to the last ten-thousandth: products rounded half to even, the layer cost divided
// by the quantity, the related record's price, the goods fields each direction writes and leaves,
// and a cancel that gives every amount back.
#include "DispatcherFixture.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class ProcessingAmounts : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        screw = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"), false, money("18"));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=1.8, 内部单价=1.0001, 入库单价=2.2, 出库单价=2.8, "
                                "默认货位='三号库' WHERE ID=?"),
                 {qlonglong(screw)});
        addStock(screw, QStringLiteral("一号库"), "10");
        addLayer(screw, "3", "1.3333", "4", "2024-02-01 08:00:00");
        addLayer(screw, "7", "2", "14", "2024-02-02 08:00:00");
        views->show(3);
    }
    QString goods()
    {
        return value(QStringLiteral("SELECT 库存总额, 平均单价, 入库单价, 出库单价, 默认货位 FROM 货品信息表 WHERE ID=?"),
                     {qlonglong(screw)});
    }
    QString partners()
    {
        return value(QStringLiteral("SELECT DTrans_ID, Ral_ID, Cus_ID, OTrans_ID FROM 货品信息表 WHERE ID=?"),
                     {qlonglong(screw)});
    }
    long screw = 0;
};

struct AmountCase
{
    const char *name;
    long direction;
    long rule;
    const char *quantity;
    const char *relatedPrice;   // the chosen related record's price (rule 5)
    const char *line;           // sValues(2)|sValues(3) after the posting
    const char *row;            // 数量|单价|价值 of the record row
    const char *goods;          // 库存总额|平均单价|入库单价|出库单价|默认货位
    bool goodsIn;
};

TEST_F(ProcessingAmounts, EveryRuleIsExactToTheTenThousandthAndCancelsBack)
{
    const AmountCase cases[] = {
        // 1.0001 × 0.5 = 0.50005: the half goes to the even 0.5000.
        {"internal price, half to even", 0, 1, "0.5", "0", "1.0001|0.5", "0.5|1.0001|0.5",
         "18.5|1.7619|2.2|2.8|三号库", true},
        {"related record's price", 0, 5, "2", "2.75", "2.75|5.5", "2|2.75|5.5", "23.5|1.9583|2.2|2.8|三号库", true},
        // 3 at 1.3333 worth 4 and 0.5 at 2 worth 1: 5 ÷ 3.5 = 1.428571…
        {"layer cost divided by the quantity", 1, 3, "3.5", "0", "0|0", "3.5|1.4286|5", "13|2|2.2|2.8|三号库", false},
        // The line is valued at the last stock-in price, the stock value falls by the layers' cost.
        {"last stock-in price out", 1, 6, "3", "0", "2.2|6.6", "3|2.2|6.6", "14|2|2.2|2.8|三号库", false},
    };
    for (const AmountCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString mode = s(c.name);
        addMode(mode, c.direction, c.rule);
        useMode(mode);
        state.CurrentDumpMode.RalPrice = money(c.relatedPrice);
        db->exec(QStringLiteral("UPDATE 货品信息表 SET DTrans_ID=0, Ral_ID=0, Cus_ID=0, OTrans_ID=0 WHERE ID=?"),
                 {qlonglong(screw)});

        views->show(3);
        ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s(c.quantity), mode, s("9"), s("9"))), code(PostResult::Done))
            << ui.lastMessage().toStdString();
        EXPECT_EQ(lastLine.sValues.at(2) + QLatin1Char('|') + lastLine.sValues.at(3), s(c.line));
        EXPECT_EQ(value(QStringLiteral("SELECT 数量, 单价, 价值 FROM 处理记录表")), s(c.row));
        EXPECT_EQ(goods(), s(c.goods));
        EXPECT_TRUE(invariantBreaks().isEmpty());

        const QString employee = value(QStringLiteral("SELECT Emp_ID FROM 雇员信息表 WHERE 姓名=?"), {s("张三")});
        const QString unit = value(QStringLiteral("SELECT Cus_ID FROM 客户信息表 WHERE 客户名称=?"), {s("协作厂")});
        EXPECT_EQ(partners(), c.goodsIn ? employee + QLatin1Char('|') + unit + QStringLiteral("|0|0")
                                        : QStringLiteral("0|0|") + unit + QLatin1Char('|') + employee);

        ASSERT_EQ(cancel(3), code(PostResult::Done)) << ui.lastMessage().toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE ID=?"), {qlonglong(screw)}),
                  QStringLiteral("18|1.8"));
        EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价, 总额 FROM 库存序列表 WHERE ID=? ORDER BY 时标, rowid"),
                       {qlonglong(screw)}),
                  (QStringList{QStringLiteral("3|1.3333|4"), QStringLiteral("7|2|14")}));
    }
}

// Processing and cancelling read only the stock value of the goods: a goods without a tax rate
// (as imported data may leave it) is processed out and back like any other.
TEST_F(ProcessingAmounts, GoodsWithoutATaxRateIsProcessedAndCancelled)
{
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 增值税率=NULL WHERE ID=?"), {qlonglong(screw)});
    const QString mode = s("领用");
    addMode(mode, 1, 3);
    useMode(mode);
    ASSERT_EQ(post(3, processingLine(s("螺丝"), s("一号库"), s("3.5"), mode, s("9"), s("9"))), code(PostResult::Done))
        << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE ID=?"), {qlonglong(screw)}), QStringLiteral("13"));
    ASSERT_EQ(cancel(3), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE ID=?"), {qlonglong(screw)}), QStringLiteral("18"));
}

} // namespace
} // namespace kv::test

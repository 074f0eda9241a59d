// A stock-in whose scripts price the lines: the quantity of a line sets a bulk price from a hundred
// pieces on, and every change of the quantity or the price works the line's total out to the cent.
// The lines are typed as a user types them, posted, and every figure is followed into the record
// view, its totals, the stock and the printed standard bill, against figures worked out by hand.
#include "ScenarioFixture.h"

#include "platform/print/PrinterState.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"
#include "script/ui/ScriptWidgets.h"
#include "support/PdfText.h"
#include "users/clsPrivate.h"

namespace kv::test {
namespace {

// OnChange(Control) of the stock-in lines: a change of the total itself is left alone; a quantity of
// 100 or more takes the bulk price 4.95 (whose change runs the procedure again); otherwise the total
// is the quantity times the price, to the cent.
const QStringList kOnChange{
    QStringLiteral("DIM;Numeric;Q;P;T"),
    QStringLiteral("DIM;String;S"),
    QStringLiteral("IF;#Control=总额"),
    QStringLiteral("EXIT"),
    QStringLiteral("ENDIF"),
    QStringLiteral("GETPARA;数量;Text;Q"),
    QStringLiteral("IF;#Control=数量"),
    QStringLiteral("VALCOMP;T;#Q;100"),
    QStringLiteral("IF;#T+1"),
    QStringLiteral("SETPARA;单价;Text;4.95"),
    QStringLiteral("EXIT"),
    QStringLiteral("ENDIF"),
    QStringLiteral("ENDIF"),
    QStringLiteral("GETPARA;单价;Text;P"),
    QStringLiteral("SET;T;#Q*#P"),
    QStringLiteral("FORMAT;S;#T;0.00"),
    QStringLiteral("SETPARA;总额;Text;#S"),
};

class ScriptPricingScenario : public ScenarioFixture
{
protected:
    // The documents run the user scripts (application mode 2); the stock-in lines carry OnChange.
    void prepare(Database &db) override
    {
        runUserScripts(db);
        ASSERT_TRUE(SetSysValue(QStringLiteral("ActScript0"),
                                QStringLiteral("OnChange(Control):=") + kOnChange.join(QStringLiteral("\r\n")), db, ui));
    }
    void registerMoreWindows(Workspace &ws) override
    {
        useProgramScripts(ws);
        registerReportsWindows(ws);
        registerTemplateServices(ws);
    }

};

TEST_F(ScriptPricingScenario, ScriptedPricesAndTotalsReachTheViewsAndTheBillToTheCent)
{
    ASSERT_EQ(workspace->settings.OperMode, 2);
    // 120 of A01 at the bulk price: 120 × 4.95 = 594.00. 3 of A01 at 0.285: the price box shows the
    // price as currency when it is left, ￥0.29, and the total follows that change: 3 × 0.29 = 0.87.
    // 100,000 of B01 at 12,345.67 typed after the quantity: 1,234,567,000.00.
    QStringList shownTotals;
    entryAction = [&](frmInOut &w) {
        auto line = [&](const QString &code, const QString &quantity, const QString &price) {
            typeGoodsLine(w, code, quantity, price);
            shownTotals << w.txtGoodInf[2]->text() + QLatin1Char('/') + w.txtGoodInf[3]->text();
        };
        line(QStringLiteral("A01"), QStringLiteral("120"), QString());
        QTest::mouseClick(w.cmdCommand[1], Qt::LeftButton);
        line(QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("0.285"));
        QTest::mouseClick(w.cmdCommand[1], Qt::LeftButton);
        line(QStringLiteral("B01"), QStringLiteral("100000"), QStringLiteral("12345.67"));
        QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
    };
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubOperate_0")));
    EXPECT_EQ(shownTotals, (QStringList{"4.95/594.00", "￥0.29/0.87", "￥12,345.67/1234567000.00"}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, 数量, 单价, 总额 FROM 入库记录表 ORDER BY rowid")),
              (QStringList{"1|120|4.95|594", "1|3|0.29|0.87", "1|100000|12345.67|1234567000"}));
    EXPECT_EQ(column(records(), QStringLiteral("总额")).size(), 3);
    // 594 + 0.87 + 1,234,567,000 = 1,234,567,594.87
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库3次 总额:￥1,234,567,594.87元"))) << recordTotals().toStdString();
    // The stock is valued at the average price kept to four decimals: A01 594.87 / 123 = 4.8363, times
    // 123 = 594.8649; B01 1,234,567,000; together 1,234,567,594.8649.
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥1,234,567,594.86元"))) << stockTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("123"));
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("100000"));

    // The standard bill: each row with two decimals, the totals and the capital figures.
    const QStringList bill = printed(QStringLiteral("mnuSubPrnBills"), QStringLiteral("bill.pdf"));
    ASSERT_EQ(bill.size(), 1) << ui.lastMessage().toStdString();
    const QString page = bill.first();
    for (const QString &text :
         {QStringLiteral("120.00"), QStringLiteral("4.95"), QStringLiteral("594.00"), QStringLiteral("3.00"),
          QStringLiteral("0.29"), QStringLiteral("0.87"), QStringLiteral("100000.00"), QStringLiteral("12345.67"),
          QStringLiteral("1234567000.00"), QStringLiteral("100123.00"), QStringLiteral("1234567594.87"),
          QStringLiteral("壹拾贰亿叁仟肆佰伍拾陆万柒仟伍佰玖拾肆元捌角柒分")})
        EXPECT_TRUE(page.contains(text)) << text.toStdString() << "\n" << page.toStdString();

    // The second line corrected to 4 pieces: the window opens with the kept total as currency, and the
    // script works the total out again from the price the line keeps, 4 × 0.29 = 1.16.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("总额=0.87")));
    QString corrected;
    correctCurrentLine({{1, QStringLiteral("4")}}, [&](frmInOut &w) { corrected = w.txtGoodInf[3]->text(); });
    EXPECT_EQ(corrected, QStringLiteral("￥0.87"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, 数量, 单价, 总额 FROM 入库记录表 ORDER BY 总额")),
              (QStringList{"1|4|0.29|1.16", "1|120|4.95|594", "1|100000|12345.67|1234567000"}));
    // 594 + 1.16 + 1,234,567,000 = 1,234,567,595.16; A01 is valued at 595.16 / 124 = 4.7997, times 124
    // = 595.1628.
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库3次 总额:￥1,234,567,595.16元"))) << recordTotals().toStdString();
    EXPECT_TRUE(totalsShow(4, QStringLiteral("库存2项 估价:￥1,234,567,595.16元"))) << stockTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("124"));
    const QStringList again = printed(QStringLiteral("mnuSubPrnBills"), QStringLiteral("corrected.pdf"));
    ASSERT_EQ(again.size(), 1) << ui.lastMessage().toStdString();
    for (const QString &text : {QStringLiteral("4.00"), QStringLiteral("1.16"), QStringLiteral("100124.00"),
                                QStringLiteral("1234567595.16"),
                                QStringLiteral("壹拾贰亿叁仟肆佰伍拾陆万柒仟伍佰玖拾伍元壹角陆分")})
        EXPECT_TRUE(again.first().contains(text)) << text.toStdString() << "\n" << again.first().toStdString();
}

} // namespace
} // namespace kv::test

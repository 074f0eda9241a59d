// The standard bill of a stock-in whose amounts reach the top of what the account set holds, printed
// from the record view as a user prints it: the rows, the total and the capital figures against the
// figures worked out by hand.
#include "ScenarioFixture.h"

#include "platform/print/PrinterState.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"
#include "support/PdfText.h"

namespace kv::test {
namespace {

class ScriptBillTotalsScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        registerReportsWindows(ws);
        registerTemplateServices(ws);
    }

    // 文件 → 打印标准单据 onto a PDF file: its pages.
    QStringList printedBill(const QString &name) { return printed(QStringLiteral("mnuSubPrnBills"), name); }
};

// One of A01 at 12,345,678,901,234.56 and two of B01 at 100,000,000,000.25 (200,000,000,000.50): the
// bill prints both rows and their total 12,545,678,901,235.06 to the cent; a total of more than
// thirteen figures has no capital figures, where the whole bill failed and nothing was printed.
// Then a stock-in of one A01 at 100,000,000,000.0049 totals its row, 100,000,000,000.00, in figures
// and in capitals.
TEST_F(ScriptBillTotalsScenario, BillsOfTheLargestAmountsTotalToTheCent)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("12345678901234.56"), {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("2"), QStringLiteral("100000000000.25"), {}}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单号, 数量, 总额 FROM 入库记录表 ORDER BY rowid")),
              (QStringList{"1|1|12345678901234.56", "1|2|200000000000.5"}));
    ui.clear();
    const QStringList bill = printedBill(QStringLiteral("large.pdf"));
    ASSERT_EQ(bill.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    for (const QString &text : {QStringLiteral("12345678901234.56"), QStringLiteral("200000000000.50"),
                                QStringLiteral("12545678901235.06"), QStringLiteral("金额大写:")})
        EXPECT_TRUE(bill.first().contains(text)) << text.toStdString() << "\n" << bill.first().toStdString();
    EXPECT_FALSE(bill.first().contains(QStringLiteral("元"))) << bill.first().toStdString();

    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("100000000000.0049")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号=2")));
    const QStringList second = printedBill(QStringLiteral("second.pdf"));
    ASSERT_EQ(second.size(), 1) << ui.lastMessage().toStdString();
    const QString page = second.first();
    // the price, the amount and the total
    EXPECT_EQ(page.count(QStringLiteral("100000000000.00")), 3) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("壹仟亿元整"))) << page.toStdString();
}

} // namespace
} // namespace kv::test

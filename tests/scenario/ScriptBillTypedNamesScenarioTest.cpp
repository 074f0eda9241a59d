// The standard bill of a stock-in whose goods carry names as users really type and paste them:
// full-width brackets and letters, quotes around a brand, "&" and "#" of a supplier's code. (A
// character beyond the basic plane is followed through the spool by the template tests: no font of
// the test machine draws one, so a printed page cannot show it.) Printed
// from the record view as a user prints it, every name stands whole on the page, and the lines stand
// in the order they were entered, which is neither the order of their codes nor of their names.
#include "ScenarioFixture.h"

#include "platform/print/PrinterState.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"
#include "support/PdfText.h"

namespace kv::test {
namespace {

class ScriptBillTypedNamesScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        registerReportsWindows(ws);
        registerTemplateServices(ws);
    }

    void prepare(Database &db) override
    {
        for (const auto &[code, name] : names)
            db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 入库单价, 默认货位, "
                                   "ITrans_ID, OTrans_ID, MTrans_ID, DTrans_ID, Sup_ID, Cus_ID) VALUES (?, '五金', ?, 'M8', '个', 1, '一号库', 1, 1, 1, 1, 1, 2)"),
                    {code, name});
    }

    QStringList printedBill(const QString &name) { return printed(QStringLiteral("mnuSubPrnBills"), name); }

    const QList<std::pair<QString, QString>> names{
        {QStringLiteral("C01"), QStringLiteral("吉祥螺丝（Ｍ８）")},
        {QStringLiteral("C02"), QStringLiteral("\"老字号\"")},
        {QStringLiteral("C03"), QStringLiteral("A&B#1")},
    };
};

// Entered C03, C01, C02 at 3, 2 and 4 apiece: the bill shows the three names whole, in that order,
// their amounts 3.00, 2.00 and 4.00 and the total 9.00; "老字号" keeps its quotes, where it printed
// without them, the same as a name 老字号 would.
TEST_F(ScriptBillTypedNamesScenario, NamesPrintWholeInTheOrderEntered)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("C03"), QStringLiteral("1"), QStringLiteral("3"), {}},
                                     Line{QStringLiteral("C01"), QStringLiteral("1"), QStringLiteral("2"), {}},
                                     Line{QStringLiteral("C02"), QStringLiteral("1"), QStringLiteral("4"), {}}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.名称, r.总额 FROM 入库记录表 r INNER JOIN 货品信息表 g ON g.ID = r.ID "
                                  "ORDER BY r.rowid")),
              (QStringList{"A&B#1|3", "吉祥螺丝（Ｍ８）|2", "\"老字号\"|4"}));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号=1")));
    ui.clear();
    const QStringList bill = printedBill(QStringLiteral("names.pdf"));
    ASSERT_EQ(bill.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const QString page = bill.first();
    qsizetype previous = -1;
    for (const QString &text : {QStringLiteral("A&B#1"), QStringLiteral("吉祥螺丝（Ｍ８）"), QStringLiteral("\"老字号\"")}) {
        const qsizetype at = page.indexOf(text);
        EXPECT_GT(at, previous) << text.toStdString() << "\n" << page.toStdString();
        previous = at;
    }
    for (const QString &text : {QStringLiteral("3.00"), QStringLiteral("2.00"), QStringLiteral("4.00"),
                                QStringLiteral("9.00"), QStringLiteral("玖元整")})
        EXPECT_TRUE(page.contains(text)) << text.toStdString() << "\n" << page.toStdString();
}

} // namespace
} // namespace kv::test

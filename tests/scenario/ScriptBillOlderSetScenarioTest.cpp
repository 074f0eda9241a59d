// The standard bill of a stock-in in an account set of the older format, whose record tables have no
// batch number: printed from the record view as a user prints it, with every line of the document.
#include "ScenarioFixture.h"

#include "core/SchemaViews.h"
#include "platform/print/PrinterState.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"
#include "support/PdfText.h"

#include <QRegularExpression>

namespace kv::test {
namespace {

class ScriptBillOlderSetScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        registerReportsWindows(ws);
        registerTemplateServices(ws);
    }

    // The stock-in register and table as an older program left them, no batch number in either, and
    // a document of two lines that it posted today.
    void prepare(Database &db) override
    {
        const QString table = RecordTableName(DocKind::StockIn);
        for (const QString &view : db.views())
            if (db.viewSql(view).contains(table))
                db.dropView(view);
        db.dropField(table, QStringLiteral("BID"));
        QString register_ = RegisterQuerySql(DocKind::StockIn);
        register_.remove(QRegularExpression(QStringLiteral(",\\s*[^,]*BID[^,]* AS \"BID\"")));
        ASSERT_FALSE(register_.contains(QStringLiteral("BID")));
        db.createView(RegisterQueryName(DocKind::StockIn), register_, table);
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        db.exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID) "
                               "VALUES (1, 1, 2, 5, 10, ?, '一号库', 1, 1), (2, 1, 3, 2, 6, ?, '一号库', 1, 1)"),
                {now, now});
    }

    // 文件 → 打印标准单据 onto a PDF file: its pages.
    QStringList printedBill(const QString &name) { return printed(QStringLiteral("mnuSubPrnBills"), name); }
};

// The bill prints both goods of the document, 螺栓 and 螺母, and their total 16.00; it failed with the
// database's refusal of the batch number and nothing was printed.
TEST_F(ScriptBillOlderSetScenario, BillOfAnOlderSetPrintsEveryLine)
{
    ASSERT_TRUE(records()->findFirst(QStringLiteral("入库单号=1"))) << ui.lastMessage().toStdString();
    ui.clear();
    const QStringList bill = printedBill(QStringLiteral("older.pdf"));
    ASSERT_EQ(bill.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    for (const QString &text : {QStringLiteral("螺栓"), QStringLiteral("螺母"), QStringLiteral("16.00"),
                                QStringLiteral("拾陆元整")})
        EXPECT_TRUE(bill.first().contains(text)) << text.toStdString() << "\n" << bill.first().toStdString();
}

} // namespace
} // namespace kv::test

// 打印标准单据 in the running program: the main window's record view stands on a stock-in and the
// File menu's entry prints its bill on the current printer (a PDF file here). The command itself
// belongs to the report commands; this test registers a stand-in that passes the kind and number of
// the current record to the PrintStandardBill service, as that command does.
#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "mainwin/ProgramFixture.h"
#include "platform/ui/DataSource.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"
#include "support/PdfText.h"
#include "users/clsPrivate.h"
#include "workspace/Workspace.h"

namespace kv::test {
namespace {

class StandardBillInProgram : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = makeAccountSet();
        ASSERT_TRUE(db);
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd 09:00:00"));
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位) VALUES "
                                "(1, 'A01', '五金', '扳手', 'L', '把')"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称, Supplier) VALUES (7, '五金厂', 1)"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (3, '李四')"));
        db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID) "
                                "VALUES (1, 5005, 4, 2.5, 10, ?, '一号库', 3, 7)"),
                 {now});
    }
    void start()
    {
        startProgram([this](Workspace &ws) {
            registerReportsWindows(ws);
            registerTemplateServices(ws);
            ws.commands().add(QStringLiteral("mnuSubPrnBills"), [this, &ws] {
                DataSource *records = program->mainWindow()->Data(0);
                if (records->isEmpty())
                    return;
                if (auto print = ws.services().get<PrintStandardBill>())
                    print(ws.view.GoodDir, records->value(QStringLiteral("入库单号")).toString());
            });
        });
        PrinterState &printers = workspace->services().get<CurrentPrinter>()();
        printers.selectPrinter(pdfPrinterName());
        printers.current.outputFile = pdf;
    }

    QString pdf = folder.filePath(QStringLiteral("bill.pdf"));
};

TEST_F(StandardBillInProgram, TheFileMenuPrintsTheBillOfTheCurrentRecord)
{
    start();
    ASSERT_TRUE(action(QStringLiteral("mnuSubPrnBills"))->isEnabled());
    click(QStringLiteral("mnuSubPrnBills"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000));
    const QStringList pages = pdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("入库单")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("单号: 5005")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("供货单位: 五金厂")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("经办人: 李四")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("扳手")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("壹拾元整")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("制单: ") + workspace->currentUser()->Name)) << pages[0].toStdString();
}

} // namespace
} // namespace kv::test

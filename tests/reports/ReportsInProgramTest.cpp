// The reports in the running program: 打印设置 from the File menu, the printer choice restored at
// start, and a report printed on the program's current printer.
#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "platform/Recordset.h"
#include "platform/print/PrintDevice.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/PrintSetupDialog.h"
#include "reports/ui/ReportsWindows.h"
#include "users/clsPrivate.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace kv::test {
namespace {

class ReportsInProgram : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        ASSERT_TRUE(makeAccountSet());
    }
    void start()
    {
        startProgram([](Workspace &ws) { registerReportsWindows(ws); });
    }
    PrinterState &printers() { return workspace->services().get<CurrentPrinter>()(); }
};

TEST_F(ReportsInProgram, PageSetupFromTheFileMenuStoresTheChoice)
{
    start();
    ASSERT_TRUE(action(QStringLiteral("mnuFilePageSetup"))->isEnabled());
    bool seen = false;
    whenModal<PrintSetupDialog>([&](PrintSetupDialog &d) {
        seen = true;
        QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optLandscape")), Qt::LeftButton);
        auto *paper = d.findChild<QComboBox *>(QStringLiteral("cmbPaper"));
        paper->setCurrentIndex(paper->findData(8));   // A3
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    click(QStringLiteral("mnuFilePageSetup"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen; }, 5000));
    EXPECT_EQ(printers().current.orientation, kLandscape);
    EXPECT_EQ(setting(QStringLiteral("Printer")), printers().current.deviceName);
    EXPECT_EQ(setting(QStringLiteral("PaperSize")), QStringLiteral("8"));
    EXPECT_EQ(setting(QStringLiteral("Orientation")), QStringLiteral("2"));
}

TEST_F(ReportsInProgram, TheStoredChoiceIsRestoredAtStart)
{
    setSetting(QStringLiteral("Printer"), pdfPrinterName().toLower());
    setSetting(QStringLiteral("PaperSize"), QStringLiteral("11"));
    setSetting(QStringLiteral("Orientation"), QStringLiteral("2"));
    start();
    EXPECT_TRUE(printers().current.isPdf());
    EXPECT_EQ(printers().current.paperSize, 11);
    EXPECT_EQ(printers().current.orientation, kLandscape);
}

TEST_F(ReportsInProgram, AReportPrintsOnTheCurrentPrinterWithTheUserAsOperator)
{
    start();
    printers().selectPrinter(pdfPrinterName());
    const QString pdf = folder.filePath(QStringLiteral("goods.pdf"));
    printers().current.outputFile = pdf;
    Database &db = workspace->core.CurrentDB.get();
    db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES ('A01', '五金', '扳手', 'L', '把')"));
    Recordset rs(db, QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表"));
    QVector<PrintColumn> cols(2);
    cols[0].DataField = QStringLiteral("货品编码");
    cols[1].DataField = QStringLiteral("名称");
    short panels = 0;
    bool landscape = false;
    ASSERT_TRUE(PrintReport(*workspace, cols, QStringLiteral("货品清单"), rs, {}, {}, {}, true, panels, landscape))
        << ui.lastMessage().toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains(QStringLiteral("扳手")));
    EXPECT_TRUE(page.contains(QStringLiteral("操作员:") + workspace->currentUser()->Name)) << qPrintable(page);
}

} // namespace
} // namespace kv::test

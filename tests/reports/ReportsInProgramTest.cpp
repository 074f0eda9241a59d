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
#include "support/ui/ComboClicks.h"
#include "support/ui/Typing.h"
#include "users/clsPrivate.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace kv::test {
namespace {

// The account set is made in SetUp, but the program is not started there: a test calls start()
// itself, so it can store settings beforehand or start a second time on the same set.
class ReportsInProgram : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        // A fatal assertion returns only from the function it stands in, so the base set-up is
        // wrapped to stop this one too when it fails.
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        ASSERT_TRUE(makeAccountSet());
    }
    void start()
    {
        startProgram([](Workspace &ws) { registerReportsWindows(ws); });
    }
    // Looked up afresh at each call, so after a restart it reads the new workspace's printer
    // state. The reference is writable: what a test sets through it is what the next report prints
    // with.
    PrinterState &printers() { return workspace->services().get<CurrentPrinter>()(); }
    // One goods registered and the list of goods printed on the current printer.
    void printGoodsList()
    {
        // Each call inserts A01 again, so call it once per account set. It asserts inside a void
        // function, so callers wrap it in ASSERT_NO_FATAL_FAILURE or they would go on after a
        // failed print.
        Database &db = workspace->core.CurrentDB.get();
        db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES ('A01', '五金', '扳手', 'L', '把')"));
        Recordset rs(db, QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表"));
        QVector<PrintColumn> cols(2);
        // The DataField names are those of the columns selected above; change both together.
        cols[0].DataField = QStringLiteral("货品编码");
        cols[1].DataField = QStringLiteral("名称");
        short panels = 0;
        bool landscape = false;
        ASSERT_TRUE(PrintReport(*workspace, cols, QStringLiteral("货品清单"), rs, {}, {}, {}, true, panels, landscape))
            << ui.lastMessage().toStdString();
    }
};

TEST_F(ReportsInProgram, PageSetupFromTheFileMenuStoresTheChoice)
{
    start();
    ASSERT_TRUE(action(QStringLiteral("mnuFilePageSetup"))->isEnabled());
    bool seen = false;
    // Armed before the click, because the dialog is modal and has to be worked from inside while
    // it is open. The handler must end by pressing a button that closes it.
    whenModal<PrintSetupDialog>([&](PrintSetupDialog &d) {
        seen = true;
        QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optLandscape")), Qt::LeftButton);
        auto *paper = d.findChild<QComboBox *>(QStringLiteral("cmbPaper"));
        // The entry is found by its data, not by its position or wording. Without an entry for 8,
        // findData gives -1 and the text looked for is empty.
        clickComboEntry(paper, paper->itemText(paper->findData(8)));   // A3
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    click(QStringLiteral("mnuFilePageSetup"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen; }, 5000));
    // The choice is checked twice: in the running program's state, and in the settings, which hold
    // numbers as text ("2" for landscape).
    EXPECT_EQ(printers().current.orientation, kLandscape);
    EXPECT_EQ(setting(QStringLiteral("Printer")), printers().current.deviceName);
    EXPECT_EQ(setting(QStringLiteral("PaperSize")), QStringLiteral("8"));
    EXPECT_EQ(setting(QStringLiteral("Orientation")), QStringLiteral("2"));
}

TEST_F(ReportsInProgram, TheStoredChoiceIsRestoredAtStart)
{
    // Settings are written before start(), which is when they are read. The name is stored in
    // lower case, so the printer has to be found without regard to case.
    setSetting(QStringLiteral("Printer"), pdfPrinterName().toLower());
    setSetting(QStringLiteral("PaperSize"), QStringLiteral("11"));
    setSetting(QStringLiteral("Orientation"), QStringLiteral("2"));
    start();
    EXPECT_TRUE(printers().current.isPdf());
    EXPECT_EQ(printers().current.paperSize, 11);
    EXPECT_EQ(printers().current.orientation, kLandscape);
}

// The PDF printer chosen in 打印设置 with a file of the user's, A3 and landscape: after the program is
// closed and started again the same printer, file, paper and orientation are current, 打印设置
// shows them, and a report goes into that file, not into the default one.
TEST_F(ReportsInProgram, ThePdfPrintersFileChosenInPageSetupHoldsAfterTheNextStart)
{
    start();
    const QString chosen = folder.filePath(QStringLiteral("月末/三月报表.pdf"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(chosen).absolutePath()));
    bool seen = false;
    whenModal<PrintSetupDialog>([&](PrintSetupDialog &d) {
        seen = true;
        auto *printer = d.findChild<QComboBox *>(QStringLiteral("cmbPrinter"));
        clickComboEntry(printer, pdfPrinterName());
        auto *file = d.findChild<QLineEdit *>(QStringLiteral("txtFile"));
        // Empties the field first, so the typed path replaces the file shown there instead of
        // being added to it.
        file->selectAll();
        QTest::keyClick(file, Qt::Key_Delete);
        typeText(file, chosen);
        auto *paper = d.findChild<QComboBox *>(QStringLiteral("cmbPaper"));
        clickComboEntry(paper, paper->itemText(paper->findData(8)));   // A3
        QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("optLandscape")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    click(QStringLiteral("mnuFilePageSetup"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen; }, 5000));
    ASSERT_EQ(printers().current.outputFile.toStdString(), chosen.toStdString());

    // Both program and workspace are let go before the second start(), so the printer state
    // checked afterwards has to come from what was stored, not from what the dialog changed in
    // memory.
    closeProgram(program.get());
    program.reset();
    workspace.reset();
    start();
    EXPECT_TRUE(printers().current.isPdf());
    // Stops here otherwise: the report would go into the user's own documents folder.
    ASSERT_EQ(printers().current.outputFile.toStdString(), chosen.toStdString());
    EXPECT_EQ(printers().current.paperSize, 8);
    EXPECT_EQ(printers().current.orientation, kLandscape);

    QString shown;
    // Still true from the first dialog; left so, the wait below would pass without the second one
    // opening.
    seen = false;
    whenModal<PrintSetupDialog>([&](PrintSetupDialog &d) {
        seen = true;
        shown = d.findChild<QLineEdit *>(QStringLiteral("txtFile"))->text();
        // Cancelled, not confirmed, so the report below prints with the restored choice and not
        // with one stored anew.
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    click(QStringLiteral("mnuFilePageSetup"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen; }, 5000));
    EXPECT_EQ(shown.toStdString(), chosen.toStdString());

    ASSERT_NO_FATAL_FAILURE(printGoodsList());
    // Only the folder was made beforehand, so the file can exist only if the report was written
    // there.
    EXPECT_TRUE(QFile::exists(chosen));
}

TEST_F(ReportsInProgram, AReportPrintsOnTheCurrentPrinterWithTheUserAsOperator)
{
    start();
    printers().selectPrinter(pdfPrinterName());
    const QString pdf = folder.filePath(QStringLiteral("goods.pdf"));
    // Set after the printer is selected, so this path has the last word on where the report goes.
    printers().current.outputFile = pdf;
    ASSERT_NO_FATAL_FAILURE(printGoodsList());
    QProcess text;
    // "-layout" keeps the text placed as on the page and "-" sends it to standard output. If the
    // tool cannot run, the output is empty and both checks below fail.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains(QStringLiteral("扳手")));
    // The name must follow the label directly, with no blank between them.
    EXPECT_TRUE(page.contains(QStringLiteral("操作员:") + workspace->currentUser()->Name)) << qPrintable(page);
}

} // namespace
} // namespace kv::test

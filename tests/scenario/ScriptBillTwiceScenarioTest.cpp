// The standard bill printed with F2 pressed twice on the record view: two bills, as asked, each
// complete, and nothing of either run left behind in the program folder.
#include "ScenarioFixture.h"

#include "core/FileHelpers.h"
#include "platform/print/PrinterState.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"
#include "support/PdfText.h"
#include "support/ui/DialogsDriver.h"

#include <QDir>

namespace kv::test {
namespace {

class ScriptBillTwiceScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        registerReportsWindows(ws);
        registerTemplateServices(ws);
    }
    QStringList spoolFolders() const
    {
        return QDir(ProgramFolder()).entryList({QStringLiteral("bill-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

// 2 of A01 at 5 and 3 of B01 at 2: 10.00 + 6.00 = 16.00, 5 pieces.
TEST_F(ScriptBillTwiceScenario, F2PressedTwicePrintsTheWholeBillTwiceAndLeavesNothingBehind)
{
    ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("2"), QStringLiteral("5"), {}},
                                     Line{QStringLiteral("B01"), QStringLiteral("3"), QStringLiteral("2"), {}}}));
    const QStringList before = spoolFolders();
    const QString pdf = folder.filePath(QStringLiteral("twice.pdf"));
    PrinterState &printers = workspace->services().get<CurrentPrinter>()();
    printers.selectPrinter(pdfPrinterName());
    printers.current.outputFile = pdf;
    ui.clear();
    activate(window());
    window()->DBGrid(0)->setFocus();
    QStringList pages;
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        QFile::remove(pdf);
        QTest::keyClick(window()->DBGrid(0), Qt::Key_F2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000));
        const QStringList bill = pdfPageTexts(pdf);
        ASSERT_EQ(bill.size(), 1);
        pages << bill.first();
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    for (const QString &page : pages)
        for (const QString &figure : {QStringLiteral("10.00"), QStringLiteral("6.00"), QStringLiteral("16.00"),
                                      QStringLiteral("螺栓"), QStringLiteral("螺母")})
            EXPECT_TRUE(page.contains(figure)) << figure.toStdString() << "\n" << page.toStdString();
    EXPECT_EQ(pages.at(0), pages.at(1));
    // The program folder is shared with tests running beside this one: their spool folders come and
    // go, so only a folder that was not there before is one these two prints left behind.
    for (const QString &spool : spoolFolders())
        EXPECT_TRUE(before.contains(spool)) << "left behind: " << spool.toStdString();
}

} // namespace
} // namespace kv::test

// The print commands and the current user in the running program: what a user may print follows
// the views the user may see, and changes with the user logged in while the main window is open.
#include "ReportProgramFixture.h"
#include "core/SchemaSeed.h"
#include "reports/ui/ReportsWindows.h"
#include "support/GrantedRights.h"
#include "support/PdfText.h"
#include "support/TextPrinting.h"
#include "users/Rights.h"
#include "users/clsPrivate.h"

#include <QFile>
#include <QTest>

namespace kv::test {
namespace {

// The stock of the wrench, and the operator Lin (password lin7), who may see the stock-in records
// and enter stock-in documents but none of the four stock views.
class ReportRightsInProgram : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchSetWithTheWrench(0);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, 'Lin', 'lin7')"));
        db->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('UPrivate', ?, NULL, ?)"),
                 {db->lastInsertRowId(),
                  packRights({granted(0, {0}), granted(1, {0}), granted(2, {}), granted(3, {})})});
        startProgram([](Workspace &ws) { registerReportsWindows(ws); });
        printInto(QStringLiteral("report.pdf"));
    }
    // 更换当前用户 from the menu, answered with that user's name and password.
    void logInAs(const QString &name, const QString &password)
    {
        changeUser(name, password);
        ASSERT_EQ(workspace->currentUser()->Name, name);
    }
};

// Lin's window shows the record grid alone; the stock report, which would print the stock the
// grid no longer shows, is off and its entry prints nothing. The administrator logged in again in
// the same window prints it, with himself as the operator.
TEST_F(ReportRightsInProgram, TheStockReportFollowsTheStockViewsOfTheUserLoggedIn)
{
    ASSERT_TRUE(action(QStringLiteral("mnuPrintStore"))->isEnabled());
    ASSERT_NO_FATAL_FAILURE(logInAs(QStringLiteral("Lin"), QStringLiteral("lin7")));
    ASSERT_TRUE(workspace->currentUser()->HideRight());
    EXPECT_FALSE(action(QStringLiteral("mnuPrintStore"))->isEnabled());
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuPrintStore"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
    // The record grid Lin sees still prints.
    EXPECT_TRUE(action(QStringLiteral("mnuSubPrnBill"))->isEnabled());

    ASSERT_NO_FATAL_FAILURE(logInAs(kSeniorAdminName, QStringLiteral("Qorup")));
    ASSERT_TRUE(action(QStringLiteral("mnuPrintStore"))->isEnabled());
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuPrintStore"));
    ASSERT_TRUE(QFile::exists(pdf)) << ui.lastMessage().toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("扳手"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("操作员:") + kSeniorAdminName)) << text.toStdString();
}

} // namespace
} // namespace kv::test

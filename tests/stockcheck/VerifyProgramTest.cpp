// The windows in the running program: the main window's entries enable themselves once the windows
// are registered, and clicking them opens the windows with the context the main window passes.
#include "mainwin/ProgramFixture.h"
#include "mainwin/MenuDriver.h"

#include "stockcheck/frmCheckMan.h"
#include "stockcheck/frmVerify.h"
#include "stockcheck/ui/VerifyWindows.h"
#include "support/TextPrinting.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>

namespace kv::test {
namespace {

class VerifyProgram : public WorkspaceProgramFixture
{
public:
    void SetUp() override
    {
        WorkspaceProgramFixture::SetUp();
        hideDayTip();
        startProgram([this](Workspace &ws) {
            registerVerifyWindows(ws);
            // The stock-check cycle is another part of the program; here it only counts its calls.
            ws.services().provide<CreatNewCheck>([this] { ++newChecks; });
        });
    }
    bool clickEntry(const QString &name) { return clickMenuEntry(program->mainWindow(), action(name)); }
    // Raised by the service lambda, which captures the fixture; tests compare it before and after
    // a click to see whether a new check was requested.
    int newChecks = 0;
};

TEST_F(VerifyProgram, EntriesAreEnabledOnceTheWindowsAreThere)
{
    for (const char *name : {"mnuInfoMan_1", "mnuOperCombine_0", "mnuOperCombine_1", "mnuOperCombine_2", "mnuToolVerify_0",
                             "mnuToolVerify_1", "mnuToolVerify_2"})
        EXPECT_TRUE(action(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(VerifyProgram, CheckRecordsEntryAsksForANewCheck)
{
    QString caption;
    // The handler is set up before the menu click, because the click does not return until the
    // modal window has closed. Anything needed from the window is copied out inside the handler.
    whenModal<frmCheckMan>([&](frmCheckMan &w) {
        caption = w.windowTitle();
        // The answer is queued before the button is pressed, so that the question raised by the
        // click finds it waiting.
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(w.cmbButton[0], Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_1")));
    EXPECT_EQ(caption, QStringLiteral("盘库记录管理"));
    EXPECT_EQ(newChecks, 1);

    // Closed without a new check: nothing is started.
    whenModal<frmCheckMan>([](frmCheckMan &w) { QTest::mouseClick(w.cmbButton[3], Qt::LeftButton); });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_1")));
    // The count is still 1 from the first half, so closing through the other button added nothing.
    EXPECT_EQ(newChecks, 1);
}

TEST_F(VerifyProgram, MergeEntriesOpenTheirModes)
{
    const QStringList expected{QStringLiteral("合并货品编码"), QStringLiteral("合并客户信息"), QStringLiteral("合并雇员信息")};
    // The entry suffix and the expected caption share the index: mnuOperCombine_1 must open
    // 合并客户信息. The handler closes each window so the loop can go on.
    for (int i = 0; i < 3; ++i) {
        QString caption;
        whenModal<frmCheckMan>([&](frmCheckMan &w) {
            caption = w.windowTitle();
            QTest::mouseClick(w.cmbButton[3], Qt::LeftButton);
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOperCombine_%1").arg(i)));
        EXPECT_EQ(caption, expected[i]);
    }
}

TEST_F(VerifyProgram, VerifyEntriesSelectTheirTabs)
{
    // Menu entries and tabs are numbered differently: entry 1 opens tab 3 and entry 2 opens tab 4,
    // counted from 0.
    const int tabs[3] = {0, 3, 4};
    for (int i = 0; i < 3; ++i) {
        // No tab has index -1, so the comparison fails if the window never opened.
        int shown = -1;
        QString result;
        whenModal<frmVerify>([&](frmVerify &w) {
            shown = w.tbsVerify->currentIndex();
            QTest::mouseClick(w.cmdVerify, Qt::LeftButton);
            // Read after the check has run and before Cancel closes the window.
            result = w.lblLabel[1]->text();
            QTest::mouseClick(w.CancelButton, Qt::LeftButton);
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuToolVerify_%1").arg(i)));
        EXPECT_EQ(shown, tabs[i]);
        EXPECT_EQ(result, QStringLiteral("检查结果:异常项0项."));
    }
}

} // namespace
} // namespace kv::test

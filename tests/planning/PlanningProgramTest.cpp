// The windows reached from the running program: the main window's 购置计划管理 and 综合信息查询, and
// the entry window's reference menu (F4) with 库存参考 and 缺货清单.
#include "mainwin/ProgramFixture.h"
#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "entry/frmInOut.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "planning/frmPlans.h"
#include "planning/frmRefers.h"
#include "planning/frmShort.h"
#include "planning/ui/PlanningWindows.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace kv::test {

namespace {

// Starts the whole program on a new account set and reaches the planning windows by the main
// window's commands and the entry window's F4 menu. Each window is modal, so a test registers a
// whenModal handler before the click that opens it; the handler notes what it sees in local
// variables and closes the window, which lets the click return. The variables start with values
// the checks reject, so a window that never opens fails the test.
class PlanningProgram : public WorkspaceProgramFixture
{
protected:
    // The account set is made before the program starts, and the planning windows are registered
    // through the callback given to startProgram.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        ASSERT_TRUE(makeAccountSet());
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerPlanningWindows(ws); }));
    }
    Database &db() { return workspace->core.CurrentDB.get(); }
};

TEST_F(PlanningProgram, PlansCommandOpensThePlansWindow)
{
    ASSERT_TRUE(action(QStringLiteral("mnuInfoMan_6"))->isEnabled());
    bool shown = false;
    bool fixed = false;   // the user cannot stretch it
    whenModal<frmPlans>([&](frmPlans &w) {
        shown = w.windowTitle() == QStringLiteral("计划管理");
        // Equal minimum and maximum sizes leave no room for resizing, and the window must also
        // have that very size.
        fixed = w.minimumSize() == w.maximumSize() && w.size() == w.maximumSize();
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuInfoMan_6"));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(fixed);
}

TEST_F(PlanningProgram, ReferenceCommandOpensTheReferenceWindowOnItsFirstTab)
{
    ASSERT_TRUE(action(QStringLiteral("mnuToolRefers"))->isEnabled());
    int tab = -1;
    bool goodsMode = false;
    whenModal<frmRefers>([&](frmRefers &w) {
        tab = w.tbsRefers->currentIndex();
        goodsMode = w.lblTitle->text() == QStringLiteral("货品编码:");
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuToolRefers"));
    EXPECT_EQ(tab, 0);
    EXPECT_TRUE(goodsMode);
}

TEST_F(PlanningProgram, EntryWindowOpensStockReferenceWithF4AndTheShortageList)
{
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号) VALUES ('A1', '类', '名', '型')"));
    // Set before the entry window is built from the workspace's context.
    workspace->posting.EntryMode = 1;
    frmInOut entry(workspace->entryContext());
    entry.Load();
    entry.show();
    // The entry window has to be active for setFocus to give its box the keyboard focus.
    QApplication::setActiveWindow(&entry);
    entry.txtGoodInf[4]->setFocus();
    entry.txtGoodInf[4]->setText(QStringLiteral("A1"));

    QString goods;
    int tab = -1;
    bool goodsButton = true;
    whenModal<frmRefers>([&](frmRefers &w) {
        goods = w.sGoods;
        tab = w.tbsRefers->currentIndex();
        goodsButton = w.cmdGoods->isEnabled();
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    QTest::keyClick(entry.txtGoodInf[4], Qt::Key_F4);
    // The menu must be on screen before actionGeometry gives a usable place to click. Clicking
    // there, instead of triggering the action, also proves that the menu can be used with the
    // mouse.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(entry.mnuReference));
    QTest::mouseClick(entry.mnuReference, Qt::LeftButton, {}, entry.mnuReference->actionGeometry(entry.mnuStock).center());
    EXPECT_EQ(goods, QStringLiteral("A1"));
    EXPECT_EQ(tab, 1);
    EXPECT_FALSE(goodsButton);

    // This test adds A1 to the goods table but gives it no stock, so with 2 entered here the
    // shortage window is expected to list one line as soon as it opens.
    entry.txtGoodInf[1]->setText(QStringLiteral("2"));
    QString total;
    bool fixed = false;   // the user cannot stretch it
    whenModal<frmShort>([&](frmShort &w) {
        total = w.lblInfo[1]->text();
        fixed = w.minimumSize() == w.maximumSize() && w.size() == w.maximumSize();
        QTest::mouseClick(w.CancelButton, Qt::LeftButton);
    });
    // Choosing an entry closed the menu, so F4 is pressed again for the second one.
    QTest::keyClick(entry.txtGoodInf[4], Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(entry.mnuReference));
    QTest::mouseClick(entry.mnuReference, Qt::LeftButton, {}, entry.mnuReference->actionGeometry(entry.mnuShort).center());
    EXPECT_EQ(total, QStringLiteral("Total:1"));
    EXPECT_TRUE(fixed);
    // Looking things up from the entry window must not leave a plan entry behind in the account
    // set.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 系统信息表 WHERE Type = 'Plans'")).toInt(), 0);
    entry.close();
}

} // namespace

} // namespace kv::test

// The launchers of the entry window, the reference command's partner field, and the commands of the
// main window driven in the running program: the rights pass on the real menus, the view choice, the
// entry window opened in each mode, and the commands still waiting for their windows.
#include "mainwin/Launchers.h"
#include "entry/EntryLaunchers.h"
#include "entry/ui/EntryWindows.h"

#include "core/NewAccountSet.h"
#include "core/RegistrySettings.h"
#include "core/SysValues.h"
#include "core/SystemPasswords.h"
#include "core/WorkingSettings.h"
#include "entry/frmInOut.h"
#include "mainwin/PrivateControl.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "platform/ScriptedUserService.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"
#include "users/UsersState.h"
#include "users/frmLogin.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

TEST(MainwinLaunchers, EntryLaunchersAsTheMenuOrdersThem)
{
    struct Case
    {
        int index;
        int mode;
        bool endsSummary;
        int kind;
        const char *normal, *modify, *button;
    };
    const Case cases[] = {
        {0, 0, true, 0, "入库登记", "入库登记(修改)", ""},
        {1, 1, true, 1, "出库登记", "出库登记(修改)", ""},
        {2, 2, true, 2, "库内调拨", "库内调拨(修改)", ""},
        {3, 3, true, 3, "特殊处理", "特殊处理(修改)", "相关处理(&R)"},
        {4, 5, true, -1, "货品登记", "货品登记", ""},
        {5, 6, false, -1, "库存查询", "库存查询", "下一项(&N)"},
    };
    for (const Case &k : cases) {
        const EntryLauncher *l = entryLauncher(k.index);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->entryMode, k.mode);
        EXPECT_EQ(l->endsSummary, k.endsSummary);
        EXPECT_EQ(l->recordKind, k.kind);
        EXPECT_EQ(EntryCaption(*l, 0), QString::fromUtf8(k.normal));
        EXPECT_EQ(EntryCaption(*l, 1), QString::fromUtf8(k.modify));
        EXPECT_EQ(l->firstButton, QString::fromUtf8(k.button));
        EXPECT_EQ(l->reportsFailures, k.index == 3);
    }
    EXPECT_EQ(entryLauncher(6), nullptr);
    EXPECT_EQ(entryLauncher(-1), nullptr);
}

TEST(MainwinLaunchers, ReferencePartyFieldFollowsTheRecordKindAndOperMode)
{
    EXPECT_EQ(ReferPartyField(0, OperModeWordFor(0)), QStringLiteral("供货单位"));
    EXPECT_EQ(ReferPartyField(1, OperModeWordFor(0)), QStringLiteral("领料单位"));
    EXPECT_EQ(ReferPartyField(1, OperModeWordFor(1)), QStringLiteral("提货单位"));
    EXPECT_EQ(ReferPartyField(1, OperModeWordFor(2)), QStringLiteral("提货单位"));
    EXPECT_EQ(ReferPartyField(3, OperModeWordFor(0)), QStringLiteral("相关单位"));
    EXPECT_TRUE(ReferPartyField(2, OperModeWordFor(0)).isEmpty());
    EXPECT_TRUE(ReferPartyField(4, OperModeWordFor(0)).isEmpty());
}

namespace {

class MainwinCommandsWindow : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        hideDayTip();
        prepareAccountSet();
        program = std::make_unique<MainProgram>(ui, folder.path());
        commands = new MainCommands(*program, ui);
        fillLaunchers(program->workspace().services());
        registerEntryWindows(program->workspace(), [this](frmInOut &w) {
            shownCaptions << w.windowTitle();
            shownModes << int(commands->posting.EntryMode);
            firstButtons << w.cmdCommand.value(0)->text();
        });
        answerLogin();
        ASSERT_EQ(program->Main(), MainProgram::StartResult::Shown) << ui.lastMessage().toStdString();
    }
    void TearDown() override { closeProgram(program.get()); }
    QAction *action(const QString &name) { return program->menus()->action(name); }
    virtual void fillLaunchers(WindowServices &) {}
    virtual void prepareAccountSet() {}

    std::unique_ptr<MainProgram> program;
    MainCommands *commands = nullptr;
    QStringList shownCaptions;
    QList<int> shownModes;
    QStringList firstButtons;
};

} // namespace

TEST_F(MainwinCommandsWindow, RightsPassAtStartSetsCaptionMenusAndCancelWindow)
{
    frmMain *w = program->mainWindow();
    EXPECT_EQ(w->windowTitle(), MainWindowCaption(program->core.AppMode, program->core.CurrentDB->path()));
    EXPECT_TRUE(action("mnuDir_0")->isChecked());
    EXPECT_TRUE(action("mnuCheck_0")->isChecked());
    EXPECT_TRUE(action("mnuSubOperate_0")->isEnabled());
    EXPECT_TRUE(program->menus()->toolButton("In")->isEnabled());
    EXPECT_TRUE(action("mnuPrvMan")->isEnabled());
    EXPECT_EQ(action("mnuSubTotal_1")->text(), OperModeWordFor(program->settings.OperMode) + "单位汇总(&T)..");
    EXPECT_EQ(action("mnuSubFilter_0")->text(), QStringLiteral("过滤入库记录表(&R)"));
    EXPECT_EQ(w->lblTitle(0)->toolTip(), QStringLiteral("无过滤"));
    EXPECT_EQ(commands->CancelWindow, program->settings.ManTimeLimit);
    // Filters are off: nothing to cancel.
    EXPECT_FALSE(action("mnuRecover_2")->isEnabled());
    // Commands whose windows come later stay off, whatever the rights say.
    for (const QString &name : CommandsAwaitingWindows())
        EXPECT_FALSE(action(name)->isEnabled()) << name.toStdString();
    EXPECT_FALSE(action("mnuFileNew")->isEnabled());
    // An empty record view: cancel, modify and delete are off, without a message.
    EXPECT_FALSE(action("mnuCancel_0")->isEnabled());
}

TEST_F(MainwinCommandsWindow, RecordKindChoiceReloadsAndRenames)
{
    frmMain *w = program->mainWindow();
    program->view.RateEditMode = true;
    program->menus()->run("mnuDir_1");
    EXPECT_EQ(program->view.GoodDir, 1);
    EXPECT_FALSE(program->view.RateEditMode);
    EXPECT_TRUE(action("mnuDir_1")->isChecked());
    EXPECT_FALSE(action("mnuDir_0")->isChecked());
    EXPECT_EQ(action("mnuSubFilter_0")->text(), QStringLiteral("过滤出库记录表(&R)"));
    EXPECT_TRUE(action("mnuSubPrnTiny")->isVisible());
    EXPECT_TRUE(w->lblTitle(0)->text().contains(QStringLiteral("出库")));

    program->menus()->run("mnuDir_4");
    EXPECT_FALSE(action("mnuSubPrnBill")->isVisible());
    EXPECT_TRUE(action("mnuRateModi")->isVisible());
    EXPECT_FALSE(action("mnuCancel_0")->isEnabled());

    // The stock-view kind and its captions.
    program->menus()->run("mnuCheck_1");
    EXPECT_EQ(program->view.StockViewKind, 1);
    EXPECT_EQ(action("mnuPrintStore")->text(), QStringLiteral("打印入库序列表(&S)"));
    EXPECT_EQ(action("mnuSubModify_0")->text(), QStringLiteral("删除序列记录(&E)"));
    EXPECT_EQ(program->settings.CheckID, -1);
}

TEST_F(MainwinCommandsWindow, FilterRemovalReloadsAndRepassesRights)
{
    frmMain *w = program->mainWindow();
    program->view.ViewFilter[1] = QStringLiteral("1=1");
    commands->PrivateControl(false);
    EXPECT_TRUE(action("mnuRecover_1")->isEnabled());
    EXPECT_TRUE(action("mnuRecover_2")->isEnabled());
    EXPECT_FALSE(action("mnuRecover_0")->isEnabled());
    EXPECT_EQ(w->lblTitle(1)->toolTip(), QStringLiteral("过滤:1=1"));
    program->menus()->run("mnuRecover_2");
    EXPECT_TRUE(program->view.ViewFilter[1].isEmpty());
    EXPECT_FALSE(action("mnuRecover_2")->isEnabled());
    EXPECT_EQ(w->lblTitle(1)->toolTip(), QStringLiteral("无过滤"));
}

// A filter is shown in its title's tooltip as written, also one that looks like markup (型号<a ...),
// which the tooltip would otherwise take for formatting and show without its brackets.
TEST_F(MainwinCommandsWindow, AFilterThatLooksLikeMarkupShowsInTheTooltipAsWritten)
{
    frmMain *w = program->mainWindow();
    const auto shownTip = [](const QLabel *title) {
        const QString tip = title->toolTip();
        return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
    };
    for (const QString &filter : {QStringLiteral("型号<a OR 型号>z"), QStringLiteral("名称 Like '*<b>*'"),
                                  QStringLiteral("单价<10 AND 单价>5")}) {
        SCOPED_TRACE(filter.toStdString());
        program->view.ViewFilter[0] = filter;
        commands->PrivateControl(false);
        EXPECT_EQ(shownTip(w->lblTitle(0)), QStringLiteral("过滤:") + filter);
    }
}

TEST_F(MainwinCommandsWindow, EntryLaunchersOpenTheWindowInItsMode)
{
    // Summary mode on: a document entry ends it and shows the document's kind.
    program->mainWindow()->mnuSubSum_Click(0);
    ASSERT_EQ(program->view.SummaryMode, 1);
    EXPECT_EQ(commands->posting.SummaryMode, 1);
    program->menus()->run("mnuSubOperate_1");
    EXPECT_EQ(program->view.SummaryMode, 0);
    EXPECT_EQ(program->view.GoodDir, 1);
    ASSERT_EQ(shownCaptions.size(), 1);
    EXPECT_EQ(shownCaptions.last(), QStringLiteral("出库登记"));
    EXPECT_EQ(shownModes.last(), 1);

    // The stock query leaves summary mode and the record kind alone.
    program->mainWindow()->mnuSubSum_Click(1);
    program->menus()->tbToolBar_ButtonClick("Find");
    EXPECT_EQ(program->view.SummaryMode, 2);
    EXPECT_EQ(program->view.GoodDir, 1);
    EXPECT_EQ(shownCaptions.last(), QStringLiteral("库存查询"));
    EXPECT_EQ(shownModes.last(), 6);
    EXPECT_EQ(firstButtons.last(), QStringLiteral("下一项(&N)"));

    // Processing, from the modify command: the caption says so, and the first button is 相关处理.
    commands->posting.ModifyMode = 1;
    program->menus()->run("mnuSubOperate_3");
    commands->posting.ModifyMode = 0;
    EXPECT_EQ(shownCaptions.last(), QStringLiteral("特殊处理(修改)"));
    EXPECT_EQ(firstButtons.last(), QStringLiteral("相关处理(&R)"));
    EXPECT_EQ(program->view.GoodDir, 3);

    // Goods registration from the toolbar never changes the record kind.
    program->menus()->tbToolBar_ButtonClick("Creat");
    EXPECT_EQ(shownCaptions.last(), QStringLiteral("货品登记"));
    EXPECT_EQ(shownModes.last(), 5);
    EXPECT_EQ(program->view.GoodDir, 3);

    // An index past the menu does nothing.
    const int before = shownCaptions.size();
    commands->mnuSubOperate_Click(5);
    EXPECT_EQ(shownCaptions.size(), before);
}

TEST_F(MainwinCommandsWindow, GoodsRegistrationEndsSummaryAndOnlyDocumentsSayModified)
{
    // Goods registration ends summary mode too, but keeps the record kind.
    program->menus()->run("mnuDir_2");
    program->mainWindow()->mnuSubSum_Click(2);
    ASSERT_EQ(program->view.SummaryMode, 3);
    commands->posting.ModifyMode = 1;
    commands->StoreInit();
    EXPECT_EQ(program->view.SummaryMode, 0);
    EXPECT_EQ(program->view.GoodDir, 2);
    ASSERT_EQ(shownCaptions.size(), 1);
    EXPECT_EQ(shownCaptions.last(), QStringLiteral("货品登记"));
    EXPECT_EQ(shownModes.last(), 5);

    commands->OpenStockQuery();
    EXPECT_EQ(shownCaptions.last(), QStringLiteral("库存查询"));

    // The four documents carry "(修改)" from the modify command, the first button untouched.
    const struct { std::function<void()> open; const char *caption; int mode; } documents[] = {
        {[this] { commands->OpenInEntry(); }, "入库登记(修改)", 0},
        {[this] { commands->OpenOutEntry(); }, "出库登记(修改)", 1},
        {[this] { commands->OpenTransferEntry(); }, "库内调拨(修改)", 2},
    };
    for (const auto &d : documents) {
        d.open();
        EXPECT_EQ(shownCaptions.last(), QString::fromUtf8(d.caption));
        EXPECT_EQ(shownModes.last(), d.mode);
        EXPECT_EQ(program->view.GoodDir, d.mode);
        EXPECT_NE(firstButtons.last(), QStringLiteral("相关处理(&R)"));
    }
    commands->posting.ModifyMode = 0;
    commands->OpenTransferEntry();
    EXPECT_EQ(shownCaptions.last(), QStringLiteral("库内调拨"));
    // EntryMode keeps the last launcher's mode.
    EXPECT_EQ(int(commands->posting.EntryMode), 2);
}

TEST_F(MainwinCommandsWindow, HandlersAskForTheRightAgain)
{
    // The entry is still enabled from the last pass; the handler asks for itself and refuses entries
    // while stock records are being edited.
    ASSERT_TRUE(action("mnuSubOperate_0")->isEnabled());
    program->view.StockEditMode = true;
    program->menus()->run("mnuSubOperate_0");
    EXPECT_TRUE(shownCaptions.isEmpty());
    program->view.StockEditMode = false;
}

namespace {

// The same program with some windows of later parts standing in as recorders.
class MainwinCommandsWithWindows : public MainwinCommandsWindow
{
protected:
    void fillLaunchers(WindowServices &l) override
    {
        l.provide<ShowRefers>([this](const QVariant &goods, const QVariant &party, const QString &disabled, bool byName,
                              int info, int tab) {
            calls << QStringLiteral("ShowRefers(%1,%2,%3,%4,%5,%6)")
                         .arg(goods.toString(), party.toString(), disabled)
                         .arg(byName)
                         .arg(info)
                         .arg(tab);
        });
        l.provide<ShowCusEmp>([this](int id, bool customers, bool allTab) {
            calls << QStringLiteral("ShowCusEmp(%1,%2,%3)").arg(id).arg(customers).arg(allTab);
            return 1;
        });
        l.provide<ShowTotals>([this] { calls << QStringLiteral("ShowTotals(%1)").arg(program->view.GoodDir); });
        l.provide<ShowOptions>([this] {
            calls << QStringLiteral("ShowOptions");
            program->settings.OperMode = newOperMode;
        });
    }

    QStringList calls;
    int newOperMode = 0;
};

} // namespace

TEST_F(MainwinCommandsWithWindows, CommandsOfPresentWindowsAreEnabledAndPassTheirContext)
{
    EXPECT_TRUE(action("mnuToolRefers")->isEnabled());
    EXPECT_TRUE(action("mnuInfoMan_2")->isEnabled());
    EXPECT_TRUE(action("mnuInfoMan_3")->isEnabled());
    EXPECT_FALSE(action("mnuInfoMan_0")->isEnabled());   // no goods window yet

    // The reference command on an empty view hands over an empty goods code and partner.
    program->menus()->run("mnuToolRefers");
    program->menus()->run("mnuInfoMan_2");
    program->menus()->run("mnuInfoMan_3");
    program->menus()->run("mnuTotal");
    EXPECT_EQ(calls, QStringList({"ShowRefers(,,,1,0,0)", "ShowCusEmp(0,1,0)", "ShowCusEmp(0,0,0)", "ShowTotals(4)"}));
    EXPECT_TRUE(action("mnuDir_4")->isChecked());
}

TEST_F(MainwinCommandsWithWindows, ReferenceFromTheStockViewTakesThePartnerFieldOfTheRecordKind)
{
    Database &db = program->core.CurrentDB.get();
    db.exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位) VALUES (1, 'A01', '五金', '螺丝', 'M3', '个')"));
    db.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '仓一', 100)"));
    program->view.ViewTab = 1;   // only the stock view: it is the current grid
    frmMain *w = program->mainWindow();
    w->views().LoadStockView(program->view.SortColumn[1]);
    ASSERT_TRUE(w->Data(1)->hasCurrentRow());

    // The stock view has no 供货单位: the partner stays empty, the goods code is passed.
    program->menus()->run("mnuToolRefers");
    // The transfer view names no partner field at all.
    program->menus()->run("mnuDir_2");
    program->menus()->run("mnuToolRefers");
    EXPECT_EQ(calls, QStringList({"ShowRefers(A01,,,1,0,0)", "ShowRefers(A01,,,1,0,0)"}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(MainwinCommandsWithWindows, OptionsRenameTheOutPartySummaryForEveryOperMode)
{
    for (int mode : {2, 0, 1, 0}) {
        newOperMode = mode;
        program->menus()->run("mnuOption");
        EXPECT_EQ(action("mnuSubTotal_1")->text(), OperModeWordFor(mode) + QStringLiteral("单位汇总(&T)..")) << mode;
    }
}

namespace {

// An account set opened while a stock check runs on it.
class MainwinCommandsDuringCheck : public MainwinCommandsWindow
{
protected:
    void prepareAccountSet() override
    {
        ScriptedUserService quiet;
        auto db = CreateAccountSet(folder.filePath(QStringLiteral("storage.dat")), AccountSetPassword());
        ASSERT_TRUE(db);
        SetSysValue(QStringLiteral("CheckMode"), QStringLiteral("6"), *db, quiet);
    }
};

} // namespace

TEST_F(MainwinCommandsDuringCheck, FirstPassSeesTheRunningCheck)
{
    EXPECT_EQ(program->view.StockViewKind, 6);
    EXPECT_TRUE(program->view.StockEditMode);   // the senior administrator may maintain it
    EXPECT_FALSE(action("mnuCheck_0")->isEnabled());
    EXPECT_TRUE(action("mnuCheck_2")->isChecked());
    EXPECT_EQ(action("mnuSubModify_2")->text(), QStringLiteral("结束盘库登记(&L)"));
    EXPECT_TRUE(action("mnuSubModify_3")->isVisible());
    EXPECT_FALSE(action("mnuSubOperate_0")->isEnabled());
    EXPECT_FALSE(action("mnuChangeUser")->isEnabled());
    // The handler refuses the entry too, whatever the menu says.
    action("mnuSubOperate_0")->setEnabled(true);
    program->menus()->run("mnuSubOperate_0");
    EXPECT_TRUE(shownCaptions.isEmpty());
}

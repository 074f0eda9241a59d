// The rights pass as a plan: caption, view choice, captions and visibility that follow the views,
// filter tooltips, add-in items and the cancel window.
#include "core/WorkingSettings.h"
#include "mainwin/MainViewState.h"
#include "mainwin/PrivateControl.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Grants whatever is asked, so tests that are not about rights see the effect of the view state
// alone. Tests of missing rights pass their own function to run().
RightTest allRights()
{
    return [](int, int) { return true; };
}

// Holds the two inputs of a planning pass with their defaults; a test changes only the fields it
// is about. The same object can be run again after a change.
struct Pass
{
    MainViewState state;
    PrivateControlInput in;

    // PlanPrivateControl() may also change state, for instance by ending a tax-rate edit or
    // choosing another kind. Tests read p.state after the run for that reason, and a second run
    // starts from what the first one left.
    PrivateControlPlan run(const RightTest &has = allRights()) { return PlanPrivateControl(state, in, has); }
};

// FinalValues() reduces the settings to one value per control, so the tests check the outcome and
// not the steps that led to it. A control without a caption setting gives an empty string.
QString captionOf(const PrivateControlPlan &p, const QString &control)
{
    return FinalValues(p.settings, CommandSetting::Caption).value(control).toString();
}
// Returns the QVariant and not a bool, because an invalid one means that the plan does not touch
// the control. toBool() turns that into false, so use isValid() where "left alone" and "hidden"
// must be told apart.
QVariant visibleOf(const PrivateControlPlan &p, const QString &control)
{
    return FinalValues(p.settings, CommandSetting::Visible).value(control);
}
// As with visibleOf(), an invalid result means that the plan leaves the check mark as it is.
QVariant checkedOf(const PrivateControlPlan &p, const QString &control)
{
    return FinalValues(p.settings, CommandSetting::Checked).value(control);
}

} // namespace

// The first argument chooses the wording, 0 for local and 1 for shared use. A path is added after
// two spaces and in quotes, and an empty path adds nothing, not even the quotes.
TEST(MainwinPrivateControl, CaptionOfTheWindow)
{
    EXPECT_EQ(MainWindowCaption(0, {}), QStringLiteral("Varnolt1.3.6 Beta—[本地应用方式]"));
    EXPECT_EQ(MainWindowCaption(1, {}), QStringLiteral("Varnolt1.3.6 Beta—[网络共享方式]"));
    EXPECT_EQ(MainWindowCaption(0, "/data/kc/storage.dat"),
              QStringLiteral("Varnolt1.3.6 Beta—[本地应用方式]  \"/data/kc/storage.dat\""));
    // This path has 53 characters, more than the 36 allowed between the quotes, so it has to be
    // shortened. The path of 20 characters above appears in full.
    const QString longPath = "/home/someone/accounts/branch-office/2026/storage.dat";
    const QString caption = MainWindowCaption(0, longPath);
    // Section 1 between the quote marks is the path alone, without the title before it.
    const QString shown = caption.section(u'"', 1, 1);
    EXPECT_LE(shown.size(), 36);
    // Shortening must keep the end of the path, because the folder and file name there tell one
    // account from another.
    EXPECT_TRUE(shown.endsWith("2026/storage.dat")) << shown.toStdString();

    // Only a pass with enhanced set plans a window caption. The optional stays empty in a light
    // pass, which means that the present title is kept.
    Pass light;
    EXPECT_FALSE(light.run().caption.has_value());
    Pass full;
    full.in.enhanced = true;
    EXPECT_EQ(*full.run().caption, MainWindowCaption(0, {}));
}

// Goes through the five record kinds. Kind 4, the profit view, is the exception: it shows the
// tax-rate commands and hides the bill printing and the form totals, which the other four do the
// other way round.
TEST(MainwinPrivateControl, RecordViewCaptionsAndCommandsFollowTheKind)
{
    struct Case
    {
        int kind;
        // bill and bills are captions, while bills_ below says whether the bill commands are
        // visible.
        const char *filter, *recover, *bill, *bills;
        bool tabSum, rate, bills_, tiny;
    };
    const Case cases[] = {
        {0, "过滤入库记录表(&R)", "撤消入库过滤(&R)", "打印入库清单(&T)", "打印入库单据(&S)", true, false, true, false},
        {1, "过滤出库记录表(&R)", "撤消出库过滤(&R)", "打印出库清单(&T)", "打印出库单据(&S)", true, false, true, true},
        {2, "过滤调拨记录表(&R)", "撤消调拨过滤(&R)", "打印调拨清单(&T)", "打印调拨单据(&S)", true, false, true, false},
        {3, "过滤处理记录表(&R)", "撤消处理过滤", "打印处理清单(&T)", "打印处理单据(&S)", true, false, true, false},
        {4, "过滤利润核算表(&R)", "撤消核算过滤(&R)", "打印利润清单(&T)", "打印利润单据(&S)", false, true, false, false},
    };
    for (const Case &k : cases) {
        Pass p;
        p.state.GoodDir = k.kind;
        // Switched on for all five kinds, so that the pass has something to end. With kind 2 it
        // comes back false, the grid is locked and the caption returns to the one that starts an
        // edit; with kind 4 everything stays in edit mode.
        p.state.RateEditMode = true;
        const PrivateControlPlan plan = p.run();
        EXPECT_EQ(captionOf(plan, "mnuSubFilter_0"), QString::fromUtf8(k.filter)) << k.kind;
        EXPECT_EQ(captionOf(plan, "mnuRecover_0"), QString::fromUtf8(k.recover)) << k.kind;
        EXPECT_EQ(captionOf(plan, "mnuSubPrnBill"), QString::fromUtf8(k.bill)) << k.kind;
        EXPECT_EQ(captionOf(plan, "mnuSubPrnBills"), QString::fromUtf8(k.bills)) << k.kind;
        EXPECT_EQ(visibleOf(plan, "mnuToolTabSum").toBool(), k.tabSum) << k.kind;
        EXPECT_EQ(visibleOf(plan, "mnuRateModi").toBool(), k.rate) << k.kind;
        EXPECT_EQ(visibleOf(plan, "mnuRateOffset").toBool(), k.rate) << k.kind;
        for (const char *c : {"mnuSubPrnBill", "mnuSubPrnBills", "mnuFileSplitter0"})
            EXPECT_EQ(visibleOf(plan, c).toBool(), k.bills_) << k.kind;
        for (const char *c : {"mnuSubPrnTiny", "mnuFileSplitter1"})
            EXPECT_EQ(visibleOf(plan, c).toBool(), k.tiny) << k.kind;
        // Leaving the profit view ends a tax-rate edit.
        EXPECT_EQ(p.state.RateEditMode, k.kind == 4) << k.kind;
        EXPECT_EQ(plan.recordGridEditable, k.kind == 4);
        EXPECT_EQ(captionOf(plan, "mnuRateModi"), k.kind == 4 ? QStringLiteral("结束税率修改(&G)") : QStringLiteral("修改记录税率(&G)"));
    }
}

// Covers stock kinds 0 to 3 with the edit mode off and on, and a running check, kind 6, with it
// on. The edit mode changes the caption of mnuSubModify_1 from starting an edit to ending it.
TEST(MainwinPrivateControl, StockViewCaptionsAndCommandsFollowTheKindAndEditMode)
{
    struct Case
    {
        int kind;
        bool editMode;
        // del and mod are the visibility of mnuSubModify_0 and _1, and c0 to c2 the captions of _0
        // to _2. fill covers _3 and _4, gain covers _5 to _7.
        bool del, mod;
        const char *print, *filter, *recover, *c0, *c1, *c2;
        bool fill, gain;
    };
    // fill is true only for kind 6 and gain only for kind 3 in edit mode. Kind 6 shares its
    // captions with kind 2 in edit mode except for c2, which then offers to end the check; c1 is
    // set although its command is hidden.
    const Case cases[] = {
        {0, false, true, true, "打印库存报表(&S)", "过滤库存数量表(&S)", "撤消库存过滤(&S)", "删除库存记录(&E)", "修改库存记录(&S)", "新建盘库登记(&L)", false, false},
        {1, false, true, true, "打印入库序列表(&S)", "过滤入库序列表(&S)", "撤消入库序列过滤(&S)", "删除序列记录(&E)", "修改序列记录(&S)", "新建盘库登记(&L)", false, false},
        {2, false, false, true, "打印盘库报表(&S)", "过滤盘库记录表(&S)", "撤消盘库记录过滤(&S)", "删除库存记录(&E)", "修改盘库记录(&S)", "新建盘库登记(&L)", false, false},
        {3, false, false, true, "打印盘库盈亏报表(&S)", "过滤盘库盈亏表(&S)", "撤消盈亏记录过滤(&S)", "删除盈亏记录(&E)", "修改盈亏记录(&S)", "新建盘库登记(&L)", false, false},
        {0, true, true, true, "打印库存报表(&S)", "过滤库存数量表(&S)", "撤消库存过滤(&S)", "删除库存记录(&E)", "结束库存修改(&S)", "新建盘库登记(&L)", false, false},
        {1, true, true, true, "打印入库序列表(&S)", "过滤入库序列表(&S)", "撤消入库序列过滤(&S)", "删除序列记录(&E)", "结束序列修改(&S)", "新建盘库登记(&L)", false, false},
        {2, true, false, true, "打印盘库报表(&S)", "过滤盘库记录表(&S)", "撤消盘库记录过滤(&S)", "删除库存记录(&E)", "结束盘库修改(&S)", "新建盘库登记(&L)", false, false},
        {3, true, false, true, "打印盘库盈亏报表(&S)", "过滤盘库盈亏表(&S)", "撤消盈亏记录过滤(&S)", "删除盈亏记录(&E)", "结束盈亏修改(&S)", "新建盘库登记(&L)", false, true},
        {6, true, false, false, "打印盘库报表(&S)", "过滤盘库记录表(&S)", "撤消盘库记录过滤(&S)", "删除库存记录(&E)", "结束盘库修改(&S)", "结束盘库登记(&L)", true, false},
    };
    for (const Case &k : cases) {
        Pass p;
        p.state.StockViewKind = k.kind;
        p.state.StockEditMode = k.editMode;
        const PrivateControlPlan plan = p.run();
        const std::string at = std::to_string(k.kind) + (k.editMode ? " on" : " off");
        EXPECT_EQ(visibleOf(plan, "mnuSubModify_0").toBool(), k.del) << at;
        EXPECT_EQ(visibleOf(plan, "mnuSubModify_1").toBool(), k.mod) << at;
        EXPECT_EQ(captionOf(plan, "mnuPrintStore"), QString::fromUtf8(k.print)) << at;
        EXPECT_EQ(captionOf(plan, "mnuSubFilter_1"), QString::fromUtf8(k.filter)) << at;
        EXPECT_EQ(captionOf(plan, "mnuRecover_1"), QString::fromUtf8(k.recover)) << at;
        EXPECT_EQ(captionOf(plan, "mnuSubModify_0"), QString::fromUtf8(k.c0)) << at;
        EXPECT_EQ(captionOf(plan, "mnuSubModify_1"), QString::fromUtf8(k.c1)) << at;
        EXPECT_EQ(captionOf(plan, "mnuSubModify_2"), QString::fromUtf8(k.c2)) << at;
        for (const char *c : {"mnuSubModify_3", "mnuSubModify_4"})
            EXPECT_EQ(visibleOf(plan, c).toBool(), k.fill) << at << c;
        for (const char *c : {"mnuSubModify_5", "mnuSubModify_6", "mnuSubModify_7"})
            EXPECT_EQ(visibleOf(plan, c).toBool(), k.gain) << at << c;
        // Compared with a filled optional, so the plan has to state the value in both modes;
        // leaving it out would fail even where the grid is to be locked.
        EXPECT_EQ(plan.stockGridEditable, std::optional<bool>(k.editMode)) << at;
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(checkedOf(plan, QStringLiteral("mnuCheck_%1").arg(i)).isValid()) << "light pass";
    }

    // A running check with the edit mode off leaves the captions as they were.
    Pass off;
    off.state.StockViewKind = 6;
    const PrivateControlPlan plan = off.run();
    EXPECT_TRUE(captionOf(plan, "mnuSubModify_1").isEmpty());
    EXPECT_FALSE(visibleOf(plan, "mnuSubModify_3").toBool());
}

// Level 0 means no summary, and level n checks mnuSubSum_(n-1): level 2 checks mnuSubSum_1 and
// clears the other two.
TEST(MainwinPrivateControl, SummaryChecksAndHides)
{
    for (int level = 0; level <= 3; ++level) {
        Pass p;
        // Kind 1 is the only one that shows all six commands listed below, so at level 0 all are
        // visible, and at levels 1 to 3 their absence is due to the summary alone.
        p.state.GoodDir = 1;
        p.state.SummaryMode = level;
        const PrivateControlPlan plan = p.run();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(checkedOf(plan, QStringLiteral("mnuSubSum_%1").arg(i)).toBool(), level == i + 1) << level;
        // isValid() and not toBool(): in a summary the plan has no setting at all for mnuNoneSum.
        EXPECT_EQ(checkedOf(plan, "mnuNoneSum").isValid(), level == 0);
        for (const char *c : {"mnuToolTabSum", "mnuSubPrnBill", "mnuSubPrnBills", "mnuFileSplitter0", "mnuSubPrnTiny",
                              "mnuFileSplitter1"})
            EXPECT_EQ(visibleOf(plan, c).toBool(), level == 0) << level << c;
    }
}

// The filter text is shown unchanged behind a fixed prefix. Only the first filter is set, so the
// second label shows the wording for no filter and the two cannot have been swapped.
TEST(MainwinPrivateControl, FilterTooltips)
{
    Pass p;
    p.state.ViewFilter[0] = "类别='A'";
    const PrivateControlPlan plan = p.run();
    const QMap<QString, QVariant> tips = FinalValues(plan.settings, CommandSetting::ToolTip);
    EXPECT_EQ(tips.value("lblTitle_0").toString(), QStringLiteral("过滤:类别='A'"));
    EXPECT_EQ(tips.value("lblTitle_1").toString(), QStringLiteral("无过滤"));
}

// An add-in carries a bit mask of the views it suits, and one match on either side is enough. In 8
// | 512, the 8 (1 << 3) matches record kind 3 and the 512 matches stock kind 3.
TEST(MainwinPrivateControl, AddInItemsFollowTheirViews)
{
    EXPECT_TRUE(AddInSuits(8 | 512, 3, 0));
    EXPECT_TRUE(AddInSuits(8 | 512, 0, 3));
    EXPECT_FALSE(AddInSuits(8 | 512, 0, 0));
    EXPECT_FALSE(AddInSuits(8 | 512, 0, 6));   // a running check matches no stock bit
    EXPECT_FALSE(AddInSuits(32, 0, 0));

    Pass p;
    // The list starts at member 1, because mnuToolAddIn_0 is the template: the first mask governs
    // mnuToolAddIn_1 and the second mnuToolAddIn_2. With record kind 3 only the first one matches.
    p.in.addInViews = {8 | 512, 1};
    p.state.GoodDir = 3;
    PrivateControlPlan plan = p.run();
    EXPECT_TRUE(visibleOf(plan, "mnuToolAddIn_1").toBool());
    EXPECT_FALSE(visibleOf(plan, "mnuToolAddIn_2").toBool());
    EXPECT_TRUE(visibleOf(plan, "mnuToolsBar0").toBool());

    // Record kind 2 matches neither mask, so both the item and the separator that closes the group
    // must go; a visible separator would stand there without entries.
    p.state.GoodDir = 2;
    plan = p.run();
    EXPECT_FALSE(visibleOf(plan, "mnuToolAddIn_1").toBool());
    EXPECT_FALSE(visibleOf(plan, "mnuToolsBar0").toBool());

    Pass none;
    EXPECT_FALSE(visibleOf(none.run(), "mnuToolsBar0").toBool());
}

// A full pass may replace the chosen kinds. The state starts with kinds 4 and 2 so that the move
// to 0, the answer of both suit functions, can be seen.
TEST(MainwinPrivateControl, FullPassChoosesViewableKindsAndLayouts)
{
    Pass p;
    p.in.enhanced = true;
    p.state.GoodDir = 4;
    p.state.StockViewKind = 2;
    p.state.ViewTab = 2;
    p.in.suitLeft = [](int) { return 0; };
    p.in.suitRight = [](int) { return 0; };
    p.in.hideRight = true;
    const RightTest none = [](int, int) { return false; };
    PrivateControlPlan plan = p.run(none);
    EXPECT_EQ(p.state.GoodDir, 0);
    EXPECT_EQ(p.state.StockViewKind, 0);
    EXPECT_TRUE(plan.showRecordGridOnly);
    // The entry of the chosen kind is checked although, without rights, it is disabled like the
    // other four.
    EXPECT_TRUE(checkedOf(plan, "mnuDir_0").toBool());
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(FinalValues(plan.settings, CommandSetting::Enabled).value(QStringLiteral("mnuDir_%1").arg(i)).toBool());
    const QMap<QString, QVariant> enabled = FinalValues(plan.settings, CommandSetting::Enabled);
    // With the stock side hidden, the record grid alone is the only layout left to choose.
    EXPECT_TRUE(enabled.value("mnuViewTab_0").toBool());
    EXPECT_FALSE(enabled.value("mnuViewTab_1").toBool());
    EXPECT_FALSE(enabled.value("mnuViewTab_2").toBool());

    // A running check keeps its kind; 当前盘库记录 stays checked.
    Pass check;
    check.in.enhanced = true;
    check.state.StockViewKind = 6;
    // suitRight offers kind 0, and the running check must ignore it. There is no entry for kind 6
    // of its own, so mnuCheck_2 carries the mark.
    check.in.suitRight = [](int) { return 0; };
    plan = check.run();
    EXPECT_EQ(check.state.StockViewKind, 6);
    EXPECT_TRUE(checkedOf(plan, "mnuCheck_2").toBool());
    EXPECT_FALSE(checkedOf(plan, "mnuCheck_0").toBool());
    EXPECT_FALSE(plan.showRecordGridOnly);
    EXPECT_TRUE(checkedOf(plan, "mnuViewTab_2").toBool());
}

// OperModeWordFor() supplies the first word of the caption: mode 0 has its own, while modes 1 and
// 2 share one. The full pass is needed, since a light pass does not set this caption.
TEST(MainwinPrivateControl, OutPartyWordFollowsEveryOperMode)
{
    const char *const expected[] = {"领料单位汇总(&T)..", "提货单位汇总(&T)..", "提货单位汇总(&T).."};
    for (int mode = 0; mode <= 2; ++mode) {
        Pass p;
        p.in.enhanced = true;
        p.in.OperModeWord = OperModeWordFor(mode);
        EXPECT_EQ(captionOf(p.run(), "mnuSubTotal_1"), QString::fromUtf8(expected[mode])) << mode;
    }
}

// The neighbouring ids 13 and 14 mark the change between the two limits: 13 still gets
// ManTimeLimit, 120, and 14 gets OperTimeLimit, 10. Both kinds of pass must give this result.
TEST(MainwinPrivateControl, CancelWindowOnEveryPass)
{
    for (bool full : {false, true}) {
        Pass p;
        p.in.enhanced = full;
        p.in.ManTimeLimit = 120;
        p.in.OperTimeLimit = 10;
        p.in.userID = 13;
        EXPECT_EQ(p.run().CancelWindow, 120);
        p.in.userID = 14;
        EXPECT_EQ(p.run().CancelWindow, 10);
    }
}

// The inputs are chosen so that a full pass would act on them: no rights, other kinds on offer, a
// hidden stock side and a different word. With enhanced left alone none of it may take effect.
TEST(MainwinPrivateControl, LightPassLeavesCaptionViewChoiceAndLayoutsAlone)
{
    Pass p;
    p.state.GoodDir = 4;
    p.state.StockViewKind = 3;
    p.state.ViewTab = 2;
    p.in.OperModeWord = QStringLiteral("提货");
    p.in.hideRight = true;
    p.in.suitLeft = [](int) { return 0; };
    p.in.suitRight = [](int) { return 0; };
    const PrivateControlPlan plan = p.run([](int, int) { return false; });
    EXPECT_FALSE(plan.caption.has_value());
    EXPECT_FALSE(plan.showRecordGridOnly);
    EXPECT_EQ(p.state.GoodDir, 4);
    EXPECT_EQ(p.state.StockViewKind, 3);
    EXPECT_FALSE(FinalValues(plan.settings, CommandSetting::Caption).contains("mnuSubTotal_1"));
    // Looks through the raw settings and not the final values, so a setting that a later step
    // overrides would be found as well.
    for (const CommandSetting &s : plan.settings) {
        EXPECT_FALSE(s.control.startsWith("mnuDir_")) << s.control.toStdString();
        EXPECT_FALSE(s.control.startsWith("mnuViewTab_")) << s.control.toStdString();
        EXPECT_FALSE(s.property == CommandSetting::Checked && s.control.startsWith("mnuCheck_"))
            << s.control.toStdString();
        // Steps are numbered, and a light pass contains only those from 8 on. A new step that
        // belongs to the full pass alone needs a lower number.
        EXPECT_GE(s.step, 8) << s.control.toStdString();
    }
}

TEST(MainwinPrivateControl, GridLayoutsFollowTheStockViewRights)
{
    // Without stock-view rights and with the record grid alone already shown, the layout stays and
    // its check marks are not touched.
    Pass alone;
    alone.in.enhanced = true;
    alone.in.hideRight = true;
    // The record grid is already alone, so no switch is asked for. In the full-pass test above,
    // ViewTab is 2 under the same hideRight, and there the switch is requested.
    alone.state.ViewTab = 0;
    PrivateControlPlan plan = alone.run();
    EXPECT_FALSE(plan.showRecordGridOnly);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(checkedOf(plan, QStringLiteral("mnuViewTab_%1").arg(i)).isValid()) << i;

    // With them, all three layouts are on and the current one is checked.
    for (int tab = 0; tab <= 2; ++tab) {
        Pass p;
        p.in.enhanced = true;
        p.state.ViewTab = tab;
        plan = p.run();
        const QMap<QString, QVariant> enabled = FinalValues(plan.settings, CommandSetting::Enabled);
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("mnuViewTab_%1").arg(i);
            EXPECT_TRUE(enabled.value(name).toBool()) << tab << i;
            EXPECT_EQ(checkedOf(plan, name).toBool(), i == tab) << tab << i;
        }
        EXPECT_FALSE(plan.showRecordGridOnly);
    }
}

// Kinds 7 and 5 have no row in the tables. Steps that depend on a kind then plan nothing, and the
// controls keep what they had, while steps that depend only on the edit modes still run.
TEST(MainwinPrivateControl, KindsOutsideTheTablesChangeNothingOfTheirSteps)
{
    Pass p;
    p.state.GoodDir = 7;
    p.state.StockViewKind = 5;
    p.state.RateEditMode = true;
    p.state.StockEditMode = true;
    PrivateControlPlan plan = p.run();
    // The edit survives here because only a known kind other than 4 ends it.
    EXPECT_TRUE(p.state.RateEditMode);
    EXPECT_EQ(captionOf(plan, "mnuRateModi"), QStringLiteral("结束税率修改(&G)"));
    EXPECT_TRUE(plan.recordGridEditable);
    const QMap<QString, QVariant> captions = FinalValues(plan.settings, CommandSetting::Caption);
    const QMap<QString, QVariant> visible = FinalValues(plan.settings, CommandSetting::Visible);
    // Tested with contains(), since captionOf() would give the same empty string for a caption
    // that was set to nothing.
    for (const char *c : {"mnuSubFilter_0", "mnuRecover_0", "mnuSubPrnBill", "mnuSubPrnBills", "mnuPrintStore",
                          "mnuSubFilter_1", "mnuRecover_1", "mnuSubModify_0", "mnuSubModify_1", "mnuSubModify_2"})
        EXPECT_FALSE(captions.contains(c)) << c;
    for (int i = 0; i <= 7; ++i)
        EXPECT_FALSE(visible.contains(QStringLiteral("mnuSubModify_%1").arg(i))) << i;
    EXPECT_EQ(plan.stockGridEditable, std::optional<bool>(true));

    // With the edit mode off the five check commands are hidden whatever the kind.
    p.state.StockEditMode = false;
    plan = p.run();
    for (int i = 3; i <= 7; ++i)
        EXPECT_FALSE(visibleOf(plan, QStringLiteral("mnuSubModify_%1").arg(i)).toBool()) << i;
    EXPECT_FALSE(FinalValues(plan.settings, CommandSetting::Caption).contains("mnuSubModify_1"));
}

// Two steps meet here: the profit view shows the tax-rate commands and the summary hides them, and
// the summary must win.
TEST(MainwinPrivateControl, SummaryInTheProfitViewHidesTheTaxRateCommands)
{
    Pass p;
    p.state.GoodDir = 4;
    p.state.SummaryMode = 2;
    PrivateControlPlan plan = p.run();
    for (const char *c : {"mnuRateModi", "mnuRateOffset", "mnuToolTabSum", "mnuSubPrnBill"})
        EXPECT_FALSE(visibleOf(plan, c).toBool()) << c;
    EXPECT_TRUE(checkedOf(plan, "mnuSubSum_1").toBool());
    EXPECT_FALSE(checkedOf(plan, "mnuNoneSum").isValid());

    // Only the summary level changes between the runs. The commands come back because the plan is
    // worked out anew from the state and does not build on the previous plan.
    p.state.SummaryMode = 0;
    plan = p.run();
    EXPECT_TRUE(visibleOf(plan, "mnuRateModi").toBool());
    EXPECT_TRUE(visibleOf(plan, "mnuRateOffset").toBool());
    EXPECT_TRUE(checkedOf(plan, "mnuNoneSum").toBool());
}

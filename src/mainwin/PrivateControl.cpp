/*
 * Works out how the main window's commands should look for the current views, rights and edit
 * modes, and returns that as a plan instead of touching any widget. PlanPrivateControl goes
 * through numbered steps that append settings to one list, partly from the text tables here and
 * partly from CommandMatrixStep. The steps also correct the shared MainViewState, and later steps
 * read the corrected values, so their order matters. Some commands are set more than once, which
 * relies on the list being applied from front to back.
 */
#include "mainwin/PrivateControl.h"

#include "core/WindowState.h"
#include "mainwin/MainViewState.h"
#include "mainwin/MenuTree.h"
#include "mainwin/Startup.h"
#include "core/DocKind.h"

namespace kv {

namespace {

// The stock-view kind during a running check. It lies outside 0 to 3, so stockRow maps it to a
// table row of its own.
constexpr int kCheckRunning = 6;

// Appends to the plan's own list through a reference, so its entries and those of the command
// matrix keep their common order. Set step before writing, as each entry is stamped with its
// current value.
struct Writer
{
    QList<CommandSetting> &out;
    int step = 0;

    void enabled(const QString &c, bool v) { out.append({step, c, CommandSetting::Enabled, v}); }
    void visible(const QString &c, bool v) { out.append({step, c, CommandSetting::Visible, v}); }
    void checked(const QString &c, bool v) { out.append({step, c, CommandSetting::Checked, v}); }
    void caption(const QString &c, const QString &v) { out.append({step, c, CommandSetting::Caption, v}); }
    void toolTip(const QString &c, const QString &v) { out.append({step, c, CommandSetting::ToolTip, v}); }
};

// Also names members of arrays that are not menus, such as lblTitle: "lblTitle" and 1 give
// "lblTitle_1".
QString arr(const char *base, int i)
{
    return menuArrayName(QString::fromLatin1(base), i);
}

// Step 10: what follows the record-view kind.
struct RecordViewTexts
{
    const char16_t *filter;
    const char16_t *recover;
    const char16_t *bill;
    const char16_t *bills;
};
// Indexed directly by GoodDir; the range test in step 10 is what keeps the index inside the five
// rows.
const RecordViewTexts kRecordTexts[5] = {
    {u"过滤入库记录表(&R)", u"撤消入库过滤(&R)", u"打印入库清单(&T)", u"打印入库单据(&S)"},
    {u"过滤出库记录表(&R)", u"撤消出库过滤(&R)", u"打印出库清单(&T)", u"打印出库单据(&S)"},
    {u"过滤调拨记录表(&R)", u"撤消调拨过滤(&R)", u"打印调拨清单(&T)", u"打印调拨单据(&S)"},
    {u"过滤处理记录表(&R)", u"撤消处理过滤", u"打印处理清单(&T)", u"打印处理单据(&S)"},
    {u"过滤利润核算表(&R)", u"撤消核算过滤(&R)", u"打印利润清单(&T)", u"打印利润单据(&S)"},
};

// Step 11: what follows the stock-view kind (index 0..3, 4 for a running check).
struct StockViewTexts
{
    bool deleteShown;
    bool modifyShown;
    const char16_t *print;
    const char16_t *filter;
    const char16_t *recover;
};
// The last row repeats the captions of row 2 but hides both the delete and the modify command
// while a check runs.
const StockViewTexts kStockTexts[5] = {
    {true, true, u"打印库存报表(&S)", u"过滤库存数量表(&S)", u"撤消库存过滤(&S)"},
    {true, true, u"打印入库序列表(&S)", u"过滤入库序列表(&S)", u"撤消入库序列过滤(&S)"},
    {false, true, u"打印盘库报表(&S)", u"过滤盘库记录表(&S)", u"撤消盘库记录过滤(&S)"},
    {false, true, u"打印盘库盈亏报表(&S)", u"过滤盘库盈亏表(&S)", u"撤消盈亏记录过滤(&S)"},
    {false, false, u"打印盘库报表(&S)", u"过滤盘库记录表(&S)", u"撤消盘库记录过滤(&S)"},
};

// Step 12: captions of the stock-record commands, edit mode off and on.
struct StockEditTexts
{
    const char16_t *remove;
    const char16_t *modify;
    const char16_t *check;
    bool fillShown;     // mnuSubModify 3 and 4
    bool gainShown;     // mnuSubModify 5 to 7
};
// Has no row for a running check, unlike kEditOn, so step 12 must limit the index to 3 when edit
// mode is off.
const StockEditTexts kEditOff[4] = {
    {u"删除库存记录(&E)", u"修改库存记录(&S)", u"新建盘库登记(&L)", false, false},
    {u"删除序列记录(&E)", u"修改序列记录(&S)", u"新建盘库登记(&L)", false, false},
    {u"删除库存记录(&E)", u"修改盘库记录(&S)", u"新建盘库登记(&L)", false, false},
    {u"删除盈亏记录(&E)", u"修改盈亏记录(&S)", u"新建盘库登记(&L)", false, false},
};
const StockEditTexts kEditOn[5] = {
    {u"删除库存记录(&E)", u"结束库存修改(&S)", u"新建盘库登记(&L)", false, false},
    {u"删除序列记录(&E)", u"结束序列修改(&S)", u"新建盘库登记(&L)", false, false},
    {u"删除库存记录(&E)", u"结束盘库修改(&S)", u"新建盘库登记(&L)", false, false},
    {u"删除盈亏记录(&E)", u"结束盈亏修改(&S)", u"新建盘库登记(&L)", false, true},
    {u"删除库存记录(&E)", u"结束盘库修改(&S)", u"结束盘库登记(&L)", true, false},
};

// Index into the stock tables: kinds 0..3, a running check 4; -1 for any other value.
int stockRow(int kind)
{
    if (isRecordKind(kind))
        return kind;
    // Kind 6 becomes row 4. Callers must test for -1 before they index a table.
    return kind == kCheckRunning ? 4 : -1;
}

} // namespace

// Any appMode other than 0 gets the network wording. An empty path is left out altogether, so that
// no empty quotes appear.
QString MainWindowCaption(int appMode, const QString &dbPath)
{
    QString caption = ProgramTitle() + QStringLiteral("%1.%2.%3")
                                           .arg(ProgramVersion::Major)
                                           .arg(ProgramVersion::Minor)
                                           .arg(ProgramVersion::Revision)
                      + QStringLiteral(" Beta")
                      + (appMode == 0 ? QStringLiteral("—[本地应用方式]") : QStringLiteral("—[网络共享方式]"));
    if (!dbPath.isEmpty()) {
        int maxLen = -1;
        caption += QStringLiteral("  \"") + CompactPath(dbPath, maxLen) + u'"';
    }
    return caption;
}

int CancelWindowFor(int userID, int manTimeLimit, int operTimeLimit)
{
    return userID == 13 ? manTimeLimit : operTimeLimit;
}

// One suiting view is enough. The record views use the low bits, the stock kinds 0 to 3 the bits
// from 64 upwards: views 256 is 64 << 2 and suits stock kind 2. A running check, kind 6, matches
// no stock bit, so then the record view alone decides.
bool AddInSuits(qint32 views, int goodDir, int stockViewKind)
{
    if (goodDir >= DocKind::StockIn && goodDir <= DocKind::ProfitView && (views & (1 << goodDir)))
        return true;
    return stockViewKind >= 0 && stockViewKind <= 3 && (views & (64 << stockViewKind));
}

// The state is both input and output: views and edit modes may differ after the call. Without
// in.enhanced steps 2 to 7 are skipped, which leaves the caption unset and the chosen views as
// they were, but step 10 can still end the rate edit.
PrivateControlPlan PlanPrivateControl(MainViewState &state, const PrivateControlInput &in, const RightTest &has)
{
    PrivateControlPlan plan;
    Writer w{plan.settings};
    const bool full = in.enhanced;

    CommandContext ctx;
    ctx.full = full;
    ctx.isCurrentVersion = in.isCurrentVersion;
    // Copies the state again before each matrix step, because the steps in between change it. A
    // context filled once at the start would judge the commands by the old views and edit modes.
    const auto refreshContext = [&] {
        ctx.GoodDir = state.GoodDir;
        ctx.StockViewKind = state.StockViewKind;
        ctx.StockEditMode = state.StockEditMode;
        ctx.RateEditMode = state.RateEditMode;
        ctx.SummaryMode = state.SummaryMode;
        ctx.ViewFilter = state.ViewFilter;
    };
    const auto matrix = [&](int step) {
        refreshContext();
        plan.settings += CommandMatrixStep(step, ctx, has);
    };

    if (full) {
        // Step 2: the caption.
        plan.caption = MainWindowCaption(in.AppMode, in.dbPath);
        // Step 3: the out-party summary follows the out-party word.
        w.step = 3;
        w.caption(arr("mnuSubTotal", 1), in.OperModeWord + QStringLiteral("单位汇总(&T).."));
        // Step 4: the record-view choice.
        w.step = 4;
        // Must come before everything else that reads GoodDir: the matrix, the check marks, the
        // texts of step 10 and the add-in test. Without a callback the choice stays.
        if (in.suitLeft)
            state.GoodDir = in.suitLeft(state.GoodDir);
        matrix(4);
        for (int i = 0; i < 5; ++i)
            w.checked(arr("mnuDir", i), i == state.GoodDir);
        // Step 5: the stock-view choice; a running check keeps its kind.
        w.step = 5;
        if (state.StockViewKind != kCheckRunning && in.suitRight) {
            const int fitted = in.suitRight(state.StockViewKind);
            // An edit of the stock records the user may no longer see ends with their view, as
            // choosing another stock view ends it: the view it goes to was never opened for editing.
            if (fitted != state.StockViewKind && state.StockEditMode) {
                // Cleared before step 12, which then writes the captions for edit mode off and
                // hides the editing commands. The flag in the plan tells the caller that the edit
                // ended here and not by the user's command.
                state.StockEditMode = false;
                plan.stockEditEnded = true;
            }
            state.StockViewKind = fitted;
        }
        // The mask leaves 0 to 3 unchanged and turns 6 into 2, so a running check marks
        // mnuCheck_2.
        for (int i = 0; i < 4; ++i)
            w.checked(arr("mnuCheck", i), i == (state.StockViewKind & 3));
        // Step 6: the grid layouts.
        w.step = 6;
        // With the right side hidden only the first layout stays available. ViewTab itself is not
        // changed here; the plan asks for the record grid only if another layout is showing.
        if (in.hideRight) {
            w.enabled(arr("mnuViewTab", 0), true);
            w.enabled(arr("mnuViewTab", 1), false);
            w.enabled(arr("mnuViewTab", 2), false);
            plan.showRecordGridOnly = state.ViewTab != 0;
        } else {
            for (int i = 0; i < 3; ++i) {
                w.enabled(arr("mnuViewTab", i), true);
                w.checked(arr("mnuViewTab", i), i == state.ViewTab);
            }
        }
        // Step 7: the commands that follow one right.
        matrix(7);
    }

    // Step 8: the stock-check lock and the maintenance rights.
    matrix(8);

    // Step 9: filter tooltips and the filter-cancel commands.
    w.step = 9;
    // Reads filters 0 and 1, so ViewFilter must hold both entries even when no filter is set.
    for (int k = 0; k < 2; ++k)
        w.toolTip(arr("lblTitle", k), state.ViewFilter.at(k).isEmpty() ? QStringLiteral("无过滤")
                                                                        : QStringLiteral("过滤:") + state.ViewFilter.at(k));
    matrix(9);

    // Step 10: the record-view context.
    w.step = 10;
    // A GoodDir outside the range writes no texts and leaves RateEditMode alone; the matrix step
    // below still runs.
    if (state.GoodDir >= DocKind::StockIn && state.GoodDir <= DocKind::ProfitView) {
        const RecordViewTexts &t = kRecordTexts[state.GoodDir];
        w.caption(arr("mnuSubFilter", 0), QString::fromUtf16(t.filter));
        w.caption(arr("mnuRecover", 0), QString::fromUtf16(t.recover));
        w.caption(QStringLiteral("mnuSubPrnBill"), QString::fromUtf16(t.bill));
        w.caption(QStringLiteral("mnuSubPrnBills"), QString::fromUtf16(t.bills));
        const bool profit = state.GoodDir == DocKind::ProfitView;
        w.visible(QStringLiteral("mnuToolTabSum"), !profit);
        w.visible(QStringLiteral("mnuRateModi"), profit);
        w.visible(QStringLiteral("mnuRateOffset"), profit);
        // Rate editing belongs to the profit view and ends when another view is shown. This has to
        // happen before matrix(10) and step 13, which both read the flag.
        if (!profit)
            state.RateEditMode = false;
        for (const char *c : {"mnuSubPrnBill", "mnuSubPrnBills", "mnuFileSplitter0"})
            w.visible(QString::fromLatin1(c), !profit);
        for (const char *c : {"mnuSubPrnTiny", "mnuFileSplitter1"})
            w.visible(QString::fromLatin1(c), state.GoodDir == DocKind::StockOut);
    }
    matrix(10);

    // Step 11: the stock-view context.
    w.step = 11;
    // An unknown kind gives -1 and writes nothing, so the stock commands keep their earlier
    // captions and visibility.
    if (const int row = stockRow(state.StockViewKind); row >= 0) {
        const StockViewTexts &t = kStockTexts[row];
        w.visible(arr("mnuSubModify", 0), t.deleteShown);
        w.visible(arr("mnuSubModify", 1), t.modifyShown);
        w.caption(QStringLiteral("mnuPrintStore"), QString::fromUtf16(t.print));
        w.caption(arr("mnuSubFilter", 1), QString::fromUtf16(t.filter));
        w.caption(arr("mnuRecover", 1), QString::fromUtf16(t.recover));
    }
    matrix(11);

    // Step 12: the stock edit mode.
    w.step = 12;
    {
        const int row = stockRow(state.StockViewKind);
        const StockEditTexts *t = nullptr;
        // The two tables differ in length: edit mode off accepts rows 0 to 3, edit mode on also
        // row 4. A running check with edit mode off leaves t null, and its captions are not
        // written.
        if (!state.StockEditMode && row >= 0 && row <= 3)
            t = &kEditOff[row];
        else if (state.StockEditMode && row >= 0)
            t = &kEditOn[row];
        if (t) {
            w.caption(arr("mnuSubModify", 0), QString::fromUtf16(t->remove));
            w.caption(arr("mnuSubModify", 1), QString::fromUtf16(t->modify));
            w.caption(arr("mnuSubModify", 2), QString::fromUtf16(t->check));
        }
        // Edit mode off hides commands 3 to 7 even without a table row. In edit mode the row
        // decides: a running check shows 3 and 4, kind 3 shows 5 to 7, and the others show none of
        // them.
        if (!state.StockEditMode) {
            for (int i = 3; i <= 7; ++i)
                w.visible(arr("mnuSubModify", i), false);
        } else if (t) {
            for (int i = 3; i <= 4; ++i)
                w.visible(arr("mnuSubModify", i), t->fillShown);
            for (int i = 5; i <= 7; ++i)
                w.visible(arr("mnuSubModify", i), t->gainShown);
        }
        plan.stockGridEditable = state.StockEditMode;
    }
    matrix(12);

    // Step 13: the tax-rate edit mode as step 10 left it.
    w.step = 13;
    w.caption(QStringLiteral("mnuRateModi"),
              state.RateEditMode ? QStringLiteral("结束税率修改(&G)") : QStringLiteral("修改记录税率(&G)"));
    // Taken after step 10, so the grid cannot stay editable once that step has ended the rate
    // edit.
    plan.recordGridEditable = state.RateEditMode;

    // Step 14.
    matrix(14);

    // Step 15: the summary level.
    w.step = 15;
    // Modes 1 to 3 belong to items 0 to 2: mode 2 checks mnuSubSum_1. Mode 0 unchecks all three
    // and checks mnuNoneSum instead.
    for (int i = 0; i < 3; ++i)
        w.checked(arr("mnuSubSum", i), state.SummaryMode == i + 1);
    if (state.SummaryMode == 0)
        w.checked(QStringLiteral("mnuNoneSum"), true);
    // Overrides what step 10 made visible, so it has to stay behind that step. In mode 0 nothing
    // is written here and the choice of step 10 stands.
    if (state.SummaryMode > 0)
        for (const char *c : {"mnuToolTabSum", "mnuRateModi", "mnuRateOffset", "mnuSubPrnBill", "mnuSubPrnBills",
                              "mnuFileSplitter0", "mnuSubPrnTiny", "mnuFileSplitter1"})
            w.visible(QString::fromLatin1(c), false);
    matrix(15);

    // Step 16: the cancel time window, on every pass.
    plan.CancelWindow = CancelWindowFor(in.userID, in.ManTimeLimit, in.OperTimeLimit);

    // Step 17.
    matrix(17);

    // Step 18: the add-in items that suit the current views.
    w.step = 18;
    // Hidden first and shown again by the first add-in that suits, so the separator does not stand
    // alone when none does.
    w.visible(QStringLiteral("mnuToolsBar0"), false);
    for (int i = 1; i <= in.addInViews.size(); ++i) {
        // Menu items count from 1 and the list from 0: mnuToolAddIn_1 is judged by entry 0.
        const bool suits = AddInSuits(in.addInViews.at(i - 1), state.GoodDir, state.StockViewKind);
        w.visible(arr("mnuToolAddIn", i), suits);
        if (suits)
            w.visible(QStringLiteral("mnuToolsBar0"), true);
    }
    return plan;
}

} // namespace kv

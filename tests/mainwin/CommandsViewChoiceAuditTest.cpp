// The 查看 menu's view choices over a real account set: what each command saves, drops, reloads and
// re-applies, in which order, and how a failing step ends the command.
#include "MainwinFixture.h"

#include "core/SysValues.h"
#include "mainwin/ColumnSets.h"
#include "mainwin/MenuTree.h"
#include "mainwin/ViewCommands.h"
#include "platform/DbError.h"

#include <QMap>

using namespace kv;
using namespace kv::test;

namespace {

// Hooks write what the commands ask for into events and checked, so a test can compare the exact
// order of steps. Each test starts with both views loaded, entry 0 of both menus checked and an
// empty event list.
class ViewChoiceCommands : public MainwinFixture
{
protected:
    void SetUp() override
    {
        MainwinFixture::SetUp();
        // Entry 0 counts as the choice already shown, so a first click on index 0 is a repeat and
        // a click on another index is a real change.
        checked[menuArrayName(QStringLiteral("mnuDir"), 0)] = true;
        checked[menuArrayName(QStringLiteral("mnuCheck"), 0)] = true;
        ViewCommandHooks hooks;
        hooks.setChecked = [this](const QString &name, bool on) { checked[name] = on; };
        // A name that was never set reads as unchecked, because value() returns false for a
        // missing key.
        hooks.isChecked = [this](const QString &name) { return checked.value(name); };
        hooks.dottedBorder = [this](int grid) { events << QStringLiteral("dotted%1").arg(grid); };
        hooks.dropView = [this](int grid) {
            // Recorded before the possible throw, so a drop that fails still appears in events.
            // The failure also comes before closeView(), leaving the view open and the grid's
            // columns in place.
            events << QStringLiteral("drop%1").arg(grid);
            if (dropFailure)
                throw DbError(dropFailure, QStringLiteral("对象已失效。"));
            host.closeView(grid);
            host.clearGridColumns(grid);
        };
        // The flag is written as a digit: "rights0" is a call with enhanced false.
        hooks.privateControl = [this](bool enhanced) { events << QStringLiteral("rights%1").arg(enhanced); };
        hooks.showFilter = [this](int index) { events << QStringLiteral("filter%1").arg(index); };
        commands = std::make_unique<ViewCommands>(*views, current, settings, ui, hooks);
        views->LoadRecordView(state.TimeStep, state.SortColumn[0], state.ViewDates);
        views->LoadStockView(state.SortColumn[1]);
        // Cleared last, so that events hold only what the command under test causes and nothing
        // from the setup.
        events.clear();
    }

    // Marks both views so that a reload shows (a load replaces the statement).
    void markViews()
    {
        host.sql[0] = host.sql[1] = QStringLiteral("marker");
    }
    // Meaningful only after markViews(); without the marker every loaded view would count as
    // reloaded.
    bool reloaded(int index) const { return host.sql[index] != QLatin1String("marker"); }

    // Reads the account set and not the grid, so it proves that a width was really saved.
    int storedWidth(const QString &item, const QString &caption)
    {
        return database().scalar(QStringLiteral("SELECT 宽度 FROM 项目信息表 WHERE ID = ? AND 主题 = ?"),
                                 {ColumnSetID(database(), QStringLiteral("Normal"), item), caption}).toInt();
    }

    std::unique_ptr<ViewCommands> commands;
    QMap<QString, bool> checked;
    QStringList events;
    // Zero lets the drop succeed; another value is thrown as the number of a DbError.
    int dropFailure = 0;
};

} // namespace

TEST_F(ViewChoiceCommands, RecordKindAlreadyShownDoesNothing)
{
    // The rate mode serves as a witness: a real change of kind ends it, so finding it still on
    // shows that the click stopped early.
    state.RateEditMode = true;
    markViews();
    commands->mnuDir_Click(0);
    EXPECT_TRUE(state.RateEditMode);
    EXPECT_FALSE(reloaded(0));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(ViewChoiceCommands, AnotherRecordKindSavesDropsReloadsAndEndsTheRateMode)
{
    state.RateEditMode = true;
    // Changes the width in the grid's own columns only, as a drag would; the command has to carry
    // it to the account set before the columns are dropped.
    for (ViewColumn &c : host.columns[0])
        if (c.caption == QStringLiteral("数量"))
            c.widthTwips = 2468;
    markViews();
    // Without this check a missing column would let the loop above change nothing, and the failure
    // would appear only later as a wrong stored width.
    ASSERT_TRUE(host.captions(0).contains(QStringLiteral("数量"))) << host.captions(0).join(',').toStdString();
    commands->mnuDir_Click(1);

    EXPECT_EQ(state.GoodDir, 1);
    EXPECT_FALSE(state.RateEditMode);
    EXPECT_EQ(events, QStringList({"dotted0", "drop0", "rights0"}));
    EXPECT_TRUE(checked.value("mnuDir_1"));
    EXPECT_FALSE(checked.value("mnuDir_0"));
    // The dragged width went into the set the grid showed before.
    EXPECT_EQ(storedWidth(QStringLiteral("InItem"), QStringLiteral("数量")), 2468);
    EXPECT_TRUE(reloaded(0));
    EXPECT_FALSE(reloaded(1));
    EXPECT_EQ(views->layoutKey(0), QStringLiteral("0-1-0"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(ViewChoiceCommands, AVanishedObjectIsPassedOverAnyOtherFailureEndsTheCommand)
{
    // Error 3420 from the drop is swallowed and the command runs to its end: the kind changes, the
    // rights are re-applied and no message appears.
    dropFailure = 3420;
    commands->mnuDir_Click(2);
    EXPECT_EQ(state.GoodDir, 2);
    EXPECT_TRUE(events.contains("rights0"));
    EXPECT_TRUE(ui.messages.isEmpty());

    events.clear();
    // The kind is 2 by now, so the click on 3 is a real change and gets as far as the drop, where
    // error 3000 stops it.
    dropFailure = 3000;
    markViews();
    commands->mnuDir_Click(3);
    EXPECT_EQ(state.GoodDir, 2);   // ended before the kind changed
    EXPECT_FALSE(reloaded(0));
    EXPECT_FALSE(events.contains("rights0"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对象已失效。"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
}

TEST_F(ViewChoiceCommands, StockKindRereadsTheCheckSettingsEveryTime)
{
    state.StockEditMode = true;
    markViews();
    commands->mnuCheck_Click(0);   // its entry is checked: nothing
    EXPECT_TRUE(state.StockEditMode);
    EXPECT_FALSE(reloaded(1));

    // A leftover value that the command must overwrite: with no check stored in the account set,
    // rereading gives -1.
    settings.CheckID = 99;
    commands->mnuCheck_Click(1);
    EXPECT_EQ(state.StockViewKind, 1);
    EXPECT_FALSE(state.StockEditMode);
    EXPECT_EQ(settings.CheckID, -1);   // no setting
    EXPECT_EQ(events, QStringList({"dotted1", "drop1", "rights0"}));
    EXPECT_TRUE(reloaded(1));
    EXPECT_FALSE(reloaded(0));
    EXPECT_TRUE(checked.value("mnuCheck_1"));
    EXPECT_FALSE(checked.value("mnuCheck_0"));

    // A check started at another workstation is followed.
    SetSysValue(QStringLiteral("CheckID"), QStringLiteral("7"), database(), ui);
    // Both values go to the account set only; settings still hold the old ones until the next
    // click rereads them.
    SetSysValue(QStringLiteral("CheckDate"), QStringLiteral("2003-11-20 00:00:00"), database(), ui);
    // Index 0 works this time because the previous click moved the check mark to entry 1.
    commands->mnuCheck_Click(0);
    EXPECT_EQ(settings.CheckID, 7);
    EXPECT_EQ(settings.CheckDate.date(), QDate(2003, 11, 20));
    EXPECT_EQ(views->layoutKey(1), QStringLiteral("0-0-0"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(ViewChoiceCommands, KitDisplayReloadsOnlyTheRecordView)
{
    markViews();
    commands->mnuBatchMode_Click(state.BatchMode);
    EXPECT_FALSE(reloaded(0));
    // Picks a mode that differs from the current one whatever the starting value is. The single
    // "rights0" expected below also shows that the first click, on the mode already shown, did not
    // re-apply the rights.
    const int other = state.BatchMode == 0 ? 1 : 0;
    commands->mnuBatchMode_Click(other);
    EXPECT_EQ(state.BatchMode, other);
    EXPECT_TRUE(reloaded(0));
    EXPECT_FALSE(reloaded(1));
    EXPECT_EQ(events, QStringList({"rights0"}));
}

TEST_F(ViewChoiceCommands, FilterRemovalReloadsAsAskedAndFilterWindowAlwaysRepassesRights)
{
    // Only the stock view filtered: removing all reloads only it.
    state.ViewFilter[1] = QStringLiteral("1=1");
    // The marker has to be set again before each click, since a reload replaces it.
    markViews();
    commands->mnuRecover_Click(2);
    EXPECT_TRUE(state.ViewFilter[1].isEmpty());
    EXPECT_FALSE(reloaded(0));
    EXPECT_TRUE(reloaded(1));

    // The record view's own entry reloads it even without a filter.
    markViews();
    commands->mnuRecover_Click(0);
    EXPECT_TRUE(reloaded(0));
    EXPECT_FALSE(reloaded(1));
    markViews();
    commands->mnuRecover_Click(1);
    EXPECT_TRUE(reloaded(1));
    EXPECT_FALSE(reloaded(0));
    // One entry per click and no drop: removing a filter keeps the grid's columns and only reloads
    // the data.
    EXPECT_EQ(events, QStringList({"rights0", "rights0", "rights0"}));

    // The filter window closed without applying: nothing reloaded, the rights still re-applied.
    events.clear();
    markViews();
    // The hook only records the call and leaves both filters unchanged, which is how a window
    // closed without applying looks to the command.
    commands->mnuSubFilter_Click(1);
    EXPECT_EQ(events, QStringList({"filter1", "rights0"}));
    EXPECT_FALSE(reloaded(0));
    EXPECT_FALSE(reloaded(1));
}

// The command matrix of the main window: the enabled set for the rights templates and states the
// system meets, as tables of the commands the user finds enabled.
#include "mainwin/CommandMatrix.h"
#include "users/Rights.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace kv;

namespace {

// Digits are captured by value, so the returned test stays usable after the caller's argument is
// gone. Only the index is range-checked here; the category goes straight to at() and has to be a
// valid one.
RightTest rightsOf(const RightsDigits &digits)
{
    return [digits](int index, int category) {
        const QString &d = digits.at(category);
        // An index that is negative or past the end of the string means no right, and so does a
        // digit other than 1. With digits "101", indexes 0 and 2 hold, 1 does not, and 3 is
        // refused by the size check.
        return index >= 0 && index < d.size() && d.at(index) == u'1';
    };
}

// With rights out of the way, a command that still ends up disabled is disabled by the
// CommandContext alone.
RightTest allRights()
{
    return [](int, int) { return true; };
}

// Order and repeats drop out, so comparisons through this helper look at membership only and the
// expected lists can be written in any order.
QSet<QString> setOf(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

// Builds the complement against CommandMatrixControls(). Comparing it with the disabled list
// catches a control that received no setting: such a control is missing from the enabled and the
// disabled list alike, and the second comparison fails.
QStringList allExcept(const QStringList &except)
{
    QStringList names = CommandMatrixControls();
    // removeAll() passes silently over a name that is not in the list, so a misspelt name shows up
    // only where the same list is also compared with the enabled set.
    for (const QString &e : except)
        names.removeAll(e);
    return names;
}

} // namespace

TEST(MainwinCommandMatrix, NewUserTemplateEnablesItsCommands)
{
    CommandContext c;   // current format, no check, no edit mode, no summary, no filter, full pass
    const QList<CommandSetting> s = CommandMatrix(c, rightsOf(defaultRights(RightsTemplate::NewAccount)));
    const QStringList expected{
        "In", "Out", "Move", "Dump", "Creat", "Find",
        "mnuDir_0", "mnuDir_1", "mnuDir_2", "mnuDir_3",
        "mnuInfoMan_0", "mnuInfoMan_1", "mnuInfoMan_2", "mnuInfoMan_3", "mnuInfoMan_5", "mnuInfoMan_6",
        "mnuShowLogons", "mnuSubTotal_0", "mnuSubTotal_1", "mnuSubTotal_2", "mnuSubTotal_3",
        "mnuSubQuery", "mnuToolZeros", "mnuQuery",
        "mnuCheck_0", "mnuCheck_1", "mnuCheck_2", "mnuCheck_3",
        "mnuCompact_0", "mnuBackup_0", "mnuBackup_1", "mnuFileNew",
        "mnuSubOperate_0", "mnuSubOperate_1", "mnuSubOperate_2", "mnuSubOperate_3", "mnuSubOperate_4",
        "mnuChangeUser", "mnuSubSum_0", "mnuSubSum_1", "mnuSubSum_2", "mnuMap_0", "mnuMap_1", "mnuMap_2",
        "mnuSubSort_0", "mnuSubSort_1", "mnuSubSort_2", "mnuRateModi", "mnuRateOffset", "mnuBatchShow"};
    EXPECT_EQ(setOf(EnabledControls(s)), setOf(expected));
    EXPECT_EQ(setOf(DisabledControls(s)), setOf(allExcept(expected)));
}

// The default context has no filter, and that alone keeps the three mnuRecover entries off, since
// allRights() refuses nothing.
TEST(MainwinCommandMatrix, SeniorAdministratorHasAllButTheFilterCancels)
{
    CommandContext c;
    const QList<CommandSetting> s = CommandMatrix(c, allRights());
    const QStringList off{"mnuRecover_0", "mnuRecover_1", "mnuRecover_2"};
    EXPECT_EQ(setOf(DisabledControls(s)), setOf(off));
    EXPECT_EQ(setOf(EnabledControls(s)), setOf(allExcept(off)));
}

// Two things act together here: the rights are cut down before the call, and the matrix itself is
// told isCurrentVersion = false. Compared with the new-user list above, mnuBatchShow and the
// mnuSubSum entries drop out while mnuPrvMan and mnuRestore come in.
TEST(MainwinCommandMatrix, OlderAccountSetRestrictsRightsSummaryAndKitDisplay)
{
    CommandContext c;
    c.isCurrentVersion = false;
    RightsDigits digits = defaultRights(RightsTemplate::NewAccount, true);
    const RightsDigits restricted = defaultRights(RightsTemplate::Restricted);
    // Each category is masked with the same category of the Restricted template, so the matrix
    // sees the combined digits and never the plain template.
    for (int i = 0; i < kRightCategories; ++i)
        digits[i] = maskRights(digits[i], restricted[i]);
    const QList<CommandSetting> s = CommandMatrix(c, rightsOf(digits));
    const QStringList expected{
        "mnuDir_0", "mnuDir_1", "mnuDir_2", "mnuDir_3", "mnuDir_4",
        "mnuInfoMan_1", "mnuInfoMan_2", "mnuInfoMan_3", "mnuPrvMan", "mnuShowLogons",
        "mnuSubTotal_0", "mnuSubTotal_1", "mnuSubTotal_2", "mnuSubTotal_3", "mnuSubQuery", "Find",
        "mnuToolWarns", "mnuToolZeros", "mnuQuery", "mnuTotal", "mnuToolRefers",
        "mnuCheck_0", "mnuCheck_1", "mnuCheck_2", "mnuCheck_3",
        "mnuBackup_0", "mnuBackup_1", "mnuRestore_0", "mnuRestore_1", "mnuFileCustomize", "mnuFileNew",
        "mnuChangeUser", "mnuMap_0", "mnuMap_1", "mnuMap_2", "mnuSubSort_0", "mnuSubSort_1", "mnuSubSort_2"};
    EXPECT_EQ(setOf(EnabledControls(s)), setOf(expected));
    EXPECT_EQ(setOf(DisabledControls(s)), setOf(allExcept(expected)));
}

TEST(MainwinCommandMatrix, RunningCheckLocksGroupBEvenForTheSeniorAdministrator)
{
    // The light pass that follows the start of a check.
    CommandContext c;
    // The light pass sets part of the controls only. Its enabled list can be compared whole, but
    // the disabled list cannot be compared with allExcept(), because untouched controls are in
    // neither.
    c.full = false;
    c.StockViewKind = 6;
    c.StockEditMode = true;
    const QList<CommandSetting> s = CommandMatrix(c, allRights());
    const QStringList expected{"mnuSubTotal_2", "mnuSubModify_2", "mnuSubSum_0", "mnuSubSum_1", "mnuSubSum_2",
                               "mnuMap_0", "mnuMap_1", "mnuMap_2", "mnuSubSort_0", "mnuSubSort_1", "mnuSubSort_2",
                               "mnuRateModi", "mnuRateOffset", "mnuBatchShow"};
    EXPECT_EQ(setOf(EnabledControls(s)), setOf(expected));
    // A sample of commands that must be switched off explicitly. Membership in the disabled list
    // is tested, so a control the light pass merely left out would fail.
    const QStringList mustBeOff{"mnuFileNew", "mnuFileImport", "mnuInfoMan_1", "mnuCheck_2", "mnuOption",
                                "mnuChangeUser", "In", "Creat", "mnuSubOperate_4", "mnuSubModify_0"};
    const QSet<QString> off = setOf(DisabledControls(s));
    for (const QString &name : mustBeOff)
        EXPECT_TRUE(off.contains(name)) << name.toStdString();
    // The light pass leaves the group-A commands alone.
    EXPECT_FALSE(FinalValues(s, CommandSetting::Enabled).contains("mnuPrvMan"));

    // The full pass at the same moment gives group A its rights, then the check takes two back.
    c.full = true;
    // The map is keyed by control name and holds its resulting value, so a control that is set
    // early and overruled later in the pass reads as overruled.
    const QMap<QString, QVariant> full = FinalValues(CommandMatrix(c, allRights()), CommandSetting::Enabled);
    EXPECT_TRUE(full.value("mnuPrvMan").toBool());
    EXPECT_FALSE(full.value("mnuInfoMan_1").toBool());
    EXPECT_FALSE(full.value("mnuFileImport").toBool());
}

// Runs step 11 by itself, so nothing set by the other steps can hide its result. Each view kind is
// tried with one of the rights 6 to 9 at a time, which shows that a command answers to its own
// right and not to a neighbouring one.
TEST(MainwinCommandMatrix, StockRecordCommandsFollowTheStockViewKind)
{
    struct Case
    {
        int kind;
        const char *deleteRight;   // the right index of 删改… in category 1, or "-" for off
        const char *modifyRight;
        // Expected state of mnuSubModify_8, which depends on the kind and stays the same whichever
        // right is held.
        bool initial;
    };
    const Case cases[] = {
        {0, "6", "6", true}, {1, "7", "7", true}, {2, "8", "8", false}, {3, "-", "9", false}, {6, "-", "-", false},
    };
    for (const Case &k : cases) {
        CommandContext c;
        c.StockViewKind = k.kind;
        for (int held = 6; held <= 9; ++held) {
            // Index 12 of category 1 and index 10 of category 3 are granted in every round, so the
            // rounds differ by the held right alone.
            const RightTest has = [held](int index, int category) {
                return (category == 1 && (index == held || index == 12)) || (category == 3 && index == 10);
            };
            const QMap<QString, QVariant> v = FinalValues(CommandMatrixStep(11, c, has), CommandSetting::Enabled);
            // Kind 3 with right 9 held expects modify on and delete off; with right 8 held both
            // are off. A "-" is off in every round.
            const auto expectFor = [&](const char *right) {
                return QString::fromLatin1(right) != "-" && QString::fromLatin1(right).toInt() == held;
            };
            EXPECT_EQ(v.value("mnuSubModify_0").toBool(), expectFor(k.deleteRight)) << k.kind << " " << held;
            EXPECT_EQ(v.value("mnuSubModify_1").toBool(), expectFor(k.modifyRight)) << k.kind << " " << held;
            EXPECT_TRUE(v.value("mnuSubModify_2").toBool()) << k.kind;
            EXPECT_EQ(v.value("mnuSubModify_8").toBool(), k.initial) << k.kind;
        }
    }
    CommandContext other;
    other.StockViewKind = 5;
    // For kind 5 the step returns no settings at all, even with every right, so it neither enables
    // nor disables anything.
    EXPECT_TRUE(CommandMatrixStep(11, other, allRights()).isEmpty());
}

// Level 1 keeps one sort, level 2 two, level 3 all three, while the templates and the stock record
// commands need level 0. mnuSubSum_0 stays on at every level, so the summary can still be changed
// from within one.
TEST(MainwinCommandMatrix, SummaryLevelNarrowsSortsTemplatesAndStockRecords)
{
    struct Case
    {
        int summary;
        bool sort0, sort1, sort2, maps;
    };
    const Case cases[] = {{0, true, true, true, true}, {1, true, false, false, false},
                          {2, true, true, false, false}, {3, true, true, true, false}};
    for (const Case &k : cases) {
        CommandContext c;
        c.SummaryMode = k.summary;
        const QMap<QString, QVariant> v = FinalValues(CommandMatrix(c, allRights()), CommandSetting::Enabled);
        EXPECT_EQ(v.value("mnuSubSort_0").toBool(), k.sort0) << k.summary;
        EXPECT_EQ(v.value("mnuSubSort_1").toBool(), k.sort1) << k.summary;
        EXPECT_EQ(v.value("mnuSubSort_2").toBool(), k.sort2) << k.summary;
        for (const char *m : {"mnuMap_0", "mnuMap_1", "mnuMap_2"})
            EXPECT_EQ(v.value(m).toBool(), k.maps) << k.summary;
        for (const char *m : {"mnuSubModify_0", "mnuSubModify_1", "mnuSubModify_8"})
            EXPECT_EQ(v.value(m).toBool(), k.summary == 0) << m << k.summary;
        EXPECT_TRUE(v.value("mnuSubSum_0").toBool());
    }
}

TEST(MainwinCommandMatrix, FiltersPerformanceSummaryAndEditModes)
{
    // One context serves the whole test: the filter set first stays set during the later checks,
    // and only the fields named there change.
    CommandContext c;
    c.ViewFilter[1] = "类别='A'";
    QMap<QString, QVariant> v = FinalValues(CommandMatrix(c, allRights()), CommandSetting::Enabled);
    EXPECT_FALSE(v.value("mnuRecover_0").toBool());
    EXPECT_TRUE(v.value("mnuRecover_1").toBool());
    EXPECT_TRUE(v.value("mnuRecover_2").toBool());

    // Kinds 0, 1 and 3 leave mnuSubTotal_2 on; 2 and 4 turn it off even with all rights.
    for (int kind = 0; kind <= 4; ++kind) {
        c.GoodDir = kind;
        v = FinalValues(CommandMatrix(c, allRights()), CommandSetting::Enabled);
        EXPECT_EQ(v.value("mnuSubTotal_2").toBool(), kind == 0 || kind == 1 || kind == 3) << kind;
    }
    c.GoodDir = 7;
    // contains() is needed here: value().toBool() would read false both for a control set to off
    // and for one never set, and kind 7 must give the second.
    EXPECT_FALSE(FinalValues(CommandMatrixStep(10, c, allRights()), CommandSetting::Enabled).contains("mnuSubTotal_2"));

    c.GoodDir = 0;
    // Rate editing blocks the change of user but leaves posting commands such as In available.
    c.RateEditMode = true;
    v = FinalValues(CommandMatrix(c, allRights()), CommandSetting::Enabled);
    EXPECT_FALSE(v.value("mnuChangeUser").toBool());
    EXPECT_TRUE(v.value("In").toBool());
}

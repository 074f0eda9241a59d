// Each command that follows a right, checked one right at a time: the command is on for a user who
// holds only its right and off for a user who holds every right but that one. A command wired to a
// neighbouring right (a wrong index or category) fails here even where the rights templates hide it.
#include "mainwin/CommandMatrix.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

struct RightRow
{
    const char *control;
    int category;
    int index;
};

// The commands of the main window and the one right each follows, as the window's rights table has them.
const RightRow kFollowOneRight[] = {
    // Full pass: the record views and the commands of one right.
    {"mnuDir_0", 0, 0}, {"mnuDir_1", 0, 1}, {"mnuDir_2", 0, 2}, {"mnuDir_3", 0, 3}, {"mnuDir_4", 0, 4},
    {"mnuInfoMan_0", 0, 9}, {"mnuInfoMan_5", 0, 9}, {"mnuInfoMan_6", 0, 9}, {"mnuInfoMan_1", 0, 10},
    {"mnuInfoMan_2", 0, 11}, {"mnuInfoMan_3", 0, 12},
    {"mnuChangePass", 1, 11}, {"mnuPrvMan", 1, 13}, {"mnuFileImport", 1, 15}, {"mnuSubModify_9", 1, 14},
    {"mnuShowLogons", 2, 0}, {"mnuSubTotal_0", 2, 1}, {"mnuSubTotal_1", 2, 2}, {"mnuSubTotal_3", 2, 4},
    {"mnuSubQuery", 2, 5}, {"Find", 2, 5}, {"mnuToolWarns", 2, 6}, {"mnuToolZeros", 2, 7}, {"mnuQuery", 2, 8},
    {"mnuTotal", 2, 9}, {"mnuToolRefers", 2, 10},
    {"mnuOperCombine_0", 3, 9}, {"mnuOperCombine_1", 3, 11}, {"mnuOperCombine_2", 3, 12},
    // Every pass without a stock check: the stock views and the maintenance rights.
    {"mnuCheck_0", 0, 5}, {"mnuCheck_1", 0, 6}, {"mnuCheck_2", 0, 7}, {"mnuCheck_3", 0, 8},
    {"mnuClear_0", 3, 0}, {"mnuClear_1", 3, 1}, {"mnuClear_2", 3, 0}, {"mnuCompact_0", 3, 2},
    {"mnuBackup_0", 3, 3}, {"mnuBackup_1", 3, 4}, {"mnuRestore_0", 3, 5}, {"mnuRestore_1", 3, 6},
    {"mnuExport", 3, 7}, {"mnuOption", 3, 8},
    {"mnuToolVerify_0", 3, 13}, {"mnuToolVerify_1", 3, 13}, {"mnuToolVerify_2", 3, 13},
    {"mnuFileCustomize", 3, 14}, {"mnuFileSplit", 3, 15}, {"mnuFileCombine", 3, 15},
    // Document entry with the stock edit mode off, menu item and toolbar button alike.
    {"mnuSubOperate_0", 1, 0}, {"In", 1, 0}, {"mnuSubOperate_1", 1, 1}, {"Out", 1, 1},
    {"mnuSubOperate_2", 1, 2}, {"Move", 1, 2}, {"mnuSubOperate_3", 1, 3}, {"Dump", 1, 3},
    {"mnuSubOperate_4", 1, 4}, {"Creat", 1, 4},
    // The performance summary in the 入库 view, the tax-rate commands.
    {"mnuSubTotal_2", 2, 3}, {"mnuRateModi", 1, 10}, {"mnuRateOffset", 1, 10},
    // The stock-record commands in the 库存数量 view.
    {"mnuSubModify_0", 1, 6}, {"mnuSubModify_1", 1, 6}, {"mnuSubModify_2", 3, 10}, {"mnuSubModify_8", 1, 12},
};

RightTest only(int category, int index)
{
    return [category, index](int i, int c) { return c == category && i == index; };
}

RightTest allBut(int category, int index)
{
    return [category, index](int i, int c) { return !(c == category && i == index); };
}

bool enabledIn(const CommandContext &c, const RightTest &has, const QString &control)
{
    const QMap<QString, QVariant> v = FinalValues(CommandMatrix(c, has), CommandSetting::Enabled);
    EXPECT_TRUE(v.contains(control)) << control.toStdString();
    return v.value(control).toBool();
}

} // namespace

TEST(RightsCommandTable, EachCommandFollowsExactlyItsRight)
{
    const CommandContext c;   // full pass, current format, 入库 and 库存数量 views, no mode, no filter
    for (const RightRow &row : kFollowOneRight) {
        const QString control = QString::fromLatin1(row.control);
        EXPECT_TRUE(enabledIn(c, only(row.category, row.index), control))
            << row.control << " with only right " << row.category << "/" << row.index;
        EXPECT_FALSE(enabledIn(c, allBut(row.category, row.index), control))
            << row.control << " without right " << row.category << "/" << row.index;
    }
}

TEST(RightsCommandTable, NewAccountSetAndStateCommandsNeedNoRight)
{
    const RightTest none = [](int, int) { return false; };
    CommandContext c;
    const QMap<QString, QVariant> v = FinalValues(CommandMatrix(c, none), CommandSetting::Enabled);
    // Without any right: new account sets, the change of user, the layouts, the summaries, the sorts
    // and the kit display stay on; the filter cancels are off without filters.
    for (const char *on : {"mnuFileNew", "mnuChangeUser", "mnuMap_0", "mnuMap_1", "mnuMap_2", "mnuSubSum_0",
                           "mnuSubSum_1", "mnuSubSum_2", "mnuSubSort_0", "mnuSubSort_1", "mnuSubSort_2",
                           "mnuBatchShow"})
        EXPECT_TRUE(v.value(on).toBool()) << on;
    for (const char *off : {"mnuRecover_0", "mnuRecover_1", "mnuRecover_2", "mnuSubTotal_2", "mnuSubModify_2"})
        EXPECT_FALSE(v.value(off).toBool()) << off;

    // A record-view filter alone enables its cancel and the cancel of all filters.
    c.ViewFilter[0] = QStringLiteral("类别='A'");
    const QMap<QString, QVariant> filtered = FinalValues(CommandMatrix(c, none), CommandSetting::Enabled);
    EXPECT_TRUE(filtered.value("mnuRecover_0").toBool());
    EXPECT_FALSE(filtered.value("mnuRecover_1").toBool());
    EXPECT_TRUE(filtered.value("mnuRecover_2").toBool());
}

TEST(RightsCommandTable, StockEditModeTurnsEveryEntryCommandOff)
{
    CommandContext c;
    c.full = false;
    c.StockEditMode = true;
    const RightTest all = [](int, int) { return true; };
    const QMap<QString, QVariant> v = FinalValues(CommandMatrix(c, all), CommandSetting::Enabled);
    for (const char *off : {"mnuSubOperate_0", "mnuSubOperate_1", "mnuSubOperate_2", "mnuSubOperate_3",
                            "mnuSubOperate_4", "In", "Out", "Move", "Dump", "Creat", "mnuChangeUser"})
        EXPECT_FALSE(v.value(off).toBool()) << off;
    // Stock editing in the quantity view is no stock check: the maintenance rights still hold.
    EXPECT_TRUE(v.value("mnuOption").toBool());
    EXPECT_TRUE(v.value("mnuCheck_1").toBool());
}

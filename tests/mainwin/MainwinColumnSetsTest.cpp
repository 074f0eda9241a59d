// Column sets: item names, building a grid's columns from the stored rows, the layout key, and
// saving dragged widths back by caption.
#include "MainwinFixture.h"

#include "mainwin/BestWidths.h"
#include "mainwin/ColumnSets.h"

using namespace kv;
using namespace kv::test;

// Checks the way from stored column sets to grid columns and back. The plain functions for names,
// widths and caption matching are called directly; the fixture tests alter rows or state, let
// views load a grid, and look at host, which keeps columns, builds and requeries by grid, 0 for
// records and 1 for stock. An altered row or state field shows only after a load. Saving takes the
// widths from host and writes them to the set the grid was loaded from, where widthStored reads
// them.
TEST(MainwinColumnSetNames, ItemNamesByGridAndKind)
{
    const char *records[] = {"InItem", "OutItem", "MoveItem", "DumpItem", "GainItem"};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(GoodItemStr(k, 0), QString::fromLatin1(records[k]));
    // A kind outside the table gives an empty name and not a neighbouring one.
    EXPECT_EQ(GoodItemStr(5, 0), QString());
    EXPECT_EQ(GoodItemStr(-1, 0), QString());
    const char *stocks[] = {"StoreItem", "SeriesItem", "CheckItem", "CompareItem"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(GoodItemStr(k, 1), QString::fromLatin1(stocks[k]));
    // Kind 6, the running stock check, shares its set with kind 2, and grid 7 is answered as grid
    // 1 is.
    EXPECT_EQ(GoodItemStr(6, 1), QStringLiteral("CheckItem"));
    EXPECT_EQ(GoodItemStr(6, 7), QStringLiteral("CheckItem"));
}

TEST(MainwinColumnSetNames, StoredWidths)
{
    EXPECT_EQ(ColumnWidthFromStored(QVariant()), 500);
    EXPECT_EQ(ColumnWidthFromStored(0), 500);
    EXPECT_EQ(ColumnWidthFromStored(QString()), 500);
    EXPECT_EQ(ColumnWidthFromStored(QStringLiteral("宽")), 500);
    EXPECT_EQ(ColumnWidthFromStored(12.6), 13);
    // Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14.
    EXPECT_EQ(ColumnWidthFromStored(12.5), 12);
    EXPECT_EQ(ColumnWidthFromStored(13.5), 14);
    EXPECT_EQ(ColumnWidthFromStored(QStringLiteral("800tw")), 800);
    // The leading number as the old run time read it: an exponent counts, a second point ends it.
    const struct { const char *stored; int width; } texts[] = {
        {" 1200", 1200}, {"1.5e3", 1500}, {"15D2", 1500}, {"2E", 2}, {"12.6.9", 13}, {"-300", 500}, {"0.4", 500},
        {".", 500}, {"e3", 500},
    };
    // D serves as an exponent mark like E, so 15D2 is 15 times 100, while 2E has no exponent
    // digits and stays 2. -300 and 0.4 are numbers but do not round to a width above zero, so they
    // take the default of 500.
    for (const auto &t : texts)
        EXPECT_EQ(ColumnWidthFromStored(QString::fromUtf8(t.stored)), t.width) << t.stored;
}

// The result has one place for each stored row, holding the index of the column whose width it
// takes. For columns C, A, B the rows A and B match at 1 and 2; the search for C must then go
// round to 0, and D finds nothing.
TEST(MainwinColumnSetNames, WidthMatchingFollowsACursor)
{
    const QStringList rows{"A", "B", "C", "D"};
    // Same order: each row matches at once.
    EXPECT_EQ(MatchColumnWidths(rows, {"A", "B", "C", "D"}),
              (QList<std::optional<int>>{0, 1, 2, 3}));
    // A column moved: still found by caption; a row without a column keeps its width.
    EXPECT_EQ(MatchColumnWidths(rows, {"C", "A", "B"}),
              (QList<std::optional<int>>{1, 2, 0, std::nullopt}));
    EXPECT_EQ(MatchColumnWidths(rows, {}), (QList<std::optional<int>>{std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
}

TEST(MainwinBestWidths, ContentAndColumnWidths)
{
    QList<int> widths(99, 100);
    widths << 1100;
    // The result lies between the mean of 110 and the maximum of 1100: one long text widens the
    // column but does not set its width alone.
    EXPECT_EQ(TextContentWidth(widths), 704);
    // 704 is not below 800 less 180, so the content counts, with 100 added.
    EXPECT_EQ(BestColumnWidth(704, 800), 804);
    // Narrower than the title less 180: the title less 20 in the end.
    EXPECT_EQ(BestColumnWidth(300, 900), 880);
    // 460 is the least width: the title less 20 would be 380 here, and two zeros give 460 as well.
    EXPECT_EQ(BestColumnWidth(100, 400), 460);
    EXPECT_EQ(BestColumnWidth(0, 0), 460);
    EXPECT_EQ(TextContentWidth({}), 0);
}

namespace {

class MainwinColumnSets : public MainwinFixture
{
protected:
    int widthStored(const QString &layout, const QString &item, const QString &caption)
    {
        return database().scalar(QStringLiteral("SELECT 宽度 FROM 项目信息表 WHERE ID = ? AND 主题 = ?"),
                                 {ColumnSetID(database(), layout, item), caption}).toInt();
    }
};

} // namespace

TEST_F(MainwinColumnSets, BuildKeepsTheSameLayoutUnlessForced)
{
    const int id = ColumnSetID(database(), QStringLiteral("Normal"), QStringLiteral("InItem"));
    // Width 0 falls back to 500, and the text 'Null' is read as no format at all.
    database().exec(QStringLiteral("UPDATE 项目信息表 SET 宽度 = 0, 格式 = 'Null' WHERE ID = ? AND 主题 = '货品编码'"), {id});
    views->LoadItem(0, 0, false);
    ASSERT_EQ(host.builds[0], 1);
    EXPECT_EQ(views->layoutKey(0), QStringLiteral("0-0-0"));
    const ViewColumn code = host.columns[0].at(host.captions(0).indexOf(QStringLiteral("货品编码")));
    EXPECT_EQ(code.widthTwips, 500);
    EXPECT_TRUE(code.format.isEmpty());
    const ViewColumn quantity = host.columns[0].at(host.captions(0).indexOf(QStringLiteral("数量")));
    EXPECT_EQ(quantity.format, QStringLiteral("0.00"));
    EXPECT_EQ(quantity.alignment, 1);
    EXPECT_FALSE(host.captions(0).contains(QStringLiteral("ID")));   // not shown

    // The layout key is unchanged and nothing is forced, so the columns stay; only the forced load
    // after it builds them again.
    views->LoadItem(0, 0, false);
    EXPECT_EQ(host.builds[0], 1);
    views->LoadItem(0, 0, true);
    EXPECT_EQ(host.builds[0], 2);

    // A running stock check shows the check set under a key of its own.
    state.StockViewKind = 6;
    views->LoadItem(6, 1, false);
    EXPECT_EQ(views->layoutKey(1), QStringLiteral("0-6-0"));
    EXPECT_EQ(host.captions(1).first(), QStringLiteral("货品编码"));
    // Kinds 6 and 2 name the same set, yet the kind is part of the key, so this load has to build
    // again.
    state.StockViewKind = 2;
    views->LoadItem(2, 1, false);
    EXPECT_EQ(host.builds[1], 2);

    state.SummaryMode = 3;
    state.MapMode = 1;
    // Not forced: the changed modes alone must bring the new columns.
    views->LoadItem(0, 0, false);
    EXPECT_EQ(host.captions(0), (QStringList{"类别", "名称", "型号", "单位", "数量", "总额"}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(MainwinColumnSets, AFailedBuildLeavesTheGridHiddenAndRebuildsNextTime)
{
    state.MapMode = 7;
    views->LoadItem(0, 0, false);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Incorrect Item Definition!"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_FALSE(host.gridShown[0]);
    // An empty key matches no layout, so the next load cannot mistake the failed build for a
    // finished one.
    EXPECT_TRUE(views->layoutKey(0).isEmpty());

    state.MapMode = 0;
    // The layout is valid again, but the row that names its set is gone. The unforced load must
    // try again and fail a second time, which gives the second message.
    database().exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type = 'Item' AND Value = 'InItem' AND Demo = 'Normal'"));
    views->LoadItem(0, 0, false);
    EXPECT_EQ(ui.messages.size(), 2);
    EXPECT_FALSE(host.gridShown[0]);
}

TEST_F(MainwinColumnSets, WidthsAreSavedIntoTheSetShownByCaption)
{
    views->LoadItem(0, 0, false);
    // The user moved 数量 to the front and widened it; 入库单号 got narrower.
    QList<ViewColumn> shown = host.columns[0];
    const int q = int(host.captions(0).indexOf(QStringLiteral("数量")));
    ViewColumn quantity = shown.takeAt(q);
    quantity.widthTwips = 2222;
    shown.prepend(quantity);
    // captions(0) still has the old order. 入库单号 stood before 数量 there, so putting 数量 in front
    // moves it one place on, hence the + 1.
    shown[host.captions(0).indexOf(QStringLiteral("入库单号")) + 1].widthTwips = 777;
    host.columns[0] = shown;
    views->SaveColumnWidths(0);
    EXPECT_EQ(widthStored(QStringLiteral("Normal"), QStringLiteral("InItem"), QStringLiteral("数量")), 2222);
    EXPECT_EQ(widthStored(QStringLiteral("Normal"), QStringLiteral("InItem"), QStringLiteral("入库单号")), 777);
    // The same caption in another layout's set keeps its width, as saving goes by set and caption
    // together.
    EXPECT_EQ(widthStored(QStringLiteral("Good"), QStringLiteral("InItem"), QStringLiteral("数量")), 1000);

    // The template command saves into the old template's sets and shows the new ones.
    views->LoadItem(0, 1, false);
    host.columns[1].first().widthTwips = 3333;
    // The widths must be saved before MapMode changes; otherwise 3333 would go into a set of the
    // new template.
    views->MapCommand(1);
    EXPECT_EQ(state.MapMode, 1);
    EXPECT_EQ(widthStored(QStringLiteral("Normal"), QStringLiteral("StoreItem"), host.columns[1].isEmpty()
                  ? QString() : QStringLiteral("货品编码")), 3333);
    EXPECT_EQ(host.captions(0).first(), QStringLiteral("名称"));
    EXPECT_EQ(host.requeries[0], 1);
    EXPECT_EQ(host.requeries[1], 1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(MainwinColumnSets, ShownFlagReadLikeEveryOtherBoolean)
{
    // Old sets hold the flag as -1 or as the words True/False.
    const int id = ColumnSetID(database(), QStringLiteral("Normal"), QStringLiteral("InItem"));
    database().exec(QStringLiteral("UPDATE 项目信息表 SET 显示 = 'False' WHERE ID = ? AND 主题 = '数量'"), {id});
    // ID is hidden in the set as delivered, so its appearance shows that the word True was
    // understood.
    database().exec(QStringLiteral("UPDATE 项目信息表 SET 显示 = 'True' WHERE ID = ? AND 主题 = 'ID'"), {id});
    database().exec(QStringLiteral("UPDATE 项目信息表 SET 显示 = -1 WHERE ID = ? AND 主题 = '货品编码'"), {id});
    views->LoadItem(0, 0, false);
    EXPECT_FALSE(host.captions(0).contains(QStringLiteral("数量")));
    EXPECT_TRUE(host.captions(0).contains(QStringLiteral("ID")));
    EXPECT_TRUE(host.captions(0).contains(QStringLiteral("货品编码")));

    // Only the shown rows take the grid's widths.
    for (ViewColumn &c : host.columns[0])
        c.widthTwips = 1234;
    views->SaveColumnWidths(0);
    EXPECT_EQ(widthStored(QStringLiteral("Normal"), QStringLiteral("InItem"), QStringLiteral("ID")), 1234);
    EXPECT_EQ(widthStored(QStringLiteral("Normal"), QStringLiteral("InItem"), QStringLiteral("货品编码")), 1234);
    EXPECT_NE(widthStored(QStringLiteral("Normal"), QStringLiteral("InItem"), QStringLiteral("数量")), 1234);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

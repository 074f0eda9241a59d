// Window places and column widths kept for real windows, and the small window helpers.
#include "CoreSettingsFixture.h"

#include "core/WindowState.h"
#include "core/ui/FormState.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Checks the window helpers against live Qt widgets, using text values in a settings store as the
// evidence. FormPlacement and ColumnWidths take a flag as their third argument: true reads the key
// and applies it to the widget, false measures the widget and writes the key. The tests run one
// direction and look at the other end, often with a second widget so that nothing but the store
// can carry the result. Stored measures are twips while widgets use pixels, and at 96 dpi one
// pixel is 15 twips. The CoreWindowHelpers tests need no store and check return values and widget
// state directly.
class CoreFormPlacement : public CoreSettingsFixture {};

TEST_F(CoreFormPlacement, RoundTripsThroughTheStoreInTwips)
{
    QWidget w;
    w.setGeometry(40, 60, 400, 300);
    FormPlacement(&w, QStringLiteral("FormGood"), false, {}, {}, false, false, settings.get());
    const QString stored = reopened()->setting(QStringLiteral("FormGood"));
    const double tpp = twipsPerPixel(w.logicalDpiX());
    // At 96 dpi this is "600;900;6000;4500;Normal": left, top, width and height, then the state
    // word.
    EXPECT_EQ(stored, QStringLiteral("%1;%2;%3;%4;Normal")
                          .arg(qRound(40 * tpp)).arg(qRound(60 * tpp)).arg(qRound(400 * tpp)).arg(qRound(300 * tpp)));

    // A second window with a different geometry, so a match below can come from nowhere but the
    // stored value.
    QWidget other;
    other.setGeometry(0, 0, 100, 100);
    FormPlacement(&other, QStringLiteral("FormGood"), true, {}, {}, false, false, settings.get());
    EXPECT_EQ(other.pos(), QPoint(40, 60));
    EXPECT_EQ(other.size(), QSize(400, 300));
}

TEST_F(CoreFormPlacement, AWindowShownAndClosedAtEveryStartKeepsItsPlacement)
{
    // Each start restores the placement before the window (and its frame) is shown, each close saves
    // it: the same measure both ways, so the window neither grows nor moves from start to start.
    settings->setSetting(QStringLiteral("FormMain"), QStringLiteral("1500;1500;9000;6000;Normal"));
    QStringList stored;
    for (int start = 0; start < 3; ++start) {
        // A new widget per pass stands for a new program start; only the stored text links one
        // pass to the next.
        QWidget w;
        // The sixth argument is true here and the test makes no show() call of its own, so this
        // call must also show the window for the wait below to succeed.
        FormPlacement(&w, QStringLiteral("FormMain"), true, {}, {}, true, false, settings.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(w.size(), QSize(600, 400)) << start;
        // Saves while the window is still up with its frame. A save that counted the frame would
        // shift the numbers on each pass and break the comparison after the loop.
        FormPlacement(&w, QStringLiteral("FormMain"), false, {}, {}, false, false, settings.get());
        stored << settings->setting(QStringLiteral("FormMain"));
    }
    EXPECT_EQ(stored, QStringList(3, QStringLiteral("1500;1500;9000;6000;Normal")));
}

TEST_F(CoreFormPlacement, PartialValueKeepsSizeAndDamagedValueFallsBack)
{
    // 1440 twips per inch divided by 96 dpi. The assertion on the dpi below guards this fixed
    // figure.
    const double tpp = 15.0;
    settings->setSetting(QStringLiteral("FormPlan"), QStringLiteral("1500;3000;;;Normal"));
    QWidget w;
    ASSERT_EQ(w.logicalDpiX(), 96);
    w.setGeometry(10, 10, 320, 200);
    FormPlacement(&w, QStringLiteral("FormPlan"), true, {}, {}, false, false, settings.get());
    EXPECT_EQ(w.pos(), QPoint(qRound(1500 / tpp), qRound(3000 / tpp)));
    // The third and fourth parts are empty, so the size set beforehand stays, while 1500 and 3000
    // twips still move the window to (100, 200).
    EXPECT_EQ(w.size(), QSize(320, 200));

    settings->setSetting(QStringLiteral("FormPlan"), QStringLiteral("garbage"));
    w.setGeometry(10, 20, 320, 200);
    FormPlacement(&w, QStringLiteral("FormPlan"), true, {}, {}, false, false, settings.get());
    // A value that cannot be split into numbers changes neither place nor size.
    EXPECT_EQ(w.geometry(), QRect(10, 20, 320, 200));
}

TEST_F(CoreFormPlacement, MaximizedWindowKeepsItsStoredNormalRectangle)
{
    settings->setSetting(QStringLiteral("FormMain"), QStringLiteral("-2000;300;6000;4000;Max"));
    QWidget w;
    FormPlacement(&w, QStringLiteral("FormMain"), true, {}, {}, true, false, settings.get());
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    // Replaces the stored rectangle behind the window's back, so the save below reveals where its
    // numbers come from.
    settings->setSetting(QStringLiteral("FormMain"), QStringLiteral("100;200;6000;4000;Normal"));
    FormPlacement(&w, QStringLiteral("FormMain"), false, {}, {}, false, false, settings.get());
    // Saving a maximized window takes the rectangle from the store and changes only the state
    // word. Had it measured the window, the screen-filling size would have replaced 6000 by 4000,
    // and there would be no normal rectangle to go back to.
    EXPECT_EQ(settings->setting(QStringLiteral("FormMain")), QStringLiteral("100;200;6000;4000;Max"));
}

// A minimized window has no useful geometry of its own, and without an earlier value there is none
// to carry over, so even the state word stays empty.
TEST_F(CoreFormPlacement, MinimizedWindowWithNothingStoredStoresFiveEmptyParts)
{
    QWidget w;
    w.setWindowState(Qt::WindowMinimized);
    FormPlacement(&w, QStringLiteral("FormShort"), false, {}, {}, false, false, settings.get());
    EXPECT_EQ(settings->setting(QStringLiteral("FormShort")), QStringLiteral(";;;;"));
}

// Supplies a two-column grid whose header captions serve as the keys of the stored widths.
class CoreColumnWidths : public CoreSettingsFixture
{
protected:
    void SetUp() override
    {
        CoreSettingsFixture::SetUp();
        model.setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("名称")});
        grid.setModel(&model);
    }
    // Declared before the grid so that it is destroyed after it: setModel does not take ownership,
    // and the view must not outlive its model.
    QStandardItemModel model;
    QTableView grid;
};

TEST_F(CoreColumnWidths, NothingStoredGivesEveryGridColumnTheDefault)
{
    // The default is passed by reference: a grid given 0 gets 800 written back, and that figure is
    // then used for the columns.
    int def = 0;
    EXPECT_EQ(ColumnWidths(&grid, QStringLiteral("GoodGrid"), true, def, settings.get()), 1);
    EXPECT_EQ(def, 800);
    EXPECT_EQ(grid.columnWidth(0), twipsToPixels(800, grid.logicalDpiX()));
    EXPECT_EQ(grid.columnWidth(1), twipsToPixels(800, grid.logicalDpiX()));
}

TEST_F(CoreColumnWidths, StoredWidthsApplyByCaptionAndUnshownEntriesSurviveASave)
{
    settings->setSetting(QStringLiteral("GoodGrid"), QStringLiteral("名称=2000;单价=900"));
    int def = 0;
    ColumnWidths(&grid, QStringLiteral("GoodGrid"), true, def, settings.get());
    EXPECT_EQ(grid.columnWidth(0), twipsToPixels(800, 96));
    EXPECT_EQ(grid.columnWidth(1), twipsToPixels(2000, 96));
    // Qt would otherwise raise the 3 pixels set next to the header's own minimum section size, and
    // the lower limit applied on saving would go untested.
    grid.horizontalHeader()->setMinimumSectionSize(1);
    grid.setColumnWidth(0, 3);   // 45 twips
    ColumnWidths(&grid, QStringLiteral("GoodGrid"), false, def, settings.get());
    // Entries keep their stored order and new captions go to the end. 单价 has no column here yet
    // survives, and 45 twips are raised to the least width of 50. 名称 stays at 2000 although no
    // whole number of pixels times 15 gives that, so an untouched column keeps its stored figure.
    EXPECT_EQ(reopened()->setting(QStringLiteral("GoodGrid")), QStringLiteral("名称=2000;单价=900;编码=50"));
}

TEST_F(CoreColumnWidths, CaptionsMatchWithoutRegardToCase)
{
    model.setHorizontalHeaderLabels({QStringLiteral("PRICE")});
    settings->setSetting(QStringLiteral("DataGrid"), QStringLiteral("Price=900"));
    int def = 1200;
    ColumnWidths(&grid, QStringLiteral("DataGrid"), true, def, settings.get());
    // 900 / 15 = 60. A failed match would have fallen back to the default of 1200 twips, 80
    // pixels.
    EXPECT_EQ(grid.columnWidth(0), 60);
}

// A query column named by its expression may hold "=" in its caption, or the ";" that separates the
// entries. Its width, set by the user, comes back at every opening, and closing the window again and
// again stores one entry per column.
TEST_F(CoreColumnWidths, ACaptionHoldingASeparatorKeepsItsWidthAndItsOneEntry)
{
    struct Case
    {
        QStringList captions;
        QString stored;
    };
    // Widths of 200 and 100 pixels are 3000 and 1500 twips. In "a=b=c=1500" only the last "="
    // parts caption from width, and a ";" inside a caption is stored as the full-width "；" so that
    // it does not end the entry.
    const Case cases[] = {
        {{QStringLiteral("数量>=10"), QStringLiteral("a=b=c")}, QStringLiteral("数量>=10=3000;a=b=c=1500")},
        {{QStringLiteral("名称 & ';' & 型号"), QStringLiteral("名称")}, QStringLiteral("名称 & '；' & 型号=3000;名称=1500")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // Entries for captions not shown survive a save, so the key is reset or the first case's
        // entries would turn up in the second.
        settings->setSetting(QStringLiteral("DataGrid"), QString());
        model.setHorizontalHeaderLabels(c.captions);
        grid.setColumnWidth(0, 200);
        grid.setColumnWidth(1, 100);
        int def = 1200;
        ColumnWidths(&grid, QStringLiteral("DataGrid"), false, def, settings.get());
        for (int opening = 0; opening < 3; ++opening) {
            SCOPED_TRACE(opening);
            // A new view has no widths from the save above, so the 200 and 100 must be read back
            // through the altered caption.
            QTableView again;
            again.setModel(&model);
            ColumnWidths(&again, QStringLiteral("DataGrid"), true, def, settings.get());
            EXPECT_EQ(again.columnWidth(0), 200);
            EXPECT_EQ(again.columnWidth(1), 100);
            ColumnWidths(&again, QStringLiteral("DataGrid"), false, def, settings.get());
            EXPECT_EQ(reopened()->setting(QStringLiteral("DataGrid")), c.stored);
        }
    }
}

// Unlike the grid, a list given a default of 0 with nothing stored is left at the widths it has.
TEST_F(CoreColumnWidths, ListViewKeepsItsWidthsWhenNothingIsStored)
{
    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("货品编码"), QStringLiteral("状态")});
    list.header()->resizeSection(0, 123);
    int def = 0;
    ColumnWidths(&list, QStringLiteral("ErrGrid"), true, def, settings.get());
    EXPECT_EQ(list.header()->sectionSize(0), 123);
    ColumnWidths(&list, QStringLiteral("ErrGrid"), false, def, settings.get());
    // 123 * 15 = 1845. The 状态 figure is left open because a tree view stretches its last section
    // by default.
    EXPECT_TRUE(settings->setting(QStringLiteral("ErrGrid")).startsWith(QStringLiteral("货品编码=1845;状态=")));
}

TEST_F(CoreColumnWidths, SetupListColumnsKeepsEveryLayoutsWidthsUnderOneKey)
{
    QTreeWidget list;
    // Columns are parted by ";" and an optional number after "," sets the alignment: 1 is right, 2
    // is centred. The tag names the layout now in the list.
    EXPECT_EQ(SetupListColumns(&list, QStringLiteral("货品编码;类别;平均单价,1;状态,2"), QStringLiteral("RefGrid"),
                               QStringLiteral("Goods"), settings.get()),
              1);
    ASSERT_EQ(list.columnCount(), 4);
    EXPECT_EQ(list.headerItem()->text(2), QStringLiteral("平均单价"));
    EXPECT_TRUE(list.headerItem()->textAlignment(2) & Qt::AlignRight);
    EXPECT_TRUE(list.headerItem()->textAlignment(3) & Qt::AlignHCenter);
    EXPECT_EQ(list.header()->sectionSize(0), twipsToPixels(1100, 96));
    list.header()->resizeSection(0, 200);

    // The same tag again changes nothing.
    SetupListColumns(&list, QStringLiteral("A;B"), QStringLiteral("RefGrid"), QStringLiteral("goods"), settings.get());
    EXPECT_EQ(list.columnCount(), 4);

    // A different tag rebuilds the columns. The outgoing widths must be stored before that, or the
    // 200 pixels just set would be lost.
    SetupListColumns(&list, QStringLiteral("客户名称;货品编码"), QStringLiteral("RefGrid"), QStringLiteral("Customers"),
                     settings.get());
    ASSERT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.header()->sectionSize(0), twipsToPixels(1100, 96));
    // 货品编码 has moved from column 0 to column 1 and still gets its width, because the shared key is
    // looked up by caption. 客户名称 has no entry and takes 1100 twips.
    EXPECT_EQ(list.header()->sectionSize(1), 200);
    EXPECT_EQ(listLayoutTag(&list), QStringLiteral("Customers"));
}

TEST(CoreWindowHelpers, ArrangeButtonsPlacesARightAlignedRow)
{
    QWidget w;
    w.resize(600, 200);   // 9000 twips
    auto *ok = new QPushButton(&w);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto *cancel = new QPushButton(&w);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *other = new QPushButton(&w);
    other->setObjectName(QStringLiteral("cmdOther"));
    for (QPushButton *b : {ok, cancel, other})
        b->resize(80, 24);   // 1200 twips
    // Names match without regard to case. Margin and top are twips too, so the 300 becomes the 20
    // pixels expected below.
    EXPECT_EQ(ArrangeButtons(&w, QStringLiteral("cmdOK;CMDCANCEL"), 150, 300), 1);
    // left = 9000 - (2 - i) * (1200 + 50) - 150
    EXPECT_EQ(ok->pos(), QPoint(twipsToPixels(9000 - 2 * 1250 - 150, 96), 20));
    EXPECT_EQ(cancel->pos(), QPoint(twipsToPixels(9000 - 1250 - 150, 96), 20));
    // A button the list does not name gets the offset for i = 2, one past the last name: 8850
    // twips, 590 pixels.
    EXPECT_EQ(other->pos(), QPoint(twipsToPixels(9000 - 150, 96), 20));
}

TEST(CoreWindowHelpers, FlatHeaderTogglesAndTrimSysMenuRemovesButtons)
{
    QTreeWidget list;
    // FlatHeader flips the state instead of setting it, so the test compares with the starting
    // value and needs a second call to get back.
    const bool before = list.header()->sectionsClickable();
    FlatHeader(&list);
    EXPECT_NE(list.header()->sectionsClickable(), before);
    FlatHeader(&list);
    EXPECT_EQ(list.header()->sectionsClickable(), before);

    QWidget w(nullptr, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    w.resize(300, 200);
    TrimSysMenu(&w, false, false, true, true, true, false, false);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
    // Equal minimum and maximum sizes are how Qt fixes a window's size, so the user can no longer
    // drag its border.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    TrimSysMenu(&w, false, false, false, false, false, false, true);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(CoreWindowHelpers, ComboHelpersFindAndWiden)
{
    QComboBox combo;
    EXPECT_EQ(FitComboDropWidth(&combo), 0);
    combo.addItems({QStringLiteral("Apple"), QStringLiteral("apricot"), QStringLiteral("一个非常非常非常非常非常长的条目名称")});
    // The search is by leading text, ignores case and returns the first hit: "AP" fits both Apple
    // and apricot and gives 0, while "apr" fits only the second.
    EXPECT_EQ(FindComboItem(&combo, QStringLiteral("AP")), 0);
    EXPECT_EQ(FindComboItem(&combo, QStringLiteral("apr")), 1);
    EXPECT_EQ(FindComboItem(&combo, QStringLiteral("x")), -1);
    // Makes the combo narrower than its long entry, so the drop-down list has to be widened.
    combo.resize(40, 20);
    const int width = FitComboDropWidth(&combo);
    EXPECT_GT(width, 40);
    EXPECT_EQ(combo.view()->minimumWidth(), width);
    // The result has three meanings: 0 for a combo without entries, the new width when the list
    // was widened, and 1 when it is already wide enough.
    EXPECT_EQ(FitComboDropWidth(&combo), 1);
}

TEST(CoreWindowHelpers, FindTopWindowMatchesCaptionsIgnoringCase)
{
    QWidget w;
    w.setWindowTitle(QStringLiteral("Calculator"));
    w.show();
    EXPECT_EQ(FindTopWindow(QStringLiteral("CALCULATOR")), &w);
    EXPECT_EQ(FindTopWindow(QStringLiteral("nothing of that name")), nullptr);
    // Activating must also bring a minimized window back, not just hand it the focus.
    w.showMinimized();
    ActivateWindow(&w);
    EXPECT_FALSE(w.isMinimized());
}

} // namespace

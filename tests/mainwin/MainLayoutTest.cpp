// The main window's layout in twips: splitter clamps, one or two grids, the bars, the minimum window
// size, dragging and double-clicking the splitter.
#include "mainwin/MainLayout.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The window is 120 twips wider than its client area, and the two widths are used differently: the
// splitter's right limit comes from the window, 8000 - 1500 = 6500, while the right grid fills up
// to the client's 7880. Both bars count as shown unless a test switches them off.
MainLayoutInput window8000(int viewTab, double x)
{
    MainLayoutInput in;
    in.ViewTab = viewTab;
    in.X = x;
    in.windowWidth = 8000;
    in.clientWidth = 7880;
    in.clientHeight = 5000;
    in.toolbarHeight = 420;
    in.statusBarHeight = 300;
    return in;
}

TEST(MainwinLayout, SizeControlsTable)
{
    struct Case
    {
        const char *what;
        int viewTab;
        double x;
        double clamped;
        // With both grids, the right grid starts 40 twips after the splitter position and its
        // title 50 after it, and both run to the client edge: for 3000, 7880 - 3040 = 4840 and
        // 7880 - 3050 = 4830.
        LayoutRect grid0, grid1;
        int title0Width, title1Left, title1Width;
        bool title0, title1, panel3, panel4;
    };
    // Client 7880 x 5000, toolbar 420, titles 280, status bar 300: grids from 700, 4000 high.
    const Case cases[] = {
        {"both grids", 2, 3000, 3000, {0, 700, 3000, 4000}, {3040, 700, 4840, 4000}, 3000, 3050, 4830, true, true, true, true},
        {"stored 200 lays out at 1500", 2, 200, 1500, {0, 700, 1500, 4000}, {1540, 700, 6340, 4000}, 1500, 1550, 6330, true, true, true, true},
        {"stored 20000 in 8000 wide at 6500", 2, 20000, 6500, {0, 700, 6500, 4000}, {6540, 700, 1340, 4000}, 6500, 6550, 1330, true, true, true, true},
        {"half twip rounds to even", 2, 2500.5, 2500.5, {0, 700, 2500, 4000}, {2540, 700, 5340, 4000}, 2500, 2550, 5330, true, true, true, true},
        {"record view only", 0, 3000, 3000, {0, 700, 7880, 4000}, {0, 700, 0, 4000}, 7880, 0, 0, true, false, true, false},
        {"stock view only", 1, 3000, 3000, {0, 700, 0, 4000}, {0, 700, 7880, 4000}, 0, 10, 7880, false, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const MainLayoutResult r = SizeControls(window8000(c.viewTab, c.x));
        // The returned position keeps its fraction and only the rectangles are rounded: 2500.5
        // stays as it is here, while the left grid gets 2500 and the right one starts at 2540, not
        // 2541.
        EXPECT_DOUBLE_EQ(r.X, c.clamped);
        EXPECT_EQ(r.grid[0], c.grid0);
        EXPECT_EQ(r.grid[1], c.grid1);
        EXPECT_EQ(r.title0Width, c.title0Width);
        EXPECT_EQ(r.title1Left, c.title1Left);
        EXPECT_EQ(r.title1Width, c.title1Width);
        EXPECT_EQ(r.title0Visible, c.title0);
        EXPECT_EQ(r.title1Visible, c.title1);
        EXPECT_EQ(r.panel3Visible, c.panel3);
        EXPECT_EQ(r.panel4Visible, c.panel4);
        // The handle is placed sideways only when both grids show, but its top and height are set
        // for each view, 10 twips taller than the grids.
        EXPECT_EQ(r.handleMoved, c.viewTab == 2);
        EXPECT_EQ(r.handleTop, 700);
        EXPECT_EQ(r.handleHeight, 4010);
        EXPECT_EQ(r.grid0Visible, c.viewTab != 1);
        EXPECT_EQ(r.grid1Visible, c.viewTab != 0);
    }
}

TEST(MainwinLayout, BarsChangeTopAndHeight)
{
    MainLayoutInput in = window8000(2, 3000);
    in.statusBarShown = false;
    MainLayoutResult r = SizeControls(in);
    EXPECT_EQ(r.grid[0].Top, 700);
    EXPECT_EQ(r.grid[0].Height, 4300);   // taller by the status bar
    // The status bar is still off from the step above, so the gains add up: 4000 + 300 + 420 =
    // 4720.
    in.toolbarShown = false;
    r = SizeControls(in);
    EXPECT_EQ(r.grid[1].Top, 280);       // moved up by the toolbar
    EXPECT_EQ(r.grid[1].Height, 4720);
}

TEST(MainwinLayout, UnknownViewTabKeepsWidths)
{
    // A view tab outside 0 to 2 skips the horizontal part, so widths stay 0, yet heights are still
    // worked out.
    const MainLayoutResult r = SizeControls(window8000(5, 3000));
    EXPECT_FALSE(r.horizontal);
    EXPECT_EQ(r.grid[0].Width, 0);
    EXPECT_EQ(r.grid[0].Height, 4000);
}

TEST(MainwinLayout, MinimumWindowSize)
{
    const struct { int w, h, ew, eh; } cases[] = {
        {4000, 2000, 5000, 3000}, {6000, 2000, 6000, 3000}, {4999, 9000, 5000, 9000}, {5000, 3000, 5000, 3000},
    };
    // Width and height are raised in place and independently; a size exactly at the minimum is
    // left alone.
    for (const auto &c : cases) {
        int w = c.w, h = c.h;
        clampWindowSize(w, h);
        EXPECT_EQ(w, c.ew);
        EXPECT_EQ(h, c.eh);
    }
}

TEST(MainwinLayout, DraggingStopsAtTheMargins)
{
    // The drag offset counts less 28 twips, 3000 + 100 - 28 = 3072, and the result is then held
    // between 1500 and 8000 - 1500.
    EXPECT_EQ(splitterDragLeft(3000, 100, 8000), 3072);
    EXPECT_EQ(splitterDragLeft(3000, -5000, 8000), 1500);   // to the window's left edge
    EXPECT_EQ(splitterDragLeft(3000, 9000, 8000), 6500);
    EXPECT_EQ(splitterDragLeft(1500, 28, 8000), 1500);
}

TEST(MainwinLayout, DoubleClickThrowsTheSplitter)
{
    const int w = 7880;
    EXPECT_EQ(splitterDoubleClick(1500, w), w - 1500);        // at the left end: to the right
    EXPECT_EQ(splitterDoubleClick(w - 1500, w), 1500);        // and back
    // A splitter within a small distance of an end counts as being there and is thrown across: 60
    // twips off on the left, 59 on the right. Elsewhere it goes to the nearer end, and the exact
    // middle, 7880 / 2 = 3940, goes left.
    EXPECT_EQ(splitterDoubleClick(1560, w), w - 1500);
    EXPECT_EQ(splitterDoubleClick(w - 1559, w), 1500);
    EXPECT_EQ(splitterDoubleClick(4500, w), w - 1500);        // right of the middle: nearer end
    EXPECT_EQ(splitterDoubleClick(3000, w), 1500);
    EXPECT_EQ(splitterDoubleClick(3940, w), 1500);            // exactly the middle
}

} // namespace

/*
 * Works out positions and sizes from the numbers passed in and keeps nothing between calls.
 * SizeControls limits the splitter first, then sets the horizontal places by ViewTab, then the
 * vertical ones, which are the same for both grids. The splitter functions return a new left edge
 * and move nothing.
 */
#include "mainwin/MainLayout.h"

#include <cmath>

namespace kv {

using namespace MainLayoutConst;

MainLayoutResult SizeControls(const MainLayoutInput &in)
{
    MainLayoutResult r;
    double x = in.X;
    if (x < kSplitterMargin)
        x = kSplitterMargin;
    // Tested second, so the right limit wins when the window is narrower than both margins
    // together: at width 2000, X 5000 becomes 500.
    if (x > in.windowWidth - kSplitterMargin)
        x = in.windowWidth - kSplitterMargin;
    r.X = x;

    switch (in.ViewTab) {
    case 0:
        r.grid[0].Width = in.clientWidth;
        r.title0Width = in.clientWidth;
        r.title1Visible = false;
        r.panel4Visible = false;
        break;
    case 1:
        r.grid[1].Width = in.clientWidth;
        r.title1Left = kRightTitleIndent;
        r.title1Width = in.clientWidth;
        r.title0Visible = false;
        r.panel3Visible = false;
        break;
    case 2:
        // Rounded half to even, as the old run time rounded a single to an integer.
        r.grid[0].Width = int(std::nearbyint(x));
        r.handleMoved = true;
        // With X 2500.5 and a client width of 8000 the left grid is 2500 wide, the right one
        // starts at 2540 and gets the remaining 5460.
        r.grid[1].Left = int(std::nearbyint(x)) + kGridGap;
        r.grid[1].Width = in.clientWidth - (r.grid[0].Width + kGridGap);
        r.title0Width = r.grid[0].Width;
        r.title1Left = r.grid[1].Left + kRightTitleIndent;
        r.title1Width = r.grid[1].Width - kRightTitleIndent;
        break;
    // Only the horizontal part is skipped; the code below still sets top and height and reports
    // both grids visible.
    default:
        r.horizontal = false;
        break;
    }

    const int titlesTop = in.toolbarShown ? in.toolbarHeight : 0;
    const int top = titlesTop + in.titlesHeight;
    const int height = in.clientHeight - top - (in.statusBarShown ? in.statusBarHeight : 0);
    for (LayoutRect &g : r.grid) {
        g.Top = top;
        g.Height = height;
    }
    r.handleTop = top;
    r.handleHeight = height + kHandleExtraHeight;
    r.grid0Visible = in.ViewTab != 1;
    r.grid1Visible = in.ViewTab != 0;
    return r;
}

void clampWindowSize(int &width, int &height)
{
    if (width < kMinWindowWidth)
        width = kMinWindowWidth;
    if (height < kMinWindowHeight)
        height = kMinWindowHeight;
}

int splitterDragLeft(int handleLeft, int mouseX, int windowWidth)
{
    const int p = handleLeft + mouseX - kDragOffset;
    if (p < kSplitterMargin)
        return kSplitterMargin;
    if (p > windowWidth - kSplitterMargin)
        return windowWidth - kSplitterMargin;
    return p;
}

int splitterDoubleClick(int handleLeft, int clientWidth)
{
    // A handle at or near one stop is thrown to the other; elsewhere it goes to the nearer side.
    // At client width 9000, 1500 gives 7500, 7500 gives 1500, 5000 gives 7500 and 4000 gives 1500.
    if (handleLeft <= kDoubleClickMargin)
        return clientWidth - kSplitterMargin;
    if (handleLeft > clientWidth - kDoubleClickMargin)
        return kSplitterMargin;
    if (handleLeft > clientWidth / 2.0)
        return clientWidth - kSplitterMargin;
    return kSplitterMargin;
}

} // namespace kv

#pragma once
// The main window's layout as arithmetic in twips: where the two grids, their titles and the
// splitter handle go for a window size, a splitter position and the shown bars; the window's
// minimum size; where the splitter goes while it is dragged and when it is double-clicked.
#include <array>

namespace kv {

namespace MainLayoutConst {
constexpr int kSplitterMargin = 1500;     // nearest the splitter comes to either window edge
constexpr int kGridGap = 40;              // between the two grids
constexpr int kRightTitleIndent = 10;
constexpr int kHandleExtraHeight = 10;
constexpr int kDragOffset = 28;
constexpr int kDoubleClickMargin = 1560;
constexpr int kMinWindowWidth = 5000;
constexpr int kMinWindowHeight = 3000;
constexpr int kTitlesHeight = 280;        // picTitles
constexpr int kSplitterWidth = 150;       // imgSplitter
} // namespace MainLayoutConst

struct LayoutRect
{
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const LayoutRect &) const = default;
};

struct MainLayoutInput
{
    int ViewTab = 2;            // 0 record view, 1 stock view, 2 both
    double X = 5000;            // the splitter position asked for
    int windowWidth = 0;        // outer width of the window
    int clientWidth = 0;
    int clientHeight = 0;       // the whole inner height, toolbar and status bar included
    bool toolbarShown = true;   // 工具栏(&T) checked
    int toolbarHeight = 0;
    bool statusBarShown = true; // 状态栏(&B) checked
    int statusBarHeight = 0;
    int titlesHeight = MainLayoutConst::kTitlesHeight;
};

struct MainLayoutResult
{
    double X = 0;                    // the clamped splitter position
    bool horizontal = true;          // false for a ViewTab the layout does not know: widths unchanged
    std::array<LayoutRect, 2> grid;  // DBGrid(0), DBGrid(1); a grid not shown keeps Left 0 and Width 0
    int title0Width = 0;             // lblTitle(0)
    int title1Left = 0, title1Width = 0;   // lblTitle(1)
    bool title0Visible = true, title1Visible = true;
    bool panel3Visible = true, panel4Visible = true;   // status panels of the two views' totals
    bool handleMoved = false;        // the handle's left edge becomes X (both grids shown)
    int handleTop = 0, handleHeight = 0;
    bool grid0Visible = true, grid1Visible = true;     // applied only while the window is visible
};

// SizeControls: the whole layout for one splitter position.
MainLayoutResult SizeControls(const MainLayoutInput &in);

// The window size after a resize: at least 5000 by 3000 twips (a minimised window is left alone).
void clampWindowSize(int &width, int &height);

// The drag bar's left edge while the splitter is dragged: handle's left + mouse X − 28, kept 1500
// from either edge of the window's outer width.
int splitterDragLeft(int handleLeft, int mouseX, int windowWidth);
// Where a double-click throws the splitter (handle's left edge, client width).
int splitterDoubleClick(int handleLeft, int clientWidth);

} // namespace kv

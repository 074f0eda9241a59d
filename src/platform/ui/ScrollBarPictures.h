#pragma once
// The scroll bars of the data grids are drawn from pictures kept for the looks they had. The table
// view lays its scroll bars out again, and so draws them again, whenever its row count changes: a
// posting into a long view does that, and a styled scroll bar costs more to draw than the rows.
// Only for the Fusion style, which draws a scroll bar from its option alone; under another style
// (one that animates hovering, say) the bars are drawn by that style as always.
class QScrollBar;

namespace kv {

void DrawFromKeptPictures(QScrollBar *bar);

} // namespace kv

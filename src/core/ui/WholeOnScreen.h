#pragma once
// Keeps a window that opens at a remembered place whole on a screen: the place may have been left
// on a larger desktop or on a second screen that is gone, and a modal window standing there would
// be out of sight while the program waits for it.

class QWidget;

namespace kv {

// Moves the window, by the least way, so that its frame lies whole on the screen that holds its
// centre (the primary screen when none does). A window larger than that screen keeps its title
// bar on it. A window already whole on a screen stays where it is.
void KeepWholeOnScreen(QWidget *window);

} // namespace kv

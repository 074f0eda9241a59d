#pragma once
// The entry window's commands in the program: 操作 (stock-in, stock-out, transfer, processing,
// goods registration) and the stock query, each opening a new modal entry window with the
// workspace's entry context, after the main view shows the record kind of the document.
#include <functional>

namespace kv {

class Workspace;
class frmInOut;

// Runs one prepared entry window; tests pass one that inspects the window. Empty: exec().
using RunEntryWindow = std::function<void(frmInOut &window)>;

// Registers mnuSubOperate_0..4 and mnuSubQuery.
void registerEntryWindows(Workspace &ws, RunEntryWindow run = {});

// Opens the entry window of a launcher (0 to 4 the 操作 items, 5 the stock query) as its command
// does: the right is asked again, failures are shown.
void openEntryWindow(Workspace &ws, int launcherIndex, const RunEntryWindow &run = {});

} // namespace kv

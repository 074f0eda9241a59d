#pragma once
// The stock-check and correction commands of the main window: starting and ending a check, filling
// and posting its differences, deleting and clearing stock rows, cancelling, modifying and deleting
// posted records and replacing tax rates. They act on the main window's views through the
// workspace and provide the window service CreatNewCheck.
namespace kv {

class Workspace;

void registerStockCheckWindows(Workspace &ws);

// frmMain.CreatNewCheck: starts a running check and shows its lines in the stock view, editable.
void StartNewCheck(Workspace &ws);
// frmMain.EndStockCheck: ends the running check, kept (differences posted) or discarded.
bool EndStockCheck(Workspace &ws, bool keep);

} // namespace kv

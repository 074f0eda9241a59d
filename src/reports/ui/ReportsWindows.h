#pragma once
// The reports' part of the program: the current printer (restored from the settings store when the
// program starts), the File menu's 打印设置 and the main window's print and summary commands.
namespace kv {

class Workspace;

void registerReportsWindows(Workspace &ws);

} // namespace kv

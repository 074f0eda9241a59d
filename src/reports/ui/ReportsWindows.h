#pragma once
// The reports' part of the program: the current printer (restored from the settings store when the
// program starts) and the File menu's 打印设置.
namespace kv {

class Workspace;

void registerReportsWindows(Workspace &ws);

} // namespace kv

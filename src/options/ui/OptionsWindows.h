#pragma once
namespace kv {
class Workspace;
// Provides the options dialog to the main window's command 系统选项.
void registerOptionsWindows(Workspace &ws);
} // namespace kv

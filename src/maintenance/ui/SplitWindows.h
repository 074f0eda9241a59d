#pragma once

namespace kv {
class Workspace;
// 拆分帐套 of the file menu: the split window.
void registerSplitWindows(Workspace &ws);
} // namespace kv

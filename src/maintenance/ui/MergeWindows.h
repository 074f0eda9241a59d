#pragma once

namespace kv {
class Workspace;
// 合并帐套 of the file menu: another account set merged into the open one.
void registerMergeWindows(Workspace &ws);
} // namespace kv

#pragma once
// The goods window in the running program: its window service (the main window's 货品信息管理 and
// the reference window's 货品管理 open it through it), with its context taken from the workspace.
namespace kv {

class Workspace;

void registerGoodsWindows(Workspace &ws);

} // namespace kv

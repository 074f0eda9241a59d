#pragma once
// The customization window (数据库定制, needs 数据结构定制) and the user-tables browser (用户扩展信息).
namespace kv {
class Workspace;
void registerCustomizeWindows(Workspace &ws);
} // namespace kv

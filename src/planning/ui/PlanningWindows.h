#pragma once
// The windows of plans, shortage and reference information, offered to the rest of the program.
namespace kv {
class Workspace;
void registerPlanningWindows(Workspace &ws);
} // namespace kv

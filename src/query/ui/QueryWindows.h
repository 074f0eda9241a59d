#pragma once
namespace kv {
class Workspace;
// The query road's windows and commands: the data filter (AskFilter, ShowViewFilter), the query
// builder (ShowQuery), the tax and profit totals (ShowTotals) and the login records (用户登录记录).
void registerQueryWindows(Workspace &ws);
} // namespace kv

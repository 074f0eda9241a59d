#pragma once
// The windows of the stock-check records, the merging of duplicates, the stock verification and the
// goods data adjustment, provided as the window services ShowCheckMan, ShowVerify and ShowModify.
namespace kv {
class Workspace;
void registerVerifyWindows(Workspace &ws);
} // namespace kv

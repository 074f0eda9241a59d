#pragma once
// The export commands and service and the import window of the program.
namespace kv {
class Workspace;
void registerExchangeWindows(Workspace &ws);
} // namespace kv

#pragma once
namespace kv {
class Workspace;
// The designed bill of a posted document (打印标准单据): provides the PrintStandardBill service.
void registerTemplateServices(Workspace &ws);
} // namespace kv

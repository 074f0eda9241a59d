#pragma once
// The main window's print and summary commands: the period and stock reports, the document bill, the
// template bill, the sales receipt, the four summaries, the document brief and the two stock lists.
namespace kv {

class Workspace;

void registerReportCommands(Workspace &ws);

} // namespace kv

#pragma once
// The account-set file commands: 新建帐套, 打开帐套 and the recent-file entries of the file menu, the
// purge (数据清理), and the compaction, backups and restores of the tools menu; the services the main
// window's exit and the opening's recovery prompts call; the shared whole-file lock of the open set.
#include <QString>

namespace kv {

class Workspace;

void registerAccountFileWindows(Workspace &ws);

// frmMain.OpenDataFile: opens the account set at path ("" asks for it) with every check of the
// opening and reloads the views; 1 when another set was opened, 0 otherwise.
int OpenDataFile(Workspace &ws, QString &path);

} // namespace kv

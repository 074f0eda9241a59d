#pragma once
// The launchers of the main window as data: the partner field of the reference command, and the
// commands whose windows belong to parts of the program not built yet. (The openings of the entry
// window are the entry window's own: entry/EntryLaunchers.h.)
#include <QString>
#include <QStringList>

namespace kv {

// The partner field of the reference command by record-view kind (any grid): 0 "供货单位";
// 1 OperModeWord + "单位" ("领料单位" or "提货单位"); 3 "相关单位"; empty for 2 and 4.
QString ReferPartyField(int goodDir, const QString &operModeWord);

// Commands of the main window whose windows come with later parts of the program; they stay
// disabled until those windows exist.
QStringList CommandsAwaitingWindows();

} // namespace kv

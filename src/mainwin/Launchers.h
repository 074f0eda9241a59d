#pragma once
// The launchers of the main window as data: the six openings of the entry window (mode, whether
// summary mode ends, the record kind shown, caption and first button), the partner field of the
// reference command, and the commands whose windows belong to parts of the program not built yet.
#include <QString>
#include <QStringList>

namespace kv {

struct EntryLauncher
{
    const char *member;       // "OpenInEntry" ...
    int entryMode;            // EntryMode
    bool endsSummary;         // summary mode is switched off first
    int recordKind;           // the record view is switched to it; -1 none
    QString caption;          // the window caption without "(修改)"
    bool modifyCaption;       // "(修改)" is added while ModifyMode is not 0
    QString firstButton;      // caption of cmdCommand(0); empty: unchanged
    bool reportsFailures;     // the processing launcher reports a failure, the others go on
};

// The launchers in the order of the 操作 menu items (0 stock-in ... 4 goods registration) and
// 5 the stock query; nullptr for any other index.
const EntryLauncher *entryLauncher(int index);
// The entry window's caption for a launcher and ModifyMode.
QString EntryCaption(const EntryLauncher &launcher, int modifyMode);

// The partner field of the reference command by record-view kind (any grid): 0 "供货单位";
// 1 OperModeWord + "单位" ("领料单位" or "提货单位"); 3 "相关单位"; empty for 2 and 4.
QString ReferPartyField(int goodDir, const QString &operModeWord);

// Commands of the main window whose windows come with later parts of the program; they stay
// disabled until those windows exist.
QStringList CommandsAwaitingWindows();

} // namespace kv

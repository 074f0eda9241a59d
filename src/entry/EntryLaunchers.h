#pragma once
// The six openings of the entry window as data: mode, whether summary mode ends, the record kind
// shown, caption and first button. The menu commands of 操作 and the stock query open them.
#include <QString>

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

} // namespace kv

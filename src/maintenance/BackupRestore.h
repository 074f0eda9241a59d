#pragma once
// Backup, restore and compaction of an account set as a whole file. Each works on the closed file
// while it holds the set's whole-file lock exclusively (so no other program has the set open), and
// never deletes the set first: the new file is made under a private name in the set's folder,
// checked (integrity check and its "Version" row), synced and then renamed over the old one. The
// open set is closed for the work and opened again afterwards, unless the caller says otherwise.
#include "maintenance/Cabinet.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace kv {

struct CoreState;
class UserService;
class VolumeMedium;

struct AccountFileContext
{
    CoreState &core;
    UserService &ui;
    QString password;   // the account-set password
    // Lets go of the open set before it closes (the workspace's accountSetClosing); may be empty.
    std::function<void()> closing;
    // Opens the set again as the opening does (with its checks) and reloads what shows it; true when
    // it is open. Empty: the set is opened plainly (tools and tests).
    std::function<bool(const QString &path)> reopen;
    // Switches the heartbeat timer of the main window; may be empty.
    std::function<void(bool on)> timer;
    // The save (save true) or open dialog: title, proposed name, default extension, filter; "" when
    // cancelled.
    std::function<QString(const QString &title, bool save, const QString &proposed, const QString &defExt,
                          const QString &filter)>
        chooseFile;
    // Lets window messages run during long work; may be empty.
    std::function<void()> idle;
    // The medium external volumes are written to and read from (default: this computer's disks).
    const VolumeMedium *medium = nullptr;
    // Told each stage of the work as it is reached ("locked", "compacted", "checked", "replaced",
    // "volumes"); for tests that stop the program half-way.
    std::function<void(const char *stage)> stage;
    // A payload larger than this is written plain even when a cabinet was asked for.
    qint64 largestCabinetFile = Cabinet::kLargestFile;
    // The program's clock, which dates the name an external backup is proposed under; empty: the
    // system's.
    std::function<QDateTime()> now = {};
};

// The internal backup beside the set: "storebak.dat" for "storage.dat" (any case); for a set named
// with ".KVD" or without an extension, the name without it followed by "bak.KVB", a name no external
// backup takes by default; for a set of another extension, its whole name followed by ".KVB". The
// internal restore of such a set also takes a backup made under the first form before, when no set
// of the same name with ".KVD" or without an extension lies beside it.
QString internalBackupPath(const QString &dataFile);

// The backup: 1 when complete (an external one only after its volumes were read back), 0 otherwise.
// sTarget: the first volume (empty: ask); for an internal backup it receives the backup's path.
int BackupDataFile(const AccountFileContext &ctx, bool bInternal, bool bQuiet, QString sDataFile, bool bNoPrompt,
                   bool bCompact, QString &sTarget, bool bNoCabinet, bool bNoReopen);
// The restore: 1 when the set's file was replaced, 0 otherwise. sDataFile empty: the open set (the
// variable receives its path). sSource: the first volume (empty: ask); for an internal restore it
// receives the internal backup's path.
int RestoreDataFile(const AccountFileContext &ctx, bool bInternal, bool bQuiet, QString &sDataFile, bool bNoPrompt,
                    bool bCompact, QString &sSource);
// The compaction: 1 when the set's file was replaced by its compacted copy, 0 otherwise.
int CompactDataFile(const AccountFileContext &ctx, bool bQuiet, QString sDataFile, bool bNoPrompt, bool bNoReopen);

// The file dialogs' filter of backups.
QString backupFileFilter();

} // namespace kv

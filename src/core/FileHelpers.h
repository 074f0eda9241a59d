#pragma once
// Small helpers for files and processes: splitting paths, reading value lines of template files,
// copying files with progress, running a program and waiting for it, the program's folders, and
// the parts of the file dialog that need no window (its filter, initial folder and extension rules).
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QIODevice;

namespace kv {

class RegistrySettings;
class UserService;

// The folder of the program's writable files (the default account set, logs, spool files): the
// per-user data folder (~/.local/share/StockKeeper), made readable by the user only when it is
// created. Rebuilding or reinstalling the program never touches it. No trailing separator.
QString ProgramFolder();
// The folder of the executable (a build tree, a portable copy or the installed bin folder).
QString ExecutableFolder();
// Where read-only resources are looked for, in order: the executable's folder, the data folder of the
// prefix it is installed in (<prefix>/share/StockKeeper), the system's data folders.
QStringList ResourceFolders();
// A read-only resource of the program ("TIPOFDAY.TXT", templates): the first of ResourceFolders that
// holds it; the path in the executable's folder when it is found nowhere.
QString ResourcePath(const QString &fileName);

// The folder part (before the last "\" or "/"; with bTrailingSlash that separator appended when the
// folder is not empty) or the file-name part (after it; the whole path when it has none).
QString SplitPath(const QString &sPath, bool bFolder, bool bTrailingSlash = false);
// sText up to its first NUL character.
QString TrimNullChar(const QString &sText);

// Reads the next value line of an open text file (Simplified-Chinese code page, CR LF or CR line
// ends): spaces at both ends of a line are ignored, empty lines and lines beginning with "'" skipped.
// With a key, only a line beginning with it (case counts) is taken and the rest after the key
// returned; the lines passed over are consumed. "" at the end of the file or on a read error.
QString ReadTextValue(QIODevice &file, const QString &sKey);

// Writes all of bytes into a file opened unbuffered; false when the disk refuses any of them. A disk
// that fills up takes the first bytes and refuses the rest: the rest is offered again, so that the
// file's error tells why (a full disk) instead of leaving the short write unexplained.
bool writeWhole(QIODevice &file, const QByteArray &bytes);

// Copies sFrom to sTo, creating missing folders of the target. Never replaces the file at
// protectedPath (the open account set) or the files beside it, nor copies a file onto itself; an
// existing target is replaced only when replaceExisting. progress(done, total) may return false to
// cancel. Returns 0 on success, otherwise a non-zero code and *error (when given) says why. Nothing is
// left at sTo after a failure (a replaced target keeps its old content).
int copyFileWithProgress(const QString &sFrom, const QString &sTo, bool replaceExisting,
                         const QString &protectedPath,
                         const std::function<bool(qint64 done, qint64 total)> &progress = {},
                         QString *error = nullptr);

// Whether two paths name the same file (canonical paths; a path that does not exist yet compares by
// its absolute path).
bool sameFile(const QString &a, const QString &b);

// Whether path names the account set at setPath or one of the files the database keeps beside it
// while it is open (its journal, its log and the log's index): writing over any of them loses the set.
bool isAccountSetFile(const QString &path, const QString &setPath);

// The name of the file in `folder` that is called `fileName` in any letter case (tables of other
// programs come in upper, lower or mixed case); "" when there is none.
QString fileNameInFolder(const QString &folder, const QString &fileName);

// Runs a program with its arguments (no shell) and waits for it while window messages keep running.
// Result: 1 when it ran and ended with exit status 0; 0 when it could not be started, crashed or
// ended with another status, after showing why in a plain message box.
int ShellWait(UserService &ui, const QString &program, const QStringList &arguments);

// What ShellOpen may hand to the desktop: an existing file, an http(s) or ftp address, or a mail
// address (with or without "mailto:"). An invalid QUrl for anything else (programs included).
QUrl shellOpenTarget(const QString &sTarget);

// A private folder of this user for temporary files (created readable by the user only), with a
// trailing "/"; "" when it cannot be made.
QString GetSystemDir();

// --- the window-free rules of ShowFileDialog ---
// The program's filter text ("描述;*.a,*.b;描述2;*.c") as Qt name filters ("描述 (*.a *.b)", ...).
QStringList fileDialogFilters(const QString &sFilter);
// The folder a file dialog starts in: sInitDir, else the remembered "ExportPath", else the program
// folder; with a trailing separator.
QString fileDialogInitialDir(const QString &sInitDir, const RegistrySettings &settings);
// Completes a chosen path: sDefExt gets a leading "." when it has none (changed in place); a name
// without "." gets it appended.
QString applyDefaultExtension(const QString &chosenPath, QString &sDefExt);

} // namespace kv

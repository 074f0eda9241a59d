#pragma once
// The file and shell helpers that show something: the open and save dialog, the copy with its
// progress window, and opening a document or address with the desktop's program.
#include <QString>

class QWidget;

namespace kv {

class RegistrySettings;
class UserService;

// The open (bSave false) or save dialog. sFilter in the program's form ("描述;*.a,*.b;..."); the first
// filter is selected; sInitDir empty starts in the remembered "ExportPath" (default the program
// folder); sDefExt gets a leading "." and is appended to a chosen name without one; bRemember stores
// the chosen folder as "ExportPath". Choosing an existing file to save over asks nothing: the caller
// asks its own question. Returns the full path, or "" when cancelled.
QString ShowFileDialog(UserService &ui, QWidget *hWndOwner, const QString &sTitle, bool bSave,
                       const QString &sFileName, QString &sDefExt, const QString &sFilter,
                       const QString &sInitDir, bool bRemember, RegistrySettings *settings = nullptr);

// Copies sFrom to sTo with a progress window titled sProgressTitle, creating missing folders. An
// existing target is replaced only after the user agrees; the file at protectedPath (the open
// account set) is never replaced. Returns 0 on success; otherwise non-zero, after saying why (a copy
// the user declined or cancelled says nothing more).
int ShellCopyFile(UserService &ui, QWidget *hWndOwner, const QString &sFrom, const QString &sTo,
                  const QString &sProgressTitle, const QString &protectedPath = {});

// The open-file dialog of the account-set commands ("指定帐套文件", the account-set filter, the chosen
// folder remembered). "" when cancelled.
QString ChooseAccountSetFile(UserService &ui, QWidget *owner = nullptr);

// Opens a document, a web address or a mail address with the desktop's program. Anything else
// (a program, a missing file) is refused. Returns false after saying why.
bool ShellOpen(UserService &ui, const QString &sTarget);

} // namespace kv

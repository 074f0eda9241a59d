#pragma once
// Opening an account set: the file must open with the account-set password, carry a format the
// program works with, have a valid user and show no sign that the clock went back. Every failure
// is answered with a prompt (another file, repair, restore from a backup, a new login, or quit) and
// the answer leads back into the opening, until it succeeds or the user quits.
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

namespace kv {

struct CoreState;
class UserService;

// The user side of the opening; the users subsystem implements it over CurrentUser and the password
// of the last login.
class AccountLogin
{
public:
    virtual ~AccountLogin() = default;
    // True when there is a current user, the newly opened account set has a user of that name that
    // is not locked, and the password of the last login matches it.
    virtual bool revalidate() = 0;
    // Loads the current user again by its ID with the rights of its groups combined (appMode
    // passed through). Called after revalidate() or showLogin() succeeded.
    virtual void loadCombinedRights(int appMode) = 0;
    // The right `index` of `category` of the current user.
    virtual bool hasRight(int index, int category) const = 0;
    // ID of the current user (13 is the senior administrator); 0 when there is none.
    virtual int currentUserID() const = 0;
    // ShowLogin: the login dialog, proposing the senior administrator; true after a successful
    // login, which has replaced the current user and the remembered password.
    virtual bool showLogin() = 0;
};

// The restore from a backup (account-set maintenance).
class AccountRestore
{
public:
    virtual ~AccountRestore() = default;
    // Replaces the account set at path by its internal backup (useInternalBackup) or by external
    // backup volumes; asks and reports itself unless silent. 1 when replaced, 0 when declined or failed.
    virtual int RestoreDataFile(bool &useInternalBackup, bool &noMainWindow, QString &path, bool &silent,
                                bool &compact, QString &sourceFile) = 0;
};

struct OpenAccountSetServices
{
    CoreState &state;
    UserService &ui;
    AccountLogin &login;
    QString password;                        // the account-set password (AccountSetPassword())
    AccountRestore *restore = nullptr;       // without one, the prompts offer no restore
    std::function<QString()> chooseFile;     // the open-file dialog for account sets; "" = cancelled
    std::function<void()> addMRU;            // puts the open account set at the head of the recent list
    std::function<QDateTime()> now;          // the clock (default: the system's)
};

enum class OpenOutcome {
    Opened,       // state.CurrentDB holds an account set that passed every check
    EndProgram,   // the user chose to quit (after the message): end the process at once
};

// Opens the account set at path ("" or a folder: "storage.dat" of the program folder or of that
// folder); path becomes the file finally opened. addToRecentList: put it at the head of the
// recently used list on success.
OpenOutcome OpenAccountSet(const OpenAccountSetServices &services, QString &path, bool addToRecentList);

// Ends the process at once, as quitting from the opening does: nothing is unloaded or saved.
[[noreturn]] void EndProgramNow();

// The open-file dialog's title and filter for account sets.
QString accountSetDialogTitle();
QString accountSetFileFilter();

// Where ShowLogin places the login dialog: over the splash window (the active window named
// "frmSplash", in any case) at 0.3 of its width and 0.6 of its height, else centred on the screen.
QPoint loginDialogPosition(const QString &activeWindowName, const QRect &activeWindow, const QSize &screen,
                           const QSize &dialog);

// Whether a file-system type (as the system names it: "nfs4", "cifs", "fuse.sshfs", ...) is a
// network file system.
bool isNetworkFileSystem(const QString &type);

// The texts of the opening's prompts.
namespace OpenText {
QString choice();            // 选择"是"-指定新的帐套;"否"-尝试由备份恢复;"取消"-退出系统.
QString exclusiveChoice();   // 选择"是"-指定新的帐套;"否"-退出系统.
QString restoreChoice();
QString missingFile();
QString loginNeeded();
QString clockRefused();
QString internalRestoreFailed();
QString restoreFailed();
QString cancelled();
QString quitSuffix();
QString damaged();
QString repairQuestion();
QString repairUseless();
QString exclusive();
QString readOnly();
QString readOnlyHint();
QString unavailable();
QString unavailableHint();
QString clockQuestion();
QString clockAdvice();
QString clearReadOnlyQuestion(const QString &path);
} // namespace OpenText

} // namespace kv

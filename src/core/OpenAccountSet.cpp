/*
 * Takes an account set from a path to an open, checked database by way of a small state machine.
 * One step runs at a time: resolve the path, open the file, check its version, the user and the
 * clock, then add it to the recent list. A step that fails throws OpenError or DbError; both are
 * reduced to a number with a text, from which handle() finds the next step or ends the opening.
 * The steps share the caller's path, CurrentDB and AppMode, and resolving must come before opening
 * because AppMode decides the journal.
 */
#include "core/OpenAccountSet.h"

#include "core/AccountVersion.h"
#include "core/CoreState.h"
#include "core/FileHelpers.h"
#include "core/LastUse.h"
#include "core/NewAccountSet.h"
#include "platform/Database.h"
#include "platform/UserService.h"
#include "platform/Values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace kv {

namespace OpenText {
QString choice() { return QStringLiteral("选择\"是\"-指定新的帐套;\"否\"-尝试由备份恢复;\"取消\"-退出系统."); }
QString exclusiveChoice() { return QStringLiteral("选择\"是\"-指定新的帐套;\"否\"-退出系统."); }
QString restoreChoice() { return QStringLiteral("选择\"是\"-由内部备份恢复;\"否\"-由外部备份恢复;\"取消\"-退出系统."); }
QString missingFile() { return QStringLiteral("帐套文件不存在!"); }
QString loginNeeded() { return QStringLiteral("需要用户登录."); }
QString clockRefused() { return QStringLiteral("您的计算机的时间异常!请以高级管理员身份重新登录."); }
QString internalRestoreFailed() { return QStringLiteral("由内部备份数据库恢复失败,是否从外部数据备份恢复?"); }
QString restoreFailed() { return QStringLiteral("未能由备份恢复数据."); }
QString cancelled() { return QStringLiteral("登录过程被用户取消."); }
QString quitSuffix() { return QStringLiteral("系统退出."); }
QString damaged() { return QStringLiteral("对不起,系统数据库意外损坏!"); }
QString repairQuestion() { return QStringLiteral("尝试自动修复吗?"); }
QString repairUseless() { return QStringLiteral("对不起!修复工具无效!"); }
QString exclusive() { return QStringLiteral("数据库文件被其它程序以独占方式打开."); }
QString readOnly() { return QStringLiteral("数据库文件只读,系统启动失败."); }
QString readOnlyHint() { return QStringLiteral("请联系网络管理员,获取帐套所在目录的读写权限!"); }
QString unavailable() { return QStringLiteral("数据源不可用."); }
QString unavailableHint() { return QStringLiteral("请与网管人员联系,检查网络连接."); }
QString clockQuestion() { return QStringLiteral("计算机当前时间可能异常!计算机系统时间与实际相符吗?"); }
QString clockAdvice() { return QStringLiteral("请通过操作系统的'控制面板'修改当前日期和时间后,再按'确定'."); }
QString clearReadOnlyQuestion(const QString &path)
{
    return QStringLiteral("帐套文件是只读文件,要清除它的只读属性后重新打开吗?\n[%1]").arg(QDir::toNativeSeparators(path));
}
} // namespace OpenText

QString accountSetDialogTitle() { return QStringLiteral("指定帐套文件"); }

// Descriptions and patterns alternate, separated by semicolons, while commas join the patterns of
// one entry; the string therefore holds four pairs.
QString accountSetFileFilter()
{
    return QStringLiteral("帐套文件(*.dat,*.KVD);*.dat,*.KVD;旧版帐套文件(*.dat);*.dat;新版帐套文件(*.KVD);*.KVD;"
                          "所有文件(*.*);*.*");
}

bool isNetworkFileSystem(const QString &type)
{
    return isNetworkFileSystemType(type);
}

// A splash window at (100, 50) of 400 x 300 gives (100 + 120, 50 + 180) = (220, 230). Without it,
// a 400 x 300 dialog on a 1920 x 1080 screen lands at (760, 390).
QPoint loginDialogPosition(const QString &activeWindowName, const QRect &activeWindow, const QSize &screen,
                           const QSize &dialog)
{
    if (activeWindowName.compare(QLatin1String("frmSplash"), Qt::CaseInsensitive) == 0)
        return QPoint(activeWindow.left() + qRound(0.3 * activeWindow.width()),
                      activeWindow.top() + qRound(0.6 * activeWindow.height()));
    return QPoint((screen.width() - dialog.width()) / 2, (screen.height() - dialog.height()) / 2);
}

// std::_Exit runs no static destructors and no atexit handlers, which std::exit would do; anything
// that must reach the disk has to be written before this call.
void EndProgramNow()
{
    std::_Exit(0);
}

namespace {

// These numbers meet the DbErr numbers in the one switch of handleOnce(), so a new one must differ
// from them all; a duplicate case label does not compile.
constexpr int kCancelled = 1001;
constexpr int kRestoreFailed = 1002;
constexpr int kBadVersion = 1003;
constexpr int kLoginNeeded = 1004;
constexpr int kClockRefused = 1005;
constexpr int kInternalRestoreFailed = 1006;
constexpr int kMissingFile = 1007;
constexpr int kUnavailable = 52;

// How many times an account set opened exclusively elsewhere is tried again before the user is
// offered the other choices.
constexpr int kExclusiveRetries = 5;

const QString kNewline = QStringLiteral("\n");

struct OpenError
{
    int number;
    QString description;
};

// Resolve to Recent follow one another when nothing fails. LoginAgain is entered from failure
// handling alone and goes on at Accepted, since a successful login dialog has already done the
// work of User.
enum class Step { Resolve, Open, Version, User, Accepted, Clock, Recent, LoginAgain };

class Opening
{
public:
    Opening(const OpenAccountSetServices &s, QString &path, bool addToRecent)
        : s(s), state(s.state), ui(s.ui), path(path), addToRecent(addToRecent)
    {
    }

    OpenOutcome run()
    {
        Step step = Step::Resolve;
        for (;;) {
            // The failure is copied out of the catch block and handled below it, so the prompts
            // run after the exception has ended and may throw new ones of their own.
            std::optional<OpenError> failure;
            try {
                switch (step) {
                case Step::Resolve: resolvePath(); step = Step::Open; break;
                case Step::Open: openFile(); step = Step::Version; break;
                case Step::Version: checkVersion(); step = Step::User; break;
                case Step::User:
                    if (!s.login.revalidate())
                        throw OpenError{kLoginNeeded, OpenText::loginNeeded()};
                    step = Step::Accepted;
                    break;
                case Step::Accepted: accepted(); step = Step::Clock; break;
                case Step::Clock: checkClock(); step = Step::Recent; break;
                case Step::Recent:
                    if (addToRecent && s.addMRU)
                        s.addMRU();
                    return OpenOutcome::Opened;
                case Step::LoginAgain: step = loginAgain(); break;
                }
                continue;
            } catch (const OpenError &e) {
                failure = e;
            } catch (const DbError &e) {
                failure = OpenError{e.number(), e.message()};
            }
            ui.setWaitCursor(false);
            const std::optional<Step> next = handle(*failure, step);
            if (!next)
                return OpenOutcome::EndProgram;
            step = *next;
        }
    }

private:
    // --- the steps ---

    void resolvePath()
    {
        // An empty path means storage.dat in ProgramFolder(), and a bare file name is looked for
        // in the current directory. The full name is written back to path, so a later retry,
        // repair or restore works on the same file even if the current directory changes.
        QString folder, name;
        if (path.isEmpty()) {
            folder = ProgramFolder();
            name = QStringLiteral("storage.dat");
        } else {
            folder = SplitPath(path, true, false);
            name = SplitPath(path, false);
            if (folder.isEmpty() && !path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1Char('\\')))
                folder = QDir::currentPath();
        }
        if (folder.isEmpty() || !(folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
            folder += QLatin1Char('/');
        if (name.isEmpty())
            name = QStringLiteral("storage.dat");
        path = folder + name;
        state.DataFolder = folder;

        // stat follows links, so a link to a regular file passes, and one that leads nowhere fails
        // with ENOENT and counts as a missing file.
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
            // A path that cannot even be looked at (a folder without rights, a network share that
            // does not answer) is another failure than a file that is not there.
            if (errno == ENOENT || errno == ENOTDIR)
                throw OpenError{kMissingFile, OpenText::missingFile() + kNewline + QLatin1Char('[')
                                                  + QDir::toNativeSeparators(path) + QLatin1Char(']')};
            throw OpenError{kUnavailable, OpenText::unavailable()};
        }
        if (!S_ISREG(st.st_mode))
            throw OpenError{kMissingFile, OpenText::missingFile() + kNewline + QLatin1Char('[')
                                              + QDir::toNativeSeparators(path) + QLatin1Char(']')};

        // A network-style prefix settles the mode by itself; other folders are judged by their
        // file system, so a share mounted under an ordinary path also gets AppMode 1.
        if (folder.startsWith(QLatin1String("//")) || folder.startsWith(QLatin1String("\\\\")))
            state.AppMode = 1;
        else
            state.AppMode = isNetworkFileSystem(QString::fromUtf8(QStorageInfo(folder).fileSystemType())) ? 1 : 0;
    }

    // Runs again after a repair, a cleared read-only flag or a retry, so the earlier connection is
    // closed first. If the open throws, CurrentDB stays closed.
    void openFile()
    {
        state.CurrentDB.close();
        OpenOptions options;
        options.password = s.password;
        // A shared folder keeps the rollback journal: write-ahead logging is unsafe there.
        options.journal = state.AppMode == 1 ? JournalMode::Rollback : JournalMode::Automatic;
        state.CurrentDB.replace(Database::open(path, options));
    }

    // The version is stored before the check can throw, because accepted() needs it later for the
    // notice. isCurrent is read only after accepted() has agreed.
    void checkVersion()
    {
        const VersionCheck check = CheckAccountVersion(state.CurrentDB.get(), ui);
        version = check.version;
        if (!check.accepted())
            throw OpenError{kBadVersion, UnsupportedVersionText(version)};
        state.IsCurrentVersion = *check.isCurrent;
    }

    // Reached after revalidate() or after a new login. The rights are loaded before hasRight() is
    // asked, so that rights the user holds through a group count too.
    void accepted()
    {
        s.login.loadCombinedRights(state.AppMode);
        // 数据结构定制: right 14 of the maintenance category.
        if (s.login.hasRight(14, 3) && !state.IsCurrentVersion)
            ui.message(OldVersionNotice(version), MsgIcon::Information);
    }

    QDateTime now() const
    {
        return s.now ? s.now() : QDateTime::currentDateTime();
    }

    // Compares the newest log entry with the clock, and repeats after the advice so that a
    // corrected clock is read afresh. A user other than 13 is sent to the login dialog, and the
    // check then runs again for whoever logged in.
    void checkClock()
    {
        for (;;) {
            // The newest usage record by its key, not the last one in the file's order.
            const QVariant end = state.CurrentDB->scalar(
                QStringLiteral("SELECT 结束时间 FROM 使用记录表 ORDER BY ID DESC LIMIT 1"));
            const QDateTime current = now();
            const QDateTime last = EarliestReading(fromDbDate(end));
            // Without a valid end time the current time stands in, which passes the test below at
            // once. With the clock at 10:00:00, a last use of 10:07:12 still passes and 10:07:13
            // does not.
            state.LastUseTime = last.isValid() ? last : current;
            if (state.LastUseTime <= current.addSecs(kClockToleranceSecs))
                return;
            if (s.login.currentUserID() != 13)
                throw OpenError{kClockRefused, OpenText::clockRefused()};
            if (ui.message(OpenText::clockQuestion(), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes)
                == MsgAnswer::Yes)
                return;
            ui.message(OpenText::clockAdvice(), MsgIcon::Information);
        }
    }

    // Cancelling the dialog closes the set before the choices are shown, so it is not held open
    // while the user picks another file or a restore.
    Step loginAgain()
    {
        if (s.login.showLogin())
            return Step::Accepted;
        state.CurrentDB.close();
        return choicePrompt(OpenText::cancelled() + kNewline + kNewline + choiceText());
    }

    // --- the prompts ---

    QString choiceText() const { return s.restore ? OpenText::choice() : OpenText::exclusiveChoice(); }

    // A cancelled dialog, or no chooser at all, ends in kCancelled and so in quitting. A chosen
    // file starts over at Resolve, because its folder and AppMode may differ.
    Step chooseAnotherFile()
    {
        const QString chosen = s.chooseFile ? s.chooseFile() : QString();
        if (chosen.isEmpty())
            throw OpenError{kCancelled, OpenText::cancelled()};
        path = chosen;
        return Step::Resolve;
    }

    Step choicePrompt(const QString &text)
    {
        if (!s.restore) {
            // Without a restore the No button has nothing to offer but quitting.
            const MsgAnswer a = ui.message(text, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes);
            if (a == MsgAnswer::Yes)
                return chooseAnotherFile();
            throw OpenError{kCancelled, OpenText::cancelled()};
        }
        const MsgAnswer a = ui.message(text, MsgIcon::Question, MsgButtons::YesNoCancel, MsgAnswer::Yes);
        if (a == MsgAnswer::Yes)
            return chooseAnotherFile();
        if (a != MsgAnswer::No)
            throw OpenError{kCancelled, OpenText::cancelled()};
        // A restore puts another file in place, so that file may be offered a repair of its own.
        repairTried = false;
        const MsgAnswer r = ui.message(OpenText::restoreChoice(), MsgIcon::Information, MsgButtons::YesNoCancel,
                                       MsgAnswer::Yes);
        if (r == MsgAnswer::Yes)
            return restoreFrom(true);
        if (r == MsgAnswer::No)
            return restoreFrom(false);
        throw OpenError{kCancelled, OpenText::cancelled()};
    }

    Step restoreFrom(bool internal)
    {
        // The restore replaces the file, which must not be open.
        state.CurrentDB.close();
        // RestoreDataFile takes these by reference and may change them, so the failure below is
        // told apart by the untouched parameter, not by useInternal.
        bool useInternal = internal, noMainWindow = true, silent = false, compact = false;
        QString source;
        if (s.restore->RestoreDataFile(useInternal, noMainWindow, path, silent, compact, source) == 0) {
            if (internal)
                throw OpenError{kInternalRestoreFailed, OpenText::internalRestoreFailed()};
            throw OpenError{kRestoreFailed, OpenText::restoreFailed()};
        }
        return Step::Resolve;
    }

    // Goes back to Open, not Resolve, as the path is unchanged. If the file is still damaged then,
    // repairTried leads to the other choices instead of a second repair.
    Step repair()
    {
        state.CurrentDB.close();
        repairTried = true;   // also when the repair itself fails: it is not offered twice
        ui.setWaitCursor(true);
        // The model of the schema is made beside the set when the temp folder cannot take it.
        const QStringList ownSchema = AccountSetSchemaStatements(QFileInfo(path).absolutePath());
        const Database::RepairReport report = Database::repair(path, s.password, ownSchema);
        ui.setWaitCursor(false);
        ui.message(report.summary(), MsgIcon::Information);
        return Step::Open;
    }

    // --- failure handling: the next step, or none when the program ends ---

    std::optional<Step> handle(OpenError error, Step failedStep)
    {
        // A prompt's action can fail as well, and its error then replaces the first one. For
        // example, a failed internal restore raises kInternalRestoreFailed, which offers the
        // external one; if that fails too, kRestoreFailed ends the loop with no next step.
        for (;;) {
            try {
                return handleOnce(error, failedStep);
            } catch (const OpenError &e) {
                error = e;
            } catch (const DbError &e) {
                error = OpenError{e.number(), e.message()};
            }
            // An error thrown inside repair() skips the line there that resets the cursor.
            ui.setWaitCursor(false);
        }
    }

    std::optional<Step> handleOnce(const OpenError &e, Step failedStep)
    {
        const QString choice = choiceText();
        switch (e.number) {
        case kCancelled:
        case kRestoreFailed:
            ui.message(e.description + OpenText::quitSuffix(), MsgIcon::Information);
            return std::nullopt;
        case kBadVersion:
        case kMissingFile:
            return choicePrompt(e.description + kNewline + kNewline + choice);
        case kLoginNeeded:
            return Step::LoginAgain;
        case kClockRefused:
            ui.message(e.description, MsgIcon::Information);
            return Step::LoginAgain;
        case kInternalRestoreFailed:
            if (ui.message(e.description, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes) == MsgAnswer::Yes)
                return restoreFrom(false);
            return std::nullopt;
        // No restore is offered here, even when one is available: the choices are another file or
        // quitting.
        case DbErr::InUse:
            if (ui.message(OpenText::exclusive() + kNewline + kNewline + OpenText::exclusiveChoice(),
                           MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes)
                == MsgAnswer::Yes)
                return chooseAnotherFile();
            return std::nullopt;
        case DbErr::Damaged:
            if (repairTried)
                return choicePrompt(OpenText::repairUseless() + kNewline + kNewline + choice);
            if (ui.message(OpenText::damaged() + kNewline + kNewline + OpenText::repairQuestion(),
                           MsgIcon::Information, MsgButtons::YesNo, MsgAnswer::Yes)
                == MsgAnswer::Yes)
                return repair();
            return choicePrompt(choice);
        case DbErr::NotADatabase:
            return choicePrompt(OpenText::damaged() + kNewline + kNewline + choice);
        case DbErr::CannotOpen:
        case DbErr::CannotOpenFile:
            if (state.AppMode == 0 && clearReadOnly())
                return Step::Open;
            ui.message(OpenText::readOnly() + kNewline + kNewline + OpenText::readOnlyHint(), MsgIcon::Warning);
            return choicePrompt(choice);
        case DbErr::InUseShared:
            ui.message(e.description + kNewline + kNewline + QStringLiteral("[错误:%1]").arg(e.number),
                       MsgIcon::Warning);
            // The message above holds up each retry until the user closes it. Five failures repeat
            // the failed step; the sixth brings up the choices.
            if (++exclusiveRetries <= kExclusiveRetries)
                return failedStep;
            return choicePrompt(choice);
        case kUnavailable:
            ui.message(OpenText::unavailable() + (state.AppMode == 1 ? OpenText::unavailableHint() : QString()),
                       MsgIcon::Warning);
            return choicePrompt(choice);
        default:
            ui.message(e.description, MsgIcon::Warning);
            return choicePrompt(choice);
        }
    }

    // A read-only account set on a local disk: once per opening, and only when the user agrees,
    // its owner gets the right to write it and it is opened again.
    bool clearReadOnly()
    {
        const QFileInfo info(path);
        if (readOnlyCleared || !info.exists() || info.isWritable())
            return false;
        // Set before the question, so a refusal counts as well and the user is not asked twice.
        readOnlyCleared = true;
        if (ui.message(OpenText::clearReadOnlyQuestion(path), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No)
            != MsgAnswer::Yes)
            return false;
        // Adds write rights to the existing ones. When the system refuses the change, the result
        // is false and the caller shows the read-only message.
        return QFile::setPermissions(path, info.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    }

    const OpenAccountSetServices &s;
    CoreState &state;
    UserService &ui;
    // The caller's own string: a file chosen in a prompt shows up there even when the opening ends
    // without success.
    QString &path;
    const bool addToRecent;
    QString version;
    bool repairTried = false;
    bool readOnlyCleared = false;
    // Counts over the whole opening and is not reset when another file is chosen.
    int exclusiveRetries = 0;
};

} // namespace

// A fresh Opening per call starts with no repair tried and no retries used. EndProgram is merely
// returned; ending the process is left to the caller.
OpenOutcome OpenAccountSet(const OpenAccountSetServices &services, QString &path, bool addToRecentList)
{
    Opening opening(services, path, addToRecentList);
    return opening.run();
}

} // namespace kv

#include "maintenance/ui/AccountFileWindows.h"

#include "core/FileHelpers.h"
#include "core/NewAccountSet.h"
#include "core/OpenAccountSet.h"
#include "core/RegistrySettings.h"
#include "core/StatusLine.h"
#include "core/SystemPasswords.h"
#include "core/WorkingSettings.h"
#include "core/frmSearch.h"
#include "core/ui/ShellDialogs.h"
#include "core/ui/FieldNavigation.h"
#include "maintenance/BackupRestore.h"
#include "maintenance/FileLock.h"
#include "maintenance/Purge.h"
#include "maintenance/RecentFiles.h"
#include "platform/UserService.h"
#include "users/UsersState.h"
#include "users/clsPrivate.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <memory>

namespace kv {

namespace {

// What the account-set commands keep while the program runs: the recent list and the shared lock of
// the open set.
class AccountFileState : public QObject
{
public:
    explicit AccountFileState(Workspace &ws) : QObject(&ws), ws(ws) {}
    Workspace &ws;
    RecentFiles recent;
    std::unique_ptr<AccountSetLock> sharedLock;
    // How many backups, restores and compactions of the tools menu are at work. They let the main
    // window's messages run while the set is closed; a set the file menu opened meanwhile would be
    // the backed-up set read or replaced under it, or another set closed again unasked when the
    // operation reopens its own.
    int atWork = 0;

    void holdOpenSet()
    {
        sharedLock.reset();
        if (ws.core.CurrentDB.isOpen())
            sharedLock = AccountSetLock::shared(ws.core.CurrentDB->path());
    }
};

QWidget *owner()
{
    return QApplication::activeWindow();
}

AccountFileContext contextOf(Workspace &ws)
{
    AccountFileContext ctx{ws.core, ws.ui(), AccountSetPassword(), {}, {}, {}, {}, {}, nullptr, {}};
    ctx.closing = [&ws] { emit ws.accountSetClosing(); };
    if (ws.services().get<ReopenAccountSet>()) {
        ctx.reopen = [&ws](const QString &path) {
            QString p = path;
            const auto reopen = ws.services().get<ReopenAccountSet>();
            return reopen && reopen(p);
        };
    } else {
        ctx.reopen = [&ws](const QString &path) {
            OpenOptions options;
            options.password = AccountSetPassword();
            ws.core.CurrentDB.replace(Database::open(path, options));
            emit ws.accountSetOpened();
            return true;
        };
    }
    ctx.timer = [&ws](bool on) {
        if (const auto heartbeat = ws.services().get<SetHeartbeat>())
            heartbeat(on);
    };
    ctx.chooseFile = [&ws](const QString &title, bool save, const QString &proposed, const QString &defExt,
                           const QString &filter) {
        QString ext = defExt;
        // Backup asks its own question before it replaces a file.
        return ShowFileDialog(ws.ui(), owner(), title, save, proposed, ext, filter, QString(), true);
    };
    ctx.idle = [] { QApplication::processEvents(); };
    ctx.now = [&ws] { return ws.clock(); };
    return ctx;
}

// Counts a whole-file operation of the tools menu while it works.
class AtWork
{
public:
    explicit AtWork(AccountFileState &state) : m_state(state) { ++m_state.atWork; }
    ~AtWork() { --m_state.atWork; }
    AtWork(const AtWork &) = delete;
    AtWork &operator=(const AtWork &) = delete;

private:
    AccountFileState &m_state;
};

// A command that lets the main window's messages through while it works on the open set (a posting
// run of stock-check differences) goes on writing to it after whatever the user picked meanwhile: a
// set opened, made, compacted, backed up or restored under it would be closed or replaced beneath
// it. Such a pick waits, with a beep, as the main window's close box does, until that command is over.
// (A whole-file operation at work refuses them without a word, as before.)
bool heldByAnotherCommand(AccountFileState &state)
{
    // The pick itself is one of the commands running.
    if (state.atWork > 0 || state.ws.commands().running() <= 1)
        return false;
    state.ws.ui().beep();
    return true;
}

// A whole-file operation of the tools menu lets the main window's events run while it works (its
// progress, the reopening of the set), and among them comes its own command again from a key pressed
// twice or a double click: started then, a second compaction or backup closed and replaced the set
// beneath the first, which went on with a connection that was gone and brought the program down. A
// start while one is at work is refused without a word, as the file menu's are.
bool mayStartWholeFileWork(AccountFileState &state)
{
    return state.atWork == 0 && !heldByAnotherCommand(state);
}

int OpenRecent(AccountFileState &state, int index)
{
    if (index >= state.recent.paths().size() || !mayStartWholeFileWork(state))
        return 0;
    QString path = state.recent.paths().at(index);
    return OpenDataFile(state.ws, path);
}

void registerRecentEntry(AccountFileState &state, int index)
{
    const QString name = CommandRegistry::memberName(QStringLiteral("mnuFileMRU"), index);
    if (state.ws.commands().contains(name))
        return;
    AccountFileState *s = &state;
    state.ws.commands().add(name, [s, index] { OpenRecent(*s, index); }).enabledWhen([s, index] {
        return index < s->recent.paths().size();
    });
}

void addRecent(AccountFileState &state, const QString &path, int action)
{
    try {
        QString p = path;
        if (p.isEmpty() && state.ws.core.CurrentDB.isOpen())
            p = state.ws.core.CurrentDB->path();
        RegistrySettings settings(state.ws.core.AppRegKey);
        if (!state.recent.apply(settings, p, action)) {
            // A settings file another user left read-only: the list is named lost rather than lost
            // without a word.
            state.ws.ui().message(QStringLiteral("对不起!无法写入设置文件,最近使用的帐套列表未能保存.\n")
                                      + QDir::toNativeSeparators(settings.fileName()),
                                  MsgIcon::Warning);
        }
        // Each entry of the list is a command of its own.
        for (int i = 0; i < state.recent.paths().size(); ++i)
            registerRecentEntry(state, i);
        if (const auto show = state.ws.services().get<ShowRecentFiles>())
            show(state.recent.captions());
    } catch (const std::exception &e) {
        state.ws.ui().message(QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

// 新建帐套: a new account set made from the program's schema, then opened.
void newAccountSet(Workspace &ws)
{
    UserService &ui = ws.ui();
    QString path;
    // Held from the answer Yes until the new set has taken the old one's place.
    std::unique_ptr<AccountSetLock> replacing;
    for (;;) {
        QString ext = QStringLiteral(".KVD");
        // An existing file is asked about below, with the set's own question.
        path = ShowFileDialog(ui, owner(), QStringLiteral("帐套保存为"), true, QString(), ext, accountSetFileFilter(),
                              QString(), true);
        if (path.isEmpty())
            return;
        const QFileInfo chosen(path);
        if (chosen.fileName().compare(QStringLiteral("storage.dat"), Qt::CaseInsensitive) == 0
            && sameFile(chosen.absolutePath(), ProgramFolder())) {
            ui.message(QStringLiteral("对不起!您指定的文件与系统安装目录下的原始帐套同名!\n因该帐套是创建帐套的模板,禁止覆盖!"),
                       MsgIcon::Information);
            return;
        }
        if (!chosen.exists())
            break;
        const MsgAnswer a = ui.message(QStringLiteral("对不起!您指定的路径已经存在数据库文件,覆盖吗?"), MsgIcon::Information,
                                       MsgButtons::YesNoCancel, MsgAnswer::No);
        if (a == MsgAnswer::Cancel)
            return;
        if (a == MsgAnswer::No)
            continue;
        // Never the open set, nor a set another program has open.
        if (ws.core.CurrentDB.isOpen() && sameFile(ws.core.CurrentDB->path(), path)) {
            ui.message(QStringLiteral("对不起!不能覆盖正在使用的帐套!"), MsgIcon::Warning);
            return;
        }
        replacing = AccountSetLock::exclusive(path);
        if (!replacing) {
            ui.message(setInUseText(), MsgIcon::Warning);
            return;
        }
        break;
    }
    ui.setWaitCursor(true);
    ShowStatus(ui, QStringLiteral("正在构建数据库,"), true);
    try {
        // Made under a working name and given the chosen one only when whole: a set that cannot be
        // made, or a program that dies while making it, leaves the old file as it was and never a
        // half-made set under the chosen name.
        CreateAccountSetInPlace(path, AccountSetPassword());
        replacing.reset();
    } catch (const DbError &) {
        ui.setWaitCursor(false);
        ShowStatus(ui, QString(), false);
        ui.message(QStringLiteral("对不起!无法创建数据库,可能是无权访问指定的路径."), MsgIcon::Warning);
        return;
    }
    OpenDataFile(ws, path);
    ShowStatus(ui, QString(), false);
    ui.setWaitCursor(false);
}

void purge(Workspace &ws, int mode)
{
    if (!ws.core.CurrentDB.isOpen())
        return;
    // The day offered is the last calendar day that ends within the period the record view shows.
    // The period ends at the first moment of the next one (midnight, or the hour the set's day begins
    // at), so the day of that moment belongs, whole or in part, to a period the user has not looked
    // at: offered as it stood, the day accepted unchanged purged the next period's first day too.
    // A range that ends within one day has no whole day in it: the day before it is offered, which
    // purges nothing the range shows.
    const QDateTime periodEnd = ws.view.ViewDates.end;
    const QDate lastDay = periodEnd.isValid() ? periodEnd.date().addDays(-1) : QDate();
    PurgeContext ctx{ws.core.CurrentDB.get(), ws.ui(), {}, lastDay, 0};
    if (ws.currentUser())
        ctx.keepLogID = ws.currentUser()->LogID;
    ctx.askDate = [&ws](const QDate &def) -> std::optional<QDate> {
        QDateTime date(def, QTime(0, 0));
        // Asked by the calendar day, whatever the period of the views and whatever hour the set's
        // accounting day begins at: the purge removes what lies up to the end of the day chosen, as
        // the caption says. A day beginning later than midnight would take the day typed (at 00:00)
        // back to the day before.
        PeriodSettings days = PeriodSettingsOf(ws.settings);
        days.TDivider = QTime(0, 0);
        if (!AskSearchDate(ws.ui(), days, QStringLiteral("清除下列日期24点以前的所有记录"), date, 3, -1,
                           FieldKeyNavigator(ws.settings.AutoJump, &ws.ui())))
            return std::nullopt;
        return date.date();
    };
    ClearData(ctx, mode, false);
}

} // namespace

int OpenDataFile(Workspace &ws, QString &path)
{
    UserService &ui = ws.ui();
    if (path.isEmpty()) {
        QString ext = QStringLiteral(".KVD");
        path = ShowFileDialog(ui, owner(), QStringLiteral("打开帐套"), false, QString(), ext, accountSetFileFilter(),
                              QString(), true);
        if (path.isEmpty())
            return 0;
    }
    // The set that is open already, by whatever path it is named; a name that differs from its
    // name in letter case only is another file here, and is opened.
    if (ws.core.CurrentDB.isOpen() && sameFile(ws.core.CurrentDB->path(), path))
        return 0;
    if (!QFileInfo::exists(path)) {
        ui.message(QStringLiteral("对不起!您指定的数据库文件不存在!"), MsgIcon::Warning);
        return 0;
    }
    const auto reopen = ws.services().get<ReopenAccountSet>();
    if (!reopen)
        return 0;
    emit ws.accountSetClosing();
    const bool opened = reopen(path);
    ui.setWaitCursor(false);
    return opened ? 1 : 0;
}

void registerAccountFileWindows(Workspace &ws)
{
    auto *state = new AccountFileState(ws);
    QObject::connect(&ws, &Workspace::accountSetOpened, state, [state] { state->holdOpenSet(); });
    QObject::connect(&ws, &Workspace::accountSetClosing, state, [state] { state->sharedLock.reset(); });
    state->holdOpenSet();

    // --- services ---
    ws.services().provide<CompactAccountSet>([&ws](bool quiet, const QString &file, bool noPrompt, bool noReopen) {
        return CompactDataFile(contextOf(ws), quiet, file, noPrompt, noReopen);
    });
    ws.services().provide<BackupAccountSet>(
        [&ws](bool internal, bool quiet, const QString &file, bool noPrompt, bool compact, bool noReopen) {
            QString target;
            return BackupDataFile(contextOf(ws), internal, quiet, file, noPrompt, compact, target, false, noReopen);
        });
    ws.services().provide<RestoreAccountSet>(
        [&ws](bool internal, bool quiet, QString &file, bool noPrompt, bool compact, QString &source) {
            return RestoreDataFile(contextOf(ws), internal, quiet, file, noPrompt, compact, source);
        });
    ws.services().provide<AddRecentFile>([state](const QString &path, int action) { addRecent(*state, path, action); });

    // --- the tools menu ---
    auto whenOpen = [&ws] { return ws.core.CurrentDB.isOpen(); };
    ws.commands().add(QStringLiteral("mnuCompact_0"), [&ws, state] {
        if (!mayStartWholeFileWork(*state))
            return;
        const AtWork working(*state);
        CompactDataFile(contextOf(ws), false, QString(), false, false);
    }).enabledWhen(whenOpen);
    ws.commands().addArray(QStringLiteral("mnuBackup"), 0, 1, [&ws, state](int index) {
        if (!mayStartWholeFileWork(*state))
            return;
        const AtWork working(*state);
        QString target;
        BackupDataFile(contextOf(ws), index == 0, false, QString(), false, true, target, false, false);
    });
    ws.commands().addArray(QStringLiteral("mnuRestore"), 0, 1, [&ws, state](int index) {
        if (!mayStartWholeFileWork(*state))
            return;
        const AtWork working(*state);
        QString file, source;
        RestoreDataFile(contextOf(ws), index == 0, false, file, false, true, source);
    });
    for (int i = 0; i < 2; ++i) {
        ws.commands().command(CommandRegistry::memberName(QStringLiteral("mnuBackup"), i))->enabledWhen(whenOpen);
        ws.commands().command(CommandRegistry::memberName(QStringLiteral("mnuRestore"), i))->enabledWhen(whenOpen);
    }

    // --- the file menu ---
    // Refused without a word while a whole-file operation works, as the tools commands are.
    ws.commands().add(QStringLiteral("mnuFileNew"), [&ws, state] {
        if (mayStartWholeFileWork(*state))
            newAccountSet(ws);
    });
    ws.commands().add(QStringLiteral("mnuFileAOpen"), [&ws, state] {
        QString path;
        if (mayStartWholeFileWork(*state))
            OpenDataFile(ws, path);
    });
    ws.commands().addArray(QStringLiteral("mnuClear"), 0, 2, [&ws](int index) { purge(ws, index); });
    for (int i = 0; i < 3; ++i)
        ws.commands().command(CommandRegistry::memberName(QStringLiteral("mnuClear"), i))->enabledWhen(whenOpen);
}

} // namespace kv

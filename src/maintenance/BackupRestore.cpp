#include "maintenance/BackupRestore.h"

#include "maintenance/PrivateFiles.h"
#include "platform/FileLinks.h"

#include "core/AccountVersion.h"
#include "core/CoreState.h"
#include "core/FileHelpers.h"
#include "core/StatusLine.h"
#include "maintenance/BackupVolumes.h"
#include "maintenance/Cabinet.h"
#include "maintenance/FileLock.h"
#include "platform/Database.h"
#include "platform/FileHold.h"
#include "platform/UserService.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <future>
#include <memory>
#include <fcntl.h>
#include <unistd.h>

namespace kv {

namespace {

const QString kBackupSuffix = QStringLiteral(" 数据备份失败!");
const QString kRestoreSuffix = QStringLiteral(" 备份恢复失败!");
const QString kCompactSuffix = QStringLiteral(" 整理压缩失败!");

// A failure the operation reports with its own text (the operation's suffix follows).
struct OperationFailure
{
    QString text;
    bool withSuffix = true;
};

void stage(const AccountFileContext &ctx, const char *name)
{
    if (ctx.stage)
        ctx.stage(name);
}

// Opens a closed set for a whole-file operation: exclusively, so a program that opened it without
// taking the lock file is noticed too.
std::unique_ptr<Database> openExclusive(const AccountFileContext &ctx, const QString &path)
{
    OpenOptions options;
    options.password = ctx.password;
    options.exclusive = true;
    return Database::open(path, options);
}

// The checks a file passes before it takes the place of an account set: it is sound, an account set,
// and on the disk. The disk writes the file while it is checked; both end before the file counts.
void checkAccountSetFile(const AccountFileContext &ctx, const QString &path)
{
    auto synced = std::async(std::launch::async, [path] { return syncFile(path); });
    try {
        OpenOptions options;
        options.password = ctx.password;
        // Opening runs SQLite's integrity check of every page (quick_check) and refuses a damaged file.
        auto db = Database::open(path, options);
        const VersionCheck version = CheckAccountVersion(*db, ctx.ui);
        if (version.version.isEmpty() || !version.isCurrent.has_value())
            throw OperationFailure{QStringLiteral("新的数据库文件不是可用的帐套.")};
    } catch (...) {
        synced.wait();
        throw;
    }
    // What the check's connection wrote (its journal mode) is synced too.
    if (!synced.get() || !syncFile(path))
        throw OperationFailure{QStringLiteral("不能把新的数据库文件写入磁盘.")};
}

// Puts the checked file at target in one rename. The journals of the old file go first (they would
// be applied to the new one); the old file keeps a second name until the caller lets it go.
class Replacement
{
public:
    Replacement(const QString &prepared, const QString &target) : m_target(target)
    {
        const QFileInfo info(target);
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(target + QString::fromLatin1(suffix));
        if (info.exists()) {
            m_kept = QDir(info.absolutePath())
                         .filePath(QStringLiteral(".%1-old-%2").arg(info.fileName(),
                                                                     QUuid::createUuid().toString(QUuid::Id128).left(12)));
            if (::link(QFile::encodeName(target).constData(), QFile::encodeName(m_kept).constData()) != 0)
                m_kept.clear();
        }
        if (::rename(QFile::encodeName(prepared).constData(), QFile::encodeName(target).constData()) != 0) {
            const QString error = QString::fromLocal8Bit(strerror(errno));
            discardKept();
            throw OperationFailure{QStringLiteral("不能替换数据库文件:") + error};
        }
        syncFolder(info.absolutePath());
    }
    ~Replacement() { discardKept(); }
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

private:
    void discardKept()
    {
        if (!m_kept.isEmpty())
            QFile::remove(m_kept);
        m_kept.clear();
    }
    QString m_target;
    QString m_kept;
};

// Closes the open set when it is the file the operation works on; true when it was open.
bool closeIfOpen(const AccountFileContext &ctx, const QString &dataFile)
{
    if (!ctx.core.CurrentDB.isOpen() || !sameFile(ctx.core.CurrentDB->path(), dataFile))
        return false;
    if (ctx.closing) {
        try {
            ctx.closing();
        } catch (...) {
        }
    }
    ctx.core.CurrentDB.close();
    return true;
}

void reopenSet(const AccountFileContext &ctx, const QString &path)
{
    try {
        if (ctx.reopen) {
            ctx.reopen(path);
            return;
        }
        OpenOptions options;
        options.password = ctx.password;
        ctx.core.CurrentDB.replace(Database::open(path, options));
        ctx.core.DataFolder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    } catch (...) {
    }
}

// What the user is told of a failure of the operation.
QString failureText(const DbError &e, const QString &suffix)
{
    if (e.number() == DbErr::InUse || e.number() == DbErr::InUseShared || e.number() == DbErr::CannotOpen)
        return setInUseText();
    return e.message() + suffix;
}

// The frame all three share: timer, status line, closing and reopening, messages.
struct Operation
{
    const AccountFileContext &ctx;
    bool quiet;
    bool noPrompt;
    QString suffix;
    bool wasOpen = false;

    void begin()
    {
        if (!quiet && ctx.timer)
            ctx.timer(false);
        ctx.ui.setWaitCursor(true);
        if (!quiet)
            ShowStatus(ctx.ui, QStringLiteral("正在整理压缩数据,"), true);
    }
    void status(const QString &text) const
    {
        if (!quiet)
            ShowStatus(ctx.ui, text, true);
        if (ctx.idle)
            ctx.idle();
    }
    void fail(const QString &text)
    {
        ctx.ui.setWaitCursor(false);
        if (!quiet) {
            if (ctx.timer)
                ctx.timer(true);
            ShowStatus(ctx.ui, QString(), false);
        }
        if (!noPrompt)
            ctx.ui.message(text, MsgIcon::Warning);
    }
    template<typename Work> int run(Work &&work)
    {
        try {
            work();
            ctx.ui.setWaitCursor(false);
            if (!quiet)
                ShowStatus(ctx.ui, QString(), false);
            return 1;
        } catch (const OperationFailure &f) {
            fail(f.withSuffix ? f.text + suffix : f.text);
        } catch (const DbError &e) {
            fail(failureText(e, suffix));
        } catch (const std::exception &e) {
            fail(QString::fromUtf8(e.what()) + suffix);
        }
        return 0;
    }
    void finish(int result, bool reopen, const QString &path, const QString &doneText)
    {
        if (reopen)
            reopenSet(ctx, path);
        if (!quiet && ctx.timer)
            ctx.timer(true);
        if (result == 1 && !noPrompt)
            ctx.ui.message(doneText, MsgIcon::Information);
    }
};

std::unique_ptr<AccountSetLock> takeTheSet(const AccountFileContext &ctx, Operation &op, const QString &dataFile)
{
    auto lock = AccountSetLock::exclusive(dataFile);
    if (!lock)
        throw OperationFailure{setInUseText(), false};
    stage(ctx, "locked");
    op.begin();
    op.wasOpen = closeIfOpen(ctx, dataFile);
    return lock;
}

// Compacts the closed set at source into a new file under a private name in folder.
void compactTo(const AccountFileContext &ctx, const QString &source, const QString &target, bool exclusive)
{
    std::unique_ptr<Database> db;
    if (exclusive) {
        db = openExclusive(ctx, source);
    } else {
        OpenOptions options;
        options.password = ctx.password;
        db = Database::open(source, options);
    }
    // The log goes into the file with the connection's full syncing first. The copy is then written
    // without a sync after every spill of the page cache: it is a private file, synced once when it
    // has been checked, before it takes any other name. The connection writes nothing else. The
    // source is read through its memory map; a small page cache (the copy's too) spills the new
    // pages in order, which makes the copy several times faster than the large cache of an open set.
    db->checkpoint();
    db->exec(QStringLiteral("PRAGMA synchronous=OFF"));
    db->exec(QStringLiteral("PRAGMA cache_size=-2000"));
    db->compactInto(target);
}

// Keeps the existing file at path shut to every opening until it has been replaced (see
// holdFileShut): a program that opened it in the meantime would go on writing into the file the new
// one takes the place of, and its work would be lost. A file that cannot be read is replaced all the
// same; one that is open anywhere is not.
std::shared_ptr<void> shutUntilReplaced(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    try {
        return holdFileShut(path);
    } catch (const DbError &e) {
        if (e.number() == DbErr::InUse || e.number() == DbErr::InUseShared)
            throw;
    }
    return {};
}

// Checks the prepared file and puts it in the place of destination.
void putInPlace(const AccountFileContext &ctx, TempPath &prepared, const QString &destination)
{
    stage(ctx, "compacted");
    checkAccountSetFile(ctx, prepared.path());
    stage(ctx, "checked");
    Replacement replaced(prepared.path(), destination);
    prepared.keep();
    stage(ctx, "replaced");
}

// A folder nobody may write to (a share mounted read-only, a folder another user locked) cannot take
// the new file. Said before the set is closed, in words that name the folder: the engine's English
// ("unable to open database file") or a private file's name was all the user was told.
void requireWritableFolder(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        throw OperationFailure{QStringLiteral("对不起!不能在文件夹 %1 中写入文件.").arg(QDir::toNativeSeparators(folder))};
}

// Puts a checked, compacted copy of the closed set at source in the place of destination, where a
// link leads: replacing the link itself gave this workstation a file of its own and left the set
// that the link led to, and that every other workstation opens, as it was (a restore was reported
// done while the set was not restored).
void compactInPlaceOf(const AccountFileContext &ctx, const QString &source, const QString &linkedDestination)
{
    const QString destination = fileBehindLinks(linkedDestination);
    TempPath prepared(QFileInfo(destination).absolutePath(), QStringLiteral("Tmp_KV"));
    compactTo(ctx, source, prepared.path(), true);
    const auto shut = shutUntilReplaced(destination);
    putInPlace(ctx, prepared, destination);
}

// The question of an operation (unless bNoPrompt); true to go on.
bool confirmed(const AccountFileContext &ctx, bool bNoPrompt, const QString &question, const QString &title,
               MsgAnswer defaultAnswer = MsgAnswer::Yes)
{
    return bNoPrompt
           || ctx.ui.message(question, MsgIcon::Question, MsgButtons::YesNo, defaultAnswer, title) == MsgAnswer::Yes;
}

QString orOpenSet(const AccountFileContext &ctx, const QString &path)
{
    return path.isEmpty() && ctx.core.CurrentDB.isOpen() ? ctx.core.CurrentDB->path() : path;
}

// The day the backup is made, as the program's clock tells it when the file is asked for.
QString proposedBackupName(const AccountFileContext &ctx)
{
    const QDateTime now = ctx.now ? ctx.now() : QDateTime::currentDateTime();
    return now.date().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

QString backupFileFilter()
{
    return QStringLiteral("备份文件(*.001,*.KVB);*.001,*.KVB;旧版备份文件(*.001);*.001;新版备份文件(*.KVB);*.KVB;所有文件(*.*);*.*");
}

namespace {

// The name internal backups of every set but "storage.dat" had before a set's extension counted:
// the name without its last extension followed by "bak.KVB".
QString backupNameWithoutExtension(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral("bak.KVB");
}

bool isNewSetExtension(const QString &extension)
{
    return extension.isEmpty() || extension.compare(QStringLiteral("KVD"), Qt::CaseInsensitive) == 0;
}

// Where the internal backup of a set of another extension than ".KVD" was made before that
// extension counted, when it can only be that set's: no set of the same name with ".KVD" or without
// an extension lies beside it, whose backup would have had the same name. Empty otherwise.
QString earlierInternalBackup(const QString &dataFile)
{
    const QFileInfo info(dataFile);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || isNewSetExtension(name.mid(dot + 1))
        || name.compare(QStringLiteral("storage.dat"), Qt::CaseInsensitive) == 0)
        return {};
    const QDir folder(info.absolutePath());
    const QString stem = name.left(dot);
    for (const QString &other : folder.entryList(QDir::Files | QDir::Hidden)) {
        const int otherDot = other.lastIndexOf(QLatin1Char('.'));
        const QString otherStem = otherDot < 0 ? other : other.left(otherDot);
        if (otherStem == stem && isNewSetExtension(otherDot < 0 ? QString() : other.mid(otherDot + 1)))
            return {};
    }
    const QString earlier = folder.filePath(backupNameWithoutExtension(name));
    return QFileInfo::exists(earlier) ? earlier : QString();
}

} // namespace

QString internalBackupPath(const QString &dataFile)
{
    const QFileInfo info(dataFile);
    const QString name = info.fileName();
    QString backup;
    if (name.compare(QStringLiteral("storage.dat"), Qt::CaseInsensitive) == 0) {
        backup = QStringLiteral("storebak.dat");
    } else {
        // Only the last extension goes: 仓库.2025.KVD and 仓库.2026.KVD beside it would otherwise share
        // one backup, each backup replacing the other's and a restore giving a set the other's data.
        // A set of another extension keeps it, followed by ".KVB": an old set 仓库.dat beside the new
        // set 仓库.KVD would otherwise share that set's backup in the same way.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        backup = dot < 0 || isNewSetExtension(name.mid(dot + 1)) ? backupNameWithoutExtension(name)
                                                                  : name + QStringLiteral(".KVB");
    }
    return QDir(info.absolutePath()).filePath(backup);
}

int BackupDataFile(const AccountFileContext &ctx, bool bInternal, bool bQuiet, QString sDataFile, bool bNoPrompt,
                   bool bCompact, QString &sTarget, bool bNoCabinet, bool bNoReopen)
{
    UserService &ui = ctx.ui;
    if (!confirmed(ctx, bNoPrompt, QStringLiteral("您确实想备份系统数据库吗?"), QStringLiteral("数据备份确认")))
        return 0;
    sDataFile = orOpenSet(ctx, sDataFile);
    if (bInternal) {
        sTarget = internalBackupPath(sDataFile);
    } else {
        if (sTarget.isEmpty()) {
            sTarget = ctx.chooseFile ? ctx.chooseFile(QStringLiteral("外部备份保存为"), true, proposedBackupName(ctx),
                                                      QStringLiteral(".KVB"), backupFileFilter())
                                     : QString();
            if (sTarget.isEmpty())
                return 0;
        }
        if (QFileInfo::exists(sTarget) && !bNoPrompt
            && ui.message(QStringLiteral("指定的文件已存在.是否覆盖?"), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No)
                   != MsgAnswer::Yes)
            return 0;
    }

    Operation op{ctx, bQuiet, bNoPrompt, kBackupSuffix};
    std::unique_ptr<AccountSetLock> lock;
    const int result = op.run([&] {
        if (!QFileInfo::exists(sDataFile))
            throw OperationFailure{QStringLiteral("对不起!要备份的数据库不存在!"), false};
        // A backup never takes the place of the set itself.
        if (sameFile(sTarget, sDataFile))
            throw OperationFailure{QStringLiteral("对不起!备份文件不能与帐套文件同名!"), false};
        if (bInternal)
            requireWritableFolder(fileBehindLinks(sTarget));
        lock = takeTheSet(ctx, op, sDataFile);
        if (bInternal) {
            compactInPlaceOf(ctx, sDataFile, sTarget);
            return;
        }
        // The payload: a compacted copy in a private folder, or the set's file itself, which nobody
        // can change while the set is held exclusively.
        QTemporaryDir work(QDir(ctx.core.SystemFolder.isEmpty() ? QDir::tempPath() : ctx.core.SystemFolder)
                               .filePath(QStringLiteral("backup-XXXXXX")));
        QString payload = sDataFile;
        std::unique_ptr<Database> holder;
        if (bCompact) {
            if (!work.isValid())
                throw OperationFailure{work.errorString()};
            payload = work.filePath(QStringLiteral("Storage.tmp"));
            compactTo(ctx, sDataFile, payload, true);
        } else {
            // Held open exclusively while its bytes are read: no other program opens it meanwhile.
            holder = openExclusive(ctx, sDataFile);
            holder->checkpoint();
        }
        stage(ctx, "compacted");
        // Packed into a cabinet unless asked not to. A file larger than a cabinet holds is written
        // as it is, marked plain: the restore reads either.
        bool cabinet = false;
        if (!bNoCabinet && QFileInfo(payload).size() <= ctx.largestCabinetFile) {
            if (!work.isValid())
                throw OperationFailure{work.errorString()};
            op.status(QStringLiteral("正在提取需备份数据,"));
            const QString packed = work.filePath(QStringLiteral("Storage.cab"));
            if (!Cabinet::pack(payload, QStringLiteral("Storage.tmp"), packed, nullptr, ctx.idle))
                throw OperationFailure{QStringLiteral("数据压缩过程发生错误.")};
            holder.reset();
            payload = packed;
            cabinet = true;
        }
        SystemVolumeMedium system;
        VolumeIO io{ui, ctx.medium ? *ctx.medium : system, bQuiet, ctx.idle};
        QString target = sTarget;
        if (WriteBackupVolumes(io, payload, target, cabinet) == 0)
            throw OperationFailure{QStringLiteral("数据分卷过程发生错误.")};
        stage(ctx, "volumes");
    });
    lock.reset();
    op.finish(result, op.wasOpen && !bNoReopen, sDataFile, QStringLiteral("恭喜!数据库备份顺利完成!"));
    return result;
}

int RestoreDataFile(const AccountFileContext &ctx, bool bInternal, bool bQuiet, QString &sDataFile, bool bNoPrompt,
                    bool bCompact, QString &sSource)
{
    UserService &ui = ctx.ui;
    sDataFile = orOpenSet(ctx, sDataFile);
    if (bInternal) {
        sSource = internalBackupPath(sDataFile);
        // A backup made before the set's extension counted is still this set's own.
        if (!QFileInfo::exists(sSource))
            if (const QString earlier = earlierInternalBackup(sDataFile); !earlier.isEmpty())
                sSource = earlier;
    } else if (sSource.isEmpty()) {
        sSource = ctx.chooseFile ? ctx.chooseFile(QStringLiteral("外部备份数据源"), false, QString(), QStringLiteral(".KVB"),
                                                  backupFileFilter())
                                 : QString();
        if (sSource.isEmpty())
            return 0;
    }
    if (!QFileInfo::exists(sSource)) {
        if (!bNoPrompt)
            ui.message(QStringLiteral("对不起!用于恢复数据的数据备份不存在!"), MsgIcon::Warning);
        return 0;
    }
    if (!confirmed(ctx, bNoPrompt, QStringLiteral("您确实想由备份恢复系统数据库吗?此操作将导致备份操作后的工作丢失!"),
                   QStringLiteral("数据恢复确认"), MsgAnswer::No))
        return 0;

    Operation op{ctx, bQuiet, bNoPrompt, kRestoreSuffix};
    std::unique_ptr<AccountSetLock> lock;
    const int result = op.run([&] {
        if (sameFile(sSource, sDataFile))
            throw OperationFailure{QStringLiteral("对不起!备份文件不能是帐套文件本身!"), false};
        requireWritableFolder(fileBehindLinks(sDataFile));
        lock = takeTheSet(ctx, op, sDataFile);
        // Nobody else may have the old file open while it is replaced, nor open it before.
        if (QFileInfo::exists(sDataFile)) {
            try {
                openExclusive(ctx, sDataFile).reset();
            } catch (const DbError &e) {
                if (e.number() == DbErr::InUse || e.number() == DbErr::InUseShared)
                    throw;
                // A damaged set is what a restore is for.
            }
        }
        const QString setFile = fileBehindLinks(sDataFile);
        const auto shut = shutUntilReplaced(setFile);
        const QString folder = QFileInfo(setFile).absolutePath();
        TempPath prepared(folder, QStringLiteral("Tmp_KV"));
        if (bInternal) {
            compactTo(ctx, sSource, prepared.path(), false);
        } else {
            QTemporaryDir work(QDir(ctx.core.SystemFolder.isEmpty() ? QDir::tempPath() : ctx.core.SystemFolder)
                                   .filePath(QStringLiteral("restore-XXXXXX")));
            if (!work.isValid())
                throw OperationFailure{work.errorString()};
            // Joined straight into the prepared file unless it is compacted from a private copy.
            const QString joined = bCompact ? work.filePath(QStringLiteral("Tmp_KV.dat")) : prepared.path();
            SystemVolumeMedium system;
            VolumeIO io{ui, ctx.medium ? *ctx.medium : system, bQuiet, ctx.idle};
            QString first = sSource;
            bool cabinet = false;
            if (ReadBackupVolumes(io, first, joined, cabinet) == 0)
                throw OperationFailure{QStringLiteral("数据合并过程发生错误.")};
            stage(ctx, "volumes");
            // Only a payload marked as a cabinet is unpacked, beside the set; it then takes the
            // joined file's place.
            QString database = joined;
            TempPath unpacked(folder, QStringLiteral("Tmp_CB"));
            if (cabinet) {
                op.status(QStringLiteral("正在恢复备份数据,"));
                if (!Cabinet::unpack(joined, unpacked.path(), nullptr, ctx.idle))
                    throw OperationFailure{QStringLiteral("数据解压缩过程发生错误.")};
                QFile::remove(joined);
                database = unpacked.path();
            }
            if (bCompact)
                compactTo(ctx, database, prepared.path(), false);
            else if (database != prepared.path() && !QFile::rename(database, prepared.path()))
                throw OperationFailure{QStringLiteral("不能保存解压缩的文件.")};
        }
        putInPlace(ctx, prepared, setFile);
    });
    lock.reset();
    op.finish(result, op.wasOpen, sDataFile, QStringLiteral("恭喜!数据库恢复顺利完成!"));
    return result;
}

int CompactDataFile(const AccountFileContext &ctx, bool bQuiet, QString sDataFile, bool bNoPrompt, bool bNoReopen)
{
    UserService &ui = ctx.ui;
    if (!confirmed(ctx, bNoPrompt, QStringLiteral("您确实想整理压缩数据库吗?"), QStringLiteral("整理压缩确认")))
        return 0;
    sDataFile = orOpenSet(ctx, sDataFile);
    if (sDataFile.isEmpty() || !QFileInfo::exists(sDataFile)) {
        if (!bNoPrompt)
            ui.message(QStringLiteral("对不起!要整理压缩的数据库不存在!"), MsgIcon::Information);
        return 0;
    }
    Operation op{ctx, bQuiet, bNoPrompt, kCompactSuffix};
    std::unique_ptr<AccountSetLock> lock;
    const int result = op.run([&] {
        requireWritableFolder(fileBehindLinks(sDataFile));
        lock = takeTheSet(ctx, op, sDataFile);
        compactInPlaceOf(ctx, sDataFile, sDataFile);
    });
    lock.reset();
    // The set is opened again when it was open here, and also when the caller closed it for us.
    op.finish(result, !bNoReopen, sDataFile, QStringLiteral("恭喜!数据库整理压缩顺利完成!"));
    return result;
}

} // namespace kv

/*
 * Finds and creates the program's folders, splits and compares paths, reads template lines, copies
 * files, runs programs and prepares what file dialogs and the desktop need. SplitPath works on the
 * text alone, while sameFile looks at the disk; isAccountSetFile builds on sameFile, and
 * copyFileWithProgress asks both before it writes. The functions share no state: ReadTextValue
 * keeps its place only in the position of the device it is given. Most failures come back as an
 * empty value, false or a code, while ShellWait also tells the user.
 */
#include "core/FileHelpers.h"

#include "core/RegistrySettings.h"
#include "platform/TextUtil.h"
#include "platform/UserService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace kv {

namespace {
bool isSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

int lastSeparator(const QString &path)
{
    // Scans for both separators at once, so in a mixed path such as "a/b\c" the later one wins,
    // here at index 3.
    for (int i = int(path.size()) - 1; i >= 0; --i)
        if (isSeparator(path[i]))
            return i;
    return -1;
}

// Only spaces: a tab at either end belongs to the template's text.
QString trimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

QString withTrailingSeparator(const QString &folder)
{
    // An empty folder stays empty: adding "/" would turn "no folder" into the root folder.
    if (folder.isEmpty() || isSeparator(folder.back()))
        return folder;
    return folder + QLatin1Char('/');
}
} // namespace

QString ProgramFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QFileInfo(data).isDir()) {
        // Account sets are not encrypted: the folder that holds them is the user's own.
        QDir().mkpath(data);
        // The folder must exist before its permissions can be set. This runs only on creation, so
        // permissions the user changes later are kept.
        QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return data;
}

QString ExecutableFolder()
{
    return QCoreApplication::applicationDirPath();
}

QStringList ResourceFolders()
{
    QStringList folders;
    const QString exe = ExecutableFolder();
    if (!exe.isEmpty()) {
        folders << exe;
        // An install into a prefix puts the program in <prefix>/bin and its data in <prefix>/share.
        const QString name = QCoreApplication::applicationName();
        // cleanPath resolves ".." in the text without looking at the disk: "/usr/bin/../share/x"
        // becomes "/usr/share/x", whether or not it exists.
        folders << QDir::cleanPath(exe + QStringLiteral("/../share/") + name);
    }
    // A folder already listed keeps its earlier place, because the order of the list is the order
    // of the search.
    for (const QString &f : QStandardPaths::standardLocations(QStandardPaths::AppDataLocation))
        if (!folders.contains(f))
            folders << f;
    return folders;
}

QString ResourcePath(const QString &fileName)
{
    const QStringList folders = ResourceFolders();
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(fileName);
        if (QFileInfo::exists(path))
            return path;
    }
    // The path returned here names a file that was not found, so a caller still has to handle a
    // failing open.
    return QDir(folders.isEmpty() ? ProgramFolder() : folders.first()).filePath(fileName);
}

QString SplitPath(const QString &sPath, bool bFolder, bool bTrailingSlash)
{
    const int pos = lastSeparator(sPath);
    if (!bFolder)
        return pos < 0 ? sPath : sPath.mid(pos + 1);
    if (pos < 0)
        return QString();
    QString folder = sPath.left(pos);
    // The separator found in the path is appended, not a fixed one: "a\b.txt" gives "a\" and
    // "a/b.txt" gives "a/".
    if (!folder.isEmpty() && bTrailingSlash)
        folder += sPath[pos];
    return folder;
}

QString TrimNullChar(const QString &sText)
{
    const int pos = sText.indexOf(QChar(0));
    return pos < 0 ? sText : sText.left(pos);
}

bool writeWhole(QIODevice &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        // Zero counts as a failure as well as -1; otherwise a device that takes nothing would keep
        // this loop running forever. Empty input never enters the loop and succeeds.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

QString ReadTextValue(QIODevice &file, const QString &sKey)
{
    if (!file.isOpen() || !file.isReadable())
        return QString();
    while (!file.atEnd()) {
        QByteArray bytes;
        char c = 0;
        // Lines are cut byte by byte because a line may end in CR alone, which QIODevice::readLine
        // does not treat as an end. Cutting before decoding works since the second byte of a GBK
        // character is 0x40 or higher and cannot be CR or LF.
        while (file.getChar(&c)) {
            if (c == '\n')
                break;
            if (c == '\r') {
                char next = 0;
                // Only peeks, so that the first byte of the next line stays in the file when CR
                // stands alone. In a CR LF pair the LF is consumed too, leaving the position at
                // the start of the next line.
                if (file.peek(&next, 1) == 1 && next == '\n')
                    file.getChar(&next);
                break;
            }
            bytes.append(c);
        }
        const QString line = trimSpaces(fromGbk(bytes));
        if (line.isEmpty() || line.startsWith(QLatin1Char('\'')))
            continue;
        if (sKey.isEmpty())
            return line;
        // The rest is not trimmed again: key "A=" on the line "A= 5" gives " 5". A line that holds
        // only the key gives "", the same result as the end of the file.
        if (line.startsWith(sKey, Qt::CaseSensitive))
            return line.mid(sKey.size());
    }
    return QString();
}

bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    // canonicalFilePath resolves symbolic links but is empty for a missing file, so without the
    // absolute path two different missing files would compare as equal.
    const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
    const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
    return ca == cb;
}

bool isAccountSetFile(const QString &path, const QString &setPath)
{
    if (setPath.isEmpty())
        return false;
    // The empty suffix tests the account set itself, the others the names SQLite uses beside it.
    // Those files need not exist at the moment: sameFile then compares absolute paths, so the name
    // is still recognised.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        if (sameFile(path, setPath + QLatin1String(suffix)))
            return true;
    return false;
}

QString fileNameInFolder(const QString &folder, const QString &fileName)
{
    // Returns the name as spelled on disk, which a case-sensitive file system needs for opening
    // it. If several names differ only in case, the first one listed wins.
    for (const QString &entry : QDir(folder).entryList(QDir::Files))
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

// The checks run from cheap to lasting: codes 2 to 6 return before anything is created on disk,
// and a folder made for the target stays even if a later step fails. Code 9 stands for a cancel,
// before the first block or after any block. The copy takes only the owner's read and write bits
// from the source, so mode 0644 becomes 0600 and 0444 becomes 0400.
int copyFileWithProgress(const QString &sFrom, const QString &sTo, bool replaceExisting,
                         const QString &protectedPath,
                         const std::function<bool(qint64, qint64)> &progress, QString *error)
{
    const auto fail = [&](int code, const QString &why) {
        if (error)
            *error = why;
        return code;
    };
    QFile source(sFrom);
    if (!source.exists())
        return fail(2, QStringLiteral("源文件不存在!\n[%1]").arg(QDir::toNativeSeparators(sFrom)));
    if (sameFile(sFrom, sTo))
        return fail(3, QStringLiteral("源文件与目标文件相同!\n[%1]").arg(QDir::toNativeSeparators(sTo)));
    // Tested before replaceExisting is looked at, so permission to replace a file does not extend
    // to the open account set.
    if (isAccountSetFile(sTo, protectedPath))
        return fail(4, QStringLiteral("不能覆盖当前打开的帐套文件!\n[%1]").arg(QDir::toNativeSeparators(sTo)));
    if (QFileInfo::exists(sTo) && !replaceExisting)
        return fail(5, QStringLiteral("目标文件已存在!\n[%1]").arg(QDir::toNativeSeparators(sTo)));
    if (!source.open(QIODevice::ReadOnly))
        return fail(6, source.errorString());
    const QString folder = QFileInfo(sTo).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(7, QStringLiteral("无法建立目标文件夹!\n[%1]").arg(QDir::toNativeSeparators(folder)));

    // Written beside the target and renamed into place at the end, so a failed or cancelled copy
    // leaves no half file and a replaced target keeps its content until the copy is whole.
    // Unbuffered: a tail the disk refuses must fail its own write. Held in the buffer until the
    // commit, the refusal went unseen and a cut copy took the target's place as if whole.
    QSaveFile target(sTo);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(8, target.errorString());
    const qint64 total = source.size();
    qint64 done = 0;
    QByteArray buffer;
    // The call with 0 lets the user cancel before any data is read. For an empty source it is the
    // only call and total is 0, so a callback must not divide by total.
    if (progress && !progress(0, total)) {
        target.cancelWriting();
        return fail(9, QStringLiteral("复制操作被用户取消."));
    }
    while (!source.atEnd()) {
        // Blocks of 1 MiB (1 << 20 bytes) limit the memory used and set how often progress is
        // reported: a file of 2.5 MiB reports after 1, 2 and 2.5 MiB.
        buffer = source.read(1 << 20);
        if (buffer.isEmpty() && source.error() != QFileDevice::NoError) {
            target.cancelWriting();
            return fail(10, source.errorString());
        }
        if (target.write(buffer) != buffer.size()) {
            target.cancelWriting();
            return fail(11, target.errorString());
        }
        done += buffer.size();
        if (progress && !progress(done, total)) {
            target.cancelWriting();
            return fail(9, QStringLiteral("复制操作被用户取消."));
        }
    }
    // Copies of account sets are readable by their owner only, as new account sets are.
    target.setPermissions(source.permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadUser | QFileDevice::WriteUser));
    // Until this rename succeeds, an existing target still has its old content, so success may
    // only be reported after it.
    if (!target.commit())
        return fail(12, target.errorString());
    return 0;
}

int ShellWait(UserService &ui, const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The program's output goes straight to this process's own output; otherwise QProcess would
    // collect it in memory, where nothing here reads it.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(10000)) {
        ui.message(QStringLiteral("无法启动程序: %1\n%2").arg(program, process.errorString()), MsgIcon::None);
        return 0;
    }
    // Running the event loop may itself notice the end of the process; after that waitForFinished
    // only ever answers false, so the state decides when to stop.
    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(50);
        // Event handlers run during the wait, so other parts of the program can act, and even call
        // in here again, before this function returns.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QCoreApplication::processEvents();
    // Checked before the exit code, which has a meaning only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit) {
        ui.message(QStringLiteral("程序异常终止: %1").arg(program), MsgIcon::None);
        return 0;
    }
    if (process.exitCode() != 0) {
        // The program name is inserted last, so a "%1" inside it is not taken for a placeholder.
        ui.message(QStringLiteral("程序运行失败(退出代码 %1): %2").arg(process.exitCode()).arg(program),
                   MsgIcon::None);
        return 0;
    }
    return 1;
}

// Tries a mail address first, then a web or ftp address, then a path on disk; the first match
// decides.
QUrl shellOpenTarget(const QString &sTarget)
{
    const QString t = sTarget.trimmed();
    if (t.isEmpty())
        return QUrl();
    // The part before "@" may hold no ":" or "/", so a web address with a user name in it does not
    // match here and reaches the URL test below.
    static const QRegularExpression mail(QStringLiteral("^(mailto:)?[^@\\s/:]+@[^@\\s/]+\\.[^@\\s/]+$"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (mail.match(t).hasMatch())
        return QUrl(t.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) ? t
                                                                                 : QStringLiteral("mailto:") + t);
    const QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A host is required, so a bare "http:" is not handed on.
    if (url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp")))
        return url;
    const QFileInfo info(t.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? QUrl(t).toLocalFile() : t);
    // A program would run rather than open: only documents are handed on.
    if (info.exists() && info.isFile() && !info.isExecutable())
        return QUrl::fromLocalFile(info.absoluteFilePath());
    // Folders are accepted as well. Their execute bit only allows entering them, so it is not
    // tested.
    if (info.exists() && info.isDir())
        return QUrl::fromLocalFile(info.absoluteFilePath());
    return QUrl();
}

QString GetSystemDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        return QString();
    const QString folder = QDir(base).filePath(QStringLiteral("tmp"));
    if (!QDir().mkpath(folder))
        return QString();
    // Set on each call, so a folder that already existed with wider permissions is narrowed again.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return withTrailingSeparator(folder);
}

QStringList fileDialogFilters(const QString &sFilter)
{
    QStringList filters;
    const QStringList items = sFilter.split(QLatin1Char(';'));
    // Items are taken in pairs of description and patterns; a last description without patterns is
    // dropped.
    for (int i = 0; i + 1 < items.size(); i += 2) {
        QString description = items[i].trimmed();
        QStringList patterns;
        for (const QString &item : items[i + 1].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString p = item.trimmed();
            // "*.*" meant every file; names on Linux need no dot. Patterns are matched with case here,
            // so both spellings of an extension are offered.
            for (const QString &variant : p == QLatin1String("*.*") ? QStringList{QStringLiteral("*")}
                                                                    : QStringList{p, p.toLower(), p.toUpper()})
                if (!patterns.contains(variant))
                    patterns.append(variant);
        }
        // Qt reads the patterns from the last parentheses of the entry; the description may already
        // show them, as "帐套文件(*.dat,*.KVD)" does.
        filters.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    // An empty filter text splits into a single empty item, which forms no pair, and so ends up
    // here.
    if (filters.isEmpty())
        filters.append(QStringLiteral("所有文件 (*)"));
    return filters;
}

QString fileDialogInitialDir(const QString &sInitDir, const RegistrySettings &settings)
{
    QString folder = sInitDir;
    if (folder.isEmpty())
        folder = settings.setting(QStringLiteral("ExportPath"), ProgramFolder());
    // Needed in addition to the default above, since the remembered folder can itself be empty.
    if (folder.isEmpty())
        folder = ProgramFolder();
    return withTrailingSeparator(folder);
}

// With "txt", "/d/list" becomes "/d/list.txt" and sDefExt becomes ".txt", while "/d/list.v2" stays
// as it is. The folder is split off first, so a "." in a folder name does not count as an
// extension.
QString applyDefaultExtension(const QString &chosenPath, QString &sDefExt)
{
    if (!sDefExt.isEmpty() && !sDefExt.contains(QLatin1Char('.')))
        sDefExt.prepend(QLatin1Char('.'));
    const QString folder = SplitPath(chosenPath, true, true);
    QString name = SplitPath(chosenPath, false, false);
    // A path that ends in a separator has no file name and gets no extension, which would
    // otherwise become a name of its own.
    if (!name.isEmpty() && !name.contains(QLatin1Char('.')))
        name += sDefExt;
    return folder + name;
}

} // namespace kv

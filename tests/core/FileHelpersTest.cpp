/*
 * Runs the file, text, shell and folder helpers against real temporary files, in-memory buffers
 * and small system programs. The copy tests share a fixture with a fresh folder and one source
 * file; each refused, cancelled or failed copy is checked twice, by its non-zero result and by
 * what the target holds afterwards. Text reading goes through a QBuffer, so successive calls show
 * how far the last one moved the position. The shell tests read the messages gathered by a
 * ScriptedUserService, and the program folder test switches QStandardPaths to test mode before it
 * deletes anything.
 */
#include "CoreSettingsFixture.h"
#include "support/FileSizeLimit.h"

#include "core/FileHelpers.h"
#include "platform/ScriptedUserService.h"
#include "platform/TextUtil.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

TEST(CoreSplitPath, FolderAndNameParts)
{
    // folder is the answer without a closing separator and folderSlash the one with it; the name
    // part is the same for both.
    struct Case { const char *path; const char *folder; const char *folderSlash; const char *name; };
    // Both kinds of separator count. With no separator the whole path is the name, and a trailing
    // one leaves the name empty. In "/storage.dat" the separator stands first with nothing before
    // it, so the folder is empty even when the closing separator is asked for.
    const Case cases[] = {
        {"C:\\a\\b.txt", "C:\\a", "C:\\a\\", "b.txt"},
        {"b.txt", "", "", "b.txt"},
        {"C:\\a\\", "C:\\a", "C:\\a\\", ""},
        {"/home/u/storage.dat", "/home/u", "/home/u/", "storage.dat"},
        {"/storage.dat", "", "", "storage.dat"},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(SplitPath(path, true, false), QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(SplitPath(path, true, true), QString::fromUtf8(c.folderSlash)) << c.path;
        EXPECT_EQ(SplitPath(path, false, false), QString::fromUtf8(c.name)) << c.path;
    }
}

TEST(CoreTrimNullChar, CutsAtTheFirstNul)
{
    // The NUL goes too, so a buffer that begins with one gives an empty text. Text without a NUL
    // comes back whole.
    EXPECT_EQ(TrimNullChar(QStringLiteral("abc") + QChar(0) + QStringLiteral("def")), QStringLiteral("abc"));
    EXPECT_EQ(TrimNullChar(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(TrimNullChar(QString(QChar(0))), QString());
}

// The reader takes its lines as GBK bytes while the literals here are UTF-8, so test data with
// Chinese text has to be converted first.
QByteArray gbk(const char *utf8) { return toGbk(QString::fromUtf8(utf8)); }

TEST(CoreReadTextValue, SkipsCommentsAndEmptyLinesAndTrims)
{
    // The comment line and the empty line are passed over, and the third line loses its blanks on
    // both sides. QBuffer works on this array itself, so data must outlive it.
    QByteArray data = gbk("' 模板注释\r\n\r\n   PAPERSIZE;1   \r\n");
    QBuffer file(&data);
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadTextValue(file, {}), QStringLiteral("PAPERSIZE;1"));
    // At the end of the data the answer is an empty text, not an error.
    EXPECT_EQ(ReadTextValue(file, {}), QString());
}

TEST(CoreReadTextValue, KeyedSearchConsumesTheLinesBeforeIt)
{
    // The lines end in CR LF, in a lone CR, in a lone LF and in nothing at all; each must count as
    // one line.
    QByteArray data = gbk("A=1\r\nTITLE=库存\rB=2\nTITLE=second");
    QBuffer file(&data);
    file.open(QIODevice::ReadOnly);
    // A=1 does not begin with the key, so it is read and dropped; the answer is what follows the
    // key.
    EXPECT_EQ(ReadTextValue(file, QStringLiteral("TITLE=")), QStringLiteral("库存"));
    // The position now stands after the lone CR, so an unkeyed read gives the very next line.
    EXPECT_EQ(ReadTextValue(file, {}), QStringLiteral("B=2"));
    // The failed search has read TITLE=second as well, which leaves the file at its end.
    EXPECT_EQ(ReadTextValue(file, QStringLiteral("title=")), QString());   // case counts
    EXPECT_TRUE(file.atEnd());
}

TEST(CoreReadTextValue, OnlySpacesAreTrimmed)
{
    // A tab is part of the line: a tab-led apostrophe is a value, a tab-only line is not empty.
    QByteArray data = gbk("\t' 不是注释\r\n  \r\n\t\r\nTITLE=库存\t  \r\n  'x\r\n");
    // The line of two blanks is skipped while the tab-only line is returned. After TITLE= the two
    // trailing blanks go but the tab before them stays. The last line turns into a comment once
    // its leading blanks are gone, so the fourth read finds nothing.
    QBuffer file(&data);
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadTextValue(file, {}), QStringLiteral("\t' 不是注释"));
    EXPECT_EQ(ReadTextValue(file, {}), QStringLiteral("\t"));
    EXPECT_EQ(ReadTextValue(file, QStringLiteral("TITLE=")), QStringLiteral("库存\t"));
    EXPECT_EQ(ReadTextValue(file, {}), QString());
}

// Gives each copy test its own folder with source.dat in it, removed again with the QTemporaryDir.
class CoreCopyFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source = dir.filePath(QStringLiteral("source.dat"));
        // These are 15 bytes, the total the progress test expects.
        write(source, "the account set");
    }
    // A failed ASSERT here leaves only this function and the test goes on. The content is flushed
    // when f is closed at the end of the scope.
    static void write(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A file that cannot be opened reads as empty, so tests that care whether it exists ask
    // QFileInfo as well.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QString source;
};

TEST_F(CoreCopyFile, CopiesIntoNewFoldersWithProgress)
{
    // Neither backup nor 2003 exists yet; the copy has to make both.
    const QString target = dir.filePath(QStringLiteral("backup/2003/copy.dat"));
    // Starts at a value no progress call reports, so a callback that is never called shows up
    // below.
    qint64 last = -1;
    QString error;
    // The callback returns true to go on, and the last call must report the full 15 of 15 bytes.
    EXPECT_EQ(copyFileWithProgress(source, target, false, {}, [&](qint64 done, qint64 total) {
                  EXPECT_EQ(total, 15);
                  last = done;
                  return true;
              }, &error), 0) << error.toStdString();
    EXPECT_EQ(read(target), QByteArray("the account set"));
    EXPECT_EQ(last, 15);
    // An account set is private, so a copy may not be readable by other users.
    EXPECT_FALSE(QFileInfo(target).permissions() & QFileDevice::ReadOther);
}

TEST_F(CoreCopyFile, NeverReplacesSilentlyNorTheOpenAccountSetNorItself)
{
    const QString target = dir.filePath(QStringLiteral("existing.dat"));
    write(target, "old");
    QString error;
    // The third argument allows replacing; without it an existing target is refused and an error
    // text is given.
    EXPECT_NE(copyFileWithProgress(source, target, false, {}, {}, &error), 0);
    EXPECT_EQ(read(target), QByteArray("old"));
    EXPECT_FALSE(error.isEmpty());

    // Here replacing is allowed, but the fourth argument names the open account set, and that
    // refusal comes before the permission.
    EXPECT_NE(copyFileWithProgress(source, target, true, target, {}, &error), 0);
    EXPECT_EQ(read(target), QByteArray("old"));
    // The same file reached by another spelling of its path is still the open account set.
    const QString otherSpelling = dir.path() + QStringLiteral("/./existing.dat");
    EXPECT_NE(copyFileWithProgress(source, otherSpelling, true, target, {}, &error), 0);
    EXPECT_EQ(read(target), QByteArray("old"));

    // Opening the target for writing would empty the source before it was read, so a copy onto
    // itself is refused.
    EXPECT_NE(copyFileWithProgress(source, source, true, {}, {}, &error), 0);
    EXPECT_EQ(read(source), QByteArray("the account set"));

    // The same target is replaced once it is no longer named as the open set, so the refusals
    // above came from the rules and not from the file.
    EXPECT_EQ(copyFileWithProgress(source, target, true, {}, {}, &error), 0);
    EXPECT_EQ(read(target), QByteArray("the account set"));
}

TEST_F(CoreCopyFile, ACancelledOrFailedCopyLeavesNothingBehind)
{
    const QString target = dir.filePath(QStringLiteral("cancelled.dat"));
    // The callback agrees while nothing is copied and cancels at the first report of copied bytes,
    // so the copy stops with data already moved.
    EXPECT_NE(copyFileWithProgress(source, target, false, {}, [](qint64 done, qint64) { return done == 0; }), 0);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_NE(copyFileWithProgress(dir.filePath(QStringLiteral("missing.dat")), target, false, {}), 0);
    EXPECT_FALSE(QFileInfo::exists(target));

    const QString replaced = dir.filePath(QStringLiteral("kept.dat"));
    write(replaced, "old");
    // The old content must survive a cancelled replacement, so the target may not be emptied
    // before the copy is complete.
    EXPECT_NE(copyFileWithProgress(source, replaced, true, {}, [](qint64 done, qint64) { return done == 0; }), 0);
    EXPECT_EQ(read(replaced), QByteArray("old"));
    // The two files are source.dat and kept.dat.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);   // no half-written file beside it
}

// The journal and log beside the open account set hold part of it: a copy never replaces them.
TEST_F(CoreCopyFile, NeverReplacesTheFilesBesideTheOpenAccountSet)
{
    const QString set = dir.filePath(QStringLiteral("set.KVD"));
    write(set, "the set");
    for (const char *suffix : {"-wal", "-journal", "-shm"}) {
        SCOPED_TRACE(suffix);
        const QString side = set + QLatin1String(suffix);
        write(side, "pages of the set");
        QString error;
        EXPECT_NE(copyFileWithProgress(source, side, true, set, {}, &error), 0);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(read(side), QByteArray("pages of the set"));
    }
    // Only the three suffixes are guarded: another name that merely begins with the set's path is
    // an ordinary target.
    EXPECT_EQ(copyFileWithProgress(source, set + QStringLiteral("-copy"), true, set), 0);
}

// A disk that fills up part-way through the copy: the tail the disk refuses is held in no buffer
// that is written only at the end, so the copy fails and the target keeps what it was.
TEST_F(CoreCopyFile, ACopyTheDiskCannotHoldFailsAndKeepsTheTarget)
{
    // The content is 1 MiB and 100 bytes and the limit below is 1 MiB and 50, so only the last 50
    // bytes do not fit. An error noticed only when a buffer is flushed would be missed here.
    const QByteArray content = QByteArray(1 << 20, 'k') + QByteArray(100, 't');
    write(source, content);
    struct Case { const char *name; bool existing; };
    for (const Case &c : {Case{"new.dat", false}, Case{"replaced.dat", true}}) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(QString::fromLatin1(c.name));
        if (c.existing)
            write(target, "old");
        QString error;
        int result = 0;
        {
            // The block keeps the limit to the copy alone; result is declared outside so that it
            // can be checked afterwards.
            FileSizeLimit disk((1 << 20) + 50);
            ASSERT_TRUE(disk.ok());
            result = copyFileWithProgress(source, target, true, {}, {}, &error);
        }
        EXPECT_NE(result, 0);
        EXPECT_FALSE(error.isEmpty());
        if (c.existing)
            EXPECT_EQ(read(target), QByteArray("old"));
        else
            EXPECT_FALSE(QFileInfo::exists(target));
        // Clears the way for the listing after the loop. For the new file there is nothing to
        // remove, which does no harm.
        QFile::remove(target);
    }
    // An exact list also catches a partial file left under some other name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("source.dat")});
}

TEST(CoreShellWait, ReportsTheOutcomeOfTheProgram)
{
    ScriptedUserService ui;
    QElapsedTimer clock;
    clock.start();
    // A program that ends well gives 1, and only after it has ended: 0.3 seconds are run and at
    // least 250 ms must have passed, which leaves room for timer inaccuracy.
    EXPECT_EQ(ShellWait(ui, QStringLiteral("sleep"), {QStringLiteral("0.3")}), 1);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_TRUE(ui.messages.isEmpty());

    // This program starts but exits with a failure code, so the result is 0 and one message is
    // shown.
    EXPECT_EQ(ShellWait(ui, QStringLiteral("false"), {}), 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::None);

    // A program that cannot be started also gives 0, and its message names it. The messages are
    // not cleared in between, so this is the second.
    EXPECT_EQ(ShellWait(ui, QStringLiteral("no-such-program-kv"), {}), 0);
    EXPECT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(ui.messages[1].text.contains(QStringLiteral("no-such-program-kv")));

    // Arguments are handed over as they are, never read by a shell.
    QTemporaryDir dir;
    // Read by a shell, this name would split at the semicolon and create a file called injected in
    // the working folder. Handed over as one argument it is just an odd file name.
    const QString marker = dir.filePath(QStringLiteral("x; touch injected"));
    EXPECT_EQ(ShellWait(ui, QStringLiteral("touch"), {marker}), 1);
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("injected")));
}

TEST(CoreShellWait, EndsWhenTheEventLoopNoticesTheEndOfTheProgram)
{
    // A process whose end is noticed by the window messages run between polls must still return.
    ScriptedUserService ui;
    // An interval of 0 fires whenever events are processed, and the 5 ms sleep makes that take
    // long enough for the program to end meanwhile.
    QTimer pump;
    pump.setInterval(0);
    QObject::connect(&pump, &QTimer::timeout, [] { QThread::msleep(5); });
    pump.start();
    // Each program outlives the first poll and ends while the messages run.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ShellWait(ui, QStringLiteral("sleep"), {QStringLiteral("0.07")}), 1) << i;
    // An end noticed by the event loop may not be reported to the user as a failure either.
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST(CoreShellOpen, OnlyDocumentsWebAndMailAddresses)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("说明.txt"));
    {
        // The document must exist, since a path that leads nowhere is refused below.
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(shellOpenTarget(doc), QUrl::fromLocalFile(doc));
    EXPECT_EQ(shellOpenTarget(QStringLiteral("https://example.com/help")), QUrl(QStringLiteral("https://example.com/help")));
    // A bare mail address gets the mailto: scheme, while an address that already has it is left as
    // it is.
    EXPECT_EQ(shellOpenTarget(QStringLiteral("sales@example.com")), QUrl(QStringLiteral("mailto:sales@example.com")));
    EXPECT_EQ(shellOpenTarget(QStringLiteral("mailto:sales@example.com")),
              QUrl(QStringLiteral("mailto:sales@example.com")));
    // An invalid URL is the refusal: programs, missing files, other schemes and an empty text all
    // end here.
    EXPECT_FALSE(shellOpenTarget(QStringLiteral("/bin/sh")).isValid());
    EXPECT_FALSE(shellOpenTarget(dir.filePath(QStringLiteral("missing.txt"))).isValid());
    EXPECT_FALSE(shellOpenTarget(QStringLiteral("javascript:alert(1)")).isValid());
    EXPECT_FALSE(shellOpenTarget(QStringLiteral("")).isValid());
}

TEST(CoreSystemDir, IsAPrivateFolderEndingInASeparator)
{
    const QString folder = GetSystemDir();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
    const QFileInfo info(folder);
    EXPECT_TRUE(info.isDir());
    EXPECT_FALSE(info.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther));
}

// Takes the private settings store from the base, so the remembered folder starts out unset.
class CoreFileDialogRules : public CoreSettingsFixture {};

TEST_F(CoreFileDialogRules, InitialFolderIsGivenRememberedOrTheProgramFolder)
{
    // A given folder comes before the remembered one, which comes before the program folder. The
    // separator is added where it is lacking and not doubled in "/backups/".
    EXPECT_EQ(fileDialogInitialDir(QStringLiteral("/data"), *settings), QStringLiteral("/data/"));
    EXPECT_EQ(fileDialogInitialDir({}, *settings), ProgramFolder() + QLatin1Char('/'));
    settings->setSetting(QStringLiteral("ExportPath"), QStringLiteral("/backups/"));
    EXPECT_EQ(fileDialogInitialDir({}, *settings), QStringLiteral("/backups/"));
}

TEST(CoreFileDialogRulesPure, DefaultExtensionAndFilters)
{
    // The extension is read and written: "txt" comes back as ".txt", the form the next call then
    // passes in.
    QString ext = QStringLiteral("txt");
    EXPECT_EQ(applyDefaultExtension(QStringLiteral("/out/report"), ext), QStringLiteral("/out/report.txt"));
    EXPECT_EQ(ext, QStringLiteral(".txt"));
    EXPECT_EQ(applyDefaultExtension(QStringLiteral("/out/report.csv"), ext), QStringLiteral("/out/report.csv"));
    // With no default extension the path stays as it is.
    QString none;
    EXPECT_EQ(applyDefaultExtension(QStringLiteral("/out/report"), none), QStringLiteral("/out/report"));

    // Descriptions and patterns alternate, parted by semicolons, and commas part the patterns
    // within one entry: eight pieces make four filters.
    const QStringList filters = fileDialogFilters(QStringLiteral(
        "帐套文件(*.dat,*.KVD);*.dat,*.KVD;旧版帐套文件(*.dat);*.dat;新版帐套文件(*.KVD);*.KVD;所有文件(*.*);*.*"));
    ASSERT_EQ(filters.size(), 4);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("帐套文件(*.dat,*.KVD) (")));
    EXPECT_TRUE(filters[0].contains(QStringLiteral("*.dat")));
    EXPECT_TRUE(filters[0].contains(QStringLiteral("*.KVD")));
    // File names are case-sensitive here, so the lower-case spelling is offered too.
    EXPECT_TRUE(filters[0].contains(QStringLiteral("*.kvd")));
    // "*.*" would hide names without a dot, so it becomes "*".
    EXPECT_TRUE(filters[3].endsWith(QStringLiteral("(*)")));
}

} // namespace

TEST(CoreProgramFolders, WritableFilesInTheUserDataFolderResourcesBesideTheProgramFirst)
{
    // Must come before the path is asked for: the folder deleted next is then the test one and not
    // the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // With the folder gone, ProgramFolder has to create it, and with private permissions.
    QDir(data).removeRecursively();
    // Never the folder of the executable, wherever that is: a rebuild or reinstall must not touch data.
    EXPECT_EQ(ProgramFolder(), data);
    EXPECT_NE(ProgramFolder(), QCoreApplication::applicationDirPath());
    ASSERT_TRUE(QFileInfo(data).isDir());
    EXPECT_EQ(QFileInfo(data).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    const QStringList folders = ResourceFolders();
    ASSERT_GE(folders.size(), 2);
    EXPECT_EQ(folders.at(0), QCoreApplication::applicationDirPath());
    EXPECT_EQ(folders.at(1), QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/")
                                             + QCoreApplication::applicationName()));
    // Found nowhere: the path beside the program, where it would be looked for first.
    EXPECT_EQ(ResourcePath(QStringLiteral("no-such-file.txt")),
              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("no-such-file.txt")));
    QDir(data).removeRecursively();
    // Test mode holds for the whole process, so it is switched off again for the tests that
    // follow.
    QStandardPaths::setTestModeEnabled(false);
}

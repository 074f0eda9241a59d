#include "core/CoreState.h"
#include "core/FileHelpers.h"
#include "core/NewAccountSet.h"
#include "core/OpenAccountSet.h"
#include "core/WorkingSettings.h"
#include "platform/Database.h"
#include "platform/ScriptedUserService.h"
#include "platform/Values.h"
#include "support/ImmutableFile.h"
#include "support/LocalTimeZone.h"
#include "support/StoredDefinitionTail.h"
#include "support/TempAccountSet.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

// A login whose answers are set by the test. The counters tell how often the dialog was shown and
// how often rights were loaded.
struct FakeLogin : AccountLogin
{
    bool valid = true;
    int userID = 13;
    bool loginSucceeds = false;
    int userAfterLogin = 13;
    bool structureRight = false;
    int showLoginCalls = 0;
    int loads = 0;

    bool revalidate() override { return valid; }
    void loadCombinedRights(int) override { ++loads; }
    // Grants a single right, index 14 in category 3, and only when structureRight is set; the
    // notice about an older version depends on it.
    bool hasRight(int index, int category) const override { return structureRight && index == 14 && category == 3; }
    int currentUserID() const override { return userID; }
    bool showLogin() override
    {
        ++showLoginCalls;
        // The user changes only when the login succeeds, so a cancelled dialog leaves the former
        // user in place.
        if (loginSucceeds)
            userID = userAfterLogin;
        return loginSucceeds;
    }
};

// A restore that records which backup was asked for and answers from a list. A result of 1 is
// success.
struct FakeRestore : AccountRestore
{
    QList<bool> calls;   // useInternalBackup of each call
    QList<int> results;  // answered in turn; 1 when run out
    std::function<void(const QString &)> onRestore;

    int RestoreDataFile(bool &useInternalBackup, bool &noMainWindow, QString &path, bool &silent, bool &compact,
                        QString &sourceFile) override
    {
        // While an account set is being opened there is no main window yet, the user is to see
        // what happens, and no source file has been picked. These hold for every call.
        EXPECT_TRUE(noMainWindow);
        EXPECT_FALSE(silent);
        EXPECT_TRUE(sourceFile.isEmpty());
        Q_UNUSED(compact)
        calls.append(useInternalBackup);
        // takeFirst uses up one answer per call, so a list of {0, 0} fails twice and later calls
        // would succeed again.
        const int result = results.isEmpty() ? 1 : results.takeFirst();
        // Only a successful restore puts a file at the path; after a failure the path must stay as
        // it was.
        if (result == 1 && onRestore)
            onRestore(path);
        return result;
    }
};

// Keeps the order db.fields gives, so a test can also see whether a column has moved.
QStringList columnNamesOf(Database &db, const QString &table)
{
    QStringList names;
    for (const FieldDef &f : db.fields(table))
        names.append(f.name);
    return names;
}

// Covers the content and the permissions, so a cleared read-only attribute shows as well as a
// changed byte. A file that cannot be opened gives an empty array.
QByteArray fingerprint(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) + QByteArray::number(int(f.permissions()));
}

// The closing line of most failure messages: Yes picks another file, No tries a backup, Cancel
// quits. It is also shown alone when the reason had a message of its own.
const QString kChoice = QStringLiteral("选择\"是\"-指定新的帐套;\"否\"-尝试由备份恢复;\"取消\"-退出系统.");
const QString kQuit = QStringLiteral("登录过程被用户取消.系统退出.");

class CoreOpenAccountSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("storage.dat"));
        CreateAccountSet(path, kTestPassword);   // closed again at once
    }

    // Built anew for each opening from the fields as they stand then, so a test may change them
    // between two calls. State, messages and login are the fixture's own objects, which is why the
    // results can be read there afterwards.
    OpenAccountSetServices services()
    {
        OpenAccountSetServices s{state, ui, login, kTestPassword, nullptr, {}, {}, {}};
        // A null restore takes the backup choice away from the user.
        s.restore = withRestore ? &restore : nullptr;
        s.chooseFile = [this] {
            ++chooserCalls;
            return chosenFile;
        };
        s.addMRU = [this] { ++mruCalls; };
        // Unless a test fixes the time, now stays empty and the opening goes by the real clock.
        if (fixedNow.isValid())
            s.now = [this] { return fixedNow; };
        return s;
    }

    // p goes in and out: it ends up holding the path that was really used, for example the file
    // the user chose instead.
    OpenOutcome open(QString &p, bool addToRecent = false) { return OpenAccountSet(services(), p, addToRecent); }

    // Changes the set at path over a connection of its own, which closes on return. Tests reassign
    // path when the set has moved.
    void withAccountSet(const std::function<void(Database &)> &change)
    {
        OpenOptions o;
        o.password = kTestPassword;
        auto db = Database::open(path, o);
        change(*db);
    }
    // Cuts the account set's file short by the given number of bytes, as a copy broken off would
    // be; bytes receives what is left.
    void cutShort(int missing, QByteArray &bytes)
    {
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        // Dropping bytes from the end loses whole pages, while the header at the front stays and
        // still tells of the full size.
        bytes.chop(missing);
        QFile f(path);
        // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A null version removes the row altogether, which is not the same as an empty value.
    void setVersion(const QVariant &version)
    {
        withAccountSet([&](Database &db) {
            if (version.isNull())
                db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='Version'"));
            else
                db.exec(QStringLiteral("UPDATE 系统信息表 SET Value=? WHERE Type='Version'"), {version});
        });
    }
    // Adds a session of user 13 that lasted one hour up to end. The row added last is the newest
    // by its key, whatever its times are, and that is the one the clock check uses.
    void addUsage(const QDateTime &end)
    {
        withAccountSet([&](Database &db) {
            db.exec(QStringLiteral("INSERT INTO 使用记录表(用户ID, 开始时间, 结束时间) VALUES(13, ?, ?)"),
                    {toDbDate(end.addSecs(-3600)), toDbDate(end)});
        });
    }
    QStringList shown() const
    {
        QStringList list;
        for (const auto &m : ui.messages)
            list.append(m.text);
        return list;
    }

    QTemporaryDir dir;
    QString path;
    CoreState state;
    ScriptedUserService ui;
    FakeLogin login;
    FakeRestore restore;
    bool withRestore = true;
    // Empty stands for a file dialog that the user cancelled.
    QString chosenFile;
    int chooserCalls = 0;
    int mruCalls = 0;
    // Invalid until a test sets it.
    QDateTime fixedNow;
};

TEST_F(CoreOpenAccountSet, OpensASoundAccountSet)
{
    QString p = path;
    EXPECT_EQ(open(p, true), OpenOutcome::Opened);
    EXPECT_TRUE(state.CurrentDB.isOpen());
    // The two paths may be spelled differently, so the files they lead to are compared.
    EXPECT_EQ(QFileInfo(state.CurrentDB->path()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    EXPECT_EQ(p, path);
    EXPECT_EQ(state.DataFolder, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(state.AppMode, 0);
    EXPECT_TRUE(state.IsCurrentVersion);
    // The usage log of a new set is empty, and the last use is then taken as now; 5 seconds allow
    // for a slow run.
    EXPECT_LE(qAbs(state.LastUseTime.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(login.loads, 1);
    EXPECT_EQ(mruCalls, 1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    QString again = path;
    // Opening again while the set is still open works too, and without addToRecent the list of
    // recent files is left alone.
    EXPECT_EQ(open(again, false), OpenOutcome::Opened);
    EXPECT_EQ(mruCalls, 1);
}

TEST_F(CoreOpenAccountSet, AFolderOrAPathWithoutFileNameOpensItsStorageDat)
{
    // A path that ends in a separator has no file name, so storage.dat is added and handed back in
    // folder.
    QString folder = dir.path() + QLatin1Char('/');
    EXPECT_EQ(open(folder), OpenOutcome::Opened);
    EXPECT_EQ(folder, path);
    QString empty;
    // An empty path leads to the program folder, where a storage.dat may or may not exist. The
    // answer is queued in case it does not, and only the path is checked.
    ui.answer(MsgAnswer::Cancel);
    open(empty);
    EXPECT_EQ(empty, ProgramFolder() + QStringLiteral("/storage.dat"));
}

TEST_F(CoreOpenAccountSet, MissingFileOffersTheChoicesAndCancelEndsTheProgram)
{
    QString p = dir.filePath(QStringLiteral("none.dat"));
    ui.answer(MsgAnswer::Cancel);
    EXPECT_EQ(open(p), OpenOutcome::EndProgram);
    // One message holds both the reason and the choices, the second tells that the program ends.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("帐套文件不存在!\n[") + QDir::toNativeSeparators(p)
                                       + QStringLiteral("]\n\n") + kChoice);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(ui.messages[1].text, kQuit);
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Information);
    EXPECT_FALSE(state.CurrentDB.isOpen());
}

TEST_F(CoreOpenAccountSet, AnotherFileChosenIsOpenedAndCancellingTheDialogEnds)
{
    QString p = dir.filePath(QStringLiteral("none.dat"));
    // The chooser is asked only after Yes, and its file is then opened as if it had been given at
    // first.
    chosenFile = path;
    ui.answer(MsgAnswer::Yes);
    EXPECT_EQ(open(p), OpenOutcome::Opened);
    EXPECT_EQ(p, path);
    EXPECT_EQ(chooserCalls, 1);

    ui.clear();
    // With no file chosen the program ends with the same text as after Cancel.
    chosenFile.clear();
    p = dir.filePath(QStringLiteral("none.dat"));
    ui.answer(MsgAnswer::Yes);
    EXPECT_EQ(open(p), OpenOutcome::EndProgram);
    EXPECT_EQ(ui.lastMessage(), kQuit);
}

TEST_F(CoreOpenAccountSet, AFileThatIsNoAccountSetIsReportedAndLeftAlone)
{
    const QString other = dir.filePath(QStringLiteral("notes.dat"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("这不是帐套文件, just some text that happens to end in .dat\n");
    }
    const QByteArray before = fingerprint(other);
    QString p = other;
    ui.answer(MsgAnswer::Cancel);
    EXPECT_EQ(open(p), OpenOutcome::EndProgram);
    // Text that is no database gets no offer of repair: the choices follow in the same message.
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起,系统数据库意外损坏!\n\n") + kChoice);
    EXPECT_EQ(fingerprint(other), before);
}

TEST_F(CoreOpenAccountSet, ASetWithoutItsUsageLogIsReportedAndAnotherFileCanBeChosen)
{
    // A set a foreign tool left without its usage log: the clock cannot be checked, the engine's own
    // text is shown and the choices follow; the file stays as it was.
    withAccountSet([](Database &db) { db.dropTable(QStringLiteral("使用记录表")); });
    const QByteArray before = fingerprint(path);
    const QString sound = dir.filePath(QStringLiteral("另一个 帐套.dat"));
    CreateAccountSet(sound, kTestPassword);
    chosenFile = sound;

    QString p = path;
    ui.answer(MsgAnswer::Yes);   // choose another file
    EXPECT_EQ(open(p), OpenOutcome::Opened);
    ASSERT_EQ(ui.messages.size(), 2) << shown().join(u'|').toStdString();
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    // The message comes from the database engine, so only the name of the missing table is checked
    // and not its wording.
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("使用记录表"))) << ui.messages[0].text.toStdString();
    EXPECT_EQ(ui.messages[1].text, kChoice);
    EXPECT_EQ(ui.messages[1].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(chooserCalls, 1);
    // The path handed back is the chosen one, blanks and Chinese characters included.
    EXPECT_EQ(p, sound);
    EXPECT_EQ(QFileInfo(state.CurrentDB->path()).fileName(), QStringLiteral("另一个 帐套.dat"));
    state.CurrentDB.close();
    EXPECT_EQ(fingerprint(path), before);
}

TEST_F(CoreOpenAccountSet, ADamagedFileIsOfferedTheRepairOnce)
{
    // Garbage over the page that holds the schema: the file still looks like a database.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The SQLite header fills the first 100 bytes and stays whole, so the file is still taken
        // for a database. The 3000 bytes after it are lost.
        f.seek(100);
        f.write(QByteArray(3000, '\x5a'));
    }
    const QByteArray before = fingerprint(path);
    QString p = path;
    ui.answer(MsgAnswer::No);       // no repair
    ui.answer(MsgAnswer::Cancel);   // quit
    EXPECT_EQ(open(p), OpenOutcome::EndProgram);
    ASSERT_GE(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起,系统数据库意外损坏!\n\n尝试自动修复吗?"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.messages[1].text, kChoice);
    // Declining the repair must leave the file exactly as it was found.
    EXPECT_EQ(fingerprint(path), before);

    ui.clear();
    // The repair is tried this time and fails. The choices follow, and the repair is not offered a
    // second time.
    ui.answer(MsgAnswer::Yes);      // repair
    ui.answer(MsgAnswer::Cancel);
    EXPECT_EQ(open(p), OpenOutcome::EndProgram);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起,系统数据库意外损坏!\n\n尝试自动修复吗?"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("对不起!修复工具无效!\n\n") + kChoice);
    EXPECT_EQ(ui.lastMessage(), kQuit);
    // The wait cursor shown during a repair must be gone on the failing path as well.
    EXPECT_FALSE(ui.waitCursor);
}

TEST_F(CoreOpenAccountSet, ACopyCutShortIsRepairedAndTheUserToldWhatCameBack)
{
    withAccountSet([](Database &db) {
        // The 300 rows make the usage log longer than one page, so cutting off the last 4096 bytes
        // costs some rows but not the whole table.
        for (int i = 0; i < 300; ++i)
            db.exec(QStringLiteral("INSERT INTO 使用记录表(用户ID, 开始时间, 结束时间) VALUES(13, ?, ?)"),
                    {QStringLiteral("2024-01-01 08:00:00"), QStringLiteral("2024-01-01 09:00:00")});
    });
    QByteArray bytes;
    ASSERT_NO_FATAL_FAILURE(cutShort(4096, bytes));
    QString p = path;
    ui.answer(MsgAnswer::Yes);   // repair
    EXPECT_EQ(open(p), OpenOutcome::Opened) << shown().join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起,系统数据库意外损坏!\n\n尝试自动修复吗?"));
    EXPECT_TRUE(ui.messages[1].text.startsWith(QStringLiteral("修复完成"))) << ui.messages[1].text.toStdString();
    // The report names the table, so the user knows where rows may be lacking.
    EXPECT_TRUE(ui.messages[1].text.contains(QStringLiteral("使用记录表"))) << ui.messages[1].text.toStdString();
    // The damaged copy is kept beside the repaired one.
    QStringList kept = QDir(dir.path()).entryList({QStringLiteral("storage(损坏*).dat")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile original(dir.filePath(kept[0]));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The kept file must equal the damaged one byte for byte, so that another recovery can still
    // be tried on it.
    EXPECT_EQ(original.readAll(), bytes);
    EXPECT_TRUE(state.CurrentDB.isOpen());
}

// The user table made last loses its only page with the end of the copy, so none of its rows can
// be read: the repair the user agreed to ends, and the account set opens with everything else.
TEST_F(CoreOpenAccountSet, ACopyThatLostAWholeTableIsRepairedAndOpens)
{
    withAccountSet([](Database &db) {
        // A table created last gets the last page of the file, the very 4096 bytes that are cut
        // off below.
        db.createTable(QStringLiteral("费用表"), {FieldDef::longAuto(QStringLiteral("ID")),
                                               FieldDef::text(QStringLiteral("项目"), 20)});
        db.exec(QStringLiteral("INSERT INTO 费用表(项目) VALUES('运费')"));
    });
    QByteArray bytes;
    ASSERT_NO_FATAL_FAILURE(cutShort(4096, bytes));
    QString p = path;
    ui.answer(MsgAnswer::Yes);   // repair
    EXPECT_EQ(open(p), OpenOutcome::Opened) << shown().join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(ui.messages.size(), 2);
    // A table without readable rows is still made again, and the report gives its count as 0.
    EXPECT_TRUE(ui.messages[1].text.contains(QStringLiteral("费用表 0 条"))) << ui.messages[1].text.toStdString();
    // The query succeeds only if the goods table exists; it was empty before the cut and is so
    // afterwards.
    EXPECT_EQ(state.CurrentDB->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 0);
    EXPECT_FALSE(ui.waitCursor);
}

// A damaged set whose log cannot be moved aside (a file nobody may change): the repair the user
// agreed to cannot be done without leaving the log beside the repaired file, so it is not done. The
// user is told, as for a set that cannot be written, to get the right to write where the set lies,
// and offered the choices; the set and its log stay as they were.
TEST_F(CoreOpenAccountSet, ARepairThatCannotMoveTheLogAsideLeavesTheSetAndSaysWhy)
{
    const QString unclean = dir.filePath(QStringLiteral("unclean.dat"));
    {
        OpenOptions o;
        o.password = kTestPassword;
        // In write-ahead mode the new row stays in the -wal file for now, which gives the test a
        // log with real content.
        o.journal = JournalMode::WriteAhead;
        auto live = Database::open(path, o);
        live->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号) VALUES ('A01', '五金', '钉', 'M1')"));
        ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
        // Both files are copied while live is open: closing the last connection would move the log
        // into the set and delete it.
        ASSERT_TRUE(QFile::copy(path, unclean));
        ASSERT_TRUE(QFile::copy(path + QStringLiteral("-wal"), unclean + QStringLiteral("-wal")));
    }
    // The copy of the set cut short by its last page.
    {
        QFile f(unclean);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // One page of 4096 bytes is missing afterwards, which makes the set damaged and leads to
        // the offer of repair.
        ASSERT_TRUE(f.resize(f.size() - 4096));
    }
    const QByteArray before = fingerprint(unclean);
    const QByteArray logBefore = fingerprint(unclean + QStringLiteral("-wal"));
    // Held in an optional so that the flag can be lifted before the end of the test.
    std::optional<ImmutableFile> pinned;
    pinned.emplace(unclean + QStringLiteral("-wal"));
    if (!pinned->ok())
        GTEST_SKIP() << "the file system has no immutable flag";
    QString p = unclean;
    ui.answer(MsgAnswer::Yes);      // repair
    ui.answer(MsgAnswer::Cancel);   // quit
    EXPECT_EQ(open(p), OpenOutcome::EndProgram);
    // The four are the repair question, the reason it was not done, the choices and the farewell.
    ASSERT_EQ(ui.messages.size(), 4) << shown().join(u'|').toStdString();
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起,系统数据库意外损坏!\n\n尝试自动修复吗?"));
    EXPECT_EQ(ui.messages[1].text,
              QStringLiteral("数据库文件只读,系统启动失败.\n\n请联系网络管理员,获取帐套所在目录的读写权限!"));
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Warning);
    EXPECT_EQ(ui.messages[2].text, kChoice);
    EXPECT_EQ(ui.lastMessage(), kQuit);
    EXPECT_FALSE(ui.waitCursor);
    // The flag must go before the temporary folder is removed, as an immutable file cannot be
    // deleted.
    pinned.reset();
    EXPECT_EQ(fingerprint(unclean), before);
    EXPECT_EQ(fingerprint(unclean + QStringLiteral("-wal")), logBefore);
    // No set-aside copy and no half-repaired file may remain: only the two sets and the files
    // beside them are allowed.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        EXPECT_TRUE(name.startsWith(QStringLiteral("storage.dat")) || name.startsWith(QStringLiteral("unclean.dat")))
            << name.toStdString();
}

TEST_F(CoreOpenAccountSet, VersionsDecideWhetherAndHowTheAccountSetOpens)
{
    setVersion(QStringLiteral("1.3.0"));
    // Only a user with this right is told of the newer format. Without it, as in the next step,
    // the set opens in silence.
    login.structureRight = true;
    QString p = path;
    EXPECT_EQ(open(p), OpenOutcome::Opened);
    EXPECT_FALSE(state.IsCurrentVersion);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("系统检测到数据库当前版本为1.3.0。只有升级到新版才能使用系统的新功能。")});

    ui.clear();
    login.structureRight = false;
    EXPECT_EQ(open(p), OpenOutcome::Opened);
    EXPECT_TRUE(ui.messages.isEmpty());

    // The connection has to be closed before the file is changed and its fingerprint taken.
    state.CurrentDB.close();
    // A version the program does not know is refused before anything is written. The message gives
    // it in brackets.
    setVersion(QStringLiteral("9.9.9"));
    const QByteArray before = fingerprint(path);
    ui.answer(MsgAnswer::Cancel);
    EXPECT_EQ(open(p), OpenOutcome::EndProgram);
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("帐套为当前系统不支持的版本,要升级系统或帐套请与软件经销商联系!\n[9.9.9]\n\n") + kChoice);
    state.CurrentDB.close();
    EXPECT_EQ(fingerprint(path), before);

    ui.clear();
    // A set without a version row is refused in the same way, and the brackets are then empty.
    setVersion(QVariant());
    ui.answer(MsgAnswer::Cancel);
    EXPECT_EQ(open(p), OpenOutcome::EndProgram);
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("帐套为当前系统不支持的版本,要升级系统或帐套请与软件经销商联系!\n[]\n\n") + kChoice);
}

TEST_F(CoreOpenAccountSet, AnOlderSetInAFolderWithBlanksOpensAndIsConvertedOnceWhenItsSettingsLoad)
{
    // An account set of the 1.3.0 format, kept under a folder and a name with blanks and Chinese
    // characters, that still holds a floating-point column and has not been converted yet.
    const QString folder = dir.filePath(QStringLiteral("旧 帐套/第 2 套"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString old = folder + QStringLiteral("/我的 帐套.KVD");
    ASSERT_TRUE(QFile::rename(path, old));
    // withAccountSet and setVersion work on path, so it has to follow the renamed file.
    path = old;
    setVersion(QStringLiteral("1.3.0"));
    withAccountSet([](Database &db) {
        // The value '0' marks the set as not converted yet; the conversion turns it into '1'.
        db.exec(QStringLiteral("UPDATE 系统信息表 SET Value='0' WHERE Type='Currencized'"));
        db.addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("折扣率"), FieldType::Double));
        db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 折扣率) VALUES ('A01', '五金', '钉', 'M1', 0.123456)"));
        // Row 1 of the stock table belongs to the goods row above and must still be there once the
        // goods table has been made again.
        db.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, 'A区', 0)"));
    });
    login.structureRight = true;

    QString p = path;
    ASSERT_EQ(open(p), OpenOutcome::Opened);
    EXPECT_EQ(p, old);
    EXPECT_EQ(state.DataFolder, folder + QLatin1Char('/'));
    // Opening alone converts nothing: the set is still reported as an older version, and the
    // column changes only when the settings load.
    EXPECT_FALSE(state.IsCurrentVersion);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("系统检测到数据库当前版本为1.3.0。只有升级到新版才能使用系统的新功能。")});

    WorkingSettings settings;
    ui.clear();
    EXPECT_EQ(LoadAccountSettings(state.CurrentDB.get(), ui, settings), 0);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    Database &db = state.CurrentDB.get();
    EXPECT_EQ(db.field(QStringLiteral("货品信息表"), QStringLiteral("折扣率"))->type, FieldType::Currency);
    // Currency keeps four decimals, so 0.123456 is stored as 0.1235.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 折扣率 FROM 货品信息表 WHERE 货品编码='A01'")).toDouble(), 0.1235);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 当前库存表")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='Currencized'")).toString(),
              QStringLiteral("1"));
    // Opening never writes the format version.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='Version'")).toString(),
              QStringLiteral("1.3.0"));

    // The next opening finds it converted and converts nothing again.
    state.CurrentDB.close();
    ASSERT_EQ(open(p), OpenOutcome::Opened);
    ui.clear();
    EXPECT_EQ(LoadAccountSettings(state.CurrentDB.get(), ui, settings), 0);
    EXPECT_EQ(state.CurrentDB->field(QStringLiteral("货品信息表"), QStringLiteral("折扣率"))->type, FieldType::Currency);
    // The column is still the last one, so the second loading has not rearranged the table.
    EXPECT_EQ(columnNamesOf(state.CurrentDB.get(), QStringLiteral("货品信息表")).last(), QStringLiteral("折扣率"));
}

// An older set whose file another tool wrote: the kept definition of an index on the goods table
// goes on after its own statement with more statements. The one-time conversion of its old number
// columns when its settings load makes the table and its indexes again; only the index is made, so
// the goods keep their names and the session can still write.
TEST_F(CoreOpenAccountSet, AnOlderSetWithStatementsAfterAnIndexDefinitionIsConvertedAndStillWrites)
{
    setVersion(QStringLiteral("1.3.0"));
    QString index;
    withAccountSet([&](Database &db) {
        db.exec(QStringLiteral("UPDATE 系统信息表 SET Value='0' WHERE Type='Currencized'"));
        db.addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("折扣率"), FieldType::Double));
        db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 折扣率) VALUES ('A01', '五金', '钉', 'M1', 0.123456)"));
        // Indexes SQLite makes by itself have no stored statement, so they are left out. Ordering
        // by name makes the choice the same in each run.
        index = db.scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='货品信息表' "
                                         "AND sql IS NOT NULL ORDER BY name LIMIT 1"))
                    .toString();
    });
    ASSERT_FALSE(index.isEmpty());
    // If the added statements ran, every goods name would be changed and the connection would
    // refuse to write. Both effects are checked below.
    ASSERT_NO_FATAL_FAILURE(
        appendToStoredDefinition(path, index, QStringLiteral("; UPDATE 货品信息表 SET 名称 = '改掉了'; PRAGMA query_only = ON")));

    QString p = path;
    ASSERT_EQ(open(p), OpenOutcome::Opened) << shown().join(u'|').toStdString();
    WorkingSettings settings;
    ui.clear();
    EXPECT_EQ(LoadAccountSettings(state.CurrentDB.get(), ui, settings), 0);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    Database &db = state.CurrentDB.get();
    EXPECT_EQ(db.field(QStringLiteral("货品信息表"), QStringLiteral("折扣率"))->type, FieldType::Currency);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 折扣率 FROM 货品信息表 WHERE 货品编码='A01'")).toDouble(), 0.1235);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 货品编码='A01'")).toString(), QStringLiteral("钉"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='Currencized'")).toString(),
              QStringLiteral("1"));
    // The index must come back exactly once under its old name.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name=?"), {index}).toInt(), 1);
    // The session still writes: its usage row, as the main window's heartbeat would.
    EXPECT_NO_THROW(db.exec(QStringLiteral("INSERT INTO 使用记录表(用户ID, 开始时间, 结束时间) VALUES(13, ?, ?)"),
                            {toDbDate(QDateTime::currentDateTime()), toDbDate(QDateTime::currentDateTime())}));
}

// A file this process may not write: read-only for an ordinary user; immutable when the tests run as
// root, whom permissions do not stop.
class ReadOnlyFile
{
public:
    // Call ok() before relying on it: not every file system knows the immutable flag, and setting
    // it may be refused.
    explicit ReadOnlyFile(const QString &path) : m_path(path)
    {
        // Root may write in spite of permissions, so taking away the write permission works for
        // ordinary users only.
        if (::geteuid() != 0) {
            m_ok = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
            return;
        }
        // A descriptor opened for reading is enough to get and set the flags.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // The flag is added to those already read, so the file's other flags are kept.
            flags |= FS_IMMUTABLE_FL;
            m_ok = m_immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    // Lifts only the immutable flag, since that would stop the temporary folder from being
    // removed. A file that merely lacks write permission can still be deleted.
    ~ReadOnlyFile()
    {
        if (!m_immutable)
            return;
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY);
        int flags = 0;
        // The flags are read again, so only the immutable one is taken away and changes made
        // meanwhile stay.
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            ::close(fd);
    }
    bool ok() const { return m_ok; }
    // Tells which outcome to expect: the program can give back a write permission but does not
    // lift an immutable flag.
    bool clearable() const { return !m_immutable; }

private:
    QString m_path;
    bool m_ok = false;
    bool m_immutable = false;
};

TEST_F(CoreOpenAccountSet, AReadOnlyFileIsOpenedWritableOnlyWhenTheUserAgrees)
{
    // Destroyed when the test body ends, which is before the fixture removes its folder.
    ReadOnlyFile readOnly(path);
    if (!readOnly.ok())
        GTEST_SKIP() << "cannot make a file read-only here";
    const QByteArray before = fingerprint(path);
    QString p = path;
    ui.answer(MsgAnswer::No);       // do not clear the read-only attribute
    ui.answer(MsgAnswer::Cancel);   // quit
    EXPECT_EQ(open(p), OpenOutcome::EndProgram);
    ASSERT_EQ(ui.messages.size(), 4);
    EXPECT_EQ(ui.messages[0].text, OpenText::clearReadOnlyQuestion(path));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("数据库文件只读,系统启动失败.\n\n请联系网络管理员,获取帐套所在目录的读写权限!"));
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Warning);
    EXPECT_EQ(ui.messages[2].text, kChoice);
    // After No the attribute must still be set, and the fingerprint includes the permissions.
    EXPECT_EQ(fingerprint(path), before);

    ui.clear();
    ui.answer(MsgAnswer::Yes);      // clear it
    ui.answer(MsgAnswer::Cancel);   // quit, if it could not be cleared
    const OpenOutcome outcome = open(p);
    // An ordinary user's file becomes writable and opens after the one question. For root the
    // attempt fails and the second answer, Cancel, is used.
    if (readOnly.clearable()) {
        EXPECT_EQ(outcome, OpenOutcome::Opened);
        EXPECT_EQ(shown(), QStringList{OpenText::clearReadOnlyQuestion(path)});
    } else {
        // Asked once, tried once, then the choices: never a loop.
        EXPECT_EQ(outcome, OpenOutcome::EndProgram);
        EXPECT_EQ(ui.messages.size(), 4);
        EXPECT_EQ(ui.messages[0].text, OpenText::clearReadOnlyQuestion(path));
        EXPECT_EQ(fingerprint(path), before);
    }
}

TEST_F(CoreOpenAccountSet, AnUnreachablePathIsReportedAsUnavailable)
{
    const QString loop = dir.filePath(QStringLiteral("loop"));
    // A link that points to itself cannot be resolved, so the path is neither a file nor plainly
    // missing. That stands in for a data source that cannot be reached.
    ASSERT_TRUE(QFile::link(loop, loop));
    QString p = loop + QStringLiteral("/storage.dat");
    ui.answer(MsgAnswer::Cancel);
    EXPECT_EQ(open(p), OpenOutcome::EndProgram);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("数据源不可用."));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(ui.messages[1].text, kChoice);
    // With AppMode 1 the same failure adds the advice to check the network connection.
    state.AppMode = 1;
    ui.clear();
    ui.answer(MsgAnswer::Cancel);
    open(p);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("数据源不可用.请与网管人员联系,检查网络连接."));
}

TEST_F(CoreOpenAccountSet, AUserThatFailsRevalidationIsAskedToLogIn)
{
    // The set itself is sound, but the user is not accepted for it, so the dialog is shown once
    // and the rights are loaded after it.
    login.valid = false;
    login.loginSucceeds = true;
    QString p = path;
    EXPECT_EQ(open(p), OpenOutcome::Opened);
    EXPECT_EQ(login.showLoginCalls, 1);
    EXPECT_EQ(login.loads, 1);
    EXPECT_TRUE(ui.messages.isEmpty());

    login.loginSucceeds = false;
    state.CurrentDB.close();
    ui.answer(MsgAnswer::Cancel);
    EXPECT_EQ(open(p), OpenOutcome::EndProgram);
    EXPECT_EQ(login.showLoginCalls, 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("登录过程被用户取消.\n\n") + kChoice);
    EXPECT_EQ(ui.lastMessage(), kQuit);
    // A set whose login was cancelled may not stay open behind the messages.
    EXPECT_FALSE(state.CurrentDB.isOpen());
}

TEST_F(CoreOpenAccountSet, AClockBehindTheLastUsageIsQuestioned)
{
    fixedNow = QDateTime::currentDateTime();
    // Milliseconds are cut off because the stored time is compared for equality below.
    fixedNow.setTime(QTime(fixedNow.time().hour(), fixedNow.time().minute(), fixedNow.time().second()));
    // An older session goes in first, so the check has to pick the later row and not just any.
    addUsage(fixedNow.addSecs(-86400));
    addUsage(fixedNow.addSecs(7 * 60));   // newest by its key: 7 minutes ahead is accepted
    QString p = path;
    EXPECT_EQ(open(p), OpenOutcome::Opened);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(state.LastUseTime, fixedNow.addSecs(7 * 60));
    state.CurrentDB.close();

    // Eight minutes ahead is more than is accepted, so the question appears.
    addUsage(fixedNow.addSecs(8 * 60));
    ui.answer(MsgAnswer::No);    // the administrator corrects the clock ...
    ui.answer(MsgAnswer::Yes);   // ... and then says it is right
    EXPECT_EQ(open(p), OpenOutcome::Opened);
    // No leads to the advice and then to the same question again, with the clock read anew; Yes
    // lets the set open.
    EXPECT_EQ(shown(), (QStringList{OpenText::clockQuestion(), OpenText::clockAdvice(), OpenText::clockQuestion()}));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Information);
}

// In the hour that Berlin's clocks repeat when summer time ends (2024-10-27, 03:00 CEST back to
// 02:00 CET), a usage ended at 02:50 summer time lies before 02:10 winter time: the clock is right and
// another user opens the account set without being sent to the administrator.
TEST_F(CoreOpenAccountSet, TheHourRepeatedWhenSummerTimeEndsIsNoClockBehind)
{
    const kv::test::LocalTimeZone zone("Europe/Berlin");
    // Takes a time in UTC and gives the same instant as local time, so the hour that occurs twice
    // can be named without doubt.
    const auto utc = [](int h, int m) {
        return QDateTime::fromSecsSinceEpoch(QDateTime(QDate(2024, 10, 27), QTime(h, m), Qt::UTC).toSecsSinceEpoch());
    };
    fixedNow = utc(1, 10);   // 02:10 CET
    addUsage(utc(0, 50));    // 02:50 CEST
    // For user 20 a clock taken to be behind would demand a new login, so the zero login calls
    // below prove that it was not.
    login.userID = 20;
    QString p = path;
    // The C library reads a repeated hour by the offset it used last: make that the winter one.
    ASSERT_EQ(QDateTime(QDate(2024, 12, 1), QTime(12, 0)).offsetFromUtc(), 3600);
    EXPECT_EQ(open(p), OpenOutcome::Opened);
    EXPECT_TRUE(ui.messages.isEmpty()) << shown().join(u'|').toStdString();
    EXPECT_EQ(login.showLoginCalls, 0);
    state.CurrentDB.close();

    // A clock that is behind in that hour is still refused: 01:30 CEST after a usage at 02:50 CET.
    fixedNow = utc(23, 30).addDays(-1);
    // 02:50 CET is 01:50 UTC on the 27th and the clock stands at 23:30 UTC on the 26th, so it is 2
    // hours 20 minutes behind.
    addUsage(utc(1, 50));
    login.loginSucceeds = false;
    ui.answer(MsgAnswer::Cancel);
    open(p);
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("您的计算机的时间异常!请以高级管理员身份重新登录."));
}

TEST_F(CoreOpenAccountSet, AnotherUserWithTheClockBehindMustLogInAsTheAdministrator)
{
    fixedNow = QDateTime::currentDateTime();
    addUsage(fixedNow.addSecs(8 * 60));
    // Only user 13 may answer the clock question, so user 20 has to log in again first.
    login.userID = 20;
    login.loginSucceeds = true;
    login.userAfterLogin = 13;
    QString p = path;
    EXPECT_EQ(open(p), OpenOutcome::Opened);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("您的计算机的时间异常!请以高级管理员身份重新登录."),
                                    OpenText::clockQuestion()}));
    EXPECT_EQ(login.showLoginCalls, 1);
    // The rights are loaded for user 20 and again once user 13 has taken over.
    EXPECT_EQ(login.loads, 2);
}

TEST_F(CoreOpenAccountSet, RestoresFromTheBackupsAndEndsWhenBothFail)
{
    QString p = dir.filePath(QStringLiteral("none.dat"));
    // Stands for a successful restore: a sound set is copied to the path that was missing.
    restore.onRestore = [&](const QString &target) { QFile::copy(path, target); };
    ui.answer(MsgAnswer::No);    // try a backup
    ui.answer(MsgAnswer::Yes);   // the internal one
    EXPECT_EQ(open(p), OpenOutcome::Opened);
    // True asks for the internal backup. It succeeded, so the external one was not tried.
    EXPECT_EQ(restore.calls, QList<bool>{true});
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("选择\"是\"-由内部备份恢复;\"否\"-由外部备份恢复;\"取消\"-退出系统."));
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Information);

    state.CurrentDB.close();
    ui.clear();
    restore.calls.clear();
    // Both backups fail. The external one is tried only after the user agrees, and after its
    // failure the program ends without going back to the choices.
    restore.results = {0, 0};
    p = dir.filePath(QStringLiteral("other.dat"));
    ui.answer(MsgAnswer::No);
    ui.answer(MsgAnswer::Yes);   // internal: fails
    ui.answer(MsgAnswer::Yes);   // then the external: fails too
    EXPECT_EQ(open(p), OpenOutcome::EndProgram);
    EXPECT_EQ(restore.calls, (QList<bool>{true, false}));
    EXPECT_EQ(ui.messages[2].text, QStringLiteral("由内部备份数据库恢复失败,是否从外部数据备份恢复?"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("未能由备份恢复数据.系统退出."));
}

TEST_F(CoreOpenAccountSet, WithoutARestoreTheChoiceIsAnotherFileOrQuit)
{
    withRestore = false;
    QString p = dir.filePath(QStringLiteral("none.dat"));
    // With no backup to offer, No takes the place of Cancel and quits.
    ui.answer(MsgAnswer::No);
    EXPECT_EQ(open(p), OpenOutcome::EndProgram);
    EXPECT_TRUE(ui.messages[0].text.endsWith(QStringLiteral("\n\n选择\"是\"-指定新的帐套;\"否\"-退出系统.")));
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.lastMessage(), kQuit);
}

TEST_F(CoreOpenAccountSet, AnAccountSetOpenedExclusivelyElsewhereOffersAnotherFile)
{
    OpenOptions exclusive;
    exclusive.password = kTestPassword;
    exclusive.exclusive = true;
    // Must live until the end of the test, since closing it would release the lock.
    auto holder = Database::open(path, exclusive);
    QString p = path;
    ui.answer(MsgAnswer::No);
    EXPECT_EQ(open(p), OpenOutcome::EndProgram);
    // The user quits with the only message shown; no farewell follows here.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("数据库文件被其它程序以独占方式打开.\n\n选择\"是\"-指定新的帐套;\"否\"-退出系统."));
}

TEST_F(CoreOpenAccountSet, AWrongPasswordIsShownAndOffersTheChoices)
{
    QString p = path;
    OpenAccountSetServices s = services();
    // The password is changed in a copy of the services, so the fixture's own stay valid.
    s.password = QStringLiteral("OTHER");
    // The first answer closes the warning with the engine's text, the second one quits at the
    // choices.
    ui.answer(MsgAnswer::Ok);
    ui.answer(MsgAnswer::Cancel);
    EXPECT_EQ(OpenAccountSet(s, p, false), OpenOutcome::EndProgram);
    ASSERT_GE(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(ui.messages[1].text, kChoice);
}

TEST(CoreOpenAccountSetPure, LoginDialogStandsOverTheSplashOrInTheCentre)
{
    // Over the splash the dialog starts 120 to the right of and 180 below its corner: 100 + 120 =
    // 220 and 200 + 180 = 380.
    EXPECT_EQ(loginDialogPosition(QStringLiteral("FRMSPLASH"), QRect(100, 200, 400, 300), QSize(1024, 768), QSize(300, 200)),
              QPoint(220, 380));
    // For another window the dialog is centred on the screen and the window's place does not
    // matter: (1024 - 300) / 2 = 362 and (768 - 200) / 2 = 284.
    EXPECT_EQ(loginDialogPosition(QStringLiteral("frmMain"), QRect(100, 200, 400, 300), QSize(1024, 768), QSize(300, 200)),
              QPoint(362, 284));
}

TEST(CoreOpenAccountSetPure, NetworkFileSystems)
{
    // Letter case does not count, and a FUSE type is recognised by its full name.
    for (const char *t : {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", "NFS"})
        EXPECT_TRUE(isNetworkFileSystem(QString::fromLatin1(t))) << t;
    // An empty type, as when it could not be found out, counts as local.
    for (const char *t : {"ext4", "xfs", "tmpfs", "overlay", "btrfs", ""})
        EXPECT_FALSE(isNetworkFileSystem(QString::fromLatin1(t))) << t;
}

// A desktop whose temp folder is missing, is a file or is full still repairs a set that lost schema
// rows with the program's own definitions: the model of the schema is then made beside the set,
// and nothing of it is left there afterwards.
TEST(CoreOpenAccountSetPure, TheModelSchemaIsHadWithoutAUsableTempFolder)
{
    // Made with the usual temp folder, this is the list the other attempts must match.
    const QStringList expected = AccountSetSchemaStatements();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(expected.join(QLatin1Char('\n')).contains(QStringLiteral("货品信息表")));
    QTemporaryDir sandbox;
    ASSERT_TRUE(sandbox.isValid());
    QFile plainFile(sandbox.filePath(QStringLiteral("a file")));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    const QString setFolder = sandbox.filePath(QStringLiteral("帐套 文件夹"));
    ASSERT_TRUE(QDir().mkpath(setFolder));
    const struct
    {
        const char *name;
        QString temp;
    } temps[] = {
        {"missing", sandbox.filePath(QStringLiteral("no such folder"))},
        {"a file", plainFile.fileName()},
    };
    // qgetenv gives an empty value both for an unset variable and for an empty one, so whether it
    // was set is kept apart.
    const bool hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray oldTmpDir = qgetenv("TMPDIR");
    for (const auto &t : temps) {
        SCOPED_TRACE(t.name);
        // Temporary files go where TMPDIR points, so neither of these places can take the model.
        qputenv("TMPDIR", QFile::encodeName(t.temp));
        EXPECT_EQ(AccountSetSchemaStatements(setFolder), expected);
        // Hidden entries are listed as well, so a leftover whose name begins with a dot is also
        // found.
        EXPECT_EQ(QDir(setFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
    // The environment belongs to the whole process, so later tests must find it as it was.
    if (hadTmpDir)
        qputenv("TMPDIR", oldTmpDir);
    else
        qunsetenv("TMPDIR");
}

} // namespace

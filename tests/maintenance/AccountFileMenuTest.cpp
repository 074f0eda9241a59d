// The account-set file commands in the running program: the tools menu's backup, restore and
// compaction, the exit's backup, opening another set, a new set and the recent-file list.
#include "core/AccountVersion.h"
#include "core/FileHelpers.h"
#include "core/NewAccountSet.h"
#include "core/Schema.h"
#include "core/SystemPasswords.h"
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "core/frmSearch.h"
#include "maintenance/FileLock.h"
#include "maintenance/ui/AccountFileWindows.h"
#include "stockcheck/StockCheck.h"
#include "users/clsPrivate.h"
#include "mainwin/ProgramFixture.h"
#include "platform/ui/DataSource.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/FileDialogs.h"
#include "support/ImmutableFile.h"
#include "support/LocalTimeZone.h"
#include "support/TextPrinting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <memory>
#include <cstdio>

namespace kv {
namespace {

using test::WorkspaceProgramFixture;
using test::whenModal;
using test::chooseInDialog;

class AccountFileMenuTest : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        WorkspaceProgramFixture::SetUp();
        hideDayTip();
    }
    void start() { startProgram([](Workspace &ws) { registerAccountFileWindows(ws); }); }
    Database &db() { return workspace->core.CurrentDB.get(); }
    int customers() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")).toInt(); }
    void addCustomers(int from, int count)
    {
        Transaction t(db());
        for (int i = from; i < from + count; ++i)
            db().exec(QStringLiteral("INSERT INTO 客户信息表(客户名称) VALUES(?)"), {QStringLiteral("客户%1").arg(i)});
        t.commit();
    }
    // Chooses path in the next file dialog.
    void answerFileDialog(const QString &path)
    {
        whenModal<QFileDialog>([path](QFileDialog &d) {
            chooseInDialog(d, path);
            static_cast<QDialog &>(d).accept();
        });
    }
    QString defaultSet() const { return QDir(folder.path()).filePath(QStringLiteral("storage.dat")); }
    // Types the texts into the date dialog's boxes (year, month, day, time) when it opens and presses
    // OK; caption, when given, takes the dialog's title.
    void answerSearchDate(const QStringList &texts, QString *caption = nullptr)
    {
        whenModal<frmSearch>([texts, caption](frmSearch &d) {
            if (caption)
                *caption = d.famSearch->title();
            for (int box = 0; box < texts.size(); ++box) {
                d.txtSearch[box]->selectAll();
                QTest::keyClicks(d.txtSearch[box], texts.at(box));
            }
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
    }
};

TEST_F(AccountFileMenuTest, InternalBackupRestoreAndCompactionFromTheToolsMenu)
{
    start();
    addCustomers(1, 20);
    for (const char *name : {"mnuCompact_0", "mnuBackup_0", "mnuBackup_1", "mnuRestore_0", "mnuRestore_1"})
        EXPECT_TRUE(action(QString::fromLatin1(name))->isEnabled()) << name;

    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuBackup_0"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("storebak.dat"))));

    addCustomers(100, 5);
    ASSERT_EQ(customers(), 25);
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuRestore_0"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库恢复顺利完成!"));
    ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
    EXPECT_EQ(customers(), 20);
    // The main window works on the restored set: its timer runs again and a posting can be written.
    EXPECT_TRUE(program->mainWindow()->Timer1()->isActive());
    addCustomers(200, 1);

    ui.answer(MsgAnswer::Yes);
    test::activate(program->mainWindow());
    QTest::keyClick(program->mainWindow(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库整理压缩顺利完成!"));
    EXPECT_EQ(customers(), 21);
}

TEST_F(AccountFileMenuTest, ExternalBackupAndRestoreThroughTheFileDialogs)
{
    start();
    addCustomers(1, 30);
    const QString first = QDir(folder.path()).filePath(QStringLiteral("ext"));
    ui.answer(MsgAnswer::Yes);
    answerFileDialog(first);
    click(QStringLiteral("mnuBackup_1"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));
    ASSERT_TRUE(QFileInfo::exists(first + QStringLiteral(".KVB")));

    addCustomers(100, 3);
    answerFileDialog(first + QStringLiteral(".KVB"));
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuRestore_1"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库恢复顺利完成!"));
    EXPECT_EQ(customers(), 30);
}

// The program was started on the evening of 28 February and the backup is made after midnight: the
// file dialog proposes the day the backup is made by the program's clock, 29 February, and the
// backup is written under that name.
TEST_F(AccountFileMenuTest, AnExternalBackupAfterMidnightIsProposedUnderTheNewDay)
{
    // Shared with the workspace, which reads it until the program has closed.
    const auto clock = std::make_shared<QDateTime>(QDate(2024, 2, 28), QTime(23, 59, 30));
    startProgram([clock](Workspace &ws) {
        ws.now = [clock] { return *clock; };
        registerAccountFileWindows(ws);
    });
    addCustomers(1, 3);
    *clock = QDateTime(QDate(2024, 2, 29), QTime(0, 0, 5));

    QString proposed;
    const QString folderPath = folder.path();
    whenModal<QFileDialog>([&proposed, folderPath](QFileDialog &d) {
        const QStringList chosen = d.selectedFiles();
        proposed = chosen.isEmpty() ? QString() : QFileInfo(chosen.first()).completeBaseName();
        chooseInDialog(d, QDir(folderPath).filePath(proposed));
        static_cast<QDialog &>(d).accept();
    });
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuBackup_1"));
    EXPECT_EQ(proposed, QStringLiteral("20240229"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));
    EXPECT_TRUE(QFileInfo::exists(QDir(folderPath).filePath(QStringLiteral("20240229.KVB"))));
}

TEST_F(AccountFileMenuTest, AutoBackupAtExitMakesTheInternalBackup)
{
    start();
    addCustomers(1, 7);
    workspace->settings.AutoBackup = true;
    workspace->settings.AutoCompress = true;
    const int before = int(ui.messages.size());
    closeProgram(program.get());
    program.reset();
    const QString backup = QDir(folder.path()).filePath(QStringLiteral("storebak.dat"));
    ASSERT_TRUE(QFileInfo::exists(backup));
    OpenOptions options;
    options.password = AccountSetPassword();
    EXPECT_EQ(Database::open(backup, options)->scalar(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")).toInt(), 7);
    // Nothing is asked or said but the exit question.
    EXPECT_EQ(int(ui.messages.size()), before + 1);
}

TEST_F(AccountFileMenuTest, RecentFilesAcrossARestart)
{
    start();
    // The start-up set is the only entry, with its separator.
    QAction *first = action(QStringLiteral("mnuFileMRU_0"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->text().startsWith(QStringLiteral("&1 ")));
    EXPECT_TRUE(action(QStringLiteral("mnuFileBar5"))->isVisible());

    const QString other = QDir(folder.path()).filePath(QStringLiteral("other.KVD"));
    CreateAccountSet(other, AccountSetPassword()).reset();
    answerFileDialog(other);
    click(QStringLiteral("mnuFileAOpen"));
    ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
    EXPECT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("other.KVD"));
    EXPECT_TRUE(action(QStringLiteral("mnuFileMRU_0"))->text().endsWith(QStringLiteral("other.KVD")));
    EXPECT_TRUE(action(QStringLiteral("mnuFileMRU_1"))->text().startsWith(QStringLiteral("&2 ")));

    // Opening the set that is open does nothing and says nothing.
    ui.clear();
    answerFileDialog(other);
    click(QStringLiteral("mnuFileAOpen"));
    EXPECT_TRUE(ui.messages.isEmpty());

    closeProgram(program.get());
    program.reset();
    workspace.reset();
    EXPECT_EQ(QFileInfo(setting(QStringLiteral("FileMRU_0"))).fileName(), QStringLiteral("other.KVD"));
    EXPECT_EQ(QFileInfo(setting(QStringLiteral("FileMRU_1"))).fileName(), QStringLiteral("storage.dat"));

    // After the restart the start-up set is on top again and the other one second.
    start();
    EXPECT_TRUE(action(QStringLiteral("mnuFileMRU_1"))->isVisible());
    EXPECT_TRUE(action(QStringLiteral("mnuFileMRU_1"))->text().endsWith(QStringLiteral("other.KVD")));
    click(QStringLiteral("mnuFileMRU_1"));
    EXPECT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("other.KVD"));

    // A recent entry whose file is gone stays and says so.
    ASSERT_TRUE(QFile::remove(defaultSet()));
    ui.clear();
    click(QStringLiteral("mnuFileMRU_1"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!您指定的数据库文件不存在!"));
    EXPECT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("other.KVD"));
}

// A settings file nobody may write (left read-only by another user): the list the program kept
// while it ran cannot be stored at its end, and the program says so and names the file instead of
// losing the list without a word. The stored list stays as it was.
TEST_F(AccountFileMenuTest, ARecentListTheSettingsFileCannotTakeIsNamedAtTheEnd)
{
    start();
    const QString other = QDir(folder.path()).filePath(QStringLiteral("other.KVD"));
    CreateAccountSet(other, AccountSetPassword()).reset();
    answerFileDialog(other);
    click(QStringLiteral("mnuFileAOpen"));
    ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("other.KVD"));
    QString file;
    {
        RegistrySettings store;
        store.setSetting(QStringLiteral("FileMRU_0"), defaultSet());
        ASSERT_TRUE(store.sync());
        file = store.fileName();
    }
    test::ImmutableFile readOnly(file);
    if (!readOnly.ok())
        GTEST_SKIP() << "the file system cannot make a file read-only for every user";
    ui.clear();
    closeProgram(program.get());
    program.reset();
    workspace.reset();
    QStringList shown;
    for (const auto &m : ui.messages)
        shown << m.text;
    const QString said = shown.join(QLatin1Char('\n'));
    EXPECT_TRUE(said.contains(QStringLiteral("对不起!无法写入设置文件,最近使用的帐套列表未能保存."))) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(file))) << said.toStdString();
    // The file holds what it held (read from the disk: the program keeps its own copy of a store).
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(stored.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("storage.dat"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("other.KVD"))) << text.toStdString();
}

// What a menu entry shows: its caption with the marks of its key taken out ("&&" shows one "&").
QString shownCaption(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                shown += caption[++i];
            continue;
        }
        shown += caption[i];
    }
    return shown;
}

// A set whose folder or file name holds "&" (a folder R&D) is listed with its path as it is, and
// its entry answers its number: the "&" of the path took the underline and vanished from the menu.
TEST_F(AccountFileMenuTest, RecentEntriesShowPathsWithAmpersandsAsTheyAre)
{
    start();
    QDir(folder.path()).mkpath(QStringLiteral("R&D"));
    const QString other = QDir(folder.path()).filePath(QStringLiteral("R&D/A&B 仓库.KVD"));
    CreateAccountSet(other, AccountSetPassword()).reset();
    answerFileDialog(other);
    click(QStringLiteral("mnuFileAOpen"));
    ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
    ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("A&B 仓库.KVD"));
    for (const char *entry : {"mnuFileMRU_0", "mnuFileMRU_1"}) {
        SCOPED_TRACE(entry);
        const QString caption = action(QString::fromLatin1(entry))->text();
        const QString number = entry[11] == '0' ? QStringLiteral("1") : QStringLiteral("2");
        EXPECT_TRUE(shownCaption(caption).startsWith(number + QLatin1Char(' '))) << caption.toStdString();
        EXPECT_EQ(QKeySequence::mnemonic(caption), QKeySequence(QStringLiteral("Alt+") + number));
    }
    EXPECT_TRUE(shownCaption(action(QStringLiteral("mnuFileMRU_0"))->text()).endsWith(QStringLiteral("/R&D/A&B 仓库.KVD")))
        << action(QStringLiteral("mnuFileMRU_0"))->text().toStdString();
    // The entry still opens the set it names, and the stored list holds the path itself.
    click(QStringLiteral("mnuFileMRU_1"));
    EXPECT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("storage.dat"));
    click(QStringLiteral("mnuFileMRU_1"));
    EXPECT_EQ(db().path(), QFileInfo(other).absoluteFilePath());
    closeProgram(program.get());
    program.reset();
    workspace.reset();
    EXPECT_EQ(setting(QStringLiteral("FileMRU_0")), QFileInfo(other).absoluteFilePath());
}

// Sets kept in folders and files named as people name them (Chinese beyond the basic plane, an
// emoji, the separators of a settings file, quotes, a backslash, blanks at the ends of a folder's
// name) are listed with their paths as they are and reached again from the list after a restart.
TEST_F(AccountFileMenuTest, RecentSetsOfAnyNameComeBackAfterARestart)
{
    start();
    const QStringList names{QStringLiteral("𠮷野家🍜/a,b;c#d=e.KVD"), QStringLiteral(" 前后 \"引号\"\\斜杠 /普通 .KVD"),
                            QStringLiteral("[Settings]/%1 ‘’“”.KVD")};
    QStringList paths;
    for (const QString &name : names) {
        const QString path = QDir(folder.path()).filePath(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        CreateAccountSet(path, AccountSetPassword()).reset();
        answerFileDialog(path);
        click(QStringLiteral("mnuFileAOpen"));
        ASSERT_EQ(db().path(), QFileInfo(path).absoluteFilePath()) << ui.lastMessage().toStdString();
        paths.prepend(QFileInfo(path).absoluteFilePath());
    }
    closeProgram(program.get());
    program.reset();
    workspace.reset();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(setting(QStringLiteral("FileMRU_%1").arg(i)), paths[i]);

    start();
    // the start-up set on top, then the three, the last opened first
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ui.clear();
        click(QStringLiteral("mnuFileMRU_%1").arg(i + 1));
        EXPECT_EQ(db().path(), paths[i]) << ui.lastMessage().toStdString();
        click(QStringLiteral("mnuFileMRU_1"));   // back to the start-up set, now second
    }
}

// Two sets whose names differ in letter case only are two files: 打开帐套 opens the one chosen
// while the other is open, each keeps its entry in the recent list, and opening the open one again,
// by another path to it, does nothing.
TEST_F(AccountFileMenuTest, ASetNamedLikeTheOpenOneInAnotherCaseIsOpened)
{
    start();
    const QString upper = QDir(folder.path()).filePath(QStringLiteral("Shop.KVD"));
    const QString lower = QDir(folder.path()).filePath(QStringLiteral("shop.KVD"));
    CreateAccountSet(upper, AccountSetPassword()).reset();
    CreateAccountSet(lower, AccountSetPassword()).reset();
    answerFileDialog(upper);
    click(QStringLiteral("mnuFileAOpen"));
    ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
    ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("Shop.KVD"));
    addCustomers(1, 3);

    ui.clear();
    answerFileDialog(lower);
    click(QStringLiteral("mnuFileAOpen"));
    ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
    EXPECT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("shop.KVD"));
    EXPECT_EQ(customers(), 0);
    // Each keeps its own entry in the recent list, and the other one is reached from there.
    EXPECT_TRUE(action(QStringLiteral("mnuFileMRU_0"))->text().endsWith(QStringLiteral("/shop.KVD")));
    ASSERT_TRUE(action(QStringLiteral("mnuFileMRU_1"))->text().endsWith(QStringLiteral("/Shop.KVD")));
    click(QStringLiteral("mnuFileMRU_1"));
    EXPECT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("Shop.KVD"));
    EXPECT_EQ(customers(), 3);
    answerFileDialog(lower);
    click(QStringLiteral("mnuFileAOpen"));

    ui.clear();
    answerFileDialog(QDir(folder.path()).filePath(QStringLiteral("./shop.KVD")));
    click(QStringLiteral("mnuFileAOpen"));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("shop.KVD"));
}

TEST_F(AccountFileMenuTest, NewAccountSetIsMadeFromTheSchemaAndOpened)
{
    start();
    const QString made = QDir(folder.path()).filePath(QStringLiteral("new.KVD"));
    answerFileDialog(made);
    click(QStringLiteral("mnuFileNew"));
    ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
    EXPECT_TRUE(sameFile(db().path(), made));
    // The set passes the opening's format check and has every built-in table, empty.
    const VersionCheck version = CheckAccountVersion(db(), ui);
    EXPECT_EQ(version.isCurrent, std::optional<bool>(true));
    for (const QString &table : kBuiltInTables.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        EXPECT_TRUE(db().tableExists(table)) << table.toStdString();
    EXPECT_EQ(customers(), 0);
    EXPECT_TRUE(action(QStringLiteral("mnuFileMRU_0"))->text().endsWith(QStringLiteral("new.KVD")));

    // Overwriting the open set is refused; No shows the dialog again.
    ui.clear();
    answerFileDialog(made);
    ui.answer(MsgAnswer::Yes);   // 覆盖吗?
    click(QStringLiteral("mnuFileNew"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!不能覆盖正在使用的帐套!"));
    EXPECT_TRUE(workspace->core.CurrentDB.isOpen());
}

// The set of the program folder named storage.dat is the one the program starts with: no new set may
// take its name there, in any letter case; the same name in another folder is an ordinary new set.
TEST_F(AccountFileMenuTest, NewSetNamedLikeTheProgramFoldersSetIsRefusedThereOnly)
{
    start();
    for (const char *name : {"STORAGE.DAT", "Storage.Dat"}) {
        SCOPED_TRACE(name);
        const QString chosen = QDir(ProgramFolder()).filePath(QString::fromLatin1(name));
        ASSERT_FALSE(QFileInfo::exists(chosen));
        ui.clear();
        answerFileDialog(chosen);
        click(QStringLiteral("mnuFileNew"));
        EXPECT_EQ(ui.lastMessage(),
                  QStringLiteral("对不起!您指定的文件与系统安装目录下的原始帐套同名!\n因该帐套是创建帐套的模板,禁止覆盖!"));
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Information);
        EXPECT_FALSE(QFileInfo::exists(chosen));
        EXPECT_TRUE(sameFile(db().path(), defaultSet()));
    }
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sets")));
    const QString elsewhere = QDir(folder.path()).filePath(QStringLiteral("sets/STORAGE.DAT"));
    ui.clear();
    answerFileDialog(elsewhere);
    click(QStringLiteral("mnuFileNew"));
    ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
    EXPECT_TRUE(sameFile(db().path(), elsewhere)) << ui.lastMessage().toStdString();
    EXPECT_EQ(customers(), 0);
}

TEST_F(AccountFileMenuTest, ClearingTheUsageLogFromTheFileMenuKeepsTheRunningSession)
{
    start();
    db().exec(QStringLiteral("INSERT INTO 使用记录表(用户ID, 开始时间, 结束时间) VALUES(13, '2003-01-01 08:00:00', '2003-01-01 09:00:00')"));
    const int own = workspace->currentUser()->LogID;
    ASSERT_GT(own, 0);
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuClear_2"));
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("您确实想清空用户登录记录吗?被清除的数据将无法恢复!"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 使用记录表")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ID FROM 使用记录表")).toInt(), own);
}

// Emptying the set leaves the running session's usage row as it was: the heartbeat goes on writing
// to it, and the log still tells when this user logged in.
TEST_F(AccountFileMenuTest, EmptyingTheSetFromTheFileMenuKeepsTheRunningSession)
{
    start();
    db().exec(QStringLiteral("INSERT INTO 使用记录表(用户ID, 开始时间, 结束时间) VALUES(13, '2003-01-01 08:00:00', '2003-01-01 09:00:00')"));
    const int own = workspace->currentUser()->LogID;
    ASSERT_GT(own, 0);
    const QString began = db().scalar(QStringLiteral("SELECT 开始时间 FROM 使用记录表 WHERE ID = ?"), {own}).toString();
    ASSERT_FALSE(began.isEmpty());
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuClear_1"));
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("您确实想清空数据库吗?被清除的数据将无法恢复!"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")).toInt(), 0);
    // A beat of the heartbeat afterwards.
    program->Timer1_Timer();
    EXPECT_EQ(workspace->currentUser()->LogID, own);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 使用记录表")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 开始时间 FROM 使用记录表 WHERE ID = ?"), {own}).toString(), began);
}

TEST_F(AccountFileMenuTest, PurgingByDayFromTheFileMenuTakesTheDayTyped)
{
    start();
    for (const char *time : {"2003-03-31 23:59:59", "2003-04-01 00:00:00"}) {
        db().exec(QStringLiteral("INSERT INTO 入库记录表(ID, 数量, 时间) VALUES(1, 1, ?)"), {QString::fromLatin1(time)});
        db().exec(QStringLiteral("INSERT INTO 使用记录表(用户ID, 开始时间, 结束时间) VALUES(13, '2003-03-01 08:00:00', ?)"),
                  {QString::fromLatin1(time)});
    }
    db().exec(QStringLiteral("INSERT INTO 当前库存表(ID, 货位, 数量) VALUES(1, 'L', 2.5)"));
    const int own = workspace->currentUser()->LogID;
    QString caption;
    answerSearchDate({QStringLiteral("2003"), QStringLiteral("3"), QStringLiteral("31"), QStringLiteral("18:30")}, &caption);
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuClear_0"));
    EXPECT_EQ(caption, QStringLiteral("清除下列日期24点以前的所有记录"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT group_concat(时间) FROM 入库记录表")).toString(),
              QStringLiteral("2003-04-01 00:00:00"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 使用记录表 WHERE 结束时间 < '2003-04-01'")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 使用记录表 WHERE ID = ?"), {own}).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 数量 FROM 当前库存表")).toString(), QStringLiteral("2.5"));
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
}

// On a machine whose zone skips the first hour of a day (the clocks go from 00:00 to 01:00, as in
// Havana, Beirut and Santiago), that day typed into the purge's date dialog is purged to its last
// second like any other, and the next day's records stay.
TEST_F(AccountFileMenuTest, PurgingUpToADayWhoseMidnightTheClockSkips)
{
    start();
    const struct
    {
        const char *zone;
        const char *year, *month, *day;
        const char *gone, *kept;
    } cases[] = {
        {"America/Havana", "2024", "3", "10", "2024-03-10 23:59:59", "2024-03-11 00:00:00"},
        {"Asia/Beirut", "2024", "3", "31", "2024-03-31 12:00:00", "2024-04-01 00:00:00"},
        {"America/Santiago", "2024", "9", "8", "2024-09-08 00:30:00", "2024-09-09 08:00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zone);
        const test::LocalTimeZone zone(c.zone);
        db().exec(QStringLiteral("DELETE FROM 入库记录表"));
        for (const char *time : {"2003-03-31 08:00:00", c.gone, c.kept})
            db().exec(QStringLiteral("INSERT INTO 入库记录表(ID, 数量, 时间) VALUES(1, 1, ?)"), {QString::fromLatin1(time)});
        answerSearchDate({QString::fromLatin1(c.year), QString::fromLatin1(c.month), QString::fromLatin1(c.day)});
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuClear_0"));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT coalesce(group_concat(时间), '') FROM 入库记录表")).toString().toStdString(),
                  c.kept);
    }
}

// A stock check that another workstation runs is no record of the past, whatever its date: a purge
// up to its day leaves it and every line counted so far, and the check goes on. An ended check of
// that day goes.
TEST_F(AccountFileMenuTest, PurgingByDayLeavesTheCheckAnotherWorkstationRuns)
{
    start();
    db().exec(QStringLiteral("INSERT INTO 当前库存表(ID, 货位, 数量) VALUES(1, 'L', 2.5)"));
    db().exec(QStringLiteral("INSERT INTO 盘库索引表(盘库日期, State) VALUES('2003-03-30 09:00:00', 1)"));
    db().exec(QStringLiteral("INSERT INTO 盘库记录表(Date_ID, Goods_ID, 货位, 登记数量, 实际数量) "
                             "VALUES(last_insert_rowid(), 1, 'L', 2.5, 2.5)"));
    // The other workstation starts its check on 2003-03-31 and counts its one line.
    long running = -1;
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        auto other = Database::open(db().path(), options);
        WorkingSettings theirs;
        Transaction t(*other);
        ASSERT_EQ(OpenStockCheck(*other, theirs, ui, 0, QDateTime(QDate(2003, 3, 31), QTime(10, 0))), 0);
        ASSERT_TRUE(SetSysValue(QStringLiteral("CheckMode"), QStringLiteral("6"), *other, ui));
        other->exec(QStringLiteral("UPDATE 盘库记录表 SET 实际数量 = 2 WHERE Date_ID = ?"), {qlonglong(theirs.CheckID)});
        t.commit();
        running = theirs.CheckID;
    }
    ASSERT_GT(running, 0);
    answerSearchDate({QStringLiteral("2003"), QStringLiteral("3"), QStringLiteral("31")});
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuClear_0"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT group_concat(ID) FROM 盘库索引表")).toString(), QString::number(running));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 盘库记录表 WHERE Date_ID = ? AND 实际数量 = 2"),
                          {qlonglong(running)}).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 盘库记录表")).toInt(), 1);
}

// The day typed is purged to its last second at the ends of the calendar too: the leap day, the
// year's end, and the last day the dialog takes, 9999-12-31, whose next day has no date of the
// stored form: the purge up to that day removed nothing, and said nothing.
TEST_F(AccountFileMenuTest, PurgingUpToTheLastDaysOfTheCalendar)
{
    start();
    const struct
    {
        const char *year, *month, *day;
        const char *gone, *kept;
    } cases[] = {
        {"2024", "2", "29", "2024-02-29 23:59:59", "2024-03-01 00:00:00"},
        {"2024", "12", "31", "2024-12-31 23:59:59", "2025-01-01 00:00:00"},
        {"9999", "12", "31", "9999-12-31 23:59:59", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gone);
        db().exec(QStringLiteral("DELETE FROM 入库记录表"));
        db().exec(QStringLiteral("DELETE FROM 盘库记录表"));
        db().exec(QStringLiteral("DELETE FROM 盘库索引表"));
        QStringList times{QStringLiteral("2003-03-31 08:00:00"), QString::fromLatin1(c.gone)};
        if (c.kept)
            times << QString::fromLatin1(c.kept);
        int check = 0;
        for (const QString &time : std::as_const(times)) {
            db().exec(QStringLiteral("INSERT INTO 入库记录表(ID, 数量, 时间) VALUES(1, 1, ?)"), {time});
            db().exec(QStringLiteral("INSERT INTO 盘库索引表(ID, 盘库日期) VALUES(?, ?)"), {++check, time});
            db().exec(QStringLiteral("INSERT INTO 盘库记录表(Date_ID, Goods_ID) VALUES(?, 1)"), {check});
        }
        answerSearchDate({QString::fromLatin1(c.year), QString::fromLatin1(c.month), QString::fromLatin1(c.day)});
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuClear_0"));
        const QString left = c.kept ? QString::fromLatin1(c.kept) : QString();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT coalesce(group_concat(时间), '') FROM 入库记录表")).toString(), left);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT coalesce(group_concat(盘库日期), '') FROM 盘库索引表")).toString(), left);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 盘库记录表")).toInt(), c.kept ? 1 : 0);
        EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();   // the question only
        EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    }
}

// The day typed is purged to its last second whatever hour the set's accounting day begins at: a
// day beginning at 08:00 or at 23:59 took the day typed back to the day before, so its records
// stayed and only those of the day before went.
class PurgeByDayWithTheDayBeginningLater : public AccountFileMenuTest, public testing::WithParamInterface<const char *>
{
};

TEST_P(PurgeByDayWithTheDayBeginningLater, TakesTheCalendarDayTyped)
{
    {
        std::unique_ptr<Database> made = makeAccountSet();
        ASSERT_TRUE(SetSysValue(QStringLiteral("TDivider"), QString::fromLatin1(GetParam()), *made, ui));
    }
    start();
    ASSERT_EQ(workspace->settings.TDivider.toString(QStringLiteral("H:mm")), QString::fromLatin1(GetParam()));
    for (const char *time : {"2003-03-30 23:59:59", "2003-03-31 00:00:00", "2003-03-31 12:00:00",
                             "2003-03-31 23:59:59", "2003-04-01 00:00:00", "2003-04-01 07:59:59"}) {
        db().exec(QStringLiteral("INSERT INTO 入库记录表(ID, 数量, 时间) VALUES(1, 1, ?)"), {QString::fromLatin1(time)});
        db().exec(QStringLiteral("INSERT INTO 盘库索引表(盘库日期) VALUES(?)"), {QString::fromLatin1(time)});
    }
    answerSearchDate({QStringLiteral("2003"), QStringLiteral("3"), QStringLiteral("31")});
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuClear_0"));
    const QString left = QStringLiteral("2003-04-01 00:00:00,2003-04-01 07:59:59");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT group_concat(时间) FROM (SELECT 时间 FROM 入库记录表 ORDER BY 时间)")).toString(), left);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT group_concat(盘库日期) FROM (SELECT 盘库日期 FROM 盘库索引表 ORDER BY 盘库日期)")).toString(),
              left);
}

INSTANTIATE_TEST_SUITE_P(DayStarts, PurgeByDayWithTheDayBeginningLater, testing::Values("0:00", "8:00", "23:59"));

TEST_F(AccountFileMenuTest, TheOpeningRestoresADamagedSetFromItsInternalBackup)
{
    {
        auto made = CreateAccountSet(QDir(folder.path()).filePath(QStringLiteral("storebak.dat")), AccountSetPassword());
        made->exec(QStringLiteral("INSERT INTO 客户信息表(客户名称) VALUES('备份里的客户')"));
    }
    QFile damaged(defaultSet());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(8192, 'x'));
    damaged.close();

    ui.answer(MsgAnswer::No);    // 否: try the backups
    ui.answer(MsgAnswer::Yes);   // 是: the internal one
    ui.answer(MsgAnswer::Yes);   // restore, losing the work after the backup
    start();
    ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
    EXPECT_TRUE(sameFile(db().path(), defaultSet()));
    EXPECT_EQ(customers(), 1);
    bool restored = false;
    for (const auto &m : ui.messages)
        restored |= m.text == QStringLiteral("恭喜!数据库恢复顺利完成!");
    EXPECT_TRUE(restored);
}


// After a whole-file command the program works on its set as before: open, both views read, the
// heartbeat running and the set held against a whole-file operation of another program.
#define EXPECT_SET_IN_USE_AS_BEFORE(rows)                                                                            \
    do {                                                                                                           \
        ASSERT_TRUE(workspace->core.CurrentDB.isOpen());                                                           \
        EXPECT_TRUE(sameFile(db().path(), defaultSet()));                                                          \
        EXPECT_EQ(customers(), rows);                                                                              \
        EXPECT_TRUE(program->mainWindow()->Timer1()->isActive());                                                  \
        for (int side = 0; side < 2; ++side)                                                                       \
            EXPECT_TRUE(program->mainWindow()->Data(side)->isOpen()) << side;                                      \
        EXPECT_NE(QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-x"), QStringLiteral("-n"),          \
                                                              AccountSetLock::lockFilePath(defaultSet()),          \
                                                              QStringLiteral("true")}),                             \
                  0);                                                                                              \
    } while (false)

TEST_F(AccountFileMenuTest, FailedOrCancelledToolsCommandsLeaveTheSetAsItWasAndSaySo)
{
    start();
    addCustomers(1, 12);
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuBackup_0"));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));
    const QString internal = QDir(folder.path()).filePath(QStringLiteral("storebak.dat"));
    const QDateTime backedUp = QFileInfo(internal).lastModified();

    // The save dialog of the external backup cancelled: nothing is asked further or done.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    whenModal<QFileDialog>([](QFileDialog &d) { static_cast<QDialog &>(d).reject(); });
    click(QStringLiteral("mnuBackup_1"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("您确实想备份系统数据库吗?"));
    EXPECT_SET_IN_USE_AS_BEFORE(12);

    // A file that is no backup chosen for the external restore: asked for the right one, then the
    // restore says it failed.
    const QString notes = QDir(folder.path()).filePath(QStringLiteral("notes.KVB"));
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'n'));
    }
    ui.clear();
    answerFileDialog(notes);
    ui.answer(MsgAnswer::Yes);      // restore, losing the work after the backup?
    ui.answer(MsgAnswer::Cancel);   // the right file, please
    click(QStringLiteral("mnuRestore_1"));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("数据合并过程发生错误. 备份恢复失败!"));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    EXPECT_SET_IN_USE_AS_BEFORE(12);

    // Another program has the set open: the compaction and both backups are refused.
    QProcess another;
    another.start(QStringLiteral("flock"), {QStringLiteral("-s"), QStringLiteral("-o"), AccountSetLock::lockFilePath(defaultSet()),
                                            QStringLiteral("-c"), QStringLiteral("echo locked; sleep 60")});
    ASSERT_TRUE(another.waitForReadyRead(10000));
    for (const char *command : {"mnuCompact_0", "mnuBackup_0", "mnuRestore_0"}) {
        SCOPED_TRACE(command);
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        click(QString::fromLatin1(command));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!其他用户正在使用数据库,操作无法完成!"));
        EXPECT_SET_IN_USE_AS_BEFORE(12);
    }
    another.kill();
    another.waitForFinished(10000);
    EXPECT_EQ(QFileInfo(internal).lastModified(), backedUp);

    // With the other program gone the compaction goes through and the set still holds its rows.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuCompact_0"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库整理压缩顺利完成!"));
    EXPECT_SET_IN_USE_AS_BEFORE(12);
}


// An external backup into a folder nobody may write to: the volume it could not make is named in
// words the user reads before the backup says it failed, nothing is left there, and the set is
// open as it was.
TEST_F(AccountFileMenuTest, AnExternalBackupIntoAFolderNobodyMayWriteToNamesTheVolume)
{
    start();
    addCustomers(1, 12);
    const QString locked = QDir(folder.path()).filePath(QStringLiteral("只读"));
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString volume = QDir(locked).filePath(QStringLiteral("备份.KVB"));
    test::ImmutableFile noWriting(locked);
    if (!noWriting.ok())
        GTEST_SKIP() << "the file system has no immutable flag";
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想备份系统数据库吗?
    answerFileDialog(volume);
    click(QStringLiteral("mnuBackup_1"));
    QStringList shown;
    for (const auto &m : ui.messages)
        shown << QString::number(int(m.icon)) + QLatin1Char('|') + m.text;
    EXPECT_EQ(shown, (QStringList{QString::number(int(MsgIcon::Question)) + QStringLiteral("|您确实想备份系统数据库吗?"),
                                  QString::number(int(MsgIcon::Warning)) + QStringLiteral("|无法创建文件 ")
                                      + QDir::toNativeSeparators(volume),
                                  QString::number(int(MsgIcon::Warning)) + QStringLiteral("|数据分卷过程发生错误. 数据备份失败!")}));
    EXPECT_TRUE(QDir(locked).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_SET_IN_USE_AS_BEFORE(12);
}

// The backup lets the message loop run while it writes its volumes, with the set closed: the tools
// commands cannot start another whole-file operation meanwhile, the program does not close under it,
// and the backup goes on to its end.
TEST_F(AccountFileMenuTest, ToolsCommandsGivenWhileABackupRunsLeaveItWhole)
{
    start();
    addCustomers(1, 40);
    const QString first = QDir(folder.path()).filePath(QStringLiteral("ext"));
    bool pressed = false;
    QTimer presser;
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (pressed || workspace->core.CurrentDB.isOpen())
            return;
        pressed = true;
        for (const char *command : {"mnuCompact_0", "mnuBackup_0", "mnuRestore_0"})
            action(QString::fromLatin1(command))->trigger();
        // and the close box, which waits for the backup with a beep
        program->mainWindow()->close();
    });
    ui.answer(MsgAnswer::Yes);
    answerFileDialog(first);
    presser.start();
    click(QStringLiteral("mnuBackup_1"));
    presser.stop();
    ASSERT_TRUE(pressed);
    // Only the backup's own question and its success: nothing else was started.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));
    ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
    EXPECT_EQ(customers(), 40);
    EXPECT_TRUE(program->mainWindow()->Timer1()->isActive());
    EXPECT_TRUE(program->mainWindow()->isVisible());
    EXPECT_EQ(ui.beeps, 1);

    addCustomers(100, 3);
    answerFileDialog(first + QStringLiteral(".KVB"));
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuRestore_1"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库恢复顺利完成!"));
    EXPECT_EQ(customers(), 40);
}

// The file menu stays open to the user while a backup works on the closed set: a set opened there,
// a recent one, another one or a new one, would be closed again unasked by the backup's reopening,
// or the backed-up set opened again while its file is being read or replaced. Such a command waits
// for no answer and does nothing; afterwards it works.
TEST_F(AccountFileMenuTest, FileCommandsGivenWhileABackupRunsOpenNoOtherSet)
{
    start();
    const QString other = QDir(folder.path()).filePath(QStringLiteral("other.KVD"));
    CreateAccountSet(other, AccountSetPassword()).reset();
    answerFileDialog(other);
    click(QStringLiteral("mnuFileAOpen"));
    click(QStringLiteral("mnuFileMRU_1"));
    ASSERT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("storage.dat"));
    ASSERT_TRUE(action(QStringLiteral("mnuFileMRU_1"))->text().endsWith(QStringLiteral("other.KVD")));
    addCustomers(1, 40);

    const char *const commands[] = {"mnuFileMRU_1", "mnuFileMRU_0", "mnuFileAOpen", "mnuFileNew"};
    for (const char *command : commands) {
        SCOPED_TRACE(command);
        ui.clear();
        bool pressed = false, openedMeanwhile = false, dialogShown = false;
        QTimer presser;
        presser.setInterval(0);
        QObject::connect(&presser, &QTimer::timeout, [&] {
            if (pressed || workspace->core.CurrentDB.isOpen())
                return;
            pressed = true;
            action(QString::fromLatin1(command))->trigger();
            openedMeanwhile = workspace->core.CurrentDB.isOpen();
        });
        // The command's own file dialog, should it come, is cancelled.
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); d && pressed) {
                dialogShown = true;
                d->reject();
            }
        });
        ui.answer(MsgAnswer::Yes);
        answerFileDialog(QDir(folder.path()).filePath(QString::fromLatin1(command)));
        presser.start();
        closer.start();
        click(QStringLiteral("mnuBackup_1"));
        presser.stop();
        closer.stop();
        ASSERT_TRUE(pressed);
        EXPECT_FALSE(openedMeanwhile);
        EXPECT_FALSE(dialogShown);
        // Only the backup's own question and its success.
        EXPECT_EQ(ui.messages.size(), 2);
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));
        ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
        EXPECT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("storage.dat"));
        EXPECT_EQ(customers(), 40);
    }
    // Afterwards the recent list opens the other set again.
    click(QStringLiteral("mnuFileMRU_1"));
    EXPECT_EQ(QFileInfo(db().path()).fileName(), QStringLiteral("other.KVD"));
}

TEST_F(AccountFileMenuTest, NewAccountSetOverAnExistingFile)
{
    start();
    const QString other = QDir(folder.path()).filePath(QStringLiteral("other.KVD"));
    const QString fresh = QDir(folder.path()).filePath(QStringLiteral("fresh.KVD"));
    {
        auto made = CreateAccountSet(other, AccountSetPassword());
        made->exec(QStringLiteral("INSERT INTO 客户信息表(客户名称) VALUES('老客户')"));
    }
    const auto otherCustomers = [&] {
        OpenOptions options;
        options.password = AccountSetPassword();
        return Database::open(other, options)->scalar(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")).toInt();
    };

    // No to 覆盖吗? shows the save dialog again; a new name there makes the set under it.
    ui.clear();
    whenModal<QFileDialog>([&](QFileDialog &d) {
        chooseInDialog(d, other);
        static_cast<QDialog &>(d).accept();
        whenModal<QFileDialog>([&](QFileDialog &again) {
            chooseInDialog(again, fresh);
            static_cast<QDialog &>(again).accept();
        });
    });
    ui.answer(MsgAnswer::No);    // 覆盖吗?
    click(QStringLiteral("mnuFileNew"));
    // The set's own question is the only one: the file dialog does not ask before it.
    EXPECT_TRUE(!ui.messages.isEmpty() && ui.messages[0].text == QStringLiteral("对不起!您指定的路径已经存在数据库文件,覆盖吗?"));
    ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
    EXPECT_TRUE(sameFile(db().path(), fresh));
    EXPECT_EQ(otherCustomers(), 1);

    // Cancel ends the command: the file and the open set stay.
    ui.clear();
    answerFileDialog(other);
    ui.answer(MsgAnswer::Cancel);
    click(QStringLiteral("mnuFileNew"));
    EXPECT_TRUE(sameFile(db().path(), fresh));
    EXPECT_EQ(otherCustomers(), 1);

    // Another program has the file open: it is not overwritten.
    QProcess another;
    another.start(QStringLiteral("flock"), {QStringLiteral("-s"), QStringLiteral("-o"), AccountSetLock::lockFilePath(other),
                                            QStringLiteral("-c"), QStringLiteral("echo locked; sleep 60")});
    ASSERT_TRUE(another.waitForReadyRead(10000));
    ui.clear();
    answerFileDialog(other);
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuFileNew"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!其他用户正在使用数据库,操作无法完成!"));
    EXPECT_EQ(otherCustomers(), 1);
    EXPECT_TRUE(sameFile(db().path(), fresh));
    another.kill();
    another.waitForFinished(10000);

    // Yes: the file becomes a new, empty set, which is opened and put on top of the recent list.
    ui.clear();
    answerFileDialog(other);
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuFileNew"));
    ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
    EXPECT_TRUE(sameFile(db().path(), other));
    EXPECT_EQ(customers(), 0);
    EXPECT_TRUE(action(QStringLiteral("mnuFileMRU_0"))->text().endsWith(QStringLiteral("other.KVD")));
    EXPECT_TRUE(action(QStringLiteral("mnuFileMRU_1"))->text().endsWith(QStringLiteral("fresh.KVD")));
}

// A new set that cannot be made over an existing file (here its working name beside it is taken by a
// folder) leaves that file as it was, with what its last writer left beside it, and the open set open.
TEST_F(AccountFileMenuTest, ANewSetThatCannotBeMadeLeavesTheFileItWasToReplace)
{
    start();
    const QString other = QDir(folder.path()).filePath(QStringLiteral("other.KVD"));
    {
        auto made = CreateAccountSet(other, AccountSetPassword());
        made->exec(QStringLiteral("INSERT INTO 客户信息表(客户名称) VALUES('老客户')"));
    }
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid())));
    const QString before = workspace->core.CurrentDB->path();
    ui.clear();
    answerFileDialog(other);
    ui.answer(MsgAnswer::Yes);   // 覆盖吗?
    click(QStringLiteral("mnuFileNew"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!无法创建数据库,可能是无权访问指定的路径."));
    OpenOptions options;
    options.password = AccountSetPassword();
    EXPECT_EQ(Database::open(other, options)->scalar(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")).toInt(), 1);
    ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
    EXPECT_EQ(workspace->core.CurrentDB->path(), before);
}

const char *const kNewSetChild = "KV_NEW_SET_CHILD";

// 新建帐套 in a program of its own, for the test below to kill.
TEST_F(AccountFileMenuTest, NewSetMadeByAProgramOfItsOwn)
{
    const QString made = qEnvironmentVariable(kNewSetChild);
    if (made.isEmpty())
        GTEST_SKIP() << "runs only as the child of the killed new-set test";
    start();
    answerFileDialog(made);
    click(QStringLiteral("mnuFileNew"));
    std::printf("MADE\n");
    std::fflush(stdout);
}

// The program killed while it makes a new set (a power cut): under the chosen name there is then
// either nothing or the whole new set, which opens and passes the format check; never a half-made
// file that the next opening refuses as no account set.
TEST_F(AccountFileMenuTest, KilledWhileMakingANewSetLeavesNoHalfMadeSet)
{
    // Killed the moment the name appears, and a little later.
    const int afterMs[] = {0, 0, 3, 10};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const QString made = QDir(folder.path()).filePath(QStringLiteral("新帐套%1.KVD").arg(round));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kNewSetChild), made);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=AccountFileMenuTest.NewSetMadeByAProgramOfItsOwn")});
        ASSERT_TRUE(child.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(made) && child.state() == QProcess::Running && waited.elapsed() < 60000)
            QThread::usleep(100);
        QThread::msleep(afterMs[round]);
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_TRUE(QFileInfo::exists(made));

        OpenOptions options;
        options.password = AccountSetPassword();
        std::unique_ptr<Database> opened;
        ASSERT_NO_THROW(opened = Database::open(made, options));
        EXPECT_TRUE(opened->integrityCheck());
        EXPECT_EQ(CheckAccountVersion(*opened, ui).isCurrent, std::optional<bool>(true));
        for (const QString &table : kBuiltInTables.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            EXPECT_TRUE(opened->tableExists(table)) << table.toStdString();
    }
}

} // namespace
} // namespace kv

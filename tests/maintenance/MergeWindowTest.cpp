// The merge in the running program: 合并帐套 asks for the other set in the file dialog, opens it with
// the account-set password and merges it, refuses sets it cannot merge, and 停止 undoes it all.
#include "core/NewAccountSet.h"
#include "core/RegistrySettings.h"
#include "core/SystemPasswords.h"
#include "mainwin/ProgramFixture.h"
#include "maintenance/frmImports.h"
#include "platform/ui/DataSource.h"
#include "maintenance/FileLock.h"
#include "maintenance/ui/AccountFileWindows.h"
#include "maintenance/ui/MergeWindows.h"
#include "platform/Database.h"
#include "support/ui/DialogsDriver.h"
#include "support/ui/FileDialogs.h"
#include "workspace/Workspace.h"
#include "MergeSets.h"

#include <QFileDialog>
#include "support/ImmutableFile.h"
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace kv::test {
namespace {

class MergeWindow : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        std::unique_ptr<Database> db = makeAccountSet();
        ASSERT_TRUE(db);
        fillTarget(*db);
        db.reset();
        other = folder.filePath(QStringLiteral("other.KVD"));
        std::unique_ptr<Database> source = CreateAccountSet(other, AccountSetPassword());
        fillSource(*source);
        source.reset();
        // with the account-file commands, which hold the open set's whole-file lock shared
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) {
            registerAccountFileWindows(ws);
            registerMergeWindows(ws);
        }));
    }
    // Chooses the file in the next open dialog, as the user does.
    static void choose(const QString &file, QString *title = nullptr)
    {
        onModal<QFileDialog>([file, title](QFileDialog *d) {
            if (title)
                *title = d->windowTitle();
            chooseInDialog(*d, file);
            static_cast<QDialog *>(d)->accept();
        });
    }
    Database &open() { return workspace->core.CurrentDB.get(); }
    // The set's data; the usage log, which records every opening of the set, left out.
    QStringList dataOf() { return contentsOf(open(), {QStringLiteral("使用记录表")}); }
    // Enough records of the other set that the merge looks for the stop button while it reads them:
    // stock-ins of T1 by 李四 from 新客, numbered from 100.
    void addStockInsToOther(int count)
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        std::unique_ptr<Database> source = Database::open(other, options);
        const QVariant t1 = source->scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = 'T1'"));
        const QVariant li = source->scalar(QStringLiteral("SELECT Emp_ID FROM 雇员信息表 WHERE 姓名 = '李四'"));
        const QVariant partner = source->scalar(QStringLiteral("SELECT Cus_ID FROM 客户信息表 WHERE 客户名称 = '新客'"));
        SetFiller f{*source};
        for (int i = 0; i < count; ++i)
            f.stockIn(t1.toLongLong(), 100 + i, 1, 20, li.toLongLong(), partner.toLongLong());
    }
    // Merges the other set, and once the running merge offers 停止 runs what the user does then (on
    // the merge window and its 停止 button). True when that moment came.
    bool mergeWhileRunning(const std::function<void(frmImports &, QPushButton &)> &meanwhile)
    {
        bool reached = false;
        QTimer presser;
        presser.setInterval(0);
        QObject::connect(&presser, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *window = qobject_cast<frmImports *>(w)) {
                    auto *stop = window->findChild<QPushButton *>(QStringLiteral("cmdCmd_3"));
                    if (reached || !stop || !stop->isEnabled() || stop->text() != QStringLiteral("停止(&B)"))
                        continue;
                    reached = true;
                    presser.stop();
                    meanwhile(*window, *stop);
                    return;
                }
        });
        presser.start();
        choose(other);
        click(QStringLiteral("mnuFileCombine"));
        presser.stop();
        return reached;
    }
    int goodsCount() { return open().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(); }
    bool congratulated() const
    {
        for (const auto &m : ui.messages)
            if (m.text == QStringLiteral("恭喜!数据库顺利合并成功!"))
                return true;
        return false;
    }

    QString other;
};

TEST_F(MergeWindow, TheOtherSetChosenInTheDialogIsMerged)
{
    ASSERT_TRUE(action(QStringLiteral("mnuFileCombine"))->isEnabled());
    QString dialogTitle;
    choose(other, &dialogTitle);
    click(QStringLiteral("mnuFileCombine"));
    EXPECT_EQ(dialogTitle, QStringLiteral("打开待合并帐套"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库顺利合并成功!"));
    EXPECT_EQ(goodsCount(), 4);
    EXPECT_EQ(open().scalar(QStringLiteral("SELECT sum(数量) FROM 当前库存表")).toDouble(), 17.0);
    EXPECT_EQ(open().scalar(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码 = 'T1'")).toDouble(), 90.0);
    EXPECT_TRUE(ui.refreshes.contains(3));
    EXPECT_TRUE(ui.statusHistory.contains(QStringLiteral("[正在合并数据表1/10].请稍候...")));
    // the window is gone, the main window takes input again
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<frmImports *>(w), nullptr);
    EXPECT_TRUE(program->mainWindow()->isEnabled());
    // both views read the merged set again
    for (int side = 0; side < 2; ++side)
        EXPECT_TRUE(program->mainWindow()->Data(side)->isOpen()) << side;
    EXPECT_TRUE(action(QStringLiteral("mnuFileCombine"))->isEnabled());
    // the program holds its set again: another program cannot take it for itself
    EXPECT_NE(QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-x"), QStringLiteral("-n"),
                                                          AccountSetLock::lockFilePath(open().path()), QStringLiteral("true")}),
              0);
}

// The user's own import options, all three away from their defaults (略过错误继续, 更新其它字段, no zero
// filter), are not the merge's: the merge makes what it makes with the defaults, leaving out the
// empty position and layer and keeping the open set's records where both have one, and the options
// stored stay as the user left them.
TEST_F(MergeWindow, TheUsersImportOptionsLeaveTheMergeAsItIs)
{
    {
        RegistrySettings store;
        store.setSetting(QStringLiteral("ErrAction"), QStringLiteral("2"));
        store.setSetting(QStringLiteral("ExpAction"), QStringLiteral("2"));
        store.setSetting(QStringLiteral("NoneZero"), QStringLiteral("False"));
    }
    choose(other);
    click(QStringLiteral("mnuFileCombine"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库顺利合并成功!"));
    EXPECT_EQ(goodsCount(), 4);
    // T1 keeps its own name (the open set's goods win), the empty position N1/Z and layer are not copied
    EXPECT_EQ(open().scalar(QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 货品编码 = 'T1'")).toString(), QStringLiteral("苹果"));
    EXPECT_EQ(open().scalar(QStringLiteral("SELECT count(*) FROM 当前库存表 WHERE 数量 = 0")).toInt(), 0);
    EXPECT_EQ(open().scalar(QStringLiteral("SELECT count(*) FROM 库存序列表 WHERE 数量 = 0")).toInt(), 0);
    EXPECT_EQ(open().scalar(QStringLiteral("SELECT sum(数量) FROM 当前库存表")).toDouble(), 17.0);
    EXPECT_EQ(open().scalar(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码 = 'T1'")).toDouble(), 90.0);
    RegistrySettings store;
    EXPECT_EQ(store.setting(QStringLiteral("ErrAction")), QStringLiteral("2"));
    EXPECT_EQ(store.setting(QStringLiteral("ExpAction")), QStringLiteral("2"));
    EXPECT_EQ(store.setting(QStringLiteral("NoneZero")), QStringLiteral("False"));
}

// The other set on a disk nobody may write to, as a branch sends it: it is read and merged as from
// any other place, and stays as it was.
TEST_F(MergeWindow, ASetOnADiskNobodyMayWriteToIsMerged)
{
    const QString disk = folder.filePath(QStringLiteral("光盘"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString sent = QDir(disk).filePath(QStringLiteral("other.KVD"));
    ASSERT_TRUE(QFile::copy(other, sent));
    const QByteArray before = [&] {
        QFile f(sent);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        ImmutableFile fixedFile(sent);
        ImmutableFile fixedDisk(disk);
        if (!fixedFile.ok() || !fixedDisk.ok())
            GTEST_SKIP() << "the file system has no immutable flag";
        choose(sent);
        click(QStringLiteral("mnuFileCombine"));
    }
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库顺利合并成功!"));
    EXPECT_EQ(goodsCount(), 4);
    EXPECT_EQ(open().scalar(QStringLiteral("SELECT sum(数量) FROM 当前库存表")).toDouble(), 17.0);
    QFile f(sent);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(MergeWindow, SetsThatCannotBeMergedAreRefused)
{
    const QString oldFormat = folder.filePath(QStringLiteral("old.KVD"));
    CreateAccountSet(oldFormat, AccountSetPassword())
        ->exec(QStringLiteral("UPDATE 系统信息表 SET Value = '1.3.4' WHERE Type = 'Version'"));
    const QString foreign = folder.filePath(QStringLiteral("foreign.KVD"));
    CreateAccountSet(foreign, QStringLiteral("another password")).reset();
    struct Case { const char *name; QString file; QString message; MsgIcon icon; };
    const Case cases[] = {
        {"the open set itself", folder.filePath(QStringLiteral("storage.dat")),
         QStringLiteral("对不起!帐套无法由自身导入数据或与自身合并!"), MsgIcon::Information},
        {"the open set by another spelling", folder.filePath(QStringLiteral("./storage.dat")),
         QStringLiteral("对不起!帐套无法由自身导入数据或与自身合并!"), MsgIcon::Information},
        {"a format the merge does not read", oldFormat, QStringLiteral("对不起!数据库版本不兼容,无法合并!"), MsgIcon::Warning},
        {"a set of another password", foreign, QString(), MsgIcon::Warning},
    };
    const QStringList before = dataOf();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        choose(c.file);
        click(QStringLiteral("mnuFileCombine"));
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.size(), 1) << "the refusal is said once: " << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages.last().icon, c.icon);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(ui.lastMessage(), c.message);
        }
        EXPECT_FALSE(congratulated());
        EXPECT_EQ(differences(before, dataOf()), "");
    }
}

TEST_F(MergeWindow, RefusedWhileAnotherProgramHasTheSetOpen)
{
    const QStringList before = dataOf();
    QProcess another;
    another.start(QStringLiteral("flock"), {QStringLiteral("-s"), QStringLiteral("-o"), AccountSetLock::lockFilePath(open().path()),
                                            QStringLiteral("-c"), QStringLiteral("echo locked; sleep 30")});
    ASSERT_TRUE(another.waitForReadyRead(10000));
    choose(other);
    click(QStringLiteral("mnuFileCombine"));
    another.kill();
    another.waitForFinished();
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!其他用户正在使用数据库,操作无法完成!"));
    EXPECT_EQ(differences(before, dataOf()), "");
    // the program keeps the set open as before: the merge goes through once the other has gone
    choose(other);
    click(QStringLiteral("mnuFileCombine"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库顺利合并成功!"));
    EXPECT_EQ(goodsCount(), 4);
}

TEST_F(MergeWindow, StoppingUndoesEveryTableMergedBefore)
{
    addStockInsToOther(50);
    const QStringList before = dataOf();
    // presses 停止 as soon as the merge runs
    QString stopCaption;
    ui.answer(MsgAnswer::Yes);   // 确实要终止吗?
    ASSERT_TRUE(mergeWhileRunning([&](frmImports &window, QPushButton &stop) {
        stopCaption = window.windowTitle();
        QTest::mouseClick(&stop, Qt::LeftButton);
    }));
    EXPECT_TRUE(stopCaption.startsWith(QStringLiteral("合并帐套-\""))) << stopCaption.toStdString();
    ASSERT_GE(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].text, QStringLiteral("处理过程被用户中断!确实要终止吗?"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("合并数据表时发生错误或被用户中断.合并失败!\r\n[入库登记表]\r\n\r\n错误:[1000]"));
    EXPECT_EQ(differences(before, dataOf()), "");
}

TEST_F(MergeWindow, EscAndTheCloseBoxesWaitForTheMergeAndItsStopQuestionDecides)
{
    addStockInsToOther(50);
    const QStringList before = dataOf();
    const int stockIns = open().scalar(QStringLiteral("SELECT count(*) FROM 入库记录表")).toInt();
    // Esc and the close box while the merge runs; then the main window's close box; then 停止,
    // its question answered Yes (the merge is undone) and then, in a second merge, No (it goes on).
    for (const MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
        SCOPED_TRACE(answer == MsgAnswer::Yes ? "stop confirmed" : "stop declined");
        ui.clear();
        bool shown = false, modal = false, mainShown = false;
        ASSERT_TRUE(mergeWhileRunning([&](frmImports &window, QPushButton &stop) {
            QTest::keyClick(&window, Qt::Key_Escape);
            window.close();
            shown = window.isVisible();
            modal = QApplication::activeModalWidget() == &window;
            program->mainWindow()->close();
            mainShown = program->mainWindow()->isVisible();
            ui.answer(answer);   // 确实要终止吗?
            QTest::mouseClick(&stop, Qt::LeftButton);
        }));
        EXPECT_TRUE(shown);
        EXPECT_TRUE(modal) << "the main window takes no input while the merge runs";
        EXPECT_TRUE(mainShown);
        ASSERT_TRUE(workspace->core.CurrentDB.isOpen());
        if (answer == MsgAnswer::Yes) {
            EXPECT_EQ(ui.lastMessage(), QStringLiteral("合并数据表时发生错误或被用户中断.合并失败!\r\n[入库登记表]\r\n\r\n错误:[1000]"));
            EXPECT_EQ(differences(before, dataOf()), "");
        } else {
            EXPECT_TRUE(congratulated()) << ui.lastMessage().toStdString();
            EXPECT_GE(open().scalar(QStringLiteral("SELECT count(*) FROM 入库记录表")).toInt(), stockIns + 50);
        }
    }
}

// A merge stopped half-way leaves nothing of itself: the same merge given again afterwards makes the
// set exactly what one merge makes of it, row by row and key by key (the set taken back to where it
// was by its internal backup in between).
TEST_F(MergeWindow, AMergeGivenAgainAfterAStopMakesWhatOneMergeMakes)
{
    addStockInsToOther(50);
    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuBackup_0"));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));
    const QStringList before = dataOf();

    ASSERT_TRUE(mergeWhileRunning([&](frmImports &, QPushButton &stop) {
        ui.answer(MsgAnswer::Yes);   // 确实要终止吗?
        QTest::mouseClick(&stop, Qt::LeftButton);
    }));
    ASSERT_FALSE(congratulated());
    ASSERT_EQ(differences(before, dataOf()), "");

    ui.clear();
    choose(other);
    click(QStringLiteral("mnuFileCombine"));
    ASSERT_TRUE(congratulated()) << ui.lastMessage().toStdString();
    const QStringList afterTheStop = dataOf();

    ui.answer(MsgAnswer::Yes);
    click(QStringLiteral("mnuRestore_0"));
    ASSERT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库恢复顺利完成!"));
    ASSERT_EQ(differences(before, dataOf()), "");
    ui.clear();
    choose(other);
    click(QStringLiteral("mnuFileCombine"));
    ASSERT_TRUE(congratulated()) << ui.lastMessage().toStdString();
    EXPECT_EQ(differences(dataOf(), afterTheStop), "");
    EXPECT_GT(open().scalar(QStringLiteral("SELECT count(*) FROM 入库记录表")).toInt(), 50);
}

// Files that only look like a set to merge: named as sets, but empty, text, a workbook, a set cut
// short or with a table gone. Each is refused with one message (a set without a table: the
// failed table's run says why, then the merge says it failed), and the open set keeps every row it
// had; the file chosen stays as it was.
TEST_F(MergeWindow, WrongAndBrokenFilesChosenAsTheOtherSetAreRefused)
{
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        const QString file = folder.filePath(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    };
    QFile otherFile(other);
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
    const QByteArray whole = otherFile.readAll();
    otherFile.close();
    const QString noGoods = folder.filePath(QStringLiteral("nogoods.KVD"));
    ASSERT_TRUE(QFile::copy(other, noGoods));
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        Database::open(noGoods, options)->exec(QStringLiteral("DROP TABLE 入库记录表"));
    }
    QByteArray damagedPage = whole;
    for (qsizetype i = 4096; i < std::min<qsizetype>(damagedPage.size(), 4096 * 3); ++i)
        damagedPage[i] = char(0x5A);
    struct Case { const char *name; QString file; QString last = {}; };
    const Case cases[] = {
        {"an empty file", write(QStringLiteral("empty.KVD"), QByteArray())},
        {"a text file", write(QStringLiteral("text.KVD"), QByteArray("货品编码,名称\r\nA01,螺丝\r\n").repeated(50))},
        {"a workbook renamed", write(QStringLiteral("book.KVD"), QByteArray("PK\x03\x04", 4) + QByteArray(3000, '\0'))},
        {"the first half of a set", write(QStringLiteral("half.KVD"), whole.left(whole.size() / 2))},
        {"a set with damaged pages", write(QStringLiteral("damaged.KVD"), damagedPage)},
        {"a set without its stock-in table", noGoods,
         QStringLiteral("合并数据表时发生错误或被用户中断.合并失败!\r\n[货品信息表]\r\n\r\n错误:[1000]")},
    };
    const QStringList before = dataOf();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes;
        if (QFileInfo(c.file).isFile()) {
            QFile f(c.file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        ui.clear();
        choose(c.file);
        click(QStringLiteral("mnuFileCombine"));
        ASSERT_FALSE(ui.messages.isEmpty());
        if (c.last.isEmpty()) {
            EXPECT_EQ(ui.messages.size(), 1) << "the refusal is said once: " << ui.lastMessage().toStdString();
        } else {
            ASSERT_EQ(ui.messages.size(), 2);
            EXPECT_TRUE(ui.messages.first().text.contains(QStringLiteral("入库记录表"))) << ui.messages.first().text.toStdString();
            EXPECT_EQ(ui.lastMessage(), c.last);
        }
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
        EXPECT_FALSE(congratulated());
        EXPECT_EQ(differences(before, dataOf()), "");
        if (QFileInfo(c.file).isFile()) {
            QFile f(c.file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), bytes) << "the file chosen was changed";
        }
        EXPECT_TRUE(program->mainWindow()->isEnabled());
    }
}

} // namespace
} // namespace kv::test

// One long run of the program: every whole-set command of the file and tools menus given again and
// again, with another set opened in between and the first one opened again. Each command lets go of
// what it took (files, connections, windows, temporary views) once it has ended, so the next command
// finds the set free, and nothing grows with the repetitions.
#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "mainwin/ProgramFixture.h"
#include "maintenance/frmDevider.h"
#include "maintenance/ui/AccountFileWindows.h"
#include "maintenance/ui/MergeWindows.h"
#include "maintenance/ui/SplitWindows.h"
#include "platform/Database.h"
#include "users/clsPrivate.h"
#include "support/ui/FileDialogs.h"
#include "support/ui/WhenModal.h"
#include "MergeSets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>

namespace kv::test {
namespace {

class MaintenanceLongRun : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        hideDayTip();
        std::unique_ptr<Database> db = makeAccountSet();
        ASSERT_TRUE(db);
        fillTarget(*db);
        db.reset();
        other = folder.filePath(QStringLiteral("other.KVD"));
        std::unique_ptr<Database> source = CreateAccountSet(other, AccountSetPassword());
        fillSource(*source);
        source.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) {
            registerAccountFileWindows(ws);
            registerMergeWindows(ws);
            registerSplitWindows(ws);
        }));
    }
    Database &open() { return workspace->core.CurrentDB.get(); }
    QString openName() { return QFileInfo(open().path()).fileName(); }
    static void choose(const QString &file)
    {
        whenModal<QFileDialog>([file](QFileDialog &d) {
            chooseInDialog(d, file);
            static_cast<QDialog &>(d).accept();
        });
    }
    // The files this process holds open in the test's folder, each named once (a count of the
    // program's own running in the background may hold the set a second time for a moment).
    QStringList filesHeldInFolder() const
    {
        QStringList held;
        const QString root = QFileInfo(folder.path()).canonicalFilePath() + QLatin1Char('/');
        for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
            const QString target = fd.symLinkTarget();
            if (target.startsWith(root) && !held.contains(target.mid(root.size())))
                held << target.mid(root.size());
        }
        held.sort();
        return held;
    }
    QStringList namesIn(const QString &path) const
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    struct Held
    {
        QStringList files;
        QStringList folderNames;
        QStringList systemNames;
        int windows = 0;
        int children = 0;
        int connections = 0;
        int tempObjects = 0;
    };
    Held held()
    {
        Held h;
        h.files = filesHeldInFolder();
        h.folderNames = namesIn(folder.path());
        h.systemNames = workspace->core.SystemFolder.isEmpty() ? QStringList() : namesIn(workspace->core.SystemFolder);
        h.windows = QApplication::topLevelWidgets().size();
        h.children = program->mainWindow()->findChildren<QObject *>().size();
        h.connections = QSqlDatabase::connectionNames().size();
        h.tempObjects = open().scalar(QStringLiteral("SELECT count(*) FROM sqlite_temp_master")).toInt();
        return h;
    }
    // What every command leaves when it has ended: the pointer as it was and the status line idle.
    void idle(const char *command)
    {
        EXPECT_FALSE(ui.waitCursor) << command;
        EXPECT_EQ(ui.statusText, QStringLiteral("待命..")) << command;
    }
    // One round of every whole-set command, each checked where it ends.
    void round(int n)
    {
        SCOPED_TRACE(n);
        const QString volume = folder.filePath(QStringLiteral("ext.KVB"));
        QFile::remove(volume);
        const QString copy = folder.filePath(QStringLiteral("copy.KVD"));
        QFile::remove(copy);

        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuBackup_0"));
        idle("mnuBackup_0");
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));
        ui.answer(MsgAnswer::Yes);
        choose(volume);
        click(QStringLiteral("mnuBackup_1"));
        idle("mnuBackup_1");
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));
        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuCompact_0"));
        idle("mnuCompact_0");
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库整理压缩顺利完成!"));

        // The other set merged in, then opened, compacted and backed up at once: the merge let go of it.
        choose(other);
        click(QStringLiteral("mnuFileCombine"));
        idle("mnuFileCombine");
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库顺利合并成功!"));
        const QStringList merged = contentsOf(open(), {QStringLiteral("使用记录表")});

        // A copy of the set split off, then opened and compacted: the split let go of it.
        whenModal<frmDevider>([&](frmDevider &w) {
            ui.answer(MsgAnswer::Yes);   // 要制作当前帐套的副本吗?
            choose(copy);
            QTest::mouseClick(w.cmdExcute, Qt::LeftButton);
            QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        });
        click(QStringLiteral("mnuFileSplit"));
        idle("mnuFileSplit");
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据拆分成功!"));

        choose(copy);
        click(QStringLiteral("mnuFileAOpen"));
        idle("mnuFileAOpen");
        ASSERT_EQ(openName(), QStringLiteral("copy.KVD"));
        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuCompact_0"));
        idle("mnuCompact_0");
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库整理压缩顺利完成!"));

        choose(other);
        click(QStringLiteral("mnuFileAOpen"));
        idle("mnuFileAOpen");
        ASSERT_EQ(openName(), QStringLiteral("other.KVD"));
        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuCompact_0"));
        idle("mnuCompact_0");
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库整理压缩顺利完成!"));
        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuBackup_0"));
        idle("mnuBackup_0");
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));

        // A new set made over the one the round before made (the question answered Yes), opened.
        const QString made = folder.filePath(QStringLiteral("new.KVD"));
        const bool there = QFileInfo::exists(made);
        if (there)
            ui.answer(MsgAnswer::Yes);   // 覆盖吗?
        const int shown = ui.messages.size();
        choose(made);
        click(QStringLiteral("mnuFileNew"));
        idle("mnuFileNew");
        EXPECT_EQ(ui.messages.size(), shown + (there ? 1 : 0));
        ASSERT_EQ(openName(), QStringLiteral("new.KVD"));
        EXPECT_EQ(open().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 0);

        // Back to the first set, by its recent entry, as it is now; then both restores.
        QString first;
        for (int i = 0; i < 4 && first.isEmpty(); ++i) {
            const QString name = QStringLiteral("mnuFileMRU_%1").arg(i);
            if (QAction *entry = action(name); entry && entry->isVisible() && entry->text().endsWith(QStringLiteral("storage.dat")))
                first = name;
        }
        ASSERT_FALSE(first.isEmpty());
        click(first);
        idle("mnuFileMRU");
        ASSERT_EQ(openName(), QStringLiteral("storage.dat"));
        EXPECT_EQ(contentsOf(open(), {QStringLiteral("使用记录表")}), merged);
        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuRestore_0"));
        idle("mnuRestore_0");
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库恢复顺利完成!"));
        choose(volume);
        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuRestore_1"));
        idle("mnuRestore_1");
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库恢复顺利完成!"));
        ASSERT_EQ(openName(), QStringLiteral("storage.dat"));
        EXPECT_TRUE(program->mainWindow()->Timer1()->isActive());
    }

    QString other;
};

TEST_F(MaintenanceLongRun, EveryWholeSetCommandGivenAgainAndAgainLeavesNothingBehind)
{
    ASSERT_NO_FATAL_FAILURE(round(1));
    const Held first = held();
    for (int n = 2; n <= 4; ++n)
        ASSERT_NO_FATAL_FAILURE(round(n));
    const Held last = held();
    EXPECT_EQ(last.files, first.files);
    // Only the open set is held: the merged, split-off and compacted sets are let go.
    for (const QString &name : last.files)
        EXPECT_TRUE(name.startsWith(QStringLiteral("storage.dat"))) << name.toStdString();
    EXPECT_EQ(last.folderNames, first.folderNames);
    EXPECT_EQ(last.systemNames, first.systemNames);
    EXPECT_EQ(last.windows, first.windows);
    EXPECT_EQ(last.children, first.children);
    EXPECT_EQ(last.connections, first.connections);
    EXPECT_EQ(last.tempObjects, 0);
    // Nothing in the folder but the sets, their backups and the volume, and the lock files.
    for (const QString &name : last.folderNames)
        EXPECT_FALSE(name.contains(QStringLiteral("Tmp_")) || name.contains(QStringLiteral("-old-"))
                     || name.endsWith(QStringLiteral("-journal")) || name.startsWith(QStringLiteral("split")))
            << name.toStdString();
}

// The usage log cleared in each set the program goes to, there and back again: each time the row of
// the session running in that set stays, the only one, and the heartbeat goes on writing to it
// instead of opening another session (it does not write the session of the set left behind).
TEST_F(MaintenanceLongRun, TheUsageLogClearedInEachSetOpenedKeepsThatSetsRunningSession)
{
    const QString sets[] = {other, folder.filePath(QStringLiteral("storage.dat")), other};
    for (const QString &set : sets) {
        SCOPED_TRACE(set.toStdString());
        choose(set);
        click(QStringLiteral("mnuFileAOpen"));
        ASSERT_EQ(open().path(), QFileInfo(set).absoluteFilePath());
        open().exec(QStringLiteral("INSERT INTO 使用记录表(用户ID, 开始时间, 结束时间) VALUES(13, '2003-01-01 08:00:00', '2003-01-01 09:00:00')"));
        const int own = workspace->currentUser()->LogID;
        ASSERT_EQ(open().scalar(QStringLiteral("SELECT count(*) FROM 使用记录表 WHERE ID = ? AND 结束时间 > '2003-01-02'"), {own}).toInt(), 1);
        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuClear_2"));
        idle("mnuClear_2");
        EXPECT_EQ(open().scalar(QStringLiteral("SELECT group_concat(ID) FROM 使用记录表")).toString(), QString::number(own));
        const QString began = open().scalar(QStringLiteral("SELECT 开始时间 FROM 使用记录表")).toString();
        // Beats of the heartbeat, its half minutes made short.
        QTimer *heartbeat = program->mainWindow()->Timer1();
        ASSERT_TRUE(heartbeat->isActive());
        const int interval = heartbeat->interval();
        heartbeat->setInterval(10);
        QTest::qWait(100);
        heartbeat->setInterval(interval);
        EXPECT_EQ(workspace->currentUser()->LogID, own);
        EXPECT_EQ(open().scalar(QStringLiteral("SELECT group_concat(ID || '|' || 开始时间) FROM 使用记录表")).toString(),
                  QString::number(own) + QLatin1Char('|') + began);
    }
}

} // namespace
} // namespace kv::test

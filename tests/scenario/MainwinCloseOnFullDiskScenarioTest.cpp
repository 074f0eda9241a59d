// The program closed on a disk that has filled up while the set is to be compacted and backed up at
// the close: the program closes saying what it could not do, and the next start finds the set
// whole with every customer, the earlier backup still the earlier backup (not a cut-off one in its
// place) and no half-written file left beside them. Once the disk has room, the next close makes
// the backup.
#include "maintenance/ui/AccountFileWindows.h"
#include "mainwin/ProgramFixture.h"
#include "core/SystemPasswords.h"
#include "platform/Database.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace kv {
namespace {

using test::WorkspaceProgramFixture;

class MainwinCloseOnFullDiskScenario : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        WorkspaceProgramFixture::SetUp();
        hideDayTip();
    }
    void start() { startProgram([](Workspace &ws) { registerAccountFileWindows(ws); }); }
    Database &db() { return workspace->core.CurrentDB.get(); }
    void addCustomers(int from, int count)
    {
        Transaction t(db());
        for (int i = from; i < from + count; ++i)
            db().exec(QStringLiteral("INSERT INTO 客户信息表(客户名称) VALUES(?)"), {QStringLiteral("客户%1").arg(i)});
        t.commit();
    }
    void closeWithBackupAndCompaction()
    {
        workspace->settings.AutoBackup = true;
        workspace->settings.AutoCompress = true;
        closeProgram(program.get());
        program.reset();
        workspace.reset();
    }
    // The customers of a set file, and whether it passes the integrity check; -1 when it does not open.
    int customersIn(const QString &file, bool *sound = nullptr)
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        try {
            auto set = Database::open(file, options);
            if (sound)
                *sound = set->integrityCheck();
            return set->scalar(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")).toInt();
        } catch (const std::exception &) {
            return -1;
        }
    }
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

TEST_F(MainwinCloseOnFullDiskScenario, TheSetAndTheEarlierBackupAreWholeAndTheNextCloseBacksUp)
{
    // A first run leaves a sound backup of 7 customers.
    start();
    addCustomers(1, 7);
    closeWithBackupAndCompaction();
    const QString backup = path(QStringLiteral("storebak.dat"));
    ASSERT_EQ(customersIn(backup), 7);
    const QStringList afterFirst = files();

    // The second run adds 5 more; the disk fills up before its close.
    start();
    addCustomers(8, 5);
    const qint64 size = QFileInfo(path(QStringLiteral("storage.dat"))).size();
    const int questions = int(ui.messages.size());
    {
        test::FileSizeLimit full(size / 2);
        ASSERT_TRUE(full.ok());
        closeWithBackupAndCompaction();
    }
    // Only the exit question was asked.
    // The exit question, then a word for each of the two that was not done.
    ASSERT_EQ(int(ui.messages.size()), questions + 3) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages[questions].text, QStringLiteral("您确实想退出本系统吗?"));
    EXPECT_EQ(ui.messages[questions + 1].text, QStringLiteral("对不起!退出时整理压缩数据库未能完成!"));
    EXPECT_EQ(ui.messages[questions + 2].text, QStringLiteral("对不起!退出时内部备份数据库未能完成!"));
    bool sound = false;
    EXPECT_EQ(customersIn(path(QStringLiteral("storage.dat")), &sound), 12);
    EXPECT_TRUE(sound);
    bool backupSound = false;
    EXPECT_EQ(customersIn(backup, &backupSound), 7);
    EXPECT_TRUE(backupSound);
    EXPECT_EQ(files(), afterFirst);

    // The next start opens the set as the user left it; with room again its close backs it up.
    ui.clear();
    start();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")).toInt(), 12);
    closeWithBackupAndCompaction();
    EXPECT_EQ(customersIn(backup), 12);
    EXPECT_EQ(files(), afterFirst);
}

} // namespace
} // namespace kv

// Another account set read as an import source, again and again: the import window lets go of it when
// it closes, so that set can be opened, compacted and backed up right afterwards, and nothing of it
// stays held or grows with the repetitions.
#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "mainwin/ProgramFixture.h"
#include "maintenance/frmImports.h"
#include "maintenance/ui/AccountFileWindows.h"
#include "maintenance/ui/ExchangeWindows.h"
#include "platform/Database.h"
#include "support/ui/ComboClicks.h"
#include "support/ui/FileDialogs.h"
#include "support/ui/WhenModal.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTest>

namespace kv::test {
namespace {

// Builds a main account set and a second one holding 30 staff rows, then drives the running
// program through importing from the second set, opening it, compacting it, backing it up and
// going back to the first. The path in `other` links the steps: the same file is the import source
// and then the open set. Dialog handlers and message answers are set up before the click that
// needs them. The descriptors this process has open under the test folder show whether a file is
// still held.
class MaintenanceSourceSet : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        hideDayTip();
        ASSERT_TRUE(makeAccountSet());
        // The inner block destroys the branch's Database before the program starts, so a
        // descriptor on it found later does not come from this setup.
        other = folder.filePath(QStringLiteral("branch.KVD"));
        {
            std::unique_ptr<Database> branch = CreateAccountSet(other, AccountSetPassword());
            for (int i = 1; i <= 30; ++i)
                branch->exec(QStringLiteral("INSERT INTO 雇员信息表(姓名) VALUES(?)"), {QStringLiteral("分店职员%1").arg(i)});
        }
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) {
            registerAccountFileWindows(ws);
            registerExchangeWindows(ws);
        }));
    }
    // Looked up afresh on each call, so it follows the program from one set to another; a
    // reference kept across a switch would not.
    Database &open() { return workspace->core.CurrentDB.get(); }
    static void choose(const QString &file)
    {
        whenModal<QFileDialog>([file](QFileDialog &d) {
            chooseInDialog(d, file);
            // QFileDialog declares accept() protected while QDialog has it public, hence the cast.
            static_cast<QDialog &>(d).accept();
        });
    }
    static QPushButton *button(QWidget &w, const QString &name) { return w.findChild<QPushButton *>(name); }
    QStringList held() const
    {
        QStringList names;
        // Links under /proc/self/fd give resolved paths, so the folder must be resolved too or no
        // prefix would match. The trailing slash keeps out a sibling folder whose name merely
        // starts the same.
        const QString root = QFileInfo(folder.path()).canonicalFilePath() + QLatin1Char('/');
        // QDir::System also lists links whose target no longer exists, so a file deleted while
        // still open is seen.
        for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
            const QString target = fd.symLinkTarget();
            // Several descriptors on one file give one name: the result tells which files are
            // held, not how often.
            if (target.startsWith(root) && !names.contains(target.mid(root.size())))
                names << target.mid(root.size());
        }
        names.sort();
        return names;
    }
    // 导入外部数据: the branch's staff into 雇员信息表, by name, through the window as the user does.
    void importStaff()
    {
        whenModal<frmImports>([&](frmImports &w) {
            clickComboEntry(w.findChild<QComboBox *>(QStringLiteral("cboTarget")), QStringLiteral("雇员信息表"));
            choose(other);
            QTest::mouseClick(button(w, QStringLiteral("cmdCmd_0")), Qt::LeftButton);
            clickComboEntry(w.findChild<QComboBox *>(QStringLiteral("cboSource")), QStringLiteral("雇员信息表"));
            auto *targets = w.findChild<QListWidget *>(QStringLiteral("lstTarget"));
            auto *sources = w.findChild<QListWidget *>(QStringLiteral("lstSource"));
            // A prefix match accepts a target entry with more text after the field name; the
            // source entry must be the bare name.
            const QList<QListWidgetItem *> name = targets->findItems(QStringLiteral("姓名"), Qt::MatchStartsWith);
            ASSERT_FALSE(name.isEmpty());
            QTest::mouseClick(targets->viewport(), Qt::LeftButton, {}, targets->visualItemRect(name.first()).center());
            const QList<QListWidgetItem *> source = sources->findItems(QStringLiteral("姓名"), Qt::MatchExactly);
            ASSERT_FALSE(source.isEmpty());
            sources->setFocus();
            QTest::mouseClick(sources->viewport(), Qt::LeftButton, {}, sources->visualItemRect(source.first()).center());
            QTest::keyClick(sources, Qt::Key_Space);
            QTest::mouseClick(button(w, QStringLiteral("cmdCmd_3")), Qt::LeftButton);
            QTest::mouseClick(button(w, QStringLiteral("cmdCmd_5")), Qt::LeftButton);
        });
        click(QStringLiteral("mnuFileImport"));
    }
    int staffFromTheBranch()
    {
        return open().scalar(QStringLiteral("SELECT count(*) FROM 雇员信息表 WHERE substr(姓名, 1, 2) = '分店'")).toInt();
    }

    QString other;
};

TEST_F(MaintenanceSourceSet, ASetReadAsTheImportSourceIsLetGoWhenTheWindowCloses)
{
    QStringList first;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // Removes the previous round's import, so the 30 counted below come from this round and do
        // not add up to 60.
        open().exec(QStringLiteral("DELETE FROM 雇员信息表 WHERE substr(姓名, 1, 2) = '分店'"));
        ui.clear();
        ASSERT_NO_FATAL_FAILURE(importStaff());
        ASSERT_TRUE(ui.lastMessage().startsWith(QStringLiteral("恭喜!数据导入成功!\r\n新增记录:\t30"))) << ui.lastMessage().toStdString();
        EXPECT_EQ(staffFromTheBranch(), 30);
        // Nothing of the branch is held once the window has closed.
        for (const QString &name : held())
            EXPECT_TRUE(name.startsWith(QStringLiteral("storage.dat"))) << name.toStdString();

        // The branch opened, compacted and backed up right afterwards.
        choose(other);
        click(QStringLiteral("mnuFileAOpen"));
        ASSERT_EQ(QFileInfo(open().path()).fileName(), QStringLiteral("branch.KVD"));
        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuCompact_0"));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库整理压缩顺利完成!"));
        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuBackup_0"));
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜!数据库备份顺利完成!"));
        // open() is the branch here, so this checks that its 30 rows outlasted compacting and
        // backup.
        EXPECT_EQ(open().scalar(QStringLiteral("SELECT count(*) FROM 雇员信息表")).toInt(), 30);

        // The next round needs the main set open again, as it deletes from and imports into
        // whichever set is current.
        click(QStringLiteral("mnuFileMRU_1"));
        ASSERT_EQ(QFileInfo(open().path()).fileName(), QStringLiteral("storage.dat"));
        EXPECT_EQ(staffFromTheBranch(), 30);
        // Round 1 sets the baseline after a full cycle; rounds 2 and 3 must end holding exactly
        // the same files.
        if (round == 1)
            first = held();
        else
            EXPECT_EQ(held(), first);
    }
}

} // namespace
} // namespace kv::test

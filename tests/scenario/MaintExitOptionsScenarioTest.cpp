// 退出前备份数据库 and 退出前压缩数据库 ticked or cleared in 系统选项 during the day, each pair of their
// values, and the program closed: the internal backup is made exactly when asked, holding the day's
// data, and the set is compacted exactly when asked (no free pages left of the rows deleted during
// the day); the set itself holds the same data either way.
#include "core/SystemPasswords.h"
#include "maintenance/ui/AccountFileWindows.h"
#include "mainwin/ProgramFixture.h"
#include "options/OptionsChoices.h"
#include "options/ui/OptionsWindows.h"
#include "platform/Database.h"
#include "workspace/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv::test {
namespace {

class MaintExitOptionsScenario : public WorkspaceProgramFixture
{
protected:
    QString set() const { return QDir(folder.path()).filePath(QStringLiteral("storage.dat")); }
    QString backup() const { return QDir(folder.path()).filePath(QStringLiteral("storebak.dat")); }
    static std::unique_ptr<Database> openFile(const QString &path)
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        return Database::open(path, options);
    }
    static qint64 freePages(Database &db) { return db.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong(); }
    static int customers(Database &db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")).toInt(); }
};

TEST_F(MaintExitOptionsScenario, TheExitBacksUpAndCompactsExactlyAsTheOptionsSay)
{
    struct Case
    {
        bool backUp, compact;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "backup " << c.backUp << ", compact " << c.compact);
        QFile::remove(set());
        QFile::remove(backup());
        {
            std::unique_ptr<Database> db = makeAccountSet();
            ASSERT_TRUE(db);
        }
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) {
            registerAccountFileWindows(ws);
            registerOptionsWindows(ws);
        }));
        // The day's work: many customers entered, most of them removed again.
        {
            Database &db = workspace->core.CurrentDB.get();
            Transaction t(db);
            for (int i = 0; i < 6000; ++i)
                db.exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称) VALUES (?)"),
                        {QStringLiteral("华东五金机电设备有限公司第%1分公司").arg(i)});
            db.exec(QStringLiteral("DELETE FROM 客户信息表 WHERE Cus_ID % 30 <> 0"));
            t.commit();
            ASSERT_GT(freePages(db), 0);
        }
        const int kept = customers(workspace->core.CurrentDB.get());
        // 系统选项 → 通用选项: both boxes as the case wants them, then 确定.
        bool shown = false;
        answerOptionsCheck(0, QStringLiteral("chkBackUp_0"), c.backUp, shown, [&c] {
            auto *box = qobject_cast<QCheckBox *>(
                QApplication::activeModalWidget()->findChild<QCheckBox *>(QStringLiteral("chkBackUp_1")));
            if (box->isChecked() != c.compact)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        });
        click(QStringLiteral("mnuOption"));
        ASSERT_TRUE(shown);
        ASSERT_EQ(workspace->settings.AutoBackup, c.backUp);
        ASSERT_EQ(workspace->settings.AutoCompress, c.compact);

        closeProgram(program.get());
        program.reset();
        workspace.reset();

        ASSERT_TRUE(QFileInfo::exists(set()));
        std::unique_ptr<Database> after = openFile(set());
        EXPECT_EQ(customers(*after), kept);
        EXPECT_EQ(freePages(*after) == 0, c.compact) << freePages(*after);
        EXPECT_EQ(QFileInfo::exists(backup()), c.backUp);
        if (c.backUp) {
            std::unique_ptr<Database> saved = openFile(backup());
            EXPECT_EQ(customers(*saved), kept);
            EXPECT_EQ(freePages(*saved), 0);
        }
    }
}

} // namespace
} // namespace kv::test

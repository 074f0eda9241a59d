// Two workstations starting a stock check at the same moment: two processes of this test program,
// each opening the account set with CheckMode "0" and starting a check. The writer lock orders them
// and the second reads CheckMode again under it: exactly one check runs.
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "posting/PostingState.h"
#include "stockcheck/StockCheck.h"
#include "support/TempAccountSet.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

namespace kv::test {
namespace {

const char *const kFileVariable = "KV_CHECK_CHILD_FILE";

// The child: starts a check on the account set it is given and reports "@@ 1" (started) or "@@ 0".
TEST(StockCheckChildProcess, Run)
{
    const QString file = qEnvironmentVariable(kFileVariable);
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the child of StockCheckTwoProcesses";
    OpenOptions options;
    options.password = kTestPassword;
    std::unique_ptr<Database> db = Database::open(file, options);
    WorkingSettings settings;
    PostingState state;
    ScriptedUserService ui;
    PostingContext ctx{*db, settings, state, ui, {}};
    const bool started = StartStockCheck(ctx);
    std::printf("@@ %d %s\n", started ? 1 : 0, qPrintable(ui.lastMessage()));
    std::fflush(stdout);
}

class StockCheckTwoProcesses : public TempAccountSet
{
};

TEST_F(StockCheckTwoProcesses, OnlyOneOfTwoSimultaneousStartsRuns)
{
    for (int g = 1; g <= 200; ++g) {
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 名称) VALUES (?, ?, '零件')"), {g, QStringLiteral("G%1").arg(g)});
        db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '一', 5)"), {g});
    }
    db.reset();

    QProcess children[2];
    for (QProcess &child : children) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kFileVariable), path);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=StockCheckChildProcess.Run"), QStringLiteral("--gtest_brief=1")});
    }
    QStringList reports;
    for (QProcess &child : children) {
        ASSERT_TRUE(child.waitForFinished(60000));
        for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
            if (line.startsWith("@@ "))
                reports << QString::fromUtf8(line.mid(3));
    }
    ASSERT_EQ(reports.size(), 2) << reports.join(QLatin1Char('|')).toStdString();
    reports.sort();
    EXPECT_EQ(reports.at(0), QStringLiteral("0 对不起!其他工作站已经开始盘库,新建盘库操作无法完成!"));
    EXPECT_TRUE(reports.at(1).startsWith(QStringLiteral("1"))) << reports.at(1).toStdString();

    OpenOptions options;
    options.password = kTestPassword;
    db = Database::open(path, options);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 盘库索引表")).toInt(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表")).toInt(), 200);
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), *db, ui), QStringLiteral("6"));
}

} // namespace
} // namespace kv::test

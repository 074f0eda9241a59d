// Two processes posting on one account set: the second waits for the first's writer lock and then
// posts, or, past the bound, gets the sharing conflict with nothing of its line written; postings
// running at once are neither lost nor doubled.
#include "DispatcherFixture.h"
#include "PostingChild.h"

#include "core/WorkingSettings.h"
#include "platform/ScriptedUserService.h"

#include <QThread>
#include <cstdio>

namespace kv::test {
namespace {

// The child side: runs only when started by one of the tests below.
TEST(PostingChildProcess, Run)
{
    // The parent hands over its task in environment variables. Without a file name the case skips,
    // so an ordinary run of the whole suite posts nothing from here.
    const QByteArray file = qgetenv("KV_POSTING_CHILD_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "started only as the second process of a posting test";
    const int first = qEnvironmentVariableIntValue("KV_POSTING_CHILD_FIRST");
    const int count = qEnvironmentVariableIntValue("KV_POSTING_CHILD_COUNT");
    const bool alternate = qEnvironmentVariableIntValue("KV_POSTING_CHILD_ALTERNATE") != 0;
    OpenOptions options;
    options.password = kTestPassword;
    // How long this process waits for the writer lock before it gives up; the tests below pass
    // 10000 ms or 300 ms.
    options.lockWait = std::chrono::milliseconds(qEnvironmentVariableIntValue("KV_POSTING_CHILD_WAIT"));
    options.journal = journalOfName(qEnvironmentVariable("KV_POSTING_CHILD_JOURNAL"));
    std::unique_ptr<Database> db = Database::open(QString::fromUtf8(file), options);
    WorkingSettings settings;
    PostingState state;
    ScriptedUserService ui;
    PostingContext ctx{*db, settings, state, ui, {}};
    PostingHosts hosts;
    // A count of 0 makes the loop endless: such a child posts until it is ended from outside.
    for (int i = 0; count == 0 || i < count; ++i) {
        const int n = first + i;
        // When alternating, odd numbers take goods out and even ones bring them in: 1001 goes out
        // under EntryMode 1, 1002 comes in under EntryMode 0.
        const bool out = alternate && (n % 2 == 1);
        GoodInfLine l = childLine(n, out);
        state.EntryMode = out ? 1 : 0;
        QString last;
        ui.clear();
        const int r = PostDocument(ctx, hosts, l.sTexts, l.sValues, last);
        // The @@ mark sets a report apart from the test framework's own output on the same stream.
        std::printf("@@ %d %d %s\n", n, r, ui.lastMessage().toUtf8().constData());
        // Output to a pipe is buffered in blocks. Without the flush a parent waiting for the first
        // report might see it only when the child ends.
        std::fflush(stdout);
    }
}

// Every case runs under the rollback journal (network folders) and under write-ahead logging.
class PostingTwoProcesses : public DispatcherFixture, public ::testing::WithParamInterface<JournalMode>
{
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp so that the account set is opened under this journal; the
        // assertion after it checks that it was.
        journal = GetParam();
        DispatcherFixture::SetUp();
        ASSERT_EQ(db->journalMode(), journal);
        // The starting stock agrees with itself: 10 on hand, one layer of 10 at 2, worth 20, and a
        // stock value of 20.
        screw = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"), false, money("20"));
        addStock(screw, QStringLiteral("一号库"), "10");
        addLayer(screw, "10", "2", "20", "2024-02-01 08:00:00");
    }
    // Takes whatever the child has written and not yet been read, so a test that has already read
    // part of the output must collect the rest itself.
    QList<ChildReport> finish(QProcess &child)
    {
        EXPECT_TRUE(child.waitForFinished(30000));
        return childReports(child.readAllStandardOutput());
    }
    ChildTask task(int first, int count, int lockWaitMs) const
    {
        return {path, first, count, lockWaitMs, false, journal};
    }
    long screw = 0;
};

TEST_P(PostingTwoProcesses, SecondWaitsForTheLockAndThenPosts)
{
    // This process holds the writer lock while the child starts. The child may wait 10 seconds, so
    // the 800 ms pause leaves it ample time to post after the commit.
    db->beginTrans();
    ASSERT_TRUE(LockSysRecord(*db, ui));
    QProcess child;
    startChild(child, task(5001, 1, 10000));
    ASSERT_TRUE(child.waitForStarted());
    QThread::msleep(800);
    EXPECT_EQ(child.state(), QProcess::Running);
    db->commitTrans();
    const QList<ChildReport> reports = finish(child);
    ASSERT_EQ(reports.size(), 1) << child.readAllStandardError().toStdString();
    EXPECT_EQ(reports[0].result, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT 入库单号, 数量 FROM 入库记录表")), QStringLiteral("5001|1"));
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

TEST_P(PostingTwoProcesses, LockHeldPastTheBoundGivesTheSharingConflict)
{
    const QStringList before = dump();
    const QString partners = value(QStringLiteral("SELECT COUNT(*) FROM 客户信息表"));
    db->beginTrans();
    ASSERT_TRUE(LockSysRecord(*db, ui));
    QProcess child;
    startChild(child, task(5001, 1, 300));
    // The child is awaited before the commit, so the lock cannot come free within its 300 ms.
    const QList<ChildReport> reports = finish(child);
    db->commitTrans();
    ASSERT_EQ(reports.size(), 1) << child.readAllStandardError().toStdString();
    EXPECT_EQ(reports[0].result, 12);
    EXPECT_EQ(reports[0].message, QStringLiteral("对不起,发生共享冲突!请稍候再试!"));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")), partners);
}

TEST_P(PostingTwoProcesses, PostingsAtOnceAreNeitherLostNorDoubled)
{
    // The child posts 2000 to 2039 and this process 1000 to 1039, so the numbers never meet and
    // all 80 must be distinct.
    constexpr int kLines = 40;
    QProcess child;
    startChild(child, task(2000, kLines, 10000));
    ASSERT_TRUE(child.waitForStarted());
    // Start once the child is posting, so the two run at the same time.
    QByteArray output;
    // Also ends when the child stops without a report, so a failed start cannot hang the test. The
    // output is gathered because a report may arrive in pieces.
    while (childReports(output).isEmpty() && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    for (int i = 0; i < kLines; ++i)
        ASSERT_EQ(post(0, childLine(1000 + i, false)), 0) << ui.lastMessage().toStdString();
    EXPECT_TRUE(child.waitForFinished(30000));
    output += child.readAllStandardOutput();
    const QList<ChildReport> reports = childReports(output);
    ASSERT_EQ(reports.size(), kLines);
    for (const ChildReport &r : reports)
        EXPECT_EQ(r.result, 0) << r.message.toStdString();
    // Expects 80|80: a lost line would lower both counts, a doubled one would raise only the
    // first.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT 入库单号) FROM 入库记录表")),
              QStringLiteral("%1|%1").arg(2 * kLines));
    // Each line brings in 1, so the 10 at the start become 90.
    EXPECT_EQ(positions(screw), QStringList{QStringLiteral("一号库|%1").arg(10 + 2 * kLines)});
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Journals, PostingTwoProcesses,
                         ::testing::Values(JournalMode::Rollback, JournalMode::WriteAhead),
                         [](const ::testing::TestParamInfo<JournalMode> &info) {
                             // The journal's name becomes the suffix of the test name, so a
                             // failure shows which journal it happened under.
                             return journalName(info.param).toStdString();
                         });

} // namespace
} // namespace kv::test

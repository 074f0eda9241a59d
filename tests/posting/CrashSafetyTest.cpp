// A posting process killed at random moments: every reopened account set passes the integrity
// check and the invariants, and every posting the process reported committed is there.
#include "DispatcherFixture.h"
#include "PostingChild.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

namespace kv::test {
namespace {

// Killed under the rollback journal (network folders) and under write-ahead logging.
class PostingCrashSafety : public DispatcherFixture, public ::testing::WithParamInterface<JournalMode>
{
protected:
    void SetUp() override
    {
        journal = GetParam();
        DispatcherFixture::SetUp();
        ASSERT_EQ(db->journalMode(), journal);
        const long screw = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"), false, money("20"));
        addStock(screw, QStringLiteral("一号库"), "10");
        addLayer(screw, "10", "2", "20", "2024-02-01 08:00:00");
        // The child alone works on the file until it is killed.
        views.reset();
        ctx.reset();
        db.reset();
    }
};

TEST_P(PostingCrashSafety, KilledPostingLeavesASoundFileWithEveryCommittedLine)
{
    constexpr int kRounds = 4;
    QRandomGenerator random(20241214);
    int committed = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        startChild(child, {path, 100000 * (round + 1), 0, 10000, true, journal});
        ASSERT_TRUE(child.waitForStarted());
        // Let it reach its loop, then kill it somewhere inside a posting.
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        while (childReports(output).isEmpty() && waited.elapsed() < 10000) {
            child.waitForReadyRead(100);
            output += child.readAllStandardOutput();
        }
        QThread::msleep(50 + random.bounded(300));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        output += child.readAllStandardOutput();

        OpenOptions options;
        options.password = kTestPassword;
        options.journal = journal;
        db = Database::open(path, options);
        QString report;
        EXPECT_TRUE(db->integrityCheck(&report)) << report.toStdString();
        EXPECT_TRUE(invariantBreaks().isEmpty()) << invariantBreaks().join(QLatin1Char('\n')).toStdString();
        const QList<ChildReport> reports = childReports(output);
        EXPECT_FALSE(reports.isEmpty());
        for (const ChildReport &r : reports) {
            ASSERT_EQ(r.result, 0) << r.message.toStdString();
            const bool out = r.number % 2 == 1;
            const QString sql = out ? QStringLiteral("SELECT COUNT(*) FROM 出库记录表 WHERE 出库单号=?")
                                    : QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 入库单号=?");
            EXPECT_EQ(db->scalar(sql, {r.number}).toInt(), 1) << r.number;
            ++committed;
        }
        db.reset();
    }
    EXPECT_GT(committed, 0);
    std::printf("[ figures  ] %s: %d kills, %d committed lines found whole\n",
                journalName(journal).toUtf8().constData(), kRounds, committed);
}

INSTANTIATE_TEST_SUITE_P(Journals, PostingCrashSafety,
                         ::testing::Values(JournalMode::Rollback, JournalMode::WriteAhead),
                         [](const ::testing::TestParamInfo<JournalMode> &info) {
                             return journalName(info.param).toStdString();
                         });

} // namespace
} // namespace kv::test

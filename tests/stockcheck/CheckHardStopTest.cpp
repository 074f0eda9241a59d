// A workstation switched off while it ends a kept stock check and posts its gains line by line: the
// test program started again as a child, killed with SIGKILL after a chosen number of posted lines.
// At the next start every check line is either posted and marked or neither, the stock, layers and
// goods totals of each goods item agree with that by hand, and posting the open lines again posts
// each remaining one exactly once.
#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "platform/Recordset.h"
#include "posting/PostingFixture.h"
#include "stockcheck/MergeItems.h"
#include "stockcheck/StockCheck.h"
#include "support/KilledChild.h"
#include "posting/PostingChild.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

namespace kv::test {
namespace {

const char *const kFileVariable = "KV_CHECK_HARDSTOP_FILE";
constexpr int kLines = 120;

OpenOptions accountSetOptions()
{
    OpenOptions options;
    options.password = kTestPassword;
    return options;
}

// The child: ends the running check, kept, with automatic posting of gains, reporting "@@ <n>" after
// each line it has posted. It is killed before it ends.
TEST(CheckHardStopChild, Run)
{
    const QString file = qEnvironmentVariable(kFileVariable);
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the child of CheckHardStop";
    std::unique_ptr<Database> db = Database::open(file, accountSetOptions());
    WorkingSettings settings;
    PostingState state;
    ScriptedUserService ui;
    LoadAccountSettings(*db, ui, settings);
    settings.AutoUpdate = {true, true};
    ui.answerInput(QStringLiteral("9001"));
    PostingContext ctx{*db, settings, state, ui, [] { return QDateTime(QDate(2024, 3, 2), QTime(10, 0)); }};
    int posted = 0;
    DifferenceRunHooks hooks;
    hooks.handler = QStringLiteral("张三");
    hooks.processEvents = [&posted] {
        std::printf("@@ %d\n", ++posted);
        std::fflush(stdout);
    };
    std::printf("@@ 0\n");
    std::fflush(stdout);
    EndStockCheck(ctx, true, hooks);
    std::printf("@@ end\n");
    std::fflush(stdout);
}

class CheckHardStop : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        // Each of kLines goods items: 5 in 一 at 2.00 (worth 10), counted as 7, a gain of 2.
        for (int i = 1; i <= kLines; ++i) {
            const long g = addGoods(QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("零件%1").arg(i),
                                    false, money("10"));
            db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=2 WHERE ID=?"), {qlonglong(g)});
            addStock(g, QStringLiteral("一"), "5");
            addLayer(g, "5", "2", "10", "2024-01-01 08:00:00");
        }
        LoadAccountSettings(*db, ui, settings);
        ASSERT_TRUE(StartStockCheck(*ctx)) << ui.lastMessage().toStdString();
        checkId = settings.CheckID;
        db->exec(QStringLiteral("UPDATE 盘库记录表 SET 实际数量=7 WHERE Date_ID=?"), {checkId});
        ctx.reset();
        db.reset();
    }

    // Starts the child and kills it once it has reported `after` posted lines (-1: as soon as it runs).
    void killChildAfter(int after)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kFileVariable), path);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=CheckHardStopChild.Run"), QStringLiteral("--gtest_brief=1")});
        ASSERT_TRUE(child.waitForStarted());
        const QByteArray wanted = "@@ " + QByteArray::number(std::max(after, 0)) + '\n';
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        while (!output.contains(wanted) && !output.contains("@@ end") && waited.elapsed() < 60000) {
            child.waitForReadyRead(50);
            output += child.readAllStandardOutput();
        }
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_FALSE(output.contains("@@ end")) << "the child ended its run before it was stopped";
    }

    void reopen()
    {
        db = Database::open(path, accountSetOptions());
        ctx = std::make_unique<PostingContext>(PostingContext{*db, settings, state, ui, [this] { return clock; }});
        LoadAccountSettings(*db, ui, settings);
    }

    // Each line posted and marked, or neither, with its goods item's figures to match; the number of
    // lines found posted.
    int checkEveryLineWholeOrUntouched()
    {
        int posted = 0;
        QSqlQuery lines = db->exec(QStringLiteral("SELECT ID, Goods_ID, 处理完毕, 盈亏金额 FROM 盘库记录表 WHERE Date_ID=? ORDER BY ID"),
                                   {checkId});
        while (lines.next()) {
            const qlonglong line = lines.value(0).toLongLong();
            const qlonglong goodsId = lines.value(1).toLongLong();
            const bool marked = lines.value(2).toInt() != 0;
            SCOPED_TRACE(line);
            const QString records = value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表 WHERE RalRecs_ID=?"), {line});
            const QString stock = value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表 WHERE ID=?"), {goodsId});
            const QString layered = rows(QStringLiteral("SELECT SUM(数量), SUM(总额) FROM 库存序列表 WHERE ID=?"), {goodsId}).join(QLatin1Char(';'));
            const QString total = value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE ID=?"), {goodsId});
            if (marked) {
                ++posted;
                EXPECT_EQ(records, QStringLiteral("1"));
                EXPECT_EQ(Currency::fromVariant(lines.value(3)), money("4"));
                EXPECT_EQ(stock, QStringLiteral("7"));
                EXPECT_EQ(layered, QStringLiteral("7|14"));
                EXPECT_EQ(total, QStringLiteral("14"));
            } else {
                EXPECT_EQ(records, QStringLiteral("0"));
                EXPECT_EQ(stock, QStringLiteral("5"));
                EXPECT_EQ(layered, QStringLiteral("5|10"));
                EXPECT_EQ(total, QStringLiteral("10"));
            }
        }
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QString::number(posted));
        return posted;
    }

    qlonglong checkId = 0;
};

TEST_F(CheckHardStop, KilledWhilePostingGainsLeavesEachLineWholeAndTheRestPostOnceAtTheNextStart)
{
    QRandomGenerator random(20261218);
    const int after = 3 + int(random.bounded(kLines / 2));
    killChildAfter(after);

    reopen();
    QString report;
    EXPECT_TRUE(db->integrityCheck(&report)) << report.toStdString();
    // The check was ended and kept before the first line was posted.
    EXPECT_EQ(GetSysValue(QStringLiteral("CheckMode"), QString(), *db, ui), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT State FROM 盘库索引表 WHERE ID=?"), {checkId}), QStringLiteral("1"));
    const int posted = checkEveryLineWholeOrUntouched();
    EXPECT_GE(posted, after);
    EXPECT_LT(posted, kLines);
    EXPECT_EQ(GetSysValue(QStringLiteral("LastCode3"), QString(), *db, ui), QStringLiteral("9001"));

    // The user posts the gains left open, under a number of their own.
    ui.answerInput(QStringLiteral("9002"));
    const DifferenceRun run = PostOpenDifferences(*ctx, 1, {});
    EXPECT_EQ(run.posted, kLines - posted) << ui.lastMessage().toStdString();
    EXPECT_EQ(run.failed, 0);
    EXPECT_EQ(checkEveryLineWholeOrUntouched(), kLines);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表 WHERE 处理单号='9001'")), QString::number(posted));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表 WHERE 处理单号='9002'")), QString::number(kLines - posted));
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表")), QString::number(7 * kLines));
    EXPECT_EQ(GetSysValue(QStringLiteral("LastCode3"), QString(), *db, ui), QStringLiteral("9002"));
    // A second run finds nothing left to post.
    ui.clear();
    EXPECT_FALSE(PostOpenDifferences(*ctx, 1, {}).asked);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")), QString::number(kLines));
}


// A merge of a duplicate goods item killed at a random moment, under either journal: at the next start
// the duplicate is either there with everything of its own or merged whole into the target, and the
// merge run again ends it.
const char *const kMergeFileVariable = "KV_MERGE_HARDSTOP_FILE";
const char *const kMergeJournalVariable = "KV_MERGE_HARDSTOP_JOURNAL";
constexpr int kDuplicateRows = 20000;

TEST(MergeHardStopChild, Run)
{
    const QString file = qEnvironmentVariable(kMergeFileVariable);
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the child of MergeHardStop";
    OpenOptions options = accountSetOptions();
    options.journal = journalOfName(qEnvironmentVariable(kMergeJournalVariable));
    std::unique_ptr<Database> db = Database::open(file, options);
    ScriptedUserService ui;
    const qint64 target = db->scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码='A01'")).toLongLong();
    const qint64 duplicate = db->scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码='B01'")).toLongLong();
    std::printf("@@ 0\n");
    std::fflush(stdout);
    const MergeOutcome out = MergeItems(*db, ui, MergeKind::Goods, target, {duplicate});
    std::printf("@@ end %d %s\n", int(out.result), qPrintable(out.error));
    std::fflush(stdout);
}

class MergeHardStop : public PostingFixture, public ::testing::WithParamInterface<JournalMode>
{
protected:
    void SetUp() override
    {
        journal = GetParam();
        PostingFixture::SetUp();
        ASSERT_EQ(db->journalMode(), journal);
        // A01: 5 in 一 at 2.00. B01, the same goods registered twice: one unit at each of
        // kDuplicateRows locations, each from a layer of one unit at 3.00.
        target = addGoods(QStringLiteral("A01"), QStringLiteral("螺栓"), false, money("10"));
        addStock(target, QStringLiteral("一"), "5");
        addLayer(target, "5", "2", "10", "2024-01-01 08:00:00");
        duplicate = addGoods(QStringLiteral("B01"), QStringLiteral("螺栓"), false, money("12000"), 0, QStringLiteral("五金"),
                             QStringLiteral("M2"));
        Transaction t(*db);
        for (int i = 1; i <= kDuplicateRows; ++i) {
            addStock(duplicate, QStringLiteral("位%1").arg(i), "1");
            addLayer(duplicate, "1", "3", "3", "2024-01-02 08:00:00");
        }
        t.commit();
        ctx.reset();
        db.reset();
    }
    qint64 target = 0, duplicate = 0;
};

TEST_P(MergeHardStop, KilledMergeLeavesTheDuplicateWholeOrMergedWhole)
{
    QRandomGenerator random(20261219);
    int merged = 0, untouched = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(runAndKill(QStringLiteral("MergeHardStopChild.Run"),
                               {{QString::fromLatin1(kMergeFileVariable), path},
                                {QString::fromLatin1(kMergeJournalVariable), journalName(journal)}},
                               int(random.bounded(250)), "@@ 0"));

        OpenOptions options = accountSetOptions();
        options.journal = journal;
        db = Database::open(path, options);
        QString report;
        EXPECT_TRUE(db->integrityCheck(&report)) << report.toStdString();
        const bool gone = value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE ID=?"), {duplicate}) == QLatin1String("0");
        if (gone) {
            ++merged;
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 当前库存表 WHERE ID=?"), {duplicate}), QStringLiteral("0"));
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 库存序列表 WHERE ID=?"), {duplicate}), QStringLiteral("0"));
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 当前库存表 WHERE ID=?"), {target}),
                      QString::number(kDuplicateRows + 1));
            EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表 WHERE ID=?"), {target}),
                      QString::number(kDuplicateRows + 5));
            // 10 + 3 × kDuplicateRows over 5 + kDuplicateRows units.
            EXPECT_EQ(value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE ID=?"), {target}),
                      QString::number(10 + 3 * kDuplicateRows));
            EXPECT_EQ(Currency::fromVariant(db->scalar(QStringLiteral("SELECT 平均单价 FROM 货品信息表 WHERE ID=?"), {target})),
                      Currency::fromDouble(double(10 + 3 * kDuplicateRows) / double(5 + kDuplicateRows)));
            db.reset();
            break;   // nothing is left to merge
        }
        ++untouched;
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 当前库存表 WHERE ID=?"), {duplicate}), QString::number(kDuplicateRows));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 库存序列表 WHERE ID=?"), {duplicate}), QString::number(kDuplicateRows));
        EXPECT_EQ(rows(QStringLiteral("SELECT 货位, 数量 FROM 当前库存表 WHERE ID=?"), {target}), QStringList{QStringLiteral("一|5")});
        EXPECT_EQ(value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE ID=?"), {target}), QStringLiteral("10"));
        EXPECT_EQ(value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE ID=?"), {duplicate}), QStringLiteral("12000"));
        db.reset();
    }
    // Whatever the kills left, the merge run once more at the next start ends it whole, with no lock
    // or half-done state in the way.
    OpenOptions options = accountSetOptions();
    options.journal = journal;
    db = Database::open(path, options);
    if (merged == 0) {
        const MergeOutcome out = MergeItems(*db, ui, MergeKind::Goods, target, {duplicate});
        ASSERT_EQ(out.result, MergeOutcome::Merged) << out.error.toStdString();
    }
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE ID=?"), {duplicate}), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表 WHERE ID=?"), {target}), QString::number(kDuplicateRows + 5));
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 库存序列表 WHERE ID=?"), {target}), QString::number(kDuplicateRows + 5));
    EXPECT_EQ(value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE ID=?"), {target}), QString::number(10 + 3 * kDuplicateRows));
    std::printf("[ figures  ] %s: %d kills left the duplicate whole, %d after the merge\n",
                journalName(journal).toUtf8().constData(), untouched, merged);
}

INSTANTIATE_TEST_SUITE_P(Journals, MergeHardStop, ::testing::Values(JournalMode::Rollback, JournalMode::WriteAhead),
                         [](const ::testing::TestParamInfo<JournalMode> &info) {
                             return journalName(info.param).toStdString();
                         });


// A new check killed while it copies a large stock, at random moments: at the next start there is
// either no new check and none runs, or the whole check with a line for every stock row and it runs;
// a check started again then runs with all its lines.
const char *const kStartFileVariable = "KV_START_HARDSTOP_FILE";
constexpr int kStockRows = 20000;

TEST(CheckStartHardStopChild, Run)
{
    const QString file = qEnvironmentVariable(kStartFileVariable);
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the child of CheckStartHardStop";
    std::unique_ptr<Database> db = Database::open(file, accountSetOptions());
    WorkingSettings settings;
    PostingState state;
    ScriptedUserService ui;
    LoadAccountSettings(*db, ui, settings);
    PostingContext ctx{*db, settings, state, ui, [] { return QDateTime(QDate(2024, 3, 2), QTime(10, 0)); }};
    std::printf("@@ 0\n");
    std::fflush(stdout);
    const bool started = StartStockCheck(ctx);
    std::printf("@@ end %d\n", started ? 1 : 0);
    std::fflush(stdout);
}

class CheckStartHardStop : public PostingFixture
{
protected:
    void reopenQuietly()
    {
        ctx.reset();
        db = Database::open(path, accountSetOptions());
        LoadAccountSettings(*db, ui, settings);
        ctx = std::make_unique<PostingContext>(PostingContext{*db, settings, state, ui, [this] { return clock; }});
    }
    void SetUp() override
    {
        PostingFixture::SetUp();
        const long g = addGoods(QStringLiteral("A01"), QStringLiteral("螺栓"));
        Transaction t(*db);
        for (int i = 1; i <= kStockRows; ++i)
            addStock(g, QStringLiteral("位%1").arg(i), "2");
        t.commit();
        ctx.reset();
        db.reset();
    }
};

TEST_F(CheckStartHardStop, KilledWhileCopyingTheStockLeavesNoCheckOrAWholeOne)
{
    QRandomGenerator random(20261220);
    int whole = 0, none = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(runAndKill(QStringLiteral("CheckStartHardStopChild.Run"),
                               {{QString::fromLatin1(kStartFileVariable), path}},
                               int(random.bounded(150)), "@@ 0"));

        reopenQuietly();
        QString report;
        EXPECT_TRUE(db->integrityCheck(&report)) << report.toStdString();
        const int checks = value(QStringLiteral("SELECT COUNT(*) FROM 盘库索引表")).toInt();
        const QString mode = GetSysValue(QStringLiteral("CheckMode"), QStringLiteral("0"), *db, ui);
        if (checks == 0) {
            ++none;
            EXPECT_EQ(mode, QStringLiteral("0"));
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表")), QStringLiteral("0"));
            db.reset();
            continue;
        }
        ++whole;
        ASSERT_EQ(checks, 1);
        EXPECT_EQ(mode, QStringLiteral("6"));
        const QString id = value(QStringLiteral("SELECT ID FROM 盘库索引表"));
        EXPECT_EQ(GetSysValue(QStringLiteral("CheckID"), QString(), *db, ui), id);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表 WHERE Date_ID=?"), {id}), QString::number(kStockRows));
        EXPECT_EQ(value(QStringLiteral("SELECT SUM(登记数量) FROM 盘库登记表")), QString::number(2 * kStockRows));
        db.reset();
        break;   // a check runs: another may not start
    }
    if (whole == 0) {
        // Nothing was left behind: the check starts as if the first try had never been.
        reopenQuietly();
        ASSERT_TRUE(StartStockCheck(*ctx)) << ui.lastMessage().toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表")), QString::number(kStockRows));
        EXPECT_EQ(value(QStringLiteral("SELECT SUM(登记数量) FROM 盘库登记表")), QString::number(2 * kStockRows));
        db.reset();
    }
    std::printf("[ figures  ] %d kills left no check, %d a whole one\n", none, whole);
}

} // namespace
} // namespace kv::test

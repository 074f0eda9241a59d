// A plan's analysis stopped hard in the middle: a second process analyses one plan over and over,
// against the stock, the movement of January and the movement from its sixth day in turn, and is killed at random moments.
// Every reopened set passes the integrity check and holds the detail of one whole analysis, the last
// one reported or the one after it, with every figure as worked out by hand.
#include "planning/Plans.h"
#include "support/KilledChild.h"
#include "support/TempAccountSet.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <cstdio>

namespace kv::test {
namespace {

constexpr int kFillers = 400;   // plain goods besides A, B and the kit, each planned once with 2 in stock

QString journalName(JournalMode mode) { return mode == JournalMode::WriteAhead ? QStringLiteral("wal") : QStringLiteral("rollback"); }
JournalMode journalOfName(const QString &name) { return name == u"wal" ? JournalMode::WriteAhead : JournalMode::Rollback; }

const QDateTime kJanuaryStart(QDate(2026, 1, 1), QTime(0, 0));
const QDateTime kJanuaryEnd(QDate(2026, 1, 31), QTime(23, 59, 59));
const QDateTime kFromTheSixth(QDate(2026, 1, 6), QTime(0, 0));

// The run n is of kind 1 (stock), 2 (January) or 3 (from the sixth of January), in turn.
int kindOfRun(int n) { return (n - 1) % 3 + 1; }

TEST(PlanningKilledAnalysisChild, Run)
{
    const QByteArray file = qgetenv("KV_PLANNING_CHILD_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "started only as the second process of a test of an analysis stopped hard";
    OpenOptions options;
    options.password = kTestPassword;
    options.journal = journalOfName(qEnvironmentVariable("KV_PLANNING_CHILD_JOURNAL"));
    std::unique_ptr<Database> db = Database::open(QString::fromUtf8(file), options);
    const qint32 plan = qEnvironmentVariableIntValue("KV_PLANNING_CHILD_PLAN");
    for (int n = 1;; ++n) {
        switch (kindOfRun(n)) {
        case 1: AnalyseOnStock(*db, false, plan); break;
        case 2: AnalyseOnMovement(*db, false, plan, kJanuaryStart, kJanuaryEnd); break;
        default: AnalyseOnMovement(*db, false, plan, kFromTheSixth, kJanuaryEnd); break;
        }
        std::printf("@@ %d\n", n);
        std::fflush(stdout);
    }
}

class PlanningKilledAnalysis : public TempAccountSet, public ::testing::WithParamInterface<JournalMode>
{
protected:
    void SetUp() override
    {
        journal = GetParam();
        ASSERT_NO_FATAL_FAILURE(TempAccountSet::SetUp());
        Database &d = database();
        Transaction t(d);
        const auto goods = [&d](qint32 id, const QString &code, bool kit) {
            d.exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, Complex) VALUES (?, ?, '类', ?, '型', ?)"),
                   {id, code, QStringLiteral("名") + code, kit ? 1 : 0});
        };
        goods(1, QStringLiteral("A"), false);
        goods(2, QStringLiteral("B"), false);
        goods(3, QStringLiteral("K"), true);
        // K is one A and two B.
        d.exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (3, 1, 1, 0), (3, 2, 2, 0)"));
        d.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, 'L1', 6), (1, 'L2', 4), (2, 'L1', 4)"));
        // January: A in 7 and out 2, B in 1; A's December stock-in lies outside.
        d.exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 数量, 时间) VALUES (1, 7, '2026-01-05 09:00:00'), "
                              "(2, 1, '2026-01-07 10:00:00'), (1, 50, '2025-12-31 23:59:59')"));
        d.exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 数量, 时间) VALUES (1, 2, '2026-01-06 11:00:00')"));
        plan = CreatePlan(d, QStringLiteral("一月采购"));
        d.exec(QStringLiteral("INSERT INTO 计划项目表 (ID, GID, Amount) VALUES (?, 1, 5), (?, 3, 3)"), {plan, plan});
        for (int i = 0; i < kFillers; ++i) {
            const qint32 id = 100 + i;
            goods(id, QStringLiteral("F%1").arg(i), false);
            d.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, 'L1', 2)"), {id});
            d.exec(QStringLiteral("INSERT INTO 计划项目表 (ID, GID, Amount) VALUES (?, ?, 1)"), {plan, id});
        }
        t.commit();
        db.reset();   // the child alone works on the file until it is killed
    }

    // The detail the reopened set holds: needs A 5 + 3 = 8 and B 3 × 2 = 6, fillers 1 each; stock
    // A 6 + 4 = 10, B 4 and fillers 2 against the stock; A 7 - 2 = 5, B 1 and fillers 0 against
    // January's movement; A -2, B 1 and fillers 0 from the sixth. Returns the kind of run it
    // belongs to, 0 for none.
    int analysisFound(Database &d, int round)
    {
        SCOPED_TRACE(round);
        QString report;
        EXPECT_TRUE(d.integrityCheck(&report)) << report.toStdString();
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 计划差额表 WHERE ID = ?"), {plan}).toInt(), kFillers + 2);
        const auto figures = [&](qint32 goods) {
            QSqlQuery q = d.exec(QStringLiteral("SELECT Amount, Stock FROM 计划差额表 WHERE ID = ? AND GID = ?"), {plan, goods});
            return q.next() ? QStringLiteral("%1/%2").arg(q.value(0).toString(), q.value(1).toString()) : QStringLiteral("<none>");
        };
        const QString a = figures(1);
        const QString b = figures(2);
        const int kind = a == u"8/10" ? 1 : a == u"8/5" ? 2 : a == u"8/-2" ? 3 : 0;
        EXPECT_NE(kind, 0) << a.toStdString();
        EXPECT_EQ(b, kind == 1 ? QStringLiteral("6/4") : QStringLiteral("6/1"));
        EXPECT_EQ(figures(3), QStringLiteral("<none>")) << "the kit is planned as its parts";
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 计划差额表 WHERE ID = ? AND GID >= 100 AND Amount = 1 AND Stock = ?"),
                           {plan, kind == 1 ? 2 : 0})
                      .toInt(),
                  kFillers);
        return kind;
    }

    qint32 plan = 0;
};

TEST_P(PlanningKilledAnalysis, AnAnalysisKilledMidwayLeavesOneWholeDetail)
{
    constexpr int kRounds = 5;
    QRandomGenerator random(20261218);
    int runs = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto lines = runAndKill(QStringLiteral("PlanningKilledAnalysisChild.Run"),
                                      {{QStringLiteral("KV_PLANNING_CHILD_FILE"), path},
                                       {QStringLiteral("KV_PLANNING_CHILD_JOURNAL"), journalName(journal)},
                                       {QStringLiteral("KV_PLANNING_CHILD_PLAN"), QString::number(plan)}},
                                      int(random.bounded(300)));
        ASSERT_TRUE(lines);
        int last = 0;
        for (const QByteArray &line : *lines) {
            last = line.mid(3).toInt();
            ++runs;
        }

        OpenOptions options;
        options.password = kTestPassword;
        options.journal = journal;
        std::unique_ptr<Database> reopened = Database::open(path, options);
        const int kind = analysisFound(*reopened, round);
        // The last run reported, or the next one when it was committed before the kill.
        EXPECT_TRUE(kind == kindOfRun(last) || kind == kindOfRun(last + 1)) << "found " << kind << " after run " << last;
    }
    EXPECT_GT(runs, 0);
    std::printf("[ figures  ] %s: %d kills, %d analyses\n", journalName(journal).toUtf8().constData(), kRounds, runs);
}

INSTANTIATE_TEST_SUITE_P(Journals, PlanningKilledAnalysis,
                         ::testing::Values(JournalMode::Rollback, JournalMode::WriteAhead),
                         [](const ::testing::TestParamInfo<JournalMode> &info) {
                             return journalName(info.param).toStdString();
                         });

} // namespace
} // namespace kv::test

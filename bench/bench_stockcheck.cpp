// Speed of posting the differences of a stock check: 5,000 counted lines, half gains and half
// losses, each posted in its own transaction under the writer lock with its check line marked, as
// a ratio to the bare one-row durable commit measured on the same disk in the same run (goal: at
// least 0.5). The resident memory is sampled after the first 500 lines and at the end: it should
// not grow with the lines. Under the rollback journal (0) and write-ahead logging (1).
#include "BenchMain.h"
#include "CommitFloor.h"
#include "ResidentMemory.h"
#include "core/NewAccountSet.h"
#include "core/WorkingSettings.h"
#include "platform/Database.h"
#include "platform/ScriptedUserService.h"
#include "posting/PostingState.h"
#include "stockcheck/StockCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kv;
using kv::bench::Floor;
using kv::bench::residentKb;

namespace {

constexpr int kLines = 5000;

struct CheckBench
{
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    WorkingSettings settings;
    PostingState state;
    ScriptedUserService ui;
    std::unique_ptr<PostingContext> ctx;

    explicit CheckBench(JournalMode journal)
    {
        OpenOptions options;
        options.journal = journal;
        db = CreateAccountSet(dir.filePath(QStringLiteral("storage.dat")), QStringLiteral("MORDWIX"), options);
        ctx = std::make_unique<PostingContext>(PostingContext{*db, settings, state, ui, {}});
        db->beginTrans();
        for (int g = 1; g <= kLines; ++g) {
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 库存总额, 平均单价) "
                                    "VALUES (?, ?, '五金', ?, 'M1', '个', 25, 2.5)"),
                     {g, QStringLiteral("G%1").arg(g), QStringLiteral("零件%1").arg(g)});
            db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '一号库', 10)"), {g});
            db->exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) "
                                    "VALUES (?, 10, 2.5, 25, '2024-01-01 08:00:00')"),
                     {g});
        }
        db->commitTrans();
        if (!StartStockCheck(*ctx))
            return;
        // Odd goods counted one more than booked, even goods one less.
        db->exec(QStringLiteral("UPDATE 盘库记录表 SET 实际数量 = 登记数量 + CASE WHEN Goods_ID % 2 = 1 THEN 1 ELSE -1 END "
                                "WHERE Date_ID=?"),
                 {settings.CheckID});
    }
};

void postDifferences(benchmark::State &st, JournalMode journal)
{
    for (auto _ : st) {
        st.PauseTiming();
        CheckBench bench(journal);
        Floor floor(bench.dir.path(), journal);
        bench.ui.answerInput(QStringLiteral("9001"));
        bench.ui.answerInput(QStringLiteral("9002"));
        qint64 floorNanos = 0;
        long early = 0;
        int lines = 0;
        DifferenceRunHooks hooks;
        hooks.handler = QStringLiteral("张三");
        hooks.processEvents = [&] {
            ++lines;
            if (lines == 500)
                early = residentKb();
            if (lines % 50 == 0) {
                const qint64 before = floor.nanos;
                floor.burst(5);
                floorNanos += floor.nanos - before;
            }
        };
        st.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        const DifferenceRun gains = PostOpenDifferences(*bench.ctx, 1, hooks);
        const DifferenceRun losses = PostOpenDifferences(*bench.ctx, -1, hooks);
        const qint64 nanos = timer.nsecsElapsed() - floorNanos;

        st.PauseTiming();
        if (gains.posted + losses.posted != kLines) {
            st.SkipWithError("not every line posted");
            break;
        }
        const double linesPerSecond = kLines / (nanos / 1e9);
        st.counters["lines_per_s"] = linesPerSecond;
        st.counters["floor_commits_per_s"] = floor.perSecond();
        st.counters["ratio_to_floor"] = linesPerSecond / floor.perSecond();
        st.counters["rss_growth_kb_after_500"] = double(residentKb() - early);
        st.ResumeTiming();
    }
}

void BM_PostCheckDifferences(benchmark::State &st)
{
    postDifferences(st, st.range(0) ? JournalMode::WriteAhead : JournalMode::Rollback);
}
BENCHMARK(BM_PostCheckDifferences)->Arg(0)->Arg(1)->ArgName("journal")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks(argc, argv);
}

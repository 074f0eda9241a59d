// The query result window over large results, run offscreen: the window opens its first screen over
// 1,000,000 rows as fast as over 1,000 (the grid reads rows lazily), and the column statistics of one
// column over 1,000,000 rows cost at most 1.5 times the bare SQL aggregate of the same figures.
//
// Each goods row carries a code, a category, a name and a price; the query is the goods list as a user
// would type it. Counters: rows (of the result); for the statistics the times and ratio (window over
// the bare aggregate of the same figures; goal at most 1.5) and ratio_plain (over SQLite's plain
// aggregate of the column).
#include "BenchMain.h"
#include "core/NewAccountSet.h"
#include "platform/Database.h"
#include "platform/ScriptedUserService.h"
#include "platform/ui/DataGrid.h"
#include "query/frmDataGrid.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace kv;

namespace {

const QString kQuery = QStringLiteral("SELECT 货品编码, 类别, 名称, 入库单价 FROM 货品信息表 ORDER BY 货品编码;");

struct Set
{
    ScriptedUserService ui;
    std::unique_ptr<Workspace> ws;
};

// One account set per row count, built once for the whole run.
std::map<int, std::unique_ptr<Set>> sets;

Workspace &accountSet(int rows)
{
    static QTemporaryDir dir;
    auto &set = sets[rows];
    if (!set) {
        set = std::make_unique<Set>();
        set->ws = std::make_unique<Workspace>(set->ui);
        set->ws->core.CurrentDB.replace(
            CreateAccountSet(dir.filePath(QStringLiteral("query%1.dat").arg(rows)), QStringLiteral("bench")));
        Database &db = set->ws->core.CurrentDB.get();
        db.beginTrans();
        db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价) "
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "SELECT printf('G%07d', i), '类别' || (i % 50), '名称' || (i % 5000), '个', "
                               "(i % 997) / 4.0 FROM n"),
                {rows});
        db.commitTrans();
    }
    return *set->ws;
}

void BM_ResultWindowFirstScreen(benchmark::State &state)
{
    Workspace &ws = accountSet(int(state.range(0)));
    for (auto _ : state) {
        auto window = PrepareQueryWindow(ws, kQuery, QString(), true, false);
        if (!window) {
            state.SkipWithError("the result window did not open");
            return;
        }
        window->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window->grid()->model()->index(0, 0).data());
    }
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_ResultWindowFirstScreen)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The statistics button of the result window against the bare SQL aggregates run on the connection:
// the same exact figures (count, distinct, minimum, maximum and the sum in whole ten-thousandths) over
// the table, and the plain aggregate of SQLite's own functions (floating sum, no Null handling).
void BM_ColumnStatistics(benchmark::State &state)
{
    Workspace &ws = accountSet(1000000);
    Database &db = ws.core.CurrentDB.get();
    auto window = PrepareQueryWindow(ws, kQuery, QString(), true, false);
    window->show();
    window->grid()->setCurrentIndex(window->grid()->model()->index(0, 3));   // 入库单价
    auto *statistics = window->findChild<QPushButton *>(QStringLiteral("cmdTotal"));
    double windowMs = 0, sameMs = 0, plainMs = 0;
    const auto timed = [](auto &&work) {
        QElapsedTimer clock;
        clock.start();
        work();
        return clock.nsecsElapsed() / 1e6;
    };
    for (auto _ : state) {
        windowMs += timed([&] { QTest::mouseClick(statistics, Qt::LeftButton); });
        sameMs += timed([&] {
            QSqlQuery bare = db.exec(QStringLiteral(
                "SELECT count(*), count(入库单价), count(DISTINCT 入库单价), min(入库单价), max(入库单价), "
                "sum(入库单价 = 0), sum(CAST(入库单价 * 10000 + (CASE WHEN 入库单价 < 0 THEN -0.5 ELSE 0.5 END) AS INTEGER)) "
                "FROM 货品信息表"));
            bare.next();
            benchmark::DoNotOptimize(bare.value(0));
        });
        plainMs += timed([&] {
            QSqlQuery bare = db.exec(QStringLiteral("SELECT count(*), count(DISTINCT 入库单价), min(入库单价), "
                                                    "max(入库单价), sum(入库单价) FROM 货品信息表"));
            bare.next();
            benchmark::DoNotOptimize(bare.value(0));
        });
    }
    const double n = double(state.iterations());
    state.counters["window_ms"] = windowMs / n;
    state.counters["same_figures_ms"] = sameMs / n;
    state.counters["plain_aggregate_ms"] = plainMs / n;
    state.counters["ratio"] = sameMs > 0 ? windowMs / sameMs : 0;
    state.counters["ratio_plain"] = plainMs > 0 ? windowMs / plainMs : 0;
}
BENCHMARK(BM_ColumnStatistics)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks<QApplication>(argc, argv, [] {
        sets.clear();
    }, true);
}

// Speed of the two main grids' statements on a large account set (100,000 goods, 1,000,000 stock-in
// rows over twenty months, one stock row per goods item), each reported as a ratio to the bare SELECT
// of the same rows from the base table in the same run. "page" reads what the grid shows first (its
// first 256 rows); "all" reads every row. "realistic" picks the filler (LargeAccountSet.h).
#include "BenchMain.h"
#include "LargeAccountSet.h"
#include "core/NewAccountSet.h"
#include "core/ViewSql.h"
#include "platform/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

constexpr int kPage = 256;

struct LargeAccountSet
{
    QTemporaryDir dir;
    std::unique_ptr<Database> db;

    explicit LargeAccountSet(bench::Filler filler)
    {
        db = CreateAccountSet(dir.filePath(QStringLiteral("bench.dat")), QStringLiteral("MORDWIX"));
        bench::FillLargeAccountSet(*db, filler);
    }
};

// One account set per filler, made when first asked for.
LargeAccountSet &accountSet(const benchmark::State &state)
{
    static std::unique_ptr<LargeAccountSet> sets[2];
    const int filler = int(state.range(1));
    if (!sets[filler])
        sets[filler] = std::make_unique<LargeAccountSet>(bench::Filler(filler));
    return *sets[filler];
}

// Reads up to `limit` rows (all when negative) and every value in them; returns the rows read.
int readRows(Database &db, const QString &sql, int limit)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    q.exec(sql);
    const int columns = q.record().count();
    int rows = 0;
    while ((limit < 0 || rows < limit) && q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}

// Times the view statement and the bare one alternately and reports both and their ratio.
void compare(benchmark::State &state, const QString &viewSql, const QString &bareSql)
{
    Database &db = *accountSet(state).db;
    const int limit = state.range(0) ? -1 : kPage;
    double viewSeconds = 0, bareSeconds = 0;
    int viewRows = 0, bareRows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        viewRows = readRows(db, viewSql, limit);
        viewSeconds += t.nsecsElapsed() / 1e9;
        state.PauseTiming();
        t.restart();
        bareRows = readRows(db, bareSql, limit);
        bareSeconds += t.nsecsElapsed() / 1e9;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["view_ms"] = viewSeconds / n * 1e3;
    state.counters["bare_ms"] = bareSeconds / n * 1e3;
    state.counters["ratio"] = bareSeconds > 0 ? viewSeconds / bareSeconds : 0;
    state.counters["rows"] = viewRows;
    if (viewRows != bareRows)
        state.SkipWithError("the view and the bare statement read different numbers of rows");
}

void BM_RecordViewMonth(benchmark::State &state)
{
    ViewDates dates{QDateTime(QDate(2004, 3, 1), QTime(0, 0)), {}};
    QString order;
    const QString sql = BuildDocumentViewSQL(*accountSet(state).db, 0, 1, dates, 0, 0, QStringLiteral("时间"), order, {},
                                             false, false);
    const QString bare = QStringLiteral("SELECT * FROM 入库记录表 WHERE 时间 >= '2004-03-01 00:00:00' AND "
                                        "时间 < '2004-04-01 00:00:00' ORDER BY 时间");
    compare(state, sql, bare);
}
BENCHMARK(BM_RecordViewMonth)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"all", "realistic"})->Unit(benchmark::kMillisecond);

void BM_StockView(benchmark::State &state)
{
    QString order;
    const QString sql = BuildStockViewSQL(0, 0, 0, {}, order, {});
    compare(state, sql, QStringLiteral("SELECT * FROM 当前库存表"));
}
BENCHMARK(BM_StockView)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"all", "realistic"})->Unit(benchmark::kMillisecond);

void BM_StockViewByCategory(benchmark::State &state)
{
    QString order;
    const QString sql = BuildStockViewSQL(0, 1, 0, QStringLiteral("数量"), order, {});
    compare(state, sql,
            QStringLiteral("SELECT 货品信息表.类别, SUM(当前库存表.数量) FROM 当前库存表 INNER JOIN 货品信息表 "
                           "ON 货品信息表.ID = 当前库存表.ID GROUP BY 货品信息表.类别"));
}
BENCHMARK(BM_StockViewByCategory)->ArgsProduct({{1}, {0, 1}})->ArgNames({"all", "realistic"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks(argc, argv);
}

// The main window's two views on a large account set (100,000 goods, 1,000,000 stock-in rows over
// twenty months, one stock row per goods item): the record view of one month and the stock view, each
// opened by the view loader from an event loop as the window does (column set, statement, lazily
// read first page; the totals from SQL aggregates, counted after the first screen when the view is
// longer than one) and then scrolled to the end. Every figure is reported beside the bare SELECT of
// the same rows in the same run, as a ratio: to the first screen (ratio) or to the end, and until the
// totals panel is written too (ratio_complete). Goal: at most 1.5 times the bare SELECT, and under
// 0.1 s to the first screen. "realistic" picks the filler (LargeAccountSet.h); "year" shows the
// year 2004 (600,000 rows) instead of one month.
#include "BenchMain.h"
#include "LargeAccountSet.h"
#include "core/CurrentDB.h"
#include "core/NewAccountSet.h"
#include "core/WorkingSettings.h"
#include "mainwin/MainViewState.h"
#include "mainwin/MainViews.h"
#include "platform/Database.h"
#include "platform/ScriptedUserService.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QueryTableModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFileInfo>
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
    CurrentDB current;

    explicit LargeAccountSet(bench::Filler filler)
    {
        // KV_BENCH_FILE keeps the account set in that file (one per filler) and reuses it on the
        // next run, which spares the setup while the views are being profiled.
        QString kept = qEnvironmentVariable("KV_BENCH_FILE");
        if (!kept.isEmpty())
            kept += u'.' + QString::fromLatin1(bench::fillerName(filler));
        if (!kept.isEmpty() && QFileInfo::exists(kept)) {
            OpenOptions options;
            options.password = QStringLiteral("MORDWIX");
            current.replace(Database::open(kept, options));
            return;
        }
        std::unique_ptr<Database> db =
            CreateAccountSet(kept.isEmpty() ? dir.filePath(QStringLiteral("bench.dat")) : kept, QStringLiteral("MORDWIX"));
        bench::FillLargeAccountSet(*db, filler);
        current.replace(std::move(db));
    }
};

std::unique_ptr<LargeAccountSet> sets[2];

// One account set per filler, made when first asked for.
LargeAccountSet &accountSet(int filler)
{
    if (!sets[filler])
        sets[filler] = std::make_unique<LargeAccountSet>(bench::Filler(filler));
    return *sets[filler];
}

// The window's side of the loaders, with the real data controls and no widgets.
class BenchHost : public MainViewHost
{
public:
    void setTimerEnabled(bool) override {}
    void setViewTitle(int, const QString &) override {}
    QList<ViewColumn> gridColumns(int index) const override { return columns[index]; }
    void setGridColumns(int index, const QList<ViewColumn> &c) override { columns[index] = c; }
    void clearGridColumns(int index) override { columns[index].clear(); }
    void setGridShown(int, bool) override {}
    void closeView(int index) override { data[index].close(); }
    void openView(int index, Database &db, const QString &sql, const QString &baseTable) override
    {
        data[index].open(db, sql, {}, baseTable);
    }
    void setReadByKeys(int index, bool on, const QString &keySql) override { data[index].setReadByKeys(on, keySql); }
    bool showsEveryKey(int index) const override { return data[index].model()->showsEveryKey(); }
    void setViewTally(int index, const QString &units) override { data[index].model()->setTallyUnits(units); }
    std::optional<std::pair<qint64, qint64>> viewTally(int index) const override
    {
        const auto tally = data[index].model()->tally();
        return tally ? std::optional(std::pair{tally->rows, tally->units}) : std::nullopt;
    }
    void requeryView(int index) override { data[index].requery(); }
    void setTotalsText(int index, const QString &text) override { totals[index] = text; }
    int focusedGrid() const override { return -1; }
    void privateControl(bool) override {}
    void reloadCurrentUser() override {}

    QList<ViewColumn> columns[2];
    DataSource data[2];
    QString totals[2];
};

// The two views of the main window over a large set, with the window's state and services but no
// widgets, both kinds chosen as the window's start does.
struct LoadedViews
{
    MainViewState view;
    WorkingSettings settings;
    ScriptedUserService ui;
    BenchHost host;
    MainViews views;

    LoadedViews(LargeAccountSet &set, bool year)
        : view(startState(year)), views(view, set.current, settings, ui, host)
    {
        views.LoadItem(0, 0, false);
        views.LoadItem(0, 1, false);
    }

    // A month (March 2004) or the year 2004, both views ordered by their first column.
    static MainViewState startState(bool year)
    {
        MainViewState state;
        state.TimeStep = year ? 0 : 1;
        state.ViewDates.start = QDateTime(QDate(2004, year ? 1 : 3, 1), QTime(0, 0));
        state.SortColumn = {0, 0};
        return state;
    }
};

// Reads up to `limit` rows (all when negative) and every value in them; returns the rows read.
int readBare(Database &db, const QString &sql, int limit)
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

// Loads one view through the loader (to its first screen, or scrolled to the end) and the bare
// SELECT of the same rows alternately; reports both and their ratio.
void compare(benchmark::State &state, int index, const QString &bareSql, bool year = false)
{
    LargeAccountSet &set = accountSet(int(state.range(1)));
    const bool toEnd = state.range(0) != 0;
    LoadedViews loaded(set, year);
    MainViewState &view = loaded.view;
    ScriptedUserService &ui = loaded.ui;
    BenchHost &host = loaded.host;
    MainViews &views = loaded.views;

    double viewSeconds = 0, completeSeconds = 0, bareSeconds = 0, sqlSeconds = 0, totalsSeconds = 0;
    int viewRows = 0, bareRows = 0;
    for (auto _ : state) {
        // The load runs from an event loop, as the window's commands do; counts that the loader
        // leaves for after the first screen run when the loop gets control again.
        host.totals[index].clear();
        QElapsedTimer t;
        double shown = 0, complete = 0;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            t.start();
            if (index == 0)
                views.LoadRecordView(view.TimeStep, 0, view.ViewDates);
            else
                views.LoadStockView(0);
            QueryTableModel *model = host.data[index].model();
            if (toEnd) {
                // Scrolled to the end: every row known, the last screen read as the grid paints it.
                model->fetchAll();
                for (int r = qMax(0, model->rowCount() - kPage); r < model->rowCount(); ++r)
                    for (int c = 0; c < model->fieldNames().size(); ++c)
                        benchmark::DoNotOptimize(model->value(r, c));
            }
            viewRows = model->rowCount();
            shown = t.nsecsElapsed() / 1e9;
            QTimer::singleShot(0, &loop, [&] {
                complete = t.nsecsElapsed() / 1e9;
                loop.quit();
            });
        });
        loop.exec();
        if (host.totals[index].isEmpty() || views.deferredTotals() != 0) {
            state.SkipWithError("the totals panel was not written");
            break;
        }
        viewSeconds += toEnd ? complete : shown;
        completeSeconds += complete;
        state.PauseTiming();
        t.restart();
        bareRows = readBare(set.current.get(), bareSql, toEnd ? -1 : kPage);
        bareSeconds += t.nsecsElapsed() / 1e9;
        t.restart();
        readBare(set.current.get(), views.viewSql(index), toEnd ? -1 : kPage);
        sqlSeconds += t.nsecsElapsed() / 1e9;
        t.restart();
        views.ShowViewTotals(index);
        totalsSeconds += t.nsecsElapsed() / 1e9;
        state.ResumeTiming();
    }
    if (!ui.messages.isEmpty())
        state.SkipWithError(ui.lastMessage().toStdString().c_str());
    const double n = double(state.iterations());
    state.counters["view_ms"] = viewSeconds / n * 1e3;
    state.counters["bare_ms"] = bareSeconds / n * 1e3;
    state.counters["ratio"] = bareSeconds > 0 ? viewSeconds / bareSeconds : 0;
    // Until the totals panel is written too.
    state.counters["complete_ms"] = completeSeconds / n * 1e3;
    state.counters["ratio_complete"] = bareSeconds > 0 ? completeSeconds / bareSeconds : 0;
    // The loader's statement read bare, and the totals alone, to tell where the time goes.
    state.counters["stmt_ms"] = sqlSeconds / n * 1e3;
    state.counters["totals_ms"] = totalsSeconds / n * 1e3;
    state.counters["rows"] = viewRows;
    if (toEnd && viewRows != bareRows)
        state.SkipWithError("the view and the bare statement read different numbers of rows");
}

void BM_RecordViewOfAMonth(benchmark::State &state)
{
    // The view orders by its first column, the document number.
    compare(state, 0,
            QStringLiteral("SELECT * FROM 入库记录表 WHERE 时间 >= '2004-03-01 00:00:00' AND 时间 < '2004-04-01 00:00:00' "
                           "ORDER BY 入库单号"));
}
BENCHMARK(BM_RecordViewOfAMonth)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"to_end", "realistic"})->Unit(benchmark::kMillisecond);

void BM_RecordViewOfAYear(benchmark::State &state)
{
    compare(state, 0,
            QStringLiteral("SELECT * FROM 入库记录表 WHERE 时间 >= '2004-01-01 00:00:00' AND 时间 < '2005-01-01 00:00:00' "
                           "ORDER BY 入库单号"),
            true);
}
BENCHMARK(BM_RecordViewOfAYear)->ArgsProduct({{0}, {0, 1}})->ArgNames({"to_end", "realistic"})->Unit(benchmark::kMillisecond);

void BM_StockView(benchmark::State &state)
{
    compare(state, 1, QStringLiteral("SELECT * FROM 当前库存表 INNER JOIN 货品信息表 ON 货品信息表.ID = 当前库存表.ID "
                                     "ORDER BY 货品信息表.货品编码"));
}
BENCHMARK(BM_StockView)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"to_end", "realistic"})->Unit(benchmark::kMillisecond);

// Both views switched to a summary (分类汇总方式: by category, name, or model) as the menu command
// does, the month's record view and the stock view grouped, each counted into its totals panel right
// after its load. A summary computes all its groups before its first row and its count computes them
// again; the count runs beside the view's reading. Counters: summary_ms (the switch, both panels
// written), serial_ms (the same statements read bare one after the other: each view's first screen,
// then each count), ratio (summary_ms / serial_ms; below 1 while the counts run beside the views) and
// groups (the stock view's groups).
void BM_SummaryMode(benchmark::State &state)
{
    LargeAccountSet &set = accountSet(int(state.range(1)));
    const int mode = int(state.range(0));
    LoadedViews loaded(set, false);
    ScriptedUserService &ui = loaded.ui;
    BenchHost &host = loaded.host;
    MainViews &views = loaded.views;
    double summarySeconds = 0, serialSeconds = 0;
    int groups = 0;
    for (auto _ : state) {
        state.PauseTiming();
        views.SetSummaryMode(0);
        host.totals[0].clear();
        host.totals[1].clear();
        state.ResumeTiming();
        QElapsedTimer t;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            t.start();
            views.SummaryCommand(mode);
            summarySeconds += t.nsecsElapsed() / 1e9;
            loop.quit();
        });
        loop.exec();
        if (host.totals[0].isEmpty() || host.totals[1].isEmpty()) {
            state.SkipWithError("the totals panels were not written");
            break;
        }
        state.PauseTiming();
        groups = int(host.data[1].recordCount());
        t.restart();
        for (int index = 0; index < 2; ++index)
            readBare(set.current.get(), views.viewSql(index), kPage);
        for (int index = 0; index < 2; ++index)
            readBare(set.current.get(), QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(views.viewSql(index)), -1);
        serialSeconds += t.nsecsElapsed() / 1e9;
        state.ResumeTiming();
    }
    if (!ui.messages.isEmpty())
        state.SkipWithError(ui.lastMessage().toStdString().c_str());
    const double n = double(std::max<qint64>(1, state.iterations()));
    state.counters["summary_ms"] = summarySeconds / n * 1e3;
    state.counters["serial_ms"] = serialSeconds / n * 1e3;
    state.counters["ratio"] = serialSeconds > 0 ? summarySeconds / serialSeconds : 0;
    state.counters["groups"] = groups;
}
BENCHMARK(BM_SummaryMode)->ArgsProduct({{1, 2, 3}, {1}})->ArgNames({"mode", "realistic"})->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks(argc, argv, [] {
        for (auto &set : sets)
            if (set)
                set->current.close();
    });
}

// A stock-in posted through the running main window (offscreen) while its record view shows the
// stock-in rows of a large account set (100,000 goods, 1,000,000 stock-in rows), against the same
// posting through the engine alone, in the same run. The window's part is what the posting engine
// reaches through it and what the user waits for: the new rows put in
// their places in the record grid and the grid standing on the first of them, the changed stock rows,
// both totals panels, and the window's events run until nothing is left to do (repaints included).
//
// Arg view_rows: 0 the record view of one month (about 50,000 rows), 1 "show all" (1,000,000 rows).
// Counters: window_ms and engine_ms per posting, ratio (goal: at most 1.2), window_post_ms (the
// window's posting up to the event loop: window_ms without the repaint), first_window_ms (the
// window's first posting after the view was loaded, not in the ratio), grid_rows_read (rows the
// grid model holds after the posting), rss_growth_kb (the process's resident memory after the
// postings against before them) and peak_rss_kb (the most the process held so far; run one view per
// process to see each view's own peak). KV_BENCH_ITER sets the number of postings (20 unless told),
// for a profiler that needs more samples than the measurement does.
#include "BenchMain.h"
#include "ResidentMemory.h"
#include "LargeAccountSet.h"
#include "core/CurrentDB.h"
#include "core/NewAccountSet.h"
#include "core/WorkingSettings.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainPostingViews.h"
#include "platform/Database.h"
#include "platform/ScriptedUserService.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QueryTableModel.h"
#include "posting/GoodInfLine.h"
#include "posting/PostDocument.h"
#include "posting/PostingState.h"
#include "workspace/MainViewState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace kv;

namespace {

struct Program
{
    QTemporaryDir dir;
    CurrentDB current;
    WorkingSettings settings;
    MainViewState state;
    ScriptedUserService ui;
    PostingState posting;
    std::unique_ptr<PostingContext> ctx;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<MainPostingViews> adapter;
    int nextNumber = 300000;

    Program()
    {
        // KV_BENCH_FILE keeps the account set in that file and reuses it on the next run.
        const QString kept = qEnvironmentVariable("KV_BENCH_FILE");
        if (!kept.isEmpty() && QFileInfo::exists(kept)) {
            OpenOptions options;
            options.password = QStringLiteral("MORDWIX");
            current.replace(Database::open(kept, options));
        } else {
            std::unique_ptr<Database> db = CreateAccountSet(
                kept.isEmpty() ? dir.filePath(QStringLiteral("bench.dat")) : kept, QStringLiteral("MORDWIX"));
            bench::FillLargeAccountSet(*db);
            current.replace(std::move(db));
        }
        nextNumber = current->scalar(QStringLiteral("SELECT max(入库单号) FROM 入库记录表")).toInt() + 1;
        ctx = std::make_unique<PostingContext>(PostingContext{current.get(), settings, posting, ui, {}});
        state.GoodDir = 0;
        state.TimeStep = 1;
        state.ViewDates.start = QDateTime(QDate(2004, 3, 1), QTime(0, 0));
        window = std::make_unique<frmMain>(state, current, settings, ui);
        window->resize(1000, 600);
        window->show();
        QApplication::processEvents();
        window->views().LoadItem(0, 0, false);
        window->views().LoadItem(0, 1, false);
        adapter = std::make_unique<MainPostingViews>(*window);
    }

    void showRecords(bool all)
    {
        state.ShowAll = all;
        window->views().LoadRecordView(state.TimeStep, state.SortColumn[0], state.ViewDates);
        window->views().LoadStockView(state.SortColumn[1]);
        QApplication::processEvents();
    }

    // One stock-in line of goods 1 at A区, as the entry window hands it over.
    int post(const PostingHosts &hosts)
    {
        GoodInfLine l = GoodInfLine::empty(0);
        l.sTexts = {QStringLiteral("类别1"), QStringLiteral("名称1"), QStringLiteral("型号1"), QStringLiteral("A区"),
                    QStringLiteral("个"),   QStringLiteral("张三"),  QStringLiteral("华联"),  QString()};
        l.sValues = {QString::number(nextNumber++), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("6"), QString()};
        posting.EntryMode = 0;
        QString lastCode;
        return PostDocument(*ctx, hosts, l.sTexts, l.sValues, lastCode);
    }
};

// Made on first use, gone before the application object: the window must close while Qt runs.
std::unique_ptr<Program> g_program;

Program &program()
{
    if (!g_program)
        g_program = std::make_unique<Program>();
    return *g_program;
}

using kv::bench::peakResidentKb;
using kv::bench::residentKb;

void BM_StockInThroughTheMainWindow(benchmark::State &state)
{
    Program &p = program();
    p.showRecords(state.range(0) != 0);
    const qint64 viewRows = p.window->Data(0)->recordCount();
    PostingHosts windowHosts;
    windowHosts.views = p.adapter.get();
    const PostingHosts engineHosts;

    // One posting of each first: the statements are prepared and the pages cached for both paths.
    // The window's first posting after the view was loaded is reported on its own: it may settle
    // rows the view had not read yet.
    QElapsedTimer first;
    first.start();
    p.post(windowHosts);
    QApplication::processEvents();
    const double firstSeconds = first.nsecsElapsed() / 1e9;
    p.post(engineHosts);
    const long rssBefore = residentKb();

    double windowSeconds = 0, engineSeconds = 0, windowPostSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const int r = p.post(windowHosts);
        windowPostSeconds += t.nsecsElapsed() / 1e9;
        // The totals the loader left for the event loop, and the repaint, are part of the posting's cost.
        QApplication::processEvents();
        windowSeconds += t.nsecsElapsed() / 1e9;
        state.PauseTiming();
        t.restart();
        const int e = p.post(engineHosts);
        engineSeconds += t.nsecsElapsed() / 1e9;
        state.ResumeTiming();
        if (r != 0 || e != 0) {
            state.SkipWithError(p.ui.lastMessage().toStdString().c_str());
            break;
        }
    }
    const double n = double(state.iterations());
    state.counters["view_rows"] = double(viewRows);
    state.counters["window_ms"] = windowSeconds / n * 1e3;
    state.counters["window_post_ms"] = windowPostSeconds / n * 1e3;
    state.counters["engine_ms"] = engineSeconds / n * 1e3;
    state.counters["first_window_ms"] = firstSeconds * 1e3;
    state.counters["ratio"] = engineSeconds > 0 ? windowSeconds / engineSeconds : 0;
    state.counters["grid_rows_read"] = p.window->Data(0)->model()->heldCount();
    state.counters["rss_growth_kb"] = double(residentKb() - rssBefore);
    state.counters["peak_rss_kb"] = double(peakResidentKb());
}
BENCHMARK(BM_StockInThroughTheMainWindow)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("show_all")
    ->Iterations(qEnvironmentVariableIntValue("KV_BENCH_ITER") > 0 ? qEnvironmentVariableIntValue("KV_BENCH_ITER") : 20)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks<QApplication>(argc, argv, [] {
        g_program.reset();
    }, true);
}

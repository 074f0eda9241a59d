// Export of the main window's record view shown in full (显示全部: the 1,000,000 stock-in rows of the
// large account set, realistic filler, every column of 入库登记表) as the export commands write it:
// the view's rows in a recordset, exportRowsOf over them, one table written by the chosen format.
// Arg format: 0 text file, 1 Excel 97 workbook.
// The iteration time is the export alone (the recordset is read once before); counters: rows,
// rows_per_s, view_mb (the resident growth of reading the view into its recordset) and export_mb (the
// highest resident size during the export above the size with the view read: what the export holds
// beside the view's rows, which should not be a second copy of them).
//
// KV_BENCH_FILE keeps the account set in that file and reuses it on the next run.
#include "BenchMain.h"
#include "LargeAccountSet.h"
#include "ResidentMemory.h"
#include "core/NewAccountSet.h"
#include "maintenance/ExportFormats.h"
#include "platform/Database.h"
#include "platform/Recordset.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace kv;

namespace {

struct AccountSet
{
    QTemporaryDir dir;
    std::unique_ptr<Database> db;

    AccountSet()
    {
        const QString kept = qEnvironmentVariable("KV_BENCH_FILE");
        const QString path = kept.isEmpty() ? dir.filePath(QStringLiteral("bench.dat")) : kept + QStringLiteral(".export");
        if (QFileInfo::exists(path)) {
            OpenOptions options;
            options.password = QStringLiteral("MORDWIX");
            db = Database::open(path, options);
            return;
        }
        db = CreateAccountSet(path, QStringLiteral("MORDWIX"));
        bench::FillLargeAccountSet(*db, bench::Filler::Realistic);
    }
};

std::unique_ptr<AccountSet> g_set;

void BM_ExportFullRecordView(benchmark::State &state)
{
    if (!g_set)
        g_set = std::make_unique<AccountSet>();
    const char *format = state.range(0) == 0 ? "Text;" : "Excel 8.0;";
    const ExportTarget *target = exportTargetOf(QString::fromLatin1(format));
    QTemporaryDir out;
    const long before = bench::residentKb();
    // The view as the main window hands it to the export: every row and column of the register query.
    Recordset view(*g_set->db, QStringLiteral("SELECT ALL * FROM 入库登记表"));
    const long withView = bench::residentKb();
    double seconds = 0;
    long exportPeak = 0;
    int run = 0;
    for (auto _ : state) {
        bench::resetPeakResident();
        QElapsedTimer t;
        t.start();
        auto writer = openExportWriter(*target, out.filePath(QStringLiteral("out%1").arg(run++) + target->defaultExtension),
                                       true);
        writer->writeTable(QStringLiteral("入库登记全部"), exportRowsOf(view));
        writer->close();
        const double s = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        seconds += s;
        exportPeak = std::max(exportPeak, bench::peakResidentKb() - withView);
    }
    state.counters["rows"] = view.count();
    state.counters["rows_per_s"] = double(view.count()) * double(state.iterations()) / seconds;
    state.counters["view_mb"] = (withView - before) / 1024.0;
    state.counters["export_mb"] = exportPeak / 1024.0;
}
BENCHMARK(BM_ExportFullRecordView)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("excel")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks(argc, argv, [] { g_set.reset(); });
}

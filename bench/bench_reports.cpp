// Printing a goods list of 1,000 / 10,000 / 100,000 rows × 8 columns into a PDF file with automatic
// column widths, as the list commands print it. Goal: 10,000 rows in under 2 s on one core, and the
// time grows linearly with the rows.
#include "BenchMain.h"
#include "core/NewAccountSet.h"
#include "platform/Recordset.h"
#include "platform/ScriptedUserService.h"
#include "platform/print/PrinterState.h"
#include "reports/PrintReport.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// The folder is made on the first call and removed when the static is destroyed at exit. It is
// created later than sets, so it is destroyed earlier; the databases inside it must be closed
// before that, which main() sees to.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::map<int, std::unique_ptr<kv::Database>> sets;

// sets[rows] inserts a null pointer for a new row count, and that null is the sign to build.
// Callers ask before their timed loop, so filling is not measured.
kv::Database &accountSet(int rows)
{
    auto &db = sets[rows];
    if (!db) {
        db = kv::CreateAccountSet(folder().filePath(QStringLiteral("report%1.dat").arg(rows)), QStringLiteral("MORDWIX"));
        db->beginTrans();
        // The recursion counts i from 1 to rows inside one statement and one transaction. For i =
        // 1234 the row is G001234, 类别34, 六角螺栓1234, M4×1234, prices 234.25 and 534.5, and 64. Six
        // padded digits keep the text order of the codes equal to their number order up to
        // 999,999.
        db->exec(QStringLiteral(
                     "INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 内部单价, 平均单价, 警戒库存) "
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                     "SELECT printf('G%06d', i), '类别' || (i % 50), '六角螺栓' || (i % 5000), "
                     "'M' || (i % 30) || '×' || i, '个', i % 1000 + 0.25, i % 700 + 0.5, i % 90 FROM n"),
                 {rows});
        db->commitTrans();
    }
    return *db;
}

QVector<kv::PrintColumn> columns()
{
    QVector<kv::PrintColumn> cols;
    for (const char *field : {"货品编码", "类别", "名称", "型号", "单位", "内部单价", "平均单价", "警戒库存"}) {
        kv::PrintColumn c;
        c.DataField = QString::fromUtf8(field);
        // Picks 内部单价 and 平均单价; the other six columns keep the defaults.
        if (c.DataField.endsWith(QStringLiteral("单价"))) {
            c.Alignment = 1;
            c.DataFormat = QStringLiteral("#,##0.00");
        }
        cols.append(c);
    }
    return cols;
}

void BM_PrintReportToPdf(benchmark::State &state)
{
    const int rows = int(state.range(0));
    kv::Database &db = accountSet(rows);
    kv::ScriptedUserService ui;
    kv::PrinterState printers;
    printers.listPrinters = [] { return QStringList(); };
    printers.selectPrinter(kv::pdfPrinterName());
    printers.current.outputFile = folder().filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        // The query and its sort are opened inside the loop and so count as printing time.
        kv::Recordset rs(db, QStringLiteral("SELECT 货品编码, 类别, 名称, 型号, 单位, 内部单价, 平均单价, 警戒库存 "
                                            "FROM 货品信息表 ORDER BY 货品编码"));
        auto device = printers.openDevice(QStringLiteral("货品清单"));
        kv::ReportEnv env{db, ui, *device, QStringLiteral("系统管理员"), 40};
        // Columns, panels and landscape start afresh for each printing, so nothing left by an
        // earlier one carries over.
        QVector<kv::PrintColumn> cols = columns();
        short panels = 0;
        bool landscape = false;
        if (!kv::PrintReport(env, cols, QStringLiteral("货品清单"), rs, QStringLiteral("2024年1月"),
                             QStringLiteral("合计"), {}, true, panels, landscape))
            state.SkipWithError(ui.lastMessage().toUtf8().constData());
    }
    // Gives rows per second: the goal of 10,000 rows in 2 s is 5,000, and linear growth shows as a
    // similar rate at all three sizes.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_PrintReportToPdf)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks<QGuiApplication>(argc, argv, [] {
        sets.clear();
    });
}

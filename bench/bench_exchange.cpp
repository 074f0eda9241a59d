// Speed of the exchange with other programs: importing goods from a .dbf table through the import
// engine, and exporting record rows to an .xlsx workbook, each against the bulk-insert floor of the
// account-set layer (the same rows inserted in one transaction without any checks).
#include "BenchMain.h"
#include "core/NewAccountSet.h"
#include "core/WorkingSettings.h"
#include "maintenance/ExportFormats.h"
#include "maintenance/ImportEngine.h"
#include "maintenance/ImportSources.h"
#include "platform/Database.h"
#include "platform/Recordset.h"
#include "platform/ScriptedUserService.h"
#include "platform/TextUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <shapefil.h>

using namespace kv;

namespace {

constexpr int kRows = 100000;

QString codeOf(int i) { return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')); }

// Rows per second of the floor: the goods rows inserted in one transaction.
double bulkInsertFloor(const QString &folder)
{
    auto db = CreateAccountSet(folder + QStringLiteral("/floor.dat"), QStringLiteral("MORDWIX"), {});
    QElapsedTimer timer;
    timer.start();
    db->beginTrans();
    for (int i = 0; i < kRows; ++i)
        db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 类别, 名称, 型号, 单位, 入库单价) VALUES(?, ?, ?, ?, ?, ?)"),
                         {codeOf(i), QStringLiteral("五金"), QStringLiteral("螺丝%1").arg(i), QStringLiteral("M%1").arg(i % 50),
                          QStringLiteral("个"), i * 0.01});
    db->commitTrans();
    return kRows / (timer.nsecsElapsed() / 1e9);
}

void writeGoodsDbf(const QString &path)
{
    QString base = path;
    base.chop(4);
    DBFHandle h = DBFCreateEx(QFile::encodeName(base).constData(), "LDID/122");
    const char *names[] = {"货品编码", "类别", "名称", "型号", "单位"};
    for (const char *n : names)
        DBFAddField(h, toGbk(QString::fromUtf8(n)).constData(), FTString, 20, 0);
    DBFAddField(h, toGbk(QStringLiteral("入库单价")).constData(), FTDouble, 12, 2);
    for (int i = 0; i < kRows; ++i) {
        DBFWriteStringAttribute(h, i, 0, codeOf(i).toLatin1().constData());
        DBFWriteStringAttribute(h, i, 1, toGbk(QStringLiteral("五金")).constData());
        DBFWriteStringAttribute(h, i, 2, toGbk(QStringLiteral("螺丝%1").arg(i)).constData());
        DBFWriteStringAttribute(h, i, 3, toGbk(QStringLiteral("M%1").arg(i % 50)).constData());
        DBFWriteStringAttribute(h, i, 4, toGbk(QStringLiteral("个")).constData());
        DBFWriteDoubleAttribute(h, i, 5, i * 0.01);
    }
    DBFClose(h);
}

void BM_ImportGoodsFromDbf(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.dbf"));
    writeGoodsDbf(file);
    const double floor = bulkInsertFloor(dir.path());
    ScriptedUserService ui;
    WorkingSettings settings;
    double seconds = 0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = CreateAccountSet(dir.filePath(QStringLiteral("set%1.dat").arg(run++)), QStringLiteral("MORDWIX"), {});
        ImportTableMap map = BuildImportFields(*db, QStringLiteral("货品信息表"), settings, ui, QDateTime::currentDateTime());
        auto source = OpenExternalSource(file);
        const QStringList fields = source->fields(0);
        for (ImportField &f : map.fields)
            if (const int i = fields.indexOf(f.Name); i >= 0) {
                f.SourceFields = QString::number(i);
                f.Selected = true;
            }
        auto rows = source->rows(0);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        ImportRequest request{*db, ui, settings, map.table, map.fields, map.uniqueKeys, *rows, ImportOptions{}, true, {}};
        const ImportSummary s = ImportTable(request);
        seconds += timer.nsecsElapsed() / 1e9;
        if (s.added != kRows)
            state.SkipWithError("not every row was imported");
    }
    const double perSecond = state.iterations() * kRows / seconds;
    state.counters["rows_per_s"] = perSecond;
    state.counters["floor_rows_per_s"] = floor;
    state.counters["ratio_to_floor"] = perSecond / floor;   // goal: at least 0.1
}
BENCHMARK(BM_ImportGoodsFromDbf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportRecordsToXlsx(benchmark::State &state)
{
    QTemporaryDir dir;
    const double floor = bulkInsertFloor(dir.path());
    auto db = CreateAccountSet(dir.filePath(QStringLiteral("records.dat")), QStringLiteral("MORDWIX"), {});
    db->beginTrans();
    for (int i = 0; i < kRows; ++i)
        db->execAffected(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {i % 500, i / 5, 2, 12.5, 25, QStringLiteral("2024-01-%1 08:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                          QStringLiteral("仓库A"), QStringLiteral("备注%1").arg(i)});
    db->commitTrans();
    const auto target = exportTargetOf(QStringLiteral("Excel 8.0;"));
    Recordset records(*db, QStringLiteral("SELECT * FROM 出库记录表"));
    double seconds = 0;
    int run = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto writer = openExportWriter(*target, dir.filePath(QStringLiteral("out%1.xlsx").arg(run++)), true);
        writer->writeTable(QStringLiteral("出库记录"), exportRowsOf(records));
        writer->close();
        seconds += timer.nsecsElapsed() / 1e9;
    }
    const double perSecond = state.iterations() * kRows / seconds;
    state.counters["rows_per_s"] = perSecond;            // goal: at least 50,000
    state.counters["ratio_to_floor"] = perSecond / floor;
}
BENCHMARK(BM_ExportRecordsToXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks(argc, argv);
}

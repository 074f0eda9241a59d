// Speed of the exchange with other programs: importing goods from a .dbf table through the import
// engine, and exporting record rows to an .xlsx workbook, each against the bulk-insert floor of the
// account-set layer (the same rows inserted in one transaction without any checks).
#include "BenchMain.h"
#include "core/NewAccountSet.h"
#include "core/WorkingSettings.h"
#include "maintenance/ExportFormats.h"
#include "maintenance/ImportEngine.h"
#include "maintenance/ImportSources.h"
#include "maintenance/frmImports.h"
#include "platform/Database.h"
#include "platform/Recordset.h"
#include "platform/ScriptedUserService.h"
#include "platform/TextUtil.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <shapefil.h>

using namespace kv;

namespace {

// Measures the import of a .dbf file, the answer to the stop button while such an import runs, and
// the export of records to .xlsx. writeGoodsDbf makes the import's source file, and
// bulkInsertFloor gives the rate that import and export are divided by, taken once before their
// loops. The import benchmark calls ImportTable directly, while the stop benchmark drives a real
// frmImports window, with StopTimingUserService noting when the question appears. Every import
// round gets a new account set, so no goods of an earlier round are in the way.
constexpr int kRows = 100000;

QString codeOf(int i) { return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')); }

// Rows per second of the floor: the goods rows inserted in one transaction.
double bulkInsertFloor(const QString &folder)
{
    // The account set is created before the timer starts; the commit below still counts as part of
    // the load.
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
    // Takes off the four characters ".dbf", as shapelib adds the extension itself; path must
    // therefore end in one of that length.
    QString base = path;
    base.chop(4);
    DBFHandle h = DBFCreateEx(QFile::encodeName(base).constData(), "LDID/122");
    const char *names[] = {"货品编码", "类别", "名称", "型号", "单位"};
    // The names are converted to GBK before they are written: 货品编码 then takes 8 bytes and fits the
    // 10 that a dBASE field name may have, where UTF-8 would need 12. The width of 20 is in bytes
    // too; the longest text, 螺丝99999, takes 9.
    for (const char *n : names)
        DBFAddField(h, toGbk(QString::fromUtf8(n)).constData(), FTString, 20, 0);
    DBFAddField(h, toGbk(QStringLiteral("入库单价")).constData(), FTDouble, 12, 2);
    for (int i = 0; i < kRows; ++i) {
        // The numbers 0 to 5 are the positions of the fields in the order they were added above,
        // so a change there must be followed here.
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
        // Pairs the fields by name: a target field whose name occurs in the file is selected and
        // gets the position there as text, for example "5" for the sixth field. The others stay as
        // BuildImportFields set them.
        for (ImportField &f : map.fields)
            if (const int i = fields.indexOf(f.Name); i >= 0) {
                f.SourceFields = QString::number(i);
                f.Selected = true;
            }
        auto rows = source->rows(0);
        state.ResumeTiming();
        // The counters use this timer alone. The benchmark's own time also includes destroying the
        // account set and the source at the end of the round.
        QElapsedTimer timer;
        timer.start();
        ImportRequest request{*db, ui, settings, map.table, map.fields, map.uniqueKeys, *rows, ImportOptions{}, true, {}, {}};
        const ImportSummary s = ImportTable(request);
        seconds += timer.nsecsElapsed() / 1e9;
        // A run that left rows out would look faster than it is, so anything but 100,000 added
        // rows counts as a failure.
        if (s.added != kRows)
            state.SkipWithError("not every row was imported");
    }
    const double perSecond = state.iterations() * kRows / seconds;
    state.counters["rows_per_s"] = perSecond;
    state.counters["floor_rows_per_s"] = floor;
    state.counters["ratio_to_floor"] = perSecond / floor;   // goal: at least 0.1
}
BENCHMARK(BM_ImportGoodsFromDbf)->Unit(benchmark::kMillisecond)->Iterations(1);

// The user's side of a stop: the time from the click on the stop button to the question whether to
// stop, and the longest time the window went without handling its events or moving its progress bar
// during the import (the worst wait of a click).
class StopTimingUserService : public ScriptedUserService
{
public:
    QElapsedTimer clock;
    // Nanoseconds on clock, or -1 while the question has not been asked. The benchmark starts the
    // clock and resets this before each import.
    qint64 askedAt = -1;
    MsgAnswer message(const QString &text, MsgIcon icon, MsgButtons buttons, MsgAnswer defaultAnswer,
                      const QString &title) override
    {
        // Notes only the first stop question, and does so before the base class answers it. The
        // text must match the start of the program's message; otherwise askedAt stays -1 and the
        // benchmark reports an error.
        if (askedAt < 0 && text.startsWith(QStringLiteral("处理过程被用户中断!")))
            askedAt = clock.nsecsElapsed();
        return ScriptedUserService::message(text, icon, buttons, defaultAnswer, title);
    }
};

void BM_StopButtonDuringImport(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.dbf"));
    writeGoodsDbf(file);
    StopTimingUserService ui;
    double answer = 0, eventGap = 0, progressGap = 0;
    int progressSteps = 0, run = 0;
    for (auto _ : state) {
        Workspace ws(ui);
        ws.core.CurrentDB.replace(CreateAccountSet(dir.filePath(QStringLiteral("set%1.dat").arg(run++)), QStringLiteral("MORDWIX"), {}));
        frmImports window(ws);
        window.show();
        window.LoadTables();
        // The controls are found by their object names, so renaming them in the window breaks this
        // benchmark.
        auto *target = window.findChild<QComboBox *>(QStringLiteral("cboTarget"));
        target->setCurrentIndex(target->findText(QStringLiteral("货品信息表")));
        window.OpenSurDB(file);
        const QStringList fields = window.source()->fields(0);
        for (ImportField &f : window.importFields())
            if (const int i = fields.indexOf(f.Name); i >= 0) {
                f.SourceFields = QString::number(i);
                f.Selected = true;
            }
        auto *button = window.findChild<QPushButton *>(QStringLiteral("cmdCmd_3"));
        auto *bar = window.findChild<QProgressBar *>(QStringLiteral("pgbProgress"));
        // Queued before the import starts, because the question comes up inside the click below,
        // when this function cannot act.
        ui.answer(MsgAnswer::Yes);   // yes, stop
        ui.clock.start();
        ui.askedAt = -1;
        qint64 clickedAt = -1, lastTick = 0, maxTick = 0, lastMove = 0, maxMove = 0;
        int moves = 0;
        QTimer ticker;
        ticker.setInterval(5);
        // The ticker fires only when the window handles its events, so the distance between two
        // ticks shows how long it did not. Ticks at 100 ms and 340 ms give a gap of 240 ms, the 5
        // ms interval included. Gaps after the stop click are left out, since that wait is
        // measured separately.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = ui.clock.nsecsElapsed();
            if (clickedAt < 0)
                maxTick = std::max(maxTick, now - lastTick);
            lastTick = now;
        });
        QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
            const qint64 now = ui.clock.nsecsElapsed();
            // Counts only moves above 0 and before the stop click. The first one merely starts the
            // measure: moves at 0.40, 0.55 and 0.95 s give three steps and a longest gap of 0.40
            // s.
            if (value > 0 && clickedAt < 0) {
                if (moves > 0)
                    maxMove = std::max(maxMove, now - lastMove);
                ++moves;
            }
            lastMove = now;
        });
        ticker.start();
        // Stop after 1.5 s, well inside the run.
        QTimer::singleShot(1500, [&] {
            // Runs inside the outer click below, while the import handles events. The time is
            // taken before the click, so that everything up to the question is included.
            clickedAt = ui.clock.nsecsElapsed();
            button->click();
        });
        // The same button starts and stops the import. This call returns only when the run is
        // over, so the timers and the lambdas' captured variables are still alive while it works.
        button->click();   // runs the import until the stop is answered
        ticker.stop();
        // Either time is missing if the import ended before the 1.5 s were up or the question
        // never came; there is then no wait to report.
        if (ui.askedAt < 0 || clickedAt < 0) {
            state.SkipWithError("the stop question was not asked");
            break;
        }
        // Keeps the worst round, turned from nanoseconds into seconds; the progress steps below
        // are added up instead.
        answer = std::max(answer, (ui.askedAt - clickedAt) / 1e9);
        eventGap = std::max(eventGap, maxTick / 1e9);
        progressGap = std::max(progressGap, maxMove / 1e9);
        progressSteps += moves;
    }
    state.counters["stop_answer_s"] = answer;              // goal: at most 0.2
    state.counters["longest_event_gap_s"] = eventGap;
    state.counters["longest_progress_gap_s"] = progressGap;
    state.counters["progress_steps"] = progressSteps;
}
BENCHMARK(BM_StopButtonDuringImport)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportRecordsToXlsx(benchmark::State &state)
{
    QTemporaryDir dir;
    const double floor = bulkInsertFloor(dir.path());
    auto db = CreateAccountSet(dir.filePath(QStringLiteral("records.dat")), QStringLiteral("MORDWIX"), {});
    db->beginTrans();
    // Five rows share a document number, the amounts agree (2 × 12.5 = 25), and the days run from
    // 01 to 28, which every month has.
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
        // Closing the writer is timed as well, so work it leaves until the end counts towards the
        // rate.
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
    // The import window needs a QApplication, and the offscreen platform lets it be shown without
    // a display.
    return kv::bench::runBenchmarks<QApplication>(argc, argv, {}, true);
}

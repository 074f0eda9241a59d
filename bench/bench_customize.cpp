// Applying field changes on the stock-in records of a large account set (1,000,000 rows): a new
// field, and a widened one (a whole rebuild of the table with its indexes), each against a bare copy of the table made
// by CREATE TABLE … AS SELECT in the same run. The goal for the new field is at most twice the copy.
#include "BenchMain.h"
#include "LargeAccountSet.h"

#include "core/NewAccountSet.h"
#include "core/WorkingSettings.h"
#include "options/ApplyFieldChanges.h"
#include "options/CustomTableInfo.h"
#include "options/FieldEdits.h"
#include "platform/ScriptedUserService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

const QString kIn = QStringLiteral("入库记录表");

struct LargeAccountSet
{
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    WorkingSettings settings;
    ScriptedUserService ui;

    LargeAccountSet()
    {
        db = CreateAccountSet(dir.filePath(QStringLiteral("bench.dat")), QStringLiteral("MORDWIX"));
        bench::FillLargeAccountSet(*db);
        LoadAccountSettings(*db, ui, settings);
    }
};

LargeAccountSet &accountSet()
{
    static LargeAccountSet set;
    return set;
}

// The bare copy the changes are measured against, in milliseconds.
double copyMilliseconds(Database &db)
{
    QElapsedTimer timer;
    timer.start();
    db.exec(QStringLiteral("CREATE TABLE 复制入库记录表 AS SELECT * FROM 入库记录表"));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    db.exec(QStringLiteral("DROP TABLE 复制入库记录表"));
    return ms;
}

// One Apply of the edits as the window makes them; every question answered Yes.
template <typename Edit>
double applyMilliseconds(LargeAccountSet &set, Edit edit)
{
    const CustomTableInfo info = GetCustomInfo(*set.db, set.ui, kIn);
    FieldEdits edits = LoadFieldEdits(*set.db, info, set.settings);
    edit(edits);
    for (int i = 0; i < 4; ++i)
        set.ui.answer(MsgAnswer::Yes);
    QElapsedTimer timer;
    timer.start();
    const ApplyOutcome outcome = ApplyFieldChanges(*set.db, set.ui, set.settings, info, edits);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return outcome == ApplyOutcome::Applied ? ms : -1;
}

// Runs the Apply that edit(round) prepares once per iteration, timing it and the bare copy.
template <typename Edit>
void measure(benchmark::State &state, Edit edit)
{
    LargeAccountSet &set = accountSet();
    int round = 0;
    double applied = 0, copied = 0;
    for (auto _ : state) {
        ++round;
        const double ms = applyMilliseconds(set, [&edit, round](FieldEdits &edits) { edit(edits, round); });
        if (ms < 0) {
            state.SkipWithError(set.ui.lastMessage().toStdString().c_str());
            return;
        }
        state.SetIterationTime(ms / 1000);
        applied += ms;
        copied += copyMilliseconds(*set.db);
    }
    state.counters["apply_ms"] = applied / round;
    state.counters["copy_ms"] = copied / round;
    state.counters["ratio"] = applied / copied;
}

void BM_NewFieldOnStockIns(benchmark::State &state)
{
    measure(state, [](FieldEdits &edits, int round) {
        QString message;
        AddFieldEdit(edits, QStringLiteral("规格%1").arg(round), &message);
    });
}
BENCHMARK(BM_NewFieldOnStockIns)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WidenedFieldOnStockIns(benchmark::State &state)
{
    // 货位 widened by one byte each round: the table is made again and every row copied.
    measure(state, [](FieldEdits &edits, int round) {
        for (FieldEdit &e : edits)
            if (e.name == QStringLiteral("货位"))
                e.size = 20 + round;
    });
}
BENCHMARK(BM_WidenedFieldOnStockIns)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks(argc, argv);
}

// Speed of the document-script engine: a procedure of 10,000 arithmetic assignments, a DO loop of
// 100,000 passes (statements per second), and the "OnUpdate" road that a posting goes through
// (one call reading a field, comparing and setting Cancel, then the window's read of Cancel).
#include "BenchMain.h"
#include "platform/ScriptedUserService.h"
#include "script/ActionScriptEngine.h"

#include <QCoreApplication>
#include <QObject>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

// Imports the scripts once, before the timed loops. The setup keeps a plain pointer to ui, so ui
// must outlive the engine; the benchmarks declare it first for that reason. Script errors are
// looked for in ui.messages after the loop.
std::unique_ptr<ActionScriptEngine> engineWith(ScriptedUserService &ui, const QString &stored)
{
    ScriptEngineSetup setup;
    setup.ui = &ui;
    setup.userName = [] { return QStringLiteral("系统管理员"); };
    auto engine = std::make_unique<ActionScriptEngine>(setup);
    engine->importScripts(stored);
    return engine;
}

void BM_ArithmeticAssignments(benchmark::State &state)
{
    constexpr int kAssignments = 10000;
    QStringList lines{QStringLiteral("DIM;Long;A;B;C"), QStringLiteral("SET;B;3")};
    // Even lines set C from A and B, odd lines set A, so each assignment reads variables that
    // others write. By ordinary precedence an odd line adds 3*2-1 = 5, and the 5,000 of them raise
    // A by 25,000 in one call.
    for (int i = 0; i < kAssignments; ++i)
        lines << (i % 2 ? QStringLiteral("SET;A;#A+#B*2-1") : QStringLiteral("SET;C;(#A-#B)/4+0.5"));
    ScriptedUserService ui;
    auto engine = engineWith(ui, QStringLiteral("Calc(R):=") + lines.join(QStringLiteral("\r\n"))
                                     + QStringLiteral("\r\nSET;R;#A"));
    for (auto _ : state) {
        QVariantList none;
        engine->Excute(QStringLiteral("Calc"), none);
        benchmark::DoNotOptimize(engine->parameterValue(QStringLiteral("R")));
    }
    if (!ui.messages.isEmpty())
        state.SkipWithError(ui.lastMessage().toStdString().c_str());
    // lines holds DIM, SET;B and the 10,000 assignments; the added 1 is the closing SET;R, which
    // makes 10,003 statements per call.
    state.counters["statements/s"] =
        benchmark::Counter(double(lines.size() + 1), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ArithmeticAssignments)->Unit(benchmark::kMillisecond);

void BM_DoLoop(benchmark::State &state)
{
    constexpr int kPasses = 100000;
    ScriptedUserService ui;
    // The exit expression is #I-99999: it is negative at first, 0 in pass 99,999 and 1 in pass
    // 100,000. The loop has to leave on a positive value, not on any nonzero one, for R to come
    // out as 100,000.
    auto engine = engineWith(ui, QStringLiteral("Loop(R):=DIM;Long;I\r\nDO\r\nSET;I;#I+1\r\nEXITDO;#I-%1\r\nLOOP\r\nSET;R;#I")
                                     .arg(kPasses - 1));
    for (auto _ : state) {
        QVariantList none;
        engine->Excute(QStringLiteral("Loop"), none);
        // Checked on every call, because the rate below assumes exactly kPasses passes.
        if (engine->parameterValue(QStringLiteral("R")) != QString::number(kPasses))
            state.SkipWithError("the loop did not run its passes");
    }
    if (!ui.messages.isEmpty())
        state.SkipWithError(ui.lastMessage().toStdString().c_str());
    // DO, then per pass SET, EXITDO and LOOP (the last LOOP only ends the exit).
    state.counters["statements/s"] =
        benchmark::Counter(double(3 + 3 * kPasses), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DoLoop)->Unit(benchmark::kMillisecond);

void BM_OnUpdateRoad(benchmark::State &state)
{
    ScriptedUserService ui;
    auto engine = engineWith(ui, QStringLiteral("OnUpdate(Cancel):=DIM;Long;Q;P\r\nGETPARA;数量;Text;Q\r\n"
                                                "GETPARA;单价;Text;P\r\nIF;#Q>100\r\nSET;Cancel;1\r\n"
                                                "ELSEIF;#P<0\r\nSET;Cancel;1\r\nENDIF"));
    // Plain objects with a dynamic "Text" property take the place of the entry fields. They must
    // be registered under the names used by GETPARA before the script runs, and stay alive while
    // it does.
    QObject quantity, price;
    // With 4 and 2.5 neither #Q>100 nor #P<0 holds, so both conditions are evaluated and Cancel is
    // not set: the road of an accepted posting.
    quantity.setProperty("Text", QStringLiteral("4"));
    price.setProperty("Text", QStringLiteral("2.5"));
    engine->addControl(QStringLiteral("数量"), &quantity);
    engine->addControl(QStringLiteral("单价"), &price);
    for (auto _ : state) {
        // The lookup belongs to the measured road, so it is repeated in each pass instead of once
        // before the loop.
        if (!engine->ExistScript(QStringLiteral("OnUpdate")))
            state.SkipWithError("no OnUpdate");
        QVariantList none;
        engine->Excute(QStringLiteral("OnUpdate"), none);
        benchmark::DoNotOptimize(engine->parameterValue(QStringLiteral("Cancel")));
    }
    if (!ui.messages.isEmpty())
        state.SkipWithError(ui.lastMessage().toStdString().c_str());
}
BENCHMARK(BM_OnUpdateRoad)->Unit(benchmark::kMicrosecond);

} // namespace

// Each benchmark owns its engine and ends it on return, so no cleanup function is passed here.
int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks(argc, argv);
}

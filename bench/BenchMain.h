#pragma once
// The main of every benchmark program: the Qt application the measured code needs (the SQLite
// driver is a plugin; fonts and the PDF printer want a GUI application; windows an offscreen
// QApplication), the benchmarks, then what the program kept alive is let go before the application.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <functional>

namespace kv::bench {

template<class Application = QCoreApplication>
int runBenchmarks(int argc, char **argv, const std::function<void()> &release = {}, bool offscreen = false)
{
    if (offscreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (release)
        release();
    return 0;
}

} // namespace kv::bench

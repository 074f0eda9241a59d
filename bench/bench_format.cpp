// Speed of the formatter on hostile input: a date pattern of one repeated letter and a grouped
// number pattern over a value of a million digits. Formatting is linear in the pattern and the
// value, so the time per character stays flat as the input grows.
#include "BenchMain.h"
#include "platform/Format.h"

#include <QCoreApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

void BM_LongDatePattern(benchmark::State &st)
{
    const QString pattern(st.range(0), QLatin1Char('d'));
    const QDateTime moment(QDate(2024, 2, 29), QTime(13, 5, 9));
    for (auto _ : st)
        benchmark::DoNotOptimize(FormatValue(moment, pattern));
    st.SetComplexityN(st.range(0));
    st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_LongDatePattern)->Arg(1 << 16)->Arg(1 << 18)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Complexity();

void BM_GroupedLongNumber(benchmark::State &st)
{
    const QString value = QString(st.range(0), QLatin1Char('7')) + QStringLiteral(".123456");
    for (auto _ : st)
        benchmark::DoNotOptimize(FormatValue(value, QStringLiteral("#,##0.0000")));
    st.SetComplexityN(st.range(0));
    st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_GroupedLongNumber)->Arg(1 << 16)->Arg(1 << 18)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks(argc, argv);
}

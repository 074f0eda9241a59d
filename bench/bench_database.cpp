// Speed of the account-set layer: the cost of one durable commit, a bulk load in one transaction and
// a lookup by a text key through our collation's index.
#include "BenchMain.h"
#include "platform/Database.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

using namespace kv;

namespace {

// Each benchmark builds its own BenchFile, a new account set in a temporary directory, so rows of
// one never slow another. The one-row benchmark commits after every insert, the bulk load commits
// once for 100,000 rows, and the lookup reads back rows that insertRows wrote. Creating the index
// is left to the benchmarks that want one, before the rows go in.
struct BenchFile
{
    // Declared before db, so the database object is destroyed before its directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    BenchFile()
    {
        db = Database::create(dir.filePath(QStringLiteral("bench.dat")), QStringLiteral("MORDWIX"));
        FieldDef code = FieldDef::text(QStringLiteral("货品编码"), 40);
        db->createTable(QStringLiteral("货品信息表"),
                        {FieldDef::longAuto(QStringLiteral("ID")), code, FieldDef::text(QStringLiteral("名称"), 40),
                         FieldDef::of(QStringLiteral("单价"), FieldType::Currency),
                         FieldDef::of(QStringLiteral("访问时间"), FieldType::Date)});
    }
    void insertRows(int count, bool chinese)
    {
        db->beginTrans();
        for (int i = 0; i < count; ++i)
            db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 名称, 单价, 访问时间) VALUES(?, ?, ?, ?)"),
                             {codeOf(i, chinese), QStringLiteral("螺丝%1").arg(i), i * 0.01,
                              QStringLiteral("2024-01-01 08:00:00")});
        db->commitTrans();
    }
    // Insert and lookup must both take their keys from here: 42 gives "A000042", or "北京-42号" for
    // the Chinese run.
    static QString codeOf(int i, bool chinese)
    {
        return chinese ? QStringLiteral("北京-%1号").arg(i) : QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0'));
    }
};

// The floor of every posting: one row, one durable commit (synchronous=FULL, rollback journal).
void BM_OneRowCommit(benchmark::State &state)
{
    BenchFile file;
    for (auto _ : state) {
        file.db->beginTrans();
        file.db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 单价) VALUES('X', 1.5)"));
        file.db->commitTrans();
    }
}
BENCHMARK(BM_OneRowCommit)->Unit(benchmark::kMillisecond);

void BM_BulkInsert100k(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto file = std::make_unique<BenchFile>();
        file->db->createIndex(QStringLiteral("货品信息表"),
                              {QStringLiteral("货品编码"), {QStringLiteral("货品编码")}, true, false});
        state.ResumeTiming();
        file->insertRows(100000, state.range(0) != 0);
        // Destroying the file is kept out of the time, and the timer must be running again when
        // the loop comes round.
        state.PauseTiming();
        file.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_BulkInsert100k)->Arg(0)->Arg(1)->ArgName("chinese")->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LookupByTextKey(benchmark::State &state)
{
    const bool chinese = state.range(0) != 0;
    BenchFile file;
    file.db->createIndex(QStringLiteral("货品信息表"), {QStringLiteral("货品编码"), {QStringLiteral("货品编码")}, true, false});
    file.insertRows(100000, chinese);
    // The fixed seed repeats the same sequence of keys in every run, which keeps the results
    // comparable.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, 99999);
    for (auto _ : state) {
        // The key is lower-cased on purpose: "a000042" finds the stored "A000042" only through a
        // comparison that ignores case. The Chinese keys have no cased letters and stay as they
        // are.
        const QVariant id = file.db->scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码=?"),
                                            {BenchFile::codeOf(pick(random), chinese).toLower()});
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(BM_LookupByTextKey)->Arg(0)->Arg(1)->ArgName("chinese")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks(argc, argv);
}

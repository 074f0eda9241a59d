// The grid model reads rows lazily: opening a view of 1,000,000 rows (statement checked, columns
// known, first page read) should cost what opening one of 100 rows costs. The bare first-page SELECT
// of the same rows is measured beside it as the yardstick, and reading to the end beside the bare
// SELECT of every row.
#include "BenchMain.h"
#include "platform/Database.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/QueryTableModel.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

using kv::Database;

const QString kSql = QStringLiteral("SELECT * FROM 货品视图 ORDER BY ID");

// One account set per row count, built once for the whole run and closed before the application.
std::map<int, std::unique_ptr<Database>> sets;

Database &accountSet(int rows)
{
    static QTemporaryDir dir;
    auto &db = sets[rows];
    if (!db) {
        db = Database::create(dir.filePath(QStringLiteral("grid%1.dat").arg(rows)), QStringLiteral("MORDWIX"));
        db->createTable(QStringLiteral("货品表"),
                        {kv::FieldDef::longAuto(QStringLiteral("ID")), kv::FieldDef::text(QStringLiteral("名称"), 20),
                         kv::FieldDef::of(QStringLiteral("数量"), kv::FieldType::Double),
                         kv::FieldDef::of(QStringLiteral("金额"), kv::FieldType::Currency),
                         kv::FieldDef::of(QStringLiteral("时间"), kv::FieldType::Date)});
        db->createView(QStringLiteral("货品视图"),
                       QStringLiteral("SELECT ID, 名称, 数量, 金额, 时间 FROM 货品表"),
                       QStringLiteral("货品表"));
        db->beginTrans();
        db->exec(QStringLiteral("INSERT INTO 货品表 (名称, 数量, 金额, 时间) "
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                "SELECT printf('N%07d', i), i, i / 10.0, '2024-01-01 08:00:00' FROM n"),
                 {rows});
        db->commitTrans();
    }
    return *db;
}

void BM_OpenViewFirstPage(benchmark::State &state)
{
    Database &db = accountSet(int(state.range(0)));
    for (auto _ : state) {
        kv::DataSource source;
        source.open(db, kSql, {}, QStringLiteral("货品表"));
        benchmark::DoNotOptimize(source.model()->rowCount());
    }
}
BENCHMARK(BM_OpenViewFirstPage)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_BareSelectFirstPage(benchmark::State &state)
{
    Database &db = accountSet(int(state.range(0)));
    for (auto _ : state) {
        QSqlQuery query(db.connection());
        query.setForwardOnly(true);
        query.exec(kSql);
        QVector<QVector<QVariant>> rows;
        while (rows.size() < 256 && query.next()) {
            QVector<QVariant> row;
            for (int c = 0; c < 6; ++c)
                row << query.value(c);
            rows << std::move(row);
        }
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_BareSelectFirstPage)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_ReadToTheEnd(benchmark::State &state)
{
    Database &db = accountSet(int(state.range(0)));
    for (auto _ : state) {
        kv::QueryTableModel model;
        model.setQuery(db, kSql, {}, QStringLiteral("货品表"));
        // As a grid scrolled to its end asks: page after page.
        while (model.canFetchMore())
            model.fetchMore();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ReadToTheEnd)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareSelectToTheEnd(benchmark::State &state)
{
    Database &db = accountSet(int(state.range(0)));
    for (auto _ : state) {
        QSqlQuery query(db.connection());
        query.setForwardOnly(true);
        query.exec(kSql);
        QVector<QVector<QVariant>> rows;
        while (query.next()) {
            QVector<QVariant> row;
            for (int c = 0; c < 6; ++c)
                row << query.value(c);
            rows << std::move(row);
        }
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_BareSelectToTheEnd)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks(argc, argv, [] {
        sets.clear();
    });
}

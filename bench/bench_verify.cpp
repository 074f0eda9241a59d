// Speed of the five stock verification checks on a large account set: 100,000 goods, one stock row
// each and ten cost layers each (1,000,000 layers), one goods item in a hundred made inconsistent.
// Each check runs through the verification engine (RunVerifyCheck, rows read into the list's items)
// and, alternately, as the bare SQL of the same check read row by row; reported with their ratio.
// Goals: each check at most 1.5 times its bare SQL, and all five together under 2 seconds.
#include "BenchMain.h"
#include "core/NewAccountSet.h"
#include "platform/Database.h"
#include "stockcheck/StockVerification.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

constexpr int kGoods = 100000;
constexpr int kLayersPerGoods = 10;

struct VerifyAccountSet
{
    QTemporaryDir dir;
    std::unique_ptr<Database> db;

    VerifyAccountSet()
    {
        db = CreateAccountSet(dir.filePath(QStringLiteral("bench.dat")), QStringLiteral("MORDWIX"));
        QSqlDatabase c = db->connection();
        db->beginTrans();
        QSqlQuery goods(c), stock(c), layer(c);
        goods.prepare(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 平均单价, 库存总额) VALUES (?, ?, ?, ?, ?, '个', ?, ?)"));
        stock.prepare(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, 'A区', ?)"));
        layer.prepare(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, ?, ?, ?, ?)"));
        for (int i = 1; i <= kGoods; ++i) {
            // Ten layers of 1 to 10 at 2.5: quantity 55, value 137.5, average 2.5.
            const bool broken = i % 100 == 0;
            goods.addBindValue(i);
            goods.addBindValue(QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')));
            goods.addBindValue(QStringLiteral("类别%1").arg(i % 50));
            goods.addBindValue(QStringLiteral("名称%1").arg(i % 5000));
            goods.addBindValue(QStringLiteral("型号%1").arg(i));
            goods.addBindValue(broken ? 2.6 : 2.5);
            goods.addBindValue(broken ? 130.0 : 137.5);
            goods.exec();
            if (i % 1000 != 500) {   // a few goods have layers and no stock row
                stock.addBindValue(i);
                stock.addBindValue(broken ? 54.0 : 55.0);
                stock.exec();
            }
            for (int k = 1; k <= kLayersPerGoods; ++k) {
                layer.addBindValue(i);
                layer.addBindValue(double(k));
                layer.addBindValue(2.5);
                layer.addBindValue(2.5 * k);
                layer.addBindValue(QStringLiteral("2003-01-%1 08:00:00").arg(k, 2, 10, QLatin1Char('0')));
                layer.exec();
            }
        }
        db->commitTrans();
        db->exec(QStringLiteral("ANALYZE"));
    }
};

VerifyAccountSet &accountSet()
{
    static VerifyAccountSet set;
    return set;
}

// The same checks written plainly: the aggregates and conditions without the program's rounding.
QString bareSql(int check)
{
    switch (check) {
    case 1:
        return QStringLiteral("SELECT g.ID, g.货品编码, g.类别, g.名称, g.型号, l.数量 - s.数量 FROM 货品信息表 g "
                              "JOIN (SELECT ID, SUM(数量) AS 数量 FROM 库存序列表 GROUP BY ID) l ON l.ID = g.ID "
                              "JOIN (SELECT ID, SUM(数量) AS 数量 FROM 当前库存表 GROUP BY ID) s ON s.ID = g.ID "
                              "WHERE l.数量 <> s.数量");
    case 2:
        return QStringLiteral("SELECT g.ID, g.货品编码, g.类别, g.名称, g.型号, SUM(s.数量) FROM 货品信息表 g JOIN 当前库存表 s "
                              "ON s.ID = g.ID WHERE NOT EXISTS (SELECT 1 FROM 库存序列表 l WHERE l.ID = g.ID) GROUP BY g.ID "
                              "HAVING SUM(s.数量) <> 0");
    case 3:
        return QStringLiteral("SELECT g.ID, g.货品编码, g.类别, g.名称, g.型号, SUM(l.数量) FROM 货品信息表 g JOIN 库存序列表 l "
                              "ON l.ID = g.ID WHERE NOT EXISTS (SELECT 1 FROM 当前库存表 s WHERE s.ID = g.ID) GROUP BY g.ID "
                              "HAVING SUM(l.数量) <> 0");
    case 4:
        return QStringLiteral("SELECT g.ID, g.货品编码, g.类别, g.名称, g.型号, SUM(l.总额) - g.库存总额 FROM 货品信息表 g "
                              "JOIN 库存序列表 l ON l.ID = g.ID GROUP BY g.ID HAVING SUM(l.总额) <> g.库存总额");
    default:
        return QStringLiteral("SELECT g.ID, g.货品编码, g.类别, g.名称, g.型号, g.平均单价, g.平均单价 - g.库存总额 / SUM(s.数量) "
                              "FROM 货品信息表 g JOIN 当前库存表 s ON s.ID = g.ID GROUP BY g.ID "
                              "HAVING SUM(s.数量) <> 0 AND g.平均单价 <> g.库存总额 / SUM(s.数量)");
    }
}

int readBare(Database &db, const QString &sql)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    q.exec(sql);
    const int columns = q.record().count();
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}

// One check (range 1..5), or all five together (range 0), through the engine and as bare SQL.
void BM_VerifyCheck(benchmark::State &state)
{
    Database &db = *accountSet().db;
    const int only = int(state.range(0));
    const QList<int> checks = only ? QList<int>{only} : QList<int>{1, 2, 3, 4, 5};
    double engineSeconds = 0, bareSeconds = 0;
    qint64 engineRows = 0, bareRows = 0;
    for (auto _ : state) {
        engineRows = bareRows = 0;
        QElapsedTimer t;
        t.start();
        for (int check : checks)
            engineRows += RunVerifyCheck(db, check).size();
        engineSeconds += t.nsecsElapsed() / 1e9;
        state.PauseTiming();
        t.restart();
        for (int check : checks)
            bareRows += readBare(db, bareSql(check));
        bareSeconds += t.nsecsElapsed() / 1e9;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["engine_ms"] = engineSeconds / n * 1e3;
    state.counters["bare_ms"] = bareSeconds / n * 1e3;
    state.counters["ratio"] = bareSeconds > 0 ? engineSeconds / bareSeconds : 0;
    state.counters["rows"] = double(engineRows);
    if (engineRows != bareRows)
        state.SkipWithError("the engine and the bare SQL found different goods");
}

} // namespace

BENCHMARK(BM_VerifyCheck)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks(argc, argv);
}

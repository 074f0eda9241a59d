// Speed of posting: stock-out lines that each consume several FIFO layers and commit on their own,
// as ratios to the bare one-row durable commit measured on the same disk in the same run; and the
// same posting with a million rows already in the record tables. Each under the rollback journal
// (journal 0, network folders) and under write-ahead logging (journal 1, local disks).
// BM_PostStockOutLargeSet posts to random goods among the 100,000 of the large account set
// (LargeAccountSet.h, 1,000,000 stock-in rows, either filler), each with three cost layers, under the
// journal a local disk gets. Goal: at least 0.5 of the bare commit.
#include "BenchMain.h"
#include "LargeAccountSet.h"
#include "core/NewAccountSet.h"
#include "core/WorkingSettings.h"
#include "platform/Database.h"
#include "CommitFloor.h"
#include "platform/ScriptedUserService.h"
#include "posting/GoodInfLine.h"
#include "posting/PostingState.h"
#include "posting/Posters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>

using namespace kv;
using kv::bench::Floor;

namespace {

constexpr int kGoods = 100;
constexpr int kLinesPerGoods = 100;       // 10,000 lines in all
constexpr int kLayersPerLine = 3;         // each line takes 3 units from 3 one-unit layers

// An account set in a folder of its own with what the posters need beside it.
struct PostingSet
{
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    WorkingSettings settings;
    PostingState state;
    ScriptedUserService ui;
    std::unique_ptr<PostingContext> ctx;

    // One stock-out line in a transaction of its own, timed into nanos; the floor takes its burst
    // after every 50 lines. False (the benchmark stopped) when the posting fails.
    bool postTimed(benchmark::State &st, GoodInfLine &l, Floor &floor, int &line, qint64 &nanos)
    {
        QElapsedTimer timer;
        timer.start();
        Transaction t(*db);
        const int r = PostStockOut(*ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText);
        if (r != 0) {
            st.SkipWithError(("posting failed: " + ui.lastMessage()).toStdString().c_str());
            return false;
        }
        t.commit();
        nanos += timer.nsecsElapsed();
        if (++line % 50 == 0)
            floor.burst(5);
        return true;
    }
};

struct PostingBench : PostingSet
{
    PostingBench(qint64 existingRows, JournalMode journal)
    {
        OpenOptions options;
        options.journal = journal;
        db = CreateAccountSet(dir.filePath(QStringLiteral("storage.dat")), QStringLiteral("MORDWIX"), options);
        ctx = std::make_unique<PostingContext>(PostingContext{*db, settings, state, ui, {}});
        state.EntryMode = 1;
        db->beginTrans();
        for (int g = 1; g <= kGoods; ++g) {
            const int units = kLinesPerGoods * kLayersPerLine;
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 库存总额, 增值税率) "
                                    "VALUES (?, ?, '五金', ?, 'M1', '个', ?, 170)"),
                     {g, QStringLiteral("G%1").arg(g), QStringLiteral("零件%1").arg(g), units * 2.5});
            db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '一号库', ?)"), {g, units});
            for (int l = 0; l < units; ++l)
                db->exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, 1, 2.5, 2.5, ?)"),
                         {g, QStringLiteral("2024-01-01 %1:%2:%3")
                                 .arg(l / 3600, 2, 10, QLatin1Char('0'))
                                 .arg(l / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(l % 60, 2, 10, QLatin1Char('0'))});
        }
        // Earlier business: rows spread over many goods and two years, half stock-in, half stock-out.
        for (qint64 i = 0; i < existingRows; ++i) {
            const QString time = QStringLiteral("2022-%1-%2 08:00:00")
                                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            if (i % 2)
                db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 进货价, 备注, BID) "
                                        "VALUES (?, ?, 1, 3, 3, ?, '一号库', 2.5, '2.5,1,2.5;', 0)"),
                         {1000 + i % 50000, i / 10, time});
            else
                db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, BID) "
                                        "VALUES (?, ?, 1, 2.5, 2.5, ?, '一号库', 0)"),
                         {1000 + i % 50000, i / 10, time});
        }
        db->commitTrans();
    }
};

void postStockOuts(benchmark::State &st, qint64 existingRows, JournalMode journal)
{
    PostingBench bench(existingRows, journal);
    Floor floor(bench.dir.path(), journal);
    int line = 0;
    qint64 nanos = 0;
    for (auto _ : st) {
        const int goods = 1 + line % kGoods;
        GoodInfLine l = GoodInfLine::empty(1);
        l.sTexts = {QStringLiteral("五金"), QStringLiteral("零件%1").arg(goods), QStringLiteral("M1"),
                    QStringLiteral("一号库"), QStringLiteral("个"), QStringLiteral("张三"), QStringLiteral("机加车间"),
                    QString()};
        l.sValues = {QString::number(5000000 + line), QString::number(kLayersPerLine), QString(), QString(),
                     QString()};
        if (!bench.postTimed(st, l, floor, line, nanos))
            break;
    }
    bench::reportAgainstFloor(st, line, nanos, floor);
}

void BM_PostStockOutFifo(benchmark::State &st)
{
    postStockOuts(st, st.range(0), st.range(1) ? JournalMode::WriteAhead : JournalMode::Rollback);
}
BENCHMARK(BM_PostStockOutFifo)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->ArgNames({"existing_rows", "journal"})
    ->Iterations(kGoods * kLinesPerGoods)
    ->Unit(benchmark::kMillisecond);

// The large account set of a filler with three cost layers for every goods item and the stock of
// each item equal to its layers. KV_BENCH_FILE names a kept copy (one per filler, as the view
// benchmarks keep it) that is copied here instead of filled again.
struct LargeSetBench : PostingSet
{
    explicit LargeSetBench(bench::Filler filler)
    {
        const QString path = dir.filePath(QStringLiteral("storage.dat"));
        QString kept = qEnvironmentVariable("KV_BENCH_FILE");
        if (!kept.isEmpty())
            kept += u'.' + QString::fromLatin1(bench::fillerName(filler));
        OpenOptions options;
        options.password = QStringLiteral("MORDWIX");
        if (!kept.isEmpty() && !QFileInfo::exists(kept)) {
            // Filled once into the kept file and closed, so the copy below is the whole set.
            bench::FillLargeAccountSet(*CreateAccountSet(kept, QStringLiteral("MORDWIX")), filler);
        }
        if (!kept.isEmpty() && QFileInfo::exists(kept) && QFile::copy(kept, path)) {
            db = Database::open(path, options);
        } else {
            db = CreateAccountSet(path, QStringLiteral("MORDWIX"));
            bench::FillLargeAccountSet(*db, filler);
        }
        db->beginTrans();
        if (db->scalar(QStringLiteral("SELECT count(*) FROM 库存序列表")).toLongLong() == 0)
            db->exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) "
                                    "SELECT g.ID, 5, 2.5, 12.5, '2003-01-0' || l.n || ' 08:00:00' FROM 货品信息表 g, "
                                    "(SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3) l"));
        db->exec(QStringLiteral("UPDATE 当前库存表 SET 数量 = (SELECT total(数量) FROM 库存序列表 s WHERE s.ID = 当前库存表.ID)"));
        db->commitTrans();
        ctx = std::make_unique<PostingContext>(PostingContext{*db, settings, state, ui, {}});
        state.EntryMode = 1;
    }
};

void BM_PostStockOutLargeSet(benchmark::State &st)
{
    LargeSetBench bench{bench::Filler(st.range(0))};
    Floor floor(bench.dir.path());
    std::mt19937 random(42);
    QSqlQuery goods(bench.db->connection());
    goods.prepare(QStringLiteral("SELECT g.类别, g.名称, g.型号, s.货位, g.单位, s.数量 FROM 货品信息表 g "
                                 "JOIN 当前库存表 s ON s.ID = g.ID WHERE g.ID = ?"));
    int line = 0, skipped = 0;
    qint64 nanos = 0;
    for (auto _ : st) {
        // Random goods with stock left; the line takes units from more than one layer when it can.
        QStringList texts;
        double stock = 0;
        do {
            goods.addBindValue(1 + int(random() % unsigned(bench::kGoods)));
            goods.exec();
            goods.next();
            stock = goods.value(5).toDouble();
            texts = {goods.value(0).toString(), goods.value(1).toString(), goods.value(2).toString(),
                     goods.value(3).toString(), goods.value(4).toString(), QStringLiteral("张三"), QStringLiteral("华联"),
                     QString()};
            goods.finish();
            skipped += stock < 1;
        } while (stock < 1);
        GoodInfLine l = GoodInfLine::empty(1);
        l.sTexts = texts;
        l.sValues = {QString::number(6000000 + line), QString::number(std::min(stock, 7.0)), QString(), QString(), QString()};
        if (!bench.postTimed(st, l, floor, line, nanos))
            break;
    }
    bench::reportAgainstFloor(st, line, nanos, floor);
    st.counters["goods_without_stock"] = skipped;
}
BENCHMARK(BM_PostStockOutLargeSet)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("realistic")
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks(argc, argv);
}

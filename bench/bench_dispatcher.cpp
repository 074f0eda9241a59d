// Speed of the dispatcher: a stock-in line through PostDocument (writer lock, poster, number step,
// commit) and the cancel of such a line through it, each as a ratio to the bare one-row durable
// commit measured on the same disk in the same run.
#include "BenchMain.h"
#include "core/NewAccountSet.h"
#include "core/SchemaViews.h"
#include "core/WorkingSettings.h"
#include "platform/Database.h"
#include "CommitFloor.h"
#include "platform/Recordset.h"
#include "platform/ScriptedUserService.h"
#include "posting/GoodInfLine.h"
#include "posting/PostDocument.h"
#include "posting/PostingState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kv;
using kv::bench::Floor;

namespace {

// Times single calls of PostDocument on a small account set of 50 goods, first posting stock-in
// lines, then cancelling them. DispatcherBench holds the account set and the state that
// PostingContext is built from, and OneRowView stands in for the record window when a line is
// cancelled. Between the timed calls a Floor in the same directory commits bare rows, and both
// rates end in one ratio. The cancel run first posts all its lines untimed, then takes them back
// from the highest number down.
constexpr int kLines = 2000;
constexpr int kGoods = 50;

// The record view of the cancel: the one row to cancel, found by its number.
class OneRowView : public PostingViews
{
public:
    explicit OneRowView(Database &db) : m_db(db) {}
    // Must be called before each cancel: recordView() gives null until then, and a pointer it gave
    // earlier dies with the replaced Recordset.
    void select(int number)
    {
        m_rows = std::make_unique<Recordset>(m_db, QStringLiteral("SELECT * FROM 入库登记表 WHERE 入库单号=?"),
                                             QVariantList{number});
    }
    Recordset *recordView() override { return m_rows.get(); }
    int goodDir() const override { return 0; }
    int summaryMode() const override { return 0; }
    // The refresh calls do nothing, so no window work enters the measured time.
    void requeryRecordView() override {}
    void requeryStockView() override {}
    void showViewTotals(int) override {}
    void setHeartbeat(bool) override {}

private:
    Database &m_db;
    std::unique_ptr<Recordset> m_rows;
};

struct DispatcherBench
{
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    WorkingSettings settings;
    PostingState state;
    ScriptedUserService ui;
    std::unique_ptr<PostingContext> ctx;

    DispatcherBench()
    {
        db = CreateAccountSet(dir.filePath(QStringLiteral("storage.dat")), QStringLiteral("MORDWIX"));
        ctx = std::make_unique<PostingContext>(PostingContext{*db, settings, state, ui, {}});
        db->beginTrans();
        for (int g = 1; g <= kGoods; ++g)
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, 库存总额, 增值税率) "
                                    "VALUES (?, ?, '五金', ?, 'M1', '个', 0, 170)"),
                     {g, QStringLiteral("G%1").arg(g), QStringLiteral("零件%1").arg(g)});
        db->commitTrans();
    }
    static GoodInfLine stockIn(int line)
    {
        GoodInfLine l = GoodInfLine::empty(0);
        l.sTexts = {QStringLiteral("五金"), QStringLiteral("零件%1").arg(1 + line % kGoods), QStringLiteral("M1"),
                    QStringLiteral("一号库"), QStringLiteral("个"), QStringLiteral("张三"), QStringLiteral("五金厂"),
                    QString()};
        // The document number is 100000 + line, which the cancel benchmark later selects by; the
        // amounts agree, as 2 × 2.5 = 5.
        l.sValues = {QString::number(100000 + line), QStringLiteral("2"), QStringLiteral("2.5"), QStringLiteral("5"),
                     QString()};
        return l;
    }
};

void BM_DispatchStockIn(benchmark::State &st)
{
    DispatcherBench bench;
    // Its file lies in bench.dir, so the floor is declared after bench and is gone before the
    // directory is removed.
    Floor floor(bench.dir.path());
    PostingHosts hosts;
    bench.state.EntryMode = 0;
    QString lastCode;
    int line = 0;
    qint64 nanos = 0;
    QElapsedTimer timer;
    for (auto _ : st) {
        GoodInfLine l = DispatcherBench::stockIn(line);
        timer.start();
        // Each line has a new number, so the number step writes "LastCode0" every time.
        if (PostDocument(*bench.ctx, hosts, l.sTexts, l.sValues, lastCode) != 0) {
            st.SkipWithError("posting failed");
            break;
        }
        nanos += timer.nsecsElapsed();
        // The time is already added up, so the burst stays out of it. Over 2000 lines this makes
        // 40 bursts of 5, or 200 floor commits.
        if (++line % 50 == 0)
            floor.burst(5);
    }
    bench::reportAgainstFloor(st, line, nanos, floor);
}
BENCHMARK(BM_DispatchStockIn)->Iterations(kLines)->Unit(benchmark::kMillisecond);

void BM_DispatchCancel(benchmark::State &st)
{
    DispatcherBench bench;
    PostingHosts none;
    bench.state.EntryMode = 0;
    QString lastCode;
    for (int line = 0; line < kLines; ++line) {
        GoodInfLine l = DispatcherBench::stockIn(line);
        if (PostDocument(*bench.ctx, none, l.sTexts, l.sValues, lastCode) != 0) {
            st.SkipWithError("setup posting failed");
            return;
        }
    }
    Floor floor(bench.dir.path());
    // Declared after bench, so its open Recordset is destroyed before the database it reads.
    OneRowView view(*bench.db);
    PostingHosts hosts;
    hosts.views = &view;
    int line = kLines;
    int done = 0;
    qint64 nanos = 0;
    QElapsedTimer timer;
    for (auto _ : st) {
        // Newest first, as each stock-in's own layer is still whole.
        --line;
        // The first round selects 101999 and the last 100000. The iteration count equals the
        // number of lines posted above, so a row is left for each round.
        view.select(100000 + line);
        GoodInfLine empty = GoodInfLine::empty(0);
        QString noCode;
        timer.start();
        // The flag makes this PostDocument call a cancel; the texts and values passed are empty,
        // and the row comes from the view. It is cleared before the result is checked, so a
        // failure doesn't leave it set.
        bench.state.UndoInProgress = true;
        const int r = PostDocument(*bench.ctx, hosts, empty.sTexts, empty.sValues, noCode);
        bench.state.UndoInProgress = false;
        if (r != 0) {
            st.SkipWithError("cancel failed");
            break;
        }
        nanos += timer.nsecsElapsed();
        if (++done % 50 == 0)
            floor.burst(5);
    }
    bench::reportAgainstFloor(st, done, nanos, floor);
}
BENCHMARK(BM_DispatchCancel)->Iterations(kLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks(argc, argv);
}

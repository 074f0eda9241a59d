// Backup, restore and compaction of a 256 MB account set, each against a plain copy of the same file
// (synced to the disk, as the volumes and the replaced set are) measured in the same run: "vs_copy" is the operation's speed as a share of the copy's (goal: at
// least 0.5 for the uncompressed backup and restore), "x_copy" the compaction's time as a multiple
// of the copy's (goal: at most 2). The compressed backup and restore (the volumes hold a cabinet)
// are measured the same way, without a goal.
#include "BenchMain.h"
#include "core/CoreState.h"
#include "core/NewAccountSet.h"
#include "maintenance/BackupRestore.h"
#include "maintenance/BackupVolumes.h"
#include "platform/ScriptedUserService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <unistd.h>

using namespace kv;

namespace {

const QString kPassword = QStringLiteral("MORDWIX");
constexpr qint64 kTargetBytes = qint64(256) << 20;

// A plain copy as a backup needs it: the copy's bytes on the disk (synced), like every volume.
void syncedCopy(const QString &from, const QString &to)
{
    QFile::copy(from, to);
    QFile copied(to);
    if (copied.open(QIODevice::ReadWrite))
        ::fsync(copied.handle());
}

double seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The account set, filled with stock-in rows until its file is 256 MB, and the time of a plain copy.
struct BigSet
{
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
    double copySeconds = 0;

    BigSet()
    {
        path = dir.filePath(QStringLiteral("storage.dat"));
        auto db = CreateAccountSet(path, kPassword);
        int id = 0;
        while (QFileInfo(path).size() < kTargetBytes) {
            db->beginTrans();
            QSqlQuery q(db->connection());
            q.prepare(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                     "VALUES (?, ?, 3, 2.5, 7.5, ?, '仓库A区第三排货架', 1, 1, 0)"));
            for (int i = 0; i < 200000; ++i, ++id) {
                q.addBindValue(id % 100000);
                q.addBindValue(id / 4);
                q.addBindValue(QStringLiteral("2003-%1-%2 10:00:00").arg(1 + id % 12, 2, 10, QLatin1Char('0')).arg(1 + id % 28, 2, 10, QLatin1Char('0')));
                q.exec();
            }
            db->commitTrans();
            db->checkpoint();
        }
        db.reset();
        bytes = QFileInfo(path).size();
        const QString copy = dir.filePath(QStringLiteral("copy.dat"));
        copySeconds = 1e9;
        for (int i = 0; i < 2; ++i) {
            QFile::remove(copy);
            copySeconds = std::min(copySeconds, seconds([&] { syncedCopy(path, copy); }));
        }
        QFile::remove(copy);
    }
};

BigSet &bigSet()
{
    static BigSet set;
    return set;
}

struct Run
{
    ScriptedUserService ui;
    CoreState core;
    AccountFileContext ctx{core, ui, kPassword, {}, {}, {}, {}, {}, nullptr, {}};
};

void report(benchmark::State &state, double total, int runs)
{
    BigSet &set = bigSet();
    const double each = total / runs;
    state.counters["MB/s"] = double(set.bytes) / (1 << 20) / each;
    state.counters["copy_MB/s"] = double(set.bytes) / (1 << 20) / set.copySeconds;
    state.counters["vs_copy"] = set.copySeconds / each;
    state.counters["x_copy"] = each / set.copySeconds;
}

void BM_PlainCopy(benchmark::State &state)
{
    BigSet &set = bigSet();
    const QString copy = set.dir.filePath(QStringLiteral("copy.dat"));
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        QFile::remove(copy);
        total += seconds([&] { syncedCopy(set.path, copy); });
        ++runs;
    }
    QFile::remove(copy);
    report(state, total, runs);
}

// An external backup of the set, packed into a cabinet or not, written as volumes in a folder.
void externalBackup(benchmark::State &state, bool packed)
{
    BigSet &set = bigSet();
    QTemporaryDir volumes;
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        Run run;
        QString target = volumes.filePath(QStringLiteral("b%1.KVB").arg(runs));
        total += seconds([&] { BackupDataFile(run.ctx, false, true, set.path, true, false, target, !packed, true); });
        ++runs;
        if (!QFileInfo::exists(target))
            state.SkipWithError("no backup written");
        state.counters["volume_MB"] = double(QFileInfo(target).size()) / (1 << 20);
        QFile::remove(target);
    }
    report(state, total, runs);
}

// A restore from such a backup.
void externalRestore(benchmark::State &state, bool packed)
{
    BigSet &set = bigSet();
    QTemporaryDir volumes;
    QString target = volumes.filePath(QStringLiteral("r.KVB"));
    {
        Run run;
        BackupDataFile(run.ctx, false, true, set.path, true, false, target, !packed, true);
    }
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        Run run;
        QString data = set.path;
        QString source = target;
        int result = 0;
        total += seconds([&] { result = RestoreDataFile(run.ctx, false, true, data, true, false, source); });
        ++runs;
        if (result != 1)
            state.SkipWithError("restore failed");
    }
    report(state, total, runs);
}

void BM_ExternalBackupUncompressed(benchmark::State &state)
{
    externalBackup(state, false);
}

void BM_ExternalRestoreUncompressed(benchmark::State &state)
{
    externalRestore(state, false);
}

void BM_ExternalBackupCompressed(benchmark::State &state)
{
    externalBackup(state, true);
}

void BM_ExternalRestoreCompressed(benchmark::State &state)
{
    externalRestore(state, true);
}

void BM_Compact(benchmark::State &state)
{
    BigSet &set = bigSet();
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        Run run;
        int result = 0;
        total += seconds([&] { result = CompactDataFile(run.ctx, true, set.path, true, true); });
        ++runs;
        if (result != 1)
            state.SkipWithError("compaction failed");
    }
    report(state, total, runs);
}

// The scrambler alone, over blocks as the volume writer passes them.
void BM_Scramble(benchmark::State &state)
{
    QByteArray block(1 << 20, 'a');
    qint64 position = 29;
    for (auto _ : state) {
        BackupVolume::scramble(block, position);
        position = (position + block.size()) % kTargetBytes;   // the positions of a 256 MB volume
    }
    state.SetBytesProcessed(state.iterations() * block.size());
}

BENCHMARK(BM_Scramble);
BENCHMARK(BM_PlainCopy)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExternalBackupUncompressed)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExternalRestoreUncompressed)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compact)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExternalBackupCompressed)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExternalRestoreCompressed)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kv::bench::runBenchmarks(argc, argv);
}

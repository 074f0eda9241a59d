#pragma once
// The sync floor of the posting benchmarks: one bare row and one durable commit, on a file beside the
// account set. Measured in small bursts between the postings, so both see the same disk and load.
#include "platform/Database.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace kv::bench {

struct Floor
{
    std::unique_ptr<Database> db;
    qint64 commits = 0;
    qint64 nanos = 0;

    explicit Floor(const QString &folder, JournalMode journal = JournalMode::Automatic)
    {
        OpenOptions options;
        options.journal = journal;
        db = Database::create(folder + QStringLiteral("/floor.dat"), QStringLiteral("MORDWIX"), options);
        db->createTable(QStringLiteral("货品信息表"),
                        {FieldDef::longAuto(QStringLiteral("ID")), FieldDef::text(QStringLiteral("货品编码"), 40),
                         FieldDef::of(QStringLiteral("单价"), FieldType::Currency)});
    }
    void burst(int count)
    {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i) {
            db->beginTrans();
            db->execAffected(QStringLiteral("INSERT INTO 货品信息表(货品编码, 单价) VALUES('X', 1.5)"));
            db->commitTrans();
        }
        nanos += timer.nsecsElapsed();
        commits += count;
    }
    double perSecond() const { return commits / (nanos / 1e9); }
};

// The counters of a posting benchmark: lines posted per second, the floor's commits per second and
// their ratio (the goal).
inline void reportAgainstFloor(benchmark::State &st, int lines, qint64 nanos, const Floor &floor)
{
    const double perSecond = lines / (nanos / 1e9);
    st.counters["lines_per_s"] = perSecond;
    st.counters["floor_commits_per_s"] = floor.perSecond();
    st.counters["ratio_to_floor"] = perSecond / floor.perSecond();
}

} // namespace kv::bench

#pragma once
// The resident memory of the benchmark process, for the benchmarks that check a run does not grow.
#include <QFile>
#include <QList>

namespace kv::bench {

// Resident pages of this process in kB (0 where /proc is missing).
inline long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * 4 : 0;
}

} // namespace kv::bench

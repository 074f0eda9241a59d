#pragma once
// How many files the test's process holds open, for runs that must leave none behind. Qt's own
// thread pool lends threads to image and print work and lets them go only after half a minute
// idle, each holding a descriptor of its own; the pool is emptied first, so that the count holds
// what the program keeps open and not what the machine's load left lying about.
#include <QDir>
#include <QThreadPool>

namespace kv::test {

inline int openFileCount()
{
    QThreadPool::globalInstance()->waitForDone();
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

} // namespace kv::test

#pragma once
// Another workstation in the middle of reading an account set: its open read transaction holds the
// shared lock of a set kept with the rollback journal, which keeps any commit of this program waiting
// until it gives up. The lock lasts as long as the returned connection.
#include "platform/Database.h"

#include <chrono>
#include <memory>

namespace kv::test {

inline std::unique_ptr<Database> startReading(const QString &path, const QString &password)
{
    OpenOptions options;
    options.password = password;
    options.readOnly = true;
    options.lockWait = std::chrono::milliseconds(300);
    std::unique_ptr<Database> reader = Database::open(path, options);
    reader->beginTrans();
    reader->scalar(QStringLiteral("SELECT COUNT(*) FROM 系统信息表"));
    return reader;
}

} // namespace kv::test

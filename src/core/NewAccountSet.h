#pragma once
// Making a new account set from the program's own schema: every built-in table with its columns and
// indexes, the saved queries and the seed rows of 系统信息表.
#include "platform/Database.h"
#include <memory>

namespace kv {

// Creates the file (it must not exist) and returns it open. Raises DbError.
std::unique_ptr<Database> CreateAccountSet(const QString &path, const QString &password,
                                           const OpenOptions &options = {});

} // namespace kv

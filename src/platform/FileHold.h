#pragma once
// Keeping a file that is about to be replaced shut to every opening.
#include <QString>
#include <memory>

namespace kv {

// Keeps every opening of the file at path out, in this process and in others, as an exclusive
// opening does, without opening it as a database: for a whole-file operation that replaces a file it
// has no connection to. Raises InUse while the file is open anywhere; released when destroyed.
std::shared_ptr<void> holdFileShut(const QString &path);

} // namespace kv

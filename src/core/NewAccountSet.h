#pragma once
// Making a new account set from the program's own schema: every built-in table with its columns and
// indexes, the saved queries and the initial rows of 系统信息表.
#include "platform/Database.h"
#include <memory>

namespace kv {

// Creates the file (it must not exist) and returns it open. Raises DbError.
std::unique_ptr<Database> CreateAccountSet(const QString &path, const QString &password,
                                           const OpenOptions &options = {});
// Makes the account set at path (the default "storage.dat" at start-up) when no file is there.
// True when it was made now. Raises DbError.
bool CreateAccountSetIfMissing(const QString &path, const QString &password);
// Makes a new account set under another name beside path and renames it over path whole, so that
// nobody opens a half-made set and a set that cannot be made leaves a file already there as it was.
// Where path is a link, the set takes the place of the file it leads to and the link stays. The
// caller keeps everyone else out of path meanwhile. Raises DbError.
void CreateAccountSetInPlace(const QString &path, const QString &password);
// The CREATE statements of a new account set (tables, indexes, views, triggers, in order): what a
// repair puts in place of schema rows that damage made unreadable. The model set is made in the
// temp folder, or in workFolder when the temp folder cannot be written (full, missing, read-only).
QStringList AccountSetSchemaStatements(const QString &workFolder = QString());

} // namespace kv

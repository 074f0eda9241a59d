#pragma once
// Creating and dropping the user tables of an account set (tables that are not built in).
#include <QString>

namespace kv {

class Database;

// Creates a user table holding only "ID", an auto-increment Long. Raises DbError with a message for
// the user when the name is not allowed (InvalidNameReason) or a table or query has it already.
void CreateUserTable(Database &db, const QString &name);
// Drops a user table with all its rows. Raises DbError for a built-in or missing table.
void DropUserTable(Database &db, const QString &name);

} // namespace kv

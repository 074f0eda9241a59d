#pragma once
// The account set's stock-check settings as every workstation reads them afresh: "CheckMode" (6 while
// a check runs) and "CheckID" (the current check). They are read as the opening of the account set
// reads them, so a value another version wrote as "6.0" or "7e0" means 6 or 7.
namespace kv {

class Database;
class UserService;

// Whether the account set says a check runs (CheckMode 6).
bool StockCheckRunning(Database &db, UserService &ui);
// The account set's current check (CheckID); -1 when it names none.
long StoredCheckID(Database &db, UserService &ui);

} // namespace kv

#pragma once
// The rules under which SQL written in a script runs, for as long as a guard lives: the stored
// password forms read as nothing (the Demo column of 系统信息表), the stored hash of the account-set
// password cannot be read and our own system tables cannot be changed; the account, rights and lock rows of 系统信息表 cannot be added, changed
// or deleted. The program's own statements on the same connection are not affected.
namespace kv {

class Database;

class ScriptSqlGuard
{
public:
    explicit ScriptSqlGuard(Database &db);
    ~ScriptSqlGuard();
    ScriptSqlGuard(const ScriptSqlGuard &) = delete;
    ScriptSqlGuard &operator=(const ScriptSqlGuard &) = delete;

private:
    Database &m_db;
};

} // namespace kv

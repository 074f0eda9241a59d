#pragma once
// The database host functions of the document scripts: GetFromList (the record picker over any
// table), UpdateList (adds a value to a list table unless a row has it), ExcuteSQL, GetTBLValue,
// SetTBLValue and Debug. Each call that may write runs in one transaction under the writer lock,
// and every script statement runs under the user-SQL guard; a failure is rolled back and shown
// with the warning icon, and the script goes on.
#include "script/ActionScriptEngine.h"

namespace kv {

class Database;
class UserService;

class cEXExcute : public iEXExcute
{
public:
    cEXExcute(Database &db, UserService &ui, RecordPicker pickRecord = {});
    void Excute(cFunction &funcInfo) override;
    void GetFunctions(Functions &functions) override;

private:
    void GetFromList(cVariants &p);
    void UpdateList(cVariants &p);
    void ExcuteSQL(cVariants &p);
    void GetTBLValue(cVariants &p);
    void SetTBLValue(cVariants &p);
    void report(const QString &text);

    Database &m_db;
    UserService &m_ui;
    RecordPicker m_pickRecord;
};

} // namespace kv

#pragma once
// The database host functions of the document scripts: GetFromList (the record picker over any
// table), UpdateList (adds a value to a list table unless a row has it), ExcuteSQL, GetTBLValue,
// SetTBLValue and Debug. Each call that may write runs in one transaction under the writer lock,
// and every statement runs in the user-SQL context as typed queries do (no password forms, no
// change of 系统信息表, of the program's own tables or of the schema); a failure is rolled back and
// shown with the warning icon, and the script goes on.
#include "script/ActionScriptEngine.h"

#include <QDateTime>

#include <functional>

namespace kv {

class Database;
class UserService;

class cEXExcute : public iEXExcute
{
public:
    // clock: the time UpdateList stamps a required date field with; none: the system clock.
    cEXExcute(Database &db, UserService &ui, RecordPicker pickRecord = {}, std::function<QDateTime()> clock = {});
    void Excute(cFunction &funcInfo) override;
    void GetFunctions(Functions &functions) override;
    bool TakesSqlText(const cFunction &funcInfo, int position) const override;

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
    std::function<QDateTime()> m_clock;
};

} // namespace kv

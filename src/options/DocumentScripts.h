#pragma once
// The document scripts of the four record kinds as the customization window edits them: items
// "header:=body" per kind, shown and changed one procedure at a time, stored as the settings
// "ActScript0".."ActScript3" (items joined by NUL characters), all four in one transaction.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kv {

class Database;
class UserService;

// The procedures the document entry window runs, in the order the editor lists them.
const QStringList &ScriptProcedureHeaders();

// The body of the first item whose header is exactly header; empty when there is none.
QString ScriptBody(const QStringList &items, const QString &header);
// Keeps body (without leading and trailing blanks; line breaks inside stay) as the body of header's
// item, appending the item when there is none.
void KeepScriptBody(QStringList &items, const QString &header, const QString &body);
// The stored text of a kind: the items of the five procedures (header compared without case), in
// order, joined by single NUL characters.
QString StoredScriptText(const QStringList &items);

// The items stored now for a kind (record kind 0 to 3).
QStringList StoredScripts(Database &db, UserService &ui, int kind);

// Writes "ActScript" + kind for every (kind, items) pair in one transaction. A setting that cannot be
// written rolls the whole save back (no kind changes); the failure is shown. True when saved.
bool SaveScripts(Database &db, UserService &ui, const QList<QPair<int, QStringList>> &kinds);

} // namespace kv

#pragma once
// The adapter for SQL and criteria written in the old dialect by users, stored scripts, templates and
// add-ins: #date# literals, TOP n [PERCENT], & concatenation, ! qualifiers, DELETE *, DISTINCTROW,
// True/False, [bracketed names], "double-quoted" strings, LIKE with the old wildcards; the functions
// such texts call (IIf, Format, Val, Nz, ...) are registered on every connection.
#include <QString>

struct sqlite3;

namespace kv {

// Turns an old-dialect statement or criterion into SQLite's. Raises DbError(SyntaxError) for text
// that is not a statement of that dialect, never returning a silently different query.
QString adaptLegacySql(const QString &legacySql);
QString adaptLegacyCriterion(const QString &criterion);
// Whether a word shapes a statement of that dialect (SELECT, FROM, ORDER, ...): a name spelled so
// stands for a table, query or column only in brackets.
bool isLegacyReservedWord(const QString &word);
// Registers the legacy SQL functions and the wildcard LIKE (replacing SQLite's like()) on one connection.
void registerLegacyFunctions(sqlite3 *db);
// Our text collation "KVTEXT" (case-insensitive, Chinese by pinyin), on one connection.
void registerTextCollation(sqlite3 *db);
// Two texts compared as that collation compares them (-1, 0 or 1): what the account set takes for one
// value, code or name is one value wherever the program compares texts in memory too.
int compareStoredText(const QString &a, const QString &b);
// The old wildcard match: * ? # [a-z] [!a], case-insensitive.
bool wildcardMatch(const QString &text, const QString &pattern);

} // namespace kv

#pragma once
// Text routines of the ad hoc query road: names, the extra condition of a filter, the condition
// grouping of the query builder and the renaming of tables inside a statement. No database here.
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// "[name]" for a name that is not bracketed yet and is not one plain word (letters, digits and "_",
// not beginning with a digit); a plain word or a bracketed name unchanged.
QString BracketName(const QString &name);
// Whether a statement of the old dialect can name it at all: brackets enclose a name up to the first
// "]" and hold no "[" or line break, and nothing escapes them. Another tool may have named a query or
// a column with them ("a] OR [b"): such a name written in brackets would become part of the statement.
bool CanBracketName(const QString &name);
// Everything after the first "." (the argument is replaced by it), or the text unchanged.
QString StripQualifier(QString &text);

// Adds a condition to a complete SELECT statement: the new condition and the old one each in
// parentheses, joined by AND or OR, in the statement's own WHERE clause (never one of a subquery or
// a string literal). The result ends with ";"; an empty condition gives an empty text.
QString AddCriteria(const QString &statement, const QString &condition, bool joinWithAnd);

// The words of a statement outside literals and bracketed names, upper-cased, each with its position
// and the depth of parentheses it stands in; commas count as words.
struct StatementWord
{
    QString word;
    qsizetype at = 0;
    int depth = 0;
};
QList<StatementWord> StatementWords(const QString &statement);

// The text with a line break after it when its last line ends in a note ("-- …"), so that what is
// written after it is not taken into the note.
QString endingNoteClosed(const QString &text);

// Whether a statement keeps only its first rows (TOP n before its outer FROM): its ORDER BY then
// chooses which rows there are, not only their order.
bool HasTopLimit(const QString &statement);

// Whether a statement reads its rows from a sub-select of its own (SELECT * FROM (SELECT …) …): its
// columns are the sub-select's, known by their names; an alias given inside is no expression the
// outer statement can name.
bool SelectsFromSubquery(const QString &statement);

// What a filter narrows: the statement itself, or, for one limited to its first rows (TOP), one that
// groups its rows or one that joins several SELECTs by UNION, "SELECT * FROM (statement) AS 结果;":
// the first rows' own WHERE would choose other first rows, a grouped statement's WHERE can hold no
// summary column, and a WHERE of a UNION belongs to one of its parts. A statement that already reads
// such a sub-select is returned as it is.
QString FilterSource(const QString &statement);

// A SELECT without its outer ORDER BY, for figures over its rows that do not depend on their order;
// unchanged when an outer LIMIT makes the order choose the rows.
QString WithoutOuterOrder(const QString &sql);

// The next word of text up to the delimiter; text loses the word and the delimiter. A stretch in
// double quotes stays one word; one double quote is removed at each end of the word.
QString NextToken(QString &text, const QString &delimiter);

// Replaces the table name by `replacement` wherever it stands as a whole word or as "[name]",
// leaving string literals alone. Returns the number of replacements.
int ReplaceTableToken(QString &text, const QString &tableName, const QString &replacement);

// What the query builder's controls hold when a statement is assembled.
struct QueryForm
{
    QStringList tables;          // selected sources (the list allows one)
    QStringList listedFields;    // every entry of the field list
    QStringList selectedFields;  // the selected ones, in list order
    QString criteria;            // the condition, or the whole statement in direct mode
    QString groupBy;             // "（无）" for none
    QString orderBy;             // "（无）" for none
    bool descending = false;
    QString topN;                // empty for no limit
    bool topPercent = false;
    bool directSql = false;
};

inline const QString kNoneChoice = QStringLiteral("（无）");

// The longest condition text a statement is assembled from (the "AND " put in front counted).
constexpr qsizetype kMaxCriteriaLength = 32767;

struct BuiltSql
{
    // The part of the window the user corrects when nothing was built.
    enum class Fault { None, Source, Condition, TopN };
    QString sql;     // ends with ";"; empty when nothing was built
    QString error;   // why not, when sql is empty
    Fault fault = Fault::None;
};

// The SELECT statement of the builder, or the typed statement in direct mode.
BuiltSql BuildSQL(const QueryForm &form);

} // namespace kv

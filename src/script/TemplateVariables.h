#pragma once
// The variables of one print-template run: text (STRING) and number (NUMERIC) scalars, and
// RECORDSET variables whose value is a query on the open account set. Templates refer to a scalar
// as #NAME; names are case-insensitive. Also the reading of a DO ... LOOP block into memory.
#include "platform/Recordset.h"

#include <QIODevice>
#include <QList>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace kv {

class Database;
class UserService;

// One printed column of a row (PRNINFO): a spool text line whose text field is a record expression.
struct TemplatePrintInfo
{
    QString name;
    QString fontLine;
    QString templateLine;
    QString formats;
    QString fill;
    QString prefix;
};

// A running total over printed rows (ACCUMINFO): target += expression for every row.
struct TemplateAccum
{
    QString name;
    QString target;
    QString expression;
};

struct TemplateVar
{
    QString name;      // upper-cased
    QString type;      // "STRING" or "NUMERIC"
    QString value;
    bool userInput = false;   // typed by the user or given by the caller: quoted when put into a query
};

struct TemplateRecVar
{
    QString name;
    QString query;
    std::unique_ptr<Recordset> records;
    // The fields of records taken as they are from a table's yes/no or date field, by their place.
    QHash<int, FieldType> typedFields;
    QList<TemplatePrintInfo> printInfo;
    QList<TemplateAccum> accums;
};

class TemplateVariables
{
public:
    // db may be null: a template without queries still runs (tests, a closed account set).
    TemplateVariables(Database *db, UserService &ui) : m_db(db), m_ui(ui) {}

    // Empties both tables (closing every recordset).
    void clear();

    // Declares a variable; its index (1 or more), 1 when a predefined name is declared again, 0 after
    // a failure that has been shown (a conflicting name, an unknown type; an empty type silently).
    int declare(const QString &typeName, const QString &name);

    // Assigns value to the variable name (a leading "#" allowed; on return name is upper-cased
    // without it). A STRING value is expanded when it holds "#" and loses enclosing double quotes;
    // a NUMERIC value that is no number is expanded and computed; a RECORDSET value is expanded into
    // a query, run under the user-SQL rules. With indexOnly the name is only looked up. Returns the
    // variable's index, 0 when it is unknown (shown unless quiet) or the assignment failed. userInput
    // marks a value the user typed or the caller gave: its apostrophes are doubled in queries.
    // dataValue: the value is data read from a record, stored in a STRING as it is ("#" and
    // quotes included) instead of being read as template text.
    int set(QString &name, const QString &value, bool quiet, bool indexOnly = false, bool userInput = false,
            bool dataValue = false);

    // The index of the recordset variable name (leading "#" allowed); a scalar of that name counts
    // as unknown. 0 when there is none, shown as "Undeclared varient:" unless quiet.
    int recordsetIndex(const QString &name, bool quiet = false);
    // Whether name is a scalar (no report).
    bool isScalar(const QString &name) const;

    // Replaces the #name references of text by the variables' values: in number mode spliced in as
    // they are, in text mode as quoted literals joined by "&" into one literal. quiet: an unknown name
    // stands for itself instead of failing. False after a failure (unknown names are shown).
    bool expand(QString &text, bool textMode, bool quiet);

    // A number argument: its references spliced in (number mode, unknown names shown) and the
    // arithmetic computed. False when either fails; text then holds what was reached.
    bool compute(QString &text);

    TemplateVar &scalar(int index) { return m_vars[index - 1]; }
    TemplateRecVar &recordset(int index) { return *m_recs[index - 1]; }
    const TemplateVar *findScalar(const QString &upperName) const;
    int scalarCount() const { return int(m_vars.size()); }

    UserService &ui() { return m_ui; }
    Database *database() { return m_db; }

private:
    int findRec(const QString &upperName) const;
    int findVar(const QString &upperName) const;
    int assignQuery(int index, const QString &value, bool quiet);

    Database *m_db;
    UserService &m_ui;
    QList<TemplateVar> m_vars;
    std::vector<std::unique_ptr<TemplateRecVar>> m_recs;
    bool m_buildingQuery = false;
};

// Removes the two enclosing double quotes of a text that begins and ends with one.
QString unquoted(const QString &text);

// Reads the rest of a DO block from the template, just after its DO line, into lines (element 0
// "DO", then every line upper-cased, the last the matching LOOP). False at the end of the file.
bool ReadTplDoBlock(QIODevice &file, QStringList &lines);
// The index of the LOOP matching the DO at start; 0 when there is none (shown with the warning icon).
int FindTplLoopEnd(const QStringList &lines, int start, UserService &ui);

} // namespace kv

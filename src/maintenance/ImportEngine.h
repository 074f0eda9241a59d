#pragma once
// The import engine: copies the rows of one source table into one table of the open account set
// through the table's descriptor view, following a mapping of target fields to source fields. One run
// is one transaction under the writer lock; it adds, updates, skips or refuses each row and commits
// or rolls back as a whole. The merge of account sets runs it table by table inside its own
// transaction.
#include "core/TableInfo.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

namespace kv {

class Database;
class ImportRows;
class UserService;
struct WorkingSettings;

// The mapping of one target field.
struct ImportField
{
    int Ordinal = 0;            // position among all columns of the descriptor's view
    QString Name;               // the view column
    QVariant Value;             // the value of the row being imported (the engine's)
    bool NonZero = false;       // a quantity field: the zero filter tests it
    int FieldType = 10;         // the old engine's type code (1 Boolean … 8 Date, 10 Text, 12 Memo)
    bool Mandatory = false;     // one of the table's core columns: always imported
    QString DefaultValue;       // used when no source field is chosen
    QString SourceFields;       // positions of the chosen source fields, ";"-separated
    bool Selected = false;
    int CombineMode = 0;        // 0 join as text, 1 add as numbers
    TableRelation Relation;     // the lookup that turns the shown value into a key
    QString QuoteChar;          // "#" dates, "'" texts, "" numbers
};

// The import options as the settings keep them.
struct ImportOptions
{
    int errAction = 1;          // 0 stop at the first error, 1 collect every error, 2 skip erroneous rows
    int expAction = 0;          // unique-key collision: 0 error, 1 skip, 2 update the matching record
    bool noneZero = true;       // skip rows whose quantity is zero
};
ImportOptions LoadImportOptions();
void SaveImportOptions(const ImportOptions &options);

// The literal delimiter of a field type.
QString QuoteCharOf(int fieldType);
// The default value and combine mode a new mapping record gets for its type; `now` for dates.
void ApplyFieldDefaults(ImportField &field, const QDateTime &now);
// The type of the field of that name (letter case ignored); 3 when there is none.
int FieldTypeByName(const QVector<ImportField> &fields, const QString &name);
// Its position; 0 when there is none.
int FieldIndexByName(const QVector<ImportField> &fields, const QString &name);

// The descriptor of a table of db (GetTableInfo) as db keeps the table: the batch column of a record
// table of an older format, which that table does not have, is left out of its view, and the kit
// components' own location is in the view of the kit lines while the set has that column.
TableInfo ImportTableInfo(Database &db, const QString &table, const WorkingSettings &settings, UserService &ui);

// The mapping records of a table of db and its unique keys, from its descriptor (DbError 1000
// "非法的数据表名称!" for a table without one). The mandatory fields are selected.
struct ImportTableMap
{
    QString table;
    QVector<ImportField> fields;
    QStringList uniqueKeys;
};
ImportTableMap BuildImportFields(Database &db, const QString &table, const WorkingSettings &settings,
                                 UserService &ui, const QDateTime &now);

// The SELECT of a descriptor's view in the database's dialect, without its closing ";".
QString ImportViewSql(const TableInfo &info);

// The value of a default typed for a field of that type: numbers read from the start of the text
// ("12kg" → "12"), dates read as dates (nullopt when it is none), texts trimmed.
std::optional<QString> ConvertDefaultValue(int fieldType, const QString &text);

// What a run reports to its window.
struct ImportHooks
{
    std::function<void(bool idle, const QString &text)> busy;   // the status line
    std::function<void(int percent)> progress;
    std::function<void(int count)> sourceCount;
    // Lets window messages run and says whether the user asked to stop.
    std::function<bool()> stopRequested;
    std::function<void(const QStringList &errors)> showErrors;
};

struct ImportRequest
{
    Database &db;
    UserService &ui;
    const WorkingSettings &settings;
    QString targetTable;             // the table of db (not its display name)
    QVector<ImportField> &fields;    // the mapping: Value and the relations' keys are written
    QStringList uniqueKeys;
    ImportRows &rows;
    ImportOptions options;
    bool silent = false;             // the merge: success and plain failure are not announced
    ImportHooks hooks;
    // Columns that an update (a full key collision under conflict action 2) adds to the stored
    // values instead of replacing them; when given, the update writes only these.
    QStringList accumulate;
};

struct ImportSummary
{
    int result = 0;                  // 1 committed, 0 otherwise
    int rows = 0, added = 0, updated = 0, zeroRows = 0;
    QStringList errors;              // row number, tab, description, tab, reference
};

ImportSummary ImportTable(ImportRequest &request);

} // namespace kv

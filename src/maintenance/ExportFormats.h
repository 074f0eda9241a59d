#pragma once
// The formats the export writes and the writers behind them. A writer is one export target: a file
// that holds tables (an .xlsx workbook, an SQLite database) or a folder that holds one file per table
// (.dbf, HTML, CSV). Tables reach a writer as named columns with a kind and rows of values.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

namespace kv {

class Recordset;

enum class ExportFormat { Sqlite, Dbf, Xlsx, Html, Csv };

// One connect type of the export commands and what its file dialog shows.
struct ExportTarget
{
    QString connect;        // "Excel 8.0;" …, with its semicolon
    ExportFormat format;
    bool folder;            // every table becomes a file of the chosen file's folder
    QString description;    // the file dialog's filter
    QString pattern;
    QString defaultExtension;
    QString tableSuffix;    // appended to a main view's table name (".txt", ".HTML")
};

// The target of a connect type (letter case ignored); nullptr for one the export does not know.
const ExportTarget *exportTargetOf(const QString &connect);

// True for the columns an export leaves out: every name that holds the letters "ID" in any letter
// case at any place (ID, GID, 经办人ID, Cus_ID, but also Width or VALID), and the program's own
// hidden columns. 名称 or 货品编码 are exported.
bool isProgramKeyColumn(const QString &name);

// A table name made safe as a file name: path separators, "..", control and reserved characters
// become "_"; never empty.
QString cleanFileName(const QString &name);
// A table name made a valid worksheet name: at most 31 characters, none of []:*?/\ ; never empty.
QString cleanSheetName(const QString &name);

struct ExportColumn
{
    enum Kind { Text, Integer, Number, Date, Boolean };
    QString name;
    Kind kind = Text;
    int width = 1;          // text: the longest value in GBK bytes; numbers: digits before the point
    int decimals = 0;       // numbers: digits after the point
};

// The rows of one table to export: the columns and a reader that fills the values of row i.
struct ExportRows
{
    QList<ExportColumn> columns;
    int count = 0;
    std::function<void(int row, QVector<QVariant> &values)> read;
};

// The exported columns of a recordset (its fields less the program's key columns) with their kinds
// taken from the values, and their rows, read through a copy (the recordset's current row stays).
ExportRows exportRowsOf(const Recordset &records);

// One open export target. Failures raise DbError with a message for the user.
class ExportWriter
{
public:
    virtual ~ExportWriter() = default;
    // The name under which the target already holds a table of that name (letter case ignored), or "".
    virtual QString existingTable(const QString &name) const = 0;
    virtual void dropTable(const QString &name) = 0;
    // Creates the table (3010 when it exists) and writes every row.
    virtual void writeTable(const QString &name, const ExportRows &rows) = 0;
    // Completes the target (a workbook is written here). Nothing is left behind when it fails.
    // A writer destroyed without close() leaves a file it was to replace as it was, and makes no
    // workbook (tables written into a folder or into an opened database stay).
    virtual void close() = 0;
};

// Opens the target at path (a file, or the folder of a folder target). replace: an existing file is
// replaced, but only when close() succeeds; otherwise an existing file is opened and added to
// (a workbook cannot be: 3051 asks for another name).
std::unique_ptr<ExportWriter> openExportWriter(const ExportTarget &target, const QString &path, bool replace);

} // namespace kv

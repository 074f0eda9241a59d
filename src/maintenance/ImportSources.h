#pragma once
// The sources an import reads: tables of files of other programs (.dbf folders, .xls workbooks,
// .mdb databases, Paradox tables) and of another account set. Every source is opened read-only.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace kv {

class Database;

// The rows of one source table, read once from the first to the last.
class ImportRows
{
public:
    virtual ~ImportRows() = default;
    virtual int count() const = 0;
    // The next row's values in field order (null for an empty value); false after the last row.
    virtual bool next(QVector<QVariant> &values) = 0;
};

class ImportSource
{
public:
    virtual ~ImportSource() = default;
    // What was opened: the file, or the folder of a .dbf table.
    virtual QString name() const = 0;
    virtual QStringList tables() const = 0;
    virtual QStringList fields(int table) const = 0;
    virtual std::unique_ptr<ImportRows> rows(int table) const = 0;
    // The account set behind the source, when it is one; nullptr for files of other programs.
    virtual Database *database() const { return nullptr; }
};

// Opens an external file as an import source, trying the formats by what the file holds: an account
// set or SQLite database, an .mdb database (Jet 3 and 4), an .xls or .xlsx workbook (each sheet a
// table, the first row the field names), a .dbf table (its folder: every .dbf file a table), a Paradox .db
// table. Raises DbError: 1000 with the message for a file no format reads, or what the format that
// recognised the file says (a Jet 2 database, a Btrieve file, a damaged file).
std::unique_ptr<ImportSource> OpenExternalSource(const QString &path, const QString &password = {});

// An account set as a source: its tables read through the database (already opened read-only).
std::unique_ptr<ImportSource> AccountSetSource(std::unique_ptr<Database> db);

// The rows of a SELECT on a database (the view of an account set's table).
std::unique_ptr<ImportRows> QueryImportRows(Database &db, const QString &sql);

// Decoding of single .dbf files, shared by the folder source and tests of damaged files: the rows of
// one .dbf file (code page from the file, GBK when it names none); FoxPro's binary types (currency,
// date-time, integer, double) decoded too. Raises DbError for a file that is not a .dbf table.
std::unique_ptr<ImportRows> OpenDbfRows(const QString &file, QStringList *fields = nullptr);

// An Access database (Jet 3 or Jet 4) opened read-only: its user tables, their columns and rows, text
// decoded to Unicode. Raises DbError with a clear message for Jet 2 and Access 2007 files and for a
// damaged or cut-short file.
std::unique_ptr<ImportSource> OpenAccessSource(const QString &path);

// An Excel 2007 workbook (.xlsx, as the export writes them) opened read-only: each worksheet a table
// whose first row names the fields; dates come as the database's date texts. Raises DbError 1000 for a
// zip file that holds no workbook and a damage error for a workbook that cannot be read.
std::unique_ptr<ImportSource> OpenXlsxSource(const QString &path);

// The rows of one worksheet of an .xls workbook (first row = field names).
std::unique_ptr<ImportRows> OpenXlsRows(const QString &file, int sheet, QStringList *fields = nullptr);

} // namespace kv

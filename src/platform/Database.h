#pragma once
// One open account-set file: an SQLite database reached through Qt SQL, with our collation, the old
// wildcard LIKE and the legacy SQL functions registered on the connection, and the old engine's
// column rules enforced from our metadata table by triggers, so they hold for every writer (program,
// user SQL, views). Amounts: bound values are rounded by toDbValue, amounts computed in SQL are
// rounded half-to-even at four decimals by the same triggers. Every failure is raised as a DbError:
// rule violations 3163/3314/3315, unique keys 3022, the writer lock 3260, anything else 3000.
#include "platform/DbError.h"
#include "platform/FieldDef.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

namespace kv {

// How a writer keeps its changes safe until they are complete. Write-ahead logging lets readers go
// on while a writer works (a report reading a million rows holds no posting back), but needs memory
// shared through the file system, which network file systems do not give reliably: there the
// rollback journal is used. Automatic chooses by the file system the file lies on.
enum class JournalMode { Automatic, Rollback, WriteAhead };

struct OpenOptions
{
    QString password;                  // the account-set password; checked against the stored hash
    bool exclusive = false;            // refuse (3045) when another process has the file open
    bool readOnly = false;
    // Bound on waiting for another process's writer lock; past it the writer gets 3260.
    std::chrono::milliseconds lockWait{10000};
    JournalMode journal = JournalMode::Automatic;
};

// True for the file system types that share a file between computers (NFS, SMB/CIFS, ...).
bool isNetworkFileSystemType(const QString &type);
// True when the file (or the folder it would be made in) lies on such a file system.
bool isOnNetworkFileSystem(const QString &path);

class Database
{
public:
    // Creates a new empty account set (file readable by its owner only) holding our metadata tables and
    // the hash of the password. Raises CannotOpenFile when the file exists or cannot be written.
    static std::unique_ptr<Database> create(const QString &path, const QString &password,
                                            const OpenOptions &options = {});
    // Opens an existing account set. Raises CannotOpenFile (missing/unreadable), NotADatabase (not
    // SQLite or no metadata), Damaged (fails the quick check, made when the file may be damaged: see CleanClose.h), WrongPassword, InUse (exclusive).
    // The file is never changed by a failed open.
    static std::unique_ptr<Database> open(const QString &path, const OpenOptions &options);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Whether the open checked the file's integrity (it does when the file may be damaged, see
    // CleanClose.h); a set opened without the check is checked later in the background.
    bool checkedAtOpen() const;
    // The file was found damaged while open: the next open checks it whatever the close, so the
    // repair is offered there.
    void noteDamage();

    QString path() const;
    QSqlDatabase connection() const;
    sqlite3 *handle() const;
    const OpenOptions &options() const;

    // --- statements: SQLite dialect, values bound in order (through toDbValue) ---
    // exec returns the active query; keep it no longer than needed, an open read holds a file lock.
    QSqlQuery exec(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});    // first column of the first row
    // The values of the first row; none when no row matches. Like scalar, execAffected and
    // forEachRow it runs a statement the connection keeps prepared by its text, which spares
    // compiling the short statements run for every posted line again and again.
    std::optional<QVariantList> firstRow(const QString &sql, const QVariantList &params = {});
    // Hands each row's values to visit in turn until it returns false or the rows end. The read is
    // over (its lock let go) when this returns, also when visit raises.
    void forEachRow(const QString &sql, const QVariantList &params,
                    const std::function<bool(const QVariantList &)> &visit);
    int execAffected(const QString &sql, const QVariantList &params = {});   // rows changed
    qint64 lastInsertRowId() const;
    // How many statements on the connection are stepped and not yet reset: each holds a read (and
    // the file lock) open. None once every reader and writer of the program has ended.
    int busyStatements() const;
    // Statements and criteria in the old dialect (users, scripts, templates, add-ins): adapted first,
    // then run in a UserSqlContext (platform/UserSqlContext.h).
    QSqlQuery execLegacy(const QString &legacySql, const QVariantList &params = {});

    // --- transactions: the outermost is BEGIN IMMEDIATE (the writer lock, waited for within
    // lockWait, then 3260); inner ones are savepoints ---
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionDepth() const;
    bool inTransaction() const { return transactionDepth() > 0; }

    // --- schema, with the metadata kept in step; each change is one (nested) transaction ---
    // The first auto-increment field becomes the row id (INTEGER PRIMARY KEY AUTOINCREMENT).
    // 3010 when the name is taken, 3191 for a field named twice.
    void createTable(const QString &table, const QList<FieldDef> &fields);
    void dropTable(const QString &table);                         // 3011 if no table
    // Appends, or inserts at field.ordinal (rebuilding the table); the views that read the table are
    // dropped and made again in the same transaction. 3191 when it exists, 3011 if no table.
    void addField(const QString &table, FieldDef field);
    // Rebuilds the table without the column (indexes over it go with it, views are made again).
    // 3265 when missing.
    void dropField(const QString &table, const QString &field);
    // Changes the rules of an existing column (size, Required, AllowZeroLength, default) in place;
    // its type and position stay. 3265 when missing. Rows already stored are not re-checked.
    void alterField(const QString &table, const FieldDef &field);
    // Makes the table again with the columns `after`, in that order, column i filled from sources[i],
    // an SQL expression over the old row (empty: Null; a plain quoted old name keeps that column,
    // renamed when its new name differs, with its indexes). Row ids, the counter, indexes over kept
    // columns, metadata, triggers and views are carried over; rows already stored are not re-checked.
    void restructureTable(const QString &table, const QList<FieldDef> &after, const QStringList &sources);
    // Text columns are indexed by our collation; unique and primary indexes raise 3022 on
    // duplicates, a primary one also makes its columns Required. 3265 for an unknown column.
    void createIndex(const QString &table, const IndexDef &index);
    // Makes an object again from the definition the schema kept of it (sqlite_master.sql): only its
    // first statement runs, and it must be a CREATE statement. What a foreign or crafted file put
    // after that statement is never run.
    void remakeFromDefinition(const QString &definition);
    QList<FieldDef> fields(const QString &table) const;           // in ordinal order; 3011 if no table
    std::optional<FieldDef> field(const QString &table, const QString &name) const;
    bool tableExists(const QString &table) const;
    bool viewExists(const QString &view) const;
    QStringList tables() const;      // user-visible tables (our own system objects hidden)
    QStringList views() const;
    // A saved query. baseTable names the table its hidden row key ("_RowKey") comes from, for writes
    // through the view; empty for a read-only view. The SQL is SQLite's dialect. A view whose rows
    // are not single rows of baseTable (DISTINCT, GROUP BY, UNION) is kept read-only. 3010 when the
    // name is taken.
    void createView(const QString &view, const QString &selectSql, const QString &baseTable = {});
    void dropView(const QString &view);
    QString viewSql(const QString &view) const;
    QString viewBaseTable(const QString &view) const;   // empty for a read-only or unknown view
    // Columns a view or table shows to the user (the hidden row key left out).
    QStringList columnNames(const QString &tableOrView) const;

    // The journal in use: JournalMode::WriteAhead or JournalMode::Rollback.
    JournalMode journalMode() const;
    // Writes the write-ahead log back into the file and empties it, so that the file alone holds
    // the whole account set. Every whole-file operation (copy, backup, replace) calls it first;
    // nothing to do under the rollback journal. Raises 3260 when readers keep it from finishing.
    void checkpoint();

    // --- file maintenance ---
    // Full integrity check (PRAGMA integrity_check); true when sound; the problems go to *report.
    bool integrityCheck(QString *report = nullptr) const;
    // Copies the open database into a new compacted file (VACUUM INTO), readable by its owner only.
    // Raises CannotOpenFile when the target exists; not inside a transaction.
    void compactInto(const QString &targetPath) const;
    // Rebuilds a damaged, closed file from what can be read, row by row: the schema rows that can be
    // read (else `ownSchema`, the program's own CREATE statements), then the readable rows of each
    // table, into a new file that takes the path. The damaged original is kept beside it under
    // RepairReport::keptPath and never deleted. Raises Damaged when the file is not an account set
    // or nothing can be read, WrongPassword for another password, InUse while it is open.
    struct RepairReport
    {
        QList<QPair<QString, qint64>> rows;   // table and rows recovered, in schema order
        QString keptPath;                     // where the damaged original now lies
        QString summary() const;              // what the user is told
    };
    static RepairReport repair(const QString &path, const QString &password, const QStringList &ownSchema = {});
    // Changes the stored password hash.
    void setPassword(const QString &newPassword);

private:
    struct Impl;
    explicit Database(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// Inside a writer: begins on construction, rolls back on destruction unless committed.
class Transaction
{
public:
    explicit Transaction(Database &db) : m_db(db) { m_db.beginTrans(); }
    ~Transaction() { if (!m_done) { try { m_db.rollback(); } catch (...) {} } }
    void commit() { m_db.commitTrans(); m_done = true; }
    void rollback() { m_db.rollback(); m_done = true; }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace kv

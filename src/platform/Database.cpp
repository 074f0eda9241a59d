#include "platform/DatabaseImpl.h"
#include "platform/Currency.h"
#include "platform/SqlDialect.h"
#include "platform/TextUtil.h"
#include "platform/Values.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <limits>
#include <mutex>
#include <sodium.h>
#include <sqlite3.h>
#include <thread>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

using namespace detail;

namespace {

const QString kPasswordKey = QStringLiteral("PasswordHash");

// --- the presence lock ---

// One byte past the lock bytes of SQLite's unix VFS (0x40000000..0x400001FF): OFD locks on it never
// meet SQLite's own locks, and closing our descriptor never drops them because the descriptor is
// closed only when no Database of this process has the file open any more.
constexpr off_t kPresenceByte = 0x40000400;

struct PresenceEntry
{
    unsigned long long dev;
    unsigned long long ino;
    int fd;
    int users;
    bool exclusive;
};

std::mutex &presenceMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Process-wide by nature: it mirrors the kernel's per-process lock table.
std::vector<PresenceEntry> &presenceEntries()
{
    static std::vector<PresenceEntry> entries;
    return entries;
}

bool lockPresenceByte(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kPresenceByte;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return true;
    // A file system without open-file-description locks: go on without the presence check.
    return errno == EINVAL || errno == ENOLCK || errno == EOPNOTSUPP;
}

// --- functions every connection gets ---

void gbkLengthFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    bool ascii = true;
    for (int i = 0; i < bytes && ascii; ++i)
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
    sqlite3_result_int(context, ascii ? bytes : gbkByteLength(QString::fromUtf8(text, bytes)));
}

// Amounts rounded half-to-even at four decimals, as Currency does (never SQLite's round()).
void round4Function(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT)
        sqlite3_result_double(context, Currency::fromDouble(sqlite3_value_double(argv[0])).toDouble());
    else
        sqlite3_result_value(context, argv[0]);
}

int busyHandler(void *arg, int count)
{
    auto *d = static_cast<DatabaseState *>(arg);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0)
        d->busyStart = now;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - d->busyStart);
    if (waited >= d->options.lockWait)
        return 0;
    const auto remaining = d->options.lockWait - waited;
    const auto step = std::chrono::milliseconds(std::min(1 + count * 2, 25));
    std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(step, remaining));
    return 1;
}

void ensureSodium()
{
    static const int ready = sodium_init();
    if (ready < 0)
        throw DbError(DbErr::General, QStringLiteral("libsodium 初始化失败。"));
}

// The account-set password only keeps a file from being opened with another password setting; the
// file itself is not encrypted and the hash sits in it, so small work factors keep every open fast.
QString hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_MIN,
                          1024 * 1024) != 0)
        throw DbError(DbErr::General, QStringLiteral("不能生成密码摘要。"));
    return QString::fromLatin1(hash);
}

bool passwordMatches(const QString &password, const QVariant &stored)
{
    ensureSodium();
    const QByteArray hash = stored.toString().toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return !hash.isEmpty()
        && crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

struct RawConnection
{
    sqlite3 *db = nullptr;
    ~RawConnection() { sqlite3_close_v2(db); }
};

// The checks of an open that must not change the file: header, quick check, our metadata, password.
// Returns false when a hot journal keeps a read-only connection from reading; the checks then run
// on the real connection once SQLite has rolled the journal back.
void verifyAccountSet(sqlite3 *db, const QString &path, const QString &password)
{
    try {
        Statement check(db, QStringLiteral("PRAGMA quick_check"));
        QStringList problems;
        while (check.next()) {
            const QString line = check.value(0).toString();
            if (line != QLatin1String("ok"))
                problems << line;
        }
        if (!problems.isEmpty())
            throw DbError(DbErr::Damaged, errorText(DbErr::Damaged, path) + QLatin1Char('\n') + problems.join('\n'));
    } catch (const DbError &e) {
        if (e.number() == DbErr::Damaged)
            throw DbError(DbErr::Damaged, errorText(DbErr::Damaged, path));
        throw;
    }
    const QVariant hasInfo = scalarValue(
        db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"), {kInfoTable});
    if (hasInfo.toInt() == 0)
        throw makeError(DbErr::NotADatabase, path);
    const QVariant stored = scalarValue(db, QStringLiteral("SELECT Value FROM %1 WHERE Key=?").arg(kInfoTable),
                                        {kPasswordKey});
    if (!passwordMatches(password, stored))
        throw makeError(DbErr::WrongPassword);
}

bool probe(const QString &path, const OpenOptions &options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw makeError(DbErr::CannotOpenFile, path);
    const QByteArray header = file.read(100);
    const qint64 size = file.size();
    file.close();
    if (!header.startsWith(QByteArray("SQLite format 3\0", 16)))
        throw makeError(DbErr::NotADatabase, path);
    if (header.size() < 100)
        throw makeError(DbErr::Damaged, path);
    int pageSize = (uchar(header.at(16)) << 8) | uchar(header.at(17));
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || size % pageSize != 0)
        throw makeError(DbErr::Damaged, path);

    RawConnection raw;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &raw.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw makeError(DbErr::CannotOpenFile, path);
    sqlite3_extended_result_codes(raw.db, 1);
    sqlite3_busy_timeout(raw.db, int(options.lockWait.count()));
    setupConnection(raw.db);
    try {
        verifyAccountSet(raw.db, path, options.password);
    } catch (const DbError &e) {
        // Only a hot journal makes a read-only connection fail with "read-only".
        if (e.number() == DbErr::ReadOnly)
            return false;
        if (e.number() == DbErr::RecordLocked)
            throw makeError(DbErr::CannotOpen, path);
        throw;
    }
    return true;
}

QAtomicInteger<int> connectionCounter;

DbError fromQt(const QSqlError &error, sqlite3 *db)
{
    bool ok = false;
    int code = error.nativeErrorCode().toInt(&ok);
    if (!ok || code == 0)
        code = db ? sqlite3_extended_errcode(db) : SQLITE_ERROR;
    QString message = error.databaseText();
    if (message.isEmpty())
        message = error.text();
    return mapSqliteError(code, message);
}

void openConnection(DatabaseState *d, const QString &path, const OpenOptions &options,
                    std::unique_ptr<Presence> presence)
{
    d->path = QFileInfo(path).absoluteFilePath();
    d->options = options;
    d->presence = std::move(presence);
    d->connectionName = QStringLiteral("kv_db_%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    d->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connectionName);
    d->db.setDatabaseName(d->path);
    if (options.readOnly)
        d->db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!d->db.open()) {
        d->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->connectionName);
        throw makeError(DbErr::CannotOpenFile, path);
    }
    const QVariant v = d->db.driver()->handle();
    d->handle = *static_cast<sqlite3 *const *>(v.constData());
    sqlite3_extended_result_codes(d->handle, 1);
    sqlite3_busy_handler(d->handle, busyHandler, d);
}

sqlite3_stmt *keptStatement(DatabaseState &d, const QString &sql)
{
    if (sqlite3_stmt *kept = d.statements.value(sql))
        return kept;
    if (d.statements.size() >= 64) {
        for (sqlite3_stmt *old : std::as_const(d.statements))
            sqlite3_finalize(old);
        d.statements.clear();
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(d.handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, &tail);
    if (rc != SQLITE_OK)
        throwSqlite(d.handle, rc);
    if (!stmt)
        throw DbError(DbErr::General, QStringLiteral("空语句。"));
    d.statements.insert(sql, stmt);
    return stmt;
}

void closeConnection(DatabaseState &d)
{
    for (sqlite3_stmt *stmt : std::as_const(d.statements))
        sqlite3_finalize(stmt);
    d.statements.clear();
    if (d.db.isValid()) {
        d.db.close();
        d.db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d.connectionName);
    }
    d.handle = nullptr;
    d.presence.reset();
}

int createPrivateFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    return fd;
}

} // namespace

// --- presence ---

std::unique_ptr<Presence> Presence::acquire(const QString &path, bool exclusive)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        throw makeError(DbErr::CannotOpenFile, path);
    std::lock_guard lock(presenceMutex());
    auto &entries = presenceEntries();
    for (PresenceEntry &e : entries) {
        if (e.dev == st.st_dev && e.ino == st.st_ino) {
            if (exclusive || e.exclusive)
                throw makeError(DbErr::InUse, path);
            ++e.users;
            return std::unique_ptr<Presence>(new Presence(e.dev, e.ino));
        }
    }
    int fd = ::open(name.constData(), (exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0 && exclusive) {
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        exclusive = false;
    }
    if (fd < 0)
        throw makeError(DbErr::CannotOpenFile, path);
    if (!lockPresenceByte(fd, exclusive ? F_WRLCK : F_RDLCK)) {
        ::close(fd);
        throw makeError(DbErr::InUse, path);
    }
    entries.push_back({(unsigned long long)st.st_dev, (unsigned long long)st.st_ino, fd, 1, exclusive});
    return std::unique_ptr<Presence>(new Presence(st.st_dev, st.st_ino));
}

Presence::~Presence()
{
    std::lock_guard lock(presenceMutex());
    auto &entries = presenceEntries();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->dev == m_dev && it->ino == m_ino) {
            if (--it->users == 0) {
                ::close(it->fd);
                entries.erase(it);
            }
            return;
        }
    }
}

void detail::setupConnection(sqlite3 *db)
{
    registerTextCollation(db);
    registerLegacyFunctions(db);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "gbklen", 1, flags, nullptr, gbkLengthFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "kvround4", 1, flags, nullptr, round4Function, nullptr, nullptr, nullptr);
    // A double-quoted name that is no column must be an error, never a string constant (an index
    // "on" a dropped column would otherwise index a constant).
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    // This build of SQLite turns recursive triggers on by default; our rounding triggers rely on them
    // being off.
    sqlite3_exec(db, "PRAGMA recursive_triggers=OFF; PRAGMA foreign_keys=OFF;", nullptr, nullptr, nullptr);
}

// --- life cycle ---

Database::Database(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

Database::~Database()
{
    if (d->depth > 0 && d->handle && !sqlite3_get_autocommit(d->handle))
        sqlite3_exec(d->handle, "ROLLBACK", nullptr, nullptr, nullptr);
    closeConnection(*d);
}

std::unique_ptr<Database> Database::create(const QString &path, const QString &password, const OpenOptions &options)
{
    if (createPrivateFile(path) < 0)
        throw makeError(DbErr::CannotOpenFile, path);
    std::unique_ptr<Impl> d;
    try {
        auto presence = Presence::acquire(path, options.exclusive);
        OpenOptions writable = options;
        writable.readOnly = false;
        writable.password = password;
        d = std::make_unique<Impl>();
        openConnection(d.get(), path, writable, std::move(presence));
        setupConnection(d->handle);
        execScript(d->handle, QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"));
        execScript(d->handle, QStringLiteral(
            "BEGIN IMMEDIATE;"
            "CREATE TABLE %1(Key TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, Value);"
            "CREATE TABLE %2(TableName TEXT NOT NULL COLLATE NOCASE, FieldName TEXT NOT NULL COLLATE NOCASE,"
            " Ordinal INTEGER NOT NULL, Type INTEGER NOT NULL, Size INTEGER NOT NULL, Required INTEGER NOT NULL,"
            " AllowZeroLength INTEGER NOT NULL, AutoNumber INTEGER NOT NULL, DefaultValue,"
            " PRIMARY KEY(TableName, FieldName));"
            "CREATE TABLE %3(ViewName TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, BaseTable TEXT, Sql TEXT NOT NULL,"
            " Seq INTEGER NOT NULL);"
            "INSERT INTO %1(Key, Value) VALUES('Format', 1);")
            .arg(kInfoTable, kFieldsTable, kViewsTable));
        Statement(d->handle, QStringLiteral("INSERT INTO %1(Key, Value) VALUES(?, ?)").arg(kInfoTable),
                  {kPasswordKey, hashPassword(password)}).next();
        execScript(d->handle, QStringLiteral("COMMIT"));
    } catch (...) {
        if (d)
            closeConnection(*d);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        throw;
    }
    auto db = std::unique_ptr<Database>(new Database(std::move(d)));
    db->d->options = options;
    db->d->options.password = password;
    return db;
}

std::unique_ptr<Database> Database::open(const QString &path, const OpenOptions &options)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || !info.isReadable())
        throw makeError(DbErr::CannotOpenFile, path);
    if (!options.readOnly && !info.isWritable())
        throw makeError(DbErr::CannotOpenFile, path);
    auto presence = Presence::acquire(path, options.exclusive);
    const bool verified = probe(path, options);
    auto d = std::make_unique<Impl>();
    openConnection(d.get(), path, options, std::move(presence));
    try {
        setupConnection(d->handle);
        if (!options.readOnly)
            execScript(d->handle, QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"));
        if (!verified)
            verifyAccountSet(d->handle, path, options.password);
    } catch (...) {
        closeConnection(*d);
        throw;
    }
    return std::unique_ptr<Database>(new Database(std::move(d)));
}

QString Database::path() const { return d->path; }
QSqlDatabase Database::connection() const { return d->db; }
sqlite3 *Database::handle() const { return d->handle; }
const OpenOptions &Database::options() const { return d->options; }

// --- statements ---

QSqlQuery Database::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery query(d->db);
    if (!query.prepare(sql))
        throw fromQt(query.lastError(), d->handle);
    for (const QVariant &p : params)
        query.addBindValue(toDbValue(p));
    if (!query.exec())
        throw fromQt(query.lastError(), d->handle);
    return query;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    Statement statement(d->handle, keptStatement(*d, sql), params);
    return statement.next() ? statement.value(0) : QVariant();
}

int Database::execAffected(const QString &sql, const QVariantList &params)
{
    Statement statement(d->handle, keptStatement(*d, sql), params);
    while (statement.next()) {
    }
    return sqlite3_changes(d->handle);
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(d->handle);
}

QSqlQuery Database::execLegacy(const QString &legacySql, const QVariantList &params)
{
    return exec(adaptLegacySql(legacySql), params);
}

// --- transactions ---

void Database::beginTrans()
{
    if (d->depth == 0) {
        // Inside a transaction begun by plain SQL, a savepoint still nests correctly.
        d->outerSavepoint = !sqlite3_get_autocommit(d->handle);
        if (d->outerSavepoint)
            execScript(d->handle, QStringLiteral("SAVEPOINT kv_sp_0"));
        else
            execScript(d->handle, d->options.readOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        execScript(d->handle, QStringLiteral("SAVEPOINT kv_sp_%1").arg(d->depth));
    }
    ++d->depth;
}

void Database::commitTrans()
{
    if (d->depth == 0)
        throw DbError(DbErr::General, QStringLiteral("没有活动的事务。"));
    if (sqlite3_get_autocommit(d->handle)) {
        // SQLite ended the transaction itself (a full disk, an I/O error): nothing was kept, and
        // reporting the commit as done would hide that.
        d->depth = 0;
        throw DbError(DbErr::General, QStringLiteral("事务已被中止,所做的更改没有保存。"));
    }
    if (d->depth == 1 && !d->outerSavepoint)
        execScript(d->handle, QStringLiteral("COMMIT"));
    else
        execScript(d->handle, QStringLiteral("RELEASE kv_sp_%1").arg(d->depth - 1));
    --d->depth;
}

void Database::rollback()
{
    if (d->depth == 0)
        throw DbError(DbErr::General, QStringLiteral("没有活动的事务。"));
    // Whatever happens below, this level is over.
    const int level = --d->depth;
    if (sqlite3_get_autocommit(d->handle)) {
        d->depth = 0;   // SQLite already ended the whole transaction (e.g. after an I/O error)
        return;
    }
    if (level == 0 && !d->outerSavepoint)
        execScript(d->handle, QStringLiteral("ROLLBACK"));
    else
        execScript(d->handle, QStringLiteral("ROLLBACK TO kv_sp_%1; RELEASE kv_sp_%1").arg(level));
}

int Database::transactionDepth() const
{
    return d->depth;
}

// --- file maintenance ---

bool Database::integrityCheck(QString *report) const
{
    QStringList problems;
    try {
        Statement check(d->handle, QStringLiteral("PRAGMA integrity_check"));
        while (check.next()) {
            const QString line = check.value(0).toString();
            if (line != QLatin1String("ok"))
                problems << line;
        }
    } catch (const DbError &e) {
        problems << e.message();
    }
    if (report)
        *report = problems.join(QLatin1Char('\n'));
    return problems.isEmpty();
}

void Database::compactInto(const QString &targetPath) const
{
    if (d->depth > 0)
        throw DbError(DbErr::General, QStringLiteral("事务中不能压缩数据库。"));
    // An empty file of our own mode first: VACUUM INTO accepts it and never widens its rights.
    if (createPrivateFile(targetPath) < 0)
        throw makeError(DbErr::CannotOpenFile, targetPath);
    try {
        Statement(d->handle, QStringLiteral("VACUUM INTO ?"), {QFileInfo(targetPath).absoluteFilePath()}).next();
    } catch (...) {
        QFile::remove(targetPath);
        throw;
    }
    ::chmod(QFile::encodeName(targetPath).constData(), 0600);
}

void Database::setPassword(const QString &newPassword)
{
    const QString hash = hashPassword(newPassword);
    Transaction transaction(*this);
    Statement(d->handle, QStringLiteral("INSERT OR REPLACE INTO %1(Key, Value) VALUES(?, ?)").arg(kInfoTable),
              {kPasswordKey, hash}).next();
    transaction.commit();
    d->options.password = newPassword;
}

// --- repair ---

namespace {

struct SchemaObject
{
    QString type, name, table, sql;
};

// Copies the rows of one table that can still be read: forwards until the first damaged page, then
// backwards from the end down to the last row read, so only the damaged stretch is lost.
qint64 copyReadableRows(sqlite3 *from, sqlite3 *to, const QString &table)
{
    QStringList columns;
    try {
        Statement info(from, QStringLiteral("PRAGMA table_info(%1)").arg(quoteId(table)));
        while (info.next())
            columns << info.value(1).toString();
    } catch (const DbError &) {
        return 0;
    }
    if (columns.isEmpty())
        return 0;
    QStringList quoted, marks;
    for (const QString &c : columns) {
        quoted << quoteId(c);
        marks << QStringLiteral("?");
    }
    Statement insert(to, QStringLiteral("INSERT OR IGNORE INTO %1(rowid, %2) VALUES(?, %3)")
                             .arg(quoteId(table), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    qint64 copied = 0;
    auto copy = [&](const QString &order, qint64 stopAt) {
        qint64 last = stopAt;
        try {
            Statement rows(from, QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid %3")
                                     .arg(quoted.join(QLatin1Char(',')), quoteId(table), order));
            while (rows.next()) {
                const qint64 rowid = rows.value(0).toLongLong();
                if (order == QLatin1String("DESC") && rowid <= stopAt)
                    break;
                insert.reset();
                for (int i = 0; i <= columns.size(); ++i)
                    insert.bind(i + 1, rows.value(i));
                insert.next();
                ++copied;
                last = rowid;
            }
        } catch (const DbError &) {
        }
        return last;
    };
    const qint64 lastForward = copy(QStringLiteral("ASC"), std::numeric_limits<qint64>::min());
    copy(QStringLiteral("DESC"), lastForward);
    return copied;
}

} // namespace

void Database::repair(const QString &path, const QString &password)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw makeError(DbErr::CannotOpenFile, path);
    auto presence = Presence::acquire(path, true);
    const QString target = info.absoluteFilePath() + QStringLiteral(".kvrepair");
    QFile::remove(target);
    if (createPrivateFile(target) < 0)
        throw makeError(DbErr::CannotOpenFile, target);
    try {
        RawConnection source;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &source.db, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK)
            throw makeError(DbErr::CannotOpenFile, path);
        sqlite3_extended_result_codes(source.db, 1);
        sqlite3_busy_timeout(source.db, 10000);
        setupConnection(source.db);

        QList<SchemaObject> schema;
        try {
            Statement master(source.db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                                       "WHERE sql IS NOT NULL ORDER BY rowid"));
            while (master.next())
                schema.append({master.value(0).toString(), master.value(1).toString(), master.value(2).toString(),
                               master.value(3).toString()});
        } catch (const DbError &) {
            throw makeError(DbErr::Damaged, path);
        }
        const bool ours = std::any_of(schema.cbegin(), schema.cend(), [](const SchemaObject &o) {
            return o.type == QLatin1String("table") && o.name.compare(kInfoTable, Qt::CaseInsensitive) == 0;
        });
        if (!ours)
            throw makeError(DbErr::Damaged, path);
        try {
            const QVariant stored = scalarValue(
                source.db, QStringLiteral("SELECT Value FROM %1 WHERE Key=?").arg(kInfoTable), {kPasswordKey});
            if (stored.isValid() && !passwordMatches(password, stored))
                throw makeError(DbErr::WrongPassword);
        } catch (const DbError &e) {
            if (e.number() == DbErr::WrongPassword)
                throw;
        }

        RawConnection fresh;
        if (sqlite3_open_v2(QFile::encodeName(target).constData(), &fresh.db, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK)
            throw makeError(DbErr::CannotOpenFile, target);
        sqlite3_extended_result_codes(fresh.db, 1);
        setupConnection(fresh.db);
        execScript(fresh.db, QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN"));
        auto createAll = [&](const char *type) {
            for (const SchemaObject &o : schema) {
                if (o.type == QLatin1String(type) && !o.name.startsWith(QLatin1String("sqlite_"))) {
                    try {
                        execScript(fresh.db, o.sql);
                    } catch (const DbError &) {
                    }
                }
            }
        };
        createAll("table");
        createAll("index");   // before the rows, so INSERT OR IGNORE drops duplicates of damaged data
        for (const SchemaObject &o : schema)
            if (o.type == QLatin1String("table") && !o.name.startsWith(QLatin1String("sqlite_")))
                copyReadableRows(source.db, fresh.db, o.name);
        try {
            Statement seq(source.db, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
            while (seq.next())
                Statement(fresh.db, QStringLiteral("UPDATE sqlite_sequence SET seq=max(seq, ?) WHERE name=?"),
                          {seq.value(1), seq.value(0)}).next();
        } catch (const DbError &) {
        }
        createAll("view");
        createAll("trigger");
        Statement(fresh.db, QStringLiteral("INSERT OR REPLACE INTO %1(Key, Value) VALUES(?, ?)").arg(kInfoTable),
                  {kPasswordKey, hashPassword(password)}).next();
        execScript(fresh.db, QStringLiteral("COMMIT"));
        sqlite3_close_v2(fresh.db);
        fresh.db = nullptr;
        sqlite3_close_v2(source.db);
        source.db = nullptr;

        if (::rename(QFile::encodeName(target).constData(), QFile::encodeName(info.absoluteFilePath()).constData())
            != 0)
            throw makeError(DbErr::CannotOpenFile, path);
        QFile::remove(info.absoluteFilePath() + QStringLiteral("-journal"));
    } catch (...) {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        throw;
    }
}

} // namespace kv

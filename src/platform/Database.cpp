#include "platform/DatabaseImpl.h"
#include "platform/FileHold.h"
#include "platform/CleanClose.h"
#include "platform/DigestCost.h"
#include "platform/Currency.h"
#include "platform/FieldValue.h"
#include "platform/FileLinks.h"
#include "platform/LegacySupport.h"
#include "platform/SqlDialect.h"
#include "platform/TextUtil.h"
#include "platform/UserSqlContext.h"
#include "platform/Values.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QStorageInfo>
#include <QUrl>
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

// Amounts rounded half-to-even at four decimals, as Currency does (never SQLite's round()). An
// amount column cannot hold a number beyond the range of amounts: the write is refused as the old
// engine's numeric field overflow, rather than the largest amount stored in its place.
void round4Function(sqlite3_context *context, int, sqlite3_value **argv)
{
    const auto overflow = [context] { sqlite3_result_error(context, "KV3349:数值字段溢出。", -1); };
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_FLOAT: {
        const double value = sqlite3_value_double(argv[0]);
        if (!Currency::holds(value))
            return overflow();
        sqlite3_result_double(context, Currency::fromDouble(value).toDouble());
        return;
    }
    case SQLITE_INTEGER: {
        const std::int64_t value = sqlite3_value_int64(argv[0]);
        if (!Currency::holdsWhole(value))
            return overflow();
        sqlite3_result_value(context, argv[0]);
        return;
    }
    default:
        sqlite3_result_value(context, argv[0]);
    }
}

// The stored form of a text written into a date column (kvdatetext(value)): a date the user's SQL
// wrote as text ('2024-3-1', '3/1/2024 8:05') becomes "YYYY-MM-DD HH:MM:SS", as the old engine
// turned such a text into a date, so every period and comparison finds it; a text that is no date
// gives Null, which the column's check refuses. Values that are not text, the stored form itself
// and an empty text come back as they are.
void dateTextFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                           sqlite3_value_bytes(argv[0]));
    if (text.trimmed().isEmpty() || isDbDateText(text)) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const std::optional<QDateTime> date = legacy::parseDateText(text);
    if (!date) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray stored = legacy::dateText(*date).toUtf8();
    sqlite3_result_text(context, stored.constData(), int(stored.size()), SQLITE_TRANSIENT);
}

// A stored value converted to a column type (kvconvert(value, type code, size)): what a change of a
// column's type or width keeps of it. Text longer than the width is cut to it; a value that is no
// value of the new type, or out of a whole-number type's range, becomes Null.
void convertFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    QVariant value;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_INTEGER: value = qlonglong(sqlite3_value_int64(argv[0])); break;
    case SQLITE_FLOAT: value = sqlite3_value_double(argv[0]); break;
    default:
        value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                  sqlite3_value_bytes(argv[0]));
    }
    FieldDef def;
    def.type = FieldType(sqlite3_value_int(argv[1]));
    const int size = sqlite3_value_int(argv[2]);
    QVariant out;
    try {
        out = ConvertFieldValue(def, value);
    } catch (const DbError &) {
        sqlite3_result_null(context);
        return;
    }
    if (def.type == FieldType::Text && out.isValid() && !out.isNull())
        out = gbkLeft(out.toString(), size > 0 ? size : 255);
    if (out.typeId() == QMetaType::LongLong) {
        const qlonglong n = out.toLongLong();
        const bool inRange = def.type == FieldType::Byte      ? n >= 0 && n <= 255
                             : def.type == FieldType::Integer ? n >= -32768 && n <= 32767
                             : def.type == FieldType::Long    ? n >= std::numeric_limits<qint32>::min()
                                                                    && n <= std::numeric_limits<qint32>::max()
                                                              : true;
        if (!inRange)
            sqlite3_result_null(context);
        else
            sqlite3_result_int64(context, n);
    } else if (out.typeId() == QMetaType::Double) {
        sqlite3_result_double(context, out.toDouble());
    } else if (out.typeId() == QMetaType::Int || out.typeId() == QMetaType::Bool) {
        sqlite3_result_int(context, out.toInt());
    } else if (!out.isValid() || out.isNull()) {
        sqlite3_result_null(context);
    } else {
        const QByteArray utf8 = out.toString().toUtf8();
        sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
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
    return !hash.isEmpty() && DigestCostAcceptable(hash)
        && crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

struct RawConnection
{
    sqlite3 *db = nullptr;
    ~RawConnection() { sqlite3_close_v2(db); }
};

// The checks of an open that must not change the file: header, quick check (when the file may be
// damaged, see CleanClose.h), our metadata, password.
void verifyAccountSet(sqlite3 *db, const QString &path, const QString &password, bool checkIntegrity)
{
    if (checkIntegrity) {
        try {
            const QStringList problems = quickCheckProblems(db);
            if (!problems.isEmpty())
                throw DbError(DbErr::Damaged, errorText(DbErr::Damaged, path) + QLatin1Char('\n') + problems.join('\n'));
        } catch (const DbError &e) {
            if (e.number() == DbErr::Damaged)
                throw DbError(DbErr::Damaged, errorText(DbErr::Damaged, path));
            throw;
        }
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

// SQLite keeps its journal or log beside a set under the set's name and a suffix ("-journal",
// "-wal", "-shm"). A name within a few bytes of the longest the file system takes leaves no room
// for it: the set could not be written, and SQLite refused in its own English words ("unable to
// open database file"). Such a name is refused at once in the program's words instead.
bool roomForSideFile(const QString &path, int suffixLength)
{
    const QFileInfo info(path);
    const long longest = ::pathconf(QFile::encodeName(info.absolutePath()).constData(), _PC_NAME_MAX);
    if (longest <= 0)
        return true;
    return QFile::encodeName(info.fileName()).size() + suffixLength <= longest;
}

constexpr int kRollbackSuffix = 8;   // "-journal"
constexpr int kLogSuffix = 4;        // "-wal", "-shm"

// A file read where nothing may be written (a read-only disk, a folder nobody may write to) and
// without a log of its own beside it: SQLite cannot make the shared memory a set kept with a
// write-ahead log is read through, and refuses it. Such a file cannot change while it is read, and
// is opened as one that does not change.
bool onUnwritableMedium(const QString &path, const OpenOptions &options)
{
    if (!options.readOnly)
        return false;
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    if (::access(folder.constData(), W_OK) == 0 && ::access(QFile::encodeName(path).constData(), W_OK) == 0)
        return false;
    return QFileInfo(path + QStringLiteral("-wal")).size() == 0;
}

QByteArray unchangingUri(const QString &path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded).toUtf8()
           + "?immutable=1";
}

// Returns false when a hot journal keeps a read-only connection from reading; the checks then run
// on the real connection once SQLite has rolled the journal back.
bool probe(const QString &path, const OpenOptions &options, bool checkIntegrity)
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
    const bool unchanging = onUnwritableMedium(path, options);
    const QByteArray name = unchanging ? unchangingUri(path) : QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &raw.db, SQLITE_OPEN_READONLY | (unchanging ? SQLITE_OPEN_URI : 0), nullptr)
        != SQLITE_OK)
        throw makeError(DbErr::CannotOpenFile, path);
    sqlite3_extended_result_codes(raw.db, 1);
    sqlite3_busy_timeout(raw.db, int(options.lockWait.count()));
    setupConnection(raw.db);
    try {
        verifyAccountSet(raw.db, path, options.password, checkIntegrity);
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

// Chooses and sets the journal of a writable connection, with synchronous=FULL either way: a commit
// is on the disk before it is reported. A file system that cannot give write-ahead logging its shared
// memory keeps the rollback journal.
void applyJournal(sqlite3 *db, const QString &path, JournalMode wanted)
{
    if (wanted == JournalMode::Automatic)
        wanted = isOnNetworkFileSystem(path) ? JournalMode::Rollback : JournalMode::WriteAhead;
    const QString mode = wanted == JournalMode::WriteAhead ? QStringLiteral("WAL") : QStringLiteral("DELETE");
    try {
        Statement(db, QStringLiteral("PRAGMA journal_mode=%1").arg(mode)).next();
    } catch (const DbError &) {
        // Leaving write-ahead logging needs the file to itself; another program has it open, so
        // the journal it uses stays (both keep the file sound).
    }
    execScript(db, QStringLiteral("PRAGMA synchronous=FULL;"));
    // Each checkpoint syncs the account set itself once: copying back every 4,000 pages instead of
    // SQLite's 1,000 spares most of those syncs while postings come one after another. A commit is
    // on the disk in the log either way; the log stays below about 16 MB.
    if (wanted == JournalMode::WriteAhead)
        execScript(db, QStringLiteral("PRAGMA wal_autocheckpoint=4000;"));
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
    const bool unchanging = onUnwritableMedium(path, options);
    d->db.setDatabaseName(unchanging ? QString::fromUtf8(unchangingUri(path)) : d->path);
    if (unchanging)
        d->db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    else if (options.readOnly)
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
    d->statements.setConnection(d->handle);
}

void closeConnection(DatabaseState &d)
{
    // Every kept statement goes before the connection: one left would keep it from closing.
    d.statements.setConnection(nullptr);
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

// A page cache and a memory map sized for the file: the first screens of a large account set then
// read its pages once instead of through the default 2 MB cache. The map is left out on network file
// systems, where another computer may change the file under it.
void detail::sizeCaches(sqlite3 *db, const QString &path)
{
    constexpr qint64 kMiB = 1024 * 1024;
    const qint64 size = QFileInfo(path).size();
    const qint64 cacheKiB = qBound<qint64>(8 * kMiB, size / 4, 64 * kMiB) / 1024;
    QString pragmas = QStringLiteral("PRAGMA cache_size=-%1;").arg(cacheKiB);
    if (!isOnNetworkFileSystem(path))
        pragmas += QStringLiteral("PRAGMA mmap_size=%1;").arg(qMin<qint64>(2 * size + 64 * kMiB, 1024 * kMiB));
    sqlite3_exec(db, pragmas.toUtf8().constData(), nullptr, nullptr, nullptr);
}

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

QStringList detail::quickCheckProblems(sqlite3 *db)
{
    Statement check(db, QStringLiteral("PRAGMA quick_check"));
    QStringList problems;
    while (check.next()) {
        const QString line = check.value(0).toString();
        if (line != QLatin1String("ok"))
            problems << line;
    }
    return problems;
}

void detail::setupConnection(sqlite3 *db)
{
    registerTextCollation(db);
    registerLegacyFunctions(db);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "gbklen", 1, flags, nullptr, gbkLengthFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "kvround4", 1, flags, nullptr, round4Function, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "kvconvert", 3, flags, nullptr, convertFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "kvdatetext", 1, flags, nullptr, dateTextFunction, nullptr, nullptr, nullptr);
    // A double-quoted name that is no column must be an error, never a string constant (an index
    // "on" a dropped column would otherwise index a constant).
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    // This build of SQLite turns recursive triggers on by default; our rounding triggers rely on them
    // being off.
    // A replaced password hash (or a clear password replaced by its hash) must not stay readable in
    // free pages, whatever the SQLite build's default.
    sqlite3_exec(db, "PRAGMA recursive_triggers=OFF; PRAGMA foreign_keys=OFF; PRAGMA secure_delete=ON;", nullptr,
                 nullptr, nullptr);
}

bool isNetworkFileSystemType(const QString &type)
{
    static const QStringList network{QStringLiteral("nfs"),       QStringLiteral("nfs4"),   QStringLiteral("cifs"),
                                     QStringLiteral("smbfs"),     QStringLiteral("smb3"),   QStringLiteral("ncpfs"),
                                     QStringLiteral("afs"),       QStringLiteral("9p"),     QStringLiteral("ceph"),
                                     QStringLiteral("glusterfs"), QStringLiteral("lustre"), QStringLiteral("davfs"),
                                     QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.davfs2"),
                                     QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.cephfs")};
    return network.contains(type.trimmed().toLower());
}

bool isOnNetworkFileSystem(const QString &path)
{
    const QFileInfo info(path);
    const QString where = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    return isNetworkFileSystemType(QString::fromUtf8(QStorageInfo(where).fileSystemType()));
}

std::shared_ptr<void> holdFileShut(const QString &path)
{
    return std::shared_ptr<Presence>(Presence::acquire(path, true));
}

// --- life cycle ---

Database::Database(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

Database::~Database()
{
    if (d->depth > 0 && d->handle && !sqlite3_get_autocommit(d->handle))
        sqlite3_exec(d->handle, "ROLLBACK", nullptr, nullptr, nullptr);
    const bool wasOpen = d->handle != nullptr;
    closeConnection(*d);
    if (wasOpen && !d->options.readOnly && !d->damageNoted)
        markCleanClose(d->path);
}

std::unique_ptr<Database> Database::create(const QString &path, const QString &password, const OpenOptions &options)
{
    // The first tables are written under the rollback journal (below).
    if (!roomForSideFile(path, kRollbackSuffix) || createPrivateFile(path) < 0)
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
        // The first tables are written under the rollback journal, so the file holds a whole
        // database before any write-ahead log exists beside it.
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
        applyJournal(d->handle, path, options.journal);
    } catch (...) {
        if (d)
            closeConnection(*d);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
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
    if (!options.readOnly
        && !roomForSideFile(path, options.journal == JournalMode::Rollback ? kRollbackSuffix : kLogSuffix))
        throw makeError(DbErr::CannotOpenFile, path);
    // Read before SQLite opens the file: a journal it rolls back would hide the unclean end.
    const bool checkIntegrity = !closedCleanlySinceLastWrite(path);
    auto presence = Presence::acquire(path, options.exclusive);
    const bool verified = probe(path, options, checkIntegrity);
    auto d = std::make_unique<Impl>();
    openConnection(d.get(), path, options, std::move(presence));
    try {
        setupConnection(d->handle);
        sizeCaches(d->handle, path);
        if (!options.readOnly)
            applyJournal(d->handle, path, options.journal);
        if (!verified)
            verifyAccountSet(d->handle, path, options.password, true);
    } catch (...) {
        closeConnection(*d);
        throw;
    }
    d->checkedAtOpen = checkIntegrity;
    return std::unique_ptr<Database>(new Database(std::move(d)));
}

bool Database::checkedAtOpen() const { return d->checkedAtOpen; }

void Database::noteDamage()
{
    d->damageNoted = true;
    forgetCleanClose(d->path);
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
    Statement statement(d->statements, sql, params);
    return statement.next() ? statement.value(0) : QVariant();
}

std::optional<QVariantList> Database::firstRow(const QString &sql, const QVariantList &params)
{
    Statement statement(d->statements, sql, params);
    if (!statement.next())
        return std::nullopt;
    return statement.values();
}

void Database::forEachRow(const QString &sql, const QVariantList &params,
                          const std::function<bool(const QVariantList &)> &visit)
{
    Statement statement(d->statements, sql, params);
    while (statement.next())
        if (!visit(statement.values()))
            break;
}

int Database::execAffected(const QString &sql, const QVariantList &params)
{
    Statement statement(d->statements, sql, params);
    while (statement.next()) {
    }
    return sqlite3_changes(d->handle);
}

int Database::busyStatements() const
{
    int busy = 0;
    for (sqlite3_stmt *s = sqlite3_next_stmt(d->handle, nullptr); s; s = sqlite3_next_stmt(d->handle, s))
        busy += sqlite3_stmt_busy(s) ? 1 : 0;
    return busy;
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(d->handle);
}

QSqlQuery Database::execLegacy(const QString &legacySql, const QVariantList &params)
{
    const QString sql = adaptLegacySql(legacySql);
    UserSqlContext guard(*this);
    QSqlQuery query;
    guard.run([&] { query = exec(sql, params); });
    return query;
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
    // A schema change undone takes the schema version back to where it was.
    d->schemaMemo.clear();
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

JournalMode Database::journalMode() const
{
    const QString mode = scalarValue(d->handle, QStringLiteral("PRAGMA journal_mode")).toString();
    return mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0 ? JournalMode::WriteAhead
                                                                          : JournalMode::Rollback;
}

void Database::checkpoint()
{
    if (journalMode() != JournalMode::WriteAhead)
        return;
    if (d->depth > 0)
        throw DbError(DbErr::General, QStringLiteral("事务中不能整理数据库文件。"));
    Statement check(d->handle, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // The first column says whether readers kept the checkpoint from finishing.
    if (check.next() && check.value(0).toInt() != 0)
        throw makeError(DbErr::RecordLocked);
}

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
    // The copy is the file as a whole, so the log is written back first.
    const_cast<Database *>(this)->checkpoint();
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
    QString type, name, sql;
};

// The schema rows that can be read, forwards and then backwards from the end so that only a
// damaged stretch in the middle is lost. *complete is false when a read stopped at damage.
QList<SchemaObject> readableSchema(sqlite3 *db, bool *complete)
{
    QList<SchemaObject> objects;
    QSet<QString> seen;
    *complete = true;
    // With a damaged schema the first statement only loads what can be read of it and fails;
    // the statements after it see that part.
    try {
        Statement(db, QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 0")).next();
    } catch (const DbError &) {
    }
    for (const char *order : {"ASC", "DESC"}) {
        try {
            Statement master(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                                                "ORDER BY rowid %1").arg(QLatin1String(order)));
            while (master.next()) {
                const QString name = master.value(1).toString();
                if (seen.contains(name.toLower()))
                    continue;
                seen.insert(name.toLower());
                objects.append({master.value(0).toString(), name, master.value(2).toString()});
            }
            if (*complete)
                break;   // read to the end: no need to come from the other side
        } catch (const DbError &) {
            *complete = false;
        }
    }
    return objects;
}

// Copies the readable rows of one table, row by row in the order of their row ids. A row that
// cannot be read (its page is damaged) is stepped over by seeking ever further ahead until a
// readable row is found again, so every stretch of damage costs only the rows on it.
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
    const QString next = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ? ORDER BY rowid LIMIT 1")
                             .arg(quoted.join(QLatin1Char(',')), quoteId(table));
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    qint64 copied = 0;
    qint64 after = std::numeric_limits<qint64>::min();
    qint64 skip = 0;
    for (;;) {
        // Seeking past damage goes on from the last row copied or, while none could be read, from
        // just before row 1 (rows are numbered from 1). The longest step reaches the end whatever
        // the start, so the seeking always ends: from the smallest number it stopped just below 0
        // and tried there for ever, and a table none of whose rows could be read hung the repair.
        const qint64 base = after == std::numeric_limits<qint64>::min() ? -1 : after;
        const qint64 start = skip == 0                                  ? after
                             : skip == largest || base > largest - skip ? largest
                                                                        : base + skip;
        try {
            Statement row(from, next, {start});
            if (!row.next())
                break;
            insert.reset();
            for (int i = 0; i <= columns.size(); ++i)
                insert.bind(i + 1, row.value(i));
            insert.next();
            ++copied;
            after = row.value(0).toLongLong();
            skip = 0;
        } catch (const DbError &) {
            if (start == largest)
                break;
            skip = skip == 0 ? 1 : (skip > largest / 2 ? largest : skip * 2);
        }
    }
    return copied;
}

bool startsWithWords(const QString &sql, const char *words)
{
    return sql.simplified().startsWith(QLatin1String(words), Qt::CaseInsensitive);
}

QString keptName(const QFileInfo &info)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("%1(损坏 %2%3)%4")
                                 .arg(info.completeBaseName(), stamp,
                                      n == 1 ? QString() : QStringLiteral("-%1").arg(n), suffix);
        const QString candidate = info.absoluteDir().filePath(name);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

const char *const kSideFiles[] = {"-journal", "-wal", "-shm"};

bool renameFile(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A private copy of the kept file (with its journal or log) to read from: opening it may roll back
// or replay what an interrupted writer left, which must not change the kept original.
void copyForReading(const QString &kept, const QString &scratch)
{
    for (const QString &side : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        if (!QFileInfo::exists(kept + side))
            continue;
        QFile::remove(scratch + side);
        if (createPrivateFile(scratch + side) < 0)
            throw makeError(DbErr::CannotOpenFile, scratch + side);
        QFile in(kept + side), out(scratch + side);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw makeError(DbErr::CannotOpenFile, scratch + side);
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty() || out.write(chunk) != chunk.size())
                throw makeError(DbErr::CannotOpenFile, scratch + side);
        }
    }
}

void removeWithSideFiles(const QString &path)
{
    QFile::remove(path);
    for (const char *side : kSideFiles)
        QFile::remove(path + QLatin1String(side));
}

} // namespace

QString Database::RepairReport::summary() const
{
    QStringList parts;
    for (const auto &[table, count] : rows)
        parts << QStringLiteral("%1 %2 条").arg(table, QString::number(count));
    return QStringLiteral("修复完成。恢复的记录:%1。\n损坏的原文件保留为:%2")
        .arg(parts.isEmpty() ? QStringLiteral("无") : parts.join(QStringLiteral(",")),
             QDir::toNativeSeparators(keptPath));
}

Database::RepairReport Database::repair(const QString &path, const QString &password, const QStringList &ownSchema)
{
    // The set a link leads to is repaired where it lies: replacing the link would leave the set
    // damaged for every program that opens it by its own name, and this one working on a copy.
    const QFileInfo info(fileBehindLinks(path));
    if (!info.exists() || !info.isFile())
        throw makeError(DbErr::CannotOpenFile, path);
    const QString original = info.absoluteFilePath();
    auto presence = Presence::acquire(original, true);
    const QString target = original + QStringLiteral(".kvrepair");
    const QString scratch = original + QStringLiteral(".kvrepair-source");
    removeWithSideFiles(target);
    removeWithSideFiles(scratch);

    // The damaged original stays at its name, whole and untouched, until the repaired file is ready
    // to take its place: a repair that dies half-way (a power cut) must not leave the set missing.
    RepairReport report;
    report.keptPath = keptName(info);
    bool keptAside = false;
    bool keptAsLink = false;
    // The original takes its second name (a link, or a rename where the file system has no links)
    // and its journal or log goes with it: left at the old name it would be applied to the new file.
    auto keepAside = [&] {
        keptAsLink = ::link(QFile::encodeName(original).constData(), QFile::encodeName(report.keptPath).constData()) == 0;
        if (!keptAsLink && !renameFile(original, report.keptPath))
            throw makeError(DbErr::CannotOpenFile, path);
        keptAside = true;
        // One left at the old name (it could not be moved) would be read into the repaired file:
        // the repair ends there and everything goes back.
        for (const char *side : kSideFiles) {
            if (QFileInfo::exists(original + QLatin1String(side))
                && !renameFile(original + QLatin1String(side), report.keptPath + QLatin1String(side)))
                throw makeError(DbErr::CannotOpenFile, original + QLatin1String(side));
        }
    };
    auto putBack = [&] {
        if (!keptAside)
            return;
        if (keptAsLink)
            QFile::remove(report.keptPath);
        else
            renameFile(report.keptPath, original);
        for (const char *side : kSideFiles) {
            if (QFileInfo::exists(report.keptPath + QLatin1String(side)))
                renameFile(report.keptPath + QLatin1String(side), original + QLatin1String(side));
        }
    };

    try {
        copyForReading(original, scratch);
        if (createPrivateFile(target) < 0)
            throw makeError(DbErr::CannotOpenFile, target);
        RawConnection source;
        if (sqlite3_open_v2(QFile::encodeName(scratch).constData(), &source.db, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK)
            throw makeError(DbErr::CannotOpenFile, path);
        sqlite3_extended_result_codes(source.db, 1);
        sqlite3_busy_timeout(source.db, 10000);
        setupConnection(source.db);
        // Schema rows that cannot be parsed or read are passed over instead of refusing every
        // statement, the way SQLite's own recovery reads a damaged file.
        sqlite3_db_config(source.db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
        sqlite3_db_config(source.db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);

        bool complete = true;
        const QList<SchemaObject> schema = readableSchema(source.db, &complete);
        const bool ours = std::any_of(schema.cbegin(), schema.cend(), [](const SchemaObject &o) {
            return o.type == QLatin1String("table") && o.name.compare(kInfoTable, Qt::CaseInsensitive) == 0;
        });
        // The program's own definitions stand in for schema rows lost to the damage.
        const bool useOwnSchema = !complete && !schema.isEmpty() && !ownSchema.isEmpty();
        if (!ours && !useOwnSchema)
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
        auto run = [&](const QString &sql) {
            try {
                execStoredDefinition(fresh.db, sql);
            } catch (const DbError &) {
                // An object the readable schema made already, or one whose table is lost.
            }
        };
        auto createAll = [&](const char *type) {
            for (const SchemaObject &o : schema) {
                if (o.type == QLatin1String(type) && !o.name.startsWith(QLatin1String("sqlite_")))
                    run(o.sql);
            }
        };
        auto createOwn = [&](bool later) {
            if (!useOwnSchema)
                return;
            for (const QString &sql : ownSchema) {
                const bool isLater = startsWithWords(sql, "CREATE VIEW") || startsWithWords(sql, "CREATE TRIGGER");
                if (isLater == later)
                    run(sql);
            }
        };
        createAll("table");
        createAll("index");   // before the rows, so INSERT OR IGNORE drops duplicates of damaged data
        createOwn(false);
        for (const SchemaObject &o : schema) {
            if (o.type == QLatin1String("table") && !o.name.startsWith(QLatin1String("sqlite_")))
                report.rows.append({o.name, copyReadableRows(source.db, fresh.db, o.name)});
        }
        try {
            Statement seq(source.db, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
            while (seq.next())
                Statement(fresh.db, QStringLiteral("UPDATE sqlite_sequence SET seq=max(seq, ?) WHERE name=?"),
                          {seq.value(1), seq.value(0)}).next();
        } catch (const DbError &) {
        }
        createAll("view");
        createAll("trigger");
        createOwn(true);
        Statement(fresh.db, QStringLiteral("INSERT OR REPLACE INTO %1(Key, Value) VALUES(?, ?)").arg(kInfoTable),
                  {kPasswordKey, hashPassword(password)}).next();
        execScript(fresh.db, QStringLiteral("COMMIT"));
        const QStringList problems = quickCheckProblems(fresh.db);
        if (!problems.isEmpty())
            throw DbError(DbErr::Damaged, errorText(DbErr::Damaged, path) + QLatin1Char('\n') + problems.join('\n'));
        sqlite3_close_v2(fresh.db);
        fresh.db = nullptr;
        sqlite3_close_v2(source.db);
        source.db = nullptr;
        removeWithSideFiles(scratch);

        keepAside();
        if (!renameFile(target, original))
            throw makeError(DbErr::CannotOpenFile, path);
    } catch (...) {
        removeWithSideFiles(target);
        removeWithSideFiles(scratch);
        putBack();
        throw;
    }
    return report;
}

} // namespace kv

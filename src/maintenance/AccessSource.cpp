// Access databases as an import source, read through mdbtools. This is the only file that knows the
// library: the rest of the import sees an ImportSource. Jet 3 (Access 95/97) and Jet 4 (Access
// 2000-2003) files are read; the file is opened read-only and never written.
#include "maintenance/ImportSources.h"

#include "platform/DbError.h"
#include "platform/Values.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv {

namespace {

constexpr int kVersionOffset = 0x14;      // 0 Jet 3 (or older), 1 Jet 4, 2 and above Access 2007 on
constexpr int kOldVersionOffset = 0x40A;  // Access 1.0, 1.1 and 2.0 keep their version here
constexpr size_t kBindSize = 65536;       // a memo's text is cut at this many bytes of UTF-8

// A single-precision number as the number it was written as: the shortest decimal that gives
// these bits back (0.1, not the 0.100000001490116 the same bits make as a double).
double singleValue(float value)
{
    char digits[32];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    double read = double(value);
    if (ec == std::errc())
        std::from_chars(digits, end, read);
    return read;
}

QString damagedText(const QString &path)
{
    return QStringLiteral("对不起!Microsoft Access 数据库文件 %1 已损坏或不完整,无法读取.").arg(QDir::toNativeSeparators(path));
}

struct HandleCloser
{
    void operator()(MdbHandle *h) const { mdb_close(h); }
};
using Handle = std::unique_ptr<MdbHandle, HandleCloser>;

struct TableCloser
{
    void operator()(MdbTableDef *t) const { mdb_free_tabledef(t); }
};
using Table = std::unique_ptr<MdbTableDef, TableCloser>;

// The catalog entry of the n-th user table of a handle (system and hidden tables are not listed).
MdbCatalogEntry *userTable(MdbHandle *mdb, int n)
{
    if (!mdb->catalog || n < 0)
        return nullptr;
    for (guint i = 0; i < mdb->catalog->len; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (mdb_is_user_table(entry) && n-- == 0)
            return entry;
    }
    return nullptr;
}

Table readTable(MdbHandle *mdb, int n, const QString &path)
{
    MdbCatalogEntry *entry = userTable(mdb, n);
    Table table(entry ? mdb_read_table(entry) : nullptr);
    if (!table || !mdb_read_columns(table.get()))
        throw DbError(1000, damagedText(path));
    return table;
}

QString columnName(const MdbTableDef *table, guint c)
{
    return QString::fromUtf8(static_cast<MdbColumn *>(g_ptr_array_index(table->columns, c))->name).trimmed();
}

// A date and time as the file keeps it: days since 1899-12-30, the fraction the time of day (of a
// date before 1899 too).
QVariant dateValue(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return {};
    const double whole = std::trunc(days);
    const qint64 msecs = std::llround(std::fabs(days - whole) * 86400000.0);
    // The fraction is the wall clock of that day, not a span from its midnight: counted as a span,
    // the day the clocks change took every time after the change an hour off.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(std::min<qint64>(msecs, 86399999)));
    return toDbDate(localDateTime(QDate(1899, 12, 30).addDays(qint64(whole)), time));
}

class AccessRows : public ImportRows
{
public:
    AccessRows(MdbHandle *source, int table, const QString &path) : m_mdb(mdb_clone_handle(source))
    {
        // Each row reader has its own handle, so listing fields never moves a running reader.
        if (!m_mdb)
            throw DbError(1000, damagedText(path));
        m_table = readTable(m_mdb.get(), table, path);
        mdb_set_bind_size(m_mdb.get(), kBindSize);
        mdb_set_boolean_fmt_words(m_mdb.get());
        const guint n = m_table->num_cols;
        m_buffers.resize(n);
        m_lengths.resize(n);
        for (guint c = 0; c < n; ++c) {
            m_buffers[c].resize(kBindSize + 1);
            mdb_bind_column(m_table.get(), int(c) + 1, m_buffers[c].data(), &m_lengths[c]);
        }
        mdb_rewind_table(m_table.get());
    }
    int count() const override { return int(std::min<guint32>(m_table->num_rows, INT_MAX)); }
    bool next(QVector<QVariant> &values) override
    {
        if (!mdb_fetch_row(m_table.get()))
            return false;
        const guint n = m_table->num_cols;
        values.resize(int(n));
        for (guint c = 0; c < n; ++c)
            values[int(c)] = value(static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, c)), c);
        return true;
    }

private:
    QVariant value(const MdbColumn *col, guint c) const
    {
        const char *text = m_buffers[c].constData();
        if (col->col_type == MDB_BOOL)
            return QString::fromLatin1(text).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? QStringLiteral("True")
                                                                                                       : QStringLiteral("False");
        if (m_lengths[c] <= 0)
            return {};
        // Fixed-size numbers are read from the row itself: the library writes them with the
        // locale's decimal point.
        const int start = col->cur_value_start, length = col->cur_value_len;
        const auto fits = [&](int size) { return length >= size && start >= 0 && start + size <= MDB_PGSIZE; };
        void *page = m_mdb->pg_buf;
        switch (col->col_type) {
        case MDB_BYTE:
            return fits(1) ? QVariant(qlonglong(mdb_get_byte(page, start))) : QVariant();
        case MDB_INT:
            return fits(2) ? QVariant(qlonglong(qint16(mdb_get_int16(page, start)))) : QVariant();
        case MDB_LONGINT:
            return fits(4) ? QVariant(qlonglong(qint32(mdb_get_int32(page, start)))) : QVariant();
        case MDB_FLOAT:
            return fits(4) ? QVariant(singleValue(mdb_get_single(page, start))) : QVariant();
        case MDB_DOUBLE:
            return fits(8) ? QVariant(mdb_get_double(page, start)) : QVariant();
        case MDB_MONEY:
            if (!fits(8))
                return {};
            return double(qint64(quint32(mdb_get_int32(page, start))) | (qint64(mdb_get_int32(page, start + 4)) << 32)) / 10000.0;
        case MDB_DATETIME:
            return fits(8) ? dateValue(mdb_get_double(page, start)) : QVariant();
        case MDB_BINARY: case MDB_OLE:
            return {};   // pictures and other binary data are not imported
        case MDB_NUMERIC: {
            bool ok = false;
            const double d = QByteArray(text).trimmed().toDouble(&ok);
            return ok ? QVariant(d) : QVariant();
        }
        default:
            return QString::fromUtf8(text, m_lengths[c]);
        }
    }

    Handle m_mdb;
    Table m_table;
    QVector<QByteArray> m_buffers;
    QVector<int> m_lengths;
};

class AccessSource : public ImportSource
{
public:
    explicit AccessSource(const QString &path) : m_path(path)
    {
        // Read-only: the library opens the file for reading and writes nothing.
        m_mdb.reset(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
        if (!m_mdb || !mdb_read_catalog(m_mdb.get(), MDB_TABLE))
            throw DbError(1000, damagedText(path));
        for (int n = 0; MdbCatalogEntry *entry = userTable(m_mdb.get(), n); ++n)
            m_tables << QString::fromUtf8(entry->object_name).trimmed();
    }
    QString name() const override { return m_path; }
    QStringList tables() const override { return m_tables; }
    QStringList fields(int table) const override
    {
        Handle mdb(mdb_clone_handle(m_mdb.get()));
        if (!mdb)
            throw DbError(1000, damagedText(m_path));
        const Table t = readTable(mdb.get(), table, m_path);
        QStringList names;
        for (guint c = 0; c < t->num_cols; ++c)
            names << columnName(t.get(), c);
        return names;
    }
    std::unique_ptr<ImportRows> rows(int table) const override { return std::make_unique<AccessRows>(m_mdb.get(), table, m_path); }

private:
    QString m_path;
    Handle m_mdb;
    QStringList m_tables;
};

// Reads the whole file once in a child process. The library does not survive every damaged file
// (a broken page map makes it read outside its buffers); a file that ends the child, or keeps it
// busy for a minute, is refused as damaged instead of ending the program. The reading is
// deterministic, so a file the child read to the end is read the same way here.
bool readsToTheEndInAChild(const QString &path)
{
    const pid_t child = ::fork();
    if (child < 0)
        return true;   // no child to be had: read it here as before
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);   // a file that ends the child leaves no core file
        ::alarm(60);
        try {
            AccessSource source(path);
            for (int t = 0; t < source.tables().size(); ++t) {
                source.fields(t);
                const std::unique_ptr<ImportRows> rows = source.rows(t);
                QVector<QVariant> values;
                while (rows->next(values)) {
                }
            }
        } catch (...) {
            // a refusal is made again, with its message, where the file is opened for real
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::unique_ptr<ImportSource> OpenAccessSource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(DbErr::CannotOpenFile, QStringLiteral("对不起!文件 %1 无法打开.").arg(QDir::toNativeSeparators(path)));
    const QByteArray head = file.read(kOldVersionOffset + 1);
    const qint64 size = file.size();
    file.close();
    if (head.size() <= kVersionOffset)
        throw DbError(1000, damagedText(path));
    const int version = quint8(head.at(kVersionOffset));
    if (version >= 2)
        throw DbError(1000, QStringLiteral("对不起!无法读取 Access 2007 及以后版本的数据库文件,请先用 Access 将其另存为 "
                                           "Access 2000 格式(.mdb),或将其中的表导出为 dBASE 或 Excel 文件."));
    if (version == 0 && head.size() > kOldVersionOffset && quint8(head.at(kOldVersionOffset)) >= 7
        && quint8(head.at(kOldVersionOffset)) <= 9)
        throw DbError(1000, QStringLiteral("对不起!无法读取 Access 2.0 及更早版本(Jet 2)的数据库文件,请先用 Access 将其转换为 "
                                           "新版本格式,或将其中的表导出为 dBASE 或 Excel 文件."));
    // The table catalog lies on the third page; a file without it is cut short.
    const qint64 page = version == 0 ? 2048 : 4096;
    if (size < 3 * page || size % page != 0 || !readsToTheEndInAChild(path))
        throw DbError(1000, damagedText(path));
    return std::make_unique<AccessSource>(path);
}

} // namespace kv

#include "maintenance/ImportSources.h"

#include "core/FileHelpers.h"
#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/DbError.h"
#include "platform/TextUtil.h"
#include "platform/Values.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QtEndian>

#include <freexl.h>
extern "C" {   // the library's header declares no C linkage of its own
#include <paradox.h>
}
#include <shapefil.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace kv {

namespace {

QString unreadableText()
{
    return QStringLiteral("系统无法识别指定文件格式!请转换文件格式或获取软件升级版.");
}

// --- .dbf tables ---

// The text encoding a .dbf file names (its language driver byte or .cpg file); GBK when none.
QByteArray dbfEncoding(DBFHandle h)
{
    const QString cp = QString::fromLatin1(DBFGetCodePage(h)).trimmed().toUpper();
    if (cp == u"UTF-8" || cp == u"UTF8" || cp == u"65001")
        return "UTF-8";
    if (cp == u"LDID/3" || cp == u"LDID/87" || cp == u"1252" || cp == u"CP1252" || cp == u"ANSI 1252")
        return "Windows-1252";
    return "GBK";
}

QString dateTextOf(const QDate &date, qint64 msecs = 0)
{
    if (!date.isValid())
        return {};
    // The time of day is the wall clock's, not a span from midnight: a daylight-saving change that
    // day must not move it by an hour.
    return toDbDate(localDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs))));
}

class DbfRows : public ImportRows
{
public:
    explicit DbfRows(const QString &file)
    {
        // shapelib reports damage on stderr; a damaged file is refused here instead.
        SAHooks hooks;
        SASetupDefaultHooks(&hooks);
        hooks.Error = [](const char *) {};
        // A table of the folder listed when the source was opened may have been moved, renamed or
        // deleted since: that is said, not that the file is no dBASE table.
        if (!QFileInfo(file).isFile())
            throw DbError(DbErr::CannotOpenFile,
                          QStringLiteral("对不起!找不到文件 %1,它可能已被删除、移走或改名.").arg(QDir::toNativeSeparators(file)));
        if (!QFileInfo(file).isReadable())
            throw DbError(DbErr::CannotOpenFile, QStringLiteral("不能打开文件 '%1'。").arg(QDir::toNativeSeparators(file)));
        m_h = DBFOpenLL(QFile::encodeName(file).constData(), "rb", &hooks);
        if (!m_h)
            throw DbError(DbErr::NotADatabase, QStringLiteral("%1 不是可以读取的 dBASE 表.").arg(QDir::toNativeSeparators(file)));
        m_decoder = QStringDecoder(dbfEncoding(m_h).constData());
        const int n = DBFGetFieldCount(m_h);
        int offset = 1;   // the deletion flag comes first
        for (int i = 0; i < n; ++i) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            int width = 0, decimals = 0;
            DBFGetFieldInfo(m_h, i, name, &width, &decimals);
            m_fields << QString(QStringDecoder(dbfEncoding(m_h).constData()).decode(QByteArray(name))).trimmed();
            m_columns.append({char(DBFGetNativeFieldType(m_h, i)), offset, width, decimals});
            offset += width;
        }
        m_length = m_h->nRecordLength;
        for (const Column &c : std::as_const(m_columns))
            if (c.type == 'M') {
                openMemo(file);
                break;
            }
        // Every record the header counts is read: a file cut short fails at its first missing record
        // instead of passing for a table of fewer rows. Only those present are counted.
        m_records = std::max(0, DBFGetRecordCount(m_h));
        // The records are read in order through one buffered file, not one seek per record.
        m_file.setFileName(file);
        if (m_length <= 0 || !m_file.open(QIODevice::ReadOnly))
            throw DbError(DbErr::NotADatabase, QStringLiteral("%1 不是可以读取的 dBASE 表.").arg(QDir::toNativeSeparators(file)));
        m_tuple.resize(m_length);
        rewind();
        while (readRecord())
            if (m_tuple.at(0) != '*')
                ++m_count;
        rewind();
    }
    ~DbfRows() override { if (m_h) DBFClose(m_h); }
    QStringList fields() const { return m_fields; }
    int count() const override { return m_count; }
    bool next(QVector<QVariant> &values) override
    {
        while (m_next < m_records) {
            const int r = m_next;
            if (!readRecord())
                throw DbError(DbErr::Damaged, QStringLiteral("dBASE 表的第 %1 条记录无法读取.").arg(r + 1));
            if (m_tuple.at(0) == '*')
                continue;   // deleted
            const char *tuple = m_tuple.constData();
            values.resize(m_columns.size());
            for (int c = 0; c < m_columns.size(); ++c)
                values[c] = decode(m_columns[c], tuple);
            return true;
        }
        return false;
    }

private:
    void rewind()
    {
        m_next = 0;
        m_file.seek(m_h->nHeaderLength);
    }
    bool readRecord()
    {
        if (m_next >= m_records || m_file.read(m_tuple.data(), m_length) != m_length)
            return false;
        ++m_next;
        return true;
    }

    struct Column { char type; int offset; int width; int decimals; };
    QVariant decode(const Column &c, const char *tuple)
    {
        if (c.offset + c.width > m_length || c.width <= 0)
            return {};
        const QByteArray raw(tuple + c.offset, c.width);
        const auto le32 = [&](int at) { return qFromLittleEndian<qint32>(raw.constData() + at); };
        switch (c.type) {
        case 'N': case 'F': {
            const QByteArray t = raw.trimmed();
            if (t.isEmpty() || t.startsWith('*'))
                return {};
            bool ok = false;
            if (c.decimals == 0) {
                const qlonglong v = t.toLongLong(&ok);
                if (ok)
                    return v;
            }
            const double d = t.toDouble(&ok);
            return ok ? QVariant(d) : QVariant();
        }
        case 'D': {
            const QDate d = QDate::fromString(QString::fromLatin1(raw.trimmed()), QStringLiteral("yyyyMMdd"));
            return d.isValid() ? QVariant(dateTextOf(d)) : QVariant();
        }
        case 'L': {
            const char v = raw.isEmpty() ? '?' : raw.at(0);
            if (v == 'T' || v == 't' || v == 'Y' || v == 'y')
                return QStringLiteral("True");
            if (v == 'F' || v == 'f' || v == 'N' || v == 'n')
                return QStringLiteral("False");
            return {};
        }
        // FoxPro's binary types, which shapelib leaves as bytes.
        case 'Y':
            if (c.width < 8)
                return {};
            return double(qFromLittleEndian<qint64>(raw.constData())) / 10000.0;
        case 'I':
            if (c.width < 4)
                return {};
            return qlonglong(le32(0));
        case 'B':
            if (c.width < 8)
                return {};
            {
                double d;
                const quint64 bits = qFromLittleEndian<quint64>(raw.constData());
                std::memcpy(&d, &bits, sizeof d);
                return d;
            }
        case 'T': {
            if (c.width < 8)
                return {};
            const qint32 day = le32(0), ms = le32(4);
            if (day <= 0)
                return {};
            const QDate d = QDate::fromJulianDay(day);
            return d.isValid() ? QVariant(dateTextOf(d, std::clamp<qint64>(ms, 0, 86399999))) : QVariant();
        }
        case 'M':
            return memoText(raw);
        case 'G': case 'P':
            return {};   // pictures and OLE objects are not imported
        default: {
            // A field another program cut to its width by bytes may end in the first byte of a
            // character: that half is dropped, not held over to become the start of the next field.
            m_decoder.resetState();
            QString text = m_decoder.decode(raw);
            while (text.endsWith(QLatin1Char(' ')) || text.endsWith(QChar(0)))
                text.chop(1);
            return text;
        }
        }
    }

    // The memo file beside the table: the same name with .dbt (dBASE) or .fpt (FoxPro), in any letter
    // case.
    void openMemo(const QString &table)
    {
        const QFileInfo info(table);
        QString memo = fileNameInFolder(info.absolutePath(), info.completeBaseName() + QStringLiteral(".dbt"));
        if (memo.isEmpty()) {
            memo = fileNameInFolder(info.absolutePath(), info.completeBaseName() + QStringLiteral(".fpt"));
            m_foxMemo = !memo.isEmpty();
        }
        // The name a missing memo file is reported by.
        m_memoName = memo.isEmpty() ? info.completeBaseName() + QStringLiteral(".dbt") : memo;
        if (memo.isEmpty())
            return;
        m_memo.setFileName(info.dir().filePath(memo));
        if (m_memo.open(QIODevice::ReadOnly))
            m_memoBlock = m_foxMemo ? foxMemoBlockSize() : memoBlockSize();
    }
    // FoxPro gives its block size big-endian at byte 6 of the header.
    int foxMemoBlockSize()
    {
        const QByteArray header = m_memo.read(8);
        const int size = header.size() == 8 ? qFromBigEndian<quint16>(header.constData() + 6) : 0;
        return size > 0 ? size : 512;
    }
    // dBASE IV files give their block size in the header; dBASE III files use 512 bytes.
    int memoBlockSize()
    {
        const QByteArray header = m_memo.read(32);
        const int size = header.size() >= 22 ? qFromLittleEndian<quint16>(header.constData() + 20) : 0;
        return size >= 64 && size % 64 == 0 && header.at(16) != 0x03 ? size : 512;
    }
    // A memo's text: from its first block to the end mark 0x1A (dBASE III), or of the length its
    // block header gives (dBASE IV).
    QVariant memoText(const QByteArray &raw)
    {
        bool ok = false;
        // Visual FoxPro keeps the block number as a 4-byte integer, the others as decimal digits.
        const qint64 block = raw.size() == 4 ? qint64(qFromLittleEndian<qint32>(raw.constData()))
                                             : raw.trimmed().toLongLong(&ok);
        if ((raw.size() != 4 && !ok) || block <= 0)
            return {};
        // A memo the table refers to is never dropped for want of its file.
        if (!m_memo.isOpen())
            throw DbError(DbErr::CannotOpenFile, QStringLiteral("找不到 dBASE 表的备注文件 %1,备注字段无法读取.").arg(m_memoName));
        if (!m_memo.seek(block * m_memoBlock))
            return {};
        constexpr qint64 kLongest = 16 * 1024 * 1024;
        QByteArray text = m_memo.read(8);
        if (m_foxMemo) {
            // A block header of the kind (1 for text) and the length, both big-endian.
            if (text.size() < 8 || qFromBigEndian<quint32>(text.constData()) != 1)
                return {};
            text = m_memo.read(std::min<qint64>(qFromBigEndian<quint32>(text.constData() + 4), kLongest));
        } else if (text.size() == 8 && text.startsWith(QByteArray("\xFF\xFF\x08\x00", 4))) {
            const qint64 length = qFromLittleEndian<quint32>(text.constData() + 4) - 8;
            text = m_memo.read(std::clamp<qint64>(length, 0, kLongest));
        } else {
            while (!text.contains('\x1A') && text.size() < kLongest && !m_memo.atEnd())
                text += m_memo.read(4096);
            const qsizetype end = text.indexOf('\x1A');
            if (end >= 0)
                text.truncate(end);
        }
        return QString(QStringDecoder(dbfEncoding(m_h).constData()).decode(text));
    }

    DBFHandle m_h = nullptr;
    QFile m_memo;
    QString m_memoName;
    bool m_foxMemo = false;
    int m_memoBlock = 512;
    QFile m_file;
    QByteArray m_tuple;
    QStringDecoder m_decoder;
    QStringList m_fields;
    QVector<Column> m_columns;
    int m_length = 0, m_records = 0, m_count = 0, m_next = 0;
};

class DbfFolderSource : public ImportSource
{
public:
    explicit DbfFolderSource(const QString &folder) : m_folder(folder)
    {
        for (const QString &f : QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
            if (f.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
                m_files << f;
    }
    QString name() const override { return m_folder; }
    QStringList tables() const override
    {
        QStringList names;
        for (const QString &f : m_files)
            names << f.left(f.size() - 4);
        return names;
    }
    QStringList fields(int table) const override
    {
        QStringList names;
        OpenDbfRows(QDir(m_folder).filePath(m_files.value(table)), &names);
        return names;
    }
    std::unique_ptr<ImportRows> rows(int table) const override
    {
        return OpenDbfRows(QDir(m_folder).filePath(m_files.value(table)));
    }

private:
    QString m_folder;
    QStringList m_files;
};

// --- .xls workbooks ---

struct XlsHandle
{
    const void *h = nullptr;
    ~XlsHandle() { if (h) freexl_close(h); }
};

std::shared_ptr<XlsHandle> openXls(const QString &file)
{
    auto handle = std::make_shared<XlsHandle>();
    if (freexl_open(QFile::encodeName(file).constData(), &handle->h) != FREEXL_OK) {
        handle->h = nullptr;
        throw DbError(1000, unreadableText());
    }
    return handle;
}

QVariant cellValue(const void *h, unsigned row, unsigned short col)
{
    FreeXL_CellValue cell;
    if (freexl_get_cell_value(h, row, col, &cell) != FREEXL_OK)
        return {};
    switch (cell.type) {
    case FREEXL_CELL_INT: return qlonglong(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    case FREEXL_CELL_DATE: return QString::fromLatin1(cell.value.text_value) + QStringLiteral(" 00:00:00");
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return cell.value.text_value ? QString::fromLatin1(cell.value.text_value) : QString();
    default: return {};
    }
}

class XlsRows : public ImportRows
{
public:
    XlsRows(std::shared_ptr<XlsHandle> handle, int sheet) : m_handle(std::move(handle))
    {
        if (freexl_select_active_worksheet(m_handle->h, unsigned(sheet)) != FREEXL_OK
            || freexl_worksheet_dimensions(m_handle->h, &m_rows, &m_cols) != FREEXL_OK)
            throw DbError(DbErr::Damaged, QStringLiteral("工作表无法读取."));
        for (unsigned short c = 0; c < m_cols; ++c) {
            QString name = cellValue(m_handle->h, 0, c).toString().trimmed();
            if (name.isEmpty())
                name = QStringLiteral("F%1").arg(c + 1);
            m_fields << name;
        }
    }
    QStringList fields() const { return m_fields; }
    int count() const override { return m_rows > 0 ? int(m_rows) - 1 : 0; }
    bool next(QVector<QVariant> &values) override
    {
        if (m_next + 1 >= m_rows)
            return false;
        ++m_next;
        values.resize(m_cols);
        for (unsigned short c = 0; c < m_cols; ++c)
            values[c] = cellValue(m_handle->h, m_next, c);
        return true;
    }

private:
    std::shared_ptr<XlsHandle> m_handle;
    unsigned m_rows = 0, m_next = 0;
    unsigned short m_cols = 0;
    QStringList m_fields;
};

class XlsSource : public ImportSource
{
public:
    explicit XlsSource(const QString &file) : m_file(file), m_handle(openXls(file))
    {
        unsigned count = 0;
        if (freexl_get_info(m_handle->h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            throw DbError(1000, unreadableText());
        for (unsigned i = 0; i < count; ++i) {
            const char *name = nullptr;
            freexl_get_worksheet_name(m_handle->h, static_cast<unsigned short>(i), &name);
            m_sheets << (name ? QString::fromUtf8(name).trimmed() : QStringLiteral("Sheet%1").arg(i + 1));
        }
    }
    QString name() const override { return m_file; }
    QStringList tables() const override { return m_sheets; }
    QStringList fields(int table) const override { return XlsRows(m_handle, table).fields(); }
    std::unique_ptr<ImportRows> rows(int table) const override { return std::make_unique<XlsRows>(m_handle, table); }

private:
    QString m_file;
    std::shared_ptr<XlsHandle> m_handle;
    QStringList m_sheets;
};

// --- Paradox tables ---

// The table file as the library reads it: opened read-only, and through a stream that will not seek
// outside the file nor, while the table is opened, more often than a sound table's block chain asks
// for. The library follows the chain of data blocks to its end with no bound of its own, so a damaged
// chain that loops, or runs past the file's end, kept the import busy for ever.
struct PxFile
{
    FILE *raw = nullptr;
    qint64 size = 0;
    qint64 seeksLeft = -1;   // -1: no limit

    static ssize_t read(void *cookie, char *buffer, size_t size)
    {
        auto *f = static_cast<PxFile *>(cookie);
        const size_t n = std::fread(buffer, 1, size, f->raw);
        return n == 0 && std::ferror(f->raw) ? -1 : ssize_t(n);
    }
    static int seek(void *cookie, off64_t *offset, int whence)
    {
        auto *f = static_cast<PxFile *>(cookie);
        const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ftello(f->raw) : f->size;
        const off64_t target = base + *offset;
        if (base < 0 || target < 0 || target > f->size || f->seeksLeft == 0)
            return -1;
        if (f->seeksLeft > 0)
            --f->seeksLeft;
        if (fseeko(f->raw, target, SEEK_SET) != 0)
            return -1;
        *offset = target;
        return 0;
    }
};

struct PxDoc
{
    pxdoc_t *doc = nullptr;
    PxFile file;
    FILE *stream = nullptr;
    ~PxDoc()
    {
        if (doc) {
            PX_close(doc);
            PX_delete(doc);
        }
        if (stream)
            std::fclose(stream);
        if (file.raw)
            std::fclose(file.raw);
    }
    // False when the file cannot be opened or the library does not take it as a table.
    bool open(const QString &path)
    {
        doc = PX_new();
        file.raw = std::fopen(QFile::encodeName(path).constData(), "rb");
        if (!doc || !file.raw)
            return false;
        file.size = QFileInfo(path).size();
        // Every block is at least 1 KiB: the chain is walked once by the header's count of blocks
        // and once to its end, besides the few seeks of the header.
        file.seeksLeft = 2 * (file.size / 1024 + 1) + 256;
        stream = fopencookie(&file, "rb", cookie_io_functions_t{&PxFile::read, nullptr, &PxFile::seek, nullptr});
        if (!stream)
            return false;
        if (PX_open_fp(doc, stream) < 0) {
            // A block the library cannot reach leaves it pointing at the index it has freed.
            doc->px_indexdata = nullptr;
            doc->px_indexdatalen = 0;
            return false;
        }
        file.seeksLeft = -1;
        return true;
    }
};

class ParadoxRows : public ImportRows
{
public:
    explicit ParadoxRows(const QString &file)
    {
        static const bool booted = [] { PX_boot(); return true; }();
        Q_UNUSED(booted)
        if (!m_px.open(file))
            throw DbError(1000, unreadableText());
        PX_set_targetencoding(m_px.doc, "UTF-8");
        const int n = PX_get_num_fields(m_px.doc);
        pxfield_t *f = PX_get_fields(m_px.doc);
        if (n <= 0 || !f)
            throw DbError(1000, unreadableText());
        int offset = 0;
        for (int i = 0; i < n; ++i) {
            // The library decodes a number, date or flag from as many bytes as its type has, whatever
            // length the header gives the field, and overruns its own buffer on a longer one: a field
            // whose length is not its type's is a damaged header.
            const int width = fixedWidth(f[i].px_ftype);
            if (width > 0 && f[i].px_flen != width)
                throw DbError(DbErr::Damaged, unreadableText());
            m_fields << QString::fromLatin1(f[i].px_fname).trimmed();
            m_columns.append({f[i].px_ftype, offset, f[i].px_flen, f[i].px_fdc});
            offset += f[i].px_flen;
        }
        m_recordSize = m_px.doc->px_head->px_recordsize;
        if (offset > m_recordSize)
            throw DbError(DbErr::Damaged, unreadableText());
        m_count = std::max(0, PX_get_num_records(m_px.doc));
        m_buffer.resize(m_recordSize);
    }
    QStringList fields() const { return m_fields; }
    int count() const override { return m_count; }
    bool next(QVector<QVariant> &values) override
    {
        if (m_next >= m_count)
            return false;
        if (!PX_get_record(m_px.doc, m_next++, m_buffer.data()))
            throw DbError(DbErr::Damaged, QStringLiteral("Paradox 表的第 %1 条记录无法读取.").arg(m_next));
        values.resize(m_columns.size());
        for (int c = 0; c < m_columns.size(); ++c) {
            const Column &col = m_columns[c];
            char *data = m_buffer.data() + col.offset;
            values[c] = QVariant();
            switch (col.type) {
            case pxfAlpha: {
                char *text = nullptr;
                if (PX_get_data_alpha(m_px.doc, data, col.length, &text) > 0 && text) {
                    values[c] = QString::fromUtf8(text);
                    m_px.doc->free(m_px.doc, text);
                }
                break;
            }
            case pxfShort: {
                short v = 0;
                if (PX_get_data_short(m_px.doc, data, col.length, &v) > 0)
                    values[c] = qlonglong(v);
                break;
            }
            case pxfLong: case pxfAutoInc: {
                long v = 0;
                if (PX_get_data_long(m_px.doc, data, col.length, &v) > 0)
                    values[c] = qlonglong(v);
                break;
            }
            case pxfCurrency: case pxfNumber: {
                double v = 0;
                if (PX_get_data_double(m_px.doc, data, col.length, &v) > 0)
                    values[c] = v;
                break;
            }
            case pxfDate: {
                long days = 0;   // since 0001-01-01, which is day 1
                if (PX_get_data_long(m_px.doc, data, col.length, &days) > 0 && days > 0)
                    values[c] = dateTextOf(QDate::fromJulianDay(qint64(days) + 1721425));
                break;
            }
            case pxfBCD: {
                // A packed decimal number; the library writes it out with its decimals.
                char *text = nullptr;
                if (col.decimals >= 0 && col.decimals <= 32
                    && PX_get_data_bcd(m_px.doc, reinterpret_cast<unsigned char *>(data), col.decimals, &text) > 0 && text) {
                    bool ok = false;
                    const double v = QByteArray(text).trimmed().toDouble(&ok);
                    if (ok && std::isfinite(v))
                        values[c] = v;
                    m_px.doc->free(m_px.doc, text);
                }
                break;
            }
            case pxfTimestamp: {
                // Milliseconds counted as the dates count their days: 0001-01-01 is day 1.
                double ms = 0;
                if (PX_get_data_double(m_px.doc, data, col.length, &ms) > 0 && std::isfinite(ms) && ms >= 86400000.0
                    && ms < 4e14) {
                    const qint64 seconds = qint64(std::floor(ms / 1000.0));
                    values[c] = dateTextOf(QDate::fromJulianDay(seconds / 86400 + 1721425), (seconds % 86400) * 1000);
                }
                break;
            }
            case pxfTime: {
                long ms = 0;   // since midnight
                if (PX_get_data_long(m_px.doc, data, col.length, &ms) > 0 && ms >= 0 && ms < 86400000)
                    values[c] = QTime(0, 0).addMSecs(int(ms)).toString(QStringLiteral("HH:mm:ss"));
                break;
            }
            case pxfLogical: {
                char v = 0;
                if (PX_get_data_byte(m_px.doc, data, col.length, &v) > 0)
                    values[c] = v ? QStringLiteral("True") : QStringLiteral("False");
                break;
            }
            default:
                break;   // blobs and memos are not imported
            }
        }
        return true;
    }

private:
    // The bytes of the types whose values the library decodes at a fixed width; 0 for the others.
    static int fixedWidth(char type)
    {
        switch (type) {
        case pxfLogical: return 1;
        case pxfShort: return 2;
        case pxfLong: case pxfAutoInc: case pxfDate: case pxfTime: return 4;
        case pxfCurrency: case pxfNumber: case pxfTimestamp: return 8;
        case pxfBCD: return 17;
        default: return 0;
        }
    }

    struct Column { char type; int offset; int length; int decimals; };
    PxDoc m_px;
    QStringList m_fields;
    QVector<Column> m_columns;
    QByteArray m_buffer;
    int m_recordSize = 0, m_count = 0, m_next = 0;
};

class ParadoxSource : public ImportSource
{
public:
    explicit ParadoxSource(const QString &file) : m_file(file) { m_fieldNames = ParadoxRows(file).fields(); }
    QString name() const override { return m_file; }
    QStringList tables() const override { return {QFileInfo(m_file).completeBaseName()}; }
    QStringList fields(int) const override { return m_fieldNames; }
    std::unique_ptr<ImportRows> rows(int) const override { return std::make_unique<ParadoxRows>(m_file); }

private:
    QString m_file;
    QStringList m_fieldNames;
};

// --- another account set ---


class QueryRows : public ImportRows
{
public:
    QueryRows(Database &db, const QString &sql) : m_query(db.exec(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(sql)))
    {
        m_count = m_query.next() ? m_query.value(0).toInt() : 0;
        m_query = db.exec(sql);
    }
    int count() const override { return m_count; }
    bool next(QVector<QVariant> &values) override
    {
        if (!m_query.next())
            return false;
        const int n = m_query.record().count();
        values.resize(n);
        for (int i = 0; i < n; ++i)
            values[i] = m_query.value(i);
        return true;
    }

private:
    QSqlQuery m_query;
    int m_count = 0;
};

class AccountSetSourceImpl : public ImportSource
{
public:
    explicit AccountSetSourceImpl(std::unique_ptr<Database> db) : m_db(std::move(db)) { m_tables = m_db->tables(); }
    QString name() const override { return m_db->path(); }
    QStringList tables() const override { return m_tables; }
    QStringList fields(int table) const override
    {
        QStringList names;
        for (const FieldDef &f : m_db->fields(m_tables.value(table)))
            names << f.name;
        return names;
    }
    std::unique_ptr<ImportRows> rows(int table) const override
    {
        // The users' passwords of the other set (the Demo column of its settings table) read as
        // Null, as they do to every statement a user writes: imported into a table of this set,
        // any window, print or export would show them.
        const bool settingsTable = m_tables.value(table).compare(QStringLiteral("系统信息表"), Qt::CaseInsensitive) == 0;
        QStringList columns;
        for (const QString &f : fields(table)) {
            const bool password = settingsTable && f.compare(QStringLiteral("Demo"), Qt::CaseInsensitive) == 0;
            columns << (password ? QStringLiteral("NULL AS ") : QString()) + detail::quoteId(f);
        }
        return std::make_unique<QueryRows>(*m_db, QStringLiteral("SELECT %1 FROM %2")
                                                      .arg(columns.join(QLatin1Char(',')), detail::quoteId(m_tables.value(table))));
    }
    Database *database() const override { return m_db.get(); }

private:
    std::unique_ptr<Database> m_db;
    QStringList m_tables;
};

// --- SQLite databases of other programs (and the program's own export) ---

// One read-only connection, let go when the source and every reader of its rows are gone.
struct SqliteConnection
{
    QString name;
    ~SqliteConnection()
    {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
};

QSqlQuery runOn(const SqliteConnection &connection, const QString &sql)
{
    QSqlQuery q(connection.db());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(DbErr::Damaged, q.lastError().text());
    return q;
}

class SqliteRows : public ImportRows
{
public:
    // The fields are named: "SELECT *" also gives the columns the database computes, which the
    // table's field list leaves out, and every value after one came under the next field.
    SqliteRows(std::shared_ptr<SqliteConnection> connection, const QString &table, const QStringList &fields)
        : m_connection(std::move(connection)), m_columns(int(fields.size()))
    {
        QSqlQuery counted = runOn(*m_connection, QStringLiteral("SELECT COUNT(*) FROM %1").arg(detail::quoteId(table)));
        m_count = counted.next() ? counted.value(0).toInt() : 0;
        QStringList columns;
        for (const QString &f : fields)
            columns << detail::quoteId(f);
        if (columns.isEmpty())
            columns << QStringLiteral("*");
        m_query = runOn(*m_connection,
                        QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), detail::quoteId(table)));
    }
    int count() const override { return m_count; }
    bool next(QVector<QVariant> &values) override
    {
        if (!m_query.next()) {
            if (m_query.lastError().isValid())
                throw DbError(DbErr::Damaged, m_query.lastError().text());
            return false;
        }
        values.resize(m_columns);
        for (int i = 0; i < m_columns; ++i)
            values[i] = m_query.value(i);
        return true;
    }

private:
    std::shared_ptr<SqliteConnection> m_connection;   // outlives the query below
    QSqlQuery m_query;
    int m_columns = 0, m_count = 0;
};

class SqliteFileSource : public ImportSource
{
public:
    explicit SqliteFileSource(const QString &file) : m_file(file), m_connection(std::make_shared<SqliteConnection>())
    {
        static QAtomicInt counter;
        m_connection->name = QStringLiteral("kv_import_%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection->name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            throw DbError(1000, unreadableText());
        QSqlQuery q = runOn(*m_connection, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                          "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
        while (q.next())
            m_tables << q.value(0).toString();
    }
    QString name() const override { return m_file; }
    QStringList tables() const override { return m_tables; }
    QStringList fields(int table) const override
    {
        QStringList names;
        if (table < 0 || table >= m_tables.size())
            return names;
        QSqlQuery q = runOn(*m_connection, QStringLiteral("PRAGMA table_info(%1)").arg(detail::quoteId(m_tables[table])));
        while (q.next())
            names << q.value(1).toString();
        return names;
    }
    std::unique_ptr<ImportRows> rows(int table) const override
    {
        return std::make_unique<SqliteRows>(m_connection, m_tables.value(table), fields(table));
    }

private:
    QString m_file;
    std::shared_ptr<SqliteConnection> m_connection;
    QStringList m_tables;
};

QByteArray head(const QString &path, int size)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(size) : QByteArray();
}

} // namespace

std::unique_ptr<ImportRows> OpenDbfRows(const QString &file, QStringList *fields)
{
    auto rows = std::make_unique<DbfRows>(file);
    if (fields)
        *fields = rows->fields();
    return rows;
}

std::unique_ptr<ImportRows> OpenXlsRows(const QString &file, int sheet, QStringList *fields)
{
    auto rows = std::make_unique<XlsRows>(openXls(file), sheet);
    if (fields)
        *fields = rows->fields();
    return rows;
}

std::unique_ptr<ImportRows> QueryImportRows(Database &db, const QString &sql)
{
    return std::make_unique<QueryRows>(db, sql);
}

std::unique_ptr<ImportSource> AccountSetSource(std::unique_ptr<Database> db)
{
    return std::make_unique<AccountSetSourceImpl>(std::move(db));
}

std::unique_ptr<ImportSource> OpenExternalSource(const QString &path, const QString &password)
{
    const QByteArray magic = head(path, 32);
    if (magic.startsWith(QByteArray("SQLite format 3\0", 16))) {
        OpenOptions options;
        options.password = password;
        options.readOnly = true;
        try {
            return AccountSetSource(Database::open(path, options));
        } catch (const DbError &e) {
            // An SQLite database that is no account set: another program's, or one the export wrote.
            if (e.number() != DbErr::NotADatabase)
                throw;
        }
        return std::make_unique<SqliteFileSource>(path);
    }
    if (magic.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return std::make_unique<XlsSource>(path);
    if (magic.startsWith(QByteArray("PK\x03\x04", 4)))
        return OpenXlsxSource(path);
    if (magic.mid(4, 15) == "Standard Jet DB" || magic.mid(4, 15) == "Standard ACE DB")
        return OpenAccessSource(path);
    // The extension is everything after the first dot of the name: stock.2003.dbf is no .dbf table.
    const QString file = QFileInfo(path).fileName();
    const int dot = file.indexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? file : file.mid(dot + 1);
    if (extension.compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0) {
        OpenDbfRows(path);   // the chosen file must be a table
        return std::make_unique<DbfFolderSource>(QFileInfo(path).absolutePath());
    }
    if (QFileInfo(path).suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0)
        return std::make_unique<ParadoxSource>(path);
    throw DbError(1000, unreadableText());
}

} // namespace kv

#include "maintenance/ExportFormats.h"

#include "core/FileHelpers.h"
#include "maintenance/PrivateFiles.h"
#include "platform/Currency.h"
#include "platform/DatabaseSupport.h"
#include "platform/DbError.h"
#include "platform/Recordset.h"
#include "platform/TextUtil.h"
#include "platform/Values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtEndian>

#include <shapefil.h>
#include <sqlite3.h>
#include <unzip.h>
#include <xlsxwriter.h>

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

namespace kv {

namespace {

const QList<ExportTarget> &targets()
{
    static const QList<ExportTarget> list = [] {
        QList<ExportTarget> t;
        // No library writes .mdb files: the Access commands write an SQLite database of the tables.
        t.append({QStringLiteral("Microsoft Access;"), ExportFormat::Sqlite, false,
                  QStringLiteral("SQLite 数据库文件 (*.db)"), QStringLiteral("*.db"), QStringLiteral(".db"), {}});
        for (const char *c : {"Dbase III;", "Dbase IV;", "Dbase 5.0;"})
            t.append({QString::fromLatin1(c), ExportFormat::Dbf, true, QStringLiteral("Dbase 数据库文件 (*.dbf)"),
                      QStringLiteral("*.dbf"), QStringLiteral(".dbf"), {}});
        for (const char *c : {"FoxPro 2.0;", "FoxPro 2.5;", "FoxPro 2.6;", "FoxPro 3.0;"})
            t.append({QString::fromLatin1(c), ExportFormat::Dbf, true, QStringLiteral("FoxPro 数据库文件 (*.dbf)"),
                      QStringLiteral("*.dbf"), QStringLiteral(".dbf"), {}});
        // No library writes .xls files: every Excel command writes an .xlsx workbook.
        for (const char *c : {"Excel 3.0;", "Excel 4.0;", "Excel 5.0;", "Excel 8.0;"})
            t.append({QString::fromLatin1(c), ExportFormat::Xlsx, false, QStringLiteral("Excel 文件 (*.xlsx)"),
                      QStringLiteral("*.xlsx"), QStringLiteral(".xlsx"), {}});
        t.append({QStringLiteral("HTML Export;"), ExportFormat::Html, true, QStringLiteral("HTML 文件 (*.HTML)"),
                  QStringLiteral("*.HTML"), QStringLiteral(".HTM"), QStringLiteral(".HTML")});
        t.append({QStringLiteral("Text;"), ExportFormat::Csv, true, QStringLiteral("CSV 文本文件 (*.csv)"),
                  QStringLiteral("*.csv"), QStringLiteral(".csv"), QStringLiteral(".csv")});
        return t;
    }();
    return list;
}

[[noreturn]] void fail(int number, const QString &text) { throw DbError(number, text); }

// shapelib and libxlsxwriter write numbers with the C library's printf, which follows the locale the
// program runs under: on a desktop set to German or French a .dbf held 12,50 and a workbook 12,5 and
// a margin of 0,7, which no reader takes for 12.5 (the workbook did not open at all). While one of
// them writes, this thread's numbers are written as every reader expects; the rest of the program and
// the other threads keep the user's locale.
class CNumbers
{
public:
    CNumbers()
    {
        locale_t current = uselocale(locale_t(0));
        locale_t base = duplocale(current);
        m_numbers = base ? newlocale(LC_NUMERIC_MASK, "C", base) : locale_t(0);
        if (!m_numbers && base)
            freelocale(base);
        if (m_numbers)
            m_before = uselocale(m_numbers);
    }
    ~CNumbers()
    {
        if (m_numbers) {
            uselocale(m_before);
            freelocale(m_numbers);
        }
    }
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;

private:
    locale_t m_numbers = locale_t(0);
    locale_t m_before = locale_t(0);
};

// A failure of the database driver. One of the file (a database nobody may change, a disk that is
// full or refuses a write) names the file, where the driver's text is the engine's English.
[[noreturn]] void failInDatabase(const QSqlError &error, const QString &path)
{
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        fail(DbErr::CannotOpenFile, QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)));
    default:
        fail(DbErr::General, error.text());
    }
}

const QRegularExpression &dateText()
{
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    return re;
}

// Digits after the point of a stored amount (they are rounded to four decimals).
int decimalsOf(double v)
{
    for (int d = 0; d < 4; ++d) {
        const double scaled = v * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) < 1e-7)
            return d;
    }
    return 4;
}

int integerDigits(double v)
{
    const double a = std::fabs(v);
    int digits = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
    return digits + (v < 0 ? 1 : 0);
}

// --- folder targets: one file per table ---

// Puts a file in the place of another in one step (the other may not exist).
bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

class FolderWriter : public ExportWriter
{
public:
    FolderWriter(QString folder, QString extension) : m_folder(std::move(folder)), m_extension(std::move(extension))
    {
        if (!QDir().mkpath(m_folder))
            fail(DbErr::CannotOpenFile, QStringLiteral("无法创建目录 %1").arg(QDir::toNativeSeparators(m_folder)));
    }
    // The file of a table: its cleaned name with the format's extension (a name that ends in it
    // already keeps it).
    QString fileOf(const QString &name) const
    {
        QString base = cleanFileName(name);
        if (base.endsWith(m_extension, Qt::CaseInsensitive))
            base.chop(m_extension.size());
        // A file name holds 255 bytes, and a Chinese character takes three of them: a longer title
        // is cut between two characters, as a sheet name is.
        const qsizetype room = 255 - QFile::encodeName(m_extension).size();
        while (!base.isEmpty() && QFile::encodeName(base).size() > room)
            base.chop(base.size() > 1 && base.back().isLowSurrogate() ? 2 : 1);
        return QDir(m_folder).filePath(base + m_extension);
    }
    QString existingTable(const QString &name) const override
    {
        return fileNameInFolder(m_folder, QFileInfo(fileOf(name)).fileName());
    }
    // The old file stays until the new one is whole, which then takes its place: a table that
    // cannot be written (a full disk) leaves the old one as it was, not neither of them.
    void dropTable(const QString &name) override { m_replacing = existingTable(name); }
    void close() override {}

protected:
    // Begins a table: its file must not exist, unless it is the one the user chose to replace.
    // Returns the file to be replaced, "" when none.
    QString beginTable(const QString &name)
    {
        const QString replacing = std::exchange(m_replacing, QString());
        const QString existing = existingTable(name);
        if (!existing.isEmpty() && existing != replacing)
            fail(DbErr::TableExists, QStringLiteral("表 '%1' 已经存在.").arg(name));
        return existing;
    }
    // The new table's file has taken its name: what is left of the old one (its file under a name in
    // another letter case, its companion the new table has none of) goes.
    void endReplacing(const QString &name, const QString &replaced, const QString &newCompanion = {})
    {
        if (replaced.isEmpty())
            return;
        if (replaced != QFileInfo(fileOf(name)).fileName())
            QFile::remove(QDir(m_folder).filePath(replaced));
        dropCompanion(replaced, newCompanion);
    }
    // A file that belongs to a table's file (a dBASE table's memo file), unless it is the file keep
    // names; none for the other formats.
    virtual void dropCompanion(const QString &, const QString &) {}

    QString m_folder;
    QString m_extension;
    QString m_replacing;   // the table's file dropTable gave up, replaced when the new one is whole
};

class TextFileWriter : public FolderWriter
{
public:
    TextFileWriter(const QString &folder, bool html)
        : FolderWriter(folder, html ? QStringLiteral(".HTML") : QStringLiteral(".csv")), m_html(html) {}
    void writeTable(const QString &name, const ExportRows &rows) override
    {
        const QString replacing = beginTable(name);
        // Written under a private name and renamed over the table's file when whole: a table being
        // replaced stays until then, and a name as long as a file name goes needs no longer one.
        TempPath temp(m_folder, QStringLiteral("kvexport"));
        QFile file(temp.path());
        // Unbuffered, each piece checked: a disk that fills up is named as the reason here, where a
        // buffered write refused at the close leaves the reason unknown.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            fail(DbErr::CannotOpenFile, QStringLiteral("无法创建文件 %1").arg(QDir::toNativeSeparators(fileOf(name))));
        QVector<QVariant> values(rows.columns.size());
        QString out;
        const auto flush = [&] {
            if (!writeWhole(file, out.toUtf8()))
                fail(DbErr::CannotOpenFile, QStringLiteral("无法写入文件 %1\n%2")
                                                .arg(QDir::toNativeSeparators(fileOf(name)), file.errorString()));
            out.clear();
        };
        if (m_html) {
            out += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                                  "</head>\n<body>\n<table border=\"1\">\n<caption>%1</caption>\n<tr>")
                       .arg(name.toHtmlEscaped());
            for (const ExportColumn &c : rows.columns)
                out += QStringLiteral("<th>") + c.name.toHtmlEscaped() + QStringLiteral("</th>");
            out += QStringLiteral("</tr>\n");
        } else {
            out += QChar(0xFEFF);   // lets spreadsheet programs read the file as UTF-8
            QStringList head;
            for (const ExportColumn &c : rows.columns)
                head << csvField(c.name);
            out += head.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        }
        for (int r = 0; r < rows.count; ++r) {
            rows.read(r, values);
            if (m_html) {
                out += QStringLiteral("<tr>");
                for (int c = 0; c < values.size(); ++c) {
                    const bool number = rows.columns[c].kind == ExportColumn::Integer
                                        || rows.columns[c].kind == ExportColumn::Number;
                    out += number ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
                    out += textOf(values[c]).toHtmlEscaped() + QStringLiteral("</td>");
                }
                out += QStringLiteral("</tr>\n");
            } else {
                QStringList fields;
                for (const QVariant &v : values)
                    fields << csvField(textOf(v));
                out += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
            }
            if (out.size() > 65536)
                flush();
        }
        if (m_html)
            out += QStringLiteral("</table>\n</body>\n</html>\n");
        flush();
        file.close();
        if (file.error() != QFileDevice::NoError || !syncFile(temp.path()) || !renameOver(temp.path(), fileOf(name)))
            fail(DbErr::CannotOpenFile, QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(fileOf(name))));
        temp.keep();
        endReplacing(name, replacing);
    }

private:
    static QString textOf(const QVariant &v)
    {
        if (v.isNull())
            return {};
        if (v.typeId() == QMetaType::Double) {
            // A stored amount of more than 15 significant digits (12345678901234.56) is written as
            // the amount, not rounded to 15 digits as other doubles are.
            const double d = v.toDouble();
            if (const auto amount = Currency::fromLargeStoredDouble(d))
                return amount->toString();
            return QString::number(d, 'g', 15);
        }
        return v.toString();
    }
    static QString csvField(const QString &text)
    {
        if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
            && !text.contains(QLatin1Char('\r')))
            return text;
        QString quoted = text;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    bool m_html;
};

// A dBASE III memo file (.dbt): a 512-byte header whose first four bytes give the next free block,
// then each text in whole blocks of 512 bytes, ended by two 0x1A bytes. The table's memo field holds
// the number of the text's first block.
class DbtFile
{
public:
    explicit DbtFile(const QString &path) : m_file(path)
    {
        m_ok = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate) && writeHeader();
    }
    // The field's value for a text: its first block, or blanks for an empty text.
    QByteArray add(const QString &text)
    {
        if (text.isEmpty())
            return QByteArray(10, ' ');
        QByteArray data = toGbk(text) + "\x1A\x1A";
        data.append(QByteArray((512 - data.size() % 512) % 512, '\0'));
        const quint32 block = m_next;
        m_ok = m_ok && m_file.seek(qint64(block) * 512) && m_file.write(data) == data.size();
        m_next += quint32(data.size() / 512);
        return QByteArray::number(block).rightJustified(10, ' ');
    }
    // Whether every block and the header reached the file.
    bool finish()
    {
        m_ok = m_ok && writeHeader() && m_file.flush() && m_file.size() >= qint64(m_next) * 512;
        m_file.close();
        return m_ok;
    }

private:
    bool writeHeader()
    {
        QByteArray header(512, '\0');
        qToLittleEndian<quint32>(m_next, header.data());
        header[16] = 0x03;   // the dBASE III memo format
        return m_file.seek(0) && m_file.write(header) == header.size();
    }
    QFile m_file;
    quint32 m_next = 1;
    bool m_ok = false;
};

class DbfWriter : public FolderWriter
{
public:
    explicit DbfWriter(const QString &folder) : FolderWriter(folder, QStringLiteral(".dbf")) {}
    void writeTable(const QString &name, const ExportRows &rows) override
    {
        const CNumbers numbers;
        const QString replacing = beginTable(name);
        // shapelib takes the name without its extension; a name of our own, without dots, is written
        // first and renamed when complete, so a failed table leaves no half-written file.
        const QString base = QDir(m_folder).filePath(QStringLiteral("kvexport_") + QUuid::createUuid().toString(QUuid::Id128));
        const QString temp = base + QStringLiteral(".dbf");
        const QString memoTemp = base + QStringLiteral(".dbt");
        std::unique_ptr<DbtFile> memo;
        // shapelib reports a refused write on stderr; the size check below reports it to the user.
        SAHooks hooks;
        SASetupDefaultHooks(&hooks);
        hooks.Error = [](const char *) {};
        DBFHandle h = DBFCreateLL(QFile::encodeName(base).constData(), "LDID/122", &hooks);   // 122: GBK (code page 936)
        if (!h)
            fail(DbErr::CannotOpenFile, QStringLiteral("无法创建文件 %1").arg(QDir::toNativeSeparators(fileOf(name))));
        struct Closer { DBFHandle h; ~Closer() { if (h) DBFClose(h); } } closer{h};
        try {
            QVector<char> types;
            QSet<QString> used;
            for (const ExportColumn &c : rows.columns) {
                QByteArray field = toGbk(gbkLeft(c.name, 10));
                for (int n = 1; used.contains(QString::fromLatin1(field.toHex()).toUpper()) || field.isEmpty(); ++n) {
                    const QString suffix = QString::number(n);
                    field = toGbk(gbkLeft(c.name, 10 - int(suffix.size())) + suffix);
                }
                used.insert(QString::fromLatin1(field.toHex()).toUpper());
                char type = 'C';
                int width = std::clamp(c.width, 1, 254), decimals = 0;
                switch (c.kind) {
                case ExportColumn::Integer: type = 'N'; width = std::clamp(c.width, 1, 18); break;
                case ExportColumn::Number:
                    type = 'N';
                    decimals = c.decimals;
                    width = std::clamp(c.width + c.decimals + 1, 3, 19);
                    break;
                case ExportColumn::Date: type = 'D'; width = 8; break;
                case ExportColumn::Boolean: type = 'L'; width = 1; break;
                case ExportColumn::Text:
                    // A text longer than a character field holds goes into the memo file whole.
                    if (c.width > 254) {
                        type = 'M';
                        width = 10;
                    }
                    break;
                }
                if (DBFAddNativeFieldType(h, field.constData(), type, width, decimals) < 0)
                    fail(DbErr::General, QStringLiteral("无法在 %1 中创建字段 %2").arg(name, c.name));
                types.append(type);
            }
            QVector<QVariant> values(rows.columns.size());
            for (int r = 0; r < rows.count; ++r) {
                rows.read(r, values);
                for (int c = 0; c < values.size(); ++c) {
                    const QVariant &v = values[c];
                    int ok = 1;
                    if (v.isNull() && types[c] == 'M') {
                        char blanks[] = "          ";
                        ok = DBFWriteAttributeDirectly(h, r, c, blanks);
                    } else if (v.isNull())
                        ok = DBFWriteNULLAttribute(h, r, c);
                    else if (types[c] == 'N')
                        ok = DBFWriteDoubleAttribute(h, r, c, v.toDouble());
                    else if (types[c] == 'D') {
                        // shapelib's string writer reads a date field's value as a number: the
                        // eight digits go into the record as they are.
                        QByteArray digits = fromDbDate(v).date().toString(QStringLiteral("yyyyMMdd")).toLatin1();
                        ok = DBFWriteAttributeDirectly(h, r, c, digits.data());
                    } else if (types[c] == 'L')
                        ok = DBFWriteLogicalAttribute(h, r, c, toBool(v) ? 'T' : 'F');
                    else if (types[c] == 'M') {
                        if (!memo)
                            memo = std::make_unique<DbtFile>(memoTemp);
                        QByteArray block = memo->add(v.toString());
                        ok = DBFWriteAttributeDirectly(h, r, c, block.data());
                    } else
                        ok = DBFWriteStringAttribute(h, r, c, toGbk(gbkLeft(v.toString(), 254)).constData());
                    Q_UNUSED(ok)   // 0 only tells that a value was cut to the width, which is meant
                }
            }
            // A write the disk refused shows only in the size of the file.
            const qint64 whole = qint64(h->nHeaderLength) + qint64(rows.count) * h->nRecordLength;
            DBFClose(h);
            closer.h = nullptr;
            const QString refused = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(fileOf(name)));
            if (QFileInfo(temp).size() < whole)
                fail(DbErr::CannotOpenFile, refused);
            if (types.contains('M')) {
                // A table with memo fields says so in its first byte, and has its memo file beside it.
                if (!memo)
                    memo = std::make_unique<DbtFile>(memoTemp);
                QFile table(temp);
                if (!memo->finish() || !table.open(QIODevice::ReadWrite) || table.write("\x83", 1) != 1 || !table.flush())
                    fail(DbErr::CannotOpenFile, refused);
                table.close();
                // In one step each, over the files of a table being replaced.
                if (!renameOver(memoTemp, memoOf(fileOf(name))))
                    fail(DbErr::CannotOpenFile, refused);
            }
            if (!renameOver(temp, fileOf(name))) {
                QFile::remove(memoOf(fileOf(name)));
                fail(DbErr::CannotOpenFile, refused);
            }
            endReplacing(name, replacing, types.contains('M') ? QFileInfo(memoOf(fileOf(name))).fileName() : QString());
        } catch (...) {
            if (closer.h) {
                DBFClose(closer.h);
                closer.h = nullptr;
            }
            memo.reset();
            QFile::remove(temp);
            QFile::remove(memoTemp);
            throw;
        }
    }

protected:
    void dropCompanion(const QString &table, const QString &keep) override
    {
        if (table.isEmpty())
            return;
        const QString memo = fileNameInFolder(m_folder, QFileInfo(memoOf(table)).fileName());
        if (!memo.isEmpty() && memo != keep)
            QFile::remove(QDir(m_folder).filePath(memo));
    }

private:
    // The memo file of a table's file.
    static QString memoOf(const QString &tableFile)
    {
        return tableFile.left(tableFile.size() - 4) + QStringLiteral(".dbt");
    }
};

// --- file targets ---

// A file written beside its final place and moved there when complete, so that an existing file is
// never lost before its replacement is whole.
QString tempPathBeside(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral("kvexport_%1.tmp").arg(QUuid::createUuid().toString(QUuid::Id128)));
}

bool moveInto(const QString &from, const QString &to)
{
    if (QFile::exists(to) && !QFile::remove(to))
        return false;
    return QFile::rename(from, to);
}

// Whether an XML part ends with the end tag of its first element (or is that element, closed in
// its own tag). head and tail are the part's first and last bytes.
bool xmlPartIsWhole(const QByteArray &head, const QByteArray &tail)
{
    qsizetype at = 0;
    while ((at = head.indexOf('<', at)) >= 0 && at + 1 < head.size() && (head[at + 1] == '?' || head[at + 1] == '!'))
        ++at;
    if (at < 0)
        return false;
    qsizetype end = at + 1;
    while (end < head.size() && !QByteArrayView(" \t\r\n/>").contains(head[end]))
        ++end;
    const QByteArray name = head.mid(at + 1, end - at - 1);
    const QByteArray last = tail.trimmed();
    if (!name.isEmpty() && last.endsWith("</" + name + ">"))
        return true;
    const qsizetype close = head.indexOf('>', end);
    return close > 0 && head[close - 1] == '/' && last.endsWith("/>");
}

// libxlsxwriter writes the sheets through temporary files and does not tell when the disk refused
// part of them: the workbook is then made all the same, with a sheet cut short. Every part of a
// whole workbook is an XML document that ends with the end tag of its first element.
bool workbookIsWhole(const QString &path)
{
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return false;
    const std::unique_ptr<void, int (*)(unzFile)> closer(zip, unzClose);
    int next = unzGoToFirstFile(zip);
    while (next == UNZ_OK) {
        if (unzOpenCurrentFile(zip) != UNZ_OK)
            return false;
        constexpr int kEnds = 512;
        QByteArray head, tail;
        char buffer[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
            if (head.size() < kEnds)
                head.append(buffer, std::min<qsizetype>(n, kEnds - head.size()));
            if (n >= kEnds)
                tail = QByteArray(buffer + n - kEnds, kEnds);
            else
                tail = (tail + QByteArray(buffer, n)).right(kEnds);
        }
        // Closing checks the part's CRC once it was read to its end.
        if (unzCloseCurrentFile(zip) != UNZ_OK || n < 0 || !xmlPartIsWhole(head, tail))
            return false;
        next = unzGoToNextFile(zip);
    }
    return next == UNZ_END_OF_LIST_OF_FILE;
}

// A text as a cell of the workbook holds it. The format reads "_x" with four hexadecimal digits and
// "_" as one escaped character, which is how libxlsxwriter writes a carriage return (_x000D_); an
// underscore of the text itself that starts such a sequence is escaped in turn (_x005F_), or the
// text would come back with another character in its place.
QByteArray cellText(const QString &text)
{
    static const QRegularExpression startsEscape(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    if (!text.contains(QLatin1Char('_')))
        return text.toUtf8();
    QString escaped = text;
    escaped.replace(startsEscape, QStringLiteral("_x005F_"));
    return escaped.toUtf8();
}

class XlsxWriter : public ExportWriter
{
public:
    XlsxWriter(const QString &path, bool replace) : m_path(path), m_temp(tempPathBeside(path))
    {
        if (QFile::exists(path) && !replace)
            fail(DbErr::CannotOpenFile, QStringLiteral("无法向已有的 Excel 文件添加工作表,请覆盖该文件或另选文件名."));
        const CNumbers numbers;
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;   // rows go to disk as written: large exports stay small
        const QByteArray tmpdir = QFile::encodeName(QFileInfo(path).absolutePath());
        options.tmpdir = const_cast<char *>(tmpdir.constData());
        m_book = workbook_new_opt(QFile::encodeName(m_temp).constData(), &options);
        if (!m_book)
            fail(DbErr::CannotOpenFile, QStringLiteral("无法创建文件 %1").arg(QDir::toNativeSeparators(path)));
        m_dateFormat = workbook_add_format(m_book);
        format_set_num_format(m_dateFormat, "yyyy-mm-dd hh:mm:ss");
        m_timeFormat = workbook_add_format(m_book);
        format_set_num_format(m_timeFormat, "hh:mm:ss");
        m_headFormat = workbook_add_format(m_book);
        format_set_bold(m_headFormat);
    }
    ~XlsxWriter() override
    {
        if (m_book) {
            const CNumbers numbers;
            workbook_close(m_book);
            QFile::remove(m_temp);
        }
    }
    QString existingTable(const QString &name) const override
    {
        const QString sheet = cleanSheetName(name);
        for (const QString &s : m_sheets)
            if (s.compare(sheet, Qt::CaseInsensitive) == 0)
                return s;
        return {};
    }
    void dropTable(const QString &) override
    {
        fail(DbErr::General, QStringLiteral("工作表已经写入,无法删除."));
    }
    void writeTable(const QString &name, const ExportRows &rows) override
    {
        const CNumbers numbers;
        const QString sheetName = cleanSheetName(name);
        if (!existingTable(sheetName).isEmpty())
            fail(DbErr::TableExists, QStringLiteral("表 '%1' 已经存在.").arg(sheetName));
        lxw_worksheet *sheet = workbook_add_worksheet(m_book, sheetName.toUtf8().constData());
        if (!sheet)
            fail(DbErr::General, QStringLiteral("无法创建工作表 %1").arg(sheetName));
        m_sheets << sheetName;
        if (rows.count + 1 > int(LXW_ROW_MAX))
            fail(DbErr::General, QStringLiteral("记录数超出 Excel 工作表的行数上限."));
        for (int c = 0; c < rows.columns.size(); ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), cellText(rows.columns[c].name).constData(), m_headFormat);
        QVector<QVariant> values(rows.columns.size());
        for (int r = 0; r < rows.count; ++r) {
            rows.read(r, values);
            const lxw_row_t row = lxw_row_t(r + 1);
            for (int c = 0; c < values.size(); ++c) {
                const QVariant &v = values[c];
                if (v.isNull())
                    continue;
                switch (rows.columns[c].kind) {
                case ExportColumn::Integer:
                case ExportColumn::Number:
                case ExportColumn::Boolean:
                    worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), nullptr);
                    break;
                case ExportColumn::Date: {
                    const QDateTime t = fromDbDate(v);
                    const QDate day = t.date();
                    if (day == QDate(1899, 12, 30)) {
                        // The zero date holds a time of day alone: the workbook keeps it as a time,
                        // a fraction of a day, where the date made it a negative day that no
                        // spreadsheet shows and no reader takes for a moment.
                        lxw_datetime dt{0, 0, 0, t.time().hour(), t.time().minute(), double(t.time().second())};
                        worksheet_write_datetime(sheet, row, lxw_col_t(c), &dt, m_timeFormat);
                    } else if (day.year() < 1900) {
                        // A workbook counts its days from 1900: an earlier date is kept as its text.
                        worksheet_write_string(sheet, row, lxw_col_t(c), toDbDate(t).toUtf8().constData(),
                                               nullptr);
                    } else {
                        lxw_datetime dt{day.year(), day.month(), day.day(), t.time().hour(), t.time().minute(),
                                        double(t.time().second())};
                        worksheet_write_datetime(sheet, row, lxw_col_t(c), &dt, m_dateFormat);
                    }
                    break;
                }
                case ExportColumn::Text:
                    // A cell holds at most 32,767 characters: a longer text would be left out of
                    // the workbook without a word, so the export stops and says which one it is.
                    if (worksheet_write_string(sheet, row, lxw_col_t(c), cellText(v.toString()).constData(), nullptr)
                        == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
                        fail(DbErr::General, QStringLiteral("第 %1 条记录的 [%2] 超出 Excel 单元格的长度上限(32767 个字符).")
                                                 .arg(QString::number(r + 1), rows.columns[c].name));
                    break;
                }
            }
        }
    }
    void close() override
    {
        const CNumbers numbers;
        lxw_workbook *book = m_book;
        m_book = nullptr;
        if (m_sheets.isEmpty())
            workbook_add_worksheet(book, nullptr);   // a workbook needs a sheet to be a valid file
        // The library's own text names no file and is not in the user's language.
        const lxw_error error = workbook_close(book);
        if (error != LXW_NO_ERROR) {
            QFile::remove(m_temp);
            fail(DbErr::CannotOpenFile, QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(m_path)));
        }
        if (!workbookIsWhole(m_temp)) {
            QFile::remove(m_temp);
            fail(DbErr::CannotOpenFile, QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(m_path)));
        }
        if (!moveInto(m_temp, m_path)) {
            QFile::remove(m_temp);
            fail(DbErr::CannotOpenFile, QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(m_path)));
        }
    }

private:
    QString m_path, m_temp;
    lxw_workbook *m_book = nullptr;
    lxw_format *m_dateFormat = nullptr, *m_timeFormat = nullptr, *m_headFormat = nullptr;
    QStringList m_sheets;
};


class SqliteWriter : public ExportWriter
{
public:
    SqliteWriter(const QString &path, bool replace)
        : m_path(path), m_connection(QStringLiteral("kv_export_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        const bool existing = QFile::exists(path) && !replace;
        if (existing) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16))
                fail(DbErr::NotADatabase, QStringLiteral("%1 不是可以添加数据表的数据库文件.").arg(QDir::toNativeSeparators(path)));
            m_file = path;
        } else {
            m_file = tempPathBeside(path);
        }
        // The driver's own text names the private file a new database is made under, in English.
        QString refused;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
            db.setDatabaseName(m_file);
            if (!db.open())
                refused = (existing ? QStringLiteral("无法打开文件 %1") : QStringLiteral("无法创建文件 %1"))
                              .arg(QDir::toNativeSeparators(path));
        }
        // A writer that was never made is never destroyed either: its connection goes here, or
        // every refused attempt of the run would stay registered.
        if (!refused.isNull()) {
            QSqlDatabase::removeDatabase(m_connection);
            fail(DbErr::CannotOpenFile, refused);
        }
    }
    ~SqliteWriter() override { release(!m_closed); }
    QString existingTable(const QString &name) const override
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND lower(name) = lower(?)"));
        q.addBindValue(name);
        if (!q.exec())
            failInDatabase(q.lastError(), m_path);
        return q.next() ? q.value(0).toString() : QString();
    }
    // The old table goes in the same transaction that writes the new one: an export that fails
    // half-way (a full disk, a power cut) leaves the old table as it was, not neither of them.
    void dropTable(const QString &name) override { m_dropping = existingTable(name); }
    void writeTable(const QString &name, const ExportRows &rows) override
    {
        const QString existing = existingTable(name);
        const QString dropping = std::exchange(m_dropping, QString());
        const bool replacing = !existing.isEmpty() && existing == dropping;
        if (!existing.isEmpty() && !replacing)
            fail(DbErr::TableExists, QStringLiteral("表 '%1' 已经存在.").arg(name));
        const QString dropStatement = replacing ? dropStatementOf(existing) : QString();
        QStringList defs, marks;
        for (const ExportColumn &c : rows.columns) {
            const char *type = c.kind == ExportColumn::Integer || c.kind == ExportColumn::Boolean ? " INTEGER"
                               : c.kind == ExportColumn::Number                                  ? " REAL"
                               : c.kind == ExportColumn::Date                                    ? " DATETIME"
                                                                                                  : " TEXT";
            defs << detail::quoteId(c.name) + QLatin1String(type);
            marks << QStringLiteral("?");
        }
        QSqlDatabase d = db();
        d.transaction();
        try {
            if (!dropStatement.isEmpty())
                run(dropStatement);
            run(QStringLiteral("CREATE TABLE %1 (%2)").arg(detail::quoteId(name), defs.join(QStringLiteral(", "))));
            QSqlQuery insert(d);
            if (!insert.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(detail::quoteId(name), marks.join(QLatin1Char(',')))))
                failInDatabase(insert.lastError(), m_path);
            QVector<QVariant> values(rows.columns.size());
            for (int r = 0; r < rows.count; ++r) {
                rows.read(r, values);
                for (int c = 0; c < values.size(); ++c)
                    insert.bindValue(c, values[c]);
                if (!insert.exec())
                    failInDatabase(insert.lastError(), m_path);
            }
            if (!d.commit())
                failInDatabase(d.lastError(), m_path);
        } catch (...) {
            d.rollback();
            throw;
        }
    }
    void close() override
    {
        m_closed = true;
        release(false);
        if (m_file != m_path && !moveInto(m_file, m_path)) {
            QFile::remove(m_file);
            fail(DbErr::CannotOpenFile, QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(m_path)));
        }
    }

private:
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }
    QString dropStatementOf(const QString &existing) const
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ?"));
        q.addBindValue(existing);
        q.exec();
        const bool view = q.next() && q.value(0).toString() == QLatin1String("view");
        return (view ? QStringLiteral("DROP VIEW ") : QStringLiteral("DROP TABLE ")) + detail::quoteId(existing);
    }
    void run(const QString &sql)
    {
        QSqlQuery q(db());
        if (!q.exec(sql))
            failInDatabase(q.lastError(), m_path);
    }
    // Closes the connection; discard removes a new file that was not completed.
    void release(bool discard)
    {
        if (!QSqlDatabase::contains(m_connection))
            return;
        {
            QSqlDatabase d = db();
            d.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
        if (discard && m_file != m_path)
            QFile::remove(m_file);
    }

    QString m_path, m_file, m_connection;
    QString m_dropping;   // the table dropTable gave up, dropped when the new one is written
    bool m_closed = false;
};

} // namespace

const ExportTarget *exportTargetOf(const QString &connect)
{
    for (const ExportTarget &t : targets())
        if (t.connect.compare(connect, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

bool isProgramKeyColumn(const QString &name)
{
    return name.contains(QLatin1String("ID"), Qt::CaseInsensitive) || name.startsWith(QLatin1String("__kv"));
}

QString cleanFileName(const QString &name)
{
    QString out;
    for (const QChar c : name)
        out += (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QChar(u'_') : c;
    out.replace(QStringLiteral(".."), QStringLiteral("__"));
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('.')))
        out[0] = u'_';
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString cleanSheetName(const QString &name)
{
    QString out;
    for (const QChar c : name)
        out += (c.unicode() < 0x20 || QStringLiteral("[]:*?/\\").contains(c)) ? QChar(u'_') : c;
    if (out.startsWith(QLatin1Char('\'')))
        out[0] = u'_';
    // Cut between two characters: half of a character beyond the basic plane made a name the
    // workbook refuses, and the table was not written at all.
    qsizetype cut = std::min<qsizetype>(out.size(), 31);
    if (cut > 0 && cut < out.size() && out[cut - 1].isHighSurrogate())
        --cut;
    out = out.left(cut);
    if (out.endsWith(QLatin1Char('\'')))
        out[out.size() - 1] = u'_';
    return out.trimmed().isEmpty() ? QStringLiteral("Sheet1") : out;
}

ExportRows exportRowsOf(const Recordset &records)
{
    // The kinds of the columns are found in one pass over the rows; the writers then read the rows
    // from the same copy of the recordset. The copy shares the recordset's rows: a view of a million
    // rows is held in memory once, not a second time as rows of its own.
    auto copy = std::make_shared<Recordset>(records.clone());
    ExportRows rows;
    // The columns are read by their places: a query may name two of them alike, and each keeps its
    // own values.
    const QStringList names = copy->fieldNames();
    QVector<int> places;
    for (int i = 0; i < names.size(); ++i)
        if (!isProgramKeyColumn(names.at(i))) {
            rows.columns.append({names.at(i), ExportColumn::Text, 1, 0});
            places.append(i);
        }
    // The kind of each column from its values: all whole numbers, all numbers, all stored dates, or text.
    struct Seen { bool integer = true, number = true, date = true, any = false; int width = 1, digits = 1, decimals = 0; };
    QVector<Seen> seen(rows.columns.size());
    if (copy->count() > 0) {
        copy->moveFirst();
        while (!copy->eof()) {
            for (int c = 0; c < rows.columns.size(); ++c) {
                const QVariant v = copy->valueAt(places.at(c));
                if (v.isNull())
                    continue;
                Seen &s = seen[c];
                s.any = true;
                const int type = v.typeId();
                if (type == QMetaType::LongLong || type == QMetaType::Int) {
                    s.digits = std::max(s.digits, integerDigits(v.toDouble()));
                    s.date = false;
                } else if (type == QMetaType::Double) {
                    s.integer = false;
                    s.digits = std::max(s.digits, integerDigits(v.toDouble()));
                    s.decimals = std::max(s.decimals, decimalsOf(v.toDouble()));
                    s.date = false;
                } else {
                    const QString text = v.toString();
                    s.integer = s.number = false;
                    // A text written like a moment that is no date (month 13, a zero date) stays text:
                    // a date column would hold nothing in its place.
                    if (s.date && (!dateText().match(text).hasMatch() || !fromDbDate(text).isValid()))
                        s.date = false;
                    s.width = std::max(s.width, gbkByteLength(text));
                }
            }
            copy->moveNext();
        }
    }
    rows.count = copy->count();
    for (int c = 0; c < rows.columns.size(); ++c) {
        const Seen &s = seen[c];
        ExportColumn &col = rows.columns[c];
        if (!s.any) {
            col.kind = ExportColumn::Text;
        } else if (s.integer) {
            col.kind = ExportColumn::Integer;
            col.width = s.digits;
        } else if (s.number) {
            col.kind = ExportColumn::Number;
            col.width = s.digits;
            col.decimals = s.decimals;
        } else if (s.date) {
            col.kind = ExportColumn::Date;
            col.width = 19;
        } else {
            // Numbers among the texts are written as text too, and need their room.
            col.width = std::max(s.width, s.digits + (s.decimals > 0 ? s.decimals + 1 : 0));
        }
    }
    rows.read = [copy, places](int row, QVector<QVariant> &values) {
        copy->moveTo(row);
        values.resize(places.size());
        for (int c = 0; c < places.size(); ++c)
            values[c] = copy->valueAt(places.at(c));
    };
    return rows;
}

std::unique_ptr<ExportWriter> openExportWriter(const ExportTarget &target, const QString &path, bool replace)
{
    switch (target.format) {
    case ExportFormat::Sqlite: return std::make_unique<SqliteWriter>(path, replace);
    case ExportFormat::Xlsx: return std::make_unique<XlsxWriter>(path, replace);
    case ExportFormat::Dbf: return std::make_unique<DbfWriter>(path);
    case ExportFormat::Html: return std::make_unique<TextFileWriter>(path, true);
    case ExportFormat::Csv: return std::make_unique<TextFileWriter>(path, false);
    }
    return nullptr;
}

} // namespace kv

// Excel 2007 workbooks (.xlsx) as an import source: the zip members are read through minizip and
// their XML through Qt. Each worksheet is a table whose first row names the fields, as with the .xls
// workbooks, so a workbook the export wrote can be imported again. The file is never written.
#include "maintenance/ImportSources.h"

#include "platform/DbError.h"
#include "platform/Values.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <unzip.h>

#include <cmath>
#include <memory>

namespace kv {

namespace {

QString unreadableWorkbook(const QString &path)
{
    return QStringLiteral("对不起!Excel 文件 %1 已损坏或不完整,无法读取.").arg(QDir::toNativeSeparators(path));
}

struct ZipCloser
{
    void operator()(void *zip) const { unzClose(zip); }
};

// The members of the workbook's zip file.
class ZipFile
{
public:
    explicit ZipFile(const QString &path) : m_path(path), m_zip(unzOpen64(QFile::encodeName(path).constData()))
    {
        if (!m_zip)
            throw DbError(DbErr::Damaged, unreadableWorkbook(path));
    }
    bool has(const QString &member) const
    {
        return unzLocateFile(m_zip.get(), member.toUtf8().constData(), 1) == UNZ_OK;
    }
    void *handle() const { return m_zip.get(); }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<void, ZipCloser> m_zip;
};

// One member, inflated as the XML reader asks for it: a member is never held whole, so a member
// that inflates to gigabytes (a small file can hold one) takes no more memory than a small one.
class ZipMember : public QIODevice
{
public:
    void *zip;
    bool failed = false;
    explicit ZipMember(void *handle) : zip(handle) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const int n = unzReadCurrentFile(zip, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (n < 0) {
            failed = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
};

// The XML of one member, read through once. A member that is missing, cannot be inflated or
// fails its CRC is a damaged workbook.
class MemberXml
{
public:
    MemberXml(const ZipFile &zip, const QString &member) : m_zip(zip), m_device(zip.handle())
    {
        if (!zip.has(member) || unzOpenCurrentFile(zip.handle()) != UNZ_OK)
            throw DbError(DbErr::Damaged, unreadableWorkbook(zip.path()));
        m_open = true;
        m_xml.setDevice(&m_device);
    }
    ~MemberXml()
    {
        if (m_open)
            unzCloseCurrentFile(m_zip.handle());
    }
    MemberXml(const MemberXml &) = delete;
    MemberXml &operator=(const MemberXml &) = delete;
    QXmlStreamReader &xml() { return m_xml; }
    // Closing checks the member's CRC once it was read to its end.
    void finish()
    {
        m_open = false;
        if (unzCloseCurrentFile(m_zip.handle()) != UNZ_OK || m_device.failed)
            throw DbError(DbErr::Damaged, unreadableWorkbook(m_zip.path()));
    }

private:
    const ZipFile &m_zip;
    ZipMember m_device;
    QXmlStreamReader m_xml;
    bool m_open = false;
};

// A relationship's target is relative to the folder of the part that names it, or from the root.
QString resolveTarget(const QString &folder, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(folder.isEmpty() ? target : folder + QLatin1Char('/') + target);
}

struct Relationship
{
    QString id;
    QString type;     // the last word of the relationship's type: officeDocument, worksheet, styles…
    QString target;   // the member it names
};

QList<Relationship> relationships(const ZipFile &zip, const QString &relsMember, const QString &folder)
{
    QList<Relationship> found;
    if (!zip.has(relsMember))
        return found;
    MemberXml member(zip, relsMember);
    QXmlStreamReader &xml = member.xml();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"Relationship") {
            const QXmlStreamAttributes a = xml.attributes();
            found.append({a.value(QStringLiteral("Id")).toString(),
                          a.value(QStringLiteral("Type")).toString().section(QLatin1Char('/'), -1),
                          resolveTarget(folder, a.value(QStringLiteral("Target")).toString())});
        }
    }
    member.finish();
    return found;
}

QString folderOf(const QString &member)
{
    const int slash = member.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : member.left(slash);
}

// A cell's text as the format stores it: "_x" with four hexadecimal digits and "_" stands for one
// character that XML cannot hold or that would be lost (Excel and libxlsxwriter write a carriage
// return as _x000D_, and the underscore of such a sequence in the text itself as _x005F_).
QString unescapedText(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.capturedView(1).toUInt(nullptr, 16)));
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// The text of an <si> or <is> element: its own <t> and those of its runs, phonetic runs left out.
QString stringItem(QXmlStreamReader &xml)
{
    QString text;
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return unescapedText(text);
}

QStringList sharedStrings(const ZipFile &zip, const QString &member)
{
    QStringList strings;
    if (member.isEmpty() || !zip.has(member))
        return strings;
    MemberXml part(zip, member);
    QXmlStreamReader &xml = part.xml();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            strings << stringItem(xml);
    }
    part.finish();
    return strings;
}

// Whether a number format shows a date or a time: the built-in ones by number (the East Asian ones
// included), the workbook's own by the letters of its code outside quoted texts, escaped characters
// and [colours, currencies and conditions]; [h], [mm] and [ss] are elapsed times.
bool isDateFormat(int id, const QString &code)
{
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    static const QRegularExpression elapsed(QStringLiteral("^(h+|m+|s+)$"), QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                return false;
            if (elapsed.match(code.mid(i + 1, end - i - 1)).hasMatch())
                return true;
            i = end;
        } else if (QStringLiteral("ymdhs").contains(c.toLower())) {
            return true;
        }
    }
    return false;
}

// For every cell style (the s attribute of a cell), whether it shows a date.
QVector<bool> dateStyles(const ZipFile &zip, const QString &member)
{
    QVector<bool> styles;
    if (member.isEmpty() || !zip.has(member))
        return styles;
    QHash<int, QString> codes;
    MemberXml part(zip, member);
    QXmlStreamReader &xml = part.xml();
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt")
                codes.insert(xml.attributes().value(QStringLiteral("numFmtId")).toInt(),
                             xml.attributes().value(QStringLiteral("formatCode")).toString());
            else if (xml.name() == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && xml.name() == u"xf") {
                const int id = xml.attributes().value(QStringLiteral("numFmtId")).toInt();
                styles << isDateFormat(id, codes.value(id));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    part.finish();
    return styles;
}

// "BC12" as the column 54 and the row 11, both counted from 0; false for another text.
bool parseCellReference(QStringView ref, int &row, int &column)
{
    int i = 0;
    qint64 col = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (col > 16384)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1)
        return false;
    row = r - 1;
    column = int(col) - 1;
    return true;
}

// A date serial as the text the database keeps; a time of day alone as "HH:MM:SS" as for .xls files.
QVariant dateValue(double serial, bool base1904)
{
    // The last day a serial names is 9999-12-31, to its last second.
    const qint64 days = base1904 ? 2957004 : 2958466;
    if (!std::isfinite(serial) || serial < 0 || serial >= double(days))
        return serial;
    qint64 seconds = std::llround(serial * 86400.0);
    if (seconds >= days * 86400)
        return serial;
    if (serial < 1 && !base1904)
        return QTime(0, 0).addSecs(int(seconds % 86400)).toString(QStringLiteral("HH:mm:ss"));
    // 1900 is taken for a leap year by the serials: the days before its false 29 February count
    // from one day later.
    QDate base = base1904 ? QDate(1904, 1, 1) : (serial < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
    // A wall clock the local clock skipped (the hour the clocks go forward) is kept as written too.
    return toDbDate(localDateTime(base.addDays(seconds / 86400), QTime(0, 0).addSecs(int(seconds % 86400))));
}

QVariant numberValue(const QString &text)
{
    bool ok = false;
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('E'), Qt::CaseInsensitive)) {
        const qlonglong whole = text.toLongLong(&ok);
        if (ok)
            return whole;
    }
    const double value = text.toDouble(&ok);
    return ok ? QVariant(value) : QVariant();
}

// The rows and columns of the largest worksheet.
constexpr int kSheetRows = 1048576;
constexpr int kSheetColumns = 16384;

struct Workbook
{
    QStringList sheetNames;
    QStringList sheetMembers;
    QStringList strings;
    QVector<bool> dateStyles;
    bool base1904 = false;
};

// One worksheet read whole: its cells with values, row by row.
class XlsxRows : public ImportRows
{
public:
    XlsxRows(const ZipFile &zip, const Workbook &book, int sheet, const QString &path)
    {
        if (sheet < 0 || sheet >= book.sheetMembers.size())
            throw DbError(DbErr::Damaged, QStringLiteral("工作表无法读取."));
        MemberXml member(zip, book.sheetMembers[sheet]);
        readSheet(member.xml(), book, path);
        member.finish();
        const QVector<QVariant> names = m_rows.isEmpty() ? QVector<QVariant>() : valuesOf(m_rows[0]);
        for (int c = 0; c < m_columns; ++c) {
            QString name = names.value(c).toString().trimmed();
            if (name.isEmpty())
                name = QStringLiteral("F%1").arg(c + 1);
            m_fields << name;
        }
    }
    QStringList fields() const { return m_fields; }
    int count() const override { return std::max(0, int(m_rows.size()) - 1); }
    bool next(QVector<QVariant> &values) override
    {
        if (m_next + 1 >= m_rows.size())
            return false;
        ++m_next;
        values = valuesOf(m_rows[m_next]);
        return true;
    }

private:
    void readSheet(QXmlStreamReader &xml, const Workbook &book, const QString &path)
    {
        int row = -1, column = -1;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"row") {
                const int r = xml.attributes().value(QStringLiteral("r")).toInt();
                row = r > 0 ? r - 1 : row + 1;
                column = -1;
                if (row >= kSheetRows)
                    throw DbError(DbErr::Damaged, unreadableWorkbook(path));
            } else if (xml.name() == u"c") {
                const QXmlStreamAttributes a = xml.attributes();
                // A cell before any row belongs to the first.
                int cellRow = std::max(row, 0), cellColumn = column + 1;
                if (a.hasAttribute(QStringLiteral("r")) && !parseCellReference(a.value(QStringLiteral("r")), cellRow, cellColumn))
                    throw DbError(DbErr::Damaged, unreadableWorkbook(path));
                // No worksheet reaches past its last row or column: a number beyond them is a damaged
                // or crafted file, whose rows up to it would have been made in memory.
                if (cellRow >= kSheetRows || cellColumn >= kSheetColumns)
                    throw DbError(DbErr::Damaged, unreadableWorkbook(path));
                row = std::max(row, cellRow);
                column = cellColumn;
                const QVariant value = cellValue(xml, a, book);
                if (!value.isNull() && !(value.typeId() == QMetaType::QString && value.toString().isEmpty()))
                    put(cellRow, cellColumn, value);
            }
        }
        if (xml.hasError())
            throw DbError(DbErr::Damaged, unreadableWorkbook(path));
    }

    // Reads the cell's element to its end; its value as the .xls reader gives it.
    static QVariant cellValue(QXmlStreamReader &xml, const QXmlStreamAttributes &a, const Workbook &book)
    {
        const QString type = a.value(QStringLiteral("t")).toString();
        const int style = a.value(QStringLiteral("s")).toInt();
        QString raw;
        QVariant inlineText;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"v")
                raw = xml.readElementText();
            else if (xml.isStartElement() && xml.name() == u"is")
                inlineText = stringItem(xml);
            else if (xml.isEndElement() && xml.name() == u"c")
                break;
        }
        if (type == u"inlineStr")
            return inlineText;
        if (raw.isEmpty())
            return {};
        if (type == u"s") {
            bool ok = false;
            const int index = raw.toInt(&ok);
            return ok && index >= 0 && index < book.strings.size() ? QVariant(book.strings[index]) : QVariant();
        }
        if (type == u"str")
            return unescapedText(raw);
        if (type == u"d") {   // an ISO 8601 date, time or both
            // A moment without a zone is a wall clock: its day and time are read apart, or a time the
            // local clock skipped (the hour summer time begins) came back an hour later.
            if (const qsizetype at = raw.indexOf(QLatin1Char('T')); at > 0) {
                const QString clock = raw.mid(at + 1);
                if (!clock.contains(QLatin1Char('Z')) && !clock.contains(QLatin1Char('+')) && !clock.contains(QLatin1Char('-'))) {
                    const QDate day = QDate::fromString(raw.left(at), Qt::ISODate);
                    const QTime wall = QTime::fromString(clock, Qt::ISODate);
                    if (day.isValid() && wall.isValid())
                        return toDbDate(localDateTime(day, wall));
                }
            }
            const QDateTime time = QDateTime::fromString(raw, Qt::ISODate);
            if (time.isValid())
                return toDbDate(time);
            const QDate date = QDate::fromString(raw, Qt::ISODate);
            return date.isValid() ? QVariant(toDbDate(date)) : QVariant(raw);
        }
        if (type == u"b")
            return qlonglong(raw == u"1" ? -1 : 0);   // Excel's TRUE is read as the database's yes
        if (type == u"e")
            return {};
        const QVariant number = numberValue(raw);
        if (!number.isNull() && style >= 0 && style < book.dateStyles.size() && book.dateStyles[style])
            return dateValue(number.toDouble(), book.base1904);
        return number;
    }

    // A row keeps the cells it has, each with its column: a row of one cell in the sheet's last
    // column held sixteen thousand empty values, so a small file of such rows filled the memory.
    using Cells = QVector<QPair<int, QVariant>>;

    void put(int row, int column, const QVariant &value)
    {
        if (row >= m_rows.size())
            m_rows.resize(row + 1);
        m_rows[row].append({column, value});
        m_columns = std::max(m_columns, column + 1);
    }

    // The row's values in field order, null where it has no cell; a cell given twice keeps the last.
    QVector<QVariant> valuesOf(const Cells &cells) const
    {
        QVector<QVariant> values(m_columns);
        for (const auto &cell : cells)
            values[cell.first] = cell.second;
        return values;
    }

    QVector<Cells> m_rows;
    int m_columns = 0;
    int m_next = 0;
    QStringList m_fields;
};

class XlsxSource : public ImportSource
{
public:
    explicit XlsxSource(const QString &path) : m_path(path), m_zip(path)
    {
        const QString workbook = workbookMember();
        const QString folder = folderOf(workbook);
        const QList<Relationship> parts =
            relationships(m_zip, (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/")
                                    + workbook.section(QLatin1Char('/'), -1) + QStringLiteral(".rels"),
                          folder);
        QHash<QString, QString> targets;
        for (const Relationship &r : parts)
            targets.insert(r.id, r.target);
        QString stringsMember, stylesMember;
        MemberXml part(m_zip, workbook);
        QXmlStreamReader &xml = part.xml();
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"workbookPr") {
                const QStringView v = xml.attributes().value(QStringLiteral("date1904"));
                m_book.base1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                // The relationship id is in the office relationships' namespace, whatever its prefix.
                QString id;
                for (const QXmlStreamAttribute &attr : xml.attributes())
                    if (attr.name() == u"id")
                        id = attr.value().toString();
                const QString member = targets.value(id);
                if (member.isEmpty())
                    continue;   // a chart sheet or a sheet without its part holds no table
                m_book.sheetNames << xml.attributes().value(QStringLiteral("name")).toString().trimmed();
                m_book.sheetMembers << member;
            }
        }
        if (xml.hasError())
            throw DbError(DbErr::Damaged, unreadableWorkbook(path));
        part.finish();
        for (const Relationship &r : parts) {
            if (r.type == u"sharedStrings")
                stringsMember = r.target;
            else if (r.type == u"styles")
                stylesMember = r.target;
        }
        m_book.strings = sharedStrings(m_zip, stringsMember);
        m_book.dateStyles = dateStyles(m_zip, stylesMember);
    }
    QString name() const override { return m_path; }
    QStringList tables() const override { return m_book.sheetNames; }
    QStringList fields(int table) const override { return XlsxRows(m_zip, m_book, table, m_path).fields(); }
    std::unique_ptr<ImportRows> rows(int table) const override
    {
        return std::make_unique<XlsxRows>(m_zip, m_book, table, m_path);
    }

private:
    // The workbook part the package names as its main document (xl/workbook.xml in every Excel file).
    QString workbookMember() const
    {
        for (const Relationship &r : relationships(m_zip, QStringLiteral("_rels/.rels"), QString()))
            if (r.type == u"officeDocument" && m_zip.has(r.target))
                return r.target;
        if (m_zip.has(QStringLiteral("xl/workbook.xml")))
            return QStringLiteral("xl/workbook.xml");
        throw DbError(1000, QStringLiteral("系统无法识别指定文件格式!请转换文件格式或获取软件升级版."));
    }

    QString m_path;
    ZipFile m_zip;
    Workbook m_book;
};

} // namespace

std::unique_ptr<ImportSource> OpenXlsxSource(const QString &path)
{
    return std::make_unique<XlsxSource>(path);
}

} // namespace kv

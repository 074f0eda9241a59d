#pragma once
// Access databases made by the tests, laid out page by page as the file format is documented, since
// no program that writes them is at hand: small files of one table for the import to read, and
// headers of the kinds it refuses.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringEncoder>
#include <QVariant>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>

namespace kv::test {

// The first page of an Access file and `pages` - 1 empty pages: its signature, the format version
// at 0x14 (0 Jet 3 or older, 1 Jet 4, 2 and above Access 2007 on) and, in files of Access 2.0 and
// before, their own version at 0x40A. The header area from 0x18 is stored scrambled with a fixed
// RC4 key; the key stream is written there over `plain`, so the area reads as `plain` (zeros by
// default: the pages are not scrambled, their key is 0).
inline QByteArray accessFile(const char *signature, int version, int pageSize, int pages, int oldVersion = 0,
                             const QByteArray &plain = {})
{
    QByteArray bytes(pageSize * pages, '\0');
    bytes.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4));
    bytes.replace(4, 15, QByteArray(signature, 15));
    bytes[0x14] = char(version);
    if (bytes.size() >= 0x18 + 128) {
        const quint8 key[4] = {0xc7, 0xda, 0x39, 0x6b};
        quint8 state[256];
        for (int i = 0; i < 256; ++i)
            state[i] = quint8(i);
        for (int i = 0, j = 0; i < 256; ++i) {
            j = (j + state[i] + key[i % 4]) & 0xff;
            std::swap(state[i], state[j]);
        }
        for (int n = 0, i = 0, j = 0; n < (version == 0 ? 126 : 128); ++n) {
            i = (i + 1) & 0xff;
            j = (j + state[i]) & 0xff;
            std::swap(state[i], state[j]);
            bytes[0x18 + n] = char(state[(state[i] + state[j]) & 0xff] ^ quint8(n < plain.size() ? plain.at(n) : 0));
        }
    }
    if (bytes.size() > 0x40A)
        bytes[0x40A] = char(oldVersion);
    return bytes;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct JetColumn
{
    QString name;
    quint8 type;   // 1 Yes/No, 3 Integer, 4 Long, 5 Currency, 6 Single, 7 Double, 8 Date, 10 Text, 11 OLE, 12 Memo
};

// One table in a file of one format: Jet 4 (Access 2000 to 2003, pages of 4096 bytes, texts in
// UTF-16) or Jet 3 (Access 95 and 97, pages of 2048 bytes, texts in the file's code page, here 936:
// GBK). Page 0 is the header, page 1 the tables' page maps, pages 2 and 3 the catalog's definition
// and row, pages 4 and 5 the table's definition and rows.
class JetFile
{
public:
    explicit JetFile(bool jet4) : m_jet4(jet4), m_page(jet4 ? 4096 : 2048) {}

    QByteArray database(const QString &table, const QList<JetColumn> &columns, const QList<QVariantList> &rows) const
    {
        // Page maps: one bit per page from page 0; the catalog's rows on page 3, the table's on page 5.
        const QByteArray catalogMap("\x00\x00\x00\x00\x00\x08", 6), tableMap("\x00\x00\x00\x00\x00\x20", 6),
            emptyMap("\x00\x00\x00\x00\x00\x00", 6);
        const QList<JetColumn> catalog{{QStringLiteral("Id"), 4}, {QStringLiteral("Type"), 3}, {QStringLiteral("Flags"), 4},
                                       {QStringLiteral("Name"), 10}, {QStringLiteral("LvProp"), 11}};
        QList<QByteArray> tableRows;
        for (const QVariantList &r : rows)
            tableRows << row(columns, r);
        QByteArray plain(128, '\0');
        if (!m_jet4) {
            plain[0x3C - 0x18] = char(936 & 0xff);   // the code page of the texts
            plain[0x3C - 0x18 + 1] = char(936 >> 8);
        }
        return accessFile("Standard Jet DB", m_jet4 ? 1 : 0, m_page, 1, 0, plain)
            + dataPage(0, {catalogMap, emptyMap, tableMap, emptyMap}) + definition(catalog, 1, 0)
            + dataPage(2, {row(catalog, {4, 1, 0, table, QVariant()})}) + definition(columns, int(rows.size()), 2)
            + dataPage(4, tableRows);
    }

private:
    static int fixedSize(quint8 type)
    {
        switch (type) {
        case 1: return 0;
        case 3: return 2;
        case 4: case 6: return 4;
        case 5: case 7: case 8: return 8;
        default: return -1;   // kept in the variable part of a row
        }
    }
    static void put16(QByteArray &b, int at, int v) { qToLittleEndian<quint16>(quint16(v), b.data() + at); }
    static void put32(QByteArray &b, int at, qint64 v) { qToLittleEndian<quint32>(quint32(v), b.data() + at); }
    QByteArray text(const QString &s) const
    {
        if (!m_jet4)
            return QStringEncoder("GBK").encode(s);
        QByteArray out;
        for (QChar c : s) {
            out.append(char(c.unicode() & 0xff));
            out.append(char(c.unicode() >> 8));
        }
        return out;
    }

    QByteArray definition(const QList<JetColumn> &columns, int rows, int mapRow) const
    {
        // Where the parts of a table definition lie in each format.
        const int numRows = m_jet4 ? 16 : 12, numCols = m_jet4 ? 45 : 25, usage = m_jet4 ? 55 : 35,
                  freeMap = m_jet4 ? 59 : 39, first = m_jet4 ? 63 : 43, entry = m_jet4 ? 25 : 18,
                  colNum = m_jet4 ? 5 : 1, varNum = m_jet4 ? 7 : 3, rowNum = m_jet4 ? 9 : 5,
                  flags = m_jet4 ? 15 : 13, offset = m_jet4 ? 21 : 14, size = m_jet4 ? 23 : 16;
        QByteArray page(m_page, '\0');
        page[0] = 0x02;
        page[1] = 0x01;
        put32(page, numRows, rows);
        int vars = 0;
        for (const JetColumn &c : columns)
            vars += fixedSize(c.type) < 0;
        put16(page, numCols - 2, vars);
        put16(page, numCols, int(columns.size()));
        put32(page, usage, (1 << 8) | mapRow);          // page 1, that row
        put32(page, freeMap, (1 << 8) | (mapRow + 1));  // the next row
        int at = first, fixedOffset = 0, var = 0;
        for (int i = 0; i < columns.size(); ++i, at += entry) {
            const int fixed = fixedSize(columns[i].type);
            page[at] = char(columns[i].type);
            page[at + colNum] = char(i);
            put16(page, at + varNum, fixed < 0 ? var++ : 0);
            put16(page, at + rowNum, i);
            page[at + flags] = char(fixed >= 0 ? 0x01 : 0x02);
            put16(page, at + offset, fixed >= 0 ? fixedOffset : 0);
            put16(page, at + size, fixed >= 0 ? fixed : columns[i].type == 10 ? 255 : 0);
            fixedOffset += std::max(0, fixed);
        }
        for (const JetColumn &c : columns) {
            const QByteArray name = text(c.name);
            if (m_jet4) {
                put16(page, at, int(name.size()));
                at += 2;
            } else {
                page[at++] = char(name.size());
            }
            page.replace(at, name.size(), name);
            at += int(name.size());
        }
        return page;
    }

    // A row: the number of columns, the fixed part, the variable part, the end of the data, the
    // offsets of the variable columns from the last to the first, their number, the mask of the
    // columns that hold a value (a yes/no column's value is its bit). Jet 3 keeps the counts and
    // offsets in one byte (the rows here stay below 256 bytes), Jet 4 in two.
    QByteArray row(const QList<JetColumn> &columns, const QVariantList &values) const
    {
        const int word = m_jet4 ? 2 : 1;
        const auto number = [&](int v) {
            QByteArray b(word, '\0');
            b[0] = char(v & 0xff);
            if (word == 2)
                b[1] = char(v >> 8);
            return b;
        };
        int fixedTotal = 0;
        for (const JetColumn &c : columns)
            fixedTotal += std::max(0, fixedSize(c.type));
        QByteArray out = number(int(columns.size())) + QByteArray(fixedTotal, '\0');
        QByteArray mask((columns.size() + 7) / 8, '\0');
        QList<int> offsets;
        int fixedOffset = 0;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = values.value(i);
            const quint8 type = columns[i].type;
            const int fixed = fixedSize(type);
            const bool present = type == 1 ? v.toBool() : !v.isNull();
            if (present)
                mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
            if (fixed >= 0) {
                char *at = out.data() + word + fixedOffset;
                if (present && type == 3)
                    qToLittleEndian<qint16>(qint16(v.toInt()), at);
                else if (present && type == 4)
                    qToLittleEndian<qint32>(v.toInt(), at);
                else if (present && type == 5)
                    qToLittleEndian<qint64>(qRound64(v.toDouble() * 10000), at);
                else if (present && type == 6)
                    qToLittleEndian<float>(v.toFloat(), at);
                else if (present && type == 7)
                    qToLittleEndian<double>(v.toDouble(), at);
                else if (present && type == 8)
                    qToLittleEndian<double>(QDate(1899, 12, 30).daysTo(v.toDateTime().date())
                                                + v.toDateTime().time().msecsSinceStartOfDay() / 86400000.0,
                                            at);
                fixedOffset += fixed;
            } else {
                offsets << int(out.size());
                if (present && type == 10) {
                    out += text(v.toString());
                } else if (present && type == 12) {   // a memo kept inside the row
                    const QByteArray t = text(v.toString());
                    QByteArray head(12, '\0');
                    put32(head, 0, 0x80000000u | quint32(t.size()));
                    out += head + t;
                }
            }
        }
        QByteArray tail = number(int(out.size()));
        for (int k = int(offsets.size()) - 1; k >= 0; --k)
            tail += number(offsets[k]);
        return out + tail + number(int(offsets.size())).left(1 + (word - 1)) + mask;
    }

    QByteArray dataPage(int owner, const QList<QByteArray> &rows) const
    {
        const int count = m_jet4 ? 12 : 8;   // where the number of rows lies; their offsets follow
        QByteArray page(m_page, '\0');
        page[0] = 0x01;
        page[1] = 0x01;
        put32(page, 4, owner);
        put16(page, count, int(rows.size()));
        int end = m_page;
        for (int r = 0; r < rows.size(); ++r) {
            const int start = end - int(rows[r].size());
            page.replace(start, rows[r].size(), rows[r]);
            put16(page, count + 2 + 2 * r, start);
            end = start;
        }
        put16(page, 2, end - (count + 2 + 2 * int(rows.size())));
        return page;
    }

    bool m_jet4;
    int m_page;
};

} // namespace kv::test

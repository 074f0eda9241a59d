// Damaged files of other programs offered to the import: a Paradox table and a .dbf table written
// here, then changed where their readers look first (the header and the field descriptors) as well as
// anywhere, cut short, lengthened and filled with NULs and large numbers. Each random run is named by
// its starting number; the reader must read the file or refuse it with its own message, never crash,
// hang or leak another exception.
#include "AccessFiles.h"
#include "ImportFixture.h"

#include "maintenance/ImportSources.h"
#include "platform/DbError.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

extern "C" {   // the library's header declares no C linkage of its own
#include <paradox.h>
}

namespace kv::test {
namespace {

// A Paradox table of every type the import decodes, three rows of texts, numbers, dates and flags.
QByteArray paradoxTable(const QString &path)
{
    struct Column { const char *name; char type; int length; };
    const Column columns[] = {{"NAME", pxfAlpha, 20}, {"QTY", pxfShort, 2},    {"COUNT", pxfLong, 4},
                              {"PRICE", pxfNumber, 8}, {"COST", pxfCurrency, 8}, {"DAY", pxfDate, 4},
                              {"DONE", pxfLogical, 1}};
    const int n = int(std::size(columns));
    pxdoc_t *doc = PX_new();
    auto *fields = static_cast<pxfield_t *>(doc->malloc(doc, n * sizeof(pxfield_t), "test"));
    int size = 0;
    for (int i = 0; i < n; ++i) {
        fields[i].px_fname = PX_strdup(doc, columns[i].name);
        fields[i].px_ftype = columns[i].type;
        fields[i].px_flen = columns[i].length;
        fields[i].px_fdc = 0;
        size += columns[i].length;
    }
    if (PX_create_file(doc, fields, n, QFile::encodeName(path).constData(), pxfFileTypNonIndexDB) != 0)
        return {};
    PX_set_value(doc, "codepage", 936);
    QByteArray record(size, '\0');
    for (int r = 0; r < 3; ++r) {
        record.fill('\0');
        char *at = record.data();
        QByteArray name = toGbk(QStringLiteral("No.%1 货品 'x';").arg(r));
        PX_put_data_alpha(doc, at, 20, name.data());
        PX_put_data_short(doc, at + 20, 2, short(r * 7));
        PX_put_data_long(doc, at + 22, 4, 100000 + r);
        PX_put_data_double(doc, at + 26, 8, 1.25 * r);
        PX_put_data_double(doc, at + 34, 8, 99.5);
        PX_put_data_long(doc, at + 42, 4, 738000 + r);
        PX_put_data_byte(doc, at + 46, 1, char(r % 2));
        PX_put_record(doc, record.data());
    }
    PX_close(doc);
    PX_delete(doc);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One damage of a sound file: bytes changed within the first `head` bytes (where the reader finds
// the sizes and counts) or anywhere, a byte run of 0xFF or NULs, the file cut short or lengthened.
QByteArray damaged(const QByteArray &sound, int head, QRandomGenerator &random)
{
    QByteArray bytes = sound;
    const int kind = random.bounded(6);
    const int changes = 1 + random.bounded(6);
    for (int i = 0; i < changes; ++i) {
        const int within = kind <= 2 ? std::min<int>(head, int(bytes.size())) : int(bytes.size());
        const int at = random.bounded(within);
        switch (random.bounded(4)) {
        case 0: bytes[at] = char(random.bounded(256)); break;
        case 1: bytes[at] = char(0xFF); break;
        case 2: bytes[at] = '\0'; break;
        default: bytes[at] = char(bytes.at(at) ^ (1 << random.bounded(8))); break;
        }
    }
    if (kind == 3)
        bytes.truncate(random.bounded(int(bytes.size())));
    else if (kind == 4)
        bytes.append(QByteArray(1 + random.bounded(5000), char(random.bounded(256))));
    else if (kind == 5) {
        const int at = random.bounded(std::min<int>(head, int(bytes.size())));
        bytes.replace(at, std::min<int>(4, int(bytes.size()) - at), QByteArray(4, char(0x7F)));
    }
    return bytes;
}

// Everything the import wizard asks of a source: its tables, their fields and every row. A refusal
// is passed on when asked for.
void readWhole(const QString &path, bool passRefusal = false)
{
    try {
        auto source = OpenExternalSource(path);
        for (int t = 0; t < source->tables().size(); ++t) {
            source->fields(t);
            auto rows = source->rows(t);
            rows->count();
            QVector<QVariant> values;
            for (int n = 0; n < 100000 && rows->next(values); ++n) {
            }
        }
    } catch (const DbError &e) {
        EXPECT_FALSE(e.message().isEmpty());
        if (passRefusal)
            throw;
    }
}

// Reads 150 damaged copies of a sound file for each of four random runs, each written where
// pathOf(run, round) says; `head` is how far the file's sizes and counts reach.
void readDamagedCopies(const QByteArray &sound, int head, const std::function<QString(quint32, int)> &pathOf)
{
    for (const quint32 start : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(::testing::Message() << "random run " << start);
        QRandomGenerator random(start);
        for (int round = 0; round < 150; ++round) {
            SCOPED_TRACE(::testing::Message() << "round " << round);
            const QString path = pathOf(start, round);
            writeFile(path, damaged(sound, head, random));
            readWhole(path);
            QFile::remove(path);
        }
    }
}

TEST(DamagedSources, ParadoxTablesAreReadOrRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray sound = paradoxTable(dir.filePath(QStringLiteral("sound.db")));
    ASSERT_GT(sound.size(), 2048);
    // The sound table reads back as written.
    {
        auto source = OpenExternalSource(dir.filePath(QStringLiteral("sound.db")));
        auto rows = source->rows(0);
        ASSERT_EQ(rows->count(), 3);
        QVector<QVariant> values;
        ASSERT_TRUE(rows->next(values));
        ASSERT_TRUE(rows->next(values));
        EXPECT_EQ(values.value(0).toString(), QStringLiteral("No.1 货品 'x';"));
        EXPECT_EQ(values.value(2).toLongLong(), 100001);
    }
    // Damage where the library trusts the file: a field whose length is not its type's (the text of
    // the first field read as a number of 20 bytes, a currency of 4), a block chain that comes back to
    // its first block or leads past the file's end.
    const struct
    {
        const char *what;
        int at;
        QByteArray bytes;
    } edits[] = {
        {"a number field of 20 bytes", 0x78, QByteArray("\x06\x14", 2)},
        {"a currency field of 4 bytes", 0x80, QByteArray("\x05\x04", 2)},
        {"a chain back to its first block", 0x800, QByteArray("\x01\x00", 2)},
        {"a chain past the file's end", 0x800, QByteArray("\x00\x30", 2)},
    };
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.what);
        QByteArray bytes = sound;
        bytes.replace(edit.at, int(edit.bytes.size()), edit.bytes);
        const QString path = dir.filePath(QStringLiteral("edited.db"));
        writeFile(path, bytes);
        EXPECT_THROW(readWhole(path, true), DbError);
    }
    // The header with its field descriptors fills the first 0x100 bytes.
    readDamagedCopies(sound, 0x100, [&](quint32 start, int round) {
        return dir.filePath(QStringLiteral("damaged%1-%2.db").arg(start).arg(round));
    });
}

TEST(DamagedSources, DbfTablesAreReadOrRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString soundPath = dir.filePath(QStringLiteral("sound.dbf"));
    writeDbf(soundPath,
             {{QStringLiteral("编码"), 'C', 10}, {QStringLiteral("数量"), 'N', 12, 2}, {QStringLiteral("日期"), 'D', 8},
              {QStringLiteral("停用"), 'L', 1}, {QStringLiteral("个数"), 'N', 6}},
             {{QStringLiteral("甲'"), QStringLiteral("1.5"), QStringLiteral("20240101"), QStringLiteral("T"), QStringLiteral("3")},
              {QStringLiteral("乙;"), QStringLiteral("-3"), QStringLiteral("20240202"), QStringLiteral("F"), QString()},
              {QString(), QString(), QString(), QString(), QStringLiteral("999999")}});
    QFile file(soundPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray sound = file.readAll();
    file.close();
    // The header of 32 bytes and five field descriptors of 32 bytes each.
    readDamagedCopies(sound, 32 * 6 + 1, [&](quint32, int round) {
        QDir(dir.path()).mkdir(QString::number(round));
        return dir.filePath(QStringLiteral("%1/damaged.dbf").arg(round));
    });
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

TEST(DamagedSources, XlsWorkbooksAreReadOrRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString soundPath = dir.filePath(QStringLiteral("sound.xls"));
    ASSERT_FALSE(writeXls(soundPath, QStringLiteral("货品"), {QStringLiteral("编码"), QStringLiteral("数量"), QStringLiteral("说明")},
                          {{QStringLiteral("甲"), 1.5, QStringLiteral("x;y")},
                           {QStringLiteral("乙"), 99999999999.0, QStringLiteral("\"引\"")},
                           {QString(), -3, QStringLiteral("长文字长文字长文字")}})
                     .startsWith('!'));
    QFile file(soundPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray sound = file.readAll();
    file.close();
    // The compound file's header and its first sectors, where the workbook's records begin.
    readDamagedCopies(sound, 512 + 1024, [&](quint32 start, int round) {
        return dir.filePath(QStringLiteral("damaged%1-%2.xls").arg(start).arg(round));
    });
}

} // namespace
} // namespace kv::test

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace kv::test {
namespace {

// Runs statements on an SQLite file of another program, made here.
void makeSqliteFile(const QString &path, const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other_program"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString &s : statements)
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << " " << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other_program"));
}

// Names another program may give its tables and columns (quotes, brackets, semicolons, blanks), and a
// column the database computes: each value comes under the field of its own column.
TEST(DamagedSources, AnotherProgramsSqliteTablesAreReadColumnByColumn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("other.sqlite"));
    makeSqliteFile(path, {QStringLiteral("CREATE TABLE \"货品\"\"表; x\" (\"编码]\" TEXT, \"合计\" AS (\"数量\" * 2), \"数量\" INTEGER, "
                                         "\"名 称'\" TEXT)"),
                          QStringLiteral("INSERT INTO \"货品\"\"表; x\" (\"编码]\", \"数量\", \"名 称'\") VALUES ('A1', 7, '电视')"),
                          QStringLiteral("INSERT INTO \"货品\"\"表; x\" (\"编码]\", \"数量\", \"名 称'\") VALUES ('B2', 3, 'O''Brien')")});
    auto source = OpenExternalSource(path);
    ASSERT_EQ(source->tables(), QStringList{QStringLiteral("货品\"表; x")});
    const QStringList fields = source->fields(0);
    ASSERT_EQ(fields, (QStringList{QStringLiteral("编码]"), QStringLiteral("数量"), QStringLiteral("名 称'")}));
    auto rows = source->rows(0);
    EXPECT_EQ(rows->count(), 2);
    QList<QStringList> read;
    QVector<QVariant> values;
    while (rows->next(values)) {
        QStringList row;
        for (const QVariant &v : values)
            row << v.toString();
        read << row;
    }
    EXPECT_EQ(read, (QList<QStringList>{{QStringLiteral("A1"), QStringLiteral("7"), QStringLiteral("电视")},
                                        {QStringLiteral("B2"), QStringLiteral("3"), QStringLiteral("O'Brien")}}));
}

} // namespace
} // namespace kv::test

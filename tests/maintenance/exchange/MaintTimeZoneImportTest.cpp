// Dates and times of an Access table and of a workbook imported on machines set to zones with
// summer time: a moment on the day the clocks change arrives as the wall clock the file holds, never
// an hour off, and a time the local clock skipped or went through twice is kept as written.
#include "AccessFiles.h"
#include "ImportFixture.h"

#include "maintenance/DataExport.h"
#include "maintenance/ExportFormats.h"
#include "platform/Recordset.h"
#include "support/LocalTimeZone.h"

#include <QDir>

#include <xlsxwriter.h>

namespace kv::test {
namespace {

struct Moment
{
    const char *zone;
    const char *text;   // the wall clock the file holds, as the set stores it
};

// Days the clocks change (spring forward, fall back) in each zone, at hours after, inside and before
// the change; a day of the long-gone Chinese summer time; an ordinary day.
const Moment kMoments[] = {
    {"Europe/Berlin", "2024-03-31 10:00:00"},    {"Europe/Berlin", "2024-03-31 02:30:00"},
    {"Europe/Berlin", "2024-03-31 01:59:59"},    {"Europe/Berlin", "2024-10-27 15:45:30"},
    {"Europe/Berlin", "2024-10-27 02:30:00"},    {"America/New_York", "2024-03-10 12:00:00"},
    {"America/New_York", "2024-11-03 20:15:00"}, {"America/New_York", "2024-03-10 02:30:00"},
    {"Asia/Shanghai", "1988-04-10 09:00:00"},    {"Asia/Shanghai", "2024-06-01 23:59:59"},
    {"UTC", "2024-03-31 10:00:00"},
};

QDateTime wallClock(const char *text)
{
    // Held without a zone, as the files hold it.
    QDateTime t = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

double serialOf(const QDateTime &t)
{
    return double(QDate(1899, 12, 30).daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
}

class MaintTimeZoneImportTest : public ImportFixture
{
protected:
    // The dates of the only table of the file, as the import reads them.
    QStringList datesIn(const QString &file, int column)
    {
        QStringList out;
        auto source = OpenExternalSource(file);
        auto rows = source->rows(0);
        QVector<QVariant> values;
        while (rows->next(values))
            out << values.value(column).toString();
        return out;
    }
    // A workbook of another program that keeps its moments as ISO texts (cells of type "d").
    QString writeIsoWorkbook(const QString &name, const QStringList &moments)
    {
        const QString file = dir.filePath(name);
        const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
        const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
        const QString pkg = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
        QString rows = QStringLiteral("<row><c t=\"inlineStr\"><is><t>货品编码</t></is></c><c t=\"inlineStr\"><is><t>访问时间</t></is></c></row>");
        for (int r = 0; r < moments.size(); ++r)
            rows += QStringLiteral("<row><c t=\"inlineStr\"><is><t>T%1</t></is></c><c t=\"d\"><v>%2</v></c></row>").arg(r).arg(moments[r]);
        const QStringList parts{
            QStringLiteral("_rels/.rels"),
            QStringLiteral("<Relationships xmlns=\"%1\"><Relationship Id=\"r1\" Type=\"%2/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>").arg(pkg, rel),
            QStringLiteral("xl/workbook.xml"),
            QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets><sheet name=\"货品\" sheetId=\"1\" r:id=\"a\"/></sheets></workbook>").arg(ns, rel),
            QStringLiteral("xl/_rels/workbook.xml.rels"),
            QStringLiteral("<Relationships xmlns=\"%1\"><Relationship Id=\"a\" Type=\"%2/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>").arg(pkg, rel),
            QStringLiteral("xl/worksheets/sheet1.xml"),
            QStringLiteral("<worksheet xmlns=\"%1\"><sheetData>%2</sheetData></worksheet>").arg(ns, rows)};
        const QByteArray out = runPython(QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                                        "for i in range(2, len(sys.argv), 2):\n    z.writestr(sys.argv[i], sys.argv[i + 1])\n"
                                                        "z.close()\n"),
                                         QStringList{file} + parts);
        EXPECT_FALSE(out.startsWith('!')) << out.toStdString();
        return file;
    }
    QString writeWorkbook(const QString &name, const QList<QDateTime> &moments)
    {
        const QString file = dir.filePath(name);
        lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, "货品");
        lxw_format *format = workbook_add_format(book);
        format_set_num_format(format, "yyyy-mm-dd hh:mm:ss");
        worksheet_write_string(sheet, 0, 0, "货品编码", nullptr);
        worksheet_write_string(sheet, 0, 1, "访问时间", nullptr);
        for (int r = 0; r < moments.size(); ++r) {
            worksheet_write_string(sheet, lxw_row_t(r + 1), 0, QStringLiteral("T%1").arg(r).toUtf8().constData(), nullptr);
            worksheet_write_number(sheet, lxw_row_t(r + 1), 1, serialOf(moments[r]), format);
        }
        workbook_close(book);
        return file;
    }
};

TEST_F(MaintTimeZoneImportTest, MomentsOnTheDaysTheClocksChangeArriveAsTheFileHoldsThem)
{
    for (const Moment &m : kMoments) {
        SCOPED_TRACE(::testing::Message() << m.zone << ' ' << m.text);
        const LocalTimeZone zone(m.zone);
        const QList<QDateTime> moments{wallClock(m.text)};

        const QString mdb = dir.filePath(QStringLiteral("times.mdb"));
        writeFile(mdb, JetFile(true).database(QStringLiteral("货品"), {{QStringLiteral("货品编码"), 10}, {QStringLiteral("访问时间"), 8}},
                                              {{QStringLiteral("T0"), moments[0]}}));
        const QString xlsx = writeWorkbook(QStringLiteral("times.xlsx"), moments);
        const QString iso = writeIsoWorkbook(QStringLiteral("iso.xlsx"), {QString::fromLatin1(m.text).replace(QLatin1Char(' '), QLatin1Char('T'))});
        for (const QString &file : {mdb, xlsx, iso}) {
            SCOPED_TRACE(file.toStdString());
            EXPECT_EQ(datesIn(file, 1).join(QLatin1Char('|')).toStdString(), m.text);
            // Through the import into the goods' date column.
            db->exec(QStringLiteral("DELETE FROM 货品信息表"));
            auto source = OpenExternalSource(file);
            ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
            auto rows = source->rows(0);
            const ImportSummary s = run(map, *rows);
            EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT 访问时间 FROM 货品信息表 WHERE 货品编码 = 'T0'")).toString().toStdString(),
                      m.text);
        }
    }
}


// The same moments stored in the set, exported to a workbook and to a database file and imported
// back, on each machine: the export writes the wall clock the set holds, so each comes back as it was.
TEST_F(MaintTimeZoneImportTest, MomentsOnTheDaysTheClocksChangeGoOutAndComeBackAsStored)
{
    for (const Moment &m : kMoments) {
        SCOPED_TRACE(::testing::Message() << m.zone << ' ' << m.text);
        const LocalTimeZone zone(m.zone);
        for (const char *connect : {"Excel 8.0;", "Microsoft Access;"}) {
            SCOPED_TRACE(connect);
            db->exec(QStringLiteral("DELETE FROM 货品信息表"));
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 名称, 访问时间) VALUES ('T0', '钟表', ?)"),
                     {QString::fromLatin1(m.text)});
            const QString file = dir.filePath(QString::fromLatin1(connect).startsWith(u'E') ? QStringLiteral("out.xlsx")
                                                                                             : QStringLiteral("out.db"));
            QFile::remove(file);
            {
                Recordset rs(*db, QStringLiteral("SELECT 货品编码, 名称, 访问时间 FROM 货品信息表"));
                ExportEnvironment e{ui, path, {}, {}, {}};
                e.chooseFile = [file](const QString &, const ExportTarget &) { return file; };
                ASSERT_EQ(RunDataExport(e, QString::fromLatin1(connect), 0, &rs, QStringLiteral("货品")), ExportOutcome::Done)
                    << ui.lastMessage().toStdString();
            }
            db->exec(QStringLiteral("DELETE FROM 货品信息表"));
            auto source = OpenExternalSource(file);
            const int table = int(source->tables().indexOf(QStringLiteral("货品")));
            ASSERT_GE(table, 0);
            ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(table));
            auto rows = source->rows(table);
            const ImportSummary s = run(map, *rows);
            EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT 访问时间 FROM 货品信息表 WHERE 货品编码 = 'T0'")).toString().toStdString(),
                      m.text);
        }
    }
}

// A day written as text in every form the import reads, brought into a date column on machines whose
// zone skips that day's midnight: it arrives as that day, at 00:00, in each form.
TEST_F(MaintTimeZoneImportTest, ADayWrittenAsTextArrivesOnADayWhoseMidnightTheClockSkips)
{
    const struct
    {
        const char *zone;
        const char *day;   // the stored form
        QStringList texts;
    } cases[] = {
        {"America/Havana", "2024-03-10 00:00:00",
         {QStringLiteral("20240310"), QStringLiteral("2024-03-10"), QStringLiteral("2024/3/10"), QStringLiteral("2024年3月10日"),
          QStringLiteral("2024-03-10T00:00:00"), QStringLiteral("2024-3-10")}},
        {"Asia/Beirut", "2024-03-31 00:00:00", {QStringLiteral("20240331"), QStringLiteral("2024/03/31 0:00")}},
        {"America/Santiago", "2024-09-08 00:00:00", {QStringLiteral("20240908"), QStringLiteral("2024-09-08 00:00")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zone);
        const LocalTimeZone zone(c.zone);
        QList<QStringList> rows;
        for (int i = 0; i < c.texts.size(); ++i)
            rows << QStringList{QStringLiteral("D%1").arg(i), c.texts[i]};
        const QString file = dir.filePath(QStringLiteral("days.dbf"));
        writeDbf(file, {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("访问时间"), 'C', 30}}, rows);
        db->exec(QStringLiteral("DELETE FROM 货品信息表"));
        auto source = OpenExternalSource(file);
        ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
        auto read = source->rows(0);
        const ImportSummary s = run(map, *read);
        EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < c.texts.size(); ++i) {
            SCOPED_TRACE(c.texts[i].toStdString());
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT 访问时间 FROM 货品信息表 WHERE 货品编码 = ?"), {QStringLiteral("D%1").arg(i)})
                          .toString()
                          .toStdString(),
                      c.day);
            // Typed as the default of a date field in the import window, it is kept as that day too.
            EXPECT_EQ(ConvertDefaultValue(8, c.texts[i]).value_or(QStringLiteral("<refused>")).toStdString(), c.day);
        }
    }
}

} // namespace
} // namespace kv::test

// Data exported to a format the import reads comes back unchanged; an import of a file with bad rows
// lands its good rows and lists every bad one; a run that fails part-way leaves the set as it was.
#include "ImportFixture.h"

#include "maintenance/DataExport.h"
#include "maintenance/ExportFormats.h"
#include "platform/Database.h"
#include "platform/DbError.h"
#include "platform/FieldDef.h"
#include "platform/Recordset.h"
#include "support/TextPrinting.h"
#include "support/Rows.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

namespace kv::test {
namespace {

class RoundTripTest : public ImportFixture
{
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        // Amounts with cents, Chinese text, empty texts, amounts and dates; a date without a time, which
        // every format holds.
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 入库单价, 出库单价, 访问时间) VALUES "
                                "('C03', '文具', '英雄牌钢笔', NULL, '支', 12.35, 0.05, '2024-01-05 00:00:00'), "
                                "('D04', '五金', '不锈钢汤勺', 'S-4', NULL, 1999.99, 2345.6, NULL), "
                                "('E05', NULL, '负数测试', 'N-1', '个', 0, -7.25, '1998-12-31 00:00:00')"));
    }
    QString goodsSql() const
    {
        return QStringLiteral("SELECT 货品编码, 类别, 名称, 型号, 单位, 入库单价, 出库单价, 访问时间 FROM 货品信息表");
    }
    // Every exported row as text, in code order.
    QStringList snapshot()
    {
        QStringList rows;
        QSqlQuery q = db->exec(goodsSql() + QStringLiteral(" ORDER BY 货品编码"));
        while (q.next()) {
            QStringList values;
            for (int c = 0; c < 8; ++c)
                values << (q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString());
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Exports the rows of `sql` as the table 货品 to the file chosen in the dialog (its folder made first).
    ExportOutcome exportRows(const QString &connect, const QString &chosen, const QString &sql, int options = 32)
    {
        QDir().mkpath(QFileInfo(chosen).absolutePath());
        Recordset rs(*db, sql);
        ExportEnvironment e{ui, path, {}, {}, {}};
        e.chooseFile = [chosen](const QString &, const ExportTarget &) { return chosen; };
        return RunDataExport(e, connect, options, &rs, QStringLiteral("货品"));
    }
    ExportOutcome exportGoods(const QString &connect, const QString &chosen)
    {
        return exportRows(connect, chosen, goodsSql());
    }
    // Empties 货品信息表 and imports the table 货品 of the file into it, its fields taken by name; a
    // file that cannot be opened or has no such table is a failure of the test (nothing imported).
    ImportSummary importGoodsBack(const QString &file)
    {
        db->exec(QStringLiteral("DELETE FROM 货品信息表"));
        std::unique_ptr<ImportSource> source;
        try {
            source = OpenExternalSource(file);
        } catch (const DbError &e) {
            ADD_FAILURE() << "the exported file cannot be imported: " << e.message().toStdString();
            return {};
        }
        if (!source) {
            ADD_FAILURE() << "the exported file cannot be imported";
            return {};
        }
        const int table = source->tables().indexOf(QStringLiteral("货品"));
        if (table < 0) {
            ADD_FAILURE() << "no table 货品 among " << source->tables().join(QLatin1Char(',')).toStdString();
            return {};
        }
        ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(table));
        auto rows = source->rows(table);
        return run(map, *rows);
    }
};

TEST_F(RoundTripTest, ExportedGoodsImportBackUnchanged)
{
    const QStringList before = snapshot();
    ASSERT_EQ(before.size(), 5);
    const struct
    {
        const char *connect;
        const char *chosen;   // the file chosen in the dialog
        const char *opened;   // the file the import opens
    } cases[] = {
        {"Dbase III;", "dbf/x.dbf", "dbf/货品.dbf"},
        {"FoxPro 2.6;", "fox/x.dbf", "fox/货品.dbf"},
        {"Microsoft Access;", "goods.db", "goods.db"},
        {"Excel 8.0;", "goods.xlsx", "goods.xlsx"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.connect);
        ASSERT_EQ(exportGoods(QString::fromLatin1(c.connect), dir.filePath(QString::fromUtf8(c.chosen))), ExportOutcome::Done)
            << ui.lastMessage().toStdString();
        const ImportSummary s = importGoodsBack(dir.filePath(QString::fromUtf8(c.opened)));
        EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(s.added, 5);
        EXPECT_EQ(snapshot(), before);
    }
}

// Amounts to their last decimal: a ten-thousandth, prices of a hundred thousand million and more
// and negative ones come back as they went out. An amount of more than fifteen digits keeps its
// decimals and is not cut to the fifteen a double is shown with (12345678901234.5678 came back
// 12345678901234.6, three cents off); a worksheet cell holds only sixteen digits, so that amount
// goes to the formats that hold it.
TEST_F(RoundTripTest, AmountsToTheirLastDecimalImportBackUnchanged)
{
    const struct
    {
        const char *connect;
        const char *chosen;
        const char *opened;
        bool seventeenDigits;
    } cases[] = {
        {"Dbase III;", "dbf/x.dbf", "dbf/货品.dbf", true},
        {"Microsoft Access;", "goods.db", "goods.db", true},
        {"Excel 8.0;", "goods.xlsx", "goods.xlsx", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.connect);
        db->exec(QStringLiteral("DELETE FROM 货品信息表"));
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 名称, 入库单价, 出库单价) VALUES "
                                "('F01', '万分之一', 0.0001, -0.0001), ('F02', '千亿', 123456789012.3456, -98765432109.8765), "
                                "('F03', '三分之一', 0.3333, 1234.5678)"));
        if (c.seventeenDigits)
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 名称, 入库单价, 出库单价) VALUES "
                                    "('F04', '十万亿', 12345678901234.5678, -12345678901234.5678)"));
        const QStringList before = snapshot();
        ASSERT_EQ(exportGoods(QString::fromLatin1(c.connect), dir.filePath(QString::fromUtf8(c.chosen))), ExportOutcome::Done)
            << ui.lastMessage().toStdString();
        const ImportSummary s = importGoodsBack(dir.filePath(QString::fromUtf8(c.opened)));
        EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(s.added, before.size());
        EXPECT_EQ(snapshot().join(QLatin1Char('\n')).toStdString(), before.join(QLatin1Char('\n')).toStdString());
    }
}

// Texts as users type them: quotes, brackets and the wildcards of both dialects, full-width letters,
// digits and blanks inside a text, traditional characters, lines ended by CR LF, an underscore
// followed by what a workbook reads as an escaped character, and, where the format holds them,
// characters outside the Basic Multilingual Plane. Every format brings each text back as it was;
// the .dbf formats keep the code page's characters.
TEST_F(RoundTripTest, TypedTextsImportBackUnchanged)
{
    db->exec(QStringLiteral("DELETE FROM 货品信息表"));
    const QStringList inCodePage{
        QStringLiteral("五金'[工具]"), QStringLiteral("螺丝*?#%_\"!&"), QStringLiteral("ＡＢ１２　Ｍ３"),
        QStringLiteral("螺絲釘　（繁體）"), QStringLiteral("[!a-z]''"), QStringLiteral("--;/*x*/"),
        QStringLiteral("第一行\r\n第二行\r\n三"), QStringLiteral("批号_x0041_x005F_"), QStringLiteral("_x000D_尾")};
    const QStringList outsideBmp{QStringLiteral("𠀀𠀁记"), QStringLiteral("扳手🔧"), QStringLiteral("𪚥型")};
    const auto fillGoods = [&](const QStringList &texts) {
        db->exec(QStringLiteral("DELETE FROM 货品信息表"));
        for (int i = 0; i < texts.size(); ++i)
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) VALUES (?, ?, ?, ?, '个')"),
                     {QStringLiteral("T%1").arg(i), texts.at(i), texts.at((i + 1) % texts.size()),
                      texts.at((i + 2) % texts.size())});
    };
    const struct
    {
        const char *connect;
        const char *chosen;
        const char *opened;
        bool wide;   // the format holds characters outside the code page
    } cases[] = {
        {"Dbase III;", "tdbf/x.dbf", "tdbf/货品.dbf", false},
        {"FoxPro 2.6;", "tfox/x.dbf", "tfox/货品.dbf", false},
        {"Microsoft Access;", "texts.db", "texts.db", true},
        {"Excel 8.0;", "texts.xlsx", "texts.xlsx", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.connect);
        fillGoods(c.wide ? inCodePage + outsideBmp : inCodePage);
        const QStringList before = snapshot();
        ASSERT_EQ(exportGoods(QString::fromLatin1(c.connect), dir.filePath(QString::fromUtf8(c.chosen))), ExportOutcome::Done)
            << ui.lastMessage().toStdString();
        const ImportSummary s = importGoodsBack(dir.filePath(QString::fromUtf8(c.opened)));
        EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(snapshot().join(QLatin1Char('\n')).toStdString(), before.join(QLatin1Char('\n')).toStdString());
    }
}

// Texts written like a moment that is no date (a month 13, a zero date, 24 o'clock) are texts: every
// format brings them back as they were, beside a column of real moments that stays a date.
TEST_F(RoundTripTest, TextsThatOnlyLookLikeMomentsImportBackUnchanged)
{
    const auto fill = [&] {
        db->exec(QStringLiteral("DELETE FROM 货品信息表"));
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 名称, 型号, 访问时间) VALUES "
                                "('T1', '甲', '2024-13-01 00:00:00', '2024-12-31 00:00:00'), "
                                "('T2', '乙', '0000-00-00 00:00:00', '2024-02-29 00:00:00'), "
                                "('T3', '丙', '2024-01-05 24:00:00', NULL)"));
    };
    fill();
    const QStringList before = snapshot();
    const struct
    {
        const char *connect;
        const char *chosen;
        const char *opened;
    } cases[] = {
        {"Dbase III;", "ldbf/x.dbf", "ldbf/货品.dbf"},
        {"Microsoft Access;", "looks.db", "looks.db"},
        {"Excel 8.0;", "looks.xlsx", "looks.xlsx"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.connect);
        ASSERT_EQ(exportGoods(QString::fromLatin1(c.connect), dir.filePath(QString::fromUtf8(c.chosen))), ExportOutcome::Done)
            << ui.lastMessage().toStdString();
        const ImportSummary s = importGoodsBack(dir.filePath(QString::fromUtf8(c.opened)));
        EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(snapshot().join(QLatin1Char('\n')).toStdString(), before.join(QLatin1Char('\n')).toStdString());
        fill();
    }
}

// A text longer than a dBASE character field holds (254 bytes) goes whole into the table's memo
// file and comes back whole, beside short and empty texts of the same column.
TEST_F(RoundTripTest, LongTextsComeBackWholeFromDbaseTables)
{
    db->addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("说明"), FieldType::Memo));
    const QString longText = QStringLiteral("第一行：轻拿轻放，防潮防晒。\r\n") + QStringLiteral("包装规格一二三四五六七八九十").repeated(30)
                             + QStringLiteral("\r\n末行 end");
    ASSERT_GT(gbkByteLength(longText), 800);
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 说明 = ? WHERE 货品编码 = 'C03'"), {longText});
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 说明 = '短' WHERE 货品编码 = 'D04'"));
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 说明 = ? WHERE 货品编码 = 'A01'"), {QStringLiteral("乙").repeated(128)});
    const QString sql = QStringLiteral("SELECT 货品编码, 名称, 说明 FROM 货品信息表");
    const auto contents = [&] {
        QSqlQuery q = db->exec(sql + QStringLiteral(" ORDER BY 货品编码"));
        return rowTexts(q).join(QLatin1Char('\n')).toStdString();
    };
    const std::string before = contents();
    for (const char *connect : {"Dbase III;", "FoxPro 2.6;"}) {
        SCOPED_TRACE(connect);
        const QDir folder(dir.filePath(QString::fromLatin1(connect).remove(QLatin1Char(' ')).remove(QLatin1Char(';'))));
        ASSERT_EQ(exportRows(QString::fromLatin1(connect), folder.filePath(QStringLiteral("x.dbf")), sql, 0), ExportOutcome::Done)
            << ui.lastMessage().toStdString();
        EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("货品.dbt"))));
        const ImportSummary s = importGoodsBack(folder.filePath(QStringLiteral("货品.dbf")));
        EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(contents(), before);
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 说明 = ? WHERE 货品编码 = 'C03'"), {longText});
    }
}

TEST_F(RoundTripTest, GoodsUserFieldsOfEveryTypeImportBackUnchanged)
{
    // User fields of the goods: Chinese text with apostrophes, an amount, a date, yes/no and a whole
    // number, exported to each format the import reads and imported back.
    db->addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("产地"), 20));
    db->addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("重量"), FieldType::Currency));
    db->addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("保质期"), FieldType::Date));
    db->addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("进口"), FieldType::Boolean));
    db->addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("箱数"), FieldType::Long));
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 产地 = '云南''普洱''', 重量 = 1.2345, 保质期 = '2024-08-01 00:00:00', 进口 = 1, 箱数 = 12 "
                            "WHERE 货品编码 = 'C03'"));
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 重量 = -0.5, 保质期 = '1999-12-31 00:00:00', 进口 = 0, 箱数 = 0 WHERE 货品编码 = 'D04'"));
    const QString sql = QStringLiteral("SELECT 货品编码, 名称, 产地, 重量, 保质期, 进口, 箱数 FROM 货品信息表");
    const auto contents = [&] {
        QSqlQuery q = db->exec(sql + QStringLiteral(" ORDER BY 货品编码"));
        return rowTexts(q);
    };
    // An empty amount, yes/no or count comes back as 0, as the import adds up numbers; an empty
    // text or date stays empty.
    QStringList before;
    {
        QSqlQuery q = db->exec(QStringLiteral("SELECT 货品编码, 名称, 产地, coalesce(重量, 0), 保质期, coalesce(进口, 0), coalesce(箱数, 0) "
                                              "FROM 货品信息表 ORDER BY 货品编码"));
        before = rowTexts(q);
    }
    const struct
    {
        const char *connect;
        const char *chosen;
        const char *opened;
    } cases[] = {
        {"Dbase III;", "udbf/x.dbf", "udbf/货品.dbf"},
        {"Microsoft Access;", "ugoods.db", "ugoods.db"},
        {"Excel 8.0;", "ugoods.xlsx", "ugoods.xlsx"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.connect);
        ASSERT_EQ(exportRows(QString::fromLatin1(c.connect), dir.filePath(QString::fromUtf8(c.chosen)), sql), ExportOutcome::Done)
            << ui.lastMessage().toStdString();
        const ImportSummary s = importGoodsBack(dir.filePath(QString::fromUtf8(c.opened)));
        EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(contents().join(QLatin1Char('\n')).toStdString(), before.join(QLatin1Char('\n')).toStdString());
    }
}

// The workbook holds amounts as numbers, dates as dates and leaves
// the cells of empty values empty.
TEST_F(RoundTripTest, XlsxHoldsAmountsAndDatesAndLeavesEmptyValuesEmpty)
{
    const QString file = dir.filePath(QStringLiteral("goods.xlsx"));
    ASSERT_EQ(exportGoods(QStringLiteral("Excel 8.0;"), file), ExportOutcome::Done) << ui.lastMessage().toStdString();
    const QByteArray cells = runPython(QStringLiteral(R"(import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
strings = re.findall(r'<t[^>]*>([^<]*)</t>', z.read('xl/sharedStrings.xml').decode()) if 'xl/sharedStrings.xml' in z.namelist() else []
sheet = z.read('xl/worksheets/sheet1.xml').decode()
for row in re.findall(r'<row [^>]*>(.*?)</row>', sheet):
    out = []
    for ref, attrs, body in re.findall(r'<c r="([A-Z]+)\d+"([^>]*?)(?:/>|>(.*?)</c>)', row):
        v = re.search(r'<v>([^<]*)</v>', body or '')
        t = re.search(r'<t[^>]*>([^<]*)</t>', body or '')
        text = t.group(1) if t else (strings[int(v.group(1))] if v and 't="s"' in attrs else (v.group(1) if v else ''))
        out.append(ref + '=' + text)
    sys.stdout.buffer.write(('|'.join(out) + '\n').encode())
)"),
                                         {file});
    const QStringList rows = QString::fromUtf8(cells).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 6) << cells.toStdString();
    EXPECT_EQ(rows[0], QStringLiteral("A=货品编码|B=类别|C=名称|D=型号|E=单位|F=入库单价|G=出库单价|H=访问时间"));
    const auto row = [&](const QString &code) {
        for (const QString &r : rows)
            if (r.startsWith(QStringLiteral("A=") + code + QLatin1Char('|')))
                return r;
        return QString();
    };
    EXPECT_EQ(row(QStringLiteral("C03")), QStringLiteral("A=C03|B=文具|C=英雄牌钢笔|E=支|F=12.35|G=0.05|H=45296"));
    EXPECT_EQ(row(QStringLiteral("D04")), QStringLiteral("A=D04|B=五金|C=不锈钢汤勺|D=S-4|F=1999.99|G=2345.6"));
    EXPECT_EQ(row(QStringLiteral("E05")), QStringLiteral("A=E05|C=负数测试|D=N-1|E=个|F=0|G=-7.25|H=36160"));
}

// Moments at the edges of what a workbook counts: a time of day alone (the zero date), a date
// before 1900 and the last second of 9999. A spreadsheet sees no negative day among them, and each
// comes back as it was.
TEST_F(RoundTripTest, XlsxKeepsATimeAloneAndDatesAtTheEdgesOfItsCalendar)
{
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 访问时间 = CASE 货品编码 WHEN 'C03' THEN '1899-12-30 08:30:00' "
                            "WHEN 'D04' THEN '1850-06-01 00:00:00' ELSE '9999-12-31 23:59:59' END"));
    const QStringList before = snapshot();
    const QString file = dir.filePath(QStringLiteral("edges.xlsx"));
    ASSERT_EQ(exportGoods(QStringLiteral("Excel 8.0;"), file), ExportOutcome::Done) << ui.lastMessage().toStdString();
    const QByteArray values = runPython(QStringLiteral(R"(import sys, zipfile, re
sheet = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()
for v in re.findall(r'<c r="H\d+"[^>]*>(?:<v>([^<]*)</v>)?', sheet):
    sys.stdout.write(v + '\n')
)"),
                                          {file});
    ASSERT_FALSE(values.startsWith('!')) << values.toStdString();
    for (const QByteArray &v : values.split('\n'))
        EXPECT_FALSE(v.startsWith('-')) << "a negative day: " << v.toStdString();
    const ImportSummary s = importGoodsBack(file);
    EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(snapshot().join(QLatin1Char('\n')).toStdString(), before.join(QLatin1Char('\n')).toStdString());
}

// A .dbf table the disk takes only in part is a failed table, and no part of it is left behind.
TEST_F(RoundTripTest, ADbfTableTheDiskCannotHoldIsAFailure)
{
    db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                            "INSERT INTO 货品信息表 (货品编码, 名称, 入库单价) SELECT 'M' || i, '批量货品' || i, i * 1.25 FROM n"));
    Recordset rs(*db, goodsSql());
    QDir().mkpath(dir.filePath(QStringLiteral("full")));
    ExportEnvironment e{ui, path, {}, {}, {}};
    e.chooseFile = [this](const QString &, const ExportTarget &) { return dir.filePath(QStringLiteral("full/x.dbf")); };
    // Files of this process may grow to 64 KiB only, as on a disk that is full.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ExportOutcome outcome = RunDataExport(e, QStringLiteral("Dbase III;"), 0, &rs, QStringLiteral("货品"));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(outcome, ExportOutcome::Failed);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!数据导出操作失败!"));
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("full"))).entryList(QDir::Files).isEmpty());
}

// A column whose rows hold numbers and texts is written as text wide enough for every value.
TEST_F(RoundTripTest, DbfTextColumnsHoldTheirNumbersWhole)
{
    Recordset rs(*db, QStringLiteral("SELECT 货品编码, CASE WHEN 货品编码 = 'A01' THEN 单位 ELSE 出库单价 END AS 说明 "
                                     "FROM 货品信息表 WHERE 货品编码 IN ('A01', 'D04') ORDER BY 货品编码"));
    ExportEnvironment e{ui, path, {}, {}, {}};
    QDir().mkpath(dir.filePath(QStringLiteral("mixed")));
    e.chooseFile = [this](const QString &, const ExportTarget &) { return dir.filePath(QStringLiteral("mixed/x.dbf")); };
    ASSERT_EQ(RunDataExport(e, QStringLiteral("Dbase IV;"), 0, &rs, QStringLiteral("说明")), ExportOutcome::Done);
    QStringList fields;
    auto rows = OpenDbfRows(dir.filePath(QStringLiteral("mixed/说明.dbf")), &fields);
    EXPECT_EQ(fields, (QStringList{QStringLiteral("货品编码"), QStringLiteral("说明")}));
    QVector<QVariant> v;
    ASSERT_TRUE(rows->next(v));
    EXPECT_EQ(v.value(1).toString(), QStringLiteral("台"));
    ASSERT_TRUE(rows->next(v));
    EXPECT_EQ(v.value(1).toString(), QStringLiteral("2345.6"));
}


// One file with a row of each kind of fault between good rows, under each error option.
struct BadRowsCase
{
    int errAction;
    int result, rows, added;
    const char *errorRows;   // the row number of each listed error, in order
    qint64 goodsAfter;
};

void PrintTo(const BadRowsCase &c, std::ostream *os) { *os << "errAction " << c.errAction; }

class BadRowsTest : public ImportFixture, public ::testing::WithParamInterface<BadRowsCase>
{
};

TEST_P(BadRowsTest, GoodRowsLandAndEveryBadRowIsListed)
{
    const BadRowsCase c = GetParam();
    const QString file = dir.filePath(QStringLiteral("bad.dbf"));
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    writeDbf(file,
             {{s("货品编码"), 'C', 10}, {s("名称"), 'C', 20}, {s("类别"), 'C', 10}, {s("单位"), 'C', 20},
              {s("入库单价"), 'C', 10}, {s("访问时间"), 'C', 20}, {s("Complex"), 'C', 6}},
             {{s("X01"), s("打印机"), s("办公"), s("台"), s("12.35"), s("2024-01-05"), s("False")},
              {s("X02"), s("复印机"), s("办公"), s("台"), s("十二元"), s(""), s("")},          // not a number
              {s("X03"), s("扫描仪"), s("办公"), s("台"), s("100"), s("2024-13-45"), s("")},  // not a date
              {s("A01"), s("电视机"), s("电器"), s("台"), s("1"), s(""), s("")},             // the set has A01
              {s("X05"), s("投影仪"), s("办公"), s("一二三四五六"), s("1"), s(""), s("")},    // 12 bytes in 10
              {s("X06"), s("复印纸"), s(""), s(""), s("5.5"), s(""), s("")},                  // empty values
              {s("X01"), s("墨盒"), s("办公"), s("个"), s("1"), s(""), s("")},               // X01 again
              {s("X08"), s("订书机"), s("办公"), s("个"), s("1"), s(""), s("maybe")}});       // not a Boolean
    auto source = OpenExternalSource(file);
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
    auto rows = source->rows(0);
    const ImportSummary sum = run(map, *rows, ImportOptions{c.errAction, 0, true});
    EXPECT_EQ(sum.result, c.result);
    EXPECT_EQ(sum.rows, c.rows);
    EXPECT_EQ(sum.added, c.added);
    QStringList errorRows;
    for (const QString &e : sum.errors)
        errorRows << e.section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(errorRows.join(QLatin1Char(',')), QString::fromLatin1(c.errorRows)) << sum.errors.join(QLatin1Char('\n')).toStdString();
    for (const QString &e : sum.errors)
        EXPECT_EQ(e.count(QLatin1Char('\t')), 2) << e.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), c.goodsAfter);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码 IN ('X02','X03','X05','X08')")), 0)
        << "no bad row is written, not even in part";
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 货品编码='A01'")).toString(), QStringLiteral("电视机"));
    EXPECT_EQ(db->transactionDepth(), 0);
    if (c.result == 1) {
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT 入库单价 FROM 货品信息表 WHERE 货品编码='X01'")).toDouble(), 12.35);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE 货品编码='X01'")).toString(), QStringLiteral("打印机"));
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT 访问时间 FROM 货品信息表 WHERE 货品编码='X01'")).toString(),
                  QStringLiteral("2024-01-05 00:00:00"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码='X06' AND 类别 IS NULL AND 单位 IS NULL "
                                       "AND 入库单价 = 5.5")),
                  1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachErrorOption, BadRowsTest,
    ::testing::Values(BadRowsCase{0, 0, 2, 1, "2", 2}, BadRowsCase{1, 0, 8, 2, "2,3,4,5,7,8", 2},
                      BadRowsCase{2, 1, 8, 2, "2,3,4,5,7,8", 4}));

// Rows of goods that a source hands over, failing at one row (0: none) as a damaged file does.
class GoodsRows : public ImportRows
{
public:
    GoodsRows(int rows, int failAt) : m_rows(rows), m_failAt(failAt) {}
    int count() const override { return m_rows; }
    bool next(QVector<QVariant> &values) override
    {
        if (m_row == m_rows)
            return false;
        if (++m_row == m_failAt)
            throw DbError(DbErr::Damaged, QStringLiteral("dBASE 表的第 %1 条记录无法读取.").arg(m_row));
        values = {QStringLiteral("G%1").arg(m_row), QStringLiteral("名称%1").arg(m_row), QStringLiteral("%1.25").arg(m_row)};
        return true;
    }

private:
    int m_rows, m_failAt, m_row = 0;
};

TEST_F(ImportFixture, ARunThatFailsPartWayLeavesTheSetAsItWas)
{
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表"));
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"),
                                   {QStringLiteral("货品编码"), QStringLiteral("名称"), QStringLiteral("入库单价")});
    GoodsRows rows(60, 45);
    const ImportSummary s = run(map, rows, ImportOptions{2, 0, true});
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), before) << "the 44 rows read are rolled back";
    ASSERT_GE(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].text,
              QStringLiteral("dBASE 表的第 45 条记录无法读取.\r\n\r\n[错误:%1]").arg(DbErr::Damaged));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!数据导入失败!"));
    EXPECT_EQ(db->transactionDepth(), 0);
    // The lock is let go: the next run writes.
    GoodsRows more(10, 5);
    ImportTableMap again = mapByName(QStringLiteral("货品信息表"),
                                     {QStringLiteral("货品编码"), QStringLiteral("名称"), QStringLiteral("入库单价")});
    EXPECT_EQ(run(again, more, ImportOptions{2, 0, true}).result, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), before);
}

// A stop asked for during a run is seen at the twentieth row; answering Yes keeps nothing, No goes on.
TEST_F(ImportFixture, AStopAnsweredYesKeepsNothingAndNoGoesOn)
{
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表"));
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stop" : "go on");
        db->exec(QStringLiteral("DELETE FROM 货品信息表 WHERE 货品编码 LIKE 'G*'"));
        ui.clear();
        ImportTableMap map = mapByName(QStringLiteral("货品信息表"),
                                       {QStringLiteral("货品编码"), QStringLiteral("名称"), QStringLiteral("入库单价")});
        GoodsRows rows(50, 0);
        int asked = 0;
        ImportRequest request{*db, ui, settings, map.table, map.fields, map.uniqueKeys, rows, ImportOptions{2, 0, true},
                              false, {}, {}};
        request.hooks.stopRequested = [&] { return ++asked == 1; };
        ui.answer(stop ? MsgAnswer::Yes : MsgAnswer::No);
        const ImportSummary s = ImportTable(request);
        EXPECT_EQ(s.result, stop ? 0 : 1);
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("处理过程被用户中断!确实要终止吗?"));
        EXPECT_EQ(asked, stop ? 1 : 2) << "asked every twenty rows";
        EXPECT_EQ(s.rows, stop ? 20 : 50);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), before + (stop ? 0 : 50));
    }
}

// An update through the whole key writes what the row holds and keeps a stored date the row leaves
// empty (an empty text is no date to store).
TEST_F(ImportFixture, AnUpdateKeepsTheStoredDateOfAnEmptyValue)
{
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价 = 1999.5, 访问时间 = '2023-06-01 08:00:00' WHERE 货品编码 = 'A01'"));
    const QString file = dir.filePath(QStringLiteral("update.dbf"));
    writeDbf(file,
             {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("类别"), 'C', 10}, {QStringLiteral("名称"), 'C', 20},
              {QStringLiteral("型号"), 'C', 10}, {QStringLiteral("单位"), 'C', 4}, {QStringLiteral("入库单价"), 'N', 10, 2},
              {QStringLiteral("访问时间"), 'D', 8}},
             {{QStringLiteral("A01"), QStringLiteral("电器"), QStringLiteral("电视机"), QStringLiteral("T-1"), QStringLiteral("部"),
               QStringLiteral("2100.25"), QString()}});
    auto source = OpenExternalSource(file);
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{1, 2, true});
    EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.updated, 1);
    const auto stored = db->firstRow(QStringLiteral("SELECT 单位, 入库单价, 访问时间 FROM 货品信息表 WHERE 货品编码 = 'A01'"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(0).toString(), QStringLiteral("部"));
    EXPECT_EQ(stored->value(1).toDouble(), 2100.25);
    EXPECT_EQ(stored->value(2).toString(), QStringLiteral("2023-06-01 08:00:00"));
}

// A whole-number column takes a fraction rounded to the nearest whole number (a half to the even one)
// and refuses a number beyond its range; it never holds 17.5.
TEST_F(ImportFixture, WholeNumberColumnsTakeWholeNumbersOnly)
{
    const QString file = dir.filePath(QStringLiteral("rates.dbf"));
    writeDbf(file, {{QStringLiteral("货品编码"), 'C', 10}, {QStringLiteral("名称"), 'C', 20}, {QStringLiteral("增值税率"), 'N', 10, 2}},
             {{QStringLiteral("R1"), QStringLiteral("甲"), QStringLiteral("17.5")},
              {QStringLiteral("R2"), QStringLiteral("乙"), QStringLiteral("16.5")},
              {QStringLiteral("R3"), QStringLiteral("丙"), QStringLiteral("-3.4")},
              {QStringLiteral("R4"), QStringLiteral("丁"), QStringLiteral("70000")}});
    auto source = OpenExternalSource(file);
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(0));
    ASSERT_EQ(map.fields[FieldIndexByName(map.fields, QStringLiteral("增值税率"))].FieldType, 3);
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{2, 0, true});
    EXPECT_EQ(s.added, 3);
    ASSERT_EQ(s.errors.size(), 1);
    EXPECT_TRUE(s.errors[0].startsWith(QStringLiteral("4\t"))) << s.errors[0].toStdString();
    EXPECT_TRUE(s.errors[0].contains(QStringLiteral("70000"))) << s.errors[0].toStdString();
    QStringList stored;
    QSqlQuery q = db->exec(QStringLiteral("SELECT 增值税率, typeof(增值税率) FROM 货品信息表 WHERE 货品编码 IN ('R1', 'R2', 'R3', 'R4') ORDER BY 货品编码"));
    while (q.next())
        stored << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("18:integer"), QStringLiteral("16:integer"), QStringLiteral("-3:integer")}));
}

// A Boolean field whose source fields are joined as text takes True, False and numbers; an empty
// value leaves the column its default, as an empty number does.
TEST_F(ImportFixture, AnEmptyBooleanJoinedAsTextKeepsTheDefault)
{
    const QString file = dir.filePath(QStringLiteral("staff.dbf"));
    writeDbf(file, {{QStringLiteral("姓名"), 'C', 12}, {QStringLiteral("经办进货"), 'C', 6}},
             {{QStringLiteral("王五"), QStringLiteral("true")}, {QStringLiteral("赵六"), QString()},
              {QStringLiteral("钱七"), QStringLiteral("0")}});
    auto source = OpenExternalSource(file);
    ImportTableMap map = mapByName(QStringLiteral("雇员信息表"), source->fields(0));
    ImportField &flag = map.fields[FieldIndexByName(map.fields, QStringLiteral("经办进货"))];
    ASSERT_EQ(flag.FieldType, 1);
    flag.CombineMode = 0;
    auto rows = source->rows(0);
    const ImportSummary s = run(map, *rows, ImportOptions{1, 0, true});
    EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.added, 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表 WHERE 姓名 = '王五' AND ITrans <> 0")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 雇员信息表 WHERE 姓名 IN ('赵六', '钱七') AND ITrans = 0")), 2);
}

// A file that fills up during a run ends the run: nothing of it stays, not even the rows read after
// the database gave the transaction up.
TEST_F(ImportFixture, ARunThatFillsTheFileKeepsNothing)
{
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表"));
    const qint64 pages = db->scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    db->exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 4));
    ImportTableMap map = mapByName(QStringLiteral("货品信息表"),
                                   {QStringLiteral("货品编码"), QStringLiteral("名称"), QStringLiteral("入库单价")});
    GoodsRows rows(2000, 0);
    const ImportSummary s = run(map, rows, ImportOptions{2, 0, true});
    db->exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), before);
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_TRUE(s.errors.isEmpty()) << "a full file is no fault of a row";
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!数据导入失败!"));
}

} // namespace
} // namespace kv::test

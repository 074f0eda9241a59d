// Exports and imports on a desktop whose locale writes a comma as its decimal mark (German, French):
// the files hold numbers as every reader reads them (12.35, never 12,35), workbooks open, and what
// was exported imports back to the last decimal.
#include "ImportFixture.h"
#include "support/DesktopLocale.h"

#include "maintenance/DataExport.h"
#include "maintenance/ExportFormats.h"
#include "platform/DbError.h"
#include "platform/Recordset.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kv::test {
namespace {

// Stores three goods, exports them once per case under a comma locale, checks the numbers in the
// written file and, where the format can be read back, imports it and compares the result. The
// helpers share one piece of state, the table 货品信息表: fillGoods resets it, exportGoods reads it,
// importGoodsBack empties and refills it, and snapshot turns it into text. The yardstick snapshot
// is taken before the first locale is set, and each case refills the table before it exports.
class MaintLocaleTest : public ImportFixture
{
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        fillGoods();
    }
    // Amounts with cents and a ten-thousandth, a million and more, a negative one, and dates.
    void fillGoods()
    {
        // Emptied first, so each case starts from the same three rows whatever the import before
        // it left.
        db->exec(QStringLiteral("DELETE FROM 货品信息表"));
        // The NULLs must come back as NULL, not as empty text or zero; E05's price of 0 is the
        // opposite case.
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位, 入库单价, 出库单价, 访问时间) VALUES "
                                "('C03', '文具', '英雄牌钢笔', '支', 12.35, 0.0001, '2024-01-05 00:00:00'), "
                                "('D04', '五金', '不锈钢汤勺', NULL, 1999.99, 1234567.5, NULL), "
                                "('E05', NULL, '负数测试', '个', 0, -7.25, '1998-12-31 00:00:00')"));
    }
    // Shared by the export and snapshot(), whose loop bound of 7 is the number of these columns.
    QString goodsSql() const
    {
        return QStringLiteral("SELECT 货品编码, 类别, 名称, 单位, 入库单价, 出库单价, 访问时间 FROM 货品信息表");
    }
    QStringList snapshot()
    {
        QStringList rows;
        // Sorted by code, so the order in which an import adds rows does not matter. D04 starts
        // "D04|五金|不锈钢汤勺|<null>|".
        QSqlQuery q = db->exec(goodsSql() + QStringLiteral(" ORDER BY 货品编码"));
        while (q.next()) {
            QStringList values;
            for (int c = 0; c < 7; ++c)
                values << (q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString());
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }
    ExportOutcome exportGoods(const QString &connect, const QString &chosen)
    {
        QDir().mkpath(QFileInfo(chosen).absolutePath());
        Recordset rs(*db, goodsSql());
        ExportEnvironment e{ui, path, {}, {}, {}};
        e.chooseFile = [chosen](const QString &, const ExportTarget &) { return chosen; };
        return RunDataExport(e, connect, 0, &rs, QStringLiteral("货品"));
    }
    ImportSummary importGoodsBack(const QString &file)
    {
        // Without this the old rows would still be there, and the snapshot could match without the
        // file's help.
        db->exec(QStringLiteral("DELETE FROM 货品信息表"));
        std::unique_ptr<ImportSource> source;
        try {
            source = OpenExternalSource(file);
        } catch (const DbError &e) {
            ADD_FAILURE() << "the exported file cannot be imported: " << e.message().toStdString();
            return {};
        }
        // A null source and a missing table both end as -1. Failures are added with ADD_FAILURE
        // because ASSERT macros cannot be used in a function that returns a value.
        const int table = source ? int(source->tables().indexOf(QStringLiteral("货品"))) : -1;
        if (table < 0) {
            ADD_FAILURE() << "no table 货品 in the exported file";
            return {};
        }
        ImportTableMap map = mapByName(QStringLiteral("货品信息表"), source->fields(table));
        auto rows = source->rows(table);
        return run(map, *rows);
    }
};

// Gives no bytes when the file cannot be opened, so the search for the amounts then fails.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every number the workbook's parts hold (cell values and attributes such as widths and margins),
// one per line, as a spreadsheet program reads them.
QByteArray workbookNumbers(const QString &file)
{
    // The attribute pattern accepts commas on purpose: width="12,5" yields a line ending in "
    // 12,5", which the test then reports.
    return runPython(QStringLiteral(R"py(import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
for name in z.namelist():
    if not name.endswith('.xml'):
        continue
    text = z.read(name).decode()
    for v in re.findall(r'<v>([^<]*)</v>', text) + re.findall(r'="(-?[0-9][0-9.,]*)"', text):
        sys.stdout.write(name + ' ' + v + '\n')
)py"),
                     {file});
}

struct LocaleCase
{
    const char *locale;
    const char *connect;
    const char *chosen;   // the file chosen in the dialog
    const char *opened;   // the file the export wrote
    bool importable;      // the import reads the format back
};

TEST_F(MaintLocaleTest, FilesHoldNumbersWithAPointAndImportBackUnderACommaLocale)
{
    // Folder targets take only the folder from the chosen path and name the file after the
    // exported title: dbf/x.dbf gives dbf/货品.dbf.
    const LocaleCase cases[] = {
        {"de_DE.UTF-8", "Dbase III;", "dbf/x.dbf", "dbf/货品.dbf", true},
        {"de_DE.UTF-8", "FoxPro 2.6;", "fox/x.dbf", "fox/货品.dbf", true},
        {"de_DE.UTF-8", "Excel 8.0;", "goods.xlsx", "goods.xlsx", true},
        {"de_DE.UTF-8", "Text;", "csv/x.csv", "csv/货品.csv", false},
        {"fr_FR.UTF-8", "Dbase IV;", "dbf4/x.dbf", "dbf4/货品.dbf", true},
        {"fr_FR.UTF-8", "Excel 5.0;", "goods5.xlsx", "goods5.xlsx", true},
        {"fr_FR.UTF-8", "Microsoft Access;", "goods.db", "goods.db", true},
    };
    const QStringList before = snapshot();
    ASSERT_EQ(before.size(), 3);
    for (const LocaleCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.locale << ' ' << c.connect);
        const DesktopLocale locale(c.locale);
        // GTEST_SKIP returns from the whole test, so the cases after this one are not run either.
        if (!locale.available())
            GTEST_SKIP() << "no locale with a decimal comma can be made on this machine";
        fillGoods();
        const QString file = dir.filePath(QString::fromUtf8(c.opened));
        ASSERT_EQ(exportGoods(QString::fromLatin1(c.connect), dir.filePath(QString::fromUtf8(c.chosen))), ExportOutcome::Done)
            << ui.lastMessage().toStdString();
        // The Access target gets neither text check; its numbers are judged by the import alone.
        if (QString::fromLatin1(c.connect).startsWith(QLatin1String("Excel"))) {
            const QByteArray numbers = workbookNumbers(file);
            ASSERT_FALSE(numbers.startsWith('!')) << numbers.toStdString();
            for (const QByteArray &line : numbers.split('\n'))
                EXPECT_FALSE(line.contains(',')) << "a number a spreadsheet cannot read: " << line.toStdString();
            // The blank before and the line break after pin the whole value: 112.35 or 12.350001
            // would not pass for 12.35.
            for (const char *amount : {" 12.35\n", " 1999.99\n", " 1234567.5\n", " -7.25\n", " 0.0001\n"})
                EXPECT_TRUE(numbers.contains(amount)) << amount << "is not in the workbook";
        } else if (QString::fromLatin1(c.connect) != u"Microsoft Access;") {
            // Folder targets: the amounts stand in the file as text.
            const QByteArray bytes = fileBytes(file);
            for (const char *amount : {"12.35", "1999.99", "1234567.5", "-7.25", "0.0001"})
                EXPECT_TRUE(bytes.contains(amount)) << amount << " is not in the file";
            // Commas also separate the fields of the CSV file, so only the amounts' comma forms
            // are ruled out here.
            for (const char *amount : {"12,35", "1999,99", "1234567,5", "-7,25", "0,0001"})
                EXPECT_FALSE(bytes.contains(amount)) << amount << " is in the file";
        }
        if (!c.importable)
            continue;
        const ImportSummary s = importGoodsBack(file);
        EXPECT_EQ(s.result, 1) << s.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(s.added, 3);
        EXPECT_EQ(snapshot().join(QLatin1Char('\n')).toStdString(), before.join(QLatin1Char('\n')).toStdString());
    }
}

} // namespace
} // namespace kv::test

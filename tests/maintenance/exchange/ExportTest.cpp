// The export of views and handed-over recordsets into the formats of other programs, read back.
#include "ExchangeFiles.h"
#include "support/FileSizeLimit.h"
#include "support/ImmutableFile.h"
#include "support/TempAccountSet.h"

#include "maintenance/DataExport.h"
#include "maintenance/ExportFormats.h"
#include "platform/Recordset.h"
#include "platform/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <shapefil.h>

namespace kv::test {
namespace {

class ExportTest : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 入库单价, 警戒库存) VALUES "
                                "('A01', '电器', '电视机, \"大\"', 'T-1', '台', 1999.5, 3), "
                                "('B02', '家具', '红木椅子', 'Y-2', '把', 350, 10)"));
        out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
    }
    std::unique_ptr<Recordset> goods()
    {
        return std::make_unique<Recordset>(*db, QStringLiteral("SELECT ID, 货品编码, 名称, 单位, 入库单价, 警戒库存 FROM 货品信息表 ORDER BY 货品编码"));
    }
    ExportEnvironment env(const QString &chosen)
    {
        ExportEnvironment e{ui, path, {}, {}, {}};
        e.chooseFile = [this, chosen](const QString &title, const ExportTarget &) {
            titles << title;
            return chosen;
        };
        return e;
    }
    QString out;
    QStringList titles;
};

// Every column whose name holds the letters ID, in any letter case and at any place, stays out of
// an export, whatever it holds.
TEST_F(ExportTest, ColumnsNamedWithIdAreLeftOut)
{
    for (const char *key : {"ID", "id", "GID", "CID", "BID", "Emp_ID", "G_ID", "Cus_ID", "RalUnit_ID", "货品ID",
                            "经办人ID", "单据id", "RalRecID", "Width", "VALID", "IDEA", "Grid"})
        EXPECT_TRUE(isProgramKeyColumn(QString::fromUtf8(key))) << key;
    for (const char *data : {"名称", "货品编码", "经办人", "I D", "Dept", "数量"})
        EXPECT_FALSE(isProgramKeyColumn(QString::fromUtf8(data))) << data;
}

TEST_F(ExportTest, TableNamesAreCleanedForFilesAndSheets)
{
    EXPECT_EQ(cleanFileName(QStringLiteral("../etc/passwd")), QStringLiteral("___etc_passwd"));
    EXPECT_EQ(cleanFileName(QStringLiteral("a\tb\nc")), QStringLiteral("a_b_c"));
    EXPECT_EQ(cleanFileName(QStringLiteral("2024年1月出库登记表")), QStringLiteral("2024年1月出库登记表"));
    EXPECT_FALSE(cleanFileName(QString()).isEmpty());
    const QString sheet = cleanSheetName(QStringLiteral("[月报]: 出库*登记?/\\2024年01月01日至2024年01月31日止的全部记录"));
    EXPECT_LE(sheet.size(), 31);
    for (QChar c : QStringLiteral("[]:*?/\\"))
        EXPECT_FALSE(sheet.contains(c)) << QString(c).toStdString();
}

TEST_F(ExportTest, XlsxKeepsChineseTextAndNumbers)
{
    const QString file = dir.filePath(QStringLiteral("out/goods.xlsx"));
    auto rs = goods();
    rs->moveLast();
    ExportEnvironment e = env(file);
    EXPECT_EQ(RunDataExport(e, QStringLiteral("Excel 8.0;"), 0, rs.get(), QStringLiteral("货品/清单")), ExportOutcome::Done);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("恭喜您!数据导出操作成功!"));
    EXPECT_EQ(rs->position(), 1) << "the source's current row stays";
    EXPECT_EQ(titles, QStringList{QStringLiteral("导出数据为Excel 8.0;文件")});
    const QString book = zipMember(file, QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(book.contains(QStringLiteral("name=\"货品_清单\""))) << book.toStdString();
    const QString sheet = zipMember(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("红木椅子")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("电视机, &quot;大&quot;")) || sheet.contains(QStringLiteral("电视机, \"大\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>1999.5</v>")));
    EXPECT_FALSE(sheet.contains(QStringLiteral(">ID<"))) << "the key column is left out";
    EXPECT_TRUE(sheet.contains(QStringLiteral("警戒库存")));
}

// A sheet name is cut to the 31 characters a workbook allows between two characters, never inside
// one: a title whose 31st place holds the first half of a character beyond the basic plane (a rare
// character of a name, 𠀀) lost that character to a replacement mark in the sheet's name.
TEST_F(ExportTest, ASheetNameIsCutBetweenCharacters)
{
    const QString rare = QString::fromUcs4(U"\U00020000");
    const QString head = QStringLiteral("张").repeated(30);
    const struct
    {
        QString title, sheet;
    } cases[] = {
        {head + rare + QStringLiteral("计划项目"), head},
        {QStringLiteral("张").repeated(29) + rare + QStringLiteral("计划项目"), QStringLiteral("张").repeated(29) + rare},
        {rare + QStringLiteral("计划"), rare + QStringLiteral("计划")},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const QString file = dir.filePath(QStringLiteral("out/rare%1.xlsx").arg(++n));
        auto rs = goods();
        ExportEnvironment e = env(file);
        EXPECT_EQ(RunDataExport(e, QStringLiteral("Excel 8.0;"), 0, rs.get(), c.title), ExportOutcome::Done);
        const QString book = zipMember(file, QStringLiteral("xl/workbook.xml"));
        EXPECT_TRUE(book.contains(QStringLiteral("name=\"") + c.sheet + QLatin1Char('"'))) << book.toStdString();
        EXPECT_FALSE(book.contains(QChar(QChar::ReplacementCharacter))) << book.toStdString();
    }
}

// A title longer than a file name may be (255 bytes here, where a Chinese character takes three) is
// cut between characters for the file of a folder target, as a sheet name is cut for a workbook:
// the export of a report titled with a hundred characters failed with "File name too long".
TEST_F(ExportTest, ALongTitleNamesItsFileAsFarAsAFileNameGoes)
{
    const QString title = QStringLiteral("长").repeated(99) + QString::fromUcs4(U"\U00020000") + QStringLiteral("表");
    const struct
    {
        const char *connect, *extension;
    } cases[] = {{"Text;", ".csv"}, {"HTML Export;", ".HTML"}, {"Dbase IV;", ".dbf"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.connect);
        const QString folder = dir.filePath(QStringLiteral("long/") + QString::fromLatin1(c.connect).remove(u';').remove(u' '));
        QDir().mkpath(folder);
        auto rs = goods();
        ExportEnvironment e = env(QDir(folder).filePath(QStringLiteral("chosen.x")));
        ui.clear();
        EXPECT_EQ(RunDataExport(e, QString::fromLatin1(c.connect), 0, rs.get(), title), ExportOutcome::Done)
            << ui.messages.first().text.toStdString();
        const QStringList files = QDir(folder).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char('|')).toStdString();
        const QString file = files.first();
        EXPECT_LE(QFile::encodeName(file).size(), 255);
        EXPECT_TRUE(file.endsWith(QString::fromLatin1(c.extension))) << file.toStdString();
        EXPECT_TRUE(title.startsWith(file.chopped(int(qstrlen(c.extension))))) << file.toStdString();
        EXPECT_GE(file.size(), 80);
        // The same title again names the same file, and is asked about.
        auto again = goods();
        ui.answer(MsgAnswer::Yes);
        EXPECT_EQ(RunDataExport(e, QString::fromLatin1(c.connect), 0, again.get(), title), ExportOutcome::Done);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), files);
    }
}

TEST_F(ExportTest, DbfIsWrittenInGbkWithTypedFields)
{
    auto rs = goods();
    ExportEnvironment e = env(dir.filePath(QStringLiteral("out/ignored.dbf")));
    EXPECT_EQ(RunDataExport(e, QStringLiteral("Dbase III;"), 0, rs.get(), QStringLiteral("货品")), ExportOutcome::Done);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out/ignored.dbf"))));
    DBFHandle h = DBFOpen(QFile::encodeName(dir.filePath(QStringLiteral("out/货品.dbf"))).constData(), "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DBFGetRecordCount(h), 2);
    ASSERT_EQ(DBFGetFieldCount(h), 5);
    char name[12];
    int width = 0, decimals = 0;
    DBFGetFieldInfo(h, 1, name, &width, &decimals);
    EXPECT_EQ(fromGbk(QByteArray(name)), QStringLiteral("名称"));
    EXPECT_EQ(DBFGetFieldInfo(h, 3, name, &width, &decimals), FTDouble);
    EXPECT_EQ(decimals, 1);
    EXPECT_EQ(fromGbk(DBFReadStringAttribute(h, 1, 1)).trimmed(), QStringLiteral("红木椅子"));
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, 0, 3), 1999.5);
    EXPECT_EQ(QString::fromLatin1(DBFGetCodePage(h)), QStringLiteral("LDID/122"));
    DBFClose(h);
}

TEST_F(ExportTest, HtmlAndCsvAreUtf8Tables)
{
    auto rs = goods();
    ExportEnvironment html = env(dir.filePath(QStringLiteral("out/x.HTML")));
    EXPECT_EQ(RunDataExport(html, QStringLiteral("HTML Export;"), 0, rs.get(), QStringLiteral("货品")), ExportOutcome::Done);
    QFile h(dir.filePath(QStringLiteral("out/货品.HTML")));
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(h.readAll());
    EXPECT_TRUE(page.contains(QStringLiteral("<td>电视机, &quot;大&quot;</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<th>单位</th>")));

    ExportEnvironment text = env(dir.filePath(QStringLiteral("out/x.csv")));
    EXPECT_EQ(RunDataExport(text, QStringLiteral("Text;"), 0, rs.get(), QStringLiteral("货品")), ExportOutcome::Done);
    QFile c(dir.filePath(QStringLiteral("out/货品.csv")));
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(c.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), QStringLiteral("货品编码,名称,单位,入库单价,警戒库存"));
    EXPECT_EQ(lines.value(1), QStringLiteral("A01,\"电视机, \"\"大\"\"\",台,1999.5,3"));
}

// A query's result may name two columns alike (two tables' 名称, or names that differ in letter
// case only): each column of the file holds its own values, not the first one's twice.
TEST_F(ExportTest, ColumnsNamedAlikeKeepTheirOwnValues)
{
    auto rs = std::make_unique<Recordset>(*db, QStringLiteral("SELECT 货品编码, 名称, 型号 AS 名称, 单位 AS 单位 , 类别 AS 单位 "
                                                              "FROM 货品信息表 ORDER BY 货品编码"));
    ASSERT_EQ(rs->fieldNames().size(), 5);

    ExportEnvironment text = env(dir.filePath(QStringLiteral("out/x.csv")));
    EXPECT_EQ(RunDataExport(text, QStringLiteral("Text;"), 0, rs.get(), QStringLiteral("对照")), ExportOutcome::Done);
    QFile c(dir.filePath(QStringLiteral("out/对照.csv")));
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(c.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), QStringLiteral("货品编码,名称,名称,单位,单位"));
    EXPECT_EQ(lines.value(2), QStringLiteral("B02,红木椅子,Y-2,把,家具"));

    ExportEnvironment book = env(dir.filePath(QStringLiteral("out/对照.xlsx")));
    EXPECT_EQ(RunDataExport(book, QStringLiteral("Excel 8.0;"), 0, rs.get(), QStringLiteral("对照")), ExportOutcome::Done);
    const QString sheet = zipMember(dir.filePath(QStringLiteral("out/对照.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("Y-2"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("家具"))) << sheet.toStdString();

    ExportEnvironment dbase = env(dir.filePath(QStringLiteral("out/ignored.dbf")));
    EXPECT_EQ(RunDataExport(dbase, QStringLiteral("Dbase III;"), 0, rs.get(), QStringLiteral("对照")), ExportOutcome::Done);
    DBFHandle h = DBFOpen(QFile::encodeName(dir.filePath(QStringLiteral("out/对照.dbf"))).constData(), "rb");
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(DBFGetFieldCount(h), 5);
    EXPECT_EQ(fromGbk(DBFReadStringAttribute(h, 1, 2)).trimmed(), QStringLiteral("Y-2"));
    EXPECT_EQ(fromGbk(DBFReadStringAttribute(h, 1, 4)).trimmed(), QStringLiteral("家具"));
    DBFClose(h);

    // A database table cannot hold two columns of one name: that export fails and says so.
    ExportEnvironment access = env(dir.filePath(QStringLiteral("out/对照.db")));
    EXPECT_EQ(RunDataExport(access, QStringLiteral("Microsoft Access;"), 0, rs.get(), QStringLiteral("对照")),
              ExportOutcome::Failed);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!数据导出操作失败!"));
}

TEST_F(ExportTest, AccessCommandsWriteAnSqliteDatabaseAndAskBeforeReplacingATable)
{
    const QString file = dir.filePath(QStringLiteral("out/export.db"));
    auto rs = goods();
    ExportEnvironment e = env(file);
    EXPECT_EQ(RunDataExport(e, QStringLiteral("Microsoft Access;"), 32, rs.get(), QStringLiteral("货品")), ExportOutcome::Done)
        << ui.messages.value(0).text.toStdString();
    EXPECT_EQ(titles.value(0), QStringLiteral("导出数据为Access文件"));
    // Again into the same file: opened (Yes), the table exists: No keeps it, nothing is exported.
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::No);
    EXPECT_EQ(RunDataExport(e, QStringLiteral("Microsoft Access;"), 32, rs.get(), QStringLiteral("货品")),
              ExportOutcome::NothingExported);
    EXPECT_TRUE(ui.messages.at(ui.messages.size() - 2).text.startsWith(QStringLiteral("同名表已经存在,删除吗?(货品)")));
    {
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        check.setDatabaseName(file);
        ASSERT_TRUE(check.open());
        QSqlQuery q(check);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT 名称, 入库单价 FROM 货品 ORDER BY 货品编码")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("电视机, \"大\""));
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1999.5);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

// Yes to "同名表已经存在,删除吗?" replaces the table; an export that fails half-way (a full disk)
// leaves the old table with its rows, not neither table.
TEST_F(ExportTest, ATableIsReplacedWholeOrKeptWithItsOldRows)
{
    const QString file = dir.filePath(QStringLiteral("out/export.db"));
    auto rs = goods();
    ExportEnvironment e = env(file);
    ASSERT_EQ(RunDataExport(e, QStringLiteral("Microsoft Access;"), 32, rs.get(), QStringLiteral("货品")), ExportOutcome::Done);
    // Enough goods that the new table cannot fit in what the disk has left.
    db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                            "INSERT INTO 货品信息表 (货品编码, 名称, 单位) "
                            "SELECT 'X' || i, printf('名称%.40c', 'N'), '个' FROM n"));
    auto more = goods();
    ui.answer(MsgAnswer::Yes);   // add to the existing file
    ui.answer(MsgAnswer::Yes);   // replace the table of that name
    {
        kv::test::FileSizeLimit full(QFileInfo(file).size() + 64 * 1024);
        ASSERT_TRUE(full.ok());
        EXPECT_NE(RunDataExport(e, QStringLiteral("Microsoft Access;"), 32, more.get(), QStringLiteral("货品")),
                  ExportOutcome::Done);
    }
    {
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        check.setDatabaseName(file);
        ASSERT_TRUE(check.open());
        QSqlQuery q(check);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT 货品编码 FROM 货品 ORDER BY 货品编码")));
        QStringList codes;
        while (q.next())
            codes << q.value(0).toString();
        EXPECT_EQ(codes, (QStringList{QStringLiteral("A01"), QStringLiteral("B02")}));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));

    // With room on the disk the same answers replace the table.
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);
    EXPECT_EQ(RunDataExport(e, QStringLiteral("Microsoft Access;"), 32, more.get(), QStringLiteral("货品")), ExportOutcome::Done)
        << ui.lastMessage().toStdString();
    {
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        check.setDatabaseName(file);
        ASSERT_TRUE(check.open());
        QSqlQuery q(check);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM 货品")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 6002);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

TEST_F(ExportTest, AnsweringNoToReplaceKeepsTheOldFileUntilTheNewOneIsWhole)
{
    const QString file = dir.filePath(QStringLiteral("out/book.xlsx"));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    auto rs = goods();
    ExportEnvironment e = env(file);
    // No (replace), then no title given: nothing is exported and the old file stays.
    ui.answer(MsgAnswer::No);
    ui.answerInput(std::nullopt);
    EXPECT_EQ(RunDataExport(e, QStringLiteral("Excel 8.0;"), 0, rs.get(), QString()), ExportOutcome::NothingExported);
    EXPECT_EQ(ui.prompts, QStringList{QStringLiteral("请输入报表标题:")});
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("没有导出任何数据."));
    // With a title the new workbook replaces it.
    ui.answer(MsgAnswer::No);
    ui.answerInput(QStringLiteral("数据报表"));
    EXPECT_EQ(RunDataExport(e, QStringLiteral("Excel 8.0;"), 0, rs.get(), QString()), ExportOutcome::Done);
    EXPECT_TRUE(zipMember(file, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("数据报表")));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList{QStringLiteral("book.xlsx")})
        << "no temporary file is left";
}

// An export that writes no table whole leaves a file the user chose to replace with what it held,
// and makes no workbook: the title not given, or the one table refused half-way (a text longer
// than a workbook's cell, two columns of one name in a database table). A new database is made
// when the target is opened, and stays without a table.
TEST_F(ExportTest, AnExportThatWritesNoTableLeavesTheTargetAsItWas)
{
    const auto tooLong = [this] {
        return std::make_unique<Recordset>(*db, QStringLiteral("SELECT 货品编码, CASE WHEN 货品编码='B02' THEN hex(zeroblob(20000)) "
                                                              "ELSE 名称 END AS 说明 FROM 货品信息表 ORDER BY 货品编码"));
    };
    const auto twoOfOneName = [this] {
        return std::make_unique<Recordset>(*db, QStringLiteral("SELECT 货品编码, 名称 AS 货品编码 FROM 货品信息表"));
    };
    const struct
    {
        const char *connect, *file;
        bool existing;
        bool titled;   // a title is given and the table fails; otherwise none is given
        ExportOutcome outcome;
    } cases[] = {
        {"Excel 8.0;", "book.xlsx", false, false, ExportOutcome::NothingExported},
        {"Excel 8.0;", "book.xlsx", true, false, ExportOutcome::NothingExported},
        {"Excel 8.0;", "book.xlsx", false, true, ExportOutcome::Failed},
        {"Excel 8.0;", "book.xlsx", true, true, ExportOutcome::Failed},
        {"Microsoft Access;", "export.db", false, false, ExportOutcome::NothingExported},
        {"Microsoft Access;", "export.db", true, false, ExportOutcome::NothingExported},
        {"Microsoft Access;", "export.db", false, true, ExportOutcome::Failed},
        {"Microsoft Access;", "export.db", true, true, ExportOutcome::Failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.connect) + (c.existing ? " over an existing file" : " to a new file")
                     + (c.titled ? ", the table refused" : ", no title"));
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const QString file = QDir(out).filePath(QString::fromLatin1(c.file));
        if (c.existing) {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old content");
        }
        ui.clear();
        if (c.existing)
            ui.answer(MsgAnswer::No);   // 选'否'覆盖该文件
        if (!c.titled)
            ui.answerInput(std::nullopt);
        const bool workbook = QString::fromLatin1(c.connect).startsWith(QLatin1String("Excel"));
        auto rs = c.titled ? (workbook ? tooLong() : twoOfOneName()) : goods();
        ExportEnvironment e = env(file);
        EXPECT_EQ(RunDataExport(e, QString::fromLatin1(c.connect), 32, rs.get(), c.titled ? QStringLiteral("货品") : QString()),
                  c.outcome);
        const QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden);
        if (c.existing) {
            EXPECT_EQ(left, QStringList{QString::fromLatin1(c.file)});
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), QByteArray("old content"));
        } else if (workbook) {
            EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(',')).toStdString();
        } else {
            EXPECT_EQ(left, QStringList{QString::fromLatin1(c.file)});
            {
                QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
                check.setDatabaseName(file);
                ASSERT_TRUE(check.open());
                QSqlQuery q(check);
                ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")));
                ASSERT_TRUE(q.next());
                EXPECT_EQ(q.value(0).toInt(), 0);
            }
            QSqlDatabase::removeDatabase(QStringLiteral("check"));
        }
    }
}

TEST_F(ExportTest, TheOpenAccountSetIsNeverATarget)
{
    auto rs = goods();
    int asked = 0;
    ExportEnvironment e{ui, path, {}, {}, {}};
    e.chooseFile = [&](const QString &, const ExportTarget &) { return asked++ == 0 ? path : QString(); };
    EXPECT_EQ(RunDataExport(e, QStringLiteral("Microsoft Access;"), 16, rs.get(), QStringLiteral("t")), ExportOutcome::Cancelled);
    EXPECT_EQ(ui.messages.value(0).text, QStringLiteral("对不起!不能导出到当前打开的帐套文件!"));
    EXPECT_EQ(asked, 2) << "the dialog is shown again";
    EXPECT_NE(Recordset(*db, QStringLiteral("SELECT * FROM 货品信息表")).count(), 0);
}

// The files the database keeps beside the open set are the set too: an export chosen over its log
// or journal is refused as the set itself is, and the set keeps its rows.
TEST_F(ExportTest, TheFilesBesideTheOpenAccountSetAreNeverATarget)
{
    auto rs = goods();
    const int rows = Recordset(*db, QStringLiteral("SELECT * FROM 货品信息表")).count();
    for (const char *suffix : {"-wal", "-journal", "-shm"}) {
        SCOPED_TRACE(suffix);
        ui.clear();
        int asked = 0;
        ExportEnvironment e{ui, path, {}, {}, {}};
        e.chooseFile = [&](const QString &, const ExportTarget &) {
            return asked++ == 0 ? path + QLatin1String(suffix) : QString();
        };
        EXPECT_EQ(RunDataExport(e, QStringLiteral("Text;"), 16, rs.get(), QStringLiteral("t")), ExportOutcome::Cancelled);
        EXPECT_EQ(ui.messages.value(0).text, QStringLiteral("对不起!不能导出到当前打开的帐套文件!"));
        EXPECT_EQ(asked, 2) << "the dialog is shown again";
        EXPECT_EQ(Recordset(*db, QStringLiteral("SELECT * FROM 货品信息表")).count(), rows);
    }
}

TEST_F(ExportTest, MainViewsAreAskedForOneByOneAndTheResultCountsWhatWasWritten)
{
    ExportEnvironment e = env(dir.filePath(QStringLiteral("out/v.csv")));
    e.mainView = [this](int side, QString &title) {
        title = side == 0 ? QStringLiteral("2024年1月出库登记表") : QStringLiteral("库存数量表");
        return goods();
    };
    e.viewFiltered = [](int side) { return side == 0; };
    // Both answered No: nothing exported, and the user is told so.
    ui.answer(MsgAnswer::No);
    ui.answer(MsgAnswer::No);
    EXPECT_EQ(RunDataExport(e, QStringLiteral("Text;"), 0, nullptr, QString()), ExportOutcome::NothingExported);
    EXPECT_EQ(ui.messages.value(0).text, QStringLiteral("导出'2024年1月出库登记表_过滤'吗?"));
    EXPECT_EQ(ui.messages.value(1).text, QStringLiteral("导出'库存数量表'吗?"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("没有导出任何数据."));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);
    EXPECT_EQ(RunDataExport(e, QStringLiteral("Text;"), 0, nullptr, QString()), ExportOutcome::Done);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out/2024年1月出库登记表_过滤.csv"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out/库存数量表.csv"))));
    // One of the two failing is "partly done"; a view whose file cannot be replaced fails.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);   // replace the first file: it is made read-only in a read-only folder
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::Yes);
    QFile::remove(dir.filePath(QStringLiteral("out/库存数量表.csv")));
    QDir().mkpath(dir.filePath(QStringLiteral("out/库存数量表.csv")));   // a folder where the file should go
    EXPECT_EQ(RunDataExport(e, QStringLiteral("Text;"), 0, nullptr, QString()), ExportOutcome::Partly);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("数据导出操作部分完成!"));
}

// A text longer than a workbook's cell holds is not left out without a word: the export of that
// record set fails and names the record and the column.
TEST_F(ExportTest, ATextLongerThanACellHoldsStopsTheWorkbook)
{
    const QString file = dir.filePath(QStringLiteral("out/long.xlsx"));
    // 40,000 characters beside the code of the second record.
    auto rs = std::make_unique<Recordset>(*db, QStringLiteral("SELECT 货品编码, CASE WHEN 货品编码='B02' THEN hex(zeroblob(20000)) "
                                                              "ELSE 名称 END AS 说明 FROM 货品信息表 ORDER BY 货品编码"));
    ExportEnvironment e = env(file);
    EXPECT_EQ(RunDataExport(e, QStringLiteral("Excel 8.0;"), 0, rs.get(), QStringLiteral("货品")), ExportOutcome::Failed);
    QStringList shown;
    for (const auto &m : ui.messages)
        shown << m.text;
    EXPECT_TRUE(shown.join(QLatin1Char('\n')).contains(QStringLiteral("第 2 条记录的 [说明] 超出 Excel 单元格的长度上限")))
        << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!数据导出操作失败!"));
}

TEST_F(ExportTest, OneFailedRecordsetIsAFailure)
{
    auto rs = goods();
    QDir().mkpath(dir.filePath(QStringLiteral("out/货品.csv")));
    ExportEnvironment e = env(dir.filePath(QStringLiteral("out/x.csv")));
    EXPECT_EQ(RunDataExport(e, QStringLiteral("Text;"), 0, rs.get(), QStringLiteral("货品")), ExportOutcome::Failed);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!数据导出操作失败!"));
}

// A folder where no file can be made refuses every Access export with a warning; each attempt lets
// go of the connection it registered, so a day of attempts leaves none behind.
TEST_F(ExportTest, AnAccessFileThatCannotBeMadeLeavesNoConnectionBehind)
{
    const QString file = dir.filePath(QStringLiteral("out/export.db"));
    ImmutableFile locked(out);
    if (!locked.ok())
        GTEST_SKIP() << "the file system has no immutable flag";
    const QStringList before = QSqlDatabase::connectionNames();
    auto rs = goods();
    ExportEnvironment e = env(file);
    for (int attempt = 0; attempt < 3; ++attempt) {
        ui.clear();
        EXPECT_NE(RunDataExport(e, QStringLiteral("Microsoft Access;"), 32, rs.get(), QStringLiteral("货品")),
                  ExportOutcome::Done);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
    }
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
    EXPECT_TRUE(QDir(out).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(ExportTest, CancellingTheDialogEndsSilently)
{
    auto rs = goods();
    ExportEnvironment e = env(QString());
    EXPECT_EQ(RunDataExport(e, QStringLiteral("Excel 8.0;"), 0, rs.get(), QStringLiteral("x")), ExportOutcome::Cancelled);
    EXPECT_TRUE(ui.messages.isEmpty());
}

} // namespace
} // namespace kv::test

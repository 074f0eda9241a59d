// Exports into a folder whose disk fills up part-way: every format reports the failure, and no part
// of a table is left looking like a whole one.
#include "ExchangeFiles.h"
#include "support/FileSizeLimit.h"
#include "support/ImmutableFile.h"
#include "support/TempAccountSet.h"

#include "maintenance/DataExport.h"
#include "maintenance/ExportFormats.h"
#include "platform/Recordset.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace kv::test {
namespace {

class ExportOnFullDisk : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                                "INSERT INTO 货品信息表 (货品编码, 名称, 型号, 入库单价) "
                                "SELECT 'M' || i, '批量货品' || i, 'X-' || (i * 7919 % 104729), i * 1.25 FROM n"));
        out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
    }
    // Exports the goods as the table 货品 into the file chosen, while no file may grow beyond 32 KiB.
    ExportOutcome exportOntoAFullDisk(const QString &connect, const QString &chosen)
    {
        Recordset rs(*db, QStringLiteral("SELECT 货品编码, 名称, 型号, 入库单价 FROM 货品信息表"));
        ExportEnvironment e{ui, path, {}, {}, {}};
        e.chooseFile = [chosen](const QString &, const ExportTarget &) { return chosen; };
        FileSizeLimit full(32 * 1024);
        EXPECT_TRUE(full.ok());
        return RunDataExport(e, connect, 32, &rs, QStringLiteral("货品"));
    }
    QStringList filesInOut() const { return QDir(out).entryList(QDir::Files | QDir::Hidden); }
    QString out;
};

TEST_F(ExportOnFullDisk, EveryFormatFailsAndLeavesNoCutTable)
{
    struct Case
    {
        const char *connect;
        const char *chosen;
    };
    for (const Case c : {Case{"Excel 8.0;", "货品.xlsx"}, Case{"Text;", "x.csv"}, Case{"HTML Export;", "x.HTML"},
                         Case{"Dbase III;", "x.dbf"}}) {
        SCOPED_TRACE(c.connect);
        ui.clear();
        EXPECT_EQ(exportOntoAFullDisk(QString::fromLatin1(c.connect), QDir(out).filePath(QString::fromUtf8(c.chosen))),
                  ExportOutcome::Failed);
        ASSERT_EQ(ui.messages.size(), 2) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
        EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(out)))
            << "the message names the file: " << ui.messages[0].text.toStdString();
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!数据导出操作失败!"));
        EXPECT_EQ(filesInOut(), QStringList()) << "no file is left behind";
    }
}

// A workbook chosen over an older one (answer No: replace) keeps the older one when the new one
// cannot be written whole.
TEST_F(ExportOnFullDisk, AWorkbookThatCannotBeWrittenWholeKeepsTheOlderFile)
{
    const QString book = QDir(out).filePath(QStringLiteral("报表.xlsx"));
    QFile old(book);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older workbook");
    old.close();
    ui.answer(MsgAnswer::No);
    EXPECT_EQ(exportOntoAFullDisk(QStringLiteral("Excel 8.0;"), book), ExportOutcome::Failed);
    EXPECT_EQ(ui.messages.value(1).text, QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(book));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!数据导出操作失败!"));
    QFile kept(book);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("an older workbook"));
    EXPECT_EQ(filesInOut(), QStringList{QStringLiteral("报表.xlsx")});
}

// A table of a folder format that the user chose to replace ("同名表已经存在,删除吗?" answered Yes)
// is replaced only by a whole new one: when the disk cannot hold the new table, the old file stays
// as it was, and the same export done again with room replaces it.
TEST_F(ExportOnFullDisk, AFolderTableChosenToBeReplacedStaysUntilTheNewOneIsWhole)
{
    struct Case
    {
        const char *connect;
        const char *file;   // the table's file in the folder
    };
    for (const Case c : {Case{"Text;", "货品.csv"}, Case{"HTML Export;", "货品.HTML"}, Case{"Dbase III;", "货品.dbf"},
                         Case{"FoxPro 2.6;", "货品.dbf"}}) {
        SCOPED_TRACE(c.connect);
        for (const QString &f : filesInOut())
            QFile::remove(QDir(out).filePath(f));
        const QString chosen = QDir(out).filePath(QStringLiteral("x.txt"));
        const QString table = QDir(out).filePath(QString::fromUtf8(c.file));
        ExportEnvironment e{ui, path, {}, {}, {}};
        e.chooseFile = [chosen](const QString &, const ExportTarget &) { return chosen; };
        {
            Recordset few(*db, QStringLiteral("SELECT 货品编码, 名称, 型号, 入库单价 FROM 货品信息表 ORDER BY ID LIMIT 3"));
            ASSERT_EQ(RunDataExport(e, QString::fromLatin1(c.connect), 32, &few, QStringLiteral("货品")), ExportOutcome::Done)
                << ui.lastMessage().toStdString();
        }
        QFile oldFile(table);
        ASSERT_TRUE(oldFile.open(QIODevice::ReadOnly));
        const QByteArray old = oldFile.readAll();
        oldFile.close();
        const QStringList filesBefore = filesInOut();

        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 同名表已经存在,删除吗?
        EXPECT_EQ(exportOntoAFullDisk(QString::fromLatin1(c.connect), chosen), ExportOutcome::Failed);
        ASSERT_EQ(ui.messages.size(), 3) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("同名表已经存在,删除吗?(货品)"));
        EXPECT_EQ(ui.messages[1].icon, MsgIcon::Warning);
        EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!数据导出操作失败!"));
        QFile kept(table);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the old table is still there";
        EXPECT_TRUE(kept.readAll() == old) << "and as it was";
        kept.close();
        EXPECT_EQ(filesInOut(), filesBefore) << "nothing else is left behind";

        ui.clear();
        ui.answer(MsgAnswer::Yes);
        Recordset all(*db, QStringLiteral("SELECT 货品编码, 名称, 型号, 入库单价 FROM 货品信息表"));
        EXPECT_EQ(RunDataExport(e, QString::fromLatin1(c.connect), 32, &all, QStringLiteral("货品")), ExportOutcome::Done)
            << ui.lastMessage().toStdString();
        EXPECT_EQ(filesInOut(), filesBefore);
        QFile replaced(table);
        ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
        EXPECT_TRUE(replaced.readAll().contains(QByteArray("M4000"))) << "the table holds the new rows";
    }
}

// Exports into a folder nobody may write to: each format names the file it could not make, in
// words the user reads, and nothing is left there.
TEST_F(ExportOnFullDisk, AFolderNobodyMayWriteToIsNamedInTheFailure)
{
    const QString locked = dir.filePath(QStringLiteral("只读"));
    ASSERT_TRUE(QDir().mkpath(locked));
    struct Case
    {
        const char *connect;
        const char *chosen;
        const char *file;   // the file the failure names
    };
    for (const Case c : {Case{"Excel 8.0;", "货品.xlsx", "货品.xlsx"}, Case{"Microsoft Access;", "货品.db", "货品.db"},
                         Case{"Text;", "x.csv", "货品.csv"}, Case{"HTML Export;", "x.HTML", "货品.HTML"},
                         Case{"Dbase III;", "x.dbf", "货品.dbf"}}) {
        SCOPED_TRACE(c.connect);
        ui.clear();
        Recordset rs(*db, QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表 LIMIT 3"));
        ExportEnvironment e{ui, path, {}, {}, {}};
        const QString chosen = QDir(locked).filePath(QString::fromUtf8(c.chosen));
        e.chooseFile = [chosen](const QString &, const ExportTarget &) { return chosen; };
        ImmutableFile noWriting(locked);
        if (!noWriting.ok())
            GTEST_SKIP() << "the file system has no immutable flag";
        EXPECT_NE(RunDataExport(e, QString::fromLatin1(c.connect), 32, &rs, QStringLiteral("货品")), ExportOutcome::Done);
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
        EXPECT_TRUE(ui.messages[0].text.contains(QDir::toNativeSeparators(QDir(locked).filePath(QString::fromUtf8(c.file)))))
            << ui.messages[0].text.toStdString();
        EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("无法"))) << ui.messages[0].text.toStdString();
        EXPECT_TRUE(QDir(locked).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    }
}

// A database nobody may change, chosen to be added to: the table it cannot take is named in words
// the user reads, and the database keeps what it held.
TEST_F(ExportOnFullDisk, ADatabaseNobodyMayChangeIsNamedInTheFailure)
{
    const QString file = QDir(out).filePath(QStringLiteral("旧.db"));
    {
        QSqlDatabase made = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("made"));
        made.setDatabaseName(file);
        ASSERT_TRUE(made.open());
        QSqlQuery q(made);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE 旧表 (名称 TEXT)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("made"));
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Recordset rs(*db, QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表 LIMIT 3"));
    ExportEnvironment e{ui, path, {}, {}, {}};
    e.chooseFile = [file](const QString &, const ExportTarget &) { return file; };
    ImmutableFile noChange(file);
    if (!noChange.ok())
        GTEST_SKIP() << "the file system has no immutable flag";
    ui.answer(MsgAnswer::Yes);   // 选'是'尝试打开
    EXPECT_EQ(RunDataExport(e, QStringLiteral("Microsoft Access;"), 32, &rs, QStringLiteral("货品")), ExportOutcome::Failed);
    ASSERT_GE(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages.at(ui.messages.size() - 2).text, QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(file));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!数据导出操作失败!"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// The Access commands make their database when the target is opened; a table the disk cannot hold
// whole is not in it.
TEST_F(ExportOnFullDisk, AnAccessTableThatCannotBeWrittenWholeIsNotInTheDatabase)
{
    const QString file = QDir(out).filePath(QStringLiteral("x.db"));
    EXPECT_EQ(exportOntoAFullDisk(QStringLiteral("Microsoft Access;"), file), ExportOutcome::Failed);
    EXPECT_EQ(ui.messages.value(0).icon, MsgIcon::Warning);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!数据导出操作失败!"));
    EXPECT_EQ(filesInOut(), QStringList{QStringLiteral("x.db")});
    {
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("full-disk-check"));
        check.setDatabaseName(file);
        ASSERT_TRUE(check.open());
        QSqlQuery q(check);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("full-disk-check"));
}

} // namespace
} // namespace kv::test

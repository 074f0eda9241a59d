// A report printed into a PDF file by a program killed in the middle of its pages (switched off at
// the wall, ended from the task list): the file of that name is the older report or a whole new one,
// never a cut-off one; the kept column widths are all those of one print; the account set is sound;
// and the next start prints the report again into the same file and takes the cut-off part away.
#include "core/NewAccountSet.h"
#include "core/SysInfoTable.h"
#include "platform/Recordset.h"
#include "platform/ScriptedUserService.h"
#include "platform/print/PrintDevice.h"
#include "platform/print/PrinterState.h"
#include "reports/PrintReport.h"
#include "reports/ViewReports.h"
#include "support/PdfText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace kv::test {
namespace {

const char *const kSetVariable = "KV_REPORT_KILLED_SET";
const char *const kPdfVariable = "KV_REPORT_KILLED_PDF";
const QString kPassword = QStringLiteral("MORDWIX");
constexpr int kGoods = 3000;
constexpr float kKeptWidth = 11.5f;

// What the period report does with the stock-in column set: its print columns, the report, and the
// fitted widths written back. The goods list stands in for the view's rows.
bool printGoodsReport(Database &db, UserService &ui, const QString &pdf)
{
    PrintColumnSet set = LoadPrintColumns(db, QStringLiteral("Normal"), QStringLiteral("InItem"));
    PrinterState printers;
    printers.listPrinters = [] { return QStringList(); };
    if (!printers.selectPrinter(pdfPrinterName()))
        return false;
    printers.current.outputFile = pdf;
    bool printed = false;
    {
        std::unique_ptr<PrintDevice> device = printers.openDevice(QStringLiteral("入库登记月报表"));
        Recordset rows(db, QStringLiteral("SELECT 货品编码, 名称 FROM 货品信息表 ORDER BY 货品编码"));
        ReportEnv env{db, ui, *device, QStringLiteral("系统管理员"), 60};
        short panels = 0;
        bool landscape = false;
        printed = PrintReport(env, set.columns, QStringLiteral("入库登记月报表"), rows, QStringLiteral("2024年3月"), {}, {},
                              true, panels, landscape);
    }
    StorePrintWidths(db, set);
    return printed;
}

QVariantList keptWidths(Database &db)
{
    QVariantList widths;
    QSqlQuery q = db.exec(QStringLiteral("SELECT PrnWidth FROM 项目信息表 WHERE ID = ? AND 主题 IN ('货品编码', '名称') "
                                         "ORDER BY 主题"),
                          {ColumnSetID(db, QStringLiteral("Normal"), QStringLiteral("InItem"))});
    while (q.next())
        widths << q.value(0);
    return widths;
}

std::unique_ptr<Database> openSet(const QString &path)
{
    OpenOptions options;
    options.password = kPassword;
    return Database::open(path, options);
}

// The child: prints the report again and again until it is killed.
TEST(ReportKilledPrintChild, Run)
{
    if (qEnvironmentVariableIsEmpty(kSetVariable))
        GTEST_SKIP() << "runs only as the child of the killed-print test";
    std::unique_ptr<Database> db = openSet(qEnvironmentVariable(kSetVariable));
    ASSERT_TRUE(db);
    ScriptedUserService ui;
    for (;;) {
        ASSERT_TRUE(printGoodsReport(*db, ui, qEnvironmentVariable(kPdfVariable))) << ui.lastMessage().toStdString();
        std::printf("@@ printed\n");
        std::fflush(stdout);
    }
}

bool setModified(const QString &path, const QDateTime &when)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}

qint64 largestPart(const QString &folder)
{
    qint64 largest = -1;
    for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("*.part")}, QDir::Files))
        largest = std::max(largest, f.size());
    return largest;
}

TEST(ReportKilledPrint, TheFileIsTheOlderOrAWholeNewOneAndTheNextStartPrintsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("storage.dat"));
    const QString pdf = dir.filePath(QStringLiteral("月报表.pdf"));
    {
        std::unique_ptr<Database> db = CreateAccountSet(path, kPassword);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位) SELECT printf('G%04d', i), '五金', "
                                "'螺丝' || i, 'M', '个' FROM n")
                     .arg(kGoods));
        const int set = ColumnSetID(*db, QStringLiteral("Normal"), QStringLiteral("InItem"));
        db->exec(QStringLiteral("UPDATE 项目信息表 SET PrnVisible = (主题 IN ('货品编码', '名称')), PrnWidth = ? WHERE ID = ?"),
                 {double(kKeptWidth), set});
        ASSERT_EQ(keptWidths(*db), (QVariantList{kKeptWidth, kKeptWidth}));
    }
    QFile older(pdf);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("an older report");
    older.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kSetVariable), path);
    env.insert(QString::fromLatin1(kPdfVariable), pdf);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ReportKilledPrintChild.Run")});
    ASSERT_TRUE(child.waitForStarted());
    // Killed while the pages of a report are being written, well past the file's beginning.
    QElapsedTimer waited;
    waited.start();
    while (largestPart(dir.path()) < 40000 && child.state() == QProcess::Running && waited.elapsed() < 60000)
        child.waitForFinished(5);
    ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardOutput().toStdString()
                                                << child.readAllStandardError().toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    const bool printedBefore = child.readAllStandardOutput().contains("@@ printed");

    // The part of the report the child was writing lies beside it, as the stop left it.
    const QStringList parts = QDir(dir.path()).entryList({QStringLiteral("*.part")});
    ASSERT_EQ(parts.size(), 1);

    // The file of that name: the older report, or (when an earlier print of the child ended) a
    // whole one of every row.
    QFile left(pdf);
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    const QByteArray leftBytes = left.readAll();
    left.close();
    if (!printedBefore) {
        EXPECT_EQ(leftBytes, QByteArray("an older report"));
    } else {
        EXPECT_TRUE(leftBytes.trimmed().endsWith("%%EOF"));
        EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("螺丝%1").arg(kGoods)));
    }

    // The next start: the set opens sound with every row, and the widths are all of one print.
    std::unique_ptr<Database> db = openSet(path);
    ASSERT_TRUE(db);
    QString problems;
    EXPECT_TRUE(db->integrityCheck(&problems)) << problems.toStdString();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")).toInt(), kGoods);
    const QVariantList afterKill = keptWidths(*db);

    // The program starts again later: the part file is an hour old by then.
    ASSERT_TRUE(setModified(dir.filePath(parts.first()), QDateTime::currentDateTime().addSecs(-3600)));
    ScriptedUserService ui;
    ASSERT_TRUE(printGoodsReport(*db, ui, pdf)) << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const QVariantList fitted = keptWidths(*db);
    ASSERT_EQ(fitted.size(), 2);
    EXPECT_NE(fitted, (QVariantList{kKeptWidth, kKeptWidth}));
    if (printedBefore)
        EXPECT_EQ(afterKill, fitted);
    else
        EXPECT_EQ(afterKill, (QVariantList{kKeptWidth, kKeptWidth}));

    // pdftotext keeps the blanks of 第 25 页 and drops those of 第 1 页: the pages are read without them.
    QStringList pages = pdfPageTexts(pdf);
    for (QString &page : pages)
        page.remove(QLatin1Char(' '));
    ASSERT_GT(pages.size(), 1);
    EXPECT_TRUE(pages.first().contains(QStringLiteral("第1页")));
    EXPECT_TRUE(pages.first().contains(QStringLiteral("螺丝1")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("螺丝%1").arg(kGoods)));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("第%1页").arg(pages.size())));
    // The cut-off part is gone with that print, not left beside the report for ever.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.part")}), QStringList());
}

// Which part files beside a report a print into it takes away: only those no printer writes.
struct PartCase
{
    const char *name;
    const char *target;     // the report printed
    const char *part;       // a part file beside it
    int ageSeconds;         // since it was last written
    bool writing;           // a printer of another program holds it
    bool removed;
};

void PrintTo(const PartCase &c, std::ostream *os) { *os << c.name; }

class ReportAbandonedParts : public ::testing::TestWithParam<PartCase>
{
};

TEST_P(ReportAbandonedParts, OnlyThoseNoPrinterWritesAreTakenAway)
{
    const PartCase &c = GetParam();
    QTemporaryDir dir;
    const QString part = dir.filePath(QString::fromUtf8(c.part));
    QFile f(part);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n1 0 obj");
    f.close();
    ASSERT_TRUE(setModified(part, QDateTime::currentDateTime().addSecs(-c.ageSeconds)));
    int lock = -1;
    if (c.writing) {
        lock = ::open(QFile::encodeName(part).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    }
    PrinterState printers;
    printers.listPrinters = [] { return QStringList(); };
    ASSERT_TRUE(printers.selectPrinter(pdfPrinterName()));
    const QString target = dir.filePath(QString::fromUtf8(c.target));
    printers.current.outputFile = target;
    {
        std::unique_ptr<PrintDevice> device = printers.openDevice(QStringLiteral("报表"));
        device->drawText(10, 10, QStringLiteral("NEW"));
        device->endDoc();
    }
    if (lock >= 0)
        ::close(lock);
    EXPECT_TRUE(pdfText(target).contains(QStringLiteral("NEW")));
    EXPECT_EQ(QFileInfo::exists(part), !c.removed);
    // Nothing of this print is left beside it.
    QStringList parts = QDir(dir.path()).entryList({QStringLiteral("*.part")});
    parts.removeAll(QString::fromUtf8(c.part));
    EXPECT_EQ(parts, QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Printer, ReportAbandonedParts,
    ::testing::Values(PartCase{"LeftByAStop", "月报表.pdf", "月报表.pdf.Ab3xYz.part", 3600, false, true},
                      PartCase{"AnotherProgramWritesIt", "月报表.pdf", "月报表.pdf.Ab3xYz.part", 3600, true, false},
                      PartCase{"JustMade", "月报表.pdf", "月报表.pdf.Ab3xYz.part", 5, false, false},
                      PartCase{"OfAnotherReport", "月报表.pdf", "月报表2.pdf.Ab3xYz.part", 3600, false, false},
                      PartCase{"NotOfThePrinter", "月报表.pdf", "月报表.pdf.part", 3600, false, false},
                      PartCase{"ANameWithAWildcard", "报表*.pdf", "报表1.pdf.Ab3xYz.part", 3600, false, false},
                      PartCase{"ANameWithBrackets", "报表[1].pdf", "报表1.pdf.Ab3xYz.part", 3600, false, false},
                      PartCase{"OfTheBracketedName", "报表[1].pdf", "报表[1].pdf.Ab3xYz.part", 3600, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test

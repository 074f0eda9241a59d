// The spool folders that bill prints leave in the data folder when the program is killed or switched
// off while it prints: the next standard bill the user prints takes away those no program uses any
// more, and keeps one another program is printing with, one just made, and whatever is not a spool
// folder of the bill print.
#include "core/FileHelpers.h"
#include "mainwin/ProgramFixture.h"
#include "platform/ui/DataSource.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"
#include "support/PdfText.h"
#include "workspace/Workspace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kv::test {
namespace {

class ReportBillSpoolLeftoversInProgram : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        // The data folder of this test alone: other programs' folders are not the test's to touch.
        ASSERT_TRUE(dataHome.isValid());
        oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        auto db = makeAccountSet();
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位) VALUES "
                                "(1, 'A01', '五金', '扳手', 'L', '把')"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称, Supplier) VALUES (7, '五金厂', 1)"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (3, '李四')"));
        db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID) "
                                "VALUES (1, 5005, 4, 2.5, 10, ?, '一号库', 3, 7)"),
                 {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd 09:00:00"))});
    }
    void TearDown() override
    {
        WorkspaceProgramFixture::TearDown();
        for (const int fd : locks)
            ::close(fd);
        if (oldDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldDataHome);
    }
    void start()
    {
        startProgram([this](Workspace &ws) {
            registerReportsWindows(ws);
            registerTemplateServices(ws);
            ws.commands().add(QStringLiteral("mnuSubPrnBills"), [this, &ws] {
                DataSource *records = program->mainWindow()->Data(0);
                if (records->isEmpty())
                    return;
                if (auto print = ws.services().get<PrintStandardBill>())
                    print(ws.view.GoodDir, records->value(QStringLiteral("入库单号")).toString());
            });
        });
        PrinterState &printers = workspace->services().get<CurrentPrinter>()();
        printers.selectPrinter(pdfPrinterName());
        printers.current.outputFile = pdf;
    }
    // A folder in the data folder as a stopped bill print leaves it: its spool inside, last changed
    // that many seconds ago; held by another program's print when locked.
    void leaveFolder(const QString &name, int ageSeconds, bool locked)
    {
        QDir data(ProgramFolder());
        ASSERT_TRUE(data.mkpath(name));
        QFile spool(data.filePath(name + QStringLiteral("/Report.tld")));
        ASSERT_TRUE(spool.open(QIODevice::WriteOnly));
        spool.write("STRING;10;10;OLD BILL\r\n");
        spool.close();
        const QDateTime when = QDateTime::currentDateTime().addSecs(-ageSeconds);
        const QByteArray path = QFile::encodeName(data.filePath(name));
        const struct timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
        if (locked) {
            const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            locks << fd;
        }
    }

    QTemporaryDir dataHome;
    QByteArray oldDataHome;
    QList<int> locks;
    QString pdf = folder.filePath(QStringLiteral("bill.pdf"));
};

TEST_F(ReportBillSpoolLeftoversInProgram, TheNextBillTakesAwayOnlyTheFoldersNoProgramUses)
{
    const struct
    {
        const char *name;
        int ageSeconds;
        bool locked;
        bool removed;
    } folders[] = {
        {"bill-Ab3xYz", 3600, false, true},     // a program killed while it printed, an hour ago
        {"bill-Cd4yZa", 86400, false, true},    // and another, yesterday
        {"bill-Lk4dQw", 3600, true, false},     // another program prints with it now
        {"bill-Yg5nRt", 5, false, false},       // just made by another program
        {"bill-notes", 3600, false, false},     // not a spool folder's name
        {"bills-Ab3xYz", 3600, false, false},
    };
    for (const auto &f : folders)
        ASSERT_NO_FATAL_FAILURE(leaveFolder(QString::fromUtf8(f.name), f.ageSeconds, f.locked));
    start();
    click(QStringLiteral("mnuSubPrnBills"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
    const QStringList pages = pdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("扳手")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("OLD BILL")));
    for (const auto &f : folders)
        EXPECT_EQ(QFileInfo::exists(QDir(ProgramFolder()).filePath(QString::fromUtf8(f.name))), !f.removed) << f.name;
    // The bill's own folder is gone with it.
    QStringList left = QDir(ProgramFolder()).entryList({QStringLiteral("bill*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{"bill-Lk4dQw", "bill-Yg5nRt", "bill-notes", "bills-Ab3xYz"}));
}

} // namespace
} // namespace kv::test

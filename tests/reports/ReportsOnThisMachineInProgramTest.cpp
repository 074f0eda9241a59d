// The print commands of the running program on desktops set up in other ways: a language that
// writes numbers with a decimal comma (German, French) in the C library and in the toolkit. What the
// reports print are the account set's figures in the program's own forms, the same on every desktop.
#include "ReportProgramFixture.h"

#include "core/SysValues.h"
#include "core/frmSearch.h"
#include "reports/ui/ReportsWindows.h"
#include "support/PdfText.h"
#include "support/ImmutableFile.h"
#include "support/LocalTimeZone.h"
#include "support/DesktopLocale.h"
#include "support/ui/WhenModal.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <optional>

namespace kv::test {
namespace {

// March 2024 holds the stock-out document 7, worked by hand:
//   扳手 1 × 12.50 = 12.50   锤子 2 × 1,822.57 = 3,645.14   total 3,657.64
// The record view opens on that month of stock-out records. The print columns of the month report
// and of the bill show the price and the amount with two decimals and thousands grouped.
class ReportsOnThisMachineInProgram : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchAccountSet(1);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES "
                                "(1, 'A01', '五金', '扳手', 'L', '把', 0), (3, 'A02', '五金', '锤子', 'M', '把', 0)"));
        db->exec(QStringLiteral("INSERT INTO 客户信息表 (Cus_ID, 客户名称) VALUES (2, '城西商店')"));
        db->exec(QStringLiteral("INSERT INTO 雇员信息表 (Emp_ID, 姓名) VALUES (1, '张三')"));
        db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, 进货价, BID) "
                                "VALUES (1, 7, 1, 12.5, 12.5, '2024-03-10 09:00:00', '甲', 1, 2, 10, 0), "
                                "(3, 7, 2, 1822.57, 3645.14, '2024-03-10 09:00:00', '甲', 1, 2, 3000, 0)"));
        db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, '甲', 3), (3, '甲', 4)"));
        ASSERT_TRUE(SetSysValue(QStringLiteral("AutoReport"), QStringLiteral("True"), *db, ui));
        const QString sets = QStringLiteral("(SELECT ID FROM 系统信息表 WHERE Type = 'Item' AND Demo = 'Normal' "
                                            "AND Value IN ('OutItem', 'OTabItem'))");
        db->exec(QStringLiteral("UPDATE 项目信息表 SET PrnVisible = 0 WHERE ID IN %1 AND 主题 NOT IN "
                                "('出库单号', '名称', '数量', '单价', '总额')").arg(sets));
        db->exec(QStringLiteral("UPDATE 项目信息表 SET 格式 = '#,##0.00' WHERE ID IN %1 AND 主题 IN ('单价', '总额')").arg(sets));
    }
    void start()
    {
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerReportsWindows(ws); }));
        printInto(QStringLiteral("report.pdf"));
    }
    QString printed() { return pdfText(pdf).remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).remove(QLatin1Char('\f')); }
};

// The month report, the bill, the sales receipt and the brief of one stock-out document, printed on
// a desktop set to German and to French: every price, amount and total reads as in Chinese. The
// figures went through the C library's number conversions, which follow the desktop's language:
// 3645.14 printed as 3,64.514 and the totals as other numbers altogether.
TEST_F(ReportsOnThisMachineInProgram, FiguresPrintTheSameOnADesktopWithADecimalComma)
{
    const struct
    {
        const char *locale;
        QLocale::Language language;
        QLocale::Country country;
    } desktops[] = {
        {"de_DE.UTF-8", QLocale::German, QLocale::Germany},
        {"fr_FR.UTF-8", QLocale::French, QLocale::France},
    };
    const struct
    {
        const char *command;
        bool asksDate;
        QStringList shown;
    } prints[] = {
        {"mnuSubPrint_1", true, {QStringLiteral("12.50"), QStringLiteral("1,822.57"), QStringLiteral("3,645.14")}},
        {"mnuSubPrnBill", false, {QStringLiteral("12.50"), QStringLiteral("1,822.57"), QStringLiteral("3,645.14"),
                           QStringLiteral("记录数:2总额共计:￥3,657.64")}},
        {"mnuSubPrnTiny", false, {QStringLiteral("￥12.50"), QStringLiteral("￥1,822.57"), QStringLiteral("2.00"),
                           QStringLiteral("￥3,645.14"), QStringLiteral("合计:￥3,657.64")}},
    };
    for (const auto &desktop : desktops) {
        SCOPED_TRACE(desktop.locale);
        const DesktopLocale here(desktop.locale, QLocale(desktop.language, desktop.country));
        if (!here.available())
            GTEST_SKIP() << "no locale " << desktop.locale << " on this machine, and none could be built";
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_EQ(workspace->view.GoodDir, 1);
        for (const auto &p : prints) {
            SCOPED_TRACE(p.command);
            QFile::remove(pdf);
            if (p.asksDate)
                whenModal<frmSearch>([](frmSearch &d) {
                    d.txtSearch[0]->setText(QStringLiteral("2024"));
                    d.txtSearch[1]->setText(QStringLiteral("3"));
                    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
                });
            click(QString::fromLatin1(p.command));
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
            const QString text = printed();
            for (const QString &figure : p.shown)
                EXPECT_TRUE(text.contains(figure)) << figure.toStdString() << " in " << text.toStdString();
        }
        // The brief tells the document's count and amount in a message.
        ui.answer(MsgAnswer::No);
        click(QStringLiteral("mnuToolTabSum"));
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_TRUE(ui.messages.last().text.startsWith(
            QStringLiteral("出库单号:0000007\r\n\r\n记录数量:2\r\n\r\n金额共计:￥3,657.64\r\n")))
            << ui.messages.last().text.toStdString();
        ReportProgramFixture::TearDown();
    }
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// The PDF file the user chose for the printer, in the folders and under the names users have: a
// Chinese name with blanks, quotes, a leading dash, a name as long as the file system allows, a
// folder reached through a symbolic link. The bill is printed into it and no piece of the work is
// left beside it.
TEST_F(ReportsOnThisMachineInProgram, TheBillIsPrintedIntoAFileOfAnyNameTheFileSystemTakes)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QDir base(folder.path());
    ASSERT_TRUE(base.mkpath(QStringLiteral("我的 文档/月报 \"三月\"")));
    ASSERT_TRUE(QFile::link(base.filePath(QStringLiteral("我的 文档")), base.filePath(QStringLiteral("链接"))));
    // 81 characters of three bytes and ".pdf": 247 bytes, within the 255 a name may have.
    const QString longest = QString(81, QChar(0x62A5)) + QStringLiteral(".pdf");
    ASSERT_LE(QFile::encodeName(longest).size(), 255);
    const QString names[] = {
        QStringLiteral("我的 文档/月报 \"三月\"/出库 单据.pdf"),
        QStringLiteral("-出库单据 'A'.pdf"),
        QStringLiteral("我的 文档/") + longest,
        QStringLiteral("链接/经由链接.pdf"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString target = base.filePath(name);
        workspace->services().get<CurrentPrinter>()().current.outputFile = target;
        ui.clear();
        click(QStringLiteral("mnuSubPrnBill"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }, 10000)) << ui.lastMessage().toStdString();
        const QString text = pdfText(target).remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("出库单据"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("总额共计:￥3,657.64"))) << text.toStdString();
        const QFileInfo file(target);
        EXPECT_EQ(file.dir().entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
    }
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// The PDF file the user chose is a symbolic link to a file kept elsewhere (a shared folder, a
// synchronised one): the bill is written into that file, and the link stays. The link was replaced
// by a file of its own, and the file it named kept the old report.
TEST_F(ReportsOnThisMachineInProgram, TheBillIsWrittenThroughALinkTheUserChose)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QDir base(folder.path());
    ASSERT_TRUE(base.mkpath(QStringLiteral("共享")));
    const QString kept = base.filePath(QStringLiteral("共享/出库单据.pdf"));
    {
        QFile old(kept);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older report");
    }
    const struct
    {
        const char *link;
        QString to;
    } cases[] = {
        {"单据.pdf", kept},
        // A link to a link, and one whose file does not exist yet.
        {"单据2.pdf", base.filePath(QStringLiteral("单据.pdf"))},
        {"新单据.pdf", base.filePath(QStringLiteral("共享/新出库单据.pdf"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        const QString link = base.filePath(QString::fromUtf8(c.link));
        ASSERT_TRUE(QFile::link(c.to, link));
        QString written = c.to;
        while (QFileInfo(written).isSymLink())
            written = QFileInfo(written).symLinkTarget();
        workspace->services().get<CurrentPrinter>()().current.outputFile = link;
        ui.clear();
        click(QStringLiteral("mnuSubPrnBill"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(written).size() > 100; }, 10000)) << ui.lastMessage().toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        const QString text = pdfText(written).remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("总额共计:￥3,657.64"))) << text.toStdString();
    }
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// A PDF file the desktop will not take: its folder is gone (a removed stick), its folder may not be
// changed, the older file may not be changed, or it is a link to the open account set. The bill says
// so with the path, the older file and the account set keep what they held and nothing half-written
// is left beside them.
TEST_F(ReportsOnThisMachineInProgram, AFileTheDesktopRefusesIsNamedAndTheOlderOneKept)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QDir base(folder.path());
    ASSERT_TRUE(base.mkpath(QStringLiteral("锁定")));
    ASSERT_TRUE(base.mkpath(QStringLiteral("旧文件")));
    const QString older = base.filePath(QStringLiteral("旧文件/单据.pdf"));
    {
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an older report");
    }
    const struct
    {
        QString target, locked;
    } cases[] = {
        {base.filePath(QStringLiteral("不存在的盘/单据.pdf")), QString()},
        {base.filePath(QStringLiteral("锁定/单据.pdf")), base.filePath(QStringLiteral("锁定"))},
        {older, older},
        // A link to the open account set: written through, it would take the set's place.
        {base.filePath(QStringLiteral("账套.pdf")), QString()},
    };
    ASSERT_TRUE(QFile::link(workspace->core.CurrentDB->path(), base.filePath(QStringLiteral("账套.pdf"))));
    const qint64 setSize = QFileInfo(workspace->core.CurrentDB->path()).size();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        std::optional<ImmutableFile> lock;
        if (!c.locked.isEmpty()) {
            lock.emplace(c.locked);
            if (!lock->ok())
                GTEST_SKIP() << "this file system keeps no immutable flag";
        }
        workspace->services().get<CurrentPrinter>()().current.outputFile = c.target;
        ui.clear();
        click(QStringLiteral("mnuSubPrnBill"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.messages.isEmpty(); }, 10000));
        EXPECT_EQ(ui.messages.last().text, QStringLiteral("发生错误: 路径/文件访问错误: ") + c.target);
        EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
        EXPECT_FALSE(ui.waitCursor);
        lock.reset();
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("an older report"));
        const QDir folderOf = QFileInfo(c.target).dir();
        EXPECT_EQ(folderOf.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
        EXPECT_EQ(QFileInfo(workspace->core.CurrentDB->path()).size(), setSize);
    }
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// A desktop with no printer installed and no settings yet, whose home folder has a blank in its
// Chinese name and whose documents folder (named 文档, as a Chinese desktop names it) has not been
// made yet: the first bill goes to 报表.pdf in that folder, which is made for it.
TEST_F(ReportsOnThisMachineInProgram, WithoutAPrinterTheFirstBillGoesToTheDocumentsFolder)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer installed";
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString home = QDir(folder.path()).filePath(QStringLiteral("张 三"));
    const QString config = QDir(home).filePath(QStringLiteral(".config"));
    ASSERT_TRUE(QDir().mkpath(config));
    {
        QFile dirs(QDir(config).filePath(QStringLiteral("user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/\xe6\x96\x87\xe6\xa1\xa3\"\n");
    }
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerReportsWindows(ws); }));
    ASSERT_TRUE(workspace->services().get<CurrentPrinter>()().current.isPdf());
    const QString expected = QDir(home).filePath(QStringLiteral("文档/报表.pdf"));
    click(QStringLiteral("mnuSubPrnBill"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(expected); }, 10000)) << ui.lastMessage().toStdString();
    const QString text = pdfText(expected).remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("总额共计:￥3,657.64"))) << text.toStdString();
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// Week reports of the weeks whose Sunday the clocks change, printed on desktops in those zones: the
// subtitle names the Monday and the Sunday, and the report holds every line from the Monday's first
// second to the Sunday's last (one of them in the hour the clocks skip or go through twice), and
// none of the weeks around it. Worked by hand, each line's amount a power of two:
//   2024-03-24 23:59:59   16      2024-10-21 00:00:00    32      2024-03-04 00:00:00  2048
//   2024-03-25 00:00:00    1      2024-10-27 02:30:00    64      2024-03-10 02:15:00   512
//   2024-03-31 02:30:00    2      2024-10-27 23:59:59   128      2024-03-11 00:00:00  1024
//   2024-03-31 23:59:59    4      2024-10-28 00:00:00   256
//   2024-04-01 00:00:00    8
TEST_F(ReportsOnThisMachineInProgram, WeeksWhoseClocksChangePrintTheirOwnLines)
{
    setSetting(QStringLiteral("TimeStep"), QStringLiteral("2"));
    {
        OpenOptions options;
        options.password = AccountSetPassword();
        std::unique_ptr<Database> db = Database::open(folder.filePath(QStringLiteral("storage.dat")), options);
        ASSERT_TRUE(db);
        db->exec(QStringLiteral("DELETE FROM 出库记录表"));
        const std::pair<const char *, int> lines[] = {
            {"2024-03-24 23:59:59", 16}, {"2024-03-25 00:00:00", 1},    {"2024-03-31 02:30:00", 2},
            {"2024-03-31 23:59:59", 4},  {"2024-04-01 00:00:00", 8},    {"2024-10-21 00:00:00", 32},
            {"2024-10-27 02:30:00", 64}, {"2024-10-27 23:59:59", 128},  {"2024-10-28 00:00:00", 256},
            {"2024-03-04 00:00:00", 2048}, {"2024-03-10 02:15:00", 512}, {"2024-03-11 00:00:00", 1024},
        };
        int number = 0;
        for (const auto &[time, amount] : lines)
            db->exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID, 进货价, BID) "
                                    "VALUES (1, ?, 1, ?, ?, ?, '甲', 1, 2, 0, 0)"),
                     {++number, amount, amount, QString::fromLatin1(time)});
    }
    const struct
    {
        const char *zone;
        int year, month, day;
        const char *subtitle, *closing;
    } cases[] = {
        {"Europe/Berlin", 2024, 3, 31, "2024年3月25日至2024年3月31日", "出库3次总额:￥7.00元"},
        {"Europe/Berlin", 2024, 10, 27, "2024年10月21日至2024年10月27日", "出库3次总额:￥224.00元"},
        {"America/New_York", 2024, 3, 10, "2024年3月4日至2024年3月10日", "出库2次总额:￥2,560.00元"},
        {"Asia/Shanghai", 2024, 3, 31, "2024年3月25日至2024年3月31日", "出库3次总额:￥7.00元"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.subtitle);
        const LocalTimeZone zone(c.zone);
        ASSERT_NO_FATAL_FAILURE(start());
        whenModal<frmSearch>([&c](frmSearch &d) {
            d.txtSearch[0]->setText(QString::number(c.year));
            d.txtSearch[1]->setText(QString::number(c.month));
            d.txtSearch[2]->setText(QString::number(c.day));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        click(QStringLiteral("mnuSubPrint_2"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << ui.lastMessage().toStdString();
        const QString text = printed();
        EXPECT_TRUE(text.contains(QStringLiteral("出库登记周报表"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.subtitle))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.closing))) << text.toStdString();
        ReportProgramFixture::TearDown();
        QFile::remove(pdf);
    }
}

} // namespace
} // namespace kv::test

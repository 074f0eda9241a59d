// The running program opens the parties window and the kit window from the main window's menu once
// their window services are registered, and the windows work on the program's open account set.
#include "core/NewAccountSet.h"
#include "core/SystemPasswords.h"
#include "mainwin/ProgramFixture.h"
#include "mainwin/frmMain.h"
#include "mainwin/ui/MainCommands.h"
#include "mainwin/ui/MainMenus.h"
#include "mainwin/ui/MainProgram.h"
#include "masterdata/frmCusEmp.h"
#include "masterdata/frmGGroups.h"
#include "masterdata/ui/PartnerKitWindows.h"
#include "platform/print/PrinterState.h"
#include "platform/ui/DataSource.h"
#include "reports/ReportPrinter.h"
#include "support/PdfText.h"
#include "users/clsPrivate.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace kv::test {

namespace {

class PartnerKitMenu : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        {
            auto db = makeAccountSet();
            ASSERT_TRUE(db);
            db->exec(QStringLiteral("INSERT INTO 客户信息表 (客户名称, Supplier) VALUES ('华强公司', 1)"));
            db->exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名, OTrans) VALUES ('张三', 1)"));
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, Complex) VALUES ('K1', '五金', '套装', 'M1', 1)"));
        }
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerPartnerKitWindows(ws); }));
    }

    // The goods A01 as a component of the kit K1 (2 at 7.50), and the program's printer the PDF file of
    // that name in the test's folder; returns the file's path.
    QString kitPrintedInto(const QString &name)
    {
        Database &db = workspace->core.CurrentDB.get();
        db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号) VALUES ('A01', '五金', '扳手', 'L')"));
        db.exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) SELECT k.ID, a.ID, 2, 7.5 FROM 货品信息表 k, "
                               "货品信息表 a WHERE k.货品编码 = 'K1' AND a.货品编码 = 'A01'"));
        EXPECT_TRUE(printers.selectPrinter(pdfPrinterName()));
        const QString pdf = folder.filePath(name);
        printers.current.outputFile = pdf;
        workspace->services().provide<CurrentPrinter>([this]() -> PrinterState & { return printers; });
        return pdf;
    }

    PrinterState printers;
};

} // namespace

TEST_F(PartnerKitMenu, CustomersEmployeesAndKitsOpenFromTheMenu)
{
    for (const char *name : {"mnuInfoMan_2", "mnuInfoMan_3", "mnuInfoMan_5"})
        ASSERT_TRUE(action(QLatin1String(name))->isEnabled()) << name;

    QString caption, tab, rows;
    whenModal<frmCusEmp>([&](frmCusEmp &w) {
        caption = w.windowTitle();
        tab = w.tbsComments->tabText(w.tbsComments->currentIndex());
        rows = w.lblInfo[1]->text();
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuInfoMan_2"));
    EXPECT_EQ(caption, QStringLiteral("客户信息管理"));
    EXPECT_EQ(tab, QStringLiteral("供货单位"));
    EXPECT_EQ(rows, QStringLiteral("1/1"));

    whenModal<frmCusEmp>([&](frmCusEmp &w) {
        caption = w.windowTitle();
        // The employee handles stock-out documents: the second tab lists him.
        QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
        rows = w.lblInfo[1]->text();
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    click(QStringLiteral("mnuInfoMan_3"));
    EXPECT_EQ(caption, QStringLiteral("雇员信息管理"));
    EXPECT_EQ(rows, QStringLiteral("1/1"));

    QString kit;
    whenModal<frmGGroups>([&](frmGGroups &w) {
        kit = w.lblInfo[1]->text();
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    click(QStringLiteral("mnuInfoMan_5"));
    EXPECT_EQ(kit, QStringLiteral("N/A"));

    // Other windows reach the kit window on a kit through its service.
    whenModal<frmGGroups>([&](frmGGroups &w) {
        kit = w.lblInfo[1]->text();
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    workspace->services().get<ShowGGroups>()(0, QStringLiteral("K1"));
    EXPECT_EQ(kit, QStringLiteral("五金-套装-M1"));
}

TEST_F(PartnerKitMenu, TheKitWindowPrintsOnTheProgramsPrinter)
{
    const QString pdf = kitPrintedInto(QStringLiteral("kit.pdf"));

    bool enabled = false;
    whenModal<frmGGroups>([&](frmGGroups &w) {
        enabled = w.cmdPrint->isEnabled();
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    ui.clear();
    workspace->services().get<ShowGGroups>()(0, QStringLiteral("K1"));
    ASSERT_TRUE(enabled);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("您确实要打印报表吗？\r\n\r\n套件配置[K1]"));
    ASSERT_TRUE(QFile::exists(pdf));
    const QString page = pdfText(pdf);
    EXPECT_TRUE(page.contains(QStringLiteral("套件配置[K1]"))) << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("打印日期: ") + QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日"))))
        << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("扳手"))) << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("7.5"))) << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("操作员:") + workspace->currentUser()->Name)) << qPrintable(page);
}

// The window is left open over midnight into 1 March of a leap year: the list printed then is dated
// by the program's clock on the day it is printed, not on the day the window opened.
TEST_F(PartnerKitMenu, TheKitListPrintedAfterMidnightIsDatedTheDayItIsPrinted)
{
    QDateTime clock(QDate(2024, 2, 29), QTime(23, 59, 30));
    workspace->now = [&clock] { return clock; };
    const QString pdf = kitPrintedInto(QStringLiteral("kit-midnight.pdf"));

    whenModal<frmGGroups>([&](frmGGroups &w) {
        clock = QDateTime(QDate(2024, 3, 1), QTime(0, 0, 30));
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    workspace->services().get<ShowGGroups>()(0, QStringLiteral("K1"));
    ASSERT_TRUE(QFile::exists(pdf));
    const QString page = pdfText(pdf);
    EXPECT_TRUE(page.contains(QStringLiteral("打印日期: 2024年03月01日"))) << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("扳手"))) << qPrintable(page);
}

} // namespace kv::test

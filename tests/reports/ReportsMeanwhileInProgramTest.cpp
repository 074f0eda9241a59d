// What the user does in the main window while a report of many pages prints: the print lets the
// window go on, so its close box, the other commands and the same command again are reached. The
// report is printed once and whole, and the window comes back to rest afterwards.
#include "ReportProgramFixture.h"
#include "core/SysValues.h"
#include "query/frmDataGrid.h"
#include "reports/ui/ReportsWindows.h"
#include "support/PdfText.h"
#include "support/Rows.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <functional>

namespace kv::test {
namespace {

// Three hundred washers in stock at 甲: a stock report of several pages, its widths fitted.
class ReportsMeanwhile : public ReportProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        auto db = marchAccountSet(0);
        ASSERT_TRUE(db);
        ASSERT_TRUE(SetSysValue(QStringLiteral("AutoReport"), QStringLiteral("True"), *db, ui));
        for (int i = 1; i <= 300; ++i) {
            db->exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 单位, Complex) VALUES (?, ?, '五金', ?, 'M8', '个', 0)"),
                     {i, QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("垫圈%1").arg(i)});
            db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, '甲', 3)"), {i});
        }
        db.reset();
        startProgram([](Workspace &ws) { registerReportsWindows(ws); });
        printInto(QStringLiteral("stock.pdf"));
    }
    // Runs act once, as soon as the status line says that page `page` of a report is printing.
    void whilePrinting(int page, std::function<void()> act)
    {
        auto *timer = new QTimer(pendingModalAnswers());
        const QString text = QStringLiteral("正在打印第%1页").arg(page);
        QObject::connect(timer, &QTimer::timeout, [this, timer, text, act] {
            if (!ui.statusText.startsWith(text))
                return;
            timer->stop();
            timer->deleteLater();
            act();
        });
        timer->start(0);
    }
    QStringList storedWidths()
    {
        QSqlQuery q = workspace->core.CurrentDB->exec(QStringLiteral("SELECT 项目信息表.主题, 项目信息表.PrnWidth FROM 项目信息表 INNER JOIN 系统信息表 ON "
                                   "系统信息表.ID = 项目信息表.ID WHERE 系统信息表.Type = 'Item' AND 系统信息表.Demo = 'Normal' "
                                   "AND 系统信息表.Value = 'StoreItem' ORDER BY 项目信息表.rowid"));
        return rowTexts(q);
    }
    // 单据数值汇总 of the month run from the menu, its result window read and closed: its caption.
    QString runMonthSummary()
    {
        QString caption;
        ui.answer(MsgAnswer::Yes);   // 执行查询吗?
        whenModal<frmDataGrid>([&caption](frmDataGrid &w) {
            caption = w.windowTitle();
            w.close();
        });
        click(QStringLiteral("mnuSubTotal_3"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !caption.isEmpty(); }, 10000));
        return caption;
    }
    // Parts of PDF files left beside the one printed.
    QStringList parts() const
    {
        return QDir(folder.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    }
};

// While the stock report prints: the main window's close box (the window stays, the report still
// printing), the document summary with its result window read and closed, and 打印库存报表 once
// more. Every washer is printed, the widths fitted are kept, the status line and the pointer are at
// rest and the heartbeat runs again; no part of a file stays beside the PDF.
TEST_F(ReportsMeanwhile, WhileTheStockReportPrintsTheUserGoesOnWorkingInTheMainWindow)
{
    const QStringList widthsBefore = storedWidths();
    int beepsBefore = -1;
    bool stayed = false;
    whilePrinting(2, [&] {
        beepsBefore = ui.beeps;
        program->mainWindow()->close();
        stayed = program->mainWindow() && program->mainWindow()->isVisible();
    });
    QString caption;
    whilePrinting(3, [&] { caption = runMonthSummary(); });
    bool again = false;
    whilePrinting(4, [&] {
        again = true;
        ui.answer(MsgAnswer::Yes);   // 您确实想打印当前的'库存数量细目表'吗?
        click(QStringLiteral("mnuPrintStore"));
    });
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想打印当前的'库存数量细目表'吗?
    click(QStringLiteral("mnuPrintStore"));
    ASSERT_TRUE(again) << "the report ended before its fourth page";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(ui.beeps, beepsBefore + 1);
    EXPECT_EQ(caption, QStringLiteral("入库登记月单据汇总"));
    for (const ScriptedUserService::Shown &m : ui.messages)
        EXPECT_EQ(m.icon, MsgIcon::Question) << m.text.toStdString();
    const QString printed = pdfText(pdf);
    for (const char *code : {"C001", "C150", "C300"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(code))) << code;
    EXPECT_NE(storedWidths(), widthsBefore);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_TRUE(parts().isEmpty()) << parts().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(program->mainWindow()->Timer1()->isActive());
    EXPECT_EQ(workspace->commands().running(), 0);
}

// A summary run and closed while the report prints ends by putting the pointer back to rest, and
// so may any command run meanwhile: the pages that follow show the hourglass again with the page
// being printed, until the report has ended.
TEST_F(ReportsMeanwhile, ThePagesPrintedAfterACommandRunMeanwhileShowTheHourglassAgain)
{
    QString caption;
    whilePrinting(2, [&] { caption = runMonthSummary(); });
    bool busyOnPage4 = false;
    bool reached = false;
    whilePrinting(4, [&] {
        reached = true;
        busyOnPage4 = ui.waitCursor;
    });
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 您确实想打印当前的'库存数量细目表'吗?
    click(QStringLiteral("mnuPrintStore"));
    ASSERT_TRUE(reached) << "the report ended before its fourth page";
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_TRUE(busyOnPage4);
    EXPECT_FALSE(ui.waitCursor);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
}

} // namespace
} // namespace kv::test

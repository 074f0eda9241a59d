// Printing from the plans and shortage windows: the print button clicked, the question answered,
// and the PDF the current printer wrote read back.
#include "planning/PlanningFixture.h"
#include "planning/Plans.h"
#include "planning/frmPlans.h"
#include "planning/frmShort.h"
#include "support/PdfText.h"
#include "support/ui/DialogsDriver.h"
#include "platform/print/PrinterState.h"
#include "reports/ReportPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace kv::test {

namespace {

// Drives the print buttons of frmPlans and frmShort as a user would and compares the PDF they
// write with expected text. SetUp points the current printer at one PDF file; a test then fills
// the database, opens a window, queues an answer where one is needed and clicks print, after which
// printed() and hasRow() read the file back. What the user was told is checked through
// ui.messages, which some tests clear first so that only the messages of the print click are
// counted. ShortagePrint adds a kit with a part in short supply and reuses the same printer and
// helpers.
class PlanningPrint : public PlanningFixture
{
protected:
    // The base SetUp comes first because dir and ws are used here. The provider returns a
    // reference to the member, so a window printing through CurrentPrinter sees the PDF path set
    // on printers.current.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PlanningFixture::SetUp());
        ASSERT_TRUE(printers.selectPrinter(pdfPrinterName()));
        pdf = dir.filePath(QStringLiteral("report.pdf"));
        printers.current.outputFile = pdf;
        ws->services().provide<CurrentPrinter>([this]() -> PrinterState & { return printers; });
    }

    // The text of the printed PDF, laid out as on the page; empty when nothing was printed.
    QString printed() const { return pdfText(pdf); }
    QStringList printedLines() const { return pdfLines(pdf); }
    // Whether a printed line holds these cells in this order, blank-separated.
    bool hasRow(const QStringList &cells) const
    {
        // The cells are matched as one run of text anywhere in the line, so a row can be named
        // without its leading ID. The cells given must be neighbours on the page: leaving one out
        // in the middle makes the match fail.
        const QString wanted = cells.join(QLatin1Char(' '));
        for (const QString &line : printedLines())
            if (line.contains(wanted))
                return true;
        return false;
    }

    // Selecting everything first makes the typed keys replace what the box holds instead of being
    // added to it.
    static void type(QLineEdit *box, const QString &text)
    {
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    static void clickTab(frmPlans *w, int index)
    {
        QTest::mouseClick(w->tbsStyle, Qt::LeftButton, {}, w->tbsStyle->tabRect(index).center());
    }
    // Toggles the check box of a column in lstColumns, so calling it for a column that is already
    // shown takes that column away. A failed assertion here leaves only this helper; the calling
    // test runs on.
    static void tick(frmShort &w, const QString &name)
    {
        // value(0) gives a null pointer when no item has exactly this name, which the next
        // assertion catches.
        QListWidgetItem *item = w.lstColumns->findItems(name, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        const QRect box = w.lstColumns->visualItemRect(item);
        // The item's rectangle is in viewport coordinates, so the click goes to the viewport. The
        // box sits at the left end of the row and is taken to be as wide as the row is high: in a
        // row 20 pixels high the click lands 10 pixels from the left edge.
        QTest::mouseClick(w.lstColumns->viewport(), Qt::LeftButton, {}, QPoint(box.left() + box.height() / 2, box.center().y()));
    }

    // Handed out by reference from the provider in SetUp, so it has to live as long as a window
    // may print.
    PrinterState printers;
    QString pdf;
};

TEST_F(PlanningPrint, PlanItemsPrintUnderThePlanTitle)
{
    planWithItems();
    frmPlans w(*ws);
    activate(&w);
    ASSERT_TRUE(w.cmdPrint->isEnabled());
    EXPECT_FALSE(w.cmdExport->isEnabled());
    // The answer is queued before the click because the question is asked and answered while the
    // click is being handled.
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);

    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("您确实要打印报表吗？\n\n购置计划[2026-03-05计划](项目)"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    const QString page = printed();
    EXPECT_TRUE(page.contains(QStringLiteral("购置计划[2026-03-05计划](项目)"))) << qPrintable(page);
    // The expected date is a constant, so the test depends on the program's date being held at
    // that day and not on the real one.
    EXPECT_TRUE(page.contains(QStringLiteral("打印日期: 2003年12月01日"))) << qPrintable(page);
    EXPECT_TRUE(hasRow({QStringLiteral("ID"), QStringLiteral("货品编码"), QStringLiteral("类别"), QStringLiteral("名称"),
                        QStringLiteral("型号"), QStringLiteral("数量")}))
        << qPrintable(page);
    EXPECT_TRUE(hasRow({QStringLiteral("A"), QStringLiteral("类"), QStringLiteral("名A"), QStringLiteral("型"), QStringLiteral("1")}))
        << qPrintable(page);
    EXPECT_TRUE(hasRow({QStringLiteral("B"), QStringLiteral("类"), QStringLiteral("名B"), QStringLiteral("型"), QStringLiteral("1")}))
        << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("操作员:") + ws->currentUser()->Name)) << qPrintable(page);
}

// Printed quantities read as on the screen: a million and a ten-thousandth in plain digits.
TEST_F(PlanningPrint, PrintedQuantitiesAreWrittenInPlainDigits)
{
    const qint32 plan = planWithItems();
    // Both amounts are changed before the window opens, so it loads them from the database. A
    // million is a telling value because the general number format with six digits would write it
    // as 1e+06.
    db().exec(QStringLiteral("UPDATE 计划项目表 SET Amount = 1000000 WHERE ID = ? AND GID = (SELECT ID FROM 货品信息表 WHERE 货品编码 = 'A')"),
              {plan});
    db().exec(QStringLiteral("UPDATE 计划项目表 SET Amount = 0.0002 WHERE ID = ? AND GID = (SELECT ID FROM 货品信息表 WHERE 货品编码 = 'B')"),
              {plan});
    frmPlans w(*ws);
    activate(&w);
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
    const QString page = printed();
    EXPECT_TRUE(hasRow({QStringLiteral("A"), QStringLiteral("类"), QStringLiteral("名A"), QStringLiteral("型"), QStringLiteral("1000000")}))
        << qPrintable(page);
    EXPECT_TRUE(hasRow({QStringLiteral("B"), QStringLiteral("类"), QStringLiteral("名B"), QStringLiteral("型"), QStringLiteral("0.0002")}))
        << qPrintable(page);
}

TEST_F(PlanningPrint, TheShortDetailPrintsOnlyShortGoodsAndSaysSoInTheTitle)
{
    const qint32 plan = planWithItems();
    // The detail has to be worked out before its tab can show anything. The analysis compares the
    // planned amounts with the stock, which for B gives 0 - 1 = -1 and so makes it the short one.
    AnalyseOnStock(db(), ws->settings.MultiPos, plan);
    frmPlans w(*ws);
    activate(&w);
    clickTab(&w, 1);
    // A click toggles the box, so it is clicked only when the filter is off; the test does not
    // rely on its initial state.
    if (!w.chkShort->isChecked())
        QTest::mouseClick(w.chkShort, Qt::LeftButton);
    ASSERT_TRUE(w.chkShort->isChecked());
    ui.clear();
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);

    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("您确实要打印报表吗？\n\n购置计划[2026-03-05计划](细目)[缺货]"));
    const QString page = printed();
    EXPECT_TRUE(page.contains(QStringLiteral("购置计划[2026-03-05计划](细目)[缺货]"))) << qPrintable(page);
    EXPECT_TRUE(hasRow({QStringLiteral("B"), QStringLiteral("类"), QStringLiteral("名B"), QStringLiteral("型"), QStringLiteral("1"),
                        QStringLiteral("0"), QStringLiteral("-1")}))
        << qPrintable(page);
    // Looks for the name 名A, since the single letter A could turn up elsewhere on the page.
    EXPECT_FALSE(page.contains(QStringLiteral("名A"))) << qPrintable(page);
}

// Two ways to end without a PDF: the question answered with No, and a plan without items, where a
// warning takes the place of the question. The inner block destroys the first window before the
// empty plan is created, so the second window starts with a fresh list of plans.
TEST_F(PlanningPrint, NoOrAnEmptyViewPrintsNothing)
{
    planWithItems();
    {
        frmPlans w(*ws);
        activate(&w);
        ui.answer(MsgAnswer::No);
        QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
        EXPECT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(printed().isEmpty());
    }
    CreatePlan(db(), QStringLiteral("0空计划"));   // listed first, so it is the one selected
    frmPlans w(*ws);
    activate(&w);
    ASSERT_EQ(w.cmbPlans->currentText(), QStringLiteral("0空计划"));
    ui.clear();
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起，没有可供打印的数据！"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(printed().isEmpty());
}

// Runs the same printer setup as PlanningPrint and then adds the kit, so every shortage test
// starts from the same stock.
class ShortagePrint : public PlanningPrint
{
protected:
    // Kit K of A (×1) and B (×2), with 10 of A and 4 of B in stock: three K lack 2 of B.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PlanningPrint::SetUp());
        kitShortOfB();
    }
    void calculate(frmShort &w, const QString &code, const QString &quantity)
    {
        type(w.txtCode, code);
        type(w.txtQuantity, quantity);
        QTest::mouseClick(w.cmdCalculate, Qt::LeftButton);
    }
};

// Unlike the plans window, this one prints without asking, hence the check for no messages at all.
// Three K need 3 A and 6 B; 10 A cover their part, so only B is listed, with 4 - 6 = -2, and the
// total is 1.
TEST_F(ShortagePrint, TheShownColumnsPrintWithTheCountBelow)
{
    frmShort w(*ws);
    activate(&w);
    calculate(w, QStringLiteral("K"), QStringLiteral("3"));
    ASSERT_EQ(w.lblInfo[1]->text(), QStringLiteral("Total:1"));
    ASSERT_TRUE(w.cmdPrint->isEnabled());
    // The columns shown before the user chose any print as they are shown.
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);

    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const QString page = printed();
    EXPECT_TRUE(page.contains(QStringLiteral("缺项计算-货品编码:K 需求数量:3"))) << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("2003-12-01"))) << qPrintable(page);
    EXPECT_TRUE(hasRow({QStringLiteral("货品编码"), QStringLiteral("数量差额")})) << qPrintable(page);
    EXPECT_TRUE(hasRow({QStringLiteral("B"), QStringLiteral("-2")})) << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("Total:1"))) << qPrintable(page);
    EXPECT_FALSE(page.contains(QStringLiteral("名B"))) << qPrintable(page);
}

// The two added columns are expected between the two shown from the start, not after them, so the
// print does not simply append columns as they are ticked.
TEST_F(ShortagePrint, TheChosenColumnsPrintInTheirOrder)
{
    frmShort w(*ws);
    activate(&w);
    calculate(w, QStringLiteral("K"), QStringLiteral("3"));
    tick(w, QStringLiteral("名称"));
    tick(w, QStringLiteral("库存数量"));
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const QString page = printed();
    EXPECT_TRUE(hasRow({QStringLiteral("货品编码"), QStringLiteral("名称"), QStringLiteral("库存数量"), QStringLiteral("数量差额")}))
        << qPrintable(page);
    EXPECT_TRUE(hasRow({QStringLiteral("B"), QStringLiteral("名B"), QStringLiteral("4"), QStringLiteral("-2")})) << qPrintable(page);
}

TEST_F(ShortagePrint, NothingShortOrNoColumnChosenPrintsNothing)
{
    frmShort w(*ws);
    activate(&w);
    // One K needs 1 A and 2 B, which the stock of 10 and 4 covers, so the list stays empty.
    calculate(w, QStringLiteral("K"), QStringLiteral("1"));
    ASSERT_EQ(w.lblInfo[1]->text(), QStringLiteral("Total:0"));
    ui.clear();
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!没有可供打印的数据!"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_TRUE(printed().isEmpty());

    // The list needs a row again, otherwise the message about missing data would come up instead
    // of the one about columns. The two ticks then switch off the columns shown from the start,
    // leaving none.
    calculate(w, QStringLiteral("K"), QStringLiteral("3"));
    tick(w, QStringLiteral("货品编码"));
    tick(w, QStringLiteral("数量差额"));
    ui.clear();
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("请先选择要打印的列。目前选定的列数为0。"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(printed().isEmpty());
}

} // namespace
} // namespace kv::test

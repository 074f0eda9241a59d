// The standard bill of a stock-in printed under the options a user changes together in the options
// window (系统选项 → 其它): the quantity style (数量样式), pre-printed forms (套打标准单据) and
// document numbers with letters (单据编号允许字母). Each combination is set through the window,
// a document is typed and its bill printed from the record view; every figure on the page is worked
// out by hand for that combination.
#include "ScenarioFixture.h"

#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"
#include "platform/print/PrinterState.h"
#include "reports/ReportPrinter.h"
#include "reports/ui/ReportsWindows.h"
#include "reports/ui/TemplateServices.h"
#include "support/PdfText.h"
#include "support/ui/ComboClicks.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>

namespace kv::test {
namespace {

class ScriptBillOptionsScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        registerOptionsWindows(ws);
        registerReportsWindows(ws);
        registerTemplateServices(ws);
    }

    // 系统选项, page 其它: the quantity style chosen in its list, the two boxes clicked until they
    // show what is wanted, then 确定.
    void chooseOptions(const QString &decimals, bool preprinted, bool letters)
    {
        bool saved = false;
        whenModal<frmOptions>([&](frmOptions &o) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
            auto *tabs = o.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(4).center());
            ASSERT_EQ(tabs->currentIndex(), 4);
            clickComboEntry(o.findChild<QComboBox *>(QStringLiteral("cboDecimals")), decimals);
            for (const auto &[name, wanted] : {std::pair{"chkSchedule", preprinted}, std::pair{"chkTNStyle", letters}}) {
                auto *box = o.findChild<QCheckBox *>(QString::fromLatin1(name));
                ASSERT_TRUE(box) << name;
                if (box->isChecked() != wanted)
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
                ASSERT_EQ(box->isChecked(), wanted) << name;
            }
            QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            saved = !o.isVisible();
            if (o.isVisible())
                o.reject();
        });
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(saved) << ui.lastMessage().toStdString();
    }

    // 文件 → 打印标准单据 onto a PDF file: its pages.
    QStringList printedBill(const QString &name) { return printed(QStringLiteral("mnuSubPrnBills"), name); }
};

struct OptionsCase
{
    QString decimals;          // the entry of 数量样式
    bool preprinted;           // 套打标准单据: the frame and its captions are left out
    bool letters;              // 单据编号允许字母
    QString number;            // typed over the proposed number; empty: the proposed one
    QString qtyA, qtyB;        // A01 at 4, B01 at 2
    QStringList shown;         // on the page: the two quantities and their total as the style shows them
    QString amount;            // the total amount
};

// Two lines each: A01 at 4.00 and B01 at 2.00.
//  1. 0.000, frame, numbers: 2.5 + 1.25 = 3.75 shown 2.500, 1.250, 3.750; 10.00 + 2.50 = 12.50.
//  2. 0, pre-printed, numbers: 3 + 2 = 5 shown as typed; 12.00 + 4.00 = 16.00.
//  3. 0.0, pre-printed, letters (RK-7): 2.5 + 1.5 = 4 shown 2.5, 1.5, 4.0; 10.00 + 3.00 = 13.00.
//  4. 0.00, frame, letters (RK-8): 2.5 + 1.25 = 3.75 shown 2.50, 1.25, 3.75; 10.00 + 2.50 = 12.50.
//  5. 0.0000, pre-printed, numbers again (the lettered numbers made numbers once more): 0.0625 +
//     1000 = 1000.0625 shown 0.0625, 1000.0000, 1000.0625; 0.25 + 2000.00 = 2000.25.
TEST_F(ScriptBillOptionsScenario, BillFollowsTheQuantityStyleThePreprintedFormAndTheNumberStyleTogether)
{
    const QList<OptionsCase> cases{
        {QStringLiteral("0.000"), false, false, {}, QStringLiteral("2.5"), QStringLiteral("1.25"),
         {QStringLiteral("2.500"), QStringLiteral("1.250"), QStringLiteral("3.750")}, QStringLiteral("12.50")},
        {QStringLiteral("0"), true, false, {}, QStringLiteral("3"), QStringLiteral("2"),
         {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("5")}, QStringLiteral("16.00")},
        {QStringLiteral("0.0"), true, true, QStringLiteral("RK-7"), QStringLiteral("2.5"), QStringLiteral("1.5"),
         {QStringLiteral("2.5"), QStringLiteral("1.5"), QStringLiteral("4.0")}, QStringLiteral("13.00")},
        {QStringLiteral("0.00"), false, true, QStringLiteral("RK-8"), QStringLiteral("2.5"), QStringLiteral("1.25"),
         {QStringLiteral("2.50"), QStringLiteral("1.25"), QStringLiteral("3.75")}, QStringLiteral("12.50")},
        {QStringLiteral("0.0000"), true, false, {}, QStringLiteral("0.0625"), QStringLiteral("1000"),
         {QStringLiteral("0.0625"), QStringLiteral("1000.0000"), QStringLiteral("1000.0625")}, QStringLiteral("2000.25")},
    };
    int n = 0;
    for (const OptionsCase &c : cases) {
        ++n;
        SCOPED_TRACE(QStringLiteral("case %1: %2, pre-printed %3, letters %4")
                         .arg(n).arg(c.decimals).arg(c.preprinted).arg(c.letters).toStdString());
        // The numbers of the documents already posted become texts when letters are first allowed.
        ui.answer(MsgAnswer::Yes);
        ASSERT_NO_FATAL_FAILURE(chooseOptions(c.decimals, c.preprinted, c.letters));
        ASSERT_EQ(workspace->settings.NoneSchedule, c.preprinted);
        ASSERT_EQ(workspace->settings.AlphaNo, c.letters);
        ui.clear();
        ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), c.qtyA, QStringLiteral("4"), {}, {}, c.number},
                                         Line{QStringLiteral("B01"), c.qtyB, QStringLiteral("2"), {}, {}, c.number}}));
        const QStringList numbers = rows(QStringLiteral("SELECT 入库单号 FROM 入库记录表 ORDER BY rowid DESC LIMIT 2"));
        ASSERT_EQ(numbers.size(), 2);
        ASSERT_EQ(numbers.at(0), numbers.at(1)) << "one document of two lines";
        const QString number = numbers.first();
        if (!c.number.isEmpty()) {
            EXPECT_EQ(number, c.number);
        }
        ASSERT_TRUE(records()->findFirst(c.letters ? QStringLiteral("入库单号='%1'").arg(number)
                                                   : QStringLiteral("入库单号=%1").arg(number)));
        ui.clear();
        const QStringList bill = printedBill(QStringLiteral("bill%1.pdf").arg(n));
        ASSERT_EQ(bill.size(), 1) << ui.lastMessage().toStdString();
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        const QString page = bill.first();
        const QRegularExpression numberShown(QStringLiteral("单号:\\s*%1(\\s|$)").arg(QRegularExpression::escape(number)));
        EXPECT_TRUE(numberShown.match(page).hasMatch()) << number.toStdString() << "\n" << page.toStdString();
        for (const QString &figure : c.shown)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("(^|\\s)%1(\\s|$)").arg(QRegularExpression::escape(figure)))
                            .match(page).hasMatch())
                << figure.toStdString() << "\n" << page.toStdString();
        EXPECT_TRUE(page.contains(c.amount)) << c.amount.toStdString() << "\n" << page.toStdString();
        // The frame's captions print only on plain paper.
        EXPECT_EQ(page.contains(QStringLiteral("货品编码")), !c.preprinted) << page.toStdString();
    }
}

} // namespace
} // namespace kv::test

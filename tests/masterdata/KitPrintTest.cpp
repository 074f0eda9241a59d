// Printing a kit's component list: the print button clicked, the question answered, and the pages
// the recording printer received read back.
#include "KitFixture.h"

#include "support/ui/DialogsDriver.h"
#include "masterdata/frmGGroups.h"
#include "platform/Recordset.h"
#include "platform/print/RecordingDevice.h"
#include "reports/PrintReport.h"

#include <QDate>
#include <QTest>
#include <QToolButton>

using namespace kv;
using namespace kv::test;

namespace {

// Prints from the kit window as a user does and checks both what the window asks of the report
// printer and what lands on the page. open() shows the window with a printReport hook that keeps
// its arguments and then runs the real PrintReport on a recording device. The window puts its
// question before it calls the hook, so an untouched `asked` means that printing never started.
// Tests add the components before open() and give the answer before the click, because the
// question comes up while the click is being handled.
class KitPrint : public KitFixture
{
protected:

    // The window with the report printer on the recording printer; what it was asked is kept.
    frmGGroups &open(const QString &code)
    {
        PartnerKitContext ctx = context();
        // The hook writes to members of this fixture. The window that holds it is destroyed in
        // KitFixture's TearDown, while those members still exist.
        ctx.printReport = [this](QVector<PrintColumn> &columns, const QString &title, Recordset &rs,
                                 const QString &subtitle, const QString &closingText, const QString &groupField,
                                 bool autoWidths, short &panels, bool &landscape) {
            // Kept before PrintReport runs, since columns and landscape are passed by reference
            // and could come back changed.
            asked = columns;
            askedClosing = closingText;
            askedGroup = groupField;
            askedAutoWidths = autoWidths;
            askedLandscape = landscape;
            ReportEnv env{data(), ui, printer, QStringLiteral("张三"), 0};
            return PrintReport(env, columns, title, rs, subtitle, closingText, groupField, autoWidths, panels,
                               landscape);
        };
        return show(ctx, code);
    }

    RecordingDevice printer;
    QVector<PrintColumn> asked;
    // These start at the opposite of what the first test expects, so its checks can pass only if
    // the hook really ran.
    QString askedClosing = QStringLiteral("?"), askedGroup = QStringLiteral("?");
    bool askedAutoWidths = false, askedLandscape = true;
};

TEST_F(KitPrint, TheComponentsPrintUnderTheKitTitle)
{
    addComponent(kit, a, 2, 10);
    addComponent(kit, b, 3, 5.5);
    open(QStringLiteral("K1"));
    ASSERT_TRUE(window->cmdPrint->isEnabled());
    // open() sets only the print hook. The KitScenario tests, which set exportData as well, find
    // this button enabled.
    EXPECT_FALSE(window->cmdExport->isEnabled());
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(window->cmdPrint, Qt::LeftButton);

    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    // The question names the report by its title, the same text that is looked for on the page
    // below.
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("您确实要打印报表吗？\r\n\r\n套件配置[K1]"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    ASSERT_EQ(printer.ended, 1);
    const QStringList page = printer.textsOn(1);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日"));
    // The page is a list of printed texts and contains() compares whole entries, so "A" must stand
    // as a text of its own and is not found inside another one.
    for (const QString &text : {QStringLiteral("套件配置[K1]"), QStringLiteral("打印日期: ") + today,
                                QStringLiteral("货品编码"), QStringLiteral("类别"), QStringLiteral("名称"),
                                QStringLiteral("型号"), QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("A"),
                                QStringLiteral("甲"), QStringLiteral("B"), QStringLiteral("乙"), QStringLiteral("5.5")})
        EXPECT_TRUE(page.contains(text)) << qPrintable(text) << "\n" << qPrintable(page.join(QLatin1Char('|')));

    // One column per field, numbers right-aligned, fitted automatically, portrait, nothing after the rows.
    QStringList alignments;
    // Joins field and alignment, as in 数量=1, so that one comparison covers the columns, their
    // order and their alignment. Here 0 is used for the text fields and 1 for the two numbers.
    for (const PrintColumn &c : asked)
        alignments << c.DataField + QLatin1Char('=') + QString::number(c.Alignment);
    EXPECT_EQ(alignments, (QStringList{QStringLiteral("货品编码=0"), QStringLiteral("类别=0"), QStringLiteral("名称=0"),
                                       QStringLiteral("型号=0"), QStringLiteral("数量=1"), QStringLiteral("单价=1")}));
    EXPECT_TRUE(askedAutoWidths);
    EXPECT_FALSE(askedLandscape);
    EXPECT_TRUE(askedClosing.isEmpty());
    EXPECT_TRUE(askedGroup.isEmpty());
    // The price of B stands right-aligned in its column, right of A's quantity.
    EXPECT_GT(printer.find(QStringLiteral("5.5"))->x, printer.find(QStringLiteral("2"))->x);
}

// The printed rows come in the order the grid shows, the kit's own order, not by the goods' IDs, and a
// name with a character outside the basic plane prints whole.
TEST_F(KitPrint, TheRowsPrintInTheGridsOrderWithEveryCharacterWhole)
{
    // C gets its goods record after A and B but goes into the kit first, so an order by goods ID
    // would put 甲 on top. The first character of its name takes two QChars, and splitting the text
    // between them would break it.
    const qint64 c = addGoods(QStringLiteral("C"), QStringLiteral("𠮷野家"), false, 7);
    addComponent(kit, c, 1, 7);
    addComponent(kit, a, 2, 10);
    open(QStringLiteral("K1"));
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(window->cmdPrint, Qt::LeftButton);
    ASSERT_EQ(printer.ended, 1);
    const QStringList page = printer.textsOn(1);
    // Asserted, not just expected, because the results of find() are dereferenced below.
    ASSERT_TRUE(page.contains(QStringLiteral("𠮷野家"))) << qPrintable(page.join(QLatin1Char('|')));
    ASSERT_TRUE(page.contains(QStringLiteral("甲")));
    EXPECT_LT(printer.find(QStringLiteral("𠮷野家"))->y, printer.find(QStringLiteral("甲"))->y);
}

TEST_F(KitPrint, AnsweringNoPrintsNothing)
{
    addComponent(kit, a, 2, 10);
    open(QStringLiteral("K1"));
    ui.answer(MsgAnswer::No);
    QTest::mouseClick(window->cmdPrint, Qt::LeftButton);
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(printer.pages, 0);
    // The question was asked, yet the hook was not reached: the answer No stops the window itself.
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(KitPrint, AnEmptyKitIsRefused)
{
    open(QStringLiteral("K1"));
    // Having no components does not disable the button. The refusal comes on the click, in place
    // of the question, so no answer is prepared.
    ASSERT_TRUE(window->cmdPrint->isEnabled());
    QTest::mouseClick(window->cmdPrint, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起，没有可供打印的数据！"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(printer.pages, 0);
}

TEST_F(KitPrint, PrintingNeedsAKitAndTheEditRight)
{
    addComponent(kit, a, 2, 10);
    // No kit has this code, so the window opens without one, and the button is off although the
    // edit right is there.
    open(QStringLiteral("无此套件"));
    EXPECT_FALSE(window->cmdPrint->isEnabled());
    window.reset();
    // Taken away before the next window is made. K1 exists and has a component, so the right is
    // all that is missing.
    rights.remove({3, 9});
    open(QStringLiteral("K1"));
    EXPECT_FALSE(window->cmdPrint->isEnabled());
    // A disabled button ignores the click, so neither the question nor the warning about missing
    // data appears.
    QTest::mouseClick(window->cmdPrint, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(printer.pages, 0);
}

} // namespace

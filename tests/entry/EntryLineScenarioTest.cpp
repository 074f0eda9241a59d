// Whole lines typed as a user types them: amounts with cents in stock-in and stock-out, a total
// corrected by hand, amounts that are no numbers or too large, and the number the next document
// gets. What is posted is what the boxes show; a refused line loses nothing and posts nothing.
#include "EntryLineFixture.h"

#include <QApplication>
#include <QTest>

namespace kv::test {
namespace {

// Adds what whole-line tests need: leaving a field with Tab and reading back the posted rows.
// cmdCommand[1] posts the line and keeps the window open for the next one, cmdCommand[2] posts and
// closes it. Boxes 0 to 4 hold the document number, quantity, price, total and goods code.
class EntryLineScenario : public EntryLineFixture
{
protected:
    // Leaves the field being typed in with Tab, as a user does before reaching for a button.
    static void tabOut(QWidget *field) { QTest::keyClick(field, Qt::Key_Tab); }

    // Quantity, price and total of the one posted line of table, with four decimals.
    QString postedAmounts(const QString &table)
    {
        // arg() replaces only a % followed by a digit, so the %.4f formats reach the SQL
        // untouched. A single value is read, so the table must hold just one line. Four decimals
        // bring a hidden fraction to light: an unrounded total of 1.725 would read 1.7250, not
        // 1.7300.
        return value(QStringLiteral("SELECT printf('%.4f/%.4f/%.4f', 数量, 单价, 总额) FROM %1").arg(table));
    }
    QString count(const QString &table) { return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)); }
};

TEST_F(EntryLineScenario, StockInWithCentsPostsTheAmountsTheBoxesShow)
{
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("1.5"));
    tabOut(w->txtGoodInf[1]);
    typeInto(w->txtGoodInf[2], QStringLiteral("1.15"));
    // 1.5 × 1.15 = 1.725, shown to the cent.
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥1.73"));
    // The total already follows the price while it is being typed. Leaving the price box formats
    // that box and must not change the total, so the total is checked before and after the Tab.
    tabOut(w->txtGoodInf[2]);
    EXPECT_EQ(w->txtGoodInf[1]->text(), QStringLiteral("1.50"));
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("￥1.15"));
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥1.73"));

    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    // The table holds the rounded total of the box, 1.7300, and not the product 1.7250, so the
    // posted line and the screen agree to the cent.
    EXPECT_EQ(postedAmounts(QStringLiteral("入库记录表")), QStringLiteral("1.5000/1.1500/1.7300"));
    // Nobody typed a location: A区 is the goods' default location, brought in by the code, and the
    // stock is booked there.
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.4f', 数量) FROM 当前库存表 WHERE 货位='A区'")), QStringLiteral("1.5000"));
}

TEST_F(EntryLineScenario, StockOutWithCentsPostsTheAmountsTheBoxesShow)
{
    {
        auto in = shown(0);
        typeCode(*in, QStringLiteral("A01"));
        typeInto(in->txtGoodInf[1], QStringLiteral("10"));
        QTest::mouseClick(in->cmdCommand[2], Qt::LeftButton);
        ASSERT_EQ(count(QStringLiteral("入库记录表")), QStringLiteral("1")) << ui.lastMessage().toStdString();
    }
    // Set on the loaded settings before the window opens. With 1 the user types price and total;
    // the next test sets 0 and finds both boxes disabled.
    settings.OperMode = 1;
    settings.OperModeWord = QStringLiteral("提货");
    ui.clear();
    auto out = shown(1);
    EXPECT_EQ(out->txtGoodInf[0]->text(), QStringLiteral("0000001"));
    typeCode(*out, QStringLiteral("A01"));
    // The goods has only a stock-in handler and a supplier on file, so for a stock-out both names
    // have to be entered.
    out->cmbGoodInf[5]->setEditText(QStringLiteral("张三"));
    out->cmbGoodInf[6]->setEditText(QStringLiteral("甲厂"));
    typeInto(out->txtGoodInf[1], QStringLiteral("3"));
    tabOut(out->txtGoodInf[1]);
    typeInto(out->txtGoodInf[2], QStringLiteral("3.33"));
    tabOut(out->txtGoodInf[2]);
    EXPECT_EQ(out->txtGoodInf[3]->text(), QStringLiteral("￥9.99"));

    QTest::mouseClick(out->cmdCommand[2], Qt::LeftButton);
    EXPECT_FALSE(out->isVisible()) << ui.lastMessage().toStdString();
    EXPECT_EQ(postedAmounts(QStringLiteral("出库记录表")), QStringLiteral("3.0000/3.3300/9.9900"));
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.4f', SUM(数量)) FROM 当前库存表")), QStringLiteral("7.0000"));
}

// A stock-out priced by the program (material consumption): every line of the document, the ones
// after 下一项 as well, shows its price and total as "自动" and is posted at its cost.
TEST_F(EntryLineScenario, StockOutPricedByTheProgramShowsAutomaticAmountsOnEveryLine)
{
    {
        auto in = shown(0);
        typeCode(*in, QStringLiteral("A01"));
        typeInto(in->txtGoodInf[1], QStringLiteral("10"));
        QTest::mouseClick(in->cmdCommand[2], Qt::LeftButton);
        ASSERT_EQ(count(QStringLiteral("入库记录表")), QStringLiteral("1")) << ui.lastMessage().toStdString();
    }
    settings.OperMode = 0;
    addEmployee(QStringLiteral("王五"), QStringLiteral("OTrans"));
    addPartner(QStringLiteral("丙部"), QStringLiteral("Customer"));
    ui.clear();
    auto out = shown(1);
    // The first pass posts with the button for the next line, the second with the one that closes
    // the window. The amounts are checked at the top of each pass, so the second pass sees the
    // form as the posted line left it, before a code is typed.
    for (int line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        for (int box : {2, 3}) {
            EXPECT_EQ(out->txtGoodInf[box]->text(), QStringLiteral("自动")) << box;
            EXPECT_FALSE(out->txtGoodInf[box]->isEnabled()) << box;
        }
        typeCode(*out, QStringLiteral("A01"));
        out->cmbGoodInf[5]->setEditText(QStringLiteral("王五"));
        out->cmbGoodInf[6]->setEditText(QStringLiteral("丙部"));
        typeInto(out->txtGoodInf[1], QStringLiteral("3"));
        tabOut(out->txtGoodInf[1]);
        QTest::mouseClick(out->cmdCommand[line == 0 ? 1 : 2], Qt::LeftButton);
        ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    }
    EXPECT_FALSE(out->isVisible());
    // Each line costs 3 × 2.5 = 7.5. group_concat promises no order here, but the two lines are
    // equal, so the text is the same either way.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(printf('%.4f/%.4f/%.4f', 数量, 单价, 总额), ' ') FROM 出库记录表")),
              QStringLiteral("3.0000/2.5000/7.5000 3.0000/2.5000/7.5000"));
}

TEST_F(EntryLineScenario, TotalTypedWithoutAPriceIsRefusedAndKeptThenPostedAsCorrected)
{
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("3"));
    tabOut(w->txtGoodInf[1]);
    // The user clears the proposed price and types the total received instead.
    w->txtGoodInf[2]->setFocus();
    w->txtGoodInf[2]->selectAll();
    QTest::keyClick(w->txtGoodInf[2], Qt::Key_Backspace);
    typeInto(w->txtGoodInf[3], QStringLiteral("10"));
    tabOut(w->txtGoodInf[3]);
    ui.clear();
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("请完整填写信息.所有待填写区域不能为空."));
    EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[2]);
    EXPECT_EQ(count(QStringLiteral("入库记录表")), QStringLiteral("0"));
    EXPECT_EQ(w->txtGoodInf[1]->text(), QStringLiteral("3.00"));
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥10.00"));
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("A01"));

    // A price overwrites the total; a total corrected by hand afterwards is the one posted.
    typeInto(w->txtGoodInf[2], QStringLiteral("3.33"));
    tabOut(w->txtGoodInf[2]);
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥9.99"));
    typeInto(w->txtGoodInf[3], QStringLiteral("10"));
    tabOut(w->txtGoodInf[3]);
    ui.clear();
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    // The total stays 10.0000 although 3 × 3.33 is 9.99: posting takes the corrected total and
    // does not work it out again.
    EXPECT_EQ(postedAmounts(QStringLiteral("入库记录表")), QStringLiteral("3.0000/3.3300/10.0000"));
}

// One wrong entry and how the window must answer it. The pointers refer to string literals, which
// live as long as the program, so a case can be copied freely.
struct BadAmount
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    // Index into txtGoodInf: 1 quantity, 2 price, 3 total.
    int box;
    const char *typed;
    const char *shown;     // the box's text once left
    const char *message;
    bool focusMoves;   // the box takes the focus back with its text selected
};

// WithParamInterface adds the parameter to a fixture that already derives from the plain test
// class, so the helpers of EntryLineScenario stay usable.
class EntryBadAmounts : public EntryLineScenario, public ::testing::WithParamInterface<BadAmount>
{
};

TEST_P(EntryBadAmounts, AreRefusedWithoutLosingTheLine)
{
    const BadAmount &c = GetParam();
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("4"));
    tabOut(w->txtGoodInf[1]);
    typeInto(w->txtGoodInf[c.box], QString::fromUtf8(c.typed));
    tabOut(w->txtGoodInf[c.box]);
    // Taken after the field was left, so that its formatting is done and a later difference can
    // come only from a refused click.
    QStringList before;
    for (int box = 0; box <= 4; ++box)
        before << w->txtGoodInf[box]->text();
    EXPECT_EQ(before.at(c.box), QString::fromUtf8(c.shown));

    // Both posting buttons must refuse alike. The second click works on what the first one left,
    // so it also shows that a refusal can be repeated without loss.
    for (const QPushButton *button : {w->cmdCommand[1], w->cmdCommand[2]}) {
        ui.clear();
        QTest::mouseClick(const_cast<QPushButton *>(button), Qt::LeftButton);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.at(0).text, QString::fromUtf8(c.message));
        EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Warning);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(count(QStringLiteral("入库记录表")), QStringLiteral("0"));
        for (int box = 0; box <= 4; ++box)
            EXPECT_EQ(w->txtGoodInf[box]->text(), before.at(box)) << box;
        EXPECT_EQ(w->cmbGoodInf[1]->currentText(), QStringLiteral("螺丝"));
        if (c.focusMoves) {
            EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[c.box]);
        }
    }
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 当前库存表")), QStringLiteral("0"));
}

const char *const kNotNumber = "对不起!您输入的某项信息不合法(无法转换成数字),请更正后重试!";

// An entry that is no number keeps its text as typed when the box is left. The oversized quantity
// is a number, so it gains .00 and is refused for its range instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryBadAmounts,
    ::testing::Values(
        BadAmount{"LettersInThePrice", 2, "ABC", "ABC", kNotNumber, false},
        BadAmount{"TwoPointsInThePrice", 2, "1.2.3", "1.2.3", kNotNumber, false},
        BadAmount{"TwoPointsInTheQuantity", 1, "1..5", "1..5", kNotNumber, false},
        BadAmount{"LetterAfterTheTotal", 3, "12A", "12A", kNotNumber, false},
        BadAmount{"QuantityTooLarge", 1, "99999999999999999999", "99999999999999999999.00",
                  "对不起!您输入的数值超出了允许的范围(最大为 922337203685477.5807),请更正后重试!", true}),
    [](const ::testing::TestParamInfo<BadAmount> &info) { return std::string(info.param.name); });

TEST_F(EntryLineScenario, NextDocumentFollowsTheNumberPostedLast)
{
    {
        auto w = shown(0);
        typeInto(w->txtGoodInf[0], QStringLiteral("41"));
        tabOut(w->txtGoodInf[0]);
        EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("0000041"));
        typeCode(*w, QStringLiteral("A01"));
        typeInto(w->txtGoodInf[1], QStringLiteral("2"));
        QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
        ASSERT_FALSE(w->isVisible()) << ui.lastMessage().toStdString();
    }
    EXPECT_EQ(value(QStringLiteral("SELECT 入库单号 FROM 入库记录表")).toLongLong(), 41);
    // 41 + 1 = 42, although 1 to 40 were never used: the next number follows the last one posted
    // and fills no gaps.
    EXPECT_EQ(shown(0)->txtGoodInf[0]->text(), QStringLiteral("0000042"));
    // Other kinds keep their own numbers.
    EXPECT_EQ(shown(2)->txtGoodInf[0]->text(), QStringLiteral("0000001"));
}

TEST_F(EntryLineScenario, ModelRetypedAfterACodeTakesTheLineToTheGoodsOfThatModel)
{
    // Category, name and model name one goods only: a model typed over the one the code brought
    // makes the line that goods', code included, and the other goods is left alone.
    settings.ShieldMode = 0;
    // Differs from A01 in code and model alone, so changing M4 to M3 is enough to name A01.
    const long other = addGoods(QStringLiteral("B02"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M4"));
    auto w = shown(0);
    typeCode(*w, QStringLiteral("B02"));
    ASSERT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("M4"));
    w->cmbGoodInf[2]->setFocus();
    w->cmbGoodInf[2]->lineEdit()->selectAll();
    QTest::keyClicks(w->cmbGoodInf[2], QStringLiteral("M3"));
    QTest::keyClick(w->cmbGoodInf[2], Qt::Key_Tab);
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("A01"));
    // The price follows the goods as well: 2.50 is the stock-in price of A01, and 3 × 2.50 gives
    // the 7.50 below.
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("￥2.50"));
    typeInto(w->txtGoodInf[1], QStringLiteral("3"));
    tabOut(w->txtGoodInf[1]);
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥7.50"));
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
    EXPECT_FALSE(w->isVisible()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE ID=%1").arg(goods)), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 当前库存表 WHERE ID=%1").arg(other)), QStringLiteral("0"));
}

TEST_F(EntryLineScenario, DocumentNumberThatIsNoNumberPostsNothingAndKeepsTheLine)
{
    // An empty number, one without digits and one that starts with digits; the last would pass if
    // only the leading digits were read.
    for (const char *number : {"", "ABC", "12A"}) {
        SCOPED_TRACE(number);
        auto w = shown(0);
        w->txtGoodInf[0]->setFocus();
        w->txtGoodInf[0]->selectAll();
        // For the empty case keyClicks types nothing and would leave the proposed number in place,
        // so it is deleted first.
        QTest::keyClick(w->txtGoodInf[0], Qt::Key_Backspace);
        QTest::keyClicks(w->txtGoodInf[0], QString::fromUtf8(number));
        tabOut(w->txtGoodInf[0]);
        typeCode(*w, QStringLiteral("A01"));
        typeInto(w->txtGoodInf[1], QStringLiteral("1"));
        tabOut(w->txtGoodInf[1]);
        ui.clear();
        QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(count(QStringLiteral("入库记录表")), QStringLiteral("0"));
        EXPECT_EQ(count(QStringLiteral("当前库存表")), QStringLiteral("0"));
        EXPECT_EQ(w->txtGoodInf[0]->text(), QString::fromUtf8(number));
        EXPECT_EQ(w->txtGoodInf[1]->text(), QStringLiteral("1.00"));
        EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("A01"));
        EXPECT_EQ(w->lastBillCode(), QStringLiteral("0"));
    }
    // The three refusals used up no number, so the first document is still 1.
    EXPECT_EQ(shown(0)->txtGoodInf[0]->text(), QStringLiteral("0000001"));
}

} // namespace
} // namespace kv::test

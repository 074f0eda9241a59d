// Typing and confirming lines in the entry window: the goods chain from a typed code, the automatic
// total, 下一项 and 确定 posting through the engine, the checks before a posting, and goods that
// must be registered first.
#include "EntryLineFixture.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

namespace kv::test {
namespace {

// Each test opens an entry window with shown(mode), drives it by keys, direct field writes and
// button clicks, then checks the widgets, the messages gathered in ui and the rows read through
// value(). cmdCommand[1] posts the line and keeps the window open, cmdCommand[2] posts and closes,
// and cmdCommand[3] closes without posting. Answers are queued with ui.answer before the action
// that raises the question. The class adds nothing to EntryLineFixture; it names the suite and
// serves as base for the parameterised checks further down.
class EntryConfirm : public EntryLineFixture
{
};

TEST_F(EntryConfirm, StockInLineTypedWithKeysIsPostedByNextAndOk)
{
    auto w = shown(0);
    // The number is proposed with leading zeros, yet the queries below find the posted rows under
    // the plain value 1.
    EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("0000001"));

    // Typed in lower case on purpose: the lookup has to match regardless of case, and the box has
    // to show the code as A01.
    typeCode(*w, QStringLiteral("a01"));
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("A01"));
    EXPECT_EQ(w->cmbGoodInf[0]->currentText(), QStringLiteral("五金"));
    EXPECT_EQ(w->cmbGoodInf[1]->currentText(), QStringLiteral("螺丝"));
    EXPECT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("M3"));
    EXPECT_EQ(w->cmbGoodInf[3]->currentText(), QStringLiteral("A区"));
    EXPECT_EQ(w->cmbGoodInf[4]->currentText(), QStringLiteral("个"));
    EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(w->cmbGoodInf[6]->currentText(), QStringLiteral("甲厂"));
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("￥2.50"));

    // Only the quantity is typed; the total follows from the price the lookup brought: 4 × 2.50 =
    // 10.00.
    typeInto(w->txtGoodInf[1], QStringLiteral("4"));
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥10.00"));
    EXPECT_EQ(w->stbTipInf->currentMessage(), QStringLiteral("提示: 输入数量.最大值请勿超过2,147,483,647."));

    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    // All values of the row sit in one condition, so a single wrong one gives a count of 0, and a
    // line posted twice gives 2.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 入库单号=1 AND 数量=4 AND 单价=2.5 AND 总额=10 AND 货位='A区'")),
              QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT 数量 FROM 当前库存表 WHERE 货位='A区'")).toDouble(), 4.0);
    EXPECT_EQ(w->lastBillCode(), QStringLiteral("0000001"));

    // The window stays open for the next line of the same document.
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->numberLocked());
    EXPECT_FALSE(w->NewRegStart);
    // Quantity, price, total and code go with the goods, as do combos 0 to 4. Handler and party,
    // combos 5 and 6, belong to the whole document and must survive for the next line.
    for (int box : {1, 2, 3, 4})
        EXPECT_TRUE(w->txtGoodInf[box]->text().isEmpty()) << box;
    for (int combo : {0, 1, 2, 3, 4})
        EXPECT_TRUE(w->cmbGoodInf[combo]->currentText().isEmpty()) << combo;
    EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(w->cmbGoodInf[6]->currentText(), QStringLiteral("甲厂"));
    // The focus returns to the number box with the cursor behind the last digit. The number is
    // unchanged, so the next line joins document 1 instead of starting a new one.
    EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[0]);
    EXPECT_EQ(w->txtGoodInf[0]->cursorPosition(), w->txtGoodInf[0]->text().size());
    EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("0000001"));

    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("2"));
    // The second line adds to the first: two rows under number 1, and a stock of 4 + 2 = 6 in A区.
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 入库单号=1")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("SELECT 数量 FROM 当前库存表 WHERE 货位='A区'")).toDouble(), 6.0);
}

TEST_F(EntryConfirm, CancelClosesWithoutLookupOrPosting)
{
    auto w = shown(0);
    w->txtGoodInf[4]->setFocus();
    // The focus is still in the code box when Cancel is pressed, so the click is the first thing
    // that could start a lookup of NEW9. An unknown code in stock-in raises a question, which is
    // why the empty message list proves that no lookup ran.
    QTest::keyClicks(w->txtGoodInf[4], QStringLiteral("NEW9"));
    QTest::mouseClick(w->cmdCommand[3], Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->txtGoodInf[4]->text().isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("0"));
}

TEST_F(EntryConfirm, ClosedByItsTitleBarWithANewCodeTypedNothingIsLookedUpOrPosted)
{
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("4"));
    w->txtGoodInf[4]->setFocus();
    // Selecting everything first makes the keys replace A01; otherwise the box would hold both
    // codes run together.
    w->txtGoodInf[4]->selectAll();
    QTest::keyClicks(w->txtGoodInf[4], QStringLiteral("NEW9"));
    ui.clear();
    w->close();
    // Lets work that closing may have queued run before the checks, so that a late lookup or
    // message cannot go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("0"));
    // The count stays at the one goods that was there before, so NEW9 was not registered either.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), QStringLiteral("1"));
}

TEST_F(EntryConfirm, EscapePressesCancel)
{
    auto w = shown(0);
    w->txtGoodInf[1]->setFocus();
    // The key goes to the quantity box, not to the button, so the window itself has to turn Escape
    // into a cancel.
    QTest::keyClick(w->txtGoodInf[1], Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("0"));
}

// A quick double click on a posting button: the second press is already waiting while the first one
// posts the line. The line is posted once; the second press finds the command at work and does nothing.
TEST_F(EntryConfirm, APressWaitingWhileTheLineIsPostedPostsNothingMore)
{
    // Counts the lines expected so far. Both rounds write to the same account set, so the checks
    // run on totals: one row and a quantity of 4 after the first button, two rows and 8 after the
    // second.
    int lines = 0;
    for (int button : {1, 2}) {
        SCOPED_TRACE(button);
        auto w = shown(0);
        typeCode(*w, QStringLiteral("A01"));
        typeInto(w->txtGoodInf[1], QStringLiteral("4"));
        ui.clear();
        QPushButton *post = w->cmdCommand[button];
        const QPointF middle = QRectF(post->rect()).center();
        const QPointF global = post->mapToGlobal(middle);
        // These events only wait in the queue, which owns and deletes them. They are delivered
        // when something runs the event loop: the posting started by the direct click below, or
        // processEvents after it at the latest. The press carries the left button as held, the
        // release carries none, as Qt reports a real click.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(post, new QMouseEvent(type, middle, global, Qt::LeftButton,
                                                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                              Qt::NoModifier));
        QTest::mouseClick(post, Qt::LeftButton);
        QCoreApplication::processEvents();

        ++lines;
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QString::number(lines));
        EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 入库记录表")).toDouble(), 4.0 * lines);
        // A second press that was taken as a new command would meet the emptied line of the first
        // button and complain about missing fields, so silence matters here as much as the row
        // count.
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(w->isVisible(), button == 1);
    }
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表 WHERE 货位='A区'")).toDouble(), 8.0);
}

// Fills a whole stock-in line by program, then spoils one field.
struct Refusal
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    int combo;          // combo to empty, or -1
    int box;            // box to set, or -1
    // UTF-8 text for the box; it is not read when box is -1.
    const char *text;
    // Queued in this order before the click, one for each question the case expects.
    std::vector<MsgAnswer> answers;
    // The exact texts in the order they appear. The number is compared too, so an empty list
    // demands that no message comes.
    std::vector<const char *> messages;
    bool posted;
    const char *focus;  // objectName of the field that holds the focus afterwards, or ""
};

// Adds the parameter to the EntryConfirm set-up. Each Refusal runs as a test of its own with a
// fresh account set, so a line posted by one case cannot disturb the row count of another.
class EntryCheckInputs : public EntryConfirm, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(EntryCheckInputs, RefusesOrAsksWithTheExactMessage)
{
    const Refusal &c = GetParam();
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("4"));
    // The field is spoiled after the lookup and the automatic total have filled the line, so it is
    // the only thing wrong when the button is clicked.
    if (c.combo >= 0)
        w->cmbGoodInf[c.combo]->setEditText(QString());
    if (c.box >= 0)
        w->txtGoodInf[c.box]->setText(QString::fromUtf8(c.text));
    // Drops what filling the line may have reported, so that message 0 is the first one raised by
    // the click.
    ui.clear();
    for (MsgAnswer a : c.answers)
        ui.answer(a);
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);

    // Has to stop the test on a mismatch, because the loop below reads ui.messages at every
    // expected index.
    ASSERT_EQ(ui.messages.size(), qsizetype(c.messages.size()));
    for (size_t i = 0; i < c.messages.size(); ++i)
        EXPECT_EQ(ui.messages.at(qsizetype(i)).text, QString::fromUtf8(c.messages[i]));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), c.posted ? QStringLiteral("1") : QStringLiteral("0"));
    // An empty string means that the case makes no claim about the focus. Otherwise the assertion
    // guards the pointer before its name is read.
    if (*c.focus) {
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
    }
}

// Every case starts from A01 with quantity 4 and price 2.50. An empty field or a text that is no
// number is refused outright; a zero is asked about and refused on No, with the focus back in its
// box. The last case is the counterpart: 1,200 is a valid number, so it posts without a message.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryCheckInputs,
    ::testing::Values(
        Refusal{"EmptyCombo", 3, -1, "", {}, {"请完整填写信息.所有待填写区域不能为空."}, false, "cmbGoodInf_3"},
        Refusal{"EmptyQuantity", -1, 1, "", {}, {"请完整填写信息.所有待填写区域不能为空."}, false, "txtGoodInf_1"},
        Refusal{"NotANumber", -1, 1, "abc", {},
                {"对不起!您输入的某项信息不合法(无法转换成数字),请更正后重试!"}, false, ""},
        Refusal{"ZeroPriceNo", -1, 2, "0", {MsgAnswer::No}, {"[0]转换值为零,确认无误吗?"}, false, "txtGoodInf_2"},
        Refusal{"ZeroQuantityNo", -1, 1, "0", {MsgAnswer::No}, {"对不起!您确定数量为零吗?"}, false, "txtGoodInf_1"},
        Refusal{"GroupSeparatorsReadAsMeant", -1, 1, "1,200", {}, {}, true, ""}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

TEST_F(EntryConfirm, ZeroQuantityAnsweredYesPostsAZeroTotalWithoutASecondQuestion)
{
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("0"));
    // The total is zero as well, 0 × 2.50, so without special care it would raise the general zero
    // question right after the one about the quantity.
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥0.00"));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
    // One question only; what the engine makes of a zero quantity is its own affair.
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("对不起!您确定数量为零吗?"));
    // All messages are searched, not just the second, because the engine may add its own after the
    // question.
    for (const auto &m : ui.messages)
        EXPECT_FALSE(m.text.contains(QStringLiteral("转换值为零"))) << m.text.toStdString();
}

TEST_F(EntryConfirm, AZeroStockInIsRefusedWithItsReasonOnlyWhereNoStockIsHeld)
{
    // A01 holds no stock anywhere: there is no quantity to spread the value over.
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("0"));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    // The Yes settles the question about the zero quantity; the second message is the refusal that
    // follows it. The assertion protects the access to index 1.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages.at(1).text, QStringLiteral("对不起!该货品目前没有任何库存,入库数量不能为零!"));
    EXPECT_EQ(ui.messages.at(1).icon, MsgIcon::Information);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("0"));
    EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[1]);

    // With stock at another position the zero line is posted.
    addStock(goods, QStringLiteral("B区"), 3);
    // The refused line is still in the window, so the same click can be repeated without typing.
    // The stock of 3 lies in B区 while the line goes to A区, which shows that the stock of the goods
    // counts, not that of the line's location.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 数量=0")), QStringLiteral("1"));
}

TEST_F(EntryConfirm, GroupSeparatorsInTheQuantityPostTheWholeNumber)
{
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    w->txtGoodInf[1]->setText(QStringLiteral("1,200"));
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
    // Reading only up to the comma would post a quantity of 1 and a total of 2.50. The whole
    // number gives 1200 × 2.50 = 3000.
    EXPECT_EQ(value(QStringLiteral("SELECT 数量 FROM 入库记录表")).toDouble(), 1200.0);
    EXPECT_EQ(value(QStringLiteral("SELECT 总额 FROM 入库记录表")).toDouble(), 3000.0);
}

TEST_F(EntryConfirm, UnregisteredGoodsOpensTheRegistrationWindowAndPostsAfterIt)
{
    auto w = shown(0);
    // The code box stays empty, so the goods can be told only by category, name and model, and no
    // goods 垫圈 W8 exists yet.
    w->cmbGoodInf[0]->setEditText(QStringLiteral("五金"));
    w->cmbGoodInf[1]->setEditText(QStringLiteral("垫圈"));
    w->cmbGoodInf[2]->setEditText(QStringLiteral("W8"));
    w->cmbGoodInf[3]->setEditText(QStringLiteral("B区"));
    w->cmbGoodInf[4]->setEditText(QStringLiteral("只"));
    w->cmbGoodInf[5]->setEditText(QStringLiteral("张三"));
    w->cmbGoodInf[6]->setEditText(QStringLiteral("甲厂"));
    w->txtGoodInf[1]->setText(QStringLiteral("5"));
    w->txtGoodInf[2]->setText(QStringLiteral("1"));

    QString nestedCaption, nestedQuantity, nestedName;
    bool nestedRegistering = false;
    // Must be set up before the click, because the registration window opens and closes while that
    // click is still being handled. The callback copies what it sees into locals, and the checks
    // follow once the click has returned.
    whenNestedShows(w.get(), [&](frmInOut &nested) {
        nestedCaption = nested.windowTitle();
        nestedQuantity = nested.txtGoodInf[1]->text();
        nestedName = nested.cmbGoodInf[1]->currentText();
        nestedRegistering = nested.NewRegStart;
        // The code is the one thing the outer line could not supply.
        nested.txtGoodInf[4]->setText(QStringLiteral("W08"));
        nested.cmdCommand_Click(2);
    });
    ui.answer(MsgAnswer::Yes);   // register the goods
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);

    EXPECT_EQ(nestedCaption, QStringLiteral("货品登记"));
    EXPECT_EQ(nestedQuantity, QStringLiteral("0"));
    EXPECT_EQ(nestedName, QStringLiteral("垫圈"));
    EXPECT_TRUE(nestedRegistering);
    // The fixture has one posting state, and the registration must leave it in stock-in mode, or
    // the waiting line would be posted as something else.
    EXPECT_EQ(posting.EntryMode, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码='W08' AND 名称='垫圈'")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 数量=5")), QStringLiteral("1"));
    EXPECT_FALSE(w->isVisible());
}

// The goods registered on the way holds no stock yet: its stock value is nothing, whatever the line
// came to, and the line that follows brings its quantity, value and average price.
TEST_F(EntryConfirm, GoodsRegisteredFromALineTakesItsStockValueFromThePostedLineAlone)
{
    auto w = shown(0);
    const QStringList texts{"五金", "垫圈", "W8", "B区", "只", "张三", "甲厂"};
    // The list follows the combo order: category, name, model, location, unit, handler, party.
    for (int i = 0; i < texts.size(); ++i)
        w->cmbGoodInf[i]->setEditText(texts.at(i));
    typeInto(w->txtGoodInf[1], QStringLiteral("5"));
    typeInto(w->txtGoodInf[2], QStringLiteral("2"));
    // Stops here if the line has no value of its own, since a total of zero in the registration
    // window would then prove nothing.
    ASSERT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥10.00"));

    QString nestedQuantity, nestedTotal;
    whenNestedShows(w.get(), [&](frmInOut &nested) {
        nestedQuantity = nested.txtGoodInf[1]->text();
        nestedTotal = nested.txtGoodInf[3]->text();
        typeInto(nested.txtGoodInf[4], QStringLiteral("W08"));
        QTest::mouseClick(nested.cmdCommand[2], Qt::LeftButton);
    });
    ui.answer(MsgAnswer::Yes);   // register the goods
    ui.answer(MsgAnswer::Yes);   // with no stock
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);

    EXPECT_EQ(nestedShown, 1);
    EXPECT_EQ(nestedQuantity, QStringLiteral("0"));
    EXPECT_EQ(nestedTotal, QStringLiteral("￥0.00"));
    EXPECT_EQ(value(QStringLiteral("SELECT 总额 FROM 入库记录表")).toDouble(), 10.0);
    // Had the registration taken over the line's total, the value would come to 10 + 10 = 20. With
    // only the line counted it is 10, and the average price is 10 / 5 = 2.
    EXPECT_EQ(value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='W08'")).toDouble(), 10.0);
    EXPECT_EQ(value(QStringLiteral("SELECT 平均单价 FROM 货品信息表 WHERE 货品编码='W08'")).toDouble(), 2.0);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(EntryConfirm, UnknownCodeInStockOutEmptiesTheGoodsFields)
{
    addEmployee(QStringLiteral("李四"), QStringLiteral("OTrans"));
    auto w = shown(1);
    // Handler and quantity are filled in beforehand so that the checks below show them being
    // emptied, not merely never filled.
    w->cmbGoodInf[5]->setEditText(QStringLiteral("李四"));
    w->txtGoodInf[1]->setText(QStringLiteral("3"));
    typeCode(*w, QStringLiteral("ZZ9"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!您指定的货品编码不存在!"));
    for (int combo : {0, 1, 2, 3, 4, 5, 6})
        EXPECT_TRUE(w->cmbGoodInf[combo]->currentText().isEmpty()) << combo;
    for (int box : {1, 2, 3, 4})
        EXPECT_TRUE(w->txtGoodInf[box]->text().isEmpty()) << box;
    EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("0000001"));
    EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[4]);
}

TEST_F(EntryConfirm, UnknownCodeInStockInAsksToRegisterAndNoReturnsToTheCode)
{
    auto w = shown(0);
    // Queued before typing, because the question comes up within typeCode.
    ui.answer(MsgAnswer::No);
    typeCode(*w, QStringLiteral("ZZ9"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!无指定编码的货品,您要登记一种新货品吗?"));
    // Runs the event loop for a moment so that a focus change put off until after the question has
    // taken effect.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[4]);
    // The rejected code is selected as a whole, so the next key typed replaces it.
    EXPECT_EQ(w->txtGoodInf[4]->selectedText(), QStringLiteral("ZZ9"));
}

TEST_F(EntryConfirm, StockQueryShowsTheQuantityAtEachLocation)
{
    data().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, 'A区', 12.5), (?, 'B区', 3)"),
                {qlonglong(goods), qlonglong(goods)});
    auto w = shown(6);
    typeCode(*w, QStringLiteral("A01"));
    EXPECT_EQ(w->cmbGoodInf[3]->currentText(), QStringLiteral("A区"));
    // Compares the amount read from the front of the text, so the check does not hang on how the
    // quantity is formatted.
    EXPECT_EQ(Currency::fromLeadingNumber(w->txtGoodInf[1]->text()), Currency::fromDouble(12.5))
        << w->txtGoodInf[1]->text().toStdString();

    // Another location of the same goods asks again; the stock is never changed by a query.
    w->cmbGoodInf[3]->setEditText(QStringLiteral("B区"));
    // Changing the text by program moves no focus, so the handler for leaving the combo is called
    // directly.
    w->cmbGoodInf_LostFocus(3);
    EXPECT_EQ(Currency::fromLeadingNumber(w->txtGoodInf[1]->text()), Currency::fromInt(3))
        << w->txtGoodInf[1]->text().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表")), QStringLiteral("15.5"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("0"));
}

TEST_F(EntryConfirm, UserFieldsGoIntoTheRecordRowAndMarkedOnesBackIntoTheGoods)
{
    data().addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("颜色"), 10));
    data().addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("批号"), 10));
    data().addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("颜色"), 10));
    // Definitions are separated by semicolons and their parts by commas. The last part decides
    // about saving back: 1 for 颜色, 0 for 批号. It is set before the window opens, which builds its
    // extra boxes from it.
    settings.ActionEXDefs[0] = QStringLiteral("颜色,,1;批号,,0");
    auto w = shown(0);
    // User fields take the boxes from 5 on in the order of their definitions, so 颜色 is box 5 and
    // 批号 box 6. Without box 6 the lines below would have nothing to write to.
    ASSERT_TRUE(w->txtGoodInf.contains(6));

    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("2"));
    w->txtGoodInf[5]->setText(QStringLiteral("红"));
    typeInto(w->txtGoodInf[6], QStringLiteral("B7"));
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    // Joining with || yields NULL as soon as one side is NULL, so a field that was not stored
    // fails the comparison as well.
    EXPECT_EQ(value(QStringLiteral("SELECT 颜色 || '/' || 批号 FROM 入库记录表 WHERE 数量=2")), QStringLiteral("红/B7"));
    // Only the field marked for saving back reaches the goods record.
    EXPECT_EQ(value(QStringLiteral("SELECT 颜色 FROM 货品信息表 WHERE 货品编码='A01'")), QStringLiteral("红"));
}

// A picture of a stock-in line typed and filled by the goods chain, for a look before the work is
// closed. Written to the folder named by KV_ENTRY_SCREENSHOTS when it is set.
TEST_F(EntryConfirm, ScreenshotOfAFilledLine)
{
    auto w = shown(0);
    w->setWindowTitle(QStringLiteral("入库登记"));
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("4"));
    QCoreApplication::processEvents();
    // The window is drawn into a pixmap on every run, so the test checks that much even when no
    // folder is named.
    const QPixmap picture = w->grab();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("KV_ENTRY_SCREENSHOTS");
    if (!folder.isEmpty())
        picture.save(QDir(folder).filePath(QStringLiteral("entry-filled-line.png")));
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// Numbers that may carry letters: a line added to an older document under its number leaves the
// stored last number, so the next window still proposes the number after the newest document.
TEST_F(EntryConfirm, LetterNumberOfAnOlderDocumentLeavesTheLastNumber)
{
    settings.AlphaNo = true;
    // The number column has to become text before the rows below can hold numbers such as RK0001.
    numbersAsTexts(QStringLiteral("入库记录表"), QStringLiteral("入库单号"));
    for (const char *number : {"RK0001", "RK0002"})
        data().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                   "SELECT ID, ?, 1, 1, 1, '2027-12-30 09:00:00', 'A区', 1, 1, 0 FROM 货品信息表 WHERE 货品编码='A01'"),
                    {QString::fromUtf8(number)});
    // The two documents are inserted by SQL, past the posting that would otherwise keep the last
    // number, so it is stored by hand.
    setSetting(QStringLiteral("LastCode0"), QStringLiteral("RK0002"));
    struct Case
    {
        const char *typed;
        const char *last;   // the stored last number afterwards
    };
    // The order matters, since both rounds share the account set. A line added to rk0001, typed in
    // lower case, leaves RK0002 in place; RK0009 lies beyond it and becomes the new last number.
    for (const Case &c : {Case{"rk0001", "RK0002"}, Case{"RK0009", "RK0009"}}) {
        SCOPED_TRACE(c.typed);
        auto w = shown(0);
        w->txtGoodInf[0]->setFocus();
        w->txtGoodInf[0]->selectAll();
        QTest::keyClicks(w->txtGoodInf[0], QString::fromUtf8(c.typed));
        typeCode(*w, QStringLiteral("A01"));
        typeInto(w->txtGoodInf[1], QStringLiteral("2"));
        QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='LastCode0'")).toStdString(), c.last);
    }
    // The two prepared rows have quantity 1, so only the lines posted through the window are
    // counted.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 数量=2")), QStringLiteral("2"));
}

} // namespace
} // namespace kv::test

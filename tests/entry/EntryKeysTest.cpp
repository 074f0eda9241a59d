// Keys and value boxes of the entry window: Enter and the arrows step through the fields, typing
// aids of the combos, "。" in number fields, the automatic total, the document-number lookup with
// its header lock, and the reference buttons.
#include "EntryFixture.h"

#include "platform/FieldDef.h"

#include "entry/ui/EntryKeyNavigate.h"
#include "platform/ui/InputMethod.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QMenu>
#include <QStatusBar>
#include <QTest>

namespace kv::test {
namespace {

// Base of the window tests. Focus and key handling depend on the window being the active one, so
// tests get theirs from shown(), or repeat its steps when they need callbacks of their own in the
// context.
class EntryKeys : public EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        // With ShieldMode 0 the goods code is open: a double click on it brings up the picker,
        // which it does not under 1.
        settings.ShieldMode = 0;
    }
    std::unique_ptr<frmInOut> shown(int mode)
    {
        auto w = open(mode);
        w->show();
        w->activateWindow();
        // A fatal ASSERT can only stand in a function returning void, so this one reports and goes
        // on. If the window did not become active, the focus checks of the calling test fail after
        // it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
};

TEST_F(EntryKeys, EnterAndArrowsStepThroughTheFields)
{
    auto w = shown(0);
    QLineEdit *quantity = w->txtGoodInf[1];
    quantity->setFocus();
    QTest::keyClicks(quantity, QStringLiteral("  12  "));
    QTest::keyClick(quantity, Qt::Key_Return);
    // Enter moves on to the unit, and the quantity left behind is trimmed and formatted: "  12  "
    // becomes 12 and then 12.00.
    EXPECT_EQ(quantity->text(), QStringLiteral("12.00"));
    EXPECT_EQ(QApplication::focusWidget(), w->cmbGoodInf[4]);

    // Left at the start of the unit goes back to the quantity; inside a text it moves the caret.
    QTest::keyClick(w->cmbGoodInf[4], Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), quantity);
    // In "12.00" the caret at 2 has room on its left, so the key takes it to 1 and the focus
    // stays. Further down the caret stands at 5, the end of the text, and Right leaves the box.
    quantity->setCursorPosition(2);
    QTest::keyClick(quantity, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), quantity);
    EXPECT_EQ(quantity->cursorPosition(), 1);
    quantity->setCursorPosition(int(quantity->text().size()));
    QTest::keyClick(quantity, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), w->cmbGoodInf[4]);

    // Enter in an empty field beeps and stays.
    w->txtGoodInf[2]->setFocus();
    // Spaces alone count as empty: the text is trimmed before it is judged, so the box ends up
    // with no text at all.
    w->txtGoodInf[2]->setText(QStringLiteral("   "));
    ui.beeps = 0;
    QTest::keyClick(w->txtGoodInf[2], Qt::Key_Return);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(w->txtGoodInf[2]->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[2]);

    // A combo is trimmed and left the same way.
    QComboBox *handler = w->cmbGoodInf[5];
    handler->setFocus();
    handler->setEditText(QStringLiteral("  AB  "));
    QTest::keyClick(handler, Qt::Key_Return);
    EXPECT_EQ(handler->currentText(), QStringLiteral("AB"));
    EXPECT_NE(QApplication::focusWidget(), handler);
}

// The arrows leave a field only from its very edge with nothing selected: a selection that reaches
// the start or the end keeps them inside, where they drop the selection.
TEST_F(EntryKeys, ArrowsWithASelectionStayInTheField)
{
    auto w = shown(0);
    QLineEdit *quantity = w->txtGoodInf[1];
    quantity->setFocus();
    QTest::keyClicks(quantity, QStringLiteral("12"));
    // Shift+Home selects from the caret at 2 back to 0. The caret is then at the left edge, where
    // Left would leave the box if the caret position alone decided.
    QTest::keyClick(quantity, Qt::Key_Home, Qt::ShiftModifier);
    ASSERT_EQ(quantity->cursorPosition(), 0);
    ASSERT_TRUE(quantity->hasSelectedText());
    QTest::keyClick(quantity, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), quantity);
    EXPECT_FALSE(quantity->hasSelectedText());

    // selectAll puts the caret behind the last character, the same trap at the right edge. The
    // first Right only drops the selection; the second finds the caret at 2 with nothing selected
    // and moves on to the unit.
    quantity->selectAll();
    ASSERT_EQ(quantity->cursorPosition(), 2);
    QTest::keyClick(quantity, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), quantity);
    EXPECT_FALSE(quantity->hasSelectedText());
    QTest::keyClick(quantity, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), w->cmbGoodInf[4]);
}

TEST_F(EntryKeys, WithoutAutoJumpKeysActOnlyInsideTheField)
{
    settings.AutoJump = false;
    auto w = shown(0);
    w->txtGoodInf[1]->setFocus();
    QTest::keyClicks(w->txtGoodInf[1], QStringLiteral("5"));
    // The box is filled, so with AutoJump on this Enter would have moved the focus to the unit.
    QTest::keyClick(w->txtGoodInf[1], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[1]);
}

TEST_F(EntryKeys, NumberFieldsTakeTheIdeographicFullStopAsDecimalPoint)
{
    auto w = shown(0);
    QLineEdit *price = w->txtGoodInf[2];
    price->setFocus();
    QTest::keyClicks(price, QStringLiteral("2"));
    // The event carries key 0 and only its text, so the replacement has to go by the character and
    // not by a key code.
    QKeyEvent fullStop(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("。"));
    QApplication::sendEvent(price, &fullStop);
    QTest::keyClicks(price, QStringLiteral("5"));
    EXPECT_EQ(price->text(), QStringLiteral("2.5"));

    // The same full stop composed by an input method.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("。7"));
    QApplication::sendEvent(price, &composed);
    // Only the character is exchanged; the box does not judge whether the text is still a number.
    // "2.5" followed by "。7" therefore keeps both points.
    EXPECT_EQ(price->text(), QStringLiteral("2.5.7"));
}

TEST_F(EntryKeys, AutomaticTotalFollowsQuantityAndPrice)
{
    auto w = shown(0);
    w->txtGoodInf[1]->setText(QStringLiteral("3"));
    w->txtGoodInf[2]->setText(QStringLiteral("2.5"));
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥7.50"));
    // A quantity that is no number counts as 0 here, so the total becomes 0 times 2.5 and not the
    // last valid 7.50.
    w->txtGoodInf[1]->setText(QStringLiteral("abc"));
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥0.00"));
    // A total typed by hand outlives the emptying of the quantity, because an empty box starts no
    // calculation. The next quantity does: 4 times 2.5 replaces the 99 with ￥10.00.
    w->txtGoodInf[3]->setText(QStringLiteral("99"));
    w->txtGoodInf[1]->clear();
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("99"));
    w->txtGoodInf[1]->setText(QStringLiteral("4"));
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥10.00"));
    // Unlike the quantity "abc", a price of 自动 stops the calculation: neither the price itself nor
    // the new quantity 5 touches the total, which stays at 4 times 2.5.
    w->txtGoodInf[2]->setText(QStringLiteral("自动"));
    w->txtGoodInf[1]->setText(QStringLiteral("5"));
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥10.00"));
}

TEST_F(EntryKeys, WithoutAutoFormatTheTotalIsThePlainProduct)
{
    settings.AutoFormat = false;
    auto w = shown(0);
    // The group separator and the currency sign are read as part of the amounts, giving 1200 times
    // 0.125. Without AutoFormat the 150 appears with neither sign nor decimals.
    w->txtGoodInf[1]->setText(QStringLiteral("1,200"));
    w->txtGoodInf[2]->setText(QStringLiteral("￥0.125"));
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("150"));
}

TEST_F(EntryKeys, LeavingABoxTrimsAndFormatsItByItsPattern)
{
    struct Case { int box; const char *typed; const char *shown; };
    const Case cases[] = {
        {0, " 12 ", "0000012"},   // a document number padded to seven digits
        {0, "X9", "X9"},          // a text that is no number stays as written
        {1, "3", "3.00"},         // QuantityFormat
        {1, "1,200", "1200.00"},
        {2, "2.5", "￥2.50"},     // Currency
        {3, " abc ", "abc"},
    };
    auto w = shown(0);
    // The focus rests in a combo so that no box is left for real while the loop runs; each text is
    // formatted by the direct call of the handler and by nothing else.
    w->cmbGoodInf[5]->setFocus();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        w->txtGoodInf[c.box]->setText(QString::fromUtf8(c.typed));
        w->txtGoodInf_LostFocus(c.box);
        EXPECT_EQ(w->txtGoodInf[c.box]->text(), QString::fromUtf8(c.shown));
    }

    // The setting is read when a box is left, not when the window opens, so it takes effect on the
    // window already shown. Trimming remains, while the padding to 0000012 is gone.
    settings.AutoFormat = false;
    w->txtGoodInf[0]->setText(QStringLiteral(" 12 "));
    w->txtGoodInf_LostFocus(0);
    EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("12"));
}

TEST_F(EntryKeys, LeavingABoxForTheCancelOrBrowseButtonLeavesItAsItIs)
{
    auto w = shown(0);
    QLineEdit *number = w->txtGoodInf[0];
    for (QPushButton *button : {w->cmdCommand[3], w->cmdTrack}) {
        SCOPED_TRACE(button->objectName().toStdString());
        number->setFocus();
        // The text is set after the box got the focus, so moving to the button is the one event
        // that could change it. On other ways out " 12 " would become 0000012.
        number->setText(QStringLiteral(" 12 "));
        button->setFocus();
        EXPECT_EQ(number->text(), QStringLiteral(" 12 "));
    }
}

TEST_F(EntryKeys, TransferTypingChangesNothingElse)
{
    auto w = shown(2);
    w->txtGoodInf[3]->setText(QStringLiteral("1"));
    w->txtGoodInf[1]->setText(QStringLiteral("3"));
    w->txtGoodInf[2]->setText(QStringLiteral("2"));
    // In mode 0 the quantity 3 and the price 2 would have written ￥6.00 here. A transfer, mode 2,
    // calculates no total, so box 3 keeps what was put in it.
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("1"));
}

TEST_F(EntryKeys, ComboCapitalsAndCompletesFromItsList)
{
    auto w = shown(0);
    QComboBox *model = w->cmbGoodInf[2];
    // A disabled widget cannot take the focus, so the combo is enabled by hand before anything is
    // typed into it.
    model->setEnabled(true);
    model->addItem(QStringLiteral("ABCD"));
    // Adding the first item to an empty combo makes it the current one. Its text has to go before
    // typing, or ABCD would be there without any completion.
    model->setCurrentIndex(-1);
    model->setEditText(QString());
    model->setFocus();
    // The letter is capitalised and then completed to ABCD. The added part, BCD, stays selected,
    // so the next key overwrites it: "b" turns the text into AB, which completes again with CD
    // selected.
    QTest::keyClicks(model, QStringLiteral("a"));
    EXPECT_EQ(model->currentText(), QStringLiteral("ABCD"));
    EXPECT_EQ(model->lineEdit()->selectedText(), QStringLiteral("BCD"));
    QTest::keyClicks(model, QStringLiteral("b"));
    EXPECT_EQ(model->currentText(), QStringLiteral("ABCD"));
    EXPECT_EQ(model->lineEdit()->selectedText(), QStringLiteral("CD"));
    // Backspace removes the selected CD and must not complete at once, or the proposed ending
    // could never be got rid of and AB could not be entered.
    QTest::keyClick(model, Qt::Key_Backspace);
    EXPECT_EQ(model->currentText(), QStringLiteral("AB"));
    // Without a selection Backspace removes a character, and the shorter text completes again.
    QTest::keyClick(model, Qt::Key_Backspace);
    EXPECT_EQ(model->currentText(), QStringLiteral("ABCD"));
    EXPECT_EQ(model->lineEdit()->selectedText(), QStringLiteral("BCD"));
    // F2 completes without a further keystroke.
    model->lineEdit()->setText(QStringLiteral("AB"));
    QTest::keyClick(model, Qt::Key_F2);
    EXPECT_EQ(model->currentText(), QStringLiteral("ABCD"));
}

TEST_F(EntryKeys, InputMethodFollowsTheField)
{
    auto w = shown(2);
    w->cmbGoodInf[1]->setEnabled(true);
    w->cmbGoodInf[2]->setEnabled(true);
    w->cmbGoodInf[1]->setFocus();
    // 1 means that the field takes composed Chinese text and 0 that it is kept to Latin input. The
    // name is the field with 1 here; model, destination and quantity have 0.
    EXPECT_EQ(InputMethodState(w->cmbGoodInf[1]), 1);
    w->cmbGoodInf[2]->setFocus();
    EXPECT_EQ(InputMethodState(w->cmbGoodInf[2]), 0);
    w->cmbGoodInf[6]->setFocus();
    EXPECT_EQ(InputMethodState(w->cmbGoodInf[6]), 0);   // the destination location of a transfer
    // The tip in the status bar follows the focus too; it is the tooltip of the focused field
    // behind a fixed prefix.
    EXPECT_EQ(w->stbTipInf->currentMessage(), QStringLiteral("提示: ") + w->cmbGoodInf[6]->toolTip());
    w->txtGoodInf[1]->setFocus();
    EXPECT_EQ(InputMethodState(w->txtGoodInf[1]), 0);
}

TEST_F(EntryKeys, TheInputMethodIsToldWhichFieldsTakeChinese)
{
    // What the system's input method (ibus, fcitx) asks of the field that has the focus: whether it
    // takes composed text (asked with a query event, which decides whether keys go to the input
    // method at all), and which kind of text it wants (asked of the field's query method).
    const auto asked = [](Qt::InputMethodQuery q) {
        if (q != Qt::ImEnabled)
            return QInputMethod::queryFocusObject(q, QVariant());
        QInputMethodQueryEvent event(q);
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &event);
        return event.value(q);
    };
    auto w = shown(0);
    w->cmbGoodInf[1]->setEnabled(true);
    w->cmbGoodInf[2]->setEnabled(true);
    struct Case
    {
        QWidget *field;
        bool chinese;
    };
    const Case cases[] = {
        {w->cmbGoodInf[1], true},    // 名称
        {w->cmbGoodInf[2], false},   // 型号
        {w->txtGoodInf[4], false},   // the goods code
        {w->txtGoodInf[1], false},   // the quantity
        {w->cmbGoodInf[1], true},    // and back on
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString());
        c.field->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // The three answers have to agree: a Chinese field is enabled and gives no Latin hints,
        // any other is disabled and gives both. The last case goes back to the name, so switching
        // off one field must not stick to the next.
        EXPECT_EQ(asked(Qt::ImEnabled).toBool(), c.chinese);
        const auto hints = Qt::InputMethodHints(asked(Qt::ImHints).toInt());
        EXPECT_EQ(hints.testFlag(Qt::ImhLatinOnly), !c.chinese);
        EXPECT_EQ(hints.testFlag(Qt::ImhPreferLatin), !c.chinese);
    }
    // A box switched off stays off when it becomes read-only and editable again (a line edit resets
    // its own input-method attribute then).
    w->txtGoodInf[4]->setFocus(Qt::TabFocusReason);
    w->txtGoodInf[4]->setReadOnly(true);
    w->txtGoodInf[4]->setReadOnly(false);
    EXPECT_FALSE(asked(Qt::ImEnabled).toBool());
    // With the input method off the keys still have to reach the box. Only the end of the text is
    // compared, which allows for a text already in it.
    QTest::keyClicks(w->txtGoodInf[4], QStringLiteral("A002"));
    EXPECT_TRUE(w->txtGoodInf[4]->text().endsWith(QStringLiteral("A002")));
}

// Stores one stock-in document, number 7, with the handler 张三 and the supplier 甲厂. Entering an
// existing number means joining that document, so the window takes over its handler and party and
// locks both; the tests vary how the number is written and when the lock must go.
class EntryNumberLock : public EntryKeys
{
protected:
    void SetUp() override
    {
        EntryKeys::SetUp();
        // The settings have to be in the account set before LoadAccountSettings reads them.
        // ShieldMode is set once more after the call, as loading may replace the value given by
        // the base class.
        setSetting(QStringLiteral("OperShield"), QStringLiteral("-1"));
        setSetting(QStringLiteral("Confirm"), QStringLiteral("0"));
        ASSERT_EQ(LoadAccountSettings(data(), ui, settings), 0);
        settings.ShieldMode = 0;
        addEmployee(QStringLiteral("张三"), QStringLiteral("ITrans"));
        addPartner(QStringLiteral("甲厂"), QStringLiteral("Supplier"));
        // This query and the one for the employee have no condition, so they rely on a single
        // partner and a single employee being stored.
        const qlonglong partner = data().scalar(QStringLiteral("SELECT Cus_ID FROM 客户信息表")).toLongLong();
        const long goods = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M3"));
        const qlonglong employee = data().scalar(QStringLiteral("SELECT Emp_ID FROM 雇员信息表")).toLongLong();
        data().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID) "
                                   "VALUES (?, 7, 1, 1, 1, '2026-01-01 00:00:00', 'A区', ?, ?)"),
                    {qlonglong(goods), employee, partner});
    }
};

TEST_F(EntryNumberLock, ExistingNumberLocksTheHandlerAndALetterNumberClearsTheLock)
{
    ASSERT_TRUE(settings.OperShield);
    auto w = shown(0);
    QLineEdit *number = w->txtGoodInf[0];
    number->setFocus();
    number->selectAll();
    // The spaces are trimmed and the zeros do not matter: the text is read as the number 7, which
    // finds the stored document, and is shown padded to seven digits.
    QTest::keyClicks(number, QStringLiteral(" 007 "));
    QTest::keyClick(number, Qt::Key_Tab);
    EXPECT_EQ(number->text(), QStringLiteral("0000007"));
    EXPECT_TRUE(w->numberLocked());
    EXPECT_FALSE(w->cmbGoodInf[5]->isEnabled());
    EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("张三"));
    EXPECT_FALSE(w->cmbGoodInf[6]->isEnabled());
    EXPECT_EQ(w->cmbGoodInf[6]->currentText(), QStringLiteral("甲厂"));

    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("X9"));
    QTest::keyClick(number, Qt::Key_Tab);
    // Numbers are plain numbers here, so X9 can name no document. The lock of the previous number
    // is released, and no message is shown for it.
    EXPECT_FALSE(w->numberLocked());
    EXPECT_TRUE(w->cmbGoodInf[5]->isEnabled());
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Numbers that may carry letters are texts, and the number box pads digits to its eight places as
// the user leaves it: the document a line joins is the one of the number the box then shows, and so
// is the one whose handler and party are locked.
TEST_F(EntryNumberLock, UnderLetterNumbersTheNumberShownIsTheOneLookedUp)
{
    // The column has to hold texts before the eight-digit value is written. As texts "7" and
    // "00000007" differ, so a lookup with what was typed, before the padding, would find nothing.
    numbersAsTexts(QStringLiteral("入库记录表"), QStringLiteral("入库单号"));
    data().exec(QStringLiteral("UPDATE 入库记录表 SET 入库单号 = '00000007'"));
    settings.AlphaNo = true;
    ASSERT_TRUE(settings.AutoFormat);

    auto w = shown(0);
    QLineEdit *number = w->txtGoodInf[0];
    // The three spellings have one, eight and seven digits. Each is padded to 00000007 and so
    // joins the same document.
    for (const QString &typed : {QStringLiteral("7"), QStringLiteral("00000007"), QStringLiteral("0000007")}) {
        SCOPED_TRACE(typed.toStdString());
        number->setFocus();
        number->selectAll();
        QTest::keyClicks(number, typed);
        QTest::keyClick(number, Qt::Key_Tab);
        EXPECT_EQ(number->text(), QStringLiteral("00000007"));
        EXPECT_TRUE(w->numberLocked());
        EXPECT_FALSE(w->cmbGoodInf[5]->isEnabled());
        EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("张三"));
        EXPECT_EQ(w->cmbGoodInf[6]->currentText(), QStringLiteral("甲厂"));
        number->setFocus();
        number->selectAll();
        // RK1 is not padded and names no document. It clears the lock at the end of each round, so
        // the next spelling has to set the lock anew.
        QTest::keyClicks(number, QStringLiteral("RK1"));
        QTest::keyClick(number, Qt::Key_Tab);
        EXPECT_EQ(number->text(), QStringLiteral("RK1"));
        EXPECT_FALSE(w->numberLocked());
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// The proposal keeps the form of the last number, seven digits as the conversion of plain numbers
// writes them: passing through the box does not pad it to the box's eight places, which would start
// numbering afresh in another width.
TEST_F(EntryNumberLock, UnderLetterNumbersTheProposalStaysAsProposed)
{
    numbersAsTexts(QStringLiteral("入库记录表"), QStringLiteral("入库单号"));
    // The last number has to be stored before the window opens, since the proposal is made from
    // it: 0000123 gives 0000124, in the same seven places.
    setSetting(QStringLiteral("LastCode0"), QStringLiteral("0000123"));
    settings.AlphaNo = true;
    ASSERT_TRUE(settings.AutoFormat);

    auto w = shown(0);
    QLineEdit *number = w->txtGoodInf[0];
    EXPECT_EQ(number->text(), QStringLiteral("0000124"));
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Tab);
    EXPECT_EQ(number->text(), QStringLiteral("0000124"));
    EXPECT_FALSE(w->numberLocked());

    number->setFocus();
    number->selectAll();
    // The exemption covers the untouched proposal, not the box: a number the user types into it is
    // padded to eight places, 125 to 00000125.
    QTest::keyClicks(number, QStringLiteral("125"));
    QTest::keyClick(number, Qt::Key_Tab);
    EXPECT_EQ(number->text(), QStringLiteral("00000125"));
}

TEST_F(EntryNumberLock, EmptyNumberOrAModificationLocksNothing)
{
    data().exec(QStringLiteral("UPDATE 入库记录表 SET 入库单号 = 1200"));
    auto w = shown(0);
    QLineEdit *number = w->txtGoodInf[0];
    auto leaveWith = [&](const QString &text) {
        number->setFocus();
        number->selectAll();
        // Typing an empty text would send no key and leave the old number selected in the box.
        // Delete removes the selection, which is how the box really becomes empty.
        if (text.isEmpty())
            QTest::keyClick(number, Qt::Key_Delete);
        else
            QTest::keyClicks(number, text);
        QTest::keyClick(number, Qt::Key_Tab);
    };
    // Group separators do not count in a number.
    leaveWith(QStringLiteral("1,200"));
    EXPECT_TRUE(w->numberLocked());
    EXPECT_FALSE(w->cmbGoodInf[6]->isEnabled());
    leaveWith(QString());
    // Without a number there is no document to join, so emptying the box releases the handler and
    // the party together.
    EXPECT_FALSE(w->numberLocked());
    EXPECT_TRUE(w->cmbGoodInf[5]->isEnabled());
    EXPECT_TRUE(w->cmbGoodInf[6]->isEnabled());

    leaveWith(QStringLiteral("1200"));
    // The lock must be held at this point, or its absence after the next number would prove
    // nothing. 01200 still means document 1200; what releases the lock is ModifyMode, which is
    // read as the box is left.
    ASSERT_TRUE(w->numberLocked());
    posting.ModifyMode = 1;
    leaveWith(QStringLiteral("01200"));
    EXPECT_FALSE(w->numberLocked());
    EXPECT_TRUE(w->cmbGoodInf[5]->isEnabled());
    EXPECT_TRUE(w->cmbGoodInf[6]->isEnabled());
}

TEST_F(EntryNumberLock, TransferLocksTheHandlerButNotTheDestination)
{
    const qlonglong employee = data().scalar(QStringLiteral("SELECT Emp_ID FROM 雇员信息表")).toLongLong();
    const qlonglong goods = data().scalar(QStringLiteral("SELECT ID FROM 货品信息表")).toLongLong();
    data().exec(QStringLiteral("INSERT INTO 调拨记录表 (ID, 调拨单号, 数量, 时间, 当前货位, 目的货位, 经办人ID) "
                               "VALUES (?, 8, 1, '2026-01-01 00:00:00', 'A区', 'B区', ?)"),
                {goods, employee});
    // CustShield has to be on, so that the open combo 6 is due to the transfer and not to a
    // setting that locks no party at all.
    ASSERT_TRUE(settings.CustShield);
    auto w = shown(2);
    // Stored document 8 goes to B区. The C区 entered here must survive the lookup: combo 6 holds a
    // party in a stock-in but the destination in a transfer, and lines of one transfer may differ
    // in it.
    w->cmbGoodInf[6]->setEditText(QStringLiteral("C区"));
    QLineEdit *number = w->txtGoodInf[0];
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("8"));
    QTest::keyClick(number, Qt::Key_Tab);
    EXPECT_TRUE(w->numberLocked());
    EXPECT_FALSE(w->cmbGoodInf[5]->isEnabled());
    EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("张三"));
    EXPECT_TRUE(w->cmbGoodInf[6]->isEnabled());
    EXPECT_EQ(w->cmbGoodInf[6]->currentText(), QStringLiteral("C区"));
}

TEST_F(EntryKeys, ShortageGetsTheLeadingNumberAndF4HonoursTheReferenceRight)
{
    QString shortGoods;
    Currency shortQuantity;
    int refers = 0;
    auto w = open(0);
    EntryContext ctx = context();
    posting.EntryMode = 0;
    // The callbacks are put into the context before the window is built from it. They only note
    // their arguments, so the test can see what a click passes on.
    ctx.showShortage = [&](const QString &g, Currency q) { shortGoods = g; shortQuantity = q; };
    ctx.showRefers = [&](const QString &, const QString &) { ++refers; };
    frmInOut window(ctx);
    window.Load();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.txtGoodInf[4]->setText(QStringLiteral("A01"));
    struct Case { const char *quantity; qint64 units; };
    // Units are ten-thousandths, so 12.5 is 125000. Reading stops at the first character that does
    // not continue the number: "1,200" gives 1 and "7kg" gives 7, while an empty box gives 0. The
    // automatic total, in contrast, reads 1,200 as twelve hundred.
    const Case cases[] = {{"12.5", 125000}, {"1,200", 10000}, {"", 0}, {"7kg", 70000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity);
        window.txtGoodInf[1]->setText(QString::fromUtf8(c.quantity));
        window.mnuShort_Click();
        EXPECT_EQ(shortGoods, QStringLiteral("A01"));
        EXPECT_EQ(shortQuantity.units(), c.units);
    }

    // The disabled button stands for a user without the reference right. The key must not open the
    // menu, and the menu handler, called directly, has to test the right itself, so the callback
    // is not reached.
    window.cmdRefers->setEnabled(false);
    window.txtGoodInf[4]->setFocus();
    QTest::keyClick(window.txtGoodInf[4], Qt::Key_F4);
    EXPECT_FALSE(window.mnuReference->isVisible());
    window.mnuStock_Click();
    EXPECT_EQ(refers, 0);
}

TEST_F(EntryKeys, F4PopsUpTheReferenceMenuAndStockReferenceNamesGoodsAndParty)
{
    QString goods, party;
    addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M3"));
    EntryContext ctx = context();
    posting.EntryMode = 0;
    ctx.showRefers = [&](const QString &g, const QString &p) { goods = g; party = p; };
    frmInOut window(ctx);
    window.Load();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(window.cmdRefers->isEnabled());
    window.txtGoodInf[4]->setFocus();
    window.txtGoodInf[4]->setText(QStringLiteral("A01"));
    QTest::keyClick(window.txtGoodInf[4], Qt::Key_F4);
    // The menu is popped up without waiting for a choice, so the key call returns and the menu can
    // be looked at while open.
    EXPECT_TRUE(window.mnuReference->isVisible());
    // An open menu takes the keys and may take the activation, so it is closed and the window made
    // active again before focus is checked.
    window.mnuReference->hide();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(window.mnuStock->isEnabled());
    EXPECT_TRUE(window.mnuShort->isEnabled());

    window.cmbGoodInf[6]->setEditText(QStringLiteral("甲厂"));
    // The focus is moved away from the code first; otherwise its return there after the click
    // could not be seen.
    window.cmbGoodInf[5]->setFocus();
    window.mnuStock_Click();
    EXPECT_EQ(goods, QStringLiteral("A01"));
    EXPECT_EQ(party, QStringLiteral("甲厂"));
    EXPECT_EQ(QApplication::focusWidget(), window.txtGoodInf[4]);
}

TEST_F(EntryKeys, BrowseButtonEntersThePickedCodeAndLooksItUp)
{
    addGoods(QStringLiteral("B02"), QStringLiteral("工具"), QStringLiteral("扳手"), QStringLiteral("S1"));
    EntryContext ctx = context();
    posting.EntryMode = 1;
    QString searched;
    // The picker is replaced by a callback that receives the text typed so far, already
    // capitalised to B0, and answers with the chosen code at once.
    ctx.trackGoods = [&](const QString &s) { searched = s; return QStringLiteral("B02"); };
    frmInOut window(ctx);
    window.Load();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.txtGoodInf[4]->setFocus();
    QTest::keyClicks(window.txtGoodInf[4], QStringLiteral("b0"));
    QTest::keyClick(window.txtGoodInf[4], Qt::Key_F3);
    EXPECT_EQ(searched, QStringLiteral("B0"));
    EXPECT_EQ(window.txtGoodInf[4]->text(), QStringLiteral("B02"));
    EXPECT_EQ(window.cmbGoodInf[1]->currentText(), QStringLiteral("扳手"));
    EXPECT_EQ(QApplication::focusWidget(), window.txtGoodInf[4]);
    // The half-typed code was never looked up.
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    // The same code picked again is looked up again.
    window.cmbGoodInf[1]->setEditText(QString());
    QTest::keyClick(window.txtGoodInf[4], Qt::Key_F3);
    EXPECT_EQ(searched, QStringLiteral("B02"));
    EXPECT_EQ(window.cmbGoodInf[1]->currentText(), QStringLiteral("扳手"));
}

// A picker closed without a choice leaves the half-typed code unlooked-up, with the focus in it; the
// code is looked up when the user leaves it.
TEST_F(EntryKeys, PickerClosedWithoutAChoiceLooksTheCodeUpOnlyWhenItIsLeft)
{
    EntryContext ctx = context();
    posting.EntryMode = 1;
    QString searched;
    // An empty answer is how the picker says that it was closed without a choice.
    ctx.trackGoods = [&](const QString &s) { searched = s; return QString(); };
    frmInOut window(ctx);
    window.Load();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit *code = window.txtGoodInf[4];
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("b0"));
    QTest::keyClick(code, Qt::Key_F3);
    // The wait lets postponed work run, so a lookup that came late would still leave its message
    // before the checks below.
    QTest::qWait(20);
    EXPECT_EQ(searched, QStringLiteral("B0"));
    EXPECT_EQ(code->text(), QStringLiteral("B0"));
    EXPECT_EQ(QApplication::focusWidget(), code);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    QTest::keyClick(code, Qt::Key_Tab);
    QTest::qWait(20);
    // Leaving the box brings exactly one lookup. No goods has the code B0, so it ends in one
    // message.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!您指定的货品编码不存在!"));
}

// Upper case is a typing aid: a code pasted in small letters stays as pasted, and the account set
// finds its goods by it all the same, as it compares codes without regard to letter case.
TEST_F(EntryKeys, PastedCodeKeepsItsLettersAndStillNamesItsGoods)
{
    // With AutoCapital off, small letters would stay in any case and the test would show nothing
    // about pasting.
    ASSERT_TRUE(settings.AutoCapital);
    addStock(addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M3")),
             QStringLiteral("A区"), 5);
    auto w = shown(1);
    QLineEdit *code = w->txtGoodInf[4];
    code->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("a01"));
    QTest::keyClick(code, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(code->text(), QStringLiteral("a01"));
    // Enter leads to the lookup of the code as it stands, "a01", which fills in the name of the
    // goods stored as A01.
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(w->cmbGoodInf[1]->currentText(), QStringLiteral("螺丝"));
}

TEST_F(EntryKeys, FocusLeavingTheBrowseButtonForAFieldReturnsToTheCode)
{
    auto w = shown(0);
    QLineEdit *code = w->txtGoodInf[4];
    code->setFocus();
    w->cmdTrack->setFocus(Qt::TabFocusReason);
    // The field gets the focus at first and the code gets it back afterwards, so the check waits
    // for that instead of comparing at once. The remembered focus and the status tip have to
    // follow to the code as well.
    w->cmbGoodInf[1]->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == code; }));
    EXPECT_EQ(w->focusHwnd(), code);
    EXPECT_EQ(w->stbTipInf->currentMessage(), QStringLiteral("提示: ") + code->toolTip());

    // To another button the focus goes on.
    w->cmdTrack->setFocus(Qt::TabFocusReason);
    w->cmdRefers->setFocus(Qt::TabFocusReason);
    // A return to the code would come through the event loop. Running it first keeps the check
    // from passing merely because it came too early.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w->cmdRefers);
}

TEST_F(EntryKeys, DoubleClickOnTheCodeOpensThePickerOnlyWhenTheCodeIsOpen)
{
    int picked = 0;
    EntryContext ctx = context();
    ctx.trackGoods = [&](const QString &) { ++picked; return QString(); };
    // Each round builds its own window under the changed ShieldMode: 0 lets the double click
    // through to the picker, 1 does not. The picker answers with nothing, so A0 stays in both
    // rounds.
    for (int shield : {0, 1}) {
        SCOPED_TRACE(shield);
        settings.ShieldMode = shield;
        posting.EntryMode = 0;
        picked = 0;
        frmInOut window(ctx);
        window.Load();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.txtGoodInf[4]->setText(QStringLiteral("A0"));
        QTest::mouseDClick(window.txtGoodInf[4], Qt::LeftButton);
        EXPECT_EQ(picked, shield == 0 ? 1 : 0);
        EXPECT_EQ(window.txtGoodInf[4]->text(), QStringLiteral("A0"));
    }
}

TEST_F(EntryKeys, CommandButtonsShowTheirTipsOnFocus)
{
    auto w = shown(0);
    const QString tips[] = {QStringLiteral("点击本按钮,完成当前登记,继续下一项."),
                            QStringLiteral("点击本按钮,完成当前登记并退出."),
                            QStringLiteral("点击本按钮,取消本次登记并退出.")};
    for (int i = 1; i <= 3; ++i) {
        w->cmdCommand[i]->setFocus(Qt::TabFocusReason);
        // The buttons count from 1 and the tips from 0, hence the shift by one.
        EXPECT_EQ(w->stbTipInf->currentMessage(), QStringLiteral("提示: ") + tips[i - 1]);
    }
}

// A script engine whose one procedure, "KeyDown", notes what it got and may change the key.
class KeyDownScript : public ActionScript
{
public:
    struct Seen
    {
        QObject *box = nullptr;
        int keyCode = -1;
        int shift = -1;
    };
    explicit KeyDownScript(QList<Seen> &seen, std::function<void(int &keyCode)> body)
        : m_seen(seen), m_body(std::move(body)) {}

    void importScripts(const QString &) override {}
    void useDatabaseFunctions(Database &, UserService &) override {}
    void addControl(const QString &, QObject *, const QString &) override {}
    bool ExistScript(const QString &name) const override { return name.compare(QLatin1String("KeyDown"), Qt::CaseInsensitive) == 0; }
    // The arguments are the box, the key code and the shift state. The code is noted before the
    // body runs, so the list keeps what was pressed; the changed code goes back through args[1],
    // where 0 cancels the key.
    long Excute(const QString &name, QVariantList &args) override
    {
        if (name != QLatin1String("KeyDown") || args.size() != 3)
            return 0;
        m_seen << Seen{args[0].value<QObject *>(), args[1].toInt(), args[2].toInt()};
        int keyCode = args[1].toInt();
        m_body(keyCode);
        args[1] = keyCode;
        return 0;
    }
    QString parameterValue(const QString &) const override
    {
        throw ScriptError(ScriptError::NotFound, QStringLiteral("无效的过程调用或参数"));
    }

private:
    // A reference to the list of the test, which therefore has to outlive each engine made from
    // it.
    QList<Seen> &m_seen;
    std::function<void(int &)> m_body;
};

TEST_F(EntryKeys, KeyDownScriptSeesTheOldKeyCodesAndMayCancelTheKey)
{
    QList<KeyDownScript::Seen> seen;
    // The script swallows X and turns Enter into no key.
    scripts = ScriptHost([&] {
        return std::make_unique<KeyDownScript>(seen, [](int &keyCode) {
            if (keyCode == 88 || keyCode == 13)
                keyCode = 0;
        });
    });
    settings.OperMode = 2;
    auto w = shown(0);
    QLineEdit *quantity = w->txtGoodInf[1];
    quantity->setFocus();
    // Drops whatever was noted while the window opened, so that the list starts with the first key
    // typed below.
    seen.clear();
    QTest::keyClicks(quantity, QStringLiteral("1x2"));
    EXPECT_EQ(quantity->text(), QStringLiteral("12"));
    // The modifiers are keys of their own; a letter capitalised for the box runs the script once.
    QTest::keyClick(quantity, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(quantity, Qt::Key_Return);
    // The script turned 13 into 0, so Enter does not move on although the box is filled.
    EXPECT_EQ(QApplication::focusWidget(), quantity);
    QTest::keyClick(quantity, Qt::Key_Period);
    QTest::keyClick(quantity, Qt::Key_Delete);
    QTest::keyClick(quantity, Qt::Key_Left);
    QTest::mouseDClick(quantity, Qt::LeftButton);

    struct Expected { int keyCode; int shift; };
    // The typed 1, x and 2 are 49, 88 and 50. Shift then arrives as 16 with state 1, Ctrl as 17
    // with state 3, and A as 65 with 3. Enter, period, Delete and Left follow, and the double
    // click comes last as 114, the code of F3, since it opens the picker as that key does.
    const Expected expected[] = {{49, 0}, {88, 0}, {50, 0}, {16, 1}, {17, 3}, {65, 3}, {13, 0}, {190, 0}, {46, 0}, {37, 0}, {114, 0}};
    ASSERT_EQ(seen.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].box, quantity);
        EXPECT_EQ(seen[i].keyCode, expected[i].keyCode);
        EXPECT_EQ(seen[i].shift, expected[i].shift);
    }
}

TEST(EntryScriptKeys, QtKeysAndTheOldKeyCodesTranslateBothWays)
{
    struct Case { int qt; int code; };
    const Case cases[] = {{Qt::Key_Return, 13}, {Qt::Key_Backspace, 8},  {Qt::Key_Left, 37},   {Qt::Key_Right, 39},
                          {Qt::Key_Delete, 46}, {Qt::Key_F3, 114},       {Qt::Key_F4, 115},    {Qt::Key_A, 65},
                          {Qt::Key_5, 53},      {Qt::Key_Period, 190},   {Qt::Key_Space, 32},  {Qt::Key_Escape, 27}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ScriptKeyCode(c.qt), c.code);
        EXPECT_EQ(QtKeyFromScript(c.code), c.qt);
    }
    // Shifted characters are their key's code.
    EXPECT_EQ(ScriptKeyCode(Qt::Key_Percent), 53);
    // This direction loses the shift: > becomes 190 and % becomes 53, while 190 and 53 translate
    // back to the period and the 5.
    EXPECT_EQ(ScriptKeyCode(Qt::Key_Greater), 190);
    // Shift counts 1, Ctrl 2 and Alt 4, added up, so Shift with Alt is 5. The keypad flag is no
    // such key and adds nothing.
    EXPECT_EQ(ScriptShiftState(Qt::ShiftModifier | Qt::AltModifier), 5);
    EXPECT_EQ(ScriptShiftState(Qt::KeypadModifier), 0);
}

} // namespace
} // namespace kv::test

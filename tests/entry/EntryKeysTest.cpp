// Keys and value boxes of the entry window: Enter and the arrows step through the fields, typing
// aids of the combos, "。" in number fields, the automatic total, the document-number lookup with
// its header lock, and the reference buttons.
#include "EntryFixture.h"

#include "entry/ui/EntryKeyNavigate.h"
#include "platform/ui/InputMethod.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QStatusBar>
#include <QTest>

namespace kv::test {
namespace {

class EntryKeys : public EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        settings.ShieldMode = 0;
    }
    std::unique_ptr<frmInOut> shown(int mode)
    {
        auto w = open(mode);
        w->show();
        w->activateWindow();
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
    EXPECT_EQ(quantity->text(), QStringLiteral("12.00"));
    EXPECT_EQ(QApplication::focusWidget(), w->cmbGoodInf[4]);

    // Left at the start of the unit goes back to the quantity; inside a text it moves the caret.
    QTest::keyClick(w->cmbGoodInf[4], Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), quantity);
    quantity->setCursorPosition(2);
    QTest::keyClick(quantity, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), quantity);
    EXPECT_EQ(quantity->cursorPosition(), 1);
    quantity->setCursorPosition(int(quantity->text().size()));
    QTest::keyClick(quantity, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), w->cmbGoodInf[4]);

    // Enter in an empty field beeps and stays.
    w->txtGoodInf[2]->setFocus();
    w->txtGoodInf[2]->setText(QStringLiteral("   "));
    ui.beeps = 0;
    QTest::keyClick(w->txtGoodInf[2], Qt::Key_Return);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(w->txtGoodInf[2]->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[2]);
}

TEST_F(EntryKeys, WithoutAutoJumpKeysActOnlyInsideTheField)
{
    settings.AutoJump = false;
    auto w = shown(0);
    w->txtGoodInf[1]->setFocus();
    QTest::keyClicks(w->txtGoodInf[1], QStringLiteral("5"));
    QTest::keyClick(w->txtGoodInf[1], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[1]);
}

TEST_F(EntryKeys, NumberFieldsTakeTheIdeographicFullStopAsDecimalPoint)
{
    auto w = shown(0);
    QLineEdit *price = w->txtGoodInf[2];
    price->setFocus();
    QTest::keyClicks(price, QStringLiteral("2"));
    QKeyEvent fullStop(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("。"));
    QApplication::sendEvent(price, &fullStop);
    QTest::keyClicks(price, QStringLiteral("5"));
    EXPECT_EQ(price->text(), QStringLiteral("2.5"));

    // The same full stop composed by an input method.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("。7"));
    QApplication::sendEvent(price, &composed);
    EXPECT_EQ(price->text(), QStringLiteral("2.5.7"));
}

TEST_F(EntryKeys, AutomaticTotalFollowsQuantityAndPrice)
{
    auto w = shown(0);
    w->txtGoodInf[1]->setText(QStringLiteral("3"));
    w->txtGoodInf[2]->setText(QStringLiteral("2.5"));
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥7.50"));
    w->txtGoodInf[1]->setText(QStringLiteral("abc"));
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥0.00"));
    w->txtGoodInf[3]->setText(QStringLiteral("99"));
    w->txtGoodInf[1]->clear();
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("99"));
}

TEST_F(EntryKeys, TransferTypingChangesNothingElse)
{
    auto w = shown(2);
    w->txtGoodInf[3]->setText(QStringLiteral("1"));
    w->txtGoodInf[1]->setText(QStringLiteral("3"));
    w->txtGoodInf[2]->setText(QStringLiteral("2"));
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("1"));
}

TEST_F(EntryKeys, ComboCapitalsAndCompletesFromItsList)
{
    auto w = shown(0);
    QComboBox *model = w->cmbGoodInf[2];
    model->setEnabled(true);
    model->addItem(QStringLiteral("ABCD"));
    model->setCurrentIndex(-1);
    model->setEditText(QString());
    model->setFocus();
    QTest::keyClicks(model, QStringLiteral("a"));
    EXPECT_EQ(model->currentText(), QStringLiteral("ABCD"));
    EXPECT_EQ(model->lineEdit()->selectedText(), QStringLiteral("BCD"));
    QTest::keyClicks(model, QStringLiteral("b"));
    EXPECT_EQ(model->currentText(), QStringLiteral("ABCD"));
    EXPECT_EQ(model->lineEdit()->selectedText(), QStringLiteral("CD"));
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
    EXPECT_EQ(InputMethodState(w->cmbGoodInf[1]), 1);
    w->cmbGoodInf[2]->setFocus();
    EXPECT_EQ(InputMethodState(w->cmbGoodInf[2]), 0);
    w->cmbGoodInf[6]->setFocus();
    EXPECT_EQ(InputMethodState(w->cmbGoodInf[6]), 0);   // the destination location of a transfer
    EXPECT_EQ(w->stbTipInf->currentMessage(), QStringLiteral("提示: ") + w->cmbGoodInf[6]->toolTip());
    w->txtGoodInf[1]->setFocus();
    EXPECT_EQ(InputMethodState(w->txtGoodInf[1]), 0);
}

class EntryNumberLock : public EntryKeys
{
protected:
    void SetUp() override
    {
        EntryKeys::SetUp();
        setSetting(QStringLiteral("OperShield"), QStringLiteral("-1"));
        setSetting(QStringLiteral("Confirm"), QStringLiteral("0"));
        ASSERT_EQ(LoadAccountSettings(data(), ui, settings), 0);
        settings.ShieldMode = 0;
        addEmployee(QStringLiteral("张三"), QStringLiteral("ITrans"));
        addPartner(QStringLiteral("甲厂"), QStringLiteral("Supplier"));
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
    QTest::keyClicks(number, QStringLiteral(" 007 "));
    QTest::keyClick(number, Qt::Key_Tab);
    EXPECT_EQ(number->text(), QStringLiteral("0000007"));
    EXPECT_TRUE(w->numberLocked());
    EXPECT_FALSE(w->cmbGoodInf[5]->isEnabled());
    EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("张三"));

    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("X9"));
    QTest::keyClick(number, Qt::Key_Tab);
    EXPECT_FALSE(w->numberLocked());
    EXPECT_TRUE(w->cmbGoodInf[5]->isEnabled());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(EntryKeys, ShortageGetsTheQuantityAsWrittenAndF4HonoursTheReferenceRight)
{
    QString shortGoods;
    Currency shortQuantity;
    int refers = 0;
    auto w = open(0);
    EntryContext ctx = context();
    posting.EntryMode = 0;
    ctx.showShortage = [&](const QString &g, Currency q) { shortGoods = g; shortQuantity = q; };
    ctx.showRefers = [&](const QString &, const QString &) { ++refers; };
    frmInOut window(ctx);
    window.Load();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.txtGoodInf[4]->setText(QStringLiteral("A01"));
    window.txtGoodInf[1]->setText(QStringLiteral("1,200"));
    window.mnuShort_Click();
    EXPECT_EQ(shortGoods, QStringLiteral("A01"));
    EXPECT_EQ(shortQuantity, Currency::fromInt(1200));

    window.cmdRefers->setEnabled(false);
    window.txtGoodInf[4]->setFocus();
    QTest::keyClick(window.txtGoodInf[4], Qt::Key_F4);
    EXPECT_FALSE(window.mnuReference->isVisible());
    window.mnuStock_Click();
    EXPECT_EQ(refers, 0);
}

TEST_F(EntryKeys, BrowseButtonEntersThePickedCodeAndLooksItUp)
{
    addGoods(QStringLiteral("B02"), QStringLiteral("工具"), QStringLiteral("扳手"), QStringLiteral("S1"));
    EntryContext ctx = context();
    posting.EntryMode = 1;
    QString searched;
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
}

} // namespace
} // namespace kv::test

// A line typed as a user types it: Chinese names through the input method, Enter from field to
// field, partners typed over what a goods brought, amounts with many decimals, negative and empty
// numbers, and the lists a new partner joins.
#include "EntryLineFixture.h"

#include "entry/EntryNumbers.h"
#include "support/ui/ShownText.h"
#include "support/ui/Typing.h"

#include <QApplication>

namespace kv::test {
namespace {

class EntryTyping : public EntryLineFixture
{
protected:
    void SetUp() override
    {
        EntryLineFixture::SetUp();
        settings.ShieldMode = 0;
        // A second goods bought from the same supplier by another handler.
        addEmployee(QStringLiteral("李四"), QStringLiteral("ITrans"));
        nut = addGoods(QStringLiteral("A02"), QStringLiteral("五金"), QStringLiteral("螺母"), QStringLiteral("M8"));
        other = long(data().scalar(QStringLiteral("SELECT Emp_ID FROM 雇员信息表 WHERE 姓名='李四'")).toLongLong());
        data().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价=1.25, ITrans_ID=?, Sup_ID=? WHERE ID=?"),
                    {qlonglong(other), qlonglong(supplier), qlonglong(nut)});
    }

    // Enters a combo, types text over what it held (Chinese through the input method) and leaves it
    // with Enter.
    static void typeCombo(QComboBox *combo, const QString &text)
    {
        combo->setFocus();
        combo->lineEdit()->selectAll();
        typeText(combo, text);
        QTest::keyClick(combo, Qt::Key_Return);
    }

    long nut = 0, other = 0;
};

// The goods a code names brings its last handler and supplier, also when the user typed another
// handler or a new supplier over those an earlier goods of the line brought.
TEST_F(EntryTyping, GoodsBringsItsLastPartnersOverTypedOnes)
{
    settings.OperShield = false;
    settings.CustShield = false;
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    ASSERT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("张三"));
    ASSERT_EQ(w->cmbGoodInf[6]->currentText(), QStringLiteral("甲厂"));

    typeCombo(w->cmbGoodInf[5], QStringLiteral("王五"));
    typeCombo(w->cmbGoodInf[6], QStringLiteral("丙厂"));
    ASSERT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("王五"));
    ASSERT_EQ(w->cmbGoodInf[6]->currentText(), QStringLiteral("丙厂"));

    typeInto(w->txtGoodInf[4], QStringLiteral("A02"));
    QTest::keyClick(w->txtGoodInf[4], Qt::Key_Return);
    ASSERT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("M8"));
    EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("李四"));
    EXPECT_EQ(w->cmbGoodInf[6]->currentText(), QStringLiteral("甲厂"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// A whole line typed with Enter from field to field: the code fills the goods, amounts with many
// decimals are shown and posted as their formats round them, and the total follows what is shown.
TEST_F(EntryTyping, EnterCarriesALineWithManyDecimalsToThePostingButton)
{
    auto w = shown(0);
    QLineEdit *number = w->txtGoodInf[0];
    const QString proposed = number->text();
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w->txtGoodInf[4]);
    QTest::keyClicks(w->txtGoodInf[4], QStringLiteral("a01"));
    QTest::keyClick(w->txtGoodInf[4], Qt::Key_Return);
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("A01"));
    // Category, name, model and location came with the code: Enter passes over them.
    for (int combo : {0, 1, 2, 3}) {
        ASSERT_EQ(QApplication::focusWidget(), w->cmbGoodInf[combo]) << combo;
        EXPECT_FALSE(w->cmbGoodInf[combo]->currentText().isEmpty()) << combo;
        QTest::keyClick(w->cmbGoodInf[combo], Qt::Key_Return);
    }
    QLineEdit *quantity = w->txtGoodInf[1];
    ASSERT_EQ(QApplication::focusWidget(), quantity);
    QTest::keyClicks(quantity, QStringLiteral("1.23456"));
    QTest::keyClick(quantity, Qt::Key_Return);
    EXPECT_EQ(quantity->text(), QStringLiteral("1.23"));
    ASSERT_EQ(QApplication::focusWidget(), w->cmbGoodInf[4]);
    QTest::keyClick(w->cmbGoodInf[4], Qt::Key_Return);
    QLineEdit *price = w->txtGoodInf[2];
    ASSERT_EQ(QApplication::focusWidget(), price);
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("2.345678"));
    QTest::keyClick(price, Qt::Key_Return);
    EXPECT_EQ(price->text(), QStringLiteral("￥2.35"));
    ASSERT_EQ(QApplication::focusWidget(), w->txtGoodInf[3]);
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥2.89"));
    QTest::keyClick(w->txtGoodInf[3], Qt::Key_Return);
    for (int combo : {5, 6}) {
        ASSERT_EQ(QApplication::focusWidget(), w->cmbGoodInf[combo]) << combo;
        QTest::keyClick(w->cmbGoodInf[combo], Qt::Key_Return);
    }
    ASSERT_EQ(QApplication::focusWidget(), w->cmdCommand[1]);
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    QSqlQuery q = data().exec(QStringLiteral("SELECT 入库单号, 数量, 单价, 总额, 货位 FROM 入库记录表"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), proposed.toLongLong());
    EXPECT_EQ(Currency::fromVariant(q.value(1)), *Currency::parse(u"1.23"));
    EXPECT_EQ(Currency::fromVariant(q.value(2)), *Currency::parse(u"2.35"));
    EXPECT_EQ(Currency::fromVariant(q.value(3)), *Currency::parse(u"2.89"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("A区"));
    EXPECT_FALSE(q.next());
    // The next line starts at the number, which stays.
    EXPECT_EQ(QApplication::focusWidget(), number);
    EXPECT_EQ(number->text(), proposed);
}

// Enter on the posting button the Enter chain ends on presses it, as a click does: the line is posted
// and the next begins at the number.
TEST_F(EntryTyping, EnterOnTheFocusedPostingButtonPostsTheLine)
{
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("4"));
    QTest::keyClick(w->txtGoodInf[1], Qt::Key_Return);
    w->cmdCommand[1]->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w->cmdCommand[1]);
    QTest::keyClick(w->cmdCommand[1], Qt::Key_Return);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT 数量 FROM 入库记录表")).toInt(), 4);
    EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[0]);
}

// Negative amounts are typed, shown in the currency notation and posted with their sign.
TEST_F(EntryTyping, NegativeQuantityGivesANegativeTotalAndPostsIt)
{
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("-3"));
    QTest::keyClick(w->txtGoodInf[1], Qt::Key_Return);
    EXPECT_EQ(w->txtGoodInf[1]->text(), QStringLiteral("-3.00"));
    ASSERT_EQ(ReadEntryAmount(w->txtGoodInf[3]->text()), std::optional<Currency>(*Currency::parse(u"-7.5")))
        << w->txtGoodInf[3]->text().toStdString();
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    QSqlQuery q = data().exec(QStringLiteral("SELECT 数量, 单价, 总额 FROM 入库记录表"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(Currency::fromVariant(q.value(0)), Currency::fromInt(-3));
    EXPECT_EQ(Currency::fromVariant(q.value(1)), *Currency::parse(u"2.5"));
    EXPECT_EQ(Currency::fromVariant(q.value(2)), *Currency::parse(u"-7.5"));
}

// A handler, a supplier and a category typed for one line are offered in the lists of the next, and
// a new window lists the supplier the posting registered.
TEST_F(EntryTyping, TypedPartnersJoinTheListsOfTheNextLine)
{
    settings.OperShield = false;
    settings.CustShield = false;
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("2"));
    typeCombo(w->cmbGoodInf[5], QStringLiteral("王五"));
    typeCombo(w->cmbGoodInf[6], QStringLiteral("丙厂"));
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    ASSERT_EQ(data().scalar(QStringLiteral("SELECT count(*) FROM 入库记录表")).toInt(), 1);
    EXPECT_EQ(items(w->cmbGoodInf[5]), (QStringList{"张三", "李四", "王五"}));
    EXPECT_EQ(items(w->cmbGoodInf[6]), (QStringList{"甲厂", "丙厂"}));
    EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("王五"));
    EXPECT_EQ(w->cmbGoodInf[6]->currentText(), QStringLiteral("丙厂"));

    // The next goods brings its own last partners, and the typed ones can be chosen again.
    typeInto(w->txtGoodInf[4], QStringLiteral("A02"));
    QTest::keyClick(w->txtGoodInf[4], Qt::Key_Return);
    EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("李四"));
    EXPECT_EQ(w->cmbGoodInf[6]->currentText(), QStringLiteral("甲厂"));
    typeCombo(w->cmbGoodInf[6], QStringLiteral("丙"));
    EXPECT_EQ(w->cmbGoodInf[6]->currentText(), QStringLiteral("丙厂"));
    w->close();

    auto again = shown(0);
    EXPECT_TRUE(items(again->cmbGoodInf[6]).contains(QStringLiteral("丙厂"))) << items(again->cmbGoodInf[6]).join(',').toStdString();
    EXPECT_TRUE(items(again->cmbGoodInf[5]).contains(QStringLiteral("王五"))) << items(again->cmbGoodInf[5]).join(',').toStdString();
}

// Chinese typed through the input method completes from the list like typed letters; letters the
// input method commits are capitalised like typed ones.
TEST_F(EntryTyping, InputMethodTextCompletesAndIsCapitalised)
{
    auto w = shown(0);
    QComboBox *category = w->cmbGoodInf[0];
    ASSERT_EQ(items(category), QStringList{"五金"});
    category->setFocus();
    typeText(category, QStringLiteral("五"));
    EXPECT_EQ(category->currentText(), QStringLiteral("五金"));
    EXPECT_EQ(category->lineEdit()->selectedText(), QStringLiteral("金"));

    category->lineEdit()->clear();
    typeText(category, QStringLiteral("ab"));
    EXPECT_EQ(category->currentText(), QStringLiteral("AB"));
    category->lineEdit()->clear();
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("cd"));
    QApplication::sendEvent(category, &commit);
    EXPECT_EQ(category->currentText(), QStringLiteral("CD"));

    // A goods code committed by an input method left on (AutoIME off) is capitalised as well.
    QLineEdit *code = w->txtGoodInf[4];
    code->setFocus();
    QInputMethodEvent codeCommit;
    codeCommit.setCommitString(QStringLiteral("a01"));
    QApplication::sendEvent(code, &codeCommit);
    EXPECT_EQ(code->text(), QStringLiteral("A01"));
}

// In the stock query the location chosen with the arrow keys asks for the quantity there.
TEST_F(EntryTyping, StockQueryFollowsTheLocationChosenWithTheArrowKeys)
{
    addStock(nut, QStringLiteral("一库"), 5);
    addStock(nut, QStringLiteral("二库"), 3);
    posting.SummaryMode = 0;
    auto w = shown(6);
    typeCode(*w, QStringLiteral("A02"));
    QComboBox *position = w->cmbGoodInf[3];
    ASSERT_EQ(position->count(), 2);
    const auto shownQuantity = [&] { return ReadEntryAmount(w->txtGoodInf[1]->text()).value_or(Currency::fromInt(-1)); };
    const auto stockAt = [](const QString &place) { return Currency::fromInt(place == QStringLiteral("一库") ? 5 : 3); };
    EXPECT_EQ(position->currentIndex(), 0);
    EXPECT_EQ(shownQuantity(), stockAt(position->currentText())) << w->txtGoodInf[1]->text().toStdString();

    position->setFocus();
    QTest::keyClick(position, Qt::Key_Down);
    ASSERT_EQ(position->currentIndex(), 1);
    EXPECT_EQ(shownQuantity(), stockAt(position->currentText())) << w->txtGoodInf[1]->text().toStdString();
    QTest::keyClick(position, Qt::Key_Up);
    ASSERT_EQ(position->currentIndex(), 0);
    EXPECT_EQ(shownQuantity(), stockAt(position->currentText())) << w->txtGoodInf[1]->text().toStdString();
    // Leaving the location unchanged asks nothing more.
    QTest::keyClick(position, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), position);
    EXPECT_EQ(shownQuantity(), stockAt(position->currentText()));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// The user fields follow the party in the Enter chain and lead to the posting buttons; what they
// hold is posted without the blanks around it.
TEST_F(EntryTyping, EnterRunsThroughTheUserFieldsToThePostingButtons)
{
    data().addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("颜色"), 10));
    data().addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("批号"), 10));
    settings.ActionEXDefs[0] = QStringLiteral("颜色,,0;批号,,0");
    auto w = shown(0);
    ASSERT_TRUE(w->txtGoodInf.contains(6));
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("2"));
    w->cmbGoodInf[6]->setFocus();
    QTest::keyClick(w->cmbGoodInf[6], Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w->txtGoodInf[5]);
    typeText(w->txtGoodInf[5], QStringLiteral(" 红 "));
    QTest::keyClick(w->txtGoodInf[5], Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w->txtGoodInf[6]);
    // An empty user field keeps the focus, like every other field.
    QTest::keyClick(w->txtGoodInf[6], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[6]);
    QTest::keyClicks(w->txtGoodInf[6], QStringLiteral("b7"));
    EXPECT_EQ(w->txtGoodInf[6]->text(), QStringLiteral("B7"));
    QTest::keyClick(w->txtGoodInf[6], Qt::Key_Left);
    QTest::keyClick(w->txtGoodInf[6], Qt::Key_Left);
    QTest::keyClick(w->txtGoodInf[6], Qt::Key_Left);
    ASSERT_EQ(QApplication::focusWidget(), w->txtGoodInf[5]);
    EXPECT_EQ(w->txtGoodInf[5]->text(), QStringLiteral("红"));
    w->txtGoodInf[6]->setFocus();
    QTest::keyClick(w->txtGoodInf[6], Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w->cmdCommand[1]);
    QTest::keyClick(w->cmdCommand[1], Qt::Key_Space);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    ASSERT_EQ(data().scalar(QStringLiteral("SELECT count(*) FROM 入库记录表")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT 颜色 FROM 入库记录表")), QStringLiteral("红"));
    EXPECT_EQ(value(QStringLiteral("SELECT 批号 FROM 入库记录表")), QStringLiteral("B7"));
    // The user fields keep their text for the next line of the document.
    EXPECT_EQ(w->txtGoodInf[6]->text(), QStringLiteral("B7"));
}

// Esc is the cancel button: a code just typed is neither looked up nor offered for registration.
// A user field's caption is its name as it is, also where the name looks like markup.
TEST_F(EntryTyping, UserFieldCaptionsShowNamesThatLookLikeMarkupAsTheyAre)
{
    const QStringList names{QStringLiteral("<B>颜色"), QStringLiteral("批号<a OR 批号>z")};
    for (const QString &name : names)
        data().addField(QStringLiteral("入库记录表"), FieldDef::text(name, 10));
    settings.ActionEXDefs[0] = names.join(QStringLiteral(",,0;")) + QStringLiteral(",,0");
    auto w = shown(0);
    QStringList captions;
    for (const QLabel *label : w->findChildren<QLabel *>())
        captions << shownText(*label);
    for (const QString &name : names)
        EXPECT_TRUE(captions.contains(name + QLatin1Char(':'))) << name.toStdString();
}

TEST_F(EntryTyping, EscWithANewCodeClosesWithoutAskingToRegisterIt)
{
    auto w = shown(0);
    w->txtGoodInf[4]->setFocus();
    QTest::keyClicks(w->txtGoodInf[4], QStringLiteral("X99"));
    QTest::keyClick(w->txtGoodInf[4], Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), int(QDialog::Rejected));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(nestedShown, 0);
    EXPECT_TRUE(w->txtGoodInf[4]->text().isEmpty());
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT count(*) FROM 货品信息表 WHERE 货品编码='X99'")).toInt(), 0);
}

} // namespace
} // namespace kv::test

// Lines typed as users here type them: digits in their full-width forms from an input method, and
// texts pasted from a spreadsheet or a chat with tabs, quotes and line breaks in them.
#include "EntryLineFixture.h"

#include "platform/FieldDef.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>

namespace kv::test {
namespace {

class EntryWideForms : public EntryLineFixture
{
protected:
    static void tabOut(QWidget *field) { QTest::keyClick(field, Qt::Key_Tab); }
    // Text the input method commits in one piece, as it hands over a word or a number.
    static void commitInto(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QInputMethodEvent im;
        im.setCommitString(text);
        QApplication::sendEvent(box, &im);
    }
    // Text pasted with Ctrl+V over what the box held.
    static void pasteInto(QLineEdit *box, const QString &text)
    {
        QApplication::clipboard()->setText(text);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
    QString count(const QString &table) { return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)); }
};

// Amounts typed with full-width digits, signs or points are not read as numbers: the line is refused
// with the word that says so and posts nothing, and the boxes keep what was typed. Never 0.
TEST_F(EntryWideForms, FullWidthAmountsAreRefusedAsNoNumbersAndKept)
{
    const struct
    {
        const char *quantity;
        const char *price;
    } cases[] = {{"１２", "2"}, {"1２", "2"}, {"１２．５", "2"}, {"－３", "2"}, {"12", "２.５"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.quantity);
        SCOPED_TRACE(c.price);
        ui.clear();
        auto w = shown(0);
        typeCode(*w, QStringLiteral("A01"));
        commitInto(w->txtGoodInf[1], QString::fromUtf8(c.quantity));
        tabOut(w->txtGoodInf[1]);
        commitInto(w->txtGoodInf[2], QString::fromUtf8(c.price));
        tabOut(w->txtGoodInf[2]);
        QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!您输入的某项信息不合法(无法转换成数字),请更正后重试!"));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(count(QStringLiteral("入库记录表")), QStringLiteral("0"));
        EXPECT_EQ(count(QStringLiteral("当前库存表")), QStringLiteral("0"));
        const QString quantity = QString::fromUtf8(c.quantity);
        EXPECT_EQ(w->txtGoodInf[1]->text(), quantity == QStringLiteral("12") ? QStringLiteral("12.00") : quantity);
        if (quantity == QStringLiteral("12")) {
            EXPECT_EQ(w->txtGoodInf[2]->text(), QString::fromUtf8(c.price));
        }
    }
}

// User fields pasted from a spreadsheet or a chat. Ctrl+V into a one-line box takes the pasted text
// up to its first line end. An input method's clipboard hands the whole text over as one commit,
// line breaks and all: a field saved back to the goods travels to the posting as a "name TAB value"
// line, so a line break inside its value is refused with the field's name and nothing is lost. Every
// other text reaches the record and the goods as the box holds it (line breaks at the ends go with
// the blanks as the box is left).
TEST_F(EntryWideForms, PastedUserFieldsReachTheRecordAndTheGoodsWhole)
{
    for (const QString &table : {QStringLiteral("入库记录表"), QStringLiteral("货品信息表")})
        data().addField(table, FieldDef::text(QStringLiteral("颜色"), 20));
    data().addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("备忘"), 20));
    settings.ActionEXDefs[0] = QStringLiteral("颜色,,1;备忘,,0");
    const struct
    {
        bool throughInputMethod; // handed over by the input method's clipboard, not Ctrl+V
        const char *colour;      // saved back to the goods
        const char *memo;        // the record's alone
        const char *posted;      // 颜色, or nullptr when the line is refused
        const char *memoPosted;
    } cases[] = {
        {false, "红\r\n", "甲\r\n乙", "红", "甲"},
        {false, "红\n", "甲", "红", "甲"},
        {false, "红\t蓝", "甲\t乙", "红\t蓝", "甲\t乙"},
        {false, "\"红\"；‘蓝’", "50%_[x]\\", "\"红\"；‘蓝’", "50%_[x]\\"},
        {false, "红\n蓝", "甲", "红", "甲"},
        {false, "𠮷野\r\n家", "甲", "𠮷野", "甲"},
        {true, "红\n蓝", "甲\r\n乙", "红\n蓝", "甲\r\n乙"},
        {true, "𠮷野\r\n家", "甲", nullptr, nullptr},
        {true, "红\r\n蓝\r\n", "甲", nullptr, nullptr},
    };
    int posted = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colour);
        ui.clear();
        auto w = shown(0);
        ASSERT_TRUE(w->txtGoodInf.contains(6));
        typeCode(*w, QStringLiteral("A01"));
        typeInto(w->txtGoodInf[1], QStringLiteral("1"));
        tabOut(w->txtGoodInf[1]);
        const auto enter = c.throughInputMethod ? &EntryWideForms::commitInto : &EntryWideForms::pasteInto;
        enter(w->txtGoodInf[5], QString::fromUtf8(c.colour));
        enter(w->txtGoodInf[6], QString::fromUtf8(c.memo));
        QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
        if (!c.posted) {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages[0].text,
                      QStringLiteral("对不起!\"颜色\"一项的内容含有换行符,不能保存到货品信息中,请更正后重试!"));
            EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(count(QStringLiteral("入库记录表")), QString::number(posted));
            // The field to correct has the focus with its text selected; nothing typed is lost.
            EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[5]);
            EXPECT_EQ(w->txtGoodInf[5]->selectedText(), w->txtGoodInf[5]->text());
            EXPECT_EQ(w->txtGoodInf[5]->text(), QString::fromUtf8(c.colour).trimmed());
            EXPECT_EQ(w->txtGoodInf[1]->text(), QStringLiteral("1.00"));
            EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("A01"));
            // Corrected, the line posts.
            QTest::keyClicks(w->txtGoodInf[5], QStringLiteral("ABC"));
            QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
            EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
            EXPECT_EQ(count(QStringLiteral("入库记录表")), QString::number(++posted));
            EXPECT_EQ(value(QStringLiteral("SELECT 颜色 FROM 货品信息表 WHERE 货品编码='A01'")), QStringLiteral("ABC"));
            continue;
        }
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(count(QStringLiteral("入库记录表")), QString::number(++posted));
        EXPECT_EQ(value(QStringLiteral("SELECT 颜色 FROM 入库记录表 ORDER BY rowid DESC LIMIT 1")), QString::fromUtf8(c.posted));
        EXPECT_EQ(value(QStringLiteral("SELECT 备忘 FROM 入库记录表 ORDER BY rowid DESC LIMIT 1")),
                  QString::fromUtf8(c.memoPosted));
        EXPECT_EQ(value(QStringLiteral("SELECT 颜色 FROM 货品信息表 WHERE 货品编码='A01'")), QString::fromUtf8(c.posted));
    }
}

// A supplier typed through the input method in full-width letters is the stored supplier of the same
// name, as the account set compares texts: the line is posted to it, no second supplier is made, and
// the list of the next line offers it once, not once in each form.
TEST_F(EntryWideForms, APartnerTypedInFullWidthFormsIsTheStoredOneAndListedOnce)
{
    addPartner(QStringLiteral("ABC公司"), QStringLiteral("Supplier"));
    const qlonglong abc = data().scalar(QStringLiteral("SELECT Cus_ID FROM 客户信息表 WHERE 客户名称='ABC公司'")).toLongLong();
    ASSERT_EQ(LoadAccountSettings(data(), ui, settings), 0);
    auto w = shown(0);
    QComboBox *party = w->cmbGoodInf[6];
    const auto listed = [party] {
        QStringList items;
        for (int i = 0; i < party->count(); ++i)
            items << party->itemText(i);
        return items;
    };
    ASSERT_EQ(listed(), (QStringList{QStringLiteral("甲厂"), QStringLiteral("ABC公司")}));
    for (const QString &typed : {QStringLiteral("ＡＢＣ公司"), QStringLiteral("ａｂｃ公司")}) {
        SCOPED_TRACE(typed.toStdString());
        typeCode(*w, QStringLiteral("A01"));
        typeInto(w->txtGoodInf[1], QStringLiteral("1"));
        tabOut(w->txtGoodInf[1]);
        party->setFocus();
        party->lineEdit()->selectAll();
        QInputMethodEvent im;
        im.setCommitString(typed);
        QApplication::sendEvent(party->lineEdit(), &im);
        ASSERT_EQ(party->currentText(), typed);
        QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT Sup_ID FROM 入库记录表 ORDER BY rowid DESC LIMIT 1")), QString::number(abc));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")), QStringLiteral("2"));
        EXPECT_EQ(listed(), (QStringList{QStringLiteral("甲厂"), QStringLiteral("ABC公司")}));
    }
    EXPECT_EQ(count(QStringLiteral("入库记录表")), QStringLiteral("2"));
}

// A name with characters beyond the basic plane (𠮷, an emoji), typed through the input method: the
// list completes it, Backspace takes back the completion and then the whole character before the
// caret, never half of it, and the chain finds the goods the completed name names.
TEST_F(EntryWideForms, ANameBeyondTheBasicPlaneCompletesAndNamesItsGoods)
{
    const long cup = addGoods(QStringLiteral("Z9"), QStringLiteral("饮料"), QStringLiteral("𠮷野家😀"), QStringLiteral("大杯"),
                              QStringLiteral("杯"));
    addGoods(QStringLiteral("Z8"), QStringLiteral("饮料"), QStringLiteral("𠮷田"), QStringLiteral("小杯"), QStringLiteral("杯"));
    data().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价=3, 默认货位='B区', ITrans_ID=?, Sup_ID=? WHERE 类别='饮料'"),
                {qlonglong(handler), qlonglong(supplier)});
    settings.ShieldMode = 0;
    auto w = shown(0);
    QComboBox *category = w->cmbGoodInf[0];
    QComboBox *name = w->cmbGoodInf[1];
    const auto commit = [](QComboBox *combo, const QString &text) {
        QInputMethodEvent im;
        im.setCommitString(text);
        QApplication::sendEvent(combo, &im);
    };
    category->setFocus();
    commit(category, QStringLiteral("饮"));
    EXPECT_EQ(category->currentText(), QStringLiteral("饮料"));
    QTest::keyClick(category, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), name);
    // The category's first name stands in the name box; the list holds both names whole.
    EXPECT_EQ(name->currentText(), QStringLiteral("𠮷田"));
    EXPECT_EQ(name->count(), 2);
    EXPECT_GE(name->findText(QStringLiteral("𠮷野家😀")), 0);

    name->lineEdit()->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    commit(name, QStringLiteral("𠮷野"));
    EXPECT_EQ(name->currentText(), QStringLiteral("𠮷野家😀"));
    EXPECT_EQ(name->lineEdit()->selectedText(), QStringLiteral("家😀"));
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(name->currentText(), QStringLiteral("𠮷野"));
    // The next Backspace takes 野, then the whole of 𠮷 is left to complete from again.
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(name->currentText(), QStringLiteral("𠮷田"));
    EXPECT_EQ(name->lineEdit()->selectedText(), QStringLiteral("田"));
    commit(name, QStringLiteral("野"));
    EXPECT_EQ(name->currentText(), QStringLiteral("𠮷野家😀"));
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("大杯"));
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("Z9"));

    typeInto(w->txtGoodInf[1], QStringLiteral("2"));
    tabOut(w->txtGoodInf[1]);
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(ID) FROM 入库记录表")), QString::number(cup));
    EXPECT_EQ(value(QStringLiteral("SELECT 名称 FROM 库存数量表 WHERE 货位='B区'")), QStringLiteral("𠮷野家😀"));
}

} // namespace
} // namespace kv::test

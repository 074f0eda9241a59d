// Texts typed into the entry window as a user types them (Chinese through the input method, the rest
// from the keyboard) followed into the account set: quotes, brackets and the wildcards of both SQL
// dialects name exactly the goods and partners that hold them, blanks around a text are dropped,
// a partner name longer than its column is refused with nothing written, and characters outside the
// Basic Multilingual Plane are stored as typed.
#include "EntryLineFixture.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

namespace kv::test {
namespace {

class EntryText : public EntryLineFixture
{
protected:
    void SetUp() override
    {
        EntryLineFixture::SetUp();
        // The goods the typed texts must find, and one whose name the typed name matches only as a
        // pattern (* any run, ? one character, # one digit), never as a text.
        wanted = addGoods(QStringLiteral("P01"), kCategory, kName, kModel, QStringLiteral("盒"));
        data().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价=4, 默认货位=? WHERE ID=?"),
                    {kPosition, qlonglong(wanted)});
        lookalike = addGoods(QStringLiteral("P02"), kCategory, QStringLiteral("螺丝AB1%_"), kModel);
        ASSERT_NE(wanted, 0);
        ASSERT_NE(lookalike, 0);
        // The goods is chosen by its category, name and model, which the default shielding locks.
        settings.ShieldMode = 0;
    }

    // Types text into a box or a combo's edit field: ASCII from the keyboard, everything else as the
    // input method commits it, a character outside the Basic Multilingual Plane (two UTF-16 units)
    // in one commit.
    static void typeWords(QWidget *target, const QString &text)
    {
        for (qsizetype i = 0; i < text.size();) {
            const QChar c = text.at(i);
            if (c.unicode() < 0x80) {
                QTest::keyClicks(target, QString(c));
                ++i;
                continue;
            }
            const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            QInputMethodEvent commit;
            commit.setCommitString(text.mid(i, length));
            QApplication::sendEvent(target, &commit);
            i += length;
        }
    }
    // Types over the text of a combo and leaves it with Tab; keys and the input method's words go
    // where the keyboard sends them, to the field that has the focus.
    static void typeCombo(frmInOut &w, int index, const QString &text)
    {
        QComboBox *combo = w.cmbGoodInf[index];
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(focused == combo || focused == combo->lineEdit()) << "combo " << index << " takes no typing";
        typeWords(focused, text);
        QTest::keyClick(combo, Qt::Key_Tab);
    }
    static void typeBox(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        typeWords(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    QString count(const QString &sql, const QVariantList &params = {})
    {
        return data().scalar(sql, params).toString();
    }

    static inline const QString kCategory = QStringLiteral("五金'[工具]");
    static inline const QString kName = QStringLiteral("螺丝*?#%_");
    static inline const QString kModel = QStringLiteral("M3\"X'");
    static inline const QString kPosition = QStringLiteral("B区'1#");
    long wanted = 0, lookalike = 0;
};

// Category, name and model typed with quotes, brackets and wildcards, with blanks around them: the
// texts are trimmed as each combo is left, the goods holding exactly those texts fills the line, and
// the posted line, its stock row and its location are that goods'.
TEST_F(EntryText, GoodsNamedWithQuotesBracketsAndWildcardsIsFoundByItsTypedTexts)
{
    auto w = shown(0);
    typeCombo(*w, 0, QStringLiteral("  ") + kCategory + QStringLiteral(" "));
    EXPECT_EQ(w->cmbGoodInf[0]->currentText(), kCategory);
    // The category lists its two names, each once, as stored.
    QStringList names = items(w->cmbGoodInf[1]);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("螺丝*?#%_"), QStringLiteral("螺丝AB1%_")}));
    typeCombo(*w, 1, kName + QStringLiteral("  "));
    typeCombo(*w, 2, QStringLiteral(" ") + kModel);
    // The goods names no handler or supplier of its own.
    typeCombo(*w, 5, QStringLiteral("张三"));
    typeCombo(*w, 6, QStringLiteral("甲厂"));

    EXPECT_EQ(w->cmbGoodInf[1]->currentText(), kName);
    EXPECT_EQ(w->cmbGoodInf[2]->currentText(), kModel);
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("P01"));
    EXPECT_EQ(w->cmbGoodInf[4]->currentText(), QStringLiteral("盒"));
    EXPECT_EQ(w->cmbGoodInf[3]->currentText(), kPosition);
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("￥4.00"));

    typeBox(w->txtGoodInf[1], QStringLiteral("2"));
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
    ASSERT_FALSE(w->isVisible()) << ui.lastMessage().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE ID=? AND 货位=?"), {qlonglong(wanted), kPosition}),
              QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("SELECT printf('%.4f', 数量) FROM 当前库存表 WHERE ID=? AND 货位=?"),
                    {qlonglong(wanted), kPosition}),
              QStringLiteral("2.0000"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 当前库存表 WHERE ID=?"), {qlonglong(lookalike)}), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), QStringLiteral("3"));
}

// A goods code typed with blanks around it names the goods; the line then posts on that goods.
TEST_F(EntryText, CodeTypedWithBlanksAroundItNamesItsGoods)
{
    auto w = shown(0);
    w->txtGoodInf[4]->setFocus();
    QTest::keyClicks(w->txtGoodInf[4], QStringLiteral(" P01 "));
    QTest::keyClick(w->txtGoodInf[4], Qt::Key_Return);
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("P01"));
    EXPECT_EQ(w->cmbGoodInf[1]->currentText(), kName);
    EXPECT_EQ(w->cmbGoodInf[2]->currentText(), kModel);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// A supplier typed with quotes, brackets, wildcards and a character outside the Basic Multilingual
// Plane is created once with the supplier role, offered in the next line's list, and found again by
// the same text; a name that only matches it as a pattern is another supplier.
TEST_F(EntryText, NewSupplierWithQuotesAndWildcardsIsCreatedOnceAndFoundAgain)
{
    const QString first = QStringLiteral("O'BRIEN [甲]#1* 𠀀记");
    const QString pattern = QStringLiteral("O'BRIEN [甲]#? 𠀀记");
    // Each line names its own supplier: the party is not locked once the document exists.
    settings.CustShield = false;
    auto w = shown(0);
    for (const QString &party : {first, first, pattern}) {
        SCOPED_TRACE(party.toStdString());
        typeBox(w->txtGoodInf[4], QStringLiteral("A01"));
        EXPECT_EQ(w->cmbGoodInf[1]->currentText(), QStringLiteral("螺丝"));
        typeCombo(*w, 6, party + QStringLiteral(" "));
        EXPECT_EQ(w->cmbGoodInf[6]->currentText(), party);
        typeBox(w->txtGoodInf[1], QStringLiteral("1"));
        const int before = int(ui.messages.size());
        QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
        ASSERT_EQ(int(ui.messages.size()), before) << ui.lastMessage().toStdString();
        EXPECT_TRUE(items(w->cmbGoodInf[6]).contains(party));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 客户信息表 WHERE 客户名称=? AND Supplier<>0"), {first}),
              QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 客户信息表 WHERE 客户名称=? AND Supplier<>0"), {pattern}),
              QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 r JOIN 客户信息表 c ON c.Cus_ID=r.Sup_ID "
                                   "WHERE c.客户名称=?"),
                    {first}),
              QStringLiteral("2"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 r JOIN 客户信息表 c ON c.Cus_ID=r.Sup_ID "
                                   "WHERE c.客户名称=?"),
                    {pattern}),
              QStringLiteral("1"));
}

// A supplier name one byte longer than its column (51 Chinese characters, 102 bytes of the code
// page) is refused with the database's message: no line, no stock and no supplier are written, and
// the window keeps the line for correction. Fifty characters fill the column and are posted whole.
TEST_F(EntryText, SupplierLongerThanItsColumnIsRefusedWithNothingWritten)
{
    const QString tooLong = QString(51, QChar(0x7532));   // 甲
    auto w = shown(0);
    typeBox(w->txtGoodInf[4], QStringLiteral("A01"));
    typeCombo(*w, 6, tooLong);
    typeBox(w->txtGoodInf[1], QStringLiteral("3"));
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);

    ASSERT_TRUE(w->isVisible());
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!您输入的某个信息字数太多,或者数字格式不合法!"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 当前库存表")), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 库存序列表")), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 客户信息表")), QStringLiteral("1"));
    EXPECT_EQ(w->cmbGoodInf[6]->currentText(), tooLong);
    EXPECT_EQ(w->txtGoodInf[1]->text(), QStringLiteral("3.00"));

    ui.clear();
    const QString longest = tooLong.left(50);
    typeCombo(*w, 6, longest);
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
    ASSERT_FALSE(w->isVisible()) << ui.lastMessage().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 r JOIN 客户信息表 c ON c.Cus_ID=r.Sup_ID "
                                   "WHERE c.客户名称=?"),
                    {longest}),
              QStringLiteral("1"));
}

} // namespace
} // namespace kv::test

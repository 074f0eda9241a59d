// The entry window from the keyboard alone: the access keys of its buttons press them as a click does
// (the field being left is left first, with its lookups), and the field that has the focus when the
// window comes up shows its tip in the status bar.
#include "EntryLineFixture.h"

#include <QApplication>
#include <QStatusBar>
#include <QTest>

namespace kv::test {
namespace {

class EntryAccessKeys : public EntryLineFixture
{
};

// The quantity is typed first and the goods code last; the button's access key then leaves the code
// box. The code is looked up on the way (category, name, model, location, price), so the line is
// complete and is posted; it is not refused as incomplete with the code never looked up.
TEST_F(EntryAccessKeys, APostingButtonsAccessKeyLooksUpTheCodeBeingLeftFirst)
{
    struct Case
    {
        const char *name;
        Qt::Key key;
        bool closes;
    };
    for (const Case &c : {Case{"下一项(&N)", Qt::Key_N, false}, Case{"确定(&Y)", Qt::Key_Y, true}}) {
        SCOPED_TRACE(c.name);
        data().exec(QStringLiteral("DELETE FROM 入库记录表"));
        ui.clear();
        auto w = shown(0);
        typeInto(w->txtGoodInf[1], QStringLiteral("4"));
        w->txtGoodInf[4]->setFocus();
        QTest::keyClicks(w->txtGoodInf[4], QStringLiteral("A01"));
        QTest::keyClick(w->txtGoodInf[4], c.key, Qt::AltModifier);

        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE ID=%1 AND 数量=4 AND 单价=2.5 AND 货位='A区'").arg(goods)),
                  QStringLiteral("1"));
        EXPECT_EQ(w->isVisible(), !c.closes);
        if (!c.closes) {
            EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[0]);
        }
    }
}

// A new code declined for registration sends the user back into the code box: the button of the
// access key is then not pressed, so the question is the only message and nothing is refused.
TEST_F(EntryAccessKeys, ACodeDeclinedOnTheWayLeavesTheButtonUnpressed)
{
    auto w = shown(0);
    typeInto(w->txtGoodInf[1], QStringLiteral("4"));
    w->txtGoodInf[4]->setFocus();
    QTest::keyClicks(w->txtGoodInf[4], QStringLiteral("NEW9"));
    ui.answer(MsgAnswer::No);   // 对不起!无指定编码的货品,您要登记一种新货品吗?
    QTest::keyClick(w->txtGoodInf[4], Qt::Key_N, Qt::AltModifier);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!无指定编码的货品,您要登记一种新货品吗?"));
    EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[4]);
    EXPECT_EQ(w->txtGoodInf[4]->selectedText(), QStringLiteral("NEW9"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("0"));
}

// 取消's access key leaves a half-typed new code unasked, as a click on 取消 does.
TEST_F(EntryAccessKeys, CancelsAccessKeyAsksNothingAboutTheCodeBeingTyped)
{
    auto w = shown(0);
    w->txtGoodInf[4]->setFocus();
    QTest::keyClicks(w->txtGoodInf[4], QStringLiteral("NEW9"));
    QTest::keyClick(w->txtGoodInf[4], Qt::Key_C, Qt::AltModifier);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表")), QStringLiteral("1"));
}

// The first field of the tab order has the focus when the window comes up, and the status bar shows
// its tip, as it does for every field the focus enters afterwards.
TEST_F(EntryAccessKeys, TheFieldFocusedWhenTheWindowComesUpShowsItsTip)
{
    struct Case
    {
        int mode;
        int shield;
        const char *field;
        const char *tip;
    };
    for (const Case &c : {Case{0, 0, "txtGoodInf_0", "提示: 默认设置入库单号长度不超过8位数字,可以省略前导的'0'."},
                          Case{1, 0, "txtGoodInf_0", "提示: 默认设置出库单号长度不超过8位数字,可以省略前导的'0'."},
                          Case{3, 0, "cmbGoodInf_7", "提示: \"选择处理方式,长度不超过十个汉字或二十个英文字.\""},
                          Case{5, 0, "txtGoodInf_0", "提示: 增值税率为0—1000的任意整数."},
                          Case{6, 0, "txtGoodInf_4", "提示: 货品编号长度不超过12位字母、数字组合."},
                          Case{6, 1, "cmbGoodInf_0", "提示: 输入或选择名称,长度不超过五个汉字或十个英文字."}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", ShieldMode " << c.shield);
        settings.ShieldMode = c.shield;
        auto w = shown(c.mode);
        ASSERT_TRUE(QApplication::focusWidget());
        const QWidget *focus = QApplication::focusWidget();
        // A combo's own line edit holds the focus for its combo.
        if (qobject_cast<const QLineEdit *>(focus) && focus->parentWidget() && qobject_cast<QComboBox *>(focus->parentWidget()))
            focus = focus->parentWidget();
        EXPECT_EQ(focus->objectName(), QString::fromUtf8(c.field));
        EXPECT_EQ(w->stbTipInf->currentMessage(), QString::fromUtf8(c.tip));
        w->hide();
    }
}

// The access key of a field the mode hides (or of no field at all) moves nothing and types nothing:
// the field that has the focus keeps its text, as it does for a key no control of the window takes.
TEST_F(EntryAccessKeys, AnAccessKeyOfAHiddenFieldTypesNothingIntoTheFocusedField)
{
    struct Case
    {
        int mode;
        const char *field;
        const char *text;
        Qt::Key key;
    };
    for (const Case &c : {Case{2, "txtGoodInf_1", "3", Qt::Key_P},       // 单价&P: hidden in a transfer
                          Case{2, "cmbGoodInf_6", "B9", Qt::Key_A},       // 总额&A: too
                          Case{5, "txtGoodInf_0", "17", Qt::Key_T},       // 经办人&T: hidden in a registration
                          Case{5, "cmbGoodInf_3", "A9", Qt::Key_S},       // 供货单位&S: too
                          Case{6, "txtGoodInf_4", "A0", Qt::Key_I},       // 单号&I: hidden in a stock query
                          Case{0, "txtGoodInf_1", "3", Qt::Key_G}}) {     // no access key at all
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.field << ", Alt+" << char(c.key));
        settings.ShieldMode = 0;
        ui.clear();
        auto w = shown(c.mode);
        auto *field = w->findChild<QWidget *>(QString::fromLatin1(c.field));
        ASSERT_TRUE(field);
        auto *edit = qobject_cast<QLineEdit *>(field);
        if (auto *combo = qobject_cast<QComboBox *>(field))
            edit = combo->lineEdit();
        ASSERT_TRUE(edit);
        field->setFocus();
        edit->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(c.text));
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
        EXPECT_TRUE(QApplication::focusWidget() == field || QApplication::focusWidget() == edit);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    }
}

} // namespace
} // namespace kv::test

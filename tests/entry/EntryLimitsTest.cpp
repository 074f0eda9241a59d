// Values at the edges of what the entry window takes, and the ways out of it: quotes and wildcards
// in codes and categories are data, texts at and one past their column's length, and a window or a
// nested registration left by its close box or Esc leaves nothing behind.
#include "EntryLineFixture.h"

#include <QApplication>
#include <QTest>

namespace kv::test {
namespace {

class EntryLimits : public EntryLineFixture
{
protected:
    static void tabOut(QWidget *field) { QTest::keyClick(field, Qt::Key_Tab); }
    int count(const QString &sql) { return data().scalar(sql).toInt(); }
};

// A code holding quotes and the wildcards of either dialect finds exactly the goods of that code, in
// any letter case; a code that would match it only as a pattern is unknown.
TEST_F(EntryLimits, QuotesAndWildcardsInACodeAreData)
{
    settings.OperMode = 1;
    addGoods(QStringLiteral("A'%_1"), QStringLiteral("五'金%"), QStringLiteral("螺_丝"), QStringLiteral("M[3]*"));
    struct Case
    {
        const char *typed;
        bool found;
    };
    const Case cases[] = {{"A'%_1", true}, {"a'%_1", true}, {"A%", false}, {"A_%_1", false}, {"A*", false}, {"A'%?1", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ui.clear();
        auto w = shown(1);
        w->txtGoodInf[4]->setFocus();
        w->txtGoodInf[4]->insert(QString::fromUtf8(c.typed));
        QTest::keyClick(w->txtGoodInf[4], Qt::Key_Return);
        if (c.found) {
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
            EXPECT_EQ(w->cmbGoodInf[0]->currentText(), QStringLiteral("五'金%"));
            EXPECT_EQ(w->cmbGoodInf[1]->currentText(), QStringLiteral("螺_丝"));
            EXPECT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("M[3]*"));
        } else {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("对不起!您指定的货品编码不存在!"));
            EXPECT_TRUE(w->cmbGoodInf[0]->currentText().isEmpty());
        }
        w->close();
    }
}

// A category typed with quotes and wildcards narrows the names to its own goods only.
TEST_F(EntryLimits, QuotesAndWildcardsInACategoryNarrowOnlyToItsOwnGoods)
{
    addGoods(QStringLiteral("Q1"), QStringLiteral("五'金%"), QStringLiteral("螺_丝"), QStringLiteral("M[3]*"));
    addGoods(QStringLiteral("Q2"), QStringLiteral("五'金x"), QStringLiteral("螺a丝"), QStringLiteral("M3"));
    settings.ShieldMode = 0;
    const struct
    {
        const char *category, *name, *code;
    } cases[] = {{"五'金%", "螺_丝", "Q1"}, {"五'金x", "螺a丝", "Q2"}, {"五金", "螺丝", "A01"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.category);
        auto w = shown(0);
        w->cmbGoodInf[0]->setFocus();
        w->cmbGoodInf[0]->lineEdit()->setText(QString::fromUtf8(c.category));
        w->txtGoodInf[1]->setFocus();
        EXPECT_EQ(items(w->cmbGoodInf[1]), QStringList{QString::fromUtf8(c.name)});
        EXPECT_EQ(w->cmbGoodInf[1]->currentText(), QString::fromUtf8(c.name));
        EXPECT_EQ(w->txtGoodInf[4]->text(), QString::fromLatin1(c.code));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        w->close();
    }
}

// A location of 20 bytes fills its column and is posted as typed, characters beyond the code page
// too; one byte more is refused with the posting's message, the line stays as typed, and once it is
// corrected the same window posts it.
TEST_F(EntryLimits, ALocationAtItsLengthIsPostedAndOneOverIsRefusedUntilCorrected)
{
    const QString atLength = QStringLiteral("一二三四五六七八九十");
    for (const QString &location : {atLength, QStringLiteral("𠀀😀")}) {
        SCOPED_TRACE(location.toStdString());
        data().exec(QStringLiteral("DELETE FROM 入库记录表"));
        auto w = shown(0);
        typeCode(*w, QStringLiteral("A01"));
        w->cmbGoodInf[3]->setEditText(location);
        typeInto(w->txtGoodInf[1], QStringLiteral("2"));
        tabOut(w->txtGoodInf[1]);
        QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(value(QStringLiteral("SELECT 货位 FROM 入库记录表")), location);
    }

    data().exec(QStringLiteral("DELETE FROM 入库记录表"));
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    w->cmbGoodInf[3]->setEditText(atLength + QStringLiteral("一"));
    typeInto(w->txtGoodInf[1], QStringLiteral("2"));
    tabOut(w->txtGoodInf[1]);
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("对不起!您输入的某个信息字数太多,或者数字格式不合法!"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->cmbGoodInf[3]->currentText(), atLength + QStringLiteral("一"));
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("A01"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), 0);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));

    ui.clear();
    w->cmbGoodInf[3]->setEditText(QStringLiteral("A区"));
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 货位='A区'")), 1);
}

// The close box is a way out as 取消 and Esc are: a code just typed is neither looked up nor
// offered for registration.
TEST_F(EntryLimits, TheCloseBoxWithANewCodeClosesWithoutAskingToRegisterIt)
{
    auto w = shown(0);
    w->txtGoodInf[4]->setFocus();
    QTest::keyClicks(w->txtGoodInf[4], QStringLiteral("X99"));
    w->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(nestedShown, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码='X99'")), 0);
}

// A nested registration left by its close box or by Esc registers nothing: the question comes
// again, and No puts the focus back on the code with its text selected, the window in stock-in mode.
TEST_F(EntryLimits, ANestedRegistrationLeftByItsCloseBoxOrEscRegistersNothing)
{
    const std::function<void(frmInOut &)> ways[] = {[](frmInOut &n) { n.close(); },
                                                    [](frmInOut &n) { QTest::keyClick(&n, Qt::Key_Escape); }};
    for (const auto &leave : ways) {
        ui.clear();
        nestedShown = 0;
        auto w = shown(0);
        whenNestedShows(w.get(), leave);
        ui.answer(MsgAnswer::Yes);
        ui.answer(MsgAnswer::No);
        typeCode(*w, QStringLiteral("X99"));
        QCoreApplication::processEvents();
        nestedPoll.stop();
        QObject::disconnect(&nestedPoll, nullptr, nullptr, nullptr);
        EXPECT_EQ(nestedShown, 1);
        ASSERT_EQ(ui.messages.size(), 2);
        EXPECT_EQ(ui.messages.at(1).text, QStringLiteral("对不起!无指定编码的货品,您要登记一种新货品吗?"));
        EXPECT_EQ(posting.EntryMode, 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码='X99'")), 0);
        EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[4]);
        EXPECT_EQ(w->txtGoodInf[4]->selectedText(), QStringLiteral("X99"));
        w->close();
    }
}

// No to the confirmation question, under either posting button, posts nothing and keeps the line as
// typed in the open window; Yes then posts it.
TEST_F(EntryLimits, NoToTheConfirmationKeepsTheLineUnposted)
{
    settings.AffirmNeeded = true;
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("2"));
    tabOut(w->txtGoodInf[1]);
    for (int button : {1, 2}) {
        SCOPED_TRACE(button);
        ui.clear();
        ui.answer(MsgAnswer::No);
        QTest::mouseClick(w->cmdCommand[button], Qt::LeftButton);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages.at(0).text, QStringLiteral("您确认要提交的数据正确无误吗?"));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->txtGoodInf[0]->text(), QStringLiteral("0000001"));
        EXPECT_EQ(w->txtGoodInf[1]->text(), QStringLiteral("2.00"));
        EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("A01"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 当前库存表")), 0);
        EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    }
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 入库单号=1")), 1);
}

// Goods named by category, name and model that are not registered: the registration the posting
// offers, left by its close box, registers and posts nothing; the question comes again, and No leaves
// the line in the open window with the entry mode back at stock-in.
TEST_F(EntryLimits, ARegistrationOfferedByThePostingAndClosedPostsNothing)
{
    settings.ShieldMode = 0;
    auto w = shown(0);
    whenNestedShows(w.get(), [](frmInOut &n) { n.close(); });
    const QStringList texts{QStringLiteral("新类"), QStringLiteral("新名"), QStringLiteral("新型"), QStringLiteral("A区"),
                            QStringLiteral("个"), QStringLiteral("张三"), QStringLiteral("甲厂")};
    for (int i = 0; i < texts.size(); ++i)
        w->cmbGoodInf[i]->setEditText(texts.at(i));
    typeInto(w->txtGoodInf[1], QStringLiteral("2"));
    typeInto(w->txtGoodInf[2], QStringLiteral("3"));
    tabOut(w->txtGoodInf[2]);
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::No);
    QTest::mouseClick(w->cmdCommand[1], Qt::LeftButton);
    EXPECT_EQ(nestedShown, 1);
    ASSERT_EQ(ui.messages.size(), 2);
    for (const auto &m : ui.messages)
        EXPECT_EQ(m.text, QStringLiteral("对不起,您的库存记录中没有该类货品及相关信息!现在创建吗?"));
    EXPECT_EQ(posting.EntryMode, 0);
    EXPECT_TRUE(w->isVisible());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(w->cmbGoodInf[i]->currentText(), texts.at(i)) << i;
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("￥6.00"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 类别='新类'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), 0);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
}

} // namespace
} // namespace kv::test

// The impatient user at the entry window: a posting button pressed again, or 取消 pressed, while a
// question of the first press is still open. The line goes out once, the second press neither posts
// nor closes the window under the first, and the figures afterwards are those of one line.
#include "EntryLineFixture.h"

#include "support/ActingWhileAsked.h"

#include <QApplication>
#include <QTest>

namespace kv::test {
namespace {

struct PressWhileAsked
{
    const char *name;
    int first;    // 下一项 (1) or 确定 (2)
    int second;   // pressed while the first one asks whether the price 0 is meant
};

class EntryPressWhileAsked : public EntryLineFixture, public ::testing::WithParamInterface<PressWhileAsked>
{
};

TEST_P(EntryPressWhileAsked, TheLineGoesOutOnceAndTheWindowAsTheFirstPressLeavesIt)
{
    const PressWhileAsked &c = GetParam();
    ActingWhileAsked asking(QStringLiteral("[￥0.00]转换值为零"));
    // The price 0 is asked about, and then the total 0 it gives.
    asking.answer(MsgAnswer::Yes);
    asking.answer(MsgAnswer::Yes);
    posting.EntryMode = 0;
    EntryContext ctx = context();
    frmInOut w(EntryContext{data(), asking, settings, posting, ctx.CurrentUser, ctx.scripts});
    w.Load();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    typeCode(w, QStringLiteral("A01"));
    typeInto(w.txtGoodInf[1], QStringLiteral("4"));
    typeInto(w.txtGoodInf[2], QStringLiteral("0"));
    QTest::keyClick(w.txtGoodInf[2], Qt::Key_Tab);
    ASSERT_EQ(w.txtGoodInf[2]->text(), QStringLiteral("￥0.00"));
    int asked = 0;
    asking.meanwhile = [&] {
        ++asked;
        QTest::mouseClick(w.cmdCommand[c.second], Qt::LeftButton);
    };
    QTest::mouseClick(w.cmdCommand[c.first], Qt::LeftButton);
    QCoreApplication::processEvents();

    EXPECT_EQ(asked, 2);
    QStringList texts;
    for (const auto &m : asking.messages)
        texts << m.text;
    EXPECT_EQ(texts, QStringList(2, QStringLiteral("[￥0.00]转换值为零,确认无误吗?")));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 入库记录表 WHERE 单价=0 AND 总额=0")).toDouble(), 4.0);
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表")).toDouble(), 4.0);
    EXPECT_EQ(w.isVisible(), c.first == 1);
    if (c.first == 1) {
        // Ready for the next line of the same document.
        EXPECT_TRUE(w.txtGoodInf[4]->text().isEmpty());
        EXPECT_EQ(w.txtGoodInf[0]->text(), QStringLiteral("0000001"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Presses, EntryPressWhileAsked,
    ::testing::Values(PressWhileAsked{"NextThenNext", 1, 1}, PressWhileAsked{"NextThenOk", 1, 2},
                      PressWhileAsked{"NextThenCancel", 1, 3}, PressWhileAsked{"OkThenOk", 2, 2},
                      PressWhileAsked{"OkThenNext", 2, 1}, PressWhileAsked{"OkThenCancel", 2, 3}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

class EntryHeldEnter : public EntryLineFixture
{
};

// Enter held down on 下一项: each repeat reaches the field that holds the focus by then. The line is
// posted once, and the repeats walk on from the document number instead of posting an empty line.
TEST_F(EntryHeldEnter, RepeatsAfterThePostingWalkOnWithoutPostingAgain)
{
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    typeInto(w->txtGoodInf[1], QStringLiteral("4"));
    w->cmdCommand[1]->setFocus();
    ui.clear();
    QStringList focusWalk;
    for (int repeat = 0; repeat < 4; ++repeat) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        focusWalk << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Return);
    }
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表")).toDouble(), 4.0);
    QStringList texts;
    for (const auto &m : ui.messages)
        texts << m.text;
    EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w->isVisible());
    // From the button to the number, then the code, where the empty field keeps the focus.
    ASSERT_EQ(focusWalk.size(), 4);
    EXPECT_EQ(focusWalk.at(0), w->cmdCommand[1]->objectName());
    EXPECT_EQ(focusWalk.at(1), w->txtGoodInf[0]->objectName());
    EXPECT_EQ(focusWalk.at(2), w->txtGoodInf[4]->objectName());
    EXPECT_EQ(focusWalk.at(3), w->txtGoodInf[4]->objectName());
}

} // namespace
} // namespace kv::test

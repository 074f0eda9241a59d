// The main window and the entry window over an account set that other tools and older builds wrote
// to: yes/no marks in words, and the commands that act on them offering what they then do.
#include "ScenarioFixture.h"

namespace kv::test {
namespace {

class MainwinStoredFormsScenario : public ScenarioFixture
{
};

// A loss line whose done mark a spreadsheet import wrote as 是: the differences view offers to open
// it again, as the mark command then does, and after the mark offers to close it.
TEST_F(MainwinStoredFormsScenario, ALossMarkedDoneInWordsIsOfferedToBeOpenedAgain)
{
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("9")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    ui.answerInput(QString());   // the loss left open
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    ASSERT_EQ(rows(QStringLiteral("SELECT 处理完毕 FROM 盘库记录表")), QStringList{QStringLiteral("0")});

    db().exec(QStringLiteral("UPDATE 盘库记录表 SET 处理完毕='是'"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_3")));
    ASSERT_EQ(stock()->recordCount(), 1);
    stock()->setCurrentRow(0);
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录…
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));
    ASSERT_TRUE(program->view.StockEditMode);

    EXPECT_EQ(action(QStringLiteral("mnuSubModify_5"))->text(), QStringLiteral("标记为未处理(&D)"));
    EXPECT_FALSE(action(QStringLiteral("mnuSubModify_6"))->isEnabled());

    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_5")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 处理完毕 FROM 盘库记录表")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(action(QStringLiteral("mnuSubModify_5"))->text(), QStringLiteral("标记为已处理(&D)"));
    EXPECT_TRUE(action(QStringLiteral("mnuSubModify_6"))->isEnabled());
}

} // namespace
} // namespace kv::test

// A stock check in a set whose document numbers were switched to letters in the options window,
// with automatic posting of gains switched off there too: the losses are posted at the check's end
// under the number typed with letters, the gains are left open with the reminder and posted later
// from the differences view under a number of their own, and the processing entry window then
// proposes the number after the last one typed.
#include "ScenarioFixture.h"

#include "core/SysValues.h"
#include "core/WorkingSettings.h"
#include "options/OptionsChoices.h"
#include "options/ui/OptionsWindows.h"
#include "support/TextPrinting.h"
#include "support/ui/WhenModal.h"

namespace kv::test {
namespace {

class CheckLetteredNumbersScenario : public ScenarioFixture
{
protected:
    bool viewsFollowWindows() const override { return true; }
    void registerMoreWindows(Workspace &ws) override { registerOptionsWindows(ws); }

    // 系统选项 with one check box of a page set as wanted and saved with 确定.
    void setOption(int page, const QString &box, bool on)
    {
        bool shown = false;
        answerOptionsCheck(page, box, on, shown);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
    }
    void setLetters()
    {
        bool shown = false;
        answerNumberStyle(ui, true, shown);
        ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }));
    }
    QString proposal(int kind)
    {
        QString shown;
        entryAction = [&shown](frmInOut &w) { shown = w.txtGoodInf[0]->text(); };
        clickEntry(QStringLiteral("mnuSubOperate_%1").arg(kind));
        entryAction = nullptr;
        return shown;
    }
    QStringList processing()
    {
        return rows(QStringLiteral("SELECT r.处理单号, typeof(r.处理单号), g.货品编码, r.数量, r.价值 FROM 处理记录表 r "
                                   "JOIN 货品信息表 g ON g.ID = r.ID ORDER BY r.rowid"));
    }
};

TEST_F(CheckLetteredNumbersScenario, LossesPostedAtTheEndAndGainsLaterUnderLetteredNumbers)
{
    // A01: 10 at 5.00; B01: 8 at 2.00; both in 一号库.
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("8"), QStringLiteral("2")));
    ASSERT_NO_FATAL_FAILURE(setLetters());
    ASSERT_TRUE(workspace->settings.AlphaNo) << ui.lastMessage().toStdString();
    ASSERT_NO_FATAL_FAILURE(setOption(1, QStringLiteral("chkCheck_0"), false));
    ASSERT_FALSE(workspace->settings.AutoUpdate[0]);
    ASSERT_TRUE(workspace->settings.AutoUpdate[1]);

    ASSERT_NO_FATAL_FAILURE(beginCount());
    ASSERT_TRUE(toLine(QStringLiteral("A01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("12")));   // gain 2
    ASSERT_TRUE(toLine(QStringLiteral("B01"), QStringLiteral("一号库")));
    ASSERT_NO_FATAL_FAILURE(typeCount(QStringLiteral("5")));    // loss 3

    // 结束盘库登记: kept; one number asked, for the losses.
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 现在可以结束盘库操作,保存盘库记录吗?
    ui.answerInput(QStringLiteral("PK-0007"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_2")));
    EXPECT_EQ(ui.prompts, QStringList{QStringLiteral("请输入处理单号:")});
    QStringList shown;
    for (const auto &m : ui.messages)
        shown << m.text;
    EXPECT_TRUE(shown.contains(QStringLiteral("因为自动盘盈处理功能关闭,提醒您需要手工盘盈记录!"))) << shown.join(';').toStdString();
    EXPECT_EQ(processing(), (QStringList{"PK-0007|text|B01|3|6"}));
    EXPECT_EQ(GetSysValue(QStringLiteral("LastCode3"), QString(), db(), ui), QStringLiteral("PK-0007"));
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|10|12|0|<null>", "B01|一号库|8|5|1|6"}));

    // The open gain posted from the differences view (盘库盈亏, 自动盈亏匹配(全部)) under its own number.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuCheck_3")));
    ui.clear();
    ui.answer(MsgAnswer::Yes);   // 警告:人工修改记录…
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));   // 修改盈亏记录
    ui.answerInput(QStringLiteral("PY-0001"));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_7")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubModify_1")));   // 结束盈亏修改
    EXPECT_EQ(ui.prompts, QStringList{QStringLiteral("请输入处理单号:")});
    EXPECT_EQ(processing(), (QStringList{"PK-0007|text|B01|3|6", "PY-0001|text|A01|2|10"}));
    EXPECT_EQ(checkLines(), (QStringList{"A01|一号库|10|12|1|10", "B01|一号库|8|5|1|6"}));
    EXPECT_EQ(stockRows(), (QStringList{"A01|一号库|12", "B01|一号库|5"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存总额 FROM 货品信息表 WHERE 货品编码 IN ('A01','B01') ORDER BY 货品编码")),
              (QStringList{"A01|60", "B01|10"}));
    // The processing window proposes the number after the last one typed.
    EXPECT_EQ(GetSysValue(QStringLiteral("LastCode3"), QString(), db(), ui), QStringLiteral("PY-0001"));
    EXPECT_EQ(proposal(3), QStringLiteral("PY-0002"));
}

} // namespace
} // namespace kv::test

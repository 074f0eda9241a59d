// Choosing a processing mode in the entry window: the mode is loaded, the price fields follow its
// price rule (keeping what the user typed under a hand-priced mode) and the related-record button
// and label follow its relation.
#include "EntryFixture.h"

#include <QTest>

namespace kv::test {
namespace {

class EntryProcessingMode : public EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        data().exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='DumpMode'"));
        issue = addMode(QStringLiteral("领用"), 0, QStringLiteral("11000000"));
        giveBack = addMode(QStringLiteral("退回"), issue, QStringLiteral("00100000"));
        priced = addMode(QStringLiteral("计价"), 0, QStringLiteral("11000030"));
    }
    long addMode(const QString &name, long related, const QString &code)
    {
        data().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('DumpMode', ?, ?, ?)"),
                    {qlonglong(related), name, code});
        return long(data().lastInsertRowId());
    }
    static void choose(frmInOut &w, const QString &mode)
    {
        w.cmbGoodInf[7]->setCurrentIndex(w.cmbGoodInf[7]->findText(mode));
    }

    long issue = 0, giveBack = 0, priced = 0;
};

// The mode list comes in the order the modes were stored, as the options page lists them, and the
// window opens on the first stored: a mode related to a later one does not move down the list.
TEST_F(EntryProcessingMode, ModesAreListedInTheOrderTheyWereStored)
{
    data().exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type='DumpMode'"));
    const long giveBackLater = addMode(QStringLiteral("归还"), 0, QStringLiteral("00100000"));
    const long lend = addMode(QStringLiteral("借出"), 0, QStringLiteral("11000000"));
    addMode(QStringLiteral("报损"), 0, QStringLiteral("11000000"));
    data().exec(QStringLiteral("UPDATE 系统信息表 SET No=? WHERE ID=?"), {qlonglong(lend), qlonglong(giveBackLater)});

    auto w = open(3);
    QStringList listed;
    for (int i = 0; i < w->cmbGoodInf[7]->count(); ++i)
        listed << w->cmbGoodInf[7]->itemText(i);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("归还"), QStringLiteral("借出"), QStringLiteral("报损")}));
    EXPECT_EQ(w->cmbGoodInf[7]->currentText(), QStringLiteral("归还"));
    EXPECT_EQ(posting.CurrentDumpMode.DumpID, giveBackLater);
}

TEST_F(EntryProcessingMode, PriceRuleDecidesWhetherPriceAndTotalAreTyped)
{
    auto w = open(3);
    EXPECT_EQ(w->cmbGoodInf[7]->currentText(), QStringLiteral("领用"));
    EXPECT_EQ(posting.CurrentDumpMode.DumpID, issue);
    EXPECT_TRUE(w->txtGoodInf[2]->isEnabled());
    EXPECT_TRUE(w->txtGoodInf[2]->text().isEmpty());

    w->txtGoodInf[2]->setText(QStringLiteral("12"));
    w->txtGoodInf[3]->setText(QStringLiteral("60"));
    choose(*w, QStringLiteral("计价"));
    EXPECT_EQ(posting.CurrentDumpMode.DumpID, priced);
    EXPECT_EQ(posting.CurrentDumpMode.DeelPrice(), 3);
    for (int box : {2, 3}) {
        EXPECT_FALSE(w->txtGoodInf[box]->isEnabled()) << box;
        EXPECT_EQ(w->txtGoodInf[box]->text(), QStringLiteral("自动")) << box;
    }

    // Back under a hand-priced mode the typed values return.
    choose(*w, QStringLiteral("退回"));
    EXPECT_TRUE(w->txtGoodInf[2]->isEnabled());
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("12"));
    EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("60"));

    // A zero price is not remembered: the earlier value stays.
    w->txtGoodInf[2]->setText(QStringLiteral("0"));
    choose(*w, QStringLiteral("计价"));
    choose(*w, QStringLiteral("领用"));
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("12"));
}

// The user types the price, then goes to the mode list: leaving the price box formats it, and the
// formatted amount is what comes back under a hand-priced mode.
TEST_F(EntryProcessingMode, FormattedTypedPriceComesBackUnderAHandPricedMode)
{
    auto w = open(3);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QLineEdit *price = w->txtGoodInf[2];
    price->setFocus();
    QTest::keyClicks(price, QStringLiteral("12"));
    w->cmbGoodInf[7]->setFocus();
    ASSERT_EQ(price->text(), QStringLiteral("￥12.00"));

    choose(*w, QStringLiteral("计价"));
    EXPECT_EQ(price->text(), QStringLiteral("自动"));
    choose(*w, QStringLiteral("领用"));
    EXPECT_EQ(price->text(), QStringLiteral("￥12.00"));
    EXPECT_TRUE(price->isEnabled());

    // A negative amount is no price to keep.
    price->setText(QStringLiteral("(￥3.00)"));
    choose(*w, QStringLiteral("计价"));
    choose(*w, QStringLiteral("领用"));
    EXPECT_EQ(price->text(), QStringLiteral("￥12.00"));
}

TEST_F(EntryProcessingMode, RelatedRecordButtonAndLabelFollowTheRelation)
{
    auto w = open(3);
    EXPECT_FALSE(w->cmdCommand[0]->isEnabled());
    EXPECT_EQ(w->lblInfo[1]->text(), QStringLiteral("无相关处理"));
    EXPECT_TRUE(w->lblInfo[1]->toolTip().isEmpty());

    choose(*w, QStringLiteral("退回"));
    EXPECT_TRUE(w->cmdCommand[0]->isEnabled());
    EXPECT_EQ(w->lblInfo[1]->text(), QStringLiteral("尚未指定"));
    EXPECT_EQ(w->lblInfo[1]->toolTip(), QStringLiteral("尚未指定"));

    // A related record chosen earlier stays and is shown when the mode needs one again.
    posting.CurrentDumpMode.RalRecID = 5;
    posting.CurrentDumpMode.AmountOffSet = Currency::fromDouble(2);
    posting.CurrentDumpMode.MoneyOffSet = Currency::fromDouble(30);
    choose(*w, QStringLiteral("领用"));
    EXPECT_EQ(posting.CurrentDumpMode.RalRecID, 5);
    choose(*w, QStringLiteral("退回"));
    EXPECT_EQ(w->lblInfo[1]->text(), QStringLiteral("已经指定,ID:5"));
    EXPECT_EQ(w->lblInfo[1]->toolTip(), QStringLiteral("消抵数量:2.00 消抵金额:￥30.00"));
}

// A related mode alone offers nothing: the mode must also take a related record.
TEST_F(EntryProcessingMode, RelatedModeWithoutTheRoleOffersNoRelatedRecord)
{
    addMode(QStringLiteral("冲销"), issue, QStringLiteral("00000000"));
    posting.CurrentDumpMode.RalRecID = 5;
    auto w = open(3);
    choose(*w, QStringLiteral("退回"));
    ASSERT_TRUE(w->cmdCommand[0]->isEnabled());
    choose(*w, QStringLiteral("冲销"));
    EXPECT_EQ(posting.CurrentDumpMode.RalDumpID(), issue);
    EXPECT_FALSE(w->cmdCommand[0]->isEnabled());
    EXPECT_EQ(w->lblInfo[1]->text(), QStringLiteral("无相关处理"));
    EXPECT_TRUE(w->lblInfo[1]->toolTip().isEmpty());
}

// 下一项 on a processing line posts it, keeps the mode for the next line and clears the related
// record chosen for this one.
TEST_F(EntryProcessingMode, NextLineKeepsTheModeAndClearsTheRelatedRecord)
{
    setSetting(QStringLiteral("Confirm"), QStringLiteral("0"));
    ASSERT_EQ(LoadAccountSettings(data(), ui, settings), 0);
    addEmployee(QStringLiteral("赵六"), QStringLiteral("DTrans"));
    addPartner(QStringLiteral("车间"), QStringLiteral("Relative"));
    const long screw = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M3"));
    addStock(screw, QStringLiteral("A区"), 10);
    data().exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额=20, 平均单价=2 WHERE ID=?"), {qlonglong(screw)});
    data().exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) VALUES (?, 10, 2, 20, '2024-02-01 08:00:00')"),
                {qlonglong(screw)});

    auto w = open(3);
    choose(*w, QStringLiteral("退回"));
    posting.CurrentDumpMode.RalRecID = 5;
    choose(*w, QStringLiteral("领用"));
    const char *texts[] = {"五金", "螺丝", "M3", "A区", "个", "赵六", "车间"};
    for (int i = 0; i < 7; ++i)
        w->cmbGoodInf[i]->setEditText(QString::fromUtf8(texts[i]));
    w->txtGoodInf[1]->setText(QStringLiteral("2"));
    w->txtGoodInf[2]->setText(QStringLiteral("2"));
    w->txtGoodInf[3]->setText(QStringLiteral("4"));
    w->cmdCommand_Click(1);
    ASSERT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    EXPECT_EQ(data().scalar(QStringLiteral("SELECT COUNT(*) FROM 处理记录表 WHERE 数量=2")).toInt(), 1);
    EXPECT_EQ(w->cmbGoodInf[7]->currentText(), QStringLiteral("领用"));
    EXPECT_EQ(posting.CurrentDumpMode.DumpID, issue);
    EXPECT_EQ(posting.CurrentDumpMode.RalRecID, 0);
    for (int box : {1, 2, 3, 4})
        EXPECT_TRUE(w->txtGoodInf[box]->text().isEmpty()) << box;
    // The related record is gone: a mode that takes one shows none chosen.
    choose(*w, QStringLiteral("退回"));
    EXPECT_EQ(w->lblInfo[1]->text(), QStringLiteral("尚未指定"));
}

} // namespace
} // namespace kv::test

// The check records: the list by date, deleting checks with their lines, making another check
// current; refused while a check runs in the account set.
#include "StockcheckFixture.h"

#include "stockcheck/CheckRecords.h"

namespace kv::test {
namespace {

class CheckRecordsTest : public StockcheckFixture
{
public:
    void SetUp() override
    {
        StockcheckFixture::SetUp();
        g = goods(QStringLiteral("G1"));
        first = check(QStringLiteral("2004-03-02 09:05:03"));
        second = check(QStringLiteral("2004-01-15 18:30:00"));
        for (const qint64 c : {first, second})
            db().exec(QStringLiteral("INSERT INTO 盘库记录表 (Date_ID, Goods_ID, 货位, 登记数量, 实际数量) VALUES (?, ?, 'A', 5, 7)"),
                      {c, g});
    }
    qint64 g = 0, first = 0, second = 0;
};

TEST_F(CheckRecordsTest, ListedByDateWithTheirTexts)
{
    const QList<CheckEntry> checks = ListChecks(db());
    ASSERT_EQ(checks.size(), 2);
    EXPECT_EQ(checks[0].id, second);
    EXPECT_EQ(checks[0].text, QStringLiteral("2004年01月15日18时30分"));
    EXPECT_EQ(checks[1].text, QStringLiteral("2004年03月02日09时05分"));
}

TEST_F(CheckRecordsTest, SetCurrentPointsQueriesAndSettingsAtTheCheck)
{
    const CheckChange out = SetCurrentCheck(db(), ui, ws->settings, second);
    ASSERT_EQ(out.result, CheckChange::Done) << out.error.toStdString();
    EXPECT_EQ(ws->settings.CheckID, second);
    EXPECT_EQ(sys(QStringLiteral("CheckID")), QString::number(second));
    EXPECT_EQ(sys(QStringLiteral("CheckDate")), QStringLiteral("2004-01-15 18:30:00"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 货位, 登记数量, 实际数量 FROM 盘库登记表")), QStringList{QStringLiteral("G1|A|5|7")});
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 盈亏数量 FROM 盘库盈亏表")), QStringList{QStringLiteral("G1|2")});
    // Counted quantities are typed through the register query into the check's lines.
    db().exec(QStringLiteral("UPDATE 盘库记录表 SET 实际数量 = 5 WHERE Date_ID = ?"), {second});
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM 盘库盈亏表")).isEmpty());
}

TEST_F(CheckRecordsTest, SetCurrentOfAVanishedCheckClearsCheckId)
{
    ws->settings.CheckID = int(first);
    const CheckChange out = SetCurrentCheck(db(), ui, ws->settings, 999);
    EXPECT_EQ(out.result, CheckChange::Missing);
    EXPECT_EQ(ws->settings.CheckID, -1);
    EXPECT_EQ(sys(QStringLiteral("CheckID")), QStringLiteral("<none>"));
}

TEST_F(CheckRecordsTest, RunningCheckBlocksSetCurrentAndItsOwnDeletion)
{
    setSys(QStringLiteral("CheckMode"), QStringLiteral("6"));
    setSys(QStringLiteral("CheckID"), QString::number(first));
    EXPECT_EQ(SetCurrentCheck(db(), ui, ws->settings, second).result, CheckChange::CheckRunning);
    EXPECT_EQ(sys(QStringLiteral("CheckID")), QString::number(first));

    EXPECT_EQ(DeleteChecks(db(), ui, {second, first}).result, CheckChange::CheckRunning);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 盘库索引表")), QStringList{QStringLiteral("2")});
    // Another check may go while one runs.
    EXPECT_EQ(DeleteChecks(db(), ui, {second}).result, CheckChange::Done);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM 盘库索引表")), QStringList{QString::number(first)});
}

TEST_F(CheckRecordsTest, DeleteRemovesChecksWithTheirLines)
{
    EXPECT_EQ(DeleteChecks(db(), ui, {first, second}).result, CheckChange::Done);
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM 盘库索引表")).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM 盘库记录表")).isEmpty());
}

} // namespace
} // namespace kv::test

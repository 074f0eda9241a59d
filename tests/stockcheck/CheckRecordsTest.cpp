// The check records: the list by date, deleting checks with their lines, making another check
// current; refused while a check runs in the account set.
#include "StockcheckFixture.h"

#include "stockcheck/CheckRecords.h"
#include "support/LocalTimeZone.h"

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

// Checks stored by a machine in another zone, or by this one in the hour its zone repeats, read the
// same on every machine: the list shows the stored wall-clock time, made current the check writes
// CheckDate as stored, never an hour or a day off, also for a time the local zone skips.
TEST_F(CheckRecordsTest, DatesReadTheSameInEveryZone)
{
    const struct
    {
        const char *zone;
        const char *stored;
        const char *text;
    } cases[] = {
        {"Europe/Berlin", "2024-03-31 02:30:00", "2024年03月31日02时30分"},      // skipped in Berlin
        {"Europe/Berlin", "2024-10-27 02:30:00", "2024年10月27日02时30分"},      // there twice in Berlin
        {"America/New_York", "2024-03-10 02:15:00", "2024年03月10日02时15分"},   // skipped in New York
        {"America/New_York", "2024-12-31 23:59:59", "2024年12月31日23时59分"},
        {"Asia/Shanghai", "2024-01-01 00:00:00", "2024年01月01日00时00分"},
        {"UTC", "2024-02-29 12:00:00", "2024年02月29日12时00分"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zone);
        LocalTimeZone zone(c.zone);
        db().exec(QStringLiteral("DELETE FROM 盘库索引表 WHERE ID <> ?"), {first});
        db().exec(QStringLiteral("UPDATE 盘库索引表 SET 盘库日期 = ? WHERE ID = ?"), {QString::fromLatin1(c.stored), first});
        const QList<CheckEntry> checks = ListChecks(db());
        ASSERT_EQ(checks.size(), 1);
        EXPECT_EQ(checks[0].text, QString::fromUtf8(c.text));
        const CheckChange out = SetCurrentCheck(db(), ui, ws->settings, first);
        ASSERT_EQ(out.result, CheckChange::Done) << out.error.toStdString();
        EXPECT_EQ(sys(QStringLiteral("CheckDate")), QString::fromLatin1(c.stored));
    }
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

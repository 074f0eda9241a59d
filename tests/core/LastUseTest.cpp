// The last known use of an account set is the newest usage-log row by its key.
#include "core/LastUse.h"
#include "support/TempAccountSet.h"

namespace kv {
namespace {

class CoreLastUse : public test::TempAccountSet
{
};

TEST_F(CoreLastUse, NewestRowByKeyNotByPhysicalOrder)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_GE(LastUseTimeOf(*db), before);   // an empty log gives now

    db->exec("INSERT INTO 使用记录表 (ID, 用户ID, 开始时间, 结束时间) VALUES (9, 13, '2024-05-01 08:00:00', '2024-05-01 17:00:00')");
    db->exec("INSERT INTO 使用记录表 (ID, 用户ID, 开始时间, 结束时间) VALUES (3, 13, '2024-01-01 08:00:00', '2024-01-01 09:00:00')");
    EXPECT_EQ(LastUseTimeOf(*db), QDateTime(QDate(2024, 5, 1), QTime(17, 0)));
}

TEST(CoreClockCheck, SevenMinutesAheadIsAcceptedEightAreNot)
{
    const QDateTime now(QDate(2024, 5, 1), QTime(12, 0));
    EXPECT_FALSE(ClockWentBack(now.addSecs(7 * 60), now));
    EXPECT_FALSE(ClockWentBack(now.addMSecs(432000), now));
    EXPECT_TRUE(ClockWentBack(now.addSecs(8 * 60), now));
    EXPECT_FALSE(ClockWentBack(now.addDays(-3), now));
}

} // namespace
} // namespace kv

// Session rows of 使用记录表: opening a row for the current user, the heartbeat's end time, a purged
// row, and a user with rows that cannot be deleted.
#include "UsersFixture.h"

#include "users/Sessions.h"

#include "platform/Values.h"

using namespace kv;
using namespace kv::test;

namespace {

using UsersSessions = UsersFixture;

} // namespace

// The session row is opened for account 13, loaded with its combined rights as at a login.
// OpenSessionRow stores the new row's ID in LogID, and the query below finds the row by that
// number.
TEST_F(UsersSessions, LoginOpensOneRowWithEqualTimes)
{
    auto user = loaded(13, true);
    // The 600 milliseconds test the stored form: the time comes back as 08:30:15, cut to whole
    // seconds and not rounded up to 08:30:16.
    const QDateTime at(QDate(2024, 3, 5), QTime(8, 30, 15, 600));
    ASSERT_TRUE(OpenSessionRow(current, *user, at));
    EXPECT_GT(user->LogID, 0);
    EXPECT_EQ(data().scalar("SELECT COUNT(*) FROM 使用记录表").toInt(), 1);
    QSqlQuery q = data().exec("SELECT 用户ID, 开始时间, 结束时间 FROM 使用记录表 WHERE ID=?", {user->LogID});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 13);
    EXPECT_EQ(q.value(1).toString(), QString("2024-03-05 08:30:15"));
    EXPECT_EQ(q.value(2).toString(), q.value(1).toString());
    EXPECT_EQ(SessionUserText(user->Name), QString("操作:系统管理员"));
}

TEST_F(UsersSessions, HeartbeatMovesTheEndTimeOfItsOwnRowOnly)
{
    auto first = loaded(13, true);
    const int other = create("Lou");
    auto second = loaded(other, true);
    const QDateTime t0(QDate(2024, 3, 5), QTime(8, 0, 0));
    ASSERT_TRUE(OpenSessionRow(current, *first, t0));
    // Switching to another user adds its row; the previous one keeps its last end time.
    ASSERT_TRUE(OpenSessionRow(current, *second, t0.addSecs(60)));
    EXPECT_NE(first->LogID, second->LogID);

    EXPECT_TRUE(SessionRowExists(current, second->LogID));
    EXPECT_TRUE(TouchSessionRow(current, second->LogID, t0.addSecs(90)));
    EXPECT_TRUE(TouchSessionRow(current, second->LogID, t0.addSecs(120)));
    EXPECT_EQ(data().scalar("SELECT COUNT(*) FROM 使用记录表").toInt(), 2) << "no row added";
    // The last heartbeat counts: 08:00:00 plus 120 seconds is 08:02:00, while the start stays
    // where the row was opened, at 60 seconds.
    EXPECT_EQ(data().scalar("SELECT 结束时间 FROM 使用记录表 WHERE ID=?", {second->LogID}).toString(),
              QString("2024-03-05 08:02:00"));
    EXPECT_EQ(data().scalar("SELECT 开始时间 FROM 使用记录表 WHERE ID=?", {second->LogID}).toString(),
              QString("2024-03-05 08:01:00"));
    // The first row was not touched, so its end is still its opening time; an update not limited
    // by ID would show 08:02:00 here.
    EXPECT_EQ(data().scalar("SELECT 结束时间 FROM 使用记录表 WHERE ID=?", {first->LogID}).toString(),
              QString("2024-03-05 08:00:00"));
}

TEST_F(UsersSessions, PurgedRowIsOpenedAgain)
{
    auto user = loaded(13, true);
    ASSERT_TRUE(OpenSessionRow(current, *user));
    const int oldId = user->LogID;
    data().exec("DELETE FROM 使用记录表");
    EXPECT_FALSE(SessionRowExists(current, oldId));
    // A heartbeat for a missing row returns false and adds nothing, so the caller can tell that a
    // row must be opened again.
    EXPECT_FALSE(TouchSessionRow(current, oldId, QDateTime::currentDateTime()));
    ASSERT_TRUE(OpenSessionRow(current, *user));
    EXPECT_NE(user->LogID, 0);
    EXPECT_TRUE(SessionRowExists(current, user->LogID));
}

TEST_F(UsersSessions, FailedOpeningLeavesNoRowNumber)
{
    auto user = loaded(13, true);
    // A leftover number from an earlier row. A failed opening has to set it to 0, or it would pass
    // for an open row.
    user->LogID = 5;
    current.close();
    EXPECT_FALSE(OpenSessionRow(current, *user));
    EXPECT_EQ(user->LogID, 0);
    EXPECT_FALSE(SessionRowExists(current, 5));
}

TEST_F(UsersSessions, UserWithRowsCannotBeDeleted)
{
    const int id = create("Mo");
    EXPECT_FALSE(UserHasSessions(current, id));
    auto user = loaded(id, true);
    ASSERT_TRUE(OpenSessionRow(current, *user));
    EXPECT_TRUE(UserHasSessions(current, id));
    // A second object without a LogID of its own, so the refusal has to come from the stored
    // session row.
    auto target = loaded(id);
    target->Kill();
    EXPECT_EQ(target->CurrentState(), PrivateState::Taken);
    EXPECT_EQ(countRows("ID=?", {id}), 1);
}

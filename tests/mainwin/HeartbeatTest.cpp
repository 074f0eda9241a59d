// The heartbeat: the clock panel, the usage-log end time, a missing session row, and the clock guard
// for the senior administrator and for other users (stopping the timer, no stacking, a way out).
#include "mainwin/Heartbeat.h"

#include "core/CurrentDB.h"
#include "platform/Values.h"
#include "support/LocalTimeZone.h"
#include "support/TempAccountSet.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace kv;
using namespace kv::test;

namespace {

class MainwinHeartbeat : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        current.replace(std::move(db));
        clock = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30));
        logId = addRow(clock.addSecs(-600));
    }
    void TearDown() override
    {
        current.close();
        TempAccountSet::TearDown();
    }
    int addRow(const QDateTime &end)
    {
        current->exec(QStringLiteral("INSERT INTO 使用记录表 (用户ID, 开始时间, 结束时间) VALUES (?, ?, ?)"),
                      {userId, toDbDate(end.addSecs(-60)), toDbDate(end)});
        return current->scalar(QStringLiteral("SELECT MAX(ID) FROM 使用记录表")).toInt();
    }
    QDateTime endTime(int id)
    {
        return fromDbDate(current->scalar(QStringLiteral("SELECT 结束时间 FROM 使用记录表 WHERE ID=?"), {id}));
    }
    Heartbeat make()
    {
        HeartbeatServices s{current, ui, lastUse, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
        s.currentUserID = [this] { return userId; };
        s.logID = [this] { return logId; };
        s.newUserLogin = [this] {
            events << QStringLiteral("newUserLogin");
            logId = addRow(clock);
        };
        s.privateControlShort = [this] { events << QStringLiteral("privateControl"); };
        s.reposition = [this] { events << QStringLiteral("reposition"); };
        s.clockText = [this] { return panel5; };
        s.setClockText = [this](const QString &t) {
            panel5 = t;
            ++clockWrites;
        };
        s.setTimerEnabled = [this](bool on) { events << (on ? QStringLiteral("timerOn") : QStringLiteral("timerOff")); };
        s.closeProgram = [this] {
            events << QStringLiteral("close");
            clockStep = stepAfterClose;
            return closeAccepted;
        };
        s.now = [this] {
            // Each look at the clock during the guard moves it on, as a user correcting it would.
            const QDateTime t = clock;
            clock = clock.addSecs(clockStep);
            return t;
        };
        return Heartbeat(s);
    }

    CurrentDB current;
    QDateTime clock;
    int clockStep = 0;
    QDateTime lastUse;
    int userId = 13;
    int logId = 0;
    QString panel5;
    int clockWrites = 0;
    bool closeAccepted = true;
    int stepAfterClose = 0;
    QStringList events;
};

TEST(MainwinHeartbeatText, ClockPanelFormat)
{
    EXPECT_EQ(heartbeatClockText(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30))), QStringLiteral("3月5日 09:07"));
    EXPECT_EQ(heartbeatClockText(QDateTime(QDate(2024, 12, 25), QTime(23, 59, 59))), QStringLiteral("12月25日 23:59"));
}

TEST_F(MainwinHeartbeat, TickWritesEndTimeAndRedecidesCommands)
{
    Heartbeat hb = make();
    const QDateTime tickTime = clock;
    EXPECT_EQ(hb.tick(), TickResult::Done);
    EXPECT_EQ(panel5, QStringLiteral("3月5日 09:07"));
    EXPECT_EQ(endTime(logId), tickTime);
    EXPECT_EQ(lastUse, tickTime);
    EXPECT_EQ(events, QStringList{QStringLiteral("reposition")});
    // Within the same minute the panel is not written again.
    clock = clock.addSecs(20);
    EXPECT_EQ(hb.tick(), TickResult::Done);
    EXPECT_EQ(clockWrites, 1);
    clock = clock.addSecs(30);
    hb.tick();
    EXPECT_EQ(clockWrites, 2);
    EXPECT_EQ(panel5, QStringLiteral("3月5日 09:08"));
}

TEST_F(MainwinHeartbeat, MissingRowOpensANewSession)
{
    current->exec(QStringLiteral("DELETE FROM 使用记录表"));
    Heartbeat hb = make();
    EXPECT_EQ(hb.tick(), TickResult::NewSession);
    EXPECT_EQ(events, QStringList({QStringLiteral("newUserLogin"), QStringLiteral("privateControl")}));
    EXPECT_FALSE(lastUse.isValid());
    events.clear();
    EXPECT_EQ(hb.tick(), TickResult::Done);
    EXPECT_EQ(events, QStringList{QStringLiteral("reposition")});
}

TEST_F(MainwinHeartbeat, NoAccountSetEndsTheTickSilently)
{
    current.close();
    Heartbeat hb = make();
    EXPECT_EQ(hb.tick(), TickResult::Failed);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(MainwinHeartbeat, AFailingStepEndsTheTickWithoutEscaping)
{
    // The commands of the current record cannot be decided: the end time is written all the same.
    {
        Heartbeat hb = [this] {
            HeartbeatServices s{current, ui, lastUse, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
            s.logID = [this] { return logId; };
            s.now = [this] { return clock; };
            s.reposition = [] { throw std::runtime_error("grid gone"); };
            return Heartbeat(s);
        }();
        EXPECT_EQ(hb.tick(), TickResult::Done);
        EXPECT_EQ(endTime(logId), clock);
    }
    // Opening a new session row fails: nothing is shown, the next tick tries again.
    current->exec(QStringLiteral("DELETE FROM 使用记录表"));
    HeartbeatServices s{current, ui, lastUse, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    s.logID = [this] { return logId; };
    s.now = [this] { return clock; };
    s.newUserLogin = [] { throw std::runtime_error("no user"); };
    Heartbeat hb(s);
    EXPECT_EQ(hb.tick(), TickResult::Failed);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MainwinHeartbeat, ClockBackOneMinutePassesTwoMinutesStops)
{
    current->exec(QStringLiteral("UPDATE 使用记录表 SET 结束时间=? WHERE ID=?"), {toDbDate(clock.addSecs(60)), logId});
    Heartbeat hb = make();
    const QDateTime tickTime = clock;
    EXPECT_EQ(hb.tick(), TickResult::Done);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(endTime(logId), tickTime);   // set back to the current time

    // Two minutes: the senior administrator is asked; Yes accepts the earlier time.
    current->exec(QStringLiteral("UPDATE 使用记录表 SET 结束时间=? WHERE ID=?"), {toDbDate(clock.addSecs(120)), logId});
    ui.answer(MsgAnswer::No);
    ui.answer(MsgAnswer::Ok);
    ui.answer(MsgAnswer::Yes);
    events.clear();
    EXPECT_EQ(hb.tick(), TickResult::Done);
    ASSERT_EQ(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!系统检测到计算机时间可能异常,您确认无误吗?"));
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("请重新设置计算机系统时间后按确定."));
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Information);
    EXPECT_EQ(events, QStringList({QStringLiteral("timerOff"), QStringLiteral("timerOn"), QStringLiteral("reposition")}));
    EXPECT_EQ(lastUse, endTime(logId));
    EXPECT_LT(lastUse, tickTime.addSecs(120));
}

TEST_F(MainwinHeartbeat, OtherUserIsWarnedUntilTheClockIsRight)
{
    userId = 20;
    clockStep = 30;   // the user sets the clock forward while the warning is shown
    current->exec(QStringLiteral("UPDATE 使用记录表 SET 结束时间=? WHERE ID=?"), {toDbDate(clock.addSecs(240)), logId});
    Heartbeat hb = make();
    EXPECT_EQ(hb.tick(), TickResult::Done);
    ASSERT_GE(ui.messages.size(), 2);
    for (const auto &m : ui.messages) {
        EXPECT_EQ(m.text, QStringLiteral("对不起!本软件检测到您计算机的时间不正常!请调整后再按确定."));
        EXPECT_EQ(m.icon, MsgIcon::Warning);
    }
    EXPECT_TRUE(events.contains(QStringLiteral("timerOff")));
    EXPECT_TRUE(events.contains(QStringLiteral("timerOn")));
}

TEST_F(MainwinHeartbeat, GuardLetsTheUserCloseTheProgram)
{
    userId = 20;
    current->exec(QStringLiteral("UPDATE 使用记录表 SET 结束时间=? WHERE ID=?"), {toDbDate(clock.addSecs(600)), logId});
    const QDateTime stored = endTime(logId);
    ui.answer(MsgAnswer::Cancel);
    Heartbeat hb = make();
    EXPECT_EQ(hb.tick(), TickResult::Closing);
    EXPECT_EQ(events, QStringList({QStringLiteral("timerOff"), QStringLiteral("close")}));
    EXPECT_EQ(endTime(logId), stored);   // nothing written
    EXPECT_FALSE(lastUse.isValid());
}

TEST_F(MainwinHeartbeat, DeclinedCloseKeepsGuarding)
{
    userId = 20;
    closeAccepted = false;
    current->exec(QStringLiteral("UPDATE 使用记录表 SET 结束时间=? WHERE ID=?"), {toDbDate(clock.addSecs(600)), logId});
    // After the declined close the warning comes back until the clock is put right.
    stepAfterClose = 400;
    ui.answer(MsgAnswer::Cancel);
    Heartbeat hb = make();
    EXPECT_EQ(hb.tick(), TickResult::Done);
    EXPECT_EQ(events.count(QStringLiteral("close")), 1);
    EXPECT_EQ(events.last(), QStringLiteral("reposition"));
}

TEST_F(MainwinHeartbeat, GuardDoesNotStack)
{
    userId = 20;
    current->exec(QStringLiteral("UPDATE 使用记录表 SET 结束时间=? WHERE ID=?"), {toDbDate(clock.addSecs(600)), logId});
    std::optional<Heartbeat> hb;
    TickResult inner = TickResult::Done;
    HeartbeatServices s{current, ui, lastUse, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    s.currentUserID = [this] { return userId; };
    s.logID = [this] { return logId; };
    s.now = [this] { return clock; };
    s.closeProgram = [] { return true; };
    s.setTimerEnabled = [&](bool on) {
        // A tick delivered while the guard's message is open (the timer fired just before).
        if (!on)
            inner = hb->tick();
    };
    hb.emplace(s);
    ui.answer(MsgAnswer::Cancel);
    EXPECT_EQ(hb->tick(), TickResult::Closing);
    EXPECT_EQ(inner, TickResult::Skipped);
    EXPECT_EQ(ui.messages.size(), 1);
}

// In the hour that the clocks repeat when summer time ends, the end time written half a minute ago in
// summer time reads as a later moment than the winter-time clock that is right: the heartbeat must not
// hold the user at the clock warning for an hour. A clock that is really behind in that hour is still
// stopped, and the hour the clocks skip in spring changes nothing.
TEST_F(MainwinHeartbeat, TheHourRepeatedWhenSummerTimeEndsIsNoClockBehind)
{
    struct Case
    {
        const char *zone;
        QDateTime writtenUtc;
        QDateTime nowUtc;
        bool guarded;
        const char *what;
    };
    const auto utc = [](int y, int mo, int d, int h, int mi, int s = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
    };
    const Case cases[] = {
        // 02:59:40 CEST written, the next tick at 02:00:10 CET.
        {"Europe/Berlin", utc(2024, 10, 27, 0, 59, 40), utc(2024, 10, 27, 1, 0, 10), false, "Berlin, the tick after the change"},
        // 02:50 CEST written, the program running on at 02:10 CET.
        {"Europe/Berlin", utc(2024, 10, 27, 0, 50), utc(2024, 10, 27, 1, 10), false, "Berlin, later in the repeated hour"},
        // 01:59:45 EDT written, the next tick at 01:00:15 EST.
        {"America/New_York", utc(2024, 11, 3, 5, 59, 45), utc(2024, 11, 3, 6, 0, 15), false, "New York, the tick after the change"},
        // 02:50 CET written, the clock then set back to 01:30 CEST: 80 minutes behind.
        {"Europe/Berlin", utc(2024, 10, 27, 1, 50), utc(2024, 10, 26, 23, 30), true, "Berlin, a clock really behind"},
        // Spring: 01:59:50 CET written, the next tick at 03:00:20 CEST.
        {"Europe/Berlin", utc(2024, 3, 31, 0, 59, 50), utc(2024, 3, 31, 1, 0, 20), false, "Berlin, the skipped hour"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const LocalTimeZone zone(c.zone);
        userId = 20;
        ui.messages.clear();
        events.clear();
        lastUse = QDateTime();
        clockStep = 900;   // while warned, the user moves the clock on
        // Written by the heartbeat of this run as wall-clock text, as every end time is stored.
        current->exec(QStringLiteral("UPDATE 使用记录表 SET 结束时间=? WHERE ID=?"),
                      {toDbDate(c.writtenUtc.toLocalTime()), logId});
        clock = c.nowUtc.toLocalTime();
        const QDateTime tickTime = clock;
        Heartbeat hb = make();
        EXPECT_EQ(hb.tick(), TickResult::Done);
        if (c.guarded) {
            ASSERT_FALSE(ui.messages.isEmpty());
            EXPECT_EQ(ui.messages[0].text, Heartbeat::userWarning());
            continue;
        }
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.size() << " messages";
        EXPECT_EQ(events, QStringList{QStringLiteral("reposition")});
        // The clock moves on at each look, so the time written is the tick's last look at it.
        EXPECT_GE(lastUse, tickTime);
        EXPECT_EQ(current->scalar(QStringLiteral("SELECT 结束时间 FROM 使用记录表 WHERE ID=?"), {logId}).toString(),
                  toDbDate(lastUse));
    }
}

} // namespace

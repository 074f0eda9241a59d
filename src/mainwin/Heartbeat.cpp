#include "mainwin/Heartbeat.h"

#include "core/CurrentDB.h"
#include "core/LastUse.h"
#include "platform/Database.h"
#include "platform/UserService.h"
#include "platform/Values.h"

#include <QSqlQuery>

namespace kv {

namespace {
constexpr qint64 kGuardSlackMs = 86400;   // 0.001 day
} // namespace

QString heartbeatClockText(const QDateTime &now)
{
    return QStringLiteral("%1月%2日 %3")
        .arg(now.date().month())
        .arg(now.date().day())
        .arg(now.time().toString(QStringLiteral("hh:mm")));
}

QString Heartbeat::adminQuestion() { return QStringLiteral("对不起!系统检测到计算机时间可能异常,您确认无误吗?"); }
QString Heartbeat::adminAdvice() { return QStringLiteral("请重新设置计算机系统时间后按确定."); }
QString Heartbeat::userWarning() { return QStringLiteral("对不起!本软件检测到您计算机的时间不正常!请调整后再按确定."); }

TickResult Heartbeat::tick()
{
    // A tick that falls due while the guard's message is open is dropped: the guard keeps checking
    // the clock itself, and a second guard would stack a second modal message.
    if (m_inGuard)
        return TickResult::Skipped;
    if (s.processEvents)
        s.processEvents();

    const QString clock = heartbeatClockText(now());
    if (s.setClockText && (!s.clockText || s.clockText() != clock))
        s.setClockText(clock);

    try {
        const int logId = s.logID ? s.logID() : 0;
        QSqlQuery q = s.db.get().exec(QStringLiteral("SELECT 结束时间 FROM 使用记录表 WHERE ID=? LIMIT 1"), {logId});
        if (!q.next()) {
            q.finish();
            if (s.newUserLogin)
                s.newUserLogin();
            if (s.privateControlShort)
                s.privateControlShort();
            return TickResult::NewSession;
        }
        // Written as wall-clock text: in the hour repeated when summer time ends, the time written by
        // the tick before the change is its earlier reading, not an hour ahead of the clock.
        const QDateTime endTime = EarliestReading(fromDbDate(q.value(0)));
        q.finish();

        if (endTime.isValid() && !clockGuard(endTime))
            return TickResult::Closing;

        const QDateTime written = now();
        s.db.get().exec(QStringLiteral("UPDATE 使用记录表 SET 结束时间=? WHERE ID=?"), {toDbDate(written), logId});
        s.LastUseTime = written;
    } catch (const std::exception &) {
        // The timer's slot must never let a failure escape; the next tick tries again.
        return TickResult::Failed;
    }
    try {
        if (s.reposition)
            s.reposition();
    } catch (const std::exception &) {
    }
    return TickResult::Done;
}

bool Heartbeat::clockGuard(const QDateTime &endTime)
{
    if (endTime <= now().addMSecs(kGuardSlackMs))
        return true;

    // The heartbeat stands still while the guard is shown, and the user may leave the program
    // instead of being held by a message that comes back for ever.
    m_inGuard = true;
    if (s.setTimerEnabled)
        s.setTimerEnabled(false);
    bool keepGoing = true;
    while (endTime > now().addMSecs(kGuardSlackMs)) {
        const int userId = s.currentUserID ? s.currentUserID() : 0;
        if (userId == 13) {
            // The senior administrator may accept the clock as it is.
            if (s.ui.message(adminQuestion(), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes) != MsgAnswer::No)
                break;
            s.ui.message(adminAdvice(), MsgIcon::Information);
            continue;
        }
        const MsgAnswer a = s.ui.message(userWarning(), MsgIcon::Warning, MsgButtons::OkCancel, MsgAnswer::Ok);
        if (a == MsgAnswer::Cancel && s.closeProgram && s.closeProgram()) {
            keepGoing = false;
            break;
        }
    }
    m_inGuard = false;
    if (keepGoing && s.setTimerEnabled)
        s.setTimerEnabled(true);
    return keepGoing;
}

} // namespace kv

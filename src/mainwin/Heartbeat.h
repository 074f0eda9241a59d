#pragma once
// The main window's 30-second heartbeat: the clock in the status bar, the end time of the user's
// usage-log row, the guard against a clock that went back, and the record commands decided again
// (the time within which a record may be cancelled runs out while it stays selected).
#include <QDateTime>
#include <QString>
#include <functional>

namespace kv {

class CurrentDB;
class UserService;

// The clock panel's text: "m月d日 hh:mm" (month and day without leading zeros).
QString heartbeatClockText(const QDateTime &now);

struct HeartbeatServices
{
    CurrentDB &db;
    UserService &ui;
    QDateTime &LastUseTime;                       // set after each write of the end time
    std::function<int()> currentUserID;           // 13: the senior administrator; empty: none
    std::function<int()> logID;                   // CurrentUser.LogID
    std::function<void()> newUserLogin;           // frmMain.NewUserLogin
    std::function<void()> privateControlShort;    // frmMain.PrivateControl(false)
    std::function<void()> reposition;             // frmMain.Data(0) Reposition
    std::function<QString()> clockText;           // status panel 5
    std::function<void(const QString &)> setClockText;   // writes panel 5 and repaints the bar
    std::function<void(bool)> setTimerEnabled;    // switches the window's timer
    std::function<bool()> closeProgram;           // the user leaves from the guard; true when closing
    std::function<void()> processEvents;          // lets pending events run
    std::function<QDateTime()> now;               // default: the system clock
};

enum class TickResult {
    Done,            // end time written, commands re-decided
    NewSession,      // no usage-log row: a new one was opened and the short rights pass ran
    Skipped,         // a guard of an earlier tick is still shown
    Failed,          // no account set, a database error: nothing written; the next tick tries again
    Closing,         // the user chose to close the program from the guard
};

class Heartbeat
{
public:
    static constexpr int kIntervalMs = 30000;

    explicit Heartbeat(HeartbeatServices services) : s(std::move(services)) {}

    // One tick of Timer1.
    TickResult tick();
    bool guardShown() const { return m_inGuard; }

    // The guard's texts.
    static QString adminQuestion();   // 对不起!系统检测到计算机时间可能异常,您确认无误吗?
    static QString adminAdvice();     // 请重新设置计算机系统时间后按确定.
    static QString userWarning();     // 对不起!本软件检测到您计算机的时间不正常!请调整后再按确定.

private:
    QDateTime now() const { return s.now ? s.now() : QDateTime::currentDateTime(); }
    // False when the user leaves the program from the guard.
    bool clockGuard(const QDateTime &endTime);

    HeartbeatServices s;
    bool m_inGuard = false;
};

} // namespace kv

#pragma once
// A second posting process for the tests: the test program started again with one test selected
// and its task in the environment. It posts numbered lines through the dispatcher on the account set
// it is given and reports each result on its own output line ("@@ <number> <result> <message>").
#include "platform/Database.h"
#include "posting/GoodInfLine.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace kv::test {

struct ChildTask
{
    QString file;
    int first = 1;             // number of the first line
    int count = 1;             // lines to post (0: until killed)
    int lockWaitMs = 10000;    // bound on waiting for the other process's writer lock
    bool alternate = false;    // stock-in and stock-out in turn, else stock-ins only
    JournalMode journal = JournalMode::Automatic;
};

inline QString journalName(JournalMode mode)
{
    switch (mode) {
    case JournalMode::Rollback: return QStringLiteral("rollback");
    case JournalMode::WriteAhead: return QStringLiteral("wal");
    case JournalMode::Automatic: break;
    }
    return QStringLiteral("automatic");
}

inline JournalMode journalOfName(const QString &name)
{
    if (name == QLatin1String("rollback"))
        return JournalMode::Rollback;
    if (name == QLatin1String("wal"))
        return JournalMode::WriteAhead;
    return JournalMode::Automatic;
}

inline void startChild(QProcess &process, const ChildTask &task)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_POSTING_CHILD_FILE"), task.file);
    env.insert(QStringLiteral("KV_POSTING_CHILD_FIRST"), QString::number(task.first));
    env.insert(QStringLiteral("KV_POSTING_CHILD_COUNT"), QString::number(task.count));
    env.insert(QStringLiteral("KV_POSTING_CHILD_WAIT"), QString::number(task.lockWaitMs));
    env.insert(QStringLiteral("KV_POSTING_CHILD_ALTERNATE"), task.alternate ? QStringLiteral("1") : QStringLiteral("0"));
    env.insert(QStringLiteral("KV_POSTING_CHILD_JOURNAL"), journalName(task.journal));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=PostingChildProcess.Run"), QStringLiteral("--gtest_brief=1")});
}

struct ChildReport
{
    int number = 0;
    int result = 0;
    QString message;
};

// The report lines in the output read so far.
inline QList<ChildReport> childReports(const QByteArray &output)
{
    QList<ChildReport> reports;
    for (const QByteArray &raw : output.split('\n')) {
        const QString lineText = QString::fromUtf8(raw);
        if (!lineText.startsWith(QStringLiteral("@@ ")))
            continue;
        const QStringList parts = lineText.mid(3).split(QLatin1Char(' '));
        if (parts.size() < 2)
            continue;
        reports.append({parts.at(0).toInt(), parts.at(1).toInt(), parts.mid(2).join(QLatin1Char(' '))});
    }
    return reports;
}

// The line a child posts as number n: one 螺丝 in at 2, or (alternating, odd n) one out.
inline GoodInfLine childLine(int n, bool out)
{
    GoodInfLine l = GoodInfLine::empty(out ? 1 : 0);
    l.sTexts = {QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M1"), QStringLiteral("一号库"),
                QStringLiteral("个"), QStringLiteral("张三"), out ? QStringLiteral("车间") : QStringLiteral("五金厂"),
                QString()};
    l.sValues = {QString::number(n), QStringLiteral("1"), out ? QString() : QStringLiteral("2"),
                 out ? QString() : QStringLiteral("2"), QString()};
    return l;
}

} // namespace kv::test

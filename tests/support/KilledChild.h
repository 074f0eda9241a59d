#pragma once
// The program stopped hard in the middle of its work, as the task list or the wall switch stops it:
// one test of this test program runs as a child process and is killed a chosen time after it says
// its work has begun.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

namespace kv::test {

// Runs the test childTest of this program in a child with the given variables added to this
// process's environment (and the offscreen platform), waits for its first line starting with
// marker, lets it work on for afterMs and kills it. Returns every line it wrote that starts with
// marker, or nothing, with the failure recorded, when it never began.
inline std::optional<QList<QByteArray>> runAndKill(const QString &childTest,
                                                   const QList<QPair<QString, QString>> &variables, int afterMs,
                                                   const QByteArray &marker = "@@ ")
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : variables)
        env.insert(name, value);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + childTest, QStringLiteral("--gtest_brief=1")});
    if (!child.waitForStarted()) {
        ADD_FAILURE() << "the child " << childTest.toStdString() << " did not start";
        return std::nullopt;
    }
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains(marker) && waited.elapsed() < 20000) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    if (!output.contains(marker)) {
        child.kill();
        child.waitForFinished(10000);
        ADD_FAILURE() << "the child never began its work: " << child.readAllStandardError().toStdString();
        return std::nullopt;
    }
    QThread::msleep(afterMs);
    child.kill();
    if (!child.waitForFinished(10000)) {
        ADD_FAILURE() << "the killed child did not end";
        return std::nullopt;
    }
    output += child.readAllStandardOutput();
    QList<QByteArray> marked;
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith(marker))
            marked.append(line);
    return marked;
}

} // namespace kv::test

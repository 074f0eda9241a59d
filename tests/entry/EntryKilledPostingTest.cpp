// The program killed while a user posts stock-in documents through the entry window, at a random
// moment of a posting: the set it leaves passes the integrity check, holds every document the window
// had finished once, with the stock and its layer agreeing with the lines, and the entry window
// opened on it next proposes the number after the last one posted.
#include "EntryLineFixture.h"

#include "core/SysValues.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

#include <signal.h>

namespace kv::test {
namespace {

const char *const kChildEnv = "KV_ENTRY_KILLED_CHILD";

class EntryKilledPosting : public EntryLineFixture
{
protected:
    // One stock-in document of one screw at 2.5, typed and confirmed as a user does; its number.
    QString postOne()
    {
        auto w = shown(0);
        const QString number = w->txtGoodInf[0]->text();
        typeCode(*w, QStringLiteral("A01"));
        typeInto(w->txtGoodInf[1], QStringLiteral("1"));
        QTest::keyClick(w->txtGoodInf[1], Qt::Key_Tab);
        QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
        return w->isVisible() ? QString() : number;
    }
};

// The program that is killed: it reports its set's file, then each document it finished.
TEST_F(EntryKilledPosting, ChildPostsUntilKilled)
{
    if (qEnvironmentVariableIsEmpty(kChildEnv))
        GTEST_SKIP() << "runs only as the child of the killed-posting test";
    std::printf("@@file %s\n", qPrintable(path));
    std::fflush(stdout);
    for (;;) {
        const QString number = postOne();
        if (number.isEmpty()) {
            std::printf("@@refused %s\n", qPrintable(ui.lastMessage()));
            std::fflush(stdout);
            return;
        }
        std::printf("@@posted %s\n", qPrintable(number));
        std::fflush(stdout);
    }
}

TEST_F(EntryKilledPosting, TheSetLeftHoldsEveryFinishedDocumentOnceAndTheNextNumberFollows)
{
    QRandomGenerator random(20261218);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildEnv), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=EntryKilledPosting.ChildPostsUntilKilled"),
                     QStringLiteral("--gtest_brief=1")});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        // Some documents first, then the kill somewhere inside the next ones.
        while (output.count("@@posted") < 3 + round && waited.elapsed() < 60000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            output += child.readAllStandardOutput();
        }
        QThread::msleep(random.bounded(150));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        output += child.readAllStandardOutput();
        ASSERT_FALSE(output.contains("@@refused")) << output.toStdString();

        QString file;
        QStringList finished;
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("@@file "))
                file = QString::fromUtf8(line.mid(7));
            else if (line.startsWith("@@posted "))
                finished << QString::fromUtf8(line.mid(9));
        }
        ASSERT_FALSE(file.isEmpty()) << output.toStdString();
        ASSERT_GE(finished.size(), 3);

        OpenOptions options;
        options.password = kTestPassword;
        {
            auto left = Database::open(file, options);
            QString report;
            EXPECT_TRUE(left->integrityCheck(&report)) << report.toStdString();
            // Each finished document once; at most the one in flight beyond them.
            for (const QString &number : finished)
                EXPECT_EQ(left->scalar(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 入库单号=?"), {number}).toInt(), 1)
                    << number.toStdString();
            const int lines = left->scalar(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")).toInt();
            EXPECT_TRUE(lines == finished.size() || lines == finished.size() + 1) << lines;
            EXPECT_EQ(left->scalar(QStringLiteral("SELECT COUNT(DISTINCT 入库单号) FROM 入库记录表")).toInt(), lines);
            // One screw at 2.5 a line: the stock, its layer and the goods' figures follow the lines.
            EXPECT_EQ(left->scalar(QStringLiteral("SELECT SUM(数量) FROM 当前库存表")).toDouble(), double(lines));
            EXPECT_EQ(left->scalar(QStringLiteral("SELECT SUM(数量) FROM 库存序列表")).toDouble(), double(lines));
            EXPECT_EQ(left->scalar(QStringLiteral("SELECT SUM(总额) FROM 入库记录表")).toDouble(), 2.5 * lines);
            const QString last = left->scalar(QStringLiteral("SELECT MAX(CAST(入库单号 AS INTEGER)) FROM 入库记录表")).toString();
            EXPECT_EQ(GetSysValue(QStringLiteral("LastCode0"), QStringLiteral("0"), *left, ui).toInt(), last.toInt());

            // The next entry window on that set proposes the number after the last.
            current.replace(std::move(left));
            ASSERT_EQ(LoadAccountSettings(data(), ui, settings), 0);
            auto w = open(0);
            EXPECT_EQ(w->txtGoodInf[0]->text().toInt(), last.toInt() + 1) << w->txtGoodInf[0]->text().toStdString();
        }
        QDir(QFileInfo(file).absolutePath()).removeRecursively();
    }
}

} // namespace
} // namespace kv::test

// The writer lock between two processes: this test binary runs itself as the second process.
#include "DatabaseTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <cstdlib>

using namespace kv;
using namespace kv::test;

namespace {

// The parent passes its settings to the child through these environment variables. The first also
// acts as the switch that lets the child test run at all.
const char *kChildPath = "KV_WRITER_CHILD_DB";
const char *kChildReady = "KV_WRITER_CHILD_READY";
const char *kChildHoldMs = "KV_WRITER_CHILD_HOLD_MS";
const char *kChildExclusive = "KV_WRITER_CHILD_EXCLUSIVE";
const char *kChildJournal = "KV_WRITER_CHILD_JOURNAL";

} // namespace

// Runs only as the child process: takes the writer lock, writes a row, holds the lock a while,
// then commits.
TEST(PlatformWriterLockChild, HoldsTheWriterLock)
{
    // In an ordinary run of the whole test binary the variable is unset, so this test steps aside.
    if (qEnvironmentVariableIsEmpty(kChildPath))
        GTEST_SKIP() << "runs only as the second process of PlatformWriterLock";
    OpenOptions options;
    options.password = kDbPassword;
    options.exclusive = qEnvironmentVariableIntValue(kChildExclusive) != 0;
    options.journal = qEnvironmentVariableIntValue(kChildJournal) != 0 ? JournalMode::WriteAhead : JournalMode::Rollback;
    auto db = Database::open(qEnvironmentVariable(kChildPath), options);
    // A negative time means that the child dies inside its transaction instead of committing.
    const int holdMs = qEnvironmentVariableIntValue(kChildHoldMs);
    if (holdMs < 0)   // a small cache makes the writer spill pages into the file before it dies
        db->scalar(QStringLiteral("PRAGMA cache_size=5"));
    db->beginTrans();
    db->execAffected(QStringLiteral("INSERT INTO T(Who) VALUES('child')"));
    // 3000 rows outgrow the five-page cache. Without them the unfinished changes could stay in
    // memory, and the next open would have nothing in the file to undo.
    for (int i = 0; holdMs < 0 && i < 3000; ++i)
        db->execAffected(QStringLiteral("INSERT INTO T(Who) VALUES('filler')"));
    // The file's existence is the signal to the parent. It is created only after the inserts have
    // succeeded, so a parent that sees it knows the lock is held.
    QFile ready(qEnvironmentVariable(kChildReady));
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    // std::_Exit runs no destructors, so db gets no chance to roll back or close the file in
    // order.
    if (holdMs < 0)
        std::_Exit(0);   // dies inside the transaction, as on a power cut: the journal stays behind
    QThread::msleep(holdMs);
    db->commitTrans();
}

namespace {

// The parent's side of the tests. Each test decides when its own connection is open: it is closed
// with db.reset() before a child that needs the file alone or that is to leave a journal behind.
class PlatformWriterLock : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        db->createTable(QStringLiteral("T"), {FieldDef::text(QStringLiteral("Who"), 10)});
    }

    // Starts the child holding the lock for holdMs and returns once it holds it.
    void startChild(QProcess &child, int holdMs, bool exclusive = false)
    {
        const QString ready = dir.filePath(QStringLiteral("ready"));
        // A file left by an earlier child in the same test would end the wait below before the new
        // child has the lock.
        QFile::remove(ready);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildPath), path);
        env.insert(QString::fromLatin1(kChildReady), ready);
        env.insert(QString::fromLatin1(kChildHoldMs), QString::number(holdMs));
        env.insert(QString::fromLatin1(kChildExclusive), exclusive ? QStringLiteral("1") : QStringLiteral("0"));
        // The child opens the file in the fixture's current journal mode, so a test must set
        // journal before it starts the child.
        env.insert(QString::fromLatin1(kChildJournal),
                   journal == JournalMode::WriteAhead ? QStringLiteral("1") : QStringLiteral("0"));
        child.setProcessEnvironment(env);
        // The filter limits the second process to the child test; without it the child would run
        // the other tests as well.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=PlatformWriterLockChild.*")});
        ASSERT_TRUE(child.waitForStarted());
        QElapsedTimer timer;
        timer.start();
        // Looks every 5 ms for up to 20 seconds. If the signal never comes, the check below prints
        // the child's output.
        while (!QFile::exists(ready) && timer.elapsed() < 20000)
            QThread::msleep(5);
        ASSERT_TRUE(QFile::exists(ready)) << child.readAll().toStdString();
    }

    int rowsOf(const char *who)
    {
        return db->scalar(QStringLiteral("SELECT count(*) FROM T WHERE Who=?"), {QString::fromUtf8(who)}).toInt();
    }
};

} // namespace

TEST_F(PlatformWriterLock, SecondWriterWaitsWithinTheBoundOrFailsWith3260)
{
    struct Case
    {
        const char *name;
        int holdMs;
        int waitMs;
        bool plainStatement;   // an INSERT outside any transaction instead of beginTrans
        int expected;
    };
    // In the first case the child commits after 600 ms, well inside the 8000 ms wait. In the other
    // two the wait ends after 400 ms while the child still holds the lock for 3000 ms.
    const Case cases[] = {
        {"first commits within the bound: the second proceeds", 600, 8000, false, 0},
        {"bound passes first: 3260 and nothing written", 3000, 400, false, DbErr::RecordLocked},
        {"plain statement, bound passes first", 3000, 400, true, DbErr::RecordLocked},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.reset();
        OpenOptions o = options();
        o.lockWait = std::chrono::milliseconds(c.waitMs);
        db = Database::open(path, o);
        // Rows from the case before would spoil the counts at the end of the loop.
        db->execAffected(QStringLiteral("DELETE FROM T"));

        QProcess child;
        startChild(child, c.holdMs);
        QElapsedTimer timer;
        timer.start();
        const int error = errorOf([&] {
            if (c.plainStatement) {
                db->execAffected(QStringLiteral("INSERT INTO T(Who) VALUES('parent')"));
            } else {
                db->beginTrans();
                db->execAffected(QStringLiteral("INSERT INTO T(Who) VALUES('parent')"));
                db->commitTrans();
            }
        });
        const qint64 waited = timer.elapsed();
        EXPECT_EQ(error, c.expected);
        if (c.expected == DbErr::RecordLocked) {
            // At least 380 ms must pass, with 20 ms allowed for timer error, so the writer did
            // wait. Less than the hold time shows that the bound ended the wait, not the child's
            // commit.
            EXPECT_GE(waited, c.waitMs - 20);
            EXPECT_LT(waited, c.holdMs);
            EXPECT_EQ(db->transactionDepth(), 0);
        }
        // The child commits only after its hold time, so its row can be counted reliably once it
        // has exited.
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        EXPECT_EQ(rowsOf("child"), 1);
        EXPECT_EQ(rowsOf("parent"), c.expected == 0 ? 1 : 0);
    }
}

TEST_F(PlatformWriterLock, WriterThatDiesLeavesNothingAndTheFileStillOpens)
{
    // With this connection closed, the child is the last to use the file and nothing here can
    // clean up after it.
    db.reset();
    QProcess child;
    startChild(child, -1);
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-journal")));
    // Taken before the next open, because that open restores the old pages.
    const QByteArray spilled = fileBytes();
    db = Database::open(path, options());
    EXPECT_NE(fileBytes(), spilled);   // the journal was played back
    EXPECT_EQ(rowsOf("child"), 0);
    EXPECT_EQ(rowsOf("filler"), 0);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    EXPECT_TRUE(db->integrityCheck());
}

TEST_F(PlatformWriterLock, ExclusiveOpenInAnotherProcessKeepsThisOneOut)
{
    db.reset();
    QProcess child;
    // The child holds the file alone for 1500 ms, and the open below must fail within that time.
    startChild(child, 1500, true);
    EXPECT_EQ(errorOf([&] { Database::open(path, options()); }), DbErr::InUse);
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);

    // And the other way round: while this process has it open, the other cannot have it alone.
    db = Database::open(path, options());
    QProcess refused;
    // startChild is no use here: it waits for the ready file, and this child must fail before
    // creating it. The journal variable is left unset, which the child reads as 0, the rollback
    // journal.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildPath), path);
    env.insert(QString::fromLatin1(kChildReady), dir.filePath(QStringLiteral("never")));
    env.insert(QString::fromLatin1(kChildHoldMs), QStringLiteral("0"));
    env.insert(QString::fromLatin1(kChildExclusive), QStringLiteral("1"));
    refused.setProcessEnvironment(env);
    refused.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PlatformWriterLockChild.*")});
    ASSERT_TRUE(refused.waitForFinished(30000));
    // The refused open ends the child test as a failure, hence the exit code. The missing file
    // shows that it got no further than the open.
    EXPECT_NE(refused.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never"))));
}

namespace {

TEST_F(PlatformWriterLock, WriterThatDiesUnderWriteAheadLoggingLeavesNothing)
{
    db.reset();
    journal = JournalMode::WriteAhead;
    // Opening once puts the file into write-ahead mode. It is closed again so that the child is
    // the only process using it when it dies.
    db = Database::open(path, options());
    ASSERT_EQ(db->journalMode(), JournalMode::WriteAhead);
    db.reset();
    QProcess child;
    startChild(child, -1);
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    // A read-only open replays the log for itself and changes nothing.
    const QByteArray crashed = fileBytes();
    {
        OpenOptions readOnly = options();
        readOnly.readOnly = true;
        auto reader = Database::open(path, readOnly);
        // The fixture's table starts empty, so a count of 0 means that none of the child's rows
        // are visible.
        EXPECT_EQ(reader->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 0);
    }
    EXPECT_EQ(fileBytes(), crashed);
    db = Database::open(path, options());
    EXPECT_EQ(rowsOf("child"), 0);
    EXPECT_EQ(rowsOf("filler"), 0);
    EXPECT_TRUE(db->integrityCheck());
}

// Under the rollback journal, unfinished pages are already in the main file, and undoing them
// means writing to it. A read-only open cannot do that, so it has to refuse rather than show
// half-made changes.
TEST_F(PlatformWriterLock, ReadOnlyOpenAfterAnInterruptedWriterSaysWhatHappenedAndHowToFixIt)
{
    db.reset();
    QProcess child;
    startChild(child, -1);
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-journal")));
    const QByteArray crashed = fileBytes();
    OpenOptions readOnly = options();
    readOnly.readOnly = true;
    try {
        Database::open(path, readOnly);
        FAIL() << "a read-only open read past the unfinished updates";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), DbErr::ReadOnly);
        EXPECT_TRUE(e.message().contains(QStringLiteral("没有正常关闭"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("写权限"))) << e.message().toStdString();
    }
    // The refused open must not have altered the file.
    EXPECT_EQ(fileBytes(), crashed);
    // The fix it names: one ordinary open, then read-only opens work.
    db = Database::open(path, options());
    db.reset();
    auto reader = Database::open(path, readOnly);
    EXPECT_EQ(reader->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 0);
}

TEST_F(PlatformWriterLock, ReadersHoldTheWriterBackOnlyUnderTheRollbackJournal)
{
    for (const JournalMode mode : {JournalMode::Rollback, JournalMode::WriteAhead}) {
        SCOPED_TRACE(mode == JournalMode::Rollback ? "rollback" : "wal");
        db.reset();
        journal = mode;
        OpenOptions o = options();
        // A short bound, since the rollback case has to wait it out in full.
        o.lockWait = std::chrono::milliseconds(300);
        db = Database::open(path, o);
        ASSERT_EQ(db->journalMode(), mode);
        db->execAffected(QStringLiteral("DELETE FROM T"));
        for (int i = 0; i < 20; ++i)
            db->execAffected(QStringLiteral("INSERT INTO T(Who) VALUES('old')"));
        auto reader = Database::open(path, options());
        QSqlQuery report = reader->exec(QStringLiteral("SELECT * FROM T"));
        // Reading one row of twenty leaves the SELECT unfinished, so the reader keeps its read
        // lock while the writer tries.
        ASSERT_TRUE(report.next());
        const int error = errorOf([&] {
            Transaction t(*db);
            db->execAffected(QStringLiteral("INSERT INTO T(Who) VALUES('parent')"));
            t.commit();
        });
        // Ends the SELECT before its connection is closed, which also releases the read lock
        // before the rows are counted.
        report.finish();
        reader.reset();
        // With a rollback journal the commit must wait for readers to leave and runs out of time.
        // With write-ahead logging the new row goes to the log while the reader keeps its older
        // view.
        EXPECT_EQ(error, mode == JournalMode::Rollback ? DbErr::RecordLocked : 0);
        EXPECT_EQ(rowsOf("parent"), mode == JournalMode::Rollback ? 0 : 1);
        EXPECT_EQ(db->transactionDepth(), 0);
    }
}

TEST_F(PlatformWriterLock, CheckpointLeavesTheWholeSetInTheFile)
{
    db.reset();
    journal = JournalMode::WriteAhead;
    db = Database::open(path, options());
    for (int i = 0; i < 50; ++i)
        db->execAffected(QStringLiteral("INSERT INTO T(Who) VALUES('row')"));
    // Shows that there is something in the log to move; otherwise the checkpoint would prove
    // nothing.
    ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    db->checkpoint();
    EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    // A bare copy of the file alone, as a backup makes it, holds every row.
    const QString copy = dir.filePath(QStringLiteral("copy.dat"));
    ASSERT_TRUE(QFile::copy(path, copy));
    OpenOptions o = options();
    o.readOnly = true;
    // No log lies beside the copy, so its 50 rows can come only from the file itself.
    auto copied = Database::open(copy, o);
    EXPECT_EQ(copied->scalar(QStringLiteral("SELECT count(*) FROM T WHERE Who='row'")).toInt(), 50);
}

} // namespace

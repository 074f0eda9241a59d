// Repair of the damage that happens to copies: a file missing its last page (a copy cut short) and
// one with bytes flipped. What can be read comes back row by row into a new file, the damaged
// original stays beside it byte for byte, and the repair says how many rows of which tables.
#include "DatabaseTestSupport.h"
#include "support/ImmutableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>

using namespace kv;
using namespace kv::test;

namespace {

constexpr int kGoods = 2000;
constexpr int kRecords = 500;

const char *const kRepairChildPath = "KV_REPAIR_CHILD_DB";

class PlatformRepair : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        db->createTable(QStringLiteral("货品信息表"), {FieldDef::longAuto(QStringLiteral("ID")),
                                                  FieldDef::text(QStringLiteral("名称"), 100)});
        db->createTable(QStringLiteral("入库记录表"), {FieldDef::longAuto(QStringLiteral("RecID")),
                                                  FieldDef::of(QStringLiteral("ID"), FieldType::Long),
                                                  FieldDef::of(QStringLiteral("数量"), FieldType::Currency)});
        Transaction t(*db);
        for (int i = 0; i < kGoods; ++i)
            db->execAffected(QStringLiteral("INSERT INTO 货品信息表(名称) VALUES(?)"),
                             {QStringLiteral("货品%1-").arg(i).repeated(3)});
        for (int i = 0; i < kRecords; ++i)
            db->execAffected(QStringLiteral("INSERT INTO 入库记录表(ID, 数量) VALUES(?, ?)"), {i % kGoods + 1, i});
        t.commit();
        // Saved queries made after the rows: the schema then ends on the last pages of the file,
        // as in a set whose users saved queries over the years.
        for (int i = 0; i < 40; ++i)
            db->createView(QStringLiteral("查询%1").arg(i),
                           QStringLiteral("SELECT ID, 名称 FROM 货品信息表 WHERE 名称 <> '%1'")
                               .arg(QStringLiteral("很长的条件文字").repeated(20)),
                           QStringLiteral("货品信息表"));
        db.reset();
    }

    void writeBytes(const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray bytesOf(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static qint64 rowsIn(const Database::RepairReport &report, const QString &table)
    {
        for (const auto &[name, rows] : report.rows)
            if (name == table)
                return rows;
        return -1;
    }
    // Repairs the damaged file and checks what every repair must give.
    Database::RepairReport repairAndCheck(const QByteArray &damaged)
    {
        EXPECT_EQ(errorOf([&] { Database::open(path, options()); }), DbErr::Damaged);
        EXPECT_EQ(bytesOf(path), damaged);
        const Database::RepairReport report = Database::repair(path, kDbPassword);
        // The damaged original lies beside the new file, untouched.
        EXPECT_TRUE(QFileInfo(report.keptPath).absolutePath() == QFileInfo(path).absolutePath());
        EXPECT_NE(report.keptPath, QFileInfo(path).absoluteFilePath());
        EXPECT_EQ(bytesOf(report.keptPath), damaged);
        EXPECT_TRUE(report.summary().contains(QStringLiteral("货品信息表"))) << report.summary().toStdString();
        EXPECT_TRUE(report.summary().contains(QDir::toNativeSeparators(report.keptPath)));
        auto repaired = Database::open(path, options());
        EXPECT_TRUE(repaired->integrityCheck());
        EXPECT_EQ(repaired->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toLongLong(),
                  rowsIn(report, QStringLiteral("货品信息表")));
        // Nothing of the work files is left behind.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files);
        for (const QString &name : left)
            EXPECT_FALSE(name.contains(QStringLiteral("kvrepair"))) << name.toStdString();
        return report;
    }
};

TEST_F(PlatformRepair, ACopyMissingItsLastPageGivesBackEveryReadableRow)
{
    QByteArray bytes = bytesOf(path);
    bytes.chop(4096);
    writeBytes(bytes);
    const Database::RepairReport report = repairAndCheck(bytes);
    EXPECT_EQ(rowsIn(report, QStringLiteral("货品信息表")), kGoods);
    EXPECT_EQ(rowsIn(report, QStringLiteral("入库记录表")), kRecords);
}

TEST_F(PlatformRepair, FlippedBytesCostOnlyTheRowsOnTheDamagedPages)
{
    QByteArray bytes = bytesOf(path);
    QRandomGenerator random(19);
    // 64 bytes flipped in the pages after the first (the first holds the header).
    for (int i = 0; i < 64; ++i) {
        const int at = 4096 + int(random.bounded(quint32(bytes.size() - 4096)));
        bytes[at] = char(~bytes.at(at));
    }
    writeBytes(bytes);
    const Database::RepairReport report = repairAndCheck(bytes);
    EXPECT_GT(rowsIn(report, QStringLiteral("货品信息表")), 0);
    EXPECT_LE(rowsIn(report, QStringLiteral("货品信息表")), kGoods);
    EXPECT_GT(rowsIn(report, QStringLiteral("入库记录表")), 0);
}

// The table made last loses its only page with the end of the file: none of its rows can be read.
// The repair still ends, gives back every other row and names that table as it is named, a "%" and
// a digit in its name included.
TEST_F(PlatformRepair, ATableNoneOfWhoseRowsCanBeReadStillEndsTheRepair)
{
    {
        auto opened = Database::open(path, options());
        opened->createTable(QStringLiteral("费用%2"), {FieldDef::longAuto(QStringLiteral("ID"))});
        opened->exec(QStringLiteral("INSERT INTO \"费用%2\" DEFAULT VALUES"));
    }
    QByteArray bytes = bytesOf(path);
    bytes.chop(4096);
    writeBytes(bytes);
    const Database::RepairReport report = repairAndCheck(bytes);
    EXPECT_EQ(rowsIn(report, QStringLiteral("货品信息表")), kGoods);
    EXPECT_EQ(rowsIn(report, QStringLiteral("入库记录表")), kRecords);
    EXPECT_EQ(rowsIn(report, QStringLiteral("费用%2")), 0);
    EXPECT_TRUE(report.summary().contains(QStringLiteral("费用%2 0 条"))) << report.summary().toStdString();
}

TEST_F(PlatformRepair, AFailedRepairPutsTheOriginalBack)
{
    QByteArray bytes = bytesOf(path);
    bytes.chop(4096);
    writeBytes(bytes);
    EXPECT_EQ(errorOf([&] { Database::repair(path, QStringLiteral("wrong")); }), DbErr::WrongPassword);
    EXPECT_EQ(bytesOf(path), bytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("storage.dat")});
}

// A set whose program ended unclean has its write-ahead log beside it; the repair reads the log in
// and moves it aside with the damaged original. A log that cannot be moved (a file nobody may
// change) would stay beside the repaired file, and SQLite would read the old file's pages from it
// into the new one: the repair is refused instead, and the set and its log stay as they were.
TEST_F(PlatformRepair, ALogThatCannotBeMovedAsideKeepsTheSetAsItWas)
{
    const QString unclean = dir.filePath(QStringLiteral("unclean.dat"));
    {
        OpenOptions o = options();
        o.journal = JournalMode::WriteAhead;
        auto live = Database::open(path, o);
        live->exec(QStringLiteral("UPDATE 货品信息表 SET 名称 = '日志里的名称' WHERE ID <= 100"));
        ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
        // The set and its log as a power cut leaves them.
        ASSERT_TRUE(QFile::copy(path, unclean));
        ASSERT_TRUE(QFile::copy(path + QStringLiteral("-wal"), unclean + QStringLiteral("-wal")));
    }
    const QByteArray setBytes = bytesOf(unclean);
    const QByteArray logBytes = bytesOf(unclean + QStringLiteral("-wal"));
    {
        ImmutableFile pinned(unclean + QStringLiteral("-wal"));
        if (!pinned.ok())
            GTEST_SKIP() << "the file system has no immutable flag";
        EXPECT_EQ(errorOf([&] { Database::repair(unclean, kDbPassword); }), DbErr::CannotOpenFile);
    }
    EXPECT_EQ(bytesOf(unclean), setBytes);
    EXPECT_EQ(bytesOf(unclean + QStringLiteral("-wal")), logBytes);
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        EXPECT_TRUE(name.startsWith(QStringLiteral("storage.dat")) || name.startsWith(QStringLiteral("unclean.dat")))
            << name.toStdString();
    // Opened, the set reads its log as it did before.
    auto opened = Database::open(unclean, options());
    EXPECT_TRUE(opened->integrityCheck());
    EXPECT_EQ(opened->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表 WHERE 名称 = '日志里的名称'")).toInt(), 100);
    opened.reset();

    // With the log movable, the same repair gives the set back whole, the log's rows in it.
    const Database::RepairReport report = Database::repair(unclean, kDbPassword);
    EXPECT_EQ(rowsIn(report, QStringLiteral("货品信息表")), kGoods);
    auto repaired = Database::open(unclean, options());
    EXPECT_TRUE(repaired->integrityCheck());
    EXPECT_EQ(repaired->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表 WHERE 名称 = '日志里的名称'")).toInt(), 100);
}

// The set reached through a link (one in the data folder to the set on a shared drive): the repair
// puts the repaired file where the link leads, keeps the damaged original beside it there, and the
// link still leads to the set, so every program that opens the set by its own name sees the repair.
TEST_F(PlatformRepair, ASetReachedThroughALinkIsRepairedWhereTheLinkLeads)
{
    QByteArray bytes = bytesOf(path);
    bytes.chop(4096);
    writeBytes(bytes);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString link = elsewhere.filePath(QStringLiteral("帐套链接.dat"));
    ASSERT_TRUE(QFile::link(path, link));

    const Database::RepairReport report = Database::repair(link, kDbPassword);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(QFileInfo(report.keptPath).absolutePath(), QFileInfo(path).absolutePath());
    EXPECT_EQ(bytesOf(report.keptPath), bytes);
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("帐套链接.dat")});
    // Opened by its own name, the set is the repaired one.
    auto repaired = Database::open(path, options());
    EXPECT_TRUE(repaired->integrityCheck());
    EXPECT_EQ(repaired->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toLongLong(), kGoods);
}

// The repair in a program of its own, for the test below to kill.
TEST(PlatformRepairChild, Run)
{
    if (qEnvironmentVariableIsEmpty(kRepairChildPath))
        GTEST_SKIP() << "runs only as the child of the killed-repair test";
    Database::repair(qEnvironmentVariable(kRepairChildPath), kDbPassword);
    std::printf("REPAIRED\n");
    std::fflush(stdout);
}

// A repair killed at any moment (a power cut, the program killed) leaves the set at its name: the
// damaged original byte for byte until the repaired file has taken its place, and the repaired file
// with the original kept beside it after that. Repairing again then works.
TEST_F(PlatformRepair, KilledAtAnyMomentTheSetIsStillAtItsName)
{
    // More rows, so the repair lasts long enough to be killed in every part of it.
    {
        auto big = Database::open(path, options());
        Transaction t(*big);
        for (int i = 0; i < 15000; ++i)
            big->execAffected(QStringLiteral("INSERT INTO 入库记录表(ID, 数量) VALUES(?, ?)"), {i % kGoods + 1, i});
        t.commit();
    }
    QByteArray damaged = bytesOf(path);
    damaged.chop(4096);
    const QString repairWork = path + QStringLiteral(".kvrepair");
    const auto runChild = [&](QProcess &child) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRepairChildPath), path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PlatformRepairChild.Run")});
        return child.waitForStarted();
    };
    const auto reset = [&] {
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
        writeBytes(damaged);
    };

    // How long a whole repair takes here, to spread the kills over it.
    reset();
    QElapsedTimer whole;
    whole.start();
    {
        QProcess child;
        ASSERT_TRUE(runChild(child));
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_TRUE(child.readAllStandardOutput().contains("REPAIRED"));
    }
    const int lasts = int(whole.elapsed());

    QRandomGenerator random(20261215);
    int keptOriginal = 0, repaired = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        reset();
        QProcess child;
        ASSERT_TRUE(runChild(child));
        if (round < 4) {
            // Killed as soon as the repaired file is begun: the original is in the middle of its repair.
            QElapsedTimer waited;
            waited.start();
            while (!QFileInfo::exists(repairWork) && child.state() == QProcess::Running && waited.elapsed() < 30000)
                QThread::usleep(200);
            ASSERT_TRUE(QFileInfo::exists(repairWork) || child.state() != QProcess::Running);
        } else {
            QThread::msleep(random.bounded(lasts + 1));
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));

        ASSERT_TRUE(QFileInfo::exists(path));
        const QByteArray now = bytesOf(path);
        if (now == damaged) {
            ++keptOriginal;
            EXPECT_EQ(errorOf([&] { Database::open(path, options()); }), DbErr::Damaged);
        } else {
            ++repaired;
            EXPECT_TRUE(Database::open(path, options())->integrityCheck());
            // The original is kept beside the repaired file.
            QStringList kept;
            for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
                if (name.contains(QStringLiteral("损坏")) && !name.contains(QLatin1Char('-') + QStringLiteral("journal")))
                    kept << name;
            ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(bytesOf(dir.filePath(kept.first())), damaged);
            continue;
        }
        // What the killed repair left does not keep the next one from working.
        const Database::RepairReport report = Database::repair(path, kDbPassword);
        EXPECT_EQ(bytesOf(report.keptPath), damaged);
        EXPECT_TRUE(Database::open(path, options())->integrityCheck());
    }
    EXPECT_GT(keptOriginal, 0);
    std::printf("[ figures  ] repair of %d ms: %d kills before the replacement, %d after\n", lasts, keptOriginal,
                repaired);
}

} // namespace

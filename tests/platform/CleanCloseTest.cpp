// The integrity check of an open runs when the file may be damaged: after an unclean end, or when
// anything wrote the file after the program closed it cleanly. A file nobody touched since its clean
// close opens without reading it whole; damage there is found by the check that runs in the
// background once the set is open, and by the full check that backups and maintenance run.
#include "DatabaseTestSupport.h"
#include "platform/IntegrityWatch.h"

#include <QElapsedTimer>
#include <QTest>
#include <optional>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace kv;
using namespace kv::test;

namespace {

class PlatformCleanClose : public DatabaseFixture, public ::testing::WithParamInterface<JournalMode>
{
protected:
    void SetUp() override
    {
        journal = GetParam();
        DatabaseFixture::SetUp();
        db->createTable(QStringLiteral("货品信息表"), {FieldDef::longAuto(QStringLiteral("ID")),
                                                  FieldDef::text(QStringLiteral("名称"), 100)});
        Transaction t(*db);
        for (int i = 0; i < 2000; ++i)
            db->execAffected(QStringLiteral("INSERT INTO 货品信息表(名称) VALUES(?)"),
                             {QStringLiteral("货品%1-").arg(i).repeated(3)});
        t.commit();
        db.reset();
    }

    struct timespec modified() const
    {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mtim;
    }
    void setModified(const struct timespec &when) const
    {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1] = when;
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    }
    // Fills a page in the middle of the table with 0xff, in place (the size stays).
    void smashAPage() const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 page = f.size() / 4096 / 2;
        f.seek(page * 4096);
        f.write(QByteArray(4096, char(0xff)));
    }
    // Damages the file as a fault of the disk would: the bytes change, the file's times do not.
    void damageBehindTheProgramsBack() const
    {
        const struct timespec before = modified();
        smashAPage();
        setModified(before);
    }
};

} // namespace

TEST_P(PlatformCleanClose, AFileWrittenAfterItsCleanCloseIsChecked)
{
    smashAPage();
    EXPECT_EQ(errorOf([&] { Database::open(path, options()); }), DbErr::Damaged);
}

TEST_P(PlatformCleanClose, AFileUntouchedSinceItsCleanCloseOpensWithoutTheCheck)
{
    // The open reads only what it needs, so the damage is not seen there, but the full check made
    // before a backup and in maintenance reports it.
    damageBehindTheProgramsBack();
    std::unique_ptr<Database> opened;
    EXPECT_EQ(errorOf([&] { opened = Database::open(path, options()); }), 0);
    ASSERT_TRUE(opened);
    QString report;
    EXPECT_FALSE(opened->integrityCheck(&report));
    EXPECT_FALSE(report.isEmpty());
}

TEST_P(PlatformCleanClose, EveryCleanCloseMarksTheFileAgain)
{
    // Written and closed again: the next open trusts the new state as well.
    {
        auto again = Database::open(path, options());
        again->execAffected(QStringLiteral("INSERT INTO 货品信息表(名称) VALUES('新')"));
    }
    damageBehindTheProgramsBack();
    EXPECT_EQ(errorOf([&] { Database::open(path, options()); }), 0);
}

TEST_P(PlatformCleanClose, AJournalLeftBesideTheFileMeansAnUncleanEnd)
{
    damageBehindTheProgramsBack();
    QFile left(path + QStringLiteral("-journal"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(QByteArray(512, char(0x11)));
    left.close();
    EXPECT_EQ(errorOf([&] { Database::open(path, options()); }), DbErr::Damaged);
}

TEST_P(PlatformCleanClose, AReadOnlyOpenLeavesTheFileAsItWas)
{
    const struct timespec before = modified();
    OpenOptions readOnly = options();
    readOnly.readOnly = true;
    Database::open(path, readOnly).reset();
    const struct timespec after = modified();
    EXPECT_EQ(after.tv_sec, before.tv_sec);
    EXPECT_EQ(after.tv_nsec, before.tv_nsec);
}

TEST_P(PlatformCleanClose, OnlyAFileThatMayBeDamagedIsCheckedAtItsOpen)
{
    EXPECT_FALSE(Database::open(path, options())->checkedAtOpen());
    // Closed cleanly again by that open: still trusted.
    EXPECT_FALSE(Database::open(path, options())->checkedAtOpen());
    // Anything that wrote the file since gives it a new modification time: checked.
    struct timespec later = modified();
    later.tv_nsec = (later.tv_nsec + 1) % 1000000000L;
    setModified(later);
    EXPECT_TRUE(Database::open(path, options())->checkedAtOpen());
}

TEST_P(PlatformCleanClose, DamageFoundWhileOpenIsCheckedAgainAtTheNextOpen)
{
    damageBehindTheProgramsBack();
    {
        auto opened = Database::open(path, options());
        EXPECT_FALSE(opened->checkedAtOpen());
        opened->noteDamage();
    }
    // The close does not mark the file, so the next open checks it (and the repair is offered there).
    EXPECT_EQ(errorOf([&] { Database::open(path, options()); }), DbErr::Damaged);
}

namespace {

struct WatchResult
{
    IntegrityWatch::Outcome outcome;
    QStringList problems;
    QString path;
};

// The outcome the watch reports for the file, waited for through the event loop.
std::optional<WatchResult> watchOnce(IntegrityWatch &watch, const QString &path)
{
    std::optional<WatchResult> result;
    QObject::connect(&watch, &IntegrityWatch::finished, &watch,
                     [&](IntegrityWatch::Outcome o, const QStringList &p, const QString &f) { result = {o, p, f}; });
    watch.start(path);
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000))
        return std::nullopt;
    return result;
}

} // namespace

TEST_P(PlatformCleanClose, TheBackgroundCheckFindsWhatTheOpenLeftOut)
{
    damageBehindTheProgramsBack();
    auto opened = Database::open(path, options());
    ASSERT_FALSE(opened->checkedAtOpen());
    IntegrityWatch watch;
    const auto result = watchOnce(watch, path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, IntegrityWatch::Outcome::Damaged);
    EXPECT_FALSE(result->problems.isEmpty());
    EXPECT_EQ(result->path, path);
    EXPECT_FALSE(watch.running());
    // Postings go on while the check reads: it holds no lock a writer needs.
    EXPECT_EQ(errorOf([&] { opened->execAffected(QStringLiteral("INSERT INTO 货品信息表(名称) VALUES('新')")); }), 0);
}

TEST_P(PlatformCleanClose, TheBackgroundCheckOfASoundFileSaysSo)
{
    auto opened = Database::open(path, options());
    IntegrityWatch watch;
    const auto result = watchOnce(watch, path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, IntegrityWatch::Outcome::Sound);
    EXPECT_TRUE(result->problems.isEmpty());
}

TEST_P(PlatformCleanClose, ACancelledCheckStopsAndNeverReports)
{
    damageBehindTheProgramsBack();
    // Another program writes under the rollback journal and holds the file: the check waits for it.
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
    const bool rollback = journal == JournalMode::Rollback;
    if (rollback) {
        ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    IntegrityWatch watch;
    int reports = 0;
    QObject::connect(&watch, &IntegrityWatch::finished, &watch, [&] { ++reports; });
    watch.start(path);
    EXPECT_TRUE(watch.running());
    QElapsedTimer waited;
    waited.start();
    watch.cancel();
    // The wait for the lock (up to two seconds) ends with the cancel.
    if (rollback) {
        EXPECT_LT(waited.elapsed(), 1500);
    }
    EXPECT_FALSE(watch.running());
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    QTest::qWait(100);
    EXPECT_EQ(reports, 0);

    // A new check after a cancel reports as usual.
    const auto result = watchOnce(watch, path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, IntegrityWatch::Outcome::Damaged);
    EXPECT_GE(reports, 1);
}

INSTANTIATE_TEST_SUITE_P(Journals, PlatformCleanClose,
                         ::testing::Values(JournalMode::Rollback, JournalMode::WriteAhead));

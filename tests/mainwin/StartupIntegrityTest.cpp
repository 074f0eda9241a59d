// The start of the program on an account set it closed cleanly last time: the set opens without
// reading the whole file, the window shows, and the file is checked in the background afterwards.
// Damage found there reaches the user, and the next start checks the file (where the repair is
// offered); a set that closes stops its check.
#include "ProgramFixture.h"
#include "platform/IntegrityWatch.h"

#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace kv;
using namespace kv::test;

namespace {

const QString kDamaged = QStringLiteral("对不起,系统数据库意外损坏!");

class StartupIntegrity : public WorkspaceProgramFixture
{
protected:
    QString dataFile() const { return folder.filePath(QStringLiteral("storage.dat")); }

    // An account set with a table of its own that nothing at the start reads; closed cleanly.
    void makeSetWithSpareTable()
    {
        auto db = makeAccountSet();
        db->exec(QStringLiteral("CREATE TABLE 备用表(ID INTEGER PRIMARY KEY, 说明 TEXT)"));
        Transaction t(*db);
        for (int i = 0; i < 3000; ++i)
            db->execAffected(QStringLiteral("INSERT INTO 备用表(说明) VALUES(?)"), {QStringLiteral("说明%1-").arg(i).repeated(4)});
        t.commit();
        spareRoot = db->scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='备用表'")).toLongLong();
    }

    // The spare table's first page overwritten as a fault of the disk would: the file's size and
    // times stay, so the start trusts its clean close.
    void damageSpareTable() const
    {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(dataFile()).constData(), &st), 0);
        {
            QFile f(dataFile());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const QByteArray header = f.read(100);
            const int pageSize = (uchar(header.at(16)) << 8) | uchar(header.at(17));
            f.seek((spareRoot - 1) * pageSize);
            f.write(QByteArray(pageSize, char(0x5a)));
        }
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1] = st.st_mtim;
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dataFile()).constData(), times, 0), 0);
    }

    bool damageReported() const
    {
        for (const auto &m : ui.messages)
            if (m.text.startsWith(kDamaged))
                return true;
        return false;
    }

    qint64 spareRoot = 0;
};

} // namespace

TEST_F(StartupIntegrity, ASoundSetOpensWithoutTheCheckAndIsCheckedQuietlyAfterTheWindowShows)
{
    makeSetWithSpareTable();
    startProgram({});
    EXPECT_FALSE(program->workspace().core.CurrentDB->checkedAtOpen());
    ASSERT_TRUE(program->mainWindow()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return program->integrityWatch() != nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !program->integrityWatch()->running(); }, 20000));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(StartupIntegrity, DamageFoundInTheBackgroundReachesTheUserAndTheNextStartChecks)
{
    makeSetWithSpareTable();
    damageSpareTable();
    startProgram({});
    // The window is up before the check has said anything.
    EXPECT_TRUE(program->mainWindow()->isVisible());
    EXPECT_FALSE(damageReported());
    ASSERT_TRUE(QTest::qWaitFor([&] { return damageReported(); }, 20000)) << ui.lastMessage().toStdString();
    const auto &shown = ui.messages.last();
    EXPECT_TRUE(shown.text.contains(QStringLiteral("重新启动"))) << shown.text.toStdString();
    EXPECT_EQ(shown.icon, MsgIcon::Warning);

    closeProgram(program.get());
    program.reset();
    // The file is no longer trusted: its next open checks it and finds the damage.
    OpenOptions options;
    options.password = AccountSetPassword();
    try {
        Database::open(dataFile(), options);
        ADD_FAILURE() << "the damaged set opened without its check";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), DbErr::Damaged);
    }
}

TEST_F(StartupIntegrity, ClosingTheProgramStopsTheCheck)
{
    makeSetWithSpareTable();
    damageSpareTable();
    startProgram({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return program->integrityWatch() != nullptr; }, 5000));
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    program->mainWindow()->close();
    EXPECT_FALSE(program->integrityWatch()->running());
    QTest::qWait(100);
    // Whatever the check found before the close, nothing is reported once the set is closed.
    EXPECT_FALSE(damageReported()) << ui.lastMessage().toStdString();
}

// A statement read on a worker connection stands in for the window's own read only while the file
// is as it was when the read started; every other case falls back to the caller's connection.
#include "DatabaseTestSupport.h"

#include "platform/BackgroundRow.h"
#include "platform/DbError.h"

#include <QThread>

using namespace kv;
using namespace kv::test;

namespace {

class BackgroundRowTest : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        journal = JournalMode::WriteAhead;
        DatabaseFixture::SetUp();
        db->exec(QStringLiteral("CREATE TABLE t (n INTEGER, amount INTEGER)"));
        for (int i = 1; i <= 5; ++i)
            db->exec(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {i, i * 100});
    }

    const QString count = QStringLiteral("SELECT COUNT(*), SUM(amount) FROM t");
};

} // namespace

TEST_F(BackgroundRowTest, ReadsTheFirstRowOnAConnectionOfItsOwn)
{
    ASSERT_TRUE(BackgroundRow::suits(*db));
    BackgroundRow row(*db, count);
    const std::optional<QVariantList> values = row.take(*db);
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->size(), 2);
    EXPECT_EQ(values->at(0).toLongLong(), 5);
    EXPECT_EQ(values->at(1).toLongLong(), 1500);

    // A statement without rows gives an empty row, not a failure.
    BackgroundRow none(*db, QStringLiteral("SELECT n FROM t WHERE n > 99"));
    const std::optional<QVariantList> empty = none.take(*db);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST_F(BackgroundRowTest, AWriteAfterTheStartOrAFailureLeavesTheReadToTheCaller)
{
    struct Case
    {
        const char *name;
        QString sql;
        std::function<void(Database &)> meanwhile;
    };
    const Case cases[] = {
        {"a row written by the same connection", count,
         [](Database &d) { d.exec(QStringLiteral("INSERT INTO t VALUES (6, 600)")); }},
        {"a row written by another connection", count,
         [this](Database &) {
             std::unique_ptr<Database> other = Database::open(path, options());
             other->exec(QStringLiteral("UPDATE t SET amount = 0 WHERE n = 1"));
         }},
        {"a statement the file cannot run", QStringLiteral("SELECT COUNT(*) FROM missing"), [](Database &) {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundRow row(*db, c.sql);
        // The worker has read its row long before the write: the write alone must void it.
        QThread::msleep(200);
        c.meanwhile(*db);
        EXPECT_FALSE(row.take(*db).has_value());
    }
    // What the caller then counts itself is the file as it is now.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT SUM(amount) FROM t")).toLongLong(), 1500 + 600 - 100);
}

TEST_F(BackgroundRowTest, NotInsideATransactionNorUnderTheRollbackJournal)
{
    db->beginTrans();
    EXPECT_FALSE(BackgroundRow::suits(*db));
    db->rollback();
    EXPECT_TRUE(BackgroundRow::suits(*db));

    db.reset();
    journal = JournalMode::Rollback;
    db = Database::open(path, options());
    EXPECT_FALSE(BackgroundRow::suits(*db));
}

TEST_F(BackgroundRowTest, ALongReadIsStoppedWhenItIsNoLongerWanted)
{
    {
        // Would count for ever: the test ends only when the worker is stopped.
        BackgroundRow row(*db, QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c) "
                                              "SELECT COUNT(*) FROM c"));
        QThread::msleep(50);
    }
    SUCCEED();
}

/*
 * Checks that transactions nest, and that the layer's depth count stays in step with what the
 * database really has open. The tests write short marks into a one-column table and read them back
 * joined by commas, so the text shows which writes survived. Work is opened either by beginTrans
 * and its matching end, by a Transaction object, or by plain SQL that goes past the layer.
 */
#include "DatabaseTestSupport.h"

using namespace kv;
using namespace kv::test;

namespace {

class PlatformDatabaseTransaction : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        // Four bytes are enough for the marks, and they let "ABCDE" serve as the value that is
        // refused.
        db->createTable(QStringLiteral("T"), {FieldDef::text(QStringLiteral("V"), 4)});
    }
    void put(const char *v) { db->execAffected(QStringLiteral("INSERT INTO T(V) VALUES(?)"), {QString::fromUtf8(v)}); }
    QString contents()
    {
        QStringList values;
        // The rowid gives the order of insertion, so the result also shows the sequence of the
        // writes.
        QSqlQuery q = db->exec(QStringLiteral("SELECT V FROM T ORDER BY rowid"));
        while (q.next())
            values << q.value(0).toString();
        return values.join(',');
    }
};

} // namespace

TEST_F(PlatformDatabaseTransaction, SavepointsNestInsideTheWriter)
{
    struct Case
    {
        const char *name;
        bool commitInner;
        bool commitOuter;
        const char *expected;
    };
    const Case cases[] = {
        {"inner rolled back, outer committed: outer work kept", false, true, "A,C"},
        {"inner released, outer rolled back: both undone", true, false, ""},
        {"both committed", true, true, "A,B,C"},
        {"both rolled back", false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that commit leave rows behind, so each one starts by emptying the table.
        db->execAffected(QStringLiteral("DELETE FROM T"));
        db->beginTrans();
        put("A");
        db->beginTrans();
        EXPECT_EQ(db->transactionDepth(), 2);
        put("B");
        // Ends only the inner level. When it is rolled back, B disappears while A stays and C can
        // still follow.
        c.commitInner ? db->commitTrans() : db->rollback();
        EXPECT_EQ(db->transactionDepth(), 1);
        put("C");
        c.commitOuter ? db->commitTrans() : db->rollback();
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(contents(), QString::fromUtf8(c.expected));
    }
}

TEST_F(PlatformDatabaseTransaction, ARefusedStatementLeavesTheTransactionAndItsWork)
{
    Transaction t(*db);
    put("A");
    // Five letters exceed the four bytes; only this statement may fail, and the transaction must
    // stay usable.
    EXPECT_EQ(errorOf([&] { put("ABCDE"); }), DbErr::ValueTooLong);
    put("B");
    t.commit();
    EXPECT_EQ(contents(), QStringLiteral("A,B"));
}

TEST_F(PlatformDatabaseTransaction, TransactionObjectRollsBackUnlessCommitted)
{
    {
        Transaction t(*db);
        put("A");
    }
    EXPECT_EQ(contents(), QString());
    EXPECT_EQ(db->transactionDepth(), 0);
    // With nothing open, ending a transaction is an error and not a silent success.
    EXPECT_EQ(errorOf([&] { db->commitTrans(); }), DbErr::General);
    EXPECT_EQ(errorOf([&] { db->rollback(); }), DbErr::General);
}

TEST_F(PlatformDatabaseTransaction, SchemaChangesNestInTheCallersTransaction)
{
    Transaction t(*db);
    db->createTable(QStringLiteral("U"), {FieldDef::text(QStringLiteral("X"), 2)});
    db->addField(QStringLiteral("T"), FieldDef::text(QStringLiteral("W"), 2));
    // Whatever levels the schema calls open for themselves must be closed again, leaving only the
    // caller's.
    EXPECT_EQ(db->transactionDepth(), 1);
    t.rollback();
    EXPECT_FALSE(db->tableExists(QStringLiteral("U")));
    EXPECT_FALSE(db->field(QStringLiteral("T"), QStringLiteral("W")).has_value());
}

TEST_F(PlatformDatabaseTransaction, ATransactionEndedBehindOurBackIsNotReportedAsCommitted)
{
    db->beginTrans();
    put("A");
    // Ends the transaction without the layer's own rollback, so its count is still 1 when
    // commitTrans is called.
    db->execAffected(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(errorOf([&] { db->commitTrans(); }), DbErr::General);
    // The failed commit must also clear the count, or later work would seem nested in a
    // transaction that is gone.
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(contents(), QString());
}

TEST_F(PlatformDatabaseTransaction, NestsInsideATransactionBegunByPlainSql)
{
    db->execAffected(QStringLiteral("BEGIN"));
    put("A");
    // SQLite refuses a second BEGIN, so this level has to be a savepoint although the layer did
    // not open the outer one.
    db->beginTrans();
    put("B");
    db->commitTrans();
    db->beginTrans();
    put("C");
    db->rollback();
    db->execAffected(QStringLiteral("ROLLBACK"));
    // B was committed only into the outer transaction, so the plain ROLLBACK takes it away
    // together with A.
    EXPECT_EQ(contents(), QString());
}

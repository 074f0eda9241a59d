/*
 * Checks how the database compares and orders text, using a one-column table with a non-unique
 * index on that column. Equality is probed through counts, and order through a helper that inserts
 * texts and reads the column back sorted. The index has to follow the same order as the
 * comparisons, so the last test mixes plain and Chinese texts and then looks each one up again.
 */
#include "DatabaseTestSupport.h"

using namespace kv;
using namespace kv::test;

namespace {

class PlatformDatabaseCollation : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        // The base step creates db, so it must run before the table can be made.
        DatabaseFixture::SetUp();
        db->createTable(QStringLiteral("T"), {FieldDef::text(QStringLiteral("名称"), 50)});
        db->createIndex(QStringLiteral("T"), {QStringLiteral("名称"), {QStringLiteral("名称")}, false, false});
    }
    QStringList ordered(const QStringList &texts)
    {
        // Rows stay in T and the query reads the whole table, so the result is only the given
        // texts if T was empty before.
        for (const QString &t : texts)
            db->execAffected(QStringLiteral("INSERT INTO T(名称) VALUES(?)"), {t});
        QStringList result;
        QSqlQuery q = db->exec(QStringLiteral("SELECT 名称 FROM T ORDER BY 名称"));
        while (q.next())
            result << q.value(0).toString();
        return result;
    }
};

} // namespace

TEST_F(PlatformDatabaseCollation, ComparesWithoutRegardToCase)
{
    db->execAffected(QStringLiteral("INSERT INTO T(名称) VALUES('Bolt M6')"));
    struct Case
    {
        const char *probe;
        bool equal;
    };
    // Only case is ignored: a hyphen in place of the space, or one trailing space, makes a
    // different text.
    const Case cases[] = {{"bolt m6", true}, {"BOLT M6", true}, {"Bolt-M6", false}, {"Bolt M6 ", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.probe);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM T WHERE 名称=?"), {QString::fromUtf8(c.probe)}).toInt(),
                  c.equal ? 1 : 0);
    }
    // Mixed texts go through ICU and agree as well.
    db->execAffected(QStringLiteral("INSERT INTO T(名称) VALUES('螺丝-Ab')"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM T WHERE 名称='螺丝-aB'")).toInt(), 1);
}

TEST_F(PlatformDatabaseCollation, OrdersChineseByPinyin)
{
    // Read as ān, běi, cháng, the inserted order is exactly reversed.
    EXPECT_EQ(ordered({QStringLiteral("长"), QStringLiteral("北"), QStringLiteral("安")}),
              (QStringList{QStringLiteral("安"), QStringLiteral("北"), QStringLiteral("长")}));
}

TEST_F(PlatformDatabaseCollation, OrdersLettersAndDigitsAsICUDoesInEveryMix)
{
    // The fast path for plain letters and digits must agree with the slow path for the others, or an
    // index over both kinds would be out of order.
    const QStringList result = ordered({QStringLiteral("b2"), QStringLiteral("A10"), QStringLiteral("a1"),
                                        QStringLiteral("a-1"), QStringLiteral("阿"), QStringLiteral("B")});
    // With case ignored, "a1" is the beginning of "A10", and the shorter text comes first; the
    // same holds for "B" and "b2" below.
    EXPECT_EQ(result.indexOf(QStringLiteral("a1")) < result.indexOf(QStringLiteral("A10")), true);
    EXPECT_EQ(result.indexOf(QStringLiteral("A10")) < result.indexOf(QStringLiteral("B")), true);
    EXPECT_EQ(result.indexOf(QStringLiteral("B")) < result.indexOf(QStringLiteral("b2")), true);
    EXPECT_TRUE(db->integrityCheck());
    // Every lookup through the index finds its row.
    for (const QString &t : result)
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM T WHERE 名称=?"), {t}).toInt(), 1) << t.toStdString();
}

// A posting runs its statements on statements the connection keeps prepared. Whatever way a posting
// ends (done, refused half-way, raised from a rule of the account set), none of them is left
// stepped: another program can write and write the log back at once. And a change of the schema
// between two postings, made here or by another program, is what the next posting writes by.
#include "PostingFixture.h"

#include "core/WorkingSettings.h"
#include "posting/Partners.h"

using namespace kv;
using namespace kv::test;

namespace {

class PostingKeptStatements : public PostingFixture, public ::testing::WithParamInterface<JournalMode>
{
protected:
    void SetUp() override
    {
        journal = GetParam();
        PostingFixture::SetUp();
    }
    // Goods 轴承 with 7 units at 一号库 in two layers (2 at 10, 5 at 12).
    long stocked()
    {
        const long id = addGoods(QStringLiteral("G01"), QStringLiteral("轴承"), false, money("80"), 170);
        addStock(id, QStringLiteral("一号库"), "7");
        addLayer(id, "2", "10", "20", "2024-01-01 08:00:00");
        addLayer(id, "5", "12", "60", "2024-01-02 08:00:00");
        return id;
    }
    // Another program writes, commits and writes the log back into the file; each of these waits
    // for a read the posting left open (and gives up after a short wait).
    ::testing::AssertionResult anotherProgramWrites()
    {
        OpenOptions o;
        o.password = kTestPassword;
        o.lockWait = std::chrono::milliseconds(300);
        try {
            auto other = Database::open(path, o);
            Transaction t(*other);
            other->execAffected(QStringLiteral("UPDATE 货品信息表 SET 访问时间=访问时间"));
            t.commit();
            other->checkpoint();
        } catch (const DbError &e) {
            return ::testing::AssertionFailure() << e.message().toStdString();
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_P(PostingKeptStatements, NoneIsLeftBusyWhateverWayAPostingEnds)
{
    db->addField(QStringLiteral("出库记录表"), FieldDef::text(QStringLiteral("批号"), 4));
    settings.ActionEXDefs = QStringList{QString(), QStringLiteral("批号,,0"), QString(), QString()};
    const long id = stocked();
    struct Case
    {
        const char *name;
        int kind;
        const char *goods;
        const char *quantity;
        const char *lot;
        PostResult result;
    };
    const Case cases[] = {
        {"stock-out across both layers", 1, "轴承", "3", "L1", PostResult::Done},
        {"stock-out of more than the position holds", 1, "轴承", "9", "L1", PostResult::QuantityShort},
        {"stock-out whose lot is too long for its column", 1, "轴承", "1", "LONGER", PostResult::ValueTooLong},
        {"stock-out of goods never registered", 1, "未登记", "1", "L1", PostResult::NotRegistered},
        {"stock-in", 0, "轴承", "4", "", PostResult::Done},
        {"transfer", 2, "轴承", "1", "", PostResult::Done},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GoodInfLine l = line(QString::fromUtf8(c.goods), QStringLiteral("一号库"), QString::fromLatin1(c.quantity),
                             c.kind == 0 ? QStringLiteral("2") : QString(), c.kind == 0 ? QStringLiteral("8") : QString(),
                             c.kind == 2 ? QStringLiteral("二号库") : QStringLiteral("机加车间"));
        if (c.kind == 1)
            l.sExValues = {QString::fromLatin1(c.lot)};
        EXPECT_EQ(post(c.kind, l), code(c.result));
        EXPECT_EQ(db->busyStatements(), 0);
        EXPECT_TRUE(anotherProgramWrites());
    }
    // New goods registered with their first stock.
    {
        Transaction t(*db);
        QStringList texts{QStringLiteral("五金"), QStringLiteral("新件"), QStringLiteral("M2"), QStringLiteral("一号库"),
                          QStringLiteral("个")};
        QStringList values{QStringLiteral("170"), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("8"),
                           QStringLiteral("N01")};
        EXPECT_EQ(RegisterGoods(*ctx, texts, values), code(PostResult::Done));
        t.commit();
    }
    EXPECT_EQ(db->busyStatements(), 0);
    EXPECT_TRUE(anotherProgramWrites());

    // The layers short of the position: the stock-out reads them all and is refused.
    db->exec(QStringLiteral("DELETE FROM 库存序列表 WHERE ID=?"), {qlonglong(id)});
    GoodInfLine l = line(QStringLiteral("轴承"), QStringLiteral("一号库"), QStringLiteral("1"));
    l.sExValues = {QStringLiteral("L2")};
    EXPECT_EQ(post(1, l), code(PostResult::SeriesShort));
    EXPECT_EQ(db->busyStatements(), 0);
    EXPECT_TRUE(anotherProgramWrites());
}

TEST_P(PostingKeptStatements, ASchemaChangeBetweenTwoPostingsIsSeenByTheSecond)
{
    stocked();
    auto postOut = [&](const QStringList &userValues) {
        GoodInfLine l = line(QStringLiteral("轴承"), QStringLiteral("一号库"), QStringLiteral("1"));
        l.sExValues = userValues;
        return post(1, l);
    };
    auto lastRow = [&](const char *columns) {
        return value(QStringLiteral("SELECT %1 FROM 出库记录表 ORDER BY rowid DESC LIMIT 1").arg(QString::fromUtf8(columns)));
    };
    ASSERT_EQ(postOut({}), code(PostResult::Done));

    // A user field added here.
    db->addField(QStringLiteral("出库记录表"), FieldDef::text(QStringLiteral("批号"), 10));
    settings.ActionEXDefs = QStringList{QString(), QStringLiteral("批号,,0"), QString(), QString()};
    ASSERT_EQ(postOut({QStringLiteral("L-2")}), code(PostResult::Done));
    EXPECT_EQ(lastRow("数量, 批号"), QStringLiteral("1|L-2"));

    // Its width narrowed by another program: the next posting keeps to the new width.
    OpenOptions o;
    o.password = kTestPassword;
    Database::open(path, o)->alterField(QStringLiteral("出库记录表"), FieldDef::text(QStringLiteral("批号"), 2));
    EXPECT_EQ(postOut({QStringLiteral("L-3")}), code(PostResult::ValueTooLong));

    // Another field added by another program, of a number type: its values are stored as numbers.
    Database::open(path, o)->addField(QStringLiteral("出库记录表"), FieldDef::of(QStringLiteral("件数"), FieldType::Long));
    settings.ActionEXDefs = QStringList{QString(), QStringLiteral("批号,,0;件数,,0"), QString(), QString()};
    ASSERT_EQ(postOut({QStringLiteral("L4"), QStringLiteral("4.0")}), code(PostResult::Done));
    EXPECT_EQ(lastRow("批号, 件数, typeof(件数)"), QStringLiteral("L4|4|integer"));

    // The field dropped again: a posting that still names it is refused, one that does not is done.
    db->dropField(QStringLiteral("出库记录表"), QStringLiteral("件数"));
    EXPECT_EQ(postOut({QStringLiteral("L5"), QStringLiteral("5")}), code(PostResult::Failed));
    settings.ActionEXDefs = QStringList{QString(), QStringLiteral("批号,,0"), QString(), QString()};
    ASSERT_EQ(postOut({QStringLiteral("L6")}), code(PostResult::Done));
    EXPECT_EQ(lastRow("批号"), QStringLiteral("L6"));
    EXPECT_EQ(db->busyStatements(), 0);
}

INSTANTIATE_TEST_SUITE_P(Journals, PostingKeptStatements,
                         ::testing::Values(JournalMode::Rollback, JournalMode::WriteAhead),
                         [](const ::testing::TestParamInfo<JournalMode> &info) {
                             return info.param == JournalMode::Rollback ? "Rollback" : "WriteAhead";
                         });

} // namespace

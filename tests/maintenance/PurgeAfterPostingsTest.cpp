// The purge by day on a set whose rows the posting engine wrote: the history is shortened while the
// stock, the cost layers and the goods' totals stay to the last decimal, so later postings still
// take their cost from the layers the purged documents left. And a purge that cannot write leaves
// the set as it was.
#include "maintenance/Purge.h"
#include "posting/PostingFixture.h"
#include "MergeSets.h"

#include <QDir>
#include <QFile>

namespace kv::test {
namespace {

class PurgeAfterPostings : public PostingFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PostingFixture::SetUp());
        screw = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"));
        // March: 10 at 1.2345 and 5 at 2.1 in, 12 out at the very end of the month (the first layer
        // and 2 of the second); April: 1 moved on its first second, 4 in at 3.3333.
        postAt("2003-03-10 09:00:00", 0, line(u"螺丝", u"一号库", u"10", u"1.2345", u"12.345", u"五金厂", u"1"));
        postAt("2003-03-20 09:00:00", 0, line(u"螺丝", u"一号库", u"5", u"2.1", u"10.5", u"五金厂", u"2"));
        postAt("2003-03-31 23:59:59", 1, line(u"螺丝", u"一号库", u"12", u"3", u"36", u"车间", u"3"));
        postAt("2003-04-01 00:00:00", 2, line(u"螺丝", u"一号库", u"1", {}, {}, u"二号库", u"4"));
        postAt("2003-04-02 08:00:00", 0, line(u"螺丝", u"一号库", u"4", u"3.3333", u"13.3332", u"五金厂", u"5"));
    }
    static GoodInfLine line(const char16_t *name, const char16_t *position, const char16_t *quantity,
                            const char16_t *price, const char16_t *total, const char16_t *party, const char16_t *number)
    {
        const auto text = [](const char16_t *t) { return t ? QString::fromUtf16(t) : QString(); };
        return PostingFixture::line(text(name), text(position), text(quantity), text(price), text(total), text(party),
                                    text(number));
    }
    void postAt(const char *time, int kind, GoodInfLine l)
    {
        clock = at(time);
        ASSERT_EQ(post(kind, l), 0) << time;
    }
    // What the stock of the set is: positions, layers and the goods' totals.
    QStringList stock()
    {
        QStringList all = rows(QStringLiteral("SELECT 货位, 数量 FROM 当前库存表 ORDER BY ID, 货位"));
        all << rows(QStringLiteral("SELECT 数量, 单价, 总额, 时标 FROM 库存序列表 ORDER BY ID, 时标"));
        all << rows(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价, 入库单价, 出库单价 FROM 货品信息表 ORDER BY ID"));
        return all;
    }
    bool purgeUpTo(const QDate &day)
    {
        PurgeContext purge{*db, ui, [day](const QDate &) { return std::optional<QDate>(day); }, day, 0};
        return ClearData(purge, 0, true);
    }

    long screw = 0;
};

TEST_F(PurgeAfterPostings, ByDayKeepsStockLayersAndTotalsExactly)
{
    // worked out by hand: 一号库 10 + 5 - 12 - 1 + 4 = 6, 二号库 1; layers 3 at 2.1 and 4 at 3.3333;
    // value 22.845 - (12.345 + 4.2) + 13.3332 = 19.6332
    EXPECT_EQ(positions(screw), (QStringList{QStringLiteral("二号库|1"), QStringLiteral("一号库|6")}));
    EXPECT_EQ(layers(screw), (QStringList{QStringLiteral("3|2.1|6.3|2003-03-20 09:00:00"),
                                          QStringLiteral("4|3.3333|13.3332|2003-04-02 08:00:00")}));
    EXPECT_EQ(goods(screw, "库存总额"), QStringLiteral("19.6332"));
    const QStringList before = stock();

    ASSERT_TRUE(purgeUpTo(QDate(2003, 3, 31))) << ui.lastMessage().toStdString();
    EXPECT_EQ(stock(), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT 时间 FROM 入库记录表 UNION ALL SELECT 时间 FROM 出库记录表 "
                                  "UNION ALL SELECT 时间 FROM 调拨记录表 ORDER BY 1")),
              (QStringList{QStringLiteral("2003-04-01 00:00:00"), QStringLiteral("2003-04-02 08:00:00")}));

    // The layers carried over are consumed first: 3 at 2.1 and 2 at 3.3333 cost 12.9666.
    clock = at("2003-04-05 10:00:00");
    GoodInfLine out = line(u"螺丝", u"一号库", u"5", u"4", u"20", u"车间", u"6");
    ASSERT_EQ(post(1, out), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT 备注 FROM 出库记录表 WHERE 出库单号 = 6")),
              QStringLiteral("2.1,3,6.3;3.3333,2,6.6666"));
    EXPECT_EQ(goods(screw, "库存总额"), QStringLiteral("6.6666"));
    EXPECT_EQ(layers(screw), QStringList{QStringLiteral("2|3.3333|6.6666|2003-04-02 08:00:00")});
}

// The purge writes nothing unless all of it can be written.
class PurgeThatCannotWrite : public PurgeAfterPostings
{
protected:
    void SetUp() override
    {
        journal = JournalMode::Rollback;
        ASSERT_NO_FATAL_FAILURE(PurgeAfterPostings::SetUp());
    }
};

TEST_F(PurgeThatCannotWrite, LeavesTheSetAsItWas)
{
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<Database>(const QString &path)> block;   // what holds the set
        bool readOnly;
    };
    const Case cases[] = {
        {"another connection is writing",
         [](const QString &path) {
             OpenOptions o;
             o.password = kTestPassword;
             o.journal = JournalMode::Rollback;
             std::unique_ptr<Database> other = Database::open(path, o);
             other->exec(QStringLiteral("BEGIN IMMEDIATE"));
             return other;
         },
         false},
        // a full disk: the journal cannot be written, so no change can be
        {"the journal cannot be written",
         [](const QString &path) {
             QDir().mkpath(path + QStringLiteral("-journal"));
             return std::unique_ptr<Database>();
         },
         false},
        {"the set is opened read-only", [](const QString &) { return std::unique_ptr<Database>(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        const QStringList before = contentsOf(*db);
        OpenOptions options;
        options.password = kTestPassword;
        options.readOnly = c.readOnly;
        options.lockWait = std::chrono::milliseconds(50);
        options.journal = JournalMode::Rollback;
        std::unique_ptr<Database> set = Database::open(path, options);
        std::unique_ptr<Database> holder = c.block(path);
        for (int mode = 0; mode <= 2; ++mode) {
            PurgeContext purge{*set, ui, [](const QDate &) { return std::optional<QDate>(QDate(2003, 4, 30)); },
                               QDate(2003, 4, 30), 0};
            EXPECT_FALSE(ClearData(purge, mode, true)) << "mode " << mode;
            EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("No:"))) << ui.lastMessage().toStdString();
        }
        holder.reset();
        QDir().rmdir(path + QStringLiteral("-journal"));
        set.reset();
        EXPECT_EQ(differences(before, contentsOf(*db)), "");
    }
}

} // namespace
} // namespace kv::test

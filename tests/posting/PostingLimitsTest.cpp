// A line whose amounts no amount can hold, and a reader holding the file when the poster commits:
// each gets its own result (9, 12) and nothing of the line is written.
#include "DispatcherFixture.h"
#include "PostingChild.h"

#include "posting/PostResult.h"

#include <QSqlQuery>

namespace kv::test {
namespace {

class PostingLimits : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        screw = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"), false, money("20"));
        addStock(screw, QStringLiteral("一号库"), "10");
        addLayer(screw, "10", "2", "20", "2024-02-01 08:00:00");
    }
    // A stock-in of 螺丝 with the given quantity, price and total texts.
    static GoodInfLine stockIn(int number, const QString &quantity, const QString &price, const QString &total)
    {
        GoodInfLine l = childLine(number, false);
        l.sValues[LineValue::Quantity] = quantity;
        l.sValues[LineValue::Price] = price;
        l.sValues[LineValue::Total] = total;
        return l;
    }
    // Opens the account set again with these options, and the dispatcher's context over it.
    void reopen(const OpenOptions &options)
    {
        views.reset();
        ctx.reset();
        db.reset();
        db = Database::open(path, options);
        ctx = std::make_unique<PostingContext>(PostingContext{*db, settings, state, ui, [this] { return clock; }});
        views = std::make_unique<TestViews>(*db);
        hosts.views = views.get();
        views->show(0);
    }
    long screw = 0;
};

TEST_F(PostingLimits, AQuantityThatOverflowsTheStockIsRefusedWithNothingWritten)
{
    // Formerly the second posting wrapped the stock round to -44,674,407,370,955.1640.
    ASSERT_EQ(post(0, stockIn(1, QStringLiteral("900000000000000"), QStringLiteral("0"), QStringLiteral("0"))), 0)
        << ui.lastMessage().toStdString();
    const QStringList before = dump();
    EXPECT_EQ(post(0, stockIn(2, QStringLiteral("900000000000000"), QStringLiteral("0"), QStringLiteral("0"))),
              code(PostResult::ValueTooLong));
    EXPECT_EQ(ui.lastMessage(), postResultMessage(PostResult::ValueTooLong));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(positions(screw), QStringList{QStringLiteral("一号库|900000000000010")});
}

TEST_F(PostingLimits, LineValuesBeyondTheRangeOfAmountsAreRefusedBeforeAnyRow)
{
    struct Case
    {
        const char *name;
        const char *quantity, *price, *total;
    };
    const Case cases[] = {
        {"quantity", "10000000000000000", "1", "1"},
        {"quantity in exponent form", "1e20", "1", "1"},
        {"price", "1", "922337203685477.5808", "1"},
        {"total", "1", "1", "-99999999999999999999"},
    };
    const QStringList before = dump();
    int number = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        EXPECT_EQ(post(0, stockIn(number++, QString::fromLatin1(c.quantity), QString::fromLatin1(c.price),
                                  QString::fromLatin1(c.total))),
                  code(PostResult::ValueTooLong))
            << ui.lastMessage().toStdString();
        EXPECT_EQ(dump(), before);
    }
    EXPECT_TRUE(invariantBreaks().isEmpty());
}

TEST_F(PostingLimits, AReaderHoldingTheFileAtCommitGivesTheSharingConflict)
{
    struct Case
    {
        JournalMode journal;
        int expected;
    };
    // Under the rollback journal the commit must wait for readers; under write-ahead logging it
    // never does.
    const Case cases[] = {{JournalMode::Rollback, code(PostResult::SharingConflict)}, {JournalMode::WriteAhead, 0}};
    int number = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(journalName(c.journal).toStdString());
        OpenOptions options;
        options.password = kTestPassword;
        options.journal = c.journal;
        options.lockWait = std::chrono::milliseconds(300);
        reopen(options);
        ASSERT_EQ(db->journalMode(), c.journal);
        const QStringList before = dump();

        // A report on another workstation reading in one statement.
        OpenOptions readerOptions;
        readerOptions.password = kTestPassword;
        readerOptions.journal = c.journal;
        auto reader = Database::open(path, readerOptions);
        QSqlQuery report = reader->exec(QStringLiteral("SELECT * FROM 货品信息表, 当前库存表"));
        ASSERT_TRUE(report.next());

        ui.clear();
        const int result = post(0, stockIn(number++, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2")));
        EXPECT_EQ(result, c.expected) << ui.lastMessage().toStdString();
        report.finish();
        reader.reset();
        if (c.expected != 0) {
            EXPECT_EQ(ui.lastMessage(), postResultMessage(PostResult::SharingConflict));
            EXPECT_EQ(dump(), before);
        } else {
            EXPECT_NE(dump(), before);
        }
        EXPECT_EQ(db->transactionDepth(), 0);
        EXPECT_TRUE(invariantBreaks().isEmpty());
    }
}

} // namespace
} // namespace kv::test

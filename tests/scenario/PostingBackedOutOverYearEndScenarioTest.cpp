// Two deliveries at two prices typed on the last evening of the year and a sale that takes all of
// one and part of the other; just after midnight the sale turns out to be wrong, then the
// deliveries too. The user cancels the sale and then the deliveries, newest first, in last year's
// records, within the minutes a cancel is allowed, under strict control of cancels and either cost
// method: all go, and the stock, its cost layers, the goods' value and the totals shown are as
// before.
#include "ScenarioFixture.h"

namespace kv::test {
namespace {

class PostingBackedOutOverYearEnd : public ScenarioFixture, public ::testing::WithParamInterface<int>
{
protected:
    void registerMoreWindows(Workspace &ws) override { ws.now = [this] { return clock; }; }
    void prepare(Database &db) override
    {
        for (const auto &[key, value] : {std::pair{"CostMode", GetParam()}, std::pair{"CancelStrict", 0}}) {
            db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type=?"), {QString::fromLatin1(key)});
            db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES (?, 0, ?)"),
                    {QString::fromLatin1(key), QString::number(value)});
        }
    }
    QStringList a01(const char *sql)
    {
        return rows(QString::fromUtf8(sql).arg(
            QStringLiteral("(SELECT ID FROM 货品信息表 WHERE 货品编码='A01')")));
    }

    QDateTime clock = QDateTime(QDate(2024, 12, 31), QTime(23, 50, 0));
};

TEST_P(PostingBackedOutOverYearEnd, TheSaleThenTheDeliveriesAreCancelled)
{
    const bool fifo = GetParam() == 0;
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_0")));   // by year
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_3")));   // this year: 2024
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    clock = QDateTime(QDate(2024, 12, 31), QTime(23, 57, 0));
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("6")));
    clock = QDateTime(QDate(2024, 12, 31), QTime(23, 58, 0));
    ASSERT_NO_FATAL_FAILURE(post(1, QStringLiteral("A01"), QStringLiteral("15"), QString()));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    // First in first out: 10 at 5 and 5 at 6; last in first out: 10 at 6 and 5 at 5.
    EXPECT_EQ(a01("SELECT 进货价 FROM 出库记录表 WHERE ID=%1"), QStringList{fifo ? "80" : "85"});
    EXPECT_EQ(a01("SELECT 数量, 单价, 总额 FROM 库存序列表 WHERE ID=%1"), QStringList{fifo ? "5|6|30" : "5|5|25"});

    // After midnight the year's view still shows 2024: the sale is cancelled there.
    clock = QDateTime(QDate(2025, 1, 1), QTime(0, 4, 0));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    ASSERT_EQ(records()->recordCount(), 1);
    ASSERT_NO_FATAL_FAILURE(cancelCurrentLine());
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_EQ(a01("SELECT SUM(数量), SUM(总额) FROM 库存序列表 WHERE ID=%1"), QStringList{"20|110"});

    // Then the deliveries, the later one first.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_EQ(records()->recordCount(), 2);
    const struct
    {
        const char *criterion;
        QTime at;
        const char *left;
    } deliveries[] = {{"单价=6", QTime(0, 8, 0), "10|50"}, {"单价=5", QTime(0, 12, 0), "<null>|<null>"}};
    for (const auto &d : deliveries) {
        SCOPED_TRACE(d.criterion);
        clock = QDateTime(QDate(2025, 1, 1), d.at);
        ASSERT_TRUE(records()->findFirst(QString::fromUtf8(d.criterion)));
        ASSERT_NO_FATAL_FAILURE(cancelCurrentLine());
        EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
        EXPECT_EQ(a01("SELECT SUM(数量), SUM(总额) FROM 库存序列表 WHERE ID=%1"), QStringList{d.left});
    }
    EXPECT_EQ(records()->recordCount(), 0);
    EXPECT_TRUE(a01("SELECT 数量 FROM 当前库存表 WHERE ID=%1").isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01'")), QStringList{"0"});
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库0次 总额:￥0.00元"))) << recordTotals().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Methods, PostingBackedOutOverYearEnd, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == 0 ? "FirstInFirstOut" : "LastInFirstOut");
                         });

} // namespace
} // namespace kv::test

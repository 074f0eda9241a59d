// A day of postings through the dispatcher on one account set: deliveries, issues and their
// cancels over and over. Each posting ends with nothing left running on the set: no statement still
// reading, no transaction open, no temporary table, no file held beyond the set's own; the figures
// at the end are those worked out by hand, and a backup of the file can be made at once.
#include "DispatcherFixture.h"
#include "support/OpenFiles.h"

#include <QDir>
#include <QFileInfo>

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

int openFiles() { return openFileCount(); }

class PostingAllDay : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        addScrewInStock();   // 10 at 2 in 一号库
        clock = at("2024-03-04 08:00:00");
    }
    // Nothing of a posting is left running on the set once it has ended.
    void expectNothingLeft(const char *after)
    {
        EXPECT_FALSE(db->inTransaction()) << after;
        EXPECT_EQ(db->busyStatements(), 0) << after;
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM temp.sqlite_master")), QStringLiteral("0")) << after;
    }
};

TEST_F(PostingAllDay, RoundsOfPostingsAndCancelsLeaveNothingRunningAndKeepTheFigures)
{
    const auto round = [&](int n) {
        clock = clock.addSecs(600);
        const QString in = QString::number(1000 + n);
        const QString out = QString::number(5000 + n);
        // 4 in at 3, then 3 out (first in, first out: from the oldest layer first).
        EXPECT_EQ(post(0, line(s("螺丝"), s("一号库"), s("4"), s("3"), s("12"), s("五金厂"), in)), code(PostResult::Done));
        expectNothingLeft("a delivery");
        EXPECT_EQ(post(1, line(s("螺丝"), s("一号库"), s("3"), {}, {}, s("车间"), out)), code(PostResult::Done));
        expectNothingLeft("an issue");
        // Every third round the issue is taken back again.
        if (n % 3 == 0) {
            EXPECT_EQ(cancel(1, QStringLiteral("出库单号=%1").arg(out)), code(PostResult::Done));
            expectNothingLeft("a cancel");
        }
    };
    round(1);
    const int files = openFiles();
    for (int n = 2; n <= 30; ++n)
        round(n);
    EXPECT_EQ(openFiles(), files);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    // 30 deliveries of 4 and 20 issues of 3 that stood (rounds 3, 6 … 30 cancelled theirs): 10 + 120
    // − 60 = 70 left. The issues took the first 10 at 2 and then 50 of the deliveries at 3, so the
    // 70 left are all at 3: worth 210, on average 3.
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 当前库存表")), QStringLiteral("70"));
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(数量) FROM 库存序列表")), QStringLiteral("70"));
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(总额) FROM 库存序列表")), QStringLiteral("210"));
    EXPECT_EQ(value(QStringLiteral("SELECT 库存总额 FROM 货品信息表 WHERE 货品编码='A01'")), QStringLiteral("210"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 出库记录表")), QStringLiteral("20"));

    // The file can be written back whole and copied right away: nothing holds it.
    EXPECT_NO_THROW(db->checkpoint());
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("copy.dat"));
    EXPECT_NO_THROW(db->compactInto(copy));
    EXPECT_TRUE(QFileInfo::exists(copy));
}

// The record view shows the issues while a delivery is posted, and its host cannot show the posted
// record itself: the delivery stands and nothing more is said (the view of issues has no 入库单号 to
// look the delivery up by); the view stays on the issue it showed.
TEST_F(PostingAllDay, ADeliveryPostedBesideTheViewOfIssuesStandsWithoutAWord)
{
    ASSERT_EQ(post(1, line(s("螺丝"), s("一号库"), s("3"), {}, {}, s("车间"), s("5001"))), code(PostResult::Done));
    views->show(1);
    ASSERT_TRUE(views->recordView()->findFirst(QStringLiteral("出库单号=5001")));
    ui.clear();
    EXPECT_EQ(post(0, line(s("螺丝"), s("一号库"), s("4"), s("3"), s("12"), s("五金厂"), s("1001"))), code(PostResult::Done));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 入库单号=1001")), QStringLiteral("1"));
    EXPECT_EQ(views->recordView()->text(QStringLiteral("出库单号")), QStringLiteral("5001"));
    expectNothingLeft("a delivery beside the issues");
}

} // namespace
} // namespace kv::test

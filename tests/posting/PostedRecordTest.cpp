// What PostDocument answers besides its result: the record it wrote (its kind, number and the row
// key of its first record row) or the record a cancel removed, and no record when nothing was
// written.
#include "DispatcherFixture.h"

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class PostedRecordTest : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        DispatcherFixture::SetUp();
        addScrewInStock();
    }
    PostOutcome postLine(int kind, GoodInfLine l)
    {
        state.EntryMode = kind;
        QString lastCode;
        return PostDocument(*ctx, hosts, l.sTexts, l.sValues, lastCode, l.sExValues, l.sUserText);
    }
    GoodInfLine stockIn(const char *no, const char *total = "15")
    {
        return line(s("螺丝"), s("一号库"), s("5"), s("3"), s(total), s("五金厂"), s(no));
    }
};

} // namespace

TEST_F(PostedRecordTest, AStockInAnswersItsRowAndACancelTheRowItRemoved)
{
    const PostOutcome first = postLine(0, stockIn("1001"));
    ASSERT_EQ(first.result, 0) << ui.lastMessage().toStdString();
    const PostOutcome second = postLine(0, stockIn("1002"));
    ASSERT_EQ(second.result, 0) << ui.lastMessage().toStdString();

    EXPECT_EQ(second.posted.kind, 0);
    EXPECT_EQ(second.posted.number, QStringLiteral("1002"));
    EXPECT_FALSE(second.posted.cancelled);
    // The key is the record row's: the register view finds the document by it.
    EXPECT_EQ(value(QStringLiteral("SELECT 入库单号 FROM 入库登记表 WHERE _RowKey=%1").arg(second.posted.rowKey.toLongLong())),
              QStringLiteral("1002"));
    EXPECT_EQ(value(QStringLiteral("SELECT 入库单号 FROM 入库登记表 WHERE _RowKey=%1").arg(first.posted.rowKey.toLongLong())),
              QStringLiteral("1001"));

    // The cancel of 1001 answers the row it removed.
    views->show(0);
    ASSERT_TRUE(views->recordView()->findFirst(QStringLiteral("入库单号=1001")));
    const QVariant cancelledKey = views->recordView()->rowKey();
    GoodInfLine empty = GoodInfLine::empty(0);
    QString noCode;
    state.UndoInProgress = true;
    const PostOutcome cancelled = PostDocument(*ctx, hosts, empty.sTexts, empty.sValues, noCode);
    state.UndoInProgress = false;
    ASSERT_EQ(cancelled.result, 0) << ui.lastMessage().toStdString();
    EXPECT_EQ(cancelled.posted.kind, 0);
    EXPECT_TRUE(cancelled.posted.cancelled);
    EXPECT_EQ(cancelled.posted.rowKey, cancelledKey);
    EXPECT_EQ(cancelled.posted.number, QStringLiteral("1001"));
}

TEST_F(PostedRecordTest, AFailedOrDeclinedLineAnswersNoRecord)
{
    // No total: the line is refused and nothing is written.
    const PostOutcome refused = postLine(0, stockIn("1001", ""));
    EXPECT_NE(refused.result, 0);
    EXPECT_EQ(refused.posted.kind, -1);
    EXPECT_FALSE(refused.posted.rowKey.isValid());

    settings.AffirmNeeded = true;
    ui.answer(MsgAnswer::No);
    const PostOutcome declined = postLine(0, stockIn("1002"));
    EXPECT_EQ(declined.result, -1);
    EXPECT_EQ(declined.posted.kind, -1);
}

} // namespace kv::test

namespace kv::test {

// The record tables hand the key of a deleted last row to the next row written. A modification of
// the newest record deletes that row first: the replacing row takes its key, and the answer must
// still name it, or the record view cannot stand on the record just posted.
TEST_F(PostedRecordTest, AModificationOfTheNewestRecordAnswersTheRowThatReplacedIt)
{
    ASSERT_EQ(postLine(0, stockIn("1001")).result, 0) << ui.lastMessage().toStdString();
    const PostOutcome newest = postLine(0, stockIn("1002"));
    ASSERT_EQ(newest.result, 0) << ui.lastMessage().toStdString();

    views->show(0);
    ASSERT_TRUE(views->recordView()->findFirst(QStringLiteral("入库单号=1002")));
    state.ModifyMode = 1;
    const PostOutcome replaced = postLine(0, stockIn("1000", "18"));
    state.ModifyMode = 0;
    ASSERT_EQ(replaced.result, 0) << ui.lastMessage().toStdString();

    EXPECT_TRUE(replaced.posted.replaced);
    EXPECT_EQ(replaced.posted.number, QStringLiteral("1000"));
    ASSERT_FALSE(replaced.posted.rowKey.isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT 入库单号, 总额 FROM 入库登记表 WHERE _RowKey=?"), {replaced.posted.rowKey}),
              QStringLiteral("1000|18"));
    EXPECT_EQ(replaced.posted.lastRowKey, replaced.posted.rowKey);
}

} // namespace kv::test

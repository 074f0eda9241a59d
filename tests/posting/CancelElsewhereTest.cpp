// A record cancelled on another workstation while this one still shows it: cancelling it here as
// well gives nothing back a second time, and the user is told the work was undone.
#include "DispatcherFixture.h"

namespace kv::test {
namespace {

class PostingCancelElsewhere : public DispatcherFixture
{
protected:
    // Cancels the first row of kind's register view on a workstation of its own.
    void cancelOnAnotherWorkstation(int kind)
    {
        OpenOptions options;
        options.password = kTestPassword;
        std::unique_ptr<Database> second = Database::open(path, options);
        TestViews otherViews(*second);
        otherViews.show(kind);
        PostingHosts otherHosts;
        otherHosts.views = &otherViews;
        PostingContext other{*second, settings, state, ui, [this] { return clock; }};
        GoodInfLine empty = GoodInfLine::empty(kind);
        QString noCode;
        state.UndoInProgress = true;
        EXPECT_EQ(PostDocument(other, otherHosts, empty.sTexts, empty.sValues, noCode), code(PostResult::Done));
        state.UndoInProgress = false;
    }
};

TEST_F(PostingCancelElsewhere, ARecordCancelledElsewhereIsNotCancelledAgain)
{
    addScrewInStock();
    ASSERT_EQ(post(DocKind::StockOut, line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("5"), {}, {},
                                           QStringLiteral("车间"), QStringLiteral("2001"))),
              code(PostResult::Done));
    views->show(DocKind::StockOut);   // this workstation shows the stock-out
    clock = clock.addSecs(60);
    cancelOnAnotherWorkstation(DocKind::StockOut);
    const QStringList cancelledOnce = dump();
    ui.clear();

    GoodInfLine empty = GoodInfLine::empty(DocKind::StockOut);
    QString noCode;
    state.UndoInProgress = true;
    EXPECT_EQ(PostDocument(*ctx, hosts, empty.sTexts, empty.sValues, noCode), code(PostResult::Failed));
    state.UndoInProgress = false;
    EXPECT_EQ(dump(), cancelledOnce);
    EXPECT_TRUE(invariantBreaks().isEmpty());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!数据处理过程中出现异常错误.处理过程被安全撤消!"));
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(views->recordView()->count(), 0);   // the view read again no longer shows it
}

} // namespace
} // namespace kv::test

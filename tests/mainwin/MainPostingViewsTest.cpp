// Postings through the running main window: the dispatcher reaches the window's record and stock
// grids, totals and heartbeat through MainPostingViews, and a cancel takes the grid's current row.
#include "MainWindowFixture.h"

#include "mainwin/frmMain.h"
#include "mainwin/ui/MainPostingViews.h"
#include "platform/Recordset.h"
#include "platform/ui/DataSource.h"
#include "posting/GoodInfLine.h"
#include "posting/clsDumpMode.h"
#include "posting/PostDocument.h"
#include "posting/PostResult.h"
#include "posting/PostingState.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kv::test;

namespace {

// Runs postings and cancels against a live main window and compares what its grids, status text
// and timer show with the tables behind them. SetUp loads both views, builds the adapter over the
// window and puts it in hosts, through which PostDocument gets to the window. Posting and
// cancelling go through that same call and differ by the UndoInProgress flag. A cancel depends on
// the record grid's current row, so a test has to place the grid before it cancels.
class MainwinPostingViews : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so without this check the
        // lines below would go on with a half-prepared window.
        if (HasFatalFailure())
            return;
        window->views().LoadRecordView(state.TimeStep, state.SortColumn[0], state.ViewDates);
        window->views().LoadStockView(state.SortColumn[1]);
        adapter = std::make_unique<MainPostingViews>(*window);
        hosts.views = adapter.get();
        // Postings run on a fixed clock of 25 November 2003, twenty days after the one the fixture
        // gives the window's views.
        ctx = std::make_unique<PostingContext>(PostingContext{database(), settings, posting, ui, [] {
            return QDateTime(QDate(2003, 11, 25), QTime(10, 0));
        }});
    }
    void TearDown() override
    {
        // The adapter was built on the window, so it goes first, while the window still exists.
        // hosts.views keeps the old pointer, so nothing may post after this.
        adapter.reset();
        MainWindowFixture::TearDown();
    }

    // A stock-in of 螺丝 at 仓一 as the entry window hands it over.
    int postStockIn(const QString &number, const QString &quantity, const QString &price, const QString &total)
    {
        GoodInfLine l = GoodInfLine::empty(0);
        l.sTexts = {QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M3"), QStringLiteral("仓一"),
                    QStringLiteral("个"), QStringLiteral("张三"), QStringLiteral("华联"), QString()};
        // The total comes from the caller and is not worked out here, which lets a test post a
        // line without one.
        l.sValues = {number, quantity, price, total, QString()};
        posting.EntryMode = 0;
        QString lastCode;
        return PostDocument(*ctx, hosts, l.sTexts, l.sValues, lastCode);
    }
    // Cancels the record grid's current row as the main window's cancel command does.
    int cancelCurrent()
    {
        // The line is blank apart from its direction, so it does not say which record to cancel;
        // that comes from the grid row.
        GoodInfLine l = GoodInfLine::empty(state.GoodDir);
        QString noCode;
        posting.UndoInProgress = true;
        const int r = PostDocument(*ctx, hosts, l.sTexts, l.sValues, noCode);
        // Cleared at once, or the next posting in the same test would run as a cancel.
        posting.UndoInProgress = false;
        return r;
    }
    QStringList gridNumbers()
    {
        // Rows are read from the model by index, so listing them does not depend on the grid's
        // current row.
        QStringList numbers;
        DataSource *d = window->Data(0);
        for (int row = 0; row < d->model()->rowCount(); ++row)
            numbers << d->model()->value(row, QStringLiteral("入库单号")).toString();
        return numbers;
    }
    double gridStock(const QString &code, const QString &position)
    {
        DataSource *d = window->Data(1);
        // The search also places the stock grid on the match, which is the row the quantity is
        // then read from. With no match the result is -1, distinct from a stock of 0.
        if (!d->findFirst(QStringLiteral("货品编码='%1' AND 货位='%2'").arg(code, position)))
            return -1;
        return d->value(QStringLiteral("数量")).toDouble();
    }
    QString recordTotals() const { return window->statusPanel(3)->text(); }

    std::unique_ptr<MainPostingViews> adapter;
    PostingState posting;
    PostingHosts hosts;
    // Declared after posting, so it is destroyed before the state it was built with.
    std::unique_ptr<PostingContext> ctx;
};

} // namespace

TEST_F(MainwinPostingViews, StockInShowsItsRowStockAndTotalsThenItsCancelTakesThemBack)
{
    ASSERT_EQ(gridNumbers(), (QStringList{"1", "2", "3"}));
    ASSERT_EQ(recordTotals(), QStringLiteral("入库3次 总额:￥41.50元"));
    ASSERT_EQ(gridStock(QStringLiteral("A01"), QStringLiteral("仓一")), 100.0);
    // Starting from the first row makes the later check on number 5 show that the posting itself
    // moved the grid.
    window->Data(0)->moveFirst();

    ASSERT_EQ(postStockIn(QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("10")), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(gridNumbers(), (QStringList{"1", "2", "3", "5"}));
    EXPECT_EQ(window->Data(0)->value(QStringLiteral("入库单号")).toString(), QStringLiteral("5"));
    // One more record and its total of 10: 3 + 1 = 4 and 41.50 + 10.00 = 51.50.
    EXPECT_EQ(recordTotals(), QStringLiteral("入库4次 总额:￥51.50元"));
    EXPECT_EQ(gridStock(QStringLiteral("A01"), QStringLiteral("仓一")), 105.0);
    EXPECT_TRUE(window->Timer1()->isActive());

    // The cancel takes the row the grid stands on, not the recordset's first row.
    window->Data(0)->moveFirst();
    ASSERT_TRUE(window->Data(0)->findFirst(QStringLiteral("入库单号=5")));
    ASSERT_EQ(cancelCurrent(), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(gridNumbers(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM 入库记录表 WHERE 入库单号=5")).toInt(), 0);
    // The table holds four records where the grid lists three, so 4 means that just the posted one
    // is gone.
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")).toInt(), 4);
    EXPECT_EQ(recordTotals(), QStringLiteral("入库3次 总额:￥41.50元"));
    EXPECT_EQ(gridStock(QStringLiteral("A01"), QStringLiteral("仓一")), 100.0);
    EXPECT_TRUE(window->Timer1()->isActive());
    EXPECT_FALSE(posting.UndoInProgress);
}

TEST_F(MainwinPostingViews, RecordViewStandsOnTheGridRowAndIsNoneInASummary)
{
    ASSERT_TRUE(window->Data(0)->findFirst(QStringLiteral("入库单号=2")));
    Recordset *rows = adapter->recordView();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->text(QStringLiteral("入库单号")), QStringLiteral("2"));
    EXPECT_EQ(adapter->goodDir(), 0);

    window->Data(0)->close();
    rows = adapter->recordView();
    EXPECT_EQ(rows, nullptr);

    window->mnuSubSum_Click(0);
    // Without a summary really switched on, the next comparison could pass with 0 on both sides.
    ASSERT_GT(state.SummaryMode, 0);
    EXPECT_EQ(adapter->summaryMode(), state.SummaryMode);
    EXPECT_EQ(adapter->recordView(), nullptr);
}

TEST_F(MainwinPostingViews, AFailedPostingLeavesTheGridOnItsRowAndTheHeartbeatRunning)
{
    // Row 2 is neither first nor last, so a jump to either end would be noticed.
    ASSERT_TRUE(window->Data(0)->findFirst(QStringLiteral("入库单号=2")));
    // No total: the poster cannot read the line and everything is rolled back.
    EXPECT_EQ(postStockIn(QStringLiteral("6"), QStringLiteral("5"), QStringLiteral("2"), QString()), code(PostResult::Failed));
    EXPECT_EQ(gridNumbers(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(window->Data(0)->value(QStringLiteral("入库单号")).toString(), QStringLiteral("2"));
    EXPECT_EQ(recordTotals(), QStringLiteral("入库3次 总额:￥41.50元"));
    EXPECT_EQ(gridStock(QStringLiteral("A01"), QStringLiteral("仓一")), 100.0);
    EXPECT_TRUE(window->Timer1()->isActive());

    // A cancel without a current grid row cancels nothing.
    window->Data(0)->setCurrentRow(-1);
    EXPECT_NE(cancelCurrent(), code(PostResult::Done));
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")).toInt(), 4);
}

TEST_F(MainwinPostingViews, ProcessingLineIsAddedThroughTheRecordGridsRowsAndCancelled)
{
    // Set before the reload, since LoadRecordView is not passed a direction; cancelCurrent reads
    // it too.
    state.GoodDir = 3;
    window->views().LoadRecordView(state.TimeStep, state.SortColumn[0], state.ViewDates);
    ASSERT_EQ(window->Data(0)->model()->rowCount(), 0);

    clsDumpMode mode;
    mode.Create(QStringLiteral("加工入库"));
    mode.setOperDirection(0);
    mode.setDeelPrice(0);
    mode.Save(database(), ui, false);
    // The saved mode is loaded back by its description, the same text the line carries as its last
    // entry.
    posting.CurrentDumpMode.Describe = QStringLiteral("加工入库");
    posting.CurrentDumpMode.Load(database(), ui, false);

    GoodInfLine l = GoodInfLine::empty(3);
    l.sTexts = {QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M3"), QStringLiteral("仓一"),
                QStringLiteral("个"), QStringLiteral("张三"), QStringLiteral("协作厂"), QStringLiteral("加工入库")};
    l.sValues = {QStringLiteral("3001"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"), QString()};
    posting.EntryMode = 3;
    QString lastCode;
    ASSERT_EQ(PostDocument(*ctx, hosts, l.sTexts, l.sValues, lastCode), code(PostResult::Done)) << ui.lastMessage().toStdString();

    DataSource *records = window->Data(0);
    ASSERT_EQ(records->model()->rowCount(), 1);
    // The cancel below does no search of its own and relies on the posting having left the grid on
    // the new row.
    EXPECT_TRUE(records->hasCurrentRow());
    EXPECT_EQ(records->value(QStringLiteral("处理方式")).toString(), QStringLiteral("加工入库"));
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")).toInt(), 1);
    EXPECT_EQ(recordTotals(), QStringLiteral("处理1次 价值:￥8.00元"));
    // The quantity of 2 is added to the opening 100.
    EXPECT_EQ(gridStock(QStringLiteral("A01"), QStringLiteral("仓一")), 102.0);

    ASSERT_EQ(cancelCurrent(), code(PostResult::Done)) << ui.lastMessage().toStdString();
    EXPECT_EQ(records->model()->rowCount(), 0);
    EXPECT_EQ(database().scalar(QStringLiteral("SELECT COUNT(*) FROM 处理记录表")).toInt(), 0);
    EXPECT_EQ(gridStock(QStringLiteral("A01"), QStringLiteral("仓一")), 100.0);
}

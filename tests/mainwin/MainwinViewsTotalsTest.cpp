// When the loaders count their views: at once for a view that fits on the first screen or when no
// event loop runs, after the first screen for a longer one, and once per view on a full reload.
#include "MainwinFixture.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

using namespace kv;
using namespace kv::test;

namespace {

// Counts what reaches the two totals panels.
class CountingHost : public RecordingHost
{
public:
    void setTotalsText(int index, const QString &text) override
    {
        RecordingHost::setTotalsText(index, text);
        ++writes[index];
    }
    int writes[2] = {0, 0};
};

class MainwinViewsTotals : public MainwinFixture
{
protected:
    void SetUp() override
    {
        MainwinFixture::SetUp();
        views = std::make_unique<MainViews>(state, current, settings, ui, counting);
        views->setClock([] { return QDateTime(QDate(2003, 11, 5), QTime(10, 0)); });
    }

    // 300 more stock-in lines of November 2003 at 0.25 each, so the month holds more than a screen.
    void addLongMonth()
    {
        Transaction transaction(database());
        for (int i = 0; i < 300; ++i)
            database().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                           "VALUES (2, ?, 1, 0.25, 0.25, '2003-11-12 10:00:00', '仓一', 1, 1, 0)"),
                            {100 + i});
        transaction.commit();
    }

    // Runs f as the window does, from its event loop, and returns once the loop is idle again.
    void inEventLoop(const std::function<void()> &f)
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            f();
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        loop.exec();
    }

    CountingHost counting;
    const QString longMonth = QStringLiteral("入库303次 总额:￥116.50元");
};

} // namespace

TEST_F(MainwinViewsTotals, ALongViewIsCountedAfterItsFirstScreen)
{
    addLongMonth();
    int dueAfterLoad = -1;
    QString panelAfterLoad = QStringLiteral("-");
    inEventLoop([&] {
        views->LoadRecordView(state.TimeStep, 0, state.ViewDates);
        dueAfterLoad = views->deferredTotals();
        panelAfterLoad = counting.totals[0];
    });
    EXPECT_EQ(dueAfterLoad, 1);
    EXPECT_TRUE(panelAfterLoad.isEmpty()) << panelAfterLoad.toStdString();
    EXPECT_EQ(counting.totals[0], longMonth);
    EXPECT_EQ(counting.writes[0], 1);
    EXPECT_EQ(views->deferredTotals(), 0);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// A filter is the user's text: a "%1" in it is a character string to match, never a place the
// first screen's row limit is written into, so the long view it keeps is still counted after its first screen.
TEST_F(MainwinViewsTotals, AFilterHoldingAPercentSignAndADigitKeepsTheCountForLater)
{
    addLongMonth();
    const char *const filters[] = {"货位 <> '仓%1'", "货位 <> '%1' AND 经办人ID = 1"};
    for (const char *filter : filters) {
        SCOPED_TRACE(filter);
        state.ViewFilter[0] = QString::fromUtf8(filter);
        counting.writes[0] = 0;
        int dueAfterLoad = -1;
        inEventLoop([&] {
            views->LoadRecordView(state.TimeStep, 0, state.ViewDates);
            dueAfterLoad = views->deferredTotals();
        });
        EXPECT_EQ(state.ViewFilter[0], QString::fromUtf8(filter));
        EXPECT_EQ(dueAfterLoad, 1);
        EXPECT_EQ(counting.totals[0], longMonth);
        EXPECT_EQ(counting.writes[0], 1);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    }
}

TEST_F(MainwinViewsTotals, ShortViewsSummariesAndCallersWithoutAnEventLoopAreCountedAtOnce)
{
    addLongMonth();
    // No event loop: whoever loads reads the panel next.
    views->LoadRecordView(state.TimeStep, 0, state.ViewDates);
    EXPECT_EQ(counting.totals[0], longMonth);
    EXPECT_EQ(views->deferredTotals(), 0);

    // The stock view has three rows; a summary is counted whole anyway.
    inEventLoop([&] {
        views->LoadStockView(0);
        EXPECT_EQ(counting.totals[1], QStringLiteral("库存3项 估价:￥297.50元"));
        views->SetSummaryMode(1);
        EXPECT_EQ(counting.totals[0], QStringLiteral("入库2类 总额:￥116.50元"));
        EXPECT_EQ(views->deferredTotals(), 0);
    });
}

TEST_F(MainwinViewsTotals, ACountAskedForMeanwhileTakesOverTheDeferredOne)
{
    addLongMonth();
    inEventLoop([&] {
        views->LoadRecordView(state.TimeStep, 0, state.ViewDates);
        ASSERT_EQ(views->deferredTotals(), 1);
        // A posting counts both views before the loop runs again.
        views->ShowViewTotals(3);
        EXPECT_EQ(counting.totals[0], longMonth);
        EXPECT_EQ(views->deferredTotals(), 0);
    });
    EXPECT_EQ(counting.writes[0], 1);
}

TEST_F(MainwinViewsTotals, AFullReloadCountsEachViewOnce)
{
    bool simplified = true;
    views->DataReload(simplified);
    EXPECT_EQ(counting.writes[0], 1);
    EXPECT_EQ(counting.writes[1], 1);
    EXPECT_EQ(counting.totals[0], QStringLiteral("入库3次 总额:￥41.50元"));
    EXPECT_EQ(counting.totals[1], QStringLiteral("库存3项 估价:￥297.50元"));

    // A record view that cannot be opened leaves its panel as it was; the stock view is still counted.
    addLongMonth();
    database().exec(QStringLiteral("UPDATE 当前库存表 SET 数量 = 0 WHERE ID = 3"));
    state.GoodDir = 7;
    views->DataReload(simplified);
    EXPECT_EQ(counting.totals[0], QStringLiteral("入库3次 总额:￥41.50元"));
    EXPECT_EQ(counting.totals[1], QStringLiteral("库存3项 估价:￥175.00元"));
}

TEST_F(MainwinViewsTotals, ADeferredCountStaysDueWhenAnEarlierViewCannotBeCounted)
{
    {
        Transaction transaction(database());
        for (int i = 0; i < 300; ++i)
            database().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, ?, 1)"),
                            {QStringLiteral("架%1").arg(i)});
        transaction.commit();
    }
    inEventLoop([&] {
        views->LoadStockView(0);
        ASSERT_EQ(views->deferredTotals(), 2);
        // The record view has no rows open: a count of both ends at it, quietly.
        views->ShowViewTotals(3);
        EXPECT_TRUE(counting.totals[1].isEmpty());
        EXPECT_EQ(views->deferredTotals(), 2);
    });
    EXPECT_EQ(counting.totals[1], QStringLiteral("库存303项 估价:￥747.50元"));
    EXPECT_EQ(views->deferredTotals(), 0);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(MainwinViewsTotals, ARowWithoutAnAmountIsCountedButNotSummed)
{
    database().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                   "VALUES (2, 9, 1, NULL, NULL, '2003-11-15 10:00:00', '仓一', 1, 1, 0)"));
    views->LoadRecordView(state.TimeStep, 0, state.ViewDates);
    EXPECT_EQ(counting.totals[0], QStringLiteral("入库4次 总额:￥41.50元"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// A count left for later runs beside the window on a connection of its own; what it read stands in
// for the window's own count only while nothing was written to the set meanwhile.
TEST_F(MainwinViewsTotals, ACountRunBesideTheWindowGivesWayToWhatWasWrittenMeanwhile)
{
    addLongMonth();
    struct Case
    {
        const char *name;
        bool writeMeanwhile;
        QString expected;
    };
    const Case cases[] = {
        {"nothing written", false, longMonth},
        {"a record posted before the count is taken", true, QStringLiteral("入库304次 总额:￥117.50元")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        counting.writes[0] = 0;
        inEventLoop([&] {
            views->LoadRecordView(state.TimeStep, 0, state.ViewDates);
            ASSERT_EQ(views->deferredTotals(), 1);
            // Long enough for the worker to have read its row before the write.
            QThread::msleep(200);
            if (c.writeMeanwhile)
                database().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                               "VALUES (2, 999, 1, 1, 1, '2003-11-13 10:00:00', '仓一', 1, 1, 0)"));
        });
        EXPECT_EQ(counting.totals[0], c.expected);
        EXPECT_EQ(counting.writes[0], 1);
        EXPECT_EQ(views->deferredTotals(), 0);
    }
}

// The start-up holds both counts back until its window is up, having started them as soon as the
// views' statements were known; they then show what the window's own connection counts, once each,
// whether the counts begun ahead matched the views loaded, were dropped (a set closing) or missed a
// row written meanwhile.
TEST_F(MainwinViewsTotals, TheHeldCountsOfTheStartShowTheSetsTotalsOnce)
{
    addLongMonth();
    enum class Meanwhile { Nothing, Dropped, FilterChanged, RowWritten };
    struct Case
    {
        const char *name;
        bool ahead;
        Meanwhile meanwhile;
        QString records;
    };
    const Case cases[] = {
        {"counted beside the loads", false, Meanwhile::Nothing, longMonth},
        {"counted ahead of the loads", true, Meanwhile::Nothing, longMonth},
        {"the counts dropped", true, Meanwhile::Dropped, longMonth},
        {"the record view filtered after the count began", true, Meanwhile::FilterChanged,
         QStringLiteral("入库1次 总额:￥15.00元")},
        {"a record posted after the count began", true, Meanwhile::RowWritten, QStringLiteral("入库304次 总额:￥117.50元")},
    };
    int posted = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        counting.writes[0] = counting.writes[1] = 0;
        counting.totals[0].clear();
        counting.totals[1].clear();
        state.ViewFilter[0].clear();
        views->holdTotals();
        if (c.ahead)
            views->countAhead(0, 0);
        // Long enough for the counts begun ahead to have read their rows.
        QThread::msleep(200);
        if (c.meanwhile == Meanwhile::FilterChanged)
            state.ViewFilter[0] = QStringLiteral("ID = 1");
        if (c.meanwhile == Meanwhile::RowWritten)
            database().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID, BID) "
                                           "VALUES (2, ?, 1, 1, 1, '2003-11-13 10:00:00', '仓一', 1, 1, 0)"),
                            {900 + posted++});
        views->LoadRecordView(state.TimeStep, 0, state.ViewDates);
        views->LoadStockView(0);
        EXPECT_EQ(views->deferredTotals(), 3);
        EXPECT_TRUE(counting.totals[0].isEmpty());
        if (c.meanwhile == Meanwhile::Dropped)
            views->dropBackgroundCounts();
        inEventLoop([&] { views->releaseTotals(); });
        EXPECT_EQ(counting.totals[0], c.records);
        EXPECT_EQ(counting.totals[1], QStringLiteral("库存3项 估价:￥297.50元"));
        EXPECT_EQ(counting.writes[0], 1);
        EXPECT_EQ(counting.writes[1], 1);
        EXPECT_EQ(views->deferredTotals(), 0);
    }
}

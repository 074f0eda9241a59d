// Filters the database cannot use on the main window's views: each is dropped, the view shows its
// rows unfiltered and its title loses "(过滤)", without a message; a filter it can use stays.
#include "MainwinFixture.h"

using namespace kv;
using namespace kv::test;

namespace {

// Sets a summary level and a filter string in the shared state, loads one view and reads back what
// the recording host and message stub captured. The load helper picks the view by index, 0 for
// records and 1 for stock, and the same index selects the filter, rows and title. State must be
// set before the load, because the load reads the filter and empties it when the database refuses
// it.
class MainwinViewFilters : public MainwinFixture
{
protected:
    void load(int index)
    {
        if (index == 0)
            views->LoadRecordView(state.TimeStep, state.SortColumn[0], state.ViewDates);
        else
            views->LoadStockView(state.SortColumn[1]);
    }
};

} // namespace

TEST_F(MainwinViewFilters, AFilterTheDatabaseRefusesIsDroppedQuietly)
{
    struct Case
    {
        const char *what;
        int view;
        int summary;
        const char *filter;
        int rows;            // unfiltered
        const char *title;   // unfiltered
    };
    const Case cases[] = {
        {"a sum in the criteria of the records", 0, 0, "Sum(数量)>1", 3, "本月入库登记记录"},
        {"a count in the criteria of the stock", 1, 0, "Count(*)>0", 3, "库存数量细目表"},
        {"a field the records' summary does not keep", 0, 1, "货位='仓一'", 2, "本月入库登记类别汇总表"},
        {"a field the stock summary does not keep", 1, 2, "货位='仓一'", 3, "库存数量名称汇总表"},
        {"a name that is no field", 1, 0, "没有这列 > 1", 3, "库存数量细目表"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so messages are cleared and SummaryMode is set again each
        // time; otherwise a case would inherit the level before it.
        ui.clear();
        state.SummaryMode = c.summary;
        state.ViewFilter[c.view] = QString::fromUtf8(c.filter);
        load(c.view);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_TRUE(state.ViewFilter[c.view].isEmpty());
        EXPECT_EQ(host.rows[c.view].size(), c.rows);
        EXPECT_EQ(host.titles[c.view], QString::fromUtf8(c.title));
        EXPECT_TRUE(host.timerOn);
    }
}

TEST_F(MainwinViewFilters, ASummaryIsFilteredByItsSums)
{
    state.SummaryMode = 1;
    // The condition is tested on the grouped sum: 150 passes 60 and 10 does not, so one category
    // row stays.
    state.ViewFilter[1] = QStringLiteral("数量 > 60");   // 五金 holds 150, 电器 10
    views->LoadStockView(0);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(host.values(1, QStringLiteral("类别")), QStringList{QStringLiteral("五金")});
    EXPECT_EQ(host.titles[1], QStringLiteral("库存数量类别汇总表(过滤)"));
    EXPECT_EQ(state.ViewFilter[1], QStringLiteral("数量 > 60"));
}

// Period words, date texts, the record-view criterion and the titles of views and reports.
#include "core/WorkingSettings.h"
#include "mainwin/MainViewState.h"
#include "mainwin/PeriodTitles.h"
#include "platform/ScriptedUserService.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// With the hour and minute left out, the result is midnight, the start of that day; seconds are
// zero either way.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// The current moment is passed in, so words such as 今天 or 上月 are judged against a fixed date and
// the expected titles hold on whatever day the tests run.
ViewTitleContext contextAt(const QDateTime &now)
{
    ViewTitleContext c;
    c.now = now;
    c.periods.MDivider = 1;
    c.periods.DDivider = 1;
    c.periods.WDivider = 2;   // weeks begin on Monday
    return c;
}

} // namespace

// Kinds 0 to 4 have a word; a kind past either end gives an empty string.
TEST(MainwinPeriodTitles, UnitWords)
{
    const char *expected[] = {"年", "月", "周", "天", "阶段"};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(PeriodUnitStr(k), QString::fromUtf8(expected[k])) << k;
    EXPECT_EQ(PeriodUnitStr(7), QString());
    EXPECT_EQ(PeriodUnitStr(-1), QString());
}

TEST(MainwinPeriodTitles, RecordViewTitlesByPeriodAndOffset)
{
    const QDateTime today = at(2003, 11, 5, 10, 30);
    // kind picks the document word and summary the ending, while period runs from 0 for the year
    // to 3 for the day. The call below takes summary before kind, the reverse of this field order.
    struct Case { int kind; int summary; int period; QDateTime date; const char *title; };
    const Case cases[] = {
        {0, 0, 3, at(2003, 11, 5), "今天入库登记记录"},
        {0, 0, 3, at(2003, 11, 4), "昨天入库登记记录"},
        {1, 0, 3, at(2003, 11, 6), "明天出库登记记录"},
        {0, 0, 3, at(2003, 11, 3), "2003年11月03日入库登记记录"},
        {1, 0, 1, at(2003, 11, 1), "本月出库登记记录"},
        {0, 0, 1, at(2003, 10, 1), "上月入库登记记录"},
        {0, 0, 1, at(2003, 12, 1), "下月入库登记记录"},
        {0, 0, 1, at(2003, 8, 1), "2003年8月入库登记记录"},
        {0, 1, 2, at(2003, 10, 27), "上周入库登记类别汇总表"},
        {0, 0, 2, at(2003, 11, 3), "本周入库登记记录"},
        {0, 0, 2, at(2003, 10, 20), "2003年10月20日至2003年10月26日入库登记记录"},
        {2, 2, 0, at(2003, 1, 1), "本年调拨登记名称汇总表"},
        {3, 3, 0, at(2002, 1, 1), "上年处理登记型号汇总表"},
        {4, 0, 0, at(2001, 1, 1), "2001年利润核算记录"},
    };
    // Only the periods next to the current one get a word. From Wednesday 5 November the week of
    // Monday 27 October is one back, 上周, but that of 20 October is two back and is written as a
    // range ending six days after its start.
    const ViewTitleContext c = contextAt(today);
    for (const Case &t : cases)
        EXPECT_EQ(GetViewTitle(c, false, 0, t.summary, t.kind, t.period, t.date), QString::fromUtf8(t.title))
            << t.title;
}

TEST(MainwinPeriodTitles, UserDefinedRangeShowAllAndOddModes)
{
    // Period 4 has no length of its own, so its end comes from viewEnd.
    ViewTitleContext c = contextAt(at(2003, 11, 5));
    c.viewEnd = at(2003, 11, 15, 18, 30);
    EXPECT_EQ(GetViewTitle(c, false, 0, 0, 0, 4, at(2003, 11, 1, 8, 0)),
              QStringLiteral("2003年11月1日8:00至2003年11月15日18:30入库登记记录"));
    c.ShowAll = true;
    EXPECT_EQ(GetViewTitle(c, false, 0, 0, 0, 3, at(2003, 1, 1)), QStringLiteral("全部入库登记记录"));
    // A summary without a title gives an empty string even while ShowAll is set.
    EXPECT_EQ(GetViewTitle(c, false, 0, 5, 0, 3, at(2003, 1, 1)), QString());
}

TEST(MainwinPeriodTitles, ReportTitles)
{
    // Report titles carry the period's unit, not its date.
    ViewTitleContext c = contextAt(at(2003, 11, 5));
    EXPECT_EQ(GetViewTitle(c, true, 0, 0, 0, 1, at(2003, 11, 1)), QStringLiteral("入库登记月报表"));
    EXPECT_EQ(GetViewTitle(c, true, 0, 1, 1, 0, at(2003, 1, 1)), QStringLiteral("出库登记年类别汇总表"));
    EXPECT_EQ(GetViewTitle(c, true, 0, 0, 4, 3, at(2003, 1, 1)), QStringLiteral("利润核算日报表"));
    EXPECT_EQ(GetViewTitle(c, true, 0, 0, 2, 4, at(2003, 1, 1)), QStringLiteral("调拨登记报表"));
    // The name stands for the whole ending: left empty, the title closes with plain 报表.
    c.UserReportName = QStringLiteral("阶段报表");
    EXPECT_EQ(GetViewTitle(c, true, 0, 0, 2, 4, at(2003, 1, 1)), QStringLiteral("调拨登记阶段报表"));
}

TEST(MainwinPeriodTitles, StockViewTitles)
{
    ViewTitleContext c = contextAt(at(2003, 11, 5));
    c.CheckDate = at(2003, 11, 5, 8, 30);
    struct Case { int kind; int summary; const char *title; };
    const Case cases[] = {
        {0, 0, "库存数量细目表"}, {0, 3, "库存数量型号汇总表"}, {1, 0, "入库序列细目表"},
        {1, 1, "入库序列类别汇总表"}, {2, 0, "盘库细目表(2003-11-05 08:30:00)"},
        {6, 2, "盘库记录名称汇总表(2003-11-05 08:30:00)"}, {3, 0, "盘库盈亏细目表(2003-11-05 08:30:00)"},
        {3, 1, "盘库盈亏类别汇总表(2003-11-05 08:30:00)"}, {5, 0, ""}, {0, 4, ""},
    };
    for (const Case &t : cases) {
        // The stock view's kind reaches the title through the context, so the record kind, period
        // and invalid date in the call leave no trace in it.
        c.StockViewKind = t.kind;
        EXPECT_EQ(GetViewTitle(c, false, 1, t.summary, 0, 0, QDateTime()), QString::fromUtf8(t.title)) << t.title;
    }
}

TEST(MainwinPeriodTitles, OffsetsAndFailures)
{
    ScriptedUserService ui;
    ViewTitleContext c = contextAt(at(2003, 11, 5, 10, 0));
    c.ui = &ui;
    EXPECT_EQ(PeriodOffset(c, 3, at(2003, 11, 2)), -3);
    // Months are counted across the year: (2002 - 2003) * 12 + (12 - 11) = -11.
    EXPECT_EQ(PeriodOffset(c, 1, at(2002, 12, 1)), -11);
    EXPECT_EQ(PeriodOffset(c, 0, at(2005, 6, 1)), 2);
    // Weeks count the Sundays passed, so a Monday week start still counts one per week.
    EXPECT_EQ(PeriodOffset(c, 2, at(2003, 11, 17)), 2);
    // Going back from 5 November to 27 October passes one Sunday, 2 November.
    EXPECT_EQ(PeriodOffset(c, 2, at(2003, 10, 27)), -1);
    // Checked before the failing call, so the single message below must come from period 4.
    EXPECT_TRUE(ui.messages.isEmpty());
    // Zero is also the offset of the current period; the warning is what tells the two apart.
    EXPECT_EQ(PeriodOffset(c, 4, at(2003, 1, 1)), 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().icon, MsgIcon::Warning);
}

TEST(MainwinPeriodTitles, RangeTextsAndCriteria)
{
    QDateTime end;
    EXPECT_EQ(PeriodRangeStr(QStringLiteral("X"), 1, at(2003, 11, 1), end, {}), QStringLiteral("2003年11月X"));
    EXPECT_EQ(PeriodRangeStr(QStringLiteral("X"), 3, at(2003, 11, 5), end, {}), QStringLiteral("2003年11月5日X"));
    EXPECT_EQ(PeriodRangeStr(QStringLiteral("X"), 0, at(2003, 1, 1), end, {}), QStringLiteral("2003年X"));
    EXPECT_EQ(PeriodRangeStr(QStringLiteral("X"), 2, at(2003, 11, 24), end, {}),
              QStringLiteral("2003年11月24日至2003年11月30日X"));
    // This end is the last day inside the week, whereas the criterion for the same week below runs
    // to 1 December, the start of the next.
    EXPECT_EQ(end, at(2003, 11, 30));

    // The upper bound is the start plus one unit with its time of day kept. A month from 31
    // January 2004 is cut to 29 February, the last day there is.
    struct Case { int kind; QDateTime start; const char *text; };
    const Case cases[] = {
        {0, at(2003, 1, 1), " #2003-01-01 00:00:00# AND #2004-01-01 00:00:00#"},
        {1, at(2003, 11, 1), " #2003-11-01 00:00:00# AND #2003-12-01 00:00:00#"},
        {1, at(2004, 1, 31), " #2004-01-31 00:00:00# AND #2004-02-29 00:00:00#"},
        {2, at(2003, 11, 24), " #2003-11-24 00:00:00# AND #2003-12-01 00:00:00#"},
        {3, at(2003, 11, 5, 8, 0), " #2003-11-05 08:00:00# AND #2003-11-06 08:00:00#"},
    };
    for (const Case &t : cases) {
        kv::ViewDates dates{t.start, {}};
        EXPECT_EQ(PeriodCriteria(t.kind, dates), QString::fromUtf8(t.text)) << t.text;
    }
    // For period 4 both bounds are taken as given.
    kv::ViewDates user{at(2003, 11, 1, 8, 0), at(2003, 11, 15, 18, 30)};
    EXPECT_EQ(PeriodCriteria(4, user), QStringLiteral(" #2003-11-01 08:00:00# AND #2003-11-15 18:30:00#"));
}

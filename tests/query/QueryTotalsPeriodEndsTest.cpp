// 税费及利润统计 over periods that end where the calendar turns: a year, a week across New Year, the
// month and the day of 29 February, a range of one day, a range whose start is after its end; and the
// same period counted again after a sale was entered late into it or an old one taken out. Every
// figure is worked by hand.
#include "QueryFixture.h"

#include "query/frmTotalMan.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kv;

namespace {

class QueryTotalsPeriodEnds : public kv::test::QueryFixture
{
protected:
    void SetUp() override
    {
        QueryFixture::SetUp();
        goodsID = db().scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码 = 'A1'")).toLongLong();
        db().exec(QStringLiteral("INSERT INTO 雇员信息表 (姓名) VALUES ('王五')"));
        clerk = db().lastInsertRowId();
        // number, moment, sales, cost, tax rate (‰): gross = sales - cost, tax = gross * rate / (1000 + rate)
        const Sale sales[] = {
            {1, "2003-12-31 23:59:59", 1000, 1, 0},     // gross 999
            {2, "2004-01-01 00:00:00", 217, 100, 170},   // gross 117, tax 17, net 100
            {3, "2004-01-03 23:59:59", 50, 20, 0},       // gross 30
            {4, "2004-01-04 00:00:00", 5, 4, 0},         // gross 1
            {5, "2004-02-28 23:59:59", 10, 5, 0},        // gross 5
            {6, "2004-02-29 00:00:00", 11.7, 0, 170},    // gross 11.70, tax 1.70, net 10
            {7, "2004-02-29 23:59:59", 0.03, 0.01, 0},   // gross 0.02
            {8, "2004-03-01 00:00:00", 3000, 1, 0},      // gross 2999
            {9, "2004-12-31 23:59:59", 400, 300, 0},     // gross 100
            {10, "2005-01-01 00:00:00", 7000, 1, 0},     // gross 6999
        };
        for (const Sale &s : sales)
            sell(s);
    }
    struct Sale
    {
        int number;
        const char *moment;
        double sales;
        double cost;
        int rate;
    };
    void sell(const Sale &s)
    {
        db().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 进货价, [增值税率(‰)], 时间, 货位, 经办人ID, Cus_ID, BID) "
                                 "VALUES (?, ?, 1, ?, ?, ?, ?, ?, '', ?, 0, 0)"),
                  {goodsID, s.number, s.sales, s.sales, s.cost, s.rate, QString::fromUtf8(s.moment), clerk});
    }
    // Clicks 开始(&S) in the open window and reads the five totals.
    QString count(frmTotalMan &w)
    {
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
        return w.findChild<QLabel *>(QStringLiteral("lblTotalInf_1"))->text();
    }
    static QString shown(const char *cost, const char *sales, const char *gross, const char *tax, const char *net)
    {
        QString text;
        for (const char *figure : {cost, sales, gross, tax, net})
            text += QStringLiteral("￥") + QString::fromUtf8(figure) + QStringLiteral("\n\n");
        return text;
    }
    qlonglong goodsID = 0;
    qlonglong clerk = 0;
};

} // namespace

TEST_F(QueryTotalsPeriodEnds, EachPeriodHoldsTheSalesFromItsFirstMomentToTheLastSecondBeforeTheNext)
{
    struct Case
    {
        const char *what;
        int timeStep;
        QDateTime start;
        QDateTime end;   // for a range of the user's own only
        const char *title;
        QString totals;
    };
    const Case cases[] = {
        {"the year 2004", 0, QDateTime(QDate(2004, 1, 1), QTime(0, 0)), {}, "年税费及利润统计...",
         shown("430.01", "3,693.73", "3,263.72", "18.70", "3,245.02")},
        {"the week from Sunday 28 December 2003", 2, QDateTime(QDate(2003, 12, 28), QTime(0, 0)), {}, "周税费及利润统计...",
         shown("121.00", "1,267.00", "1,146.00", "17.00", "1,129.00")},
        {"February 2004", 1, QDateTime(QDate(2004, 2, 1), QTime(0, 0)), {}, "月税费及利润统计...",
         shown("5.01", "21.73", "16.72", "1.70", "15.02")},
        {"29 February 2004", 3, QDateTime(QDate(2004, 2, 29), QTime(0, 0)), {}, "日税费及利润统计...",
         shown("0.01", "11.73", "11.72", "1.70", "10.02")},
        {"31 December 2003", 3, QDateTime(QDate(2003, 12, 31), QTime(0, 0)), {}, "日税费及利润统计...",
         shown("1.00", "1,000.00", "999.00", "0.00", "999.00")},
        {"1 January 2005", 3, QDateTime(QDate(2005, 1, 1), QTime(0, 0)), {}, "日税费及利润统计...",
         shown("1.00", "7,000.00", "6,999.00", "0.00", "6,999.00")},
        {"a range of the one day 29 February", 4, QDateTime(QDate(2004, 2, 29), QTime(0, 0)),
         QDateTime(QDate(2004, 3, 1), QTime(0, 0)), "年税费及利润统计...", shown("0.01", "11.73", "11.72", "1.70", "10.02")},
        {"a range whose start is after its end", 4, QDateTime(QDate(2004, 3, 1), QTime(0, 0)),
         QDateTime(QDate(2004, 2, 1), QTime(0, 0)), "年税费及利润统计...", shown("0.00", "0.00", "0.00", "0.00", "0.00")},
    };
    ws->view.GoodDir = 4;
    ws->view.ShowAll = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ws->view.TimeStep = c.timeStep;
        ws->view.ViewDates.start = c.start;
        ws->view.ViewDates.end = c.end;
        frmTotalMan w(*ws);
        w.show();
        EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lblTitle"))->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(count(w), c.totals);
    }
}

TEST_F(QueryTotalsPeriodEnds, APastMonthCountedAgainHoldsASaleEnteredLateAndLosesOneTakenOut)
{
    ws->view.GoodDir = 4;
    ws->view.ShowAll = false;
    ws->view.TimeStep = 1;
    ws->view.ViewDates.start = QDateTime(QDate(2004, 2, 1), QTime(0, 0));
    frmTotalMan w(*ws);
    w.show();
    EXPECT_EQ(count(w), shown("5.01", "21.73", "16.72", "1.70", "15.02"));
    // Entered in March, dated the 15th of February, after the sales of the 29th.
    sell({11, "2004-02-15 10:00:00", 2, 1, 0});
    EXPECT_EQ(count(w), shown("6.01", "23.73", "17.72", "1.70", "16.02"));
    // The taxed sale of the 29th taken out again.
    db().exec(QStringLiteral("DELETE FROM 出库记录表 WHERE 出库单号 = 6"));
    EXPECT_EQ(count(w), shown("6.01", "12.03", "6.02", "0.00", "6.02"));
    // A sale entered late into January changes nothing in February.
    sell({12, "2004-01-31 23:59:59", 99, 1, 0});
    EXPECT_EQ(count(w), shown("6.01", "12.03", "6.02", "0.00", "6.02"));
}

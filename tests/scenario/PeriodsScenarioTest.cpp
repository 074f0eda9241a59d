// Documents posted through the entry window on the last second of a month and of a year and on the
// first second of the next, followed through the record view's periods as the user moves them from
// the 查看 menu: months, days, years, weeks and a range of the user's, the quick search typed in the
// date dialog, the titles and the record panel.
#include "ScenarioFixture.h"

#include "core/frmSearch.h"

#include <QLabel>

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class PeriodsScenario : public ScenarioFixture
{
protected:
    // The program's clock is the test's: each document takes the time it is posted at.
    void registerMoreWindows(Workspace &ws) override
    {
        ws.now = [this] { return clock; };
    }

    void postAt(const QDateTime &at, int kind, const QString &code, const QString &quantity, const QString &price)
    {
        clock = at;
        ASSERT_NO_FATAL_FAILURE(post(kind, code, quantity, price));
    }
    // Answers the next date dialogs, one after the other, by typing into their boxes (an empty text
    // leaves a box as shown) and confirming.
    static void typeDates(QList<QStringList> dialogs)
    {
        if (dialogs.isEmpty())
            return;
        const QStringList boxes = dialogs.takeFirst();
        whenModal<frmSearch>([boxes, dialogs](frmSearch &d) {
            for (int i = 0; i < boxes.size(); ++i) {
                if (boxes.at(i).isEmpty())
                    continue;
                d.txtSearch[i]->setFocus();
                d.txtSearch[i]->selectAll();
                QTest::keyClicks(d.txtSearch[i], boxes.at(i));
            }
            typeDates(dialogs);
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
    }
    static void typeDate(const QStringList &boxes) { typeDates({boxes}); }
    QString title() { return window()->lblTitle(0)->text(); }
    // The goods codes of the record view and its panel, once the panel shows the count.
    void expectRecords(const QStringList &codes, const QString &panel, const char *where)
    {
        EXPECT_EQ(column(records(), QStringLiteral("货品编码")), codes) << where;
        EXPECT_TRUE(totalsShow(3, panel)) << where << ": " << recordTotals().toStdString();
    }

    QDateTime clock = QDateTime(QDate(2024, 2, 29), QTime(9, 0));
};

TEST_F(PeriodsScenario, DocumentsAtTheTurnOfAMonthAndAYearAreEachInTheirOwnPeriod)
{
    ASSERT_NO_FATAL_FAILURE(postAt(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)), 0, "A01", "10", "5"));
    ASSERT_NO_FATAL_FAILURE(postAt(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), 0, "B01", "8", "2.5"));
    ASSERT_NO_FATAL_FAILURE(postAt(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), 1, "A01", "4", {}));
    ASSERT_NO_FATAL_FAILURE(postAt(QDateTime(QDate(2025, 1, 1), QTime(0, 0)), 1, "B01", "3", {}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 时间 FROM 入库记录表 ORDER BY 时间")),
              (QStringList{"2024-02-29 23:59:59", "2024-03-01 00:00:00"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 时间 FROM 出库记录表 ORDER BY 时间")),
              (QStringList{"2024-12-31 23:59:59", "2025-01-01 00:00:00"}));

    // The periods are looked at half a year later, so none of them is the present one.
    clock = QDateTime(QDate(2025, 6, 2), QTime(9, 0));

    // The deliveries by month: February typed in the quick search, then 下一月.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_1")));
    typeDate({"2024", "2"});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_2")));
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    expectRecords({"A01"}, s("入库1次 总额:￥50.00元"), "February");
    EXPECT_TRUE(title().startsWith(s("2024年2月"))) << title().toStdString();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_1")));
    expectRecords({"B01"}, s("入库1次 总额:￥20.00元"), "March");
    EXPECT_TRUE(title().startsWith(s("2024年3月"))) << title().toStdString();

    // By day from 1 March: back to the leap day, forward again.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_3")));
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    expectRecords({"B01"}, s("入库1次 总额:￥20.00元"), "1 March");
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_0")));
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    expectRecords({"A01"}, s("入库1次 总额:￥50.00元"), "29 February");
    EXPECT_TRUE(title().startsWith(s("2024年02月29日"))) << title().toStdString();
    // The quick search by day, typed without leading zeros.
    typeDate({"2024", "3", "1"});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_2")));
    expectRecords({"B01"}, s("入库1次 总额:￥20.00元"), "1 March typed");

    // By year: both deliveries in 2024.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_0")));
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    expectRecords({"A01", "B01"}, s("入库2次 总额:￥70.00元"), "2024");

    // The issues: the one of New Year's Eve in 2024, the one of New Year's Day in 2025.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_1")));
    expectRecords({"A01"}, s("出库1次 总额:￥20.00元"), "issues of 2024");
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_1")));
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    expectRecords({"B01"}, s("出库1次 总额:￥7.50元"), "issues of 2025");
    // By month, then by week: the week from Monday 30 December holds both.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_1")));
    expectRecords({"B01"}, s("出库1次 总额:￥7.50元"), "January 2025");
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_0")));
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2024, 12, 1), QTime(0, 0)));
    expectRecords({"A01"}, s("出库1次 总额:￥20.00元"), "December 2024");
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_2")));
    typeDate({"2025", "1", "1"});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_2")));
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2024, 12, 30), QTime(0, 0)));
    expectRecords({"A01", "B01"}, s("出库2次 总额:￥27.50元"), "week of 30 December");
    EXPECT_TRUE(title().startsWith(s("2024年12月30日至2025年1月5日"))) << title().toStdString();

    // A range of the user's, kept from the week; 下一阶段 with the end typed as New Year's Eve runs
    // from the old end to the first moment of New Year's Day: the issue of New Year's Day is in it,
    // that of the last second of the year before is not.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_4")));
    EXPECT_EQ(program->view.ViewDates.end, QDateTime(QDate(2025, 1, 6), QTime(0, 0)));
    expectRecords({"A01", "B01"}, s("出库2次 总额:￥27.50元"), "range of the week");
    typeDate({"2024", "12", "31", "00:00"});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_1")));
    // The old end (6 January) is later than the new one: the two are exchanged.
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    EXPECT_EQ(program->view.ViewDates.end, QDateTime(QDate(2025, 1, 6), QTime(0, 0)));
    expectRecords({"B01"}, s("出库1次 总额:￥7.50元"), "range from New Year's Day");
    // 快速检索 from 31 December 00:00 to 31 December 23:59: the issue of 23:59:59 lies after it.
    typeDates({{"2024", "12", "31", "00:00"}, {"2024", "12", "31", "23:59"}});
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_2")));
    EXPECT_EQ(program->view.ViewDates.end, QDateTime(QDate(2024, 12, 31), QTime(23, 59)));
    expectRecords({}, s("出库0次 总额:￥0.00元"), "31 December to 23:59");
    EXPECT_TRUE(title().startsWith(s("2024年12月31日0:00至2024年12月31日23:59"))) << title().toStdString();
}

} // namespace
} // namespace kv::test

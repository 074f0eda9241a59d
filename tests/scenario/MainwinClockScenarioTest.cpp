// The main window left open across midnight and a month's end: the documents posted on either side
// fall into their own day and month, and the titles and the commands that return to the present
// period go by the program's clock, not by the day the window opened.
#include "ScenarioFixture.h"

#include "core/frmSearch.h"

#include <QLabel>

namespace kv::test {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

class MainwinClockScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        ws.now = [this] { return clock; };
    }

    QString title() { return window()->lblTitle(0)->text(); }
    void expectRecords(const QStringList &codes, const char *where)
    {
        EXPECT_EQ(column(records(), QStringLiteral("货品编码")), codes) << where;
    }

    // The window opens a little before midnight on the last day of January in a leap year.
    QDateTime clock = QDateTime(QDate(2024, 1, 31), QTime(23, 58, 0));
};

TEST_F(MainwinClockScenario, ThePresentPeriodFollowsTheClockPastMidnightAndTheMonthsEnd)
{
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_1")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_3")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_3")));
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    EXPECT_EQ(title(), s("今天入库登记记录"));

    clock = QDateTime(QDate(2024, 1, 31), QTime(23, 59, 50));
    ASSERT_NO_FATAL_FAILURE(post(0, "A01", "10", "5"));
    clock = QDateTime(QDate(2024, 2, 1), QTime(0, 0, 20));
    ASSERT_NO_FATAL_FAILURE(post(0, "B01", "4", "2"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    // The view still shows the day it was on, which is yesterday now.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuViewRefresh")));
    expectRecords({"A01"}, "the day the window opened");
    EXPECT_EQ(title(), s("昨天入库登记记录"));

    // 返回本天 goes to the day of the clock: the document posted after midnight.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_3")));
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    expectRecords({"B01"}, "the day after midnight");
    EXPECT_EQ(title(), s("今天入库登记记录"));

    // By month: February is this month, January the last.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_1")));
    EXPECT_EQ(title(), s("本月入库登记记录"));
    expectRecords({"B01"}, "February");
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_0")));
    EXPECT_EQ(title(), s("上月入库登记记录"));
    expectRecords({"A01"}, "January");
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_3")));
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));

    // A range of the user's: 返回近阶段 runs from the typed start up to the clock's present, a
    // minute after the second document.
    clock = QDateTime(QDate(2024, 2, 1), QTime(0, 1, 20));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_4")));
    whenModal<frmSearch>([](frmSearch &d) {
        const QStringList boxes{"2024", "1", "31", "23:00"};
        for (int i = 0; i < boxes.size(); ++i) {
            d.txtSearch[i]->setFocus();
            d.txtSearch[i]->selectAll();
            QTest::keyClicks(d.txtSearch[i], boxes.at(i));
        }
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_3")));
    EXPECT_EQ(program->view.ViewDates.start, QDateTime(QDate(2024, 1, 31), QTime(23, 0)));
    EXPECT_EQ(program->view.ViewDates.end, clock);
    expectRecords({"A01", "B01"}, "from 23:00 up to now");
}

} // namespace
} // namespace kv::test

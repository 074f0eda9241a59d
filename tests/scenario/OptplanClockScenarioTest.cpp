// A purchase plan begun on the last evening of a leap February and analysed after the month has
// ended, with the program's clock moving while the plans window stays open: the name proposed for a
// new plan follows the day it is asked on, and the movement of each month, and of the leap day
// alone, is read from the records stamped at the turn of the month.
#include "PlanScenarioFixture.h"

#include "core/frmDateRange.h"
#include "planning/frmPlans.h"
#include "planning/ui/PlanningWindows.h"

#include <QMenu>
#include <QTabBar>

namespace kv::test {
namespace {

class OptplanClockScenario : public PlanScenarioFixture
{
protected:
    // The program's clock is the test's: each document takes the time it is posted at.
    void registerMoreWindows(Workspace &ws) override
    {
        PlanScenarioFixture::registerMoreWindows(ws);
        ws.now = [this] { return clock; };
    }

    void postAt(const QDateTime &at, int kind, const QString &code, const QString &quantity, const QString &price)
    {
        clock = at;
        ASSERT_NO_FATAL_FAILURE(post(kind, code, quantity, price));
    }
    // The detail rows as the grid shows them: code, need, stock figure and difference.
    static QStringList detailRows(frmPlans &w)
    {
        return shownRows(w, {QStringLiteral("货品编码"), QStringLiteral("需求数量"), QStringLiteral("库存数量"),
                             QStringLiteral("数量差额")});
    }

    QDateTime clock = QDateTime(QDate(2024, 2, 28), QTime(9, 0));
};

TEST_F(OptplanClockScenario, APlanBegunOnTheLeapDayIsAnalysedAfterTheMonthsEnd)
{
    // Bolts: 10 received on 28 February, 6 on the leap day's last minute; 4 issued on the first
    // second of March and 2 at the end of March.
    ASSERT_NO_FATAL_FAILURE(postAt(QDateTime(QDate(2024, 2, 28), QTime(10, 0)), 0, "A01", "10", "5"));
    ASSERT_NO_FATAL_FAILURE(postAt(QDateTime(QDate(2024, 2, 29), QTime(23, 59)), 0, "A01", "6", "5"));
    ASSERT_NO_FATAL_FAILURE(postAt(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), 1, "A01", "4", {}));
    ASSERT_NO_FATAL_FAILURE(postAt(QDateTime(QDate(2024, 3, 31), QTime(23, 59)), 1, "A01", "2", {}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 时间 FROM 入库记录表 ORDER BY 时间")),
              (QStringList{"2024-02-28 10:00:00", "2024-02-29 23:59:00"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 时间 FROM 出库记录表 ORDER BY 时间")),
              (QStringList{"2024-03-01 00:00:00", "2024-03-31 23:59:00"}));

    clock = QDateTime(QDate(2024, 2, 29), QTime(23, 58));
    bool done = false;
    whenModal<frmPlans>([&](frmPlans &w) {
        // The name proposed on the leap day's evening, taken as it is.
        QTest::mouseClick(w.cmdCreate, Qt::LeftButton);
        EXPECT_EQ(w.cmbPlans->currentText(), QStringLiteral("2024-02-29计划"));
        pickNext(QStringLiteral("A01"));
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        typeIntoGridCell(w.DBGrid, 0, gridColumnCaptioned(w.DBGrid, QStringLiteral("数量")), QStringLiteral("20"));

        // Past midnight with the window still open: the next proposal names the new day.
        clock = QDateTime(QDate(2024, 3, 1), QTime(0, 0, 30));
        ui.answerInput(std::nullopt);
        QTest::mouseClick(w.cmdCreate, Qt::LeftButton);
        EXPECT_EQ(ui.proposals.value(ui.proposals.size() - 1), QStringLiteral("2024-03-01计划"));
        EXPECT_EQ(w.cmbPlans->count(), 1);

        // Analysed at the start of April: February holds both deliveries, the last minute's included.
        clock = QDateTime(QDate(2024, 4, 1), QTime(8, 0));
        clickTab(w.tbsStyle, 1);
        analyseMovement(w, QStringLiteral("2024-02-01 00:00"), QStringLiteral("2024-02-29 23:59"));
        EXPECT_EQ(detailRows(w), QStringList{QStringLiteral("A01|20|16|-4")});
        // The leap day alone: the delivery of its last minute.
        ui.answer(MsgAnswer::Yes);
        analyseMovement(w, QStringLiteral("2024-02-29 00:00"), QStringLiteral("2024-02-29 23:59"));
        EXPECT_EQ(detailRows(w), QStringList{QStringLiteral("A01|20|6|-14")});
        // March: the issue of its first second and that of its last minute, nothing received.
        ui.answer(MsgAnswer::Yes);
        analyseMovement(w, QStringLiteral("2024-03-01 00:00"), QStringLiteral("2024-03-31 23:59"));
        EXPECT_EQ(detailRows(w), QStringList{QStringLiteral("A01|20|-6|-26")});
        // Both months at once, typed as the dialog shows a date.
        ui.answer(MsgAnswer::Yes);
        analyseMovement(w, QStringLiteral("2024-02-01 00:00"), QStringLiteral("2024-04-01 00:00"));
        EXPECT_EQ(detailRows(w), QStringList{QStringLiteral("A01|20|10|-10")});
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        done = true;
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuInfoMan_6")));
    ASSERT_TRUE(done);
    for (const auto &m : ui.messages)
        EXPECT_NE(m.icon, MsgIcon::Warning) << m.text.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type = 'Plans'")), QStringList{"2024-02-29计划"});
}

} // namespace
} // namespace kv::test

// Work done late: a February issue cancelled and a January delivery corrected in March, after later
// documents were posted. A standing plan analysed afterwards for the past months, from the stock and
// from the movement, and the reference window's supplier totals and delivery list all read the books
// as they are after the late work. Every figure is worked out by hand.
#include "PlanScenarioFixture.h"

#include "core/frmDateRange.h"
#include "planning/frmPlans.h"
#include "planning/frmRefers.h"

#include <QMenu>
#include <QTabBar>
#include <QTreeWidget>

namespace kv::test {
namespace {

class OptplanLateWork : public PlanScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        PlanScenarioFixture::registerMoreWindows(ws);
        ws.now = [this] { return clock; };
    }
    // The business lets its documents be corrected and cancelled for three months after posting.
    void prepare(Database &db) override
    {
        for (const char *limit : {"ManTimeLimit", "OperTimeLimit"}) {
            db.exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type=?"), {QString::fromUtf8(limit)});
            db.exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES (?, 0, ?)"),
                    {QString::fromUtf8(limit), QString::number(92 * 24 * 60)});
        }
    }
    void postAt(const QDateTime &at, int kind, const QString &code, const QString &quantity, const QString &price)
    {
        clock = at;
        ASSERT_NO_FATAL_FAILURE(post(kind, code, quantity, price));
    }
    static QStringList detailRows(frmPlans &w)
    {
        return shownRows(w, {QStringLiteral("货品编码"), QStringLiteral("需求数量"), QStringLiteral("库存数量"),
                             QStringLiteral("数量差额")});
    }
    // The plan "补货" of 20 A01, analysed from the stock and over each range given, in one opening of
    // the plans window: the detail rows after each analysis.
    QList<QStringList> analyses(const QList<std::pair<QString, QString>> &ranges)
    {
        QList<QStringList> shown;
        whenModal<frmPlans>([&](frmPlans &w) {
            if (w.cmbPlans->count() == 0) {
                ui.answerInput(QStringLiteral("补货"));
                QTest::mouseClick(w.cmdCreate, Qt::LeftButton);
                pickNext(QStringLiteral("A01"));
                QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
                typeIntoGridCell(w.DBGrid, 0, gridColumnCaptioned(w.DBGrid, QStringLiteral("数量")), QStringLiteral("20"));
            }
            clickTab(w.tbsStyle, 1);
            if (w.DBGrid->model()->rowCount() > 0)
                ui.answer(MsgAnswer::Yes);
            analyse(w, w.mnuAnalyzeOnStock);
            shown << detailRows(w);
            for (const auto &[start, end] : ranges) {
                ui.answer(MsgAnswer::Yes);
                analyseMovement(w, start, end);
                shown << detailRows(w);
            }
            QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        });
        if (!clickEntry(QStringLiteral("mnuInfoMan_6")))
            ADD_FAILURE() << "the plans window did not open";
        return shown;
    }

    QDateTime clock = QDateTime(QDate(2024, 1, 15), QTime(10, 0));
};

TEST_F(OptplanLateWork, PastMonthsReadTheBooksAsCorrectedLate)
{
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuViewAll")));
    // 10 A01 received on 15 January at 5, 6 on the last minute of January at 7, 4 issued on
    // 20 February.
    ASSERT_NO_FATAL_FAILURE(postAt(QDateTime(QDate(2024, 1, 15), QTime(10, 0)), 0, "A01", "10", "5"));
    ASSERT_NO_FATAL_FAILURE(postAt(QDateTime(QDate(2024, 1, 31), QTime(23, 59)), 0, "A01", "6", "7"));
    ASSERT_NO_FATAL_FAILURE(postAt(QDateTime(QDate(2024, 2, 20), QTime(9, 0)), 1, "A01", "4", {}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();

    // Before the late work: stock 12; January in 16, February out 4.
    clock = QDateTime(QDate(2024, 3, 1), QTime(8, 0));
    // January, February, both given end first, and March.
    const QList<std::pair<QString, QString>> months = {{"2024-01-01 00:00", "2024-01-31 23:59"},
                                                       {"2024-02-01 00:00", "2024-02-29 23:59"},
                                                       {"2024-02-29 23:59", "2024-01-01 00:00"},
                                                       {"2024-03-01 00:00", "2024-03-31 23:59"}};
    EXPECT_EQ(analyses(months), (QList<QStringList>{{"A01|20|12|-8"}, {"A01|20|16|-4"}, {"A01|20|-4|-24"},
                                                   {"A01|20|12|-8"}, {"A01|20|0|-20"}}));

    // 5 March: the February issue is cancelled. 6 March: the delivery of 15 January was 8, not 10;
    // its layer is whole again, so it may be corrected. The correction is posted as a new line of
    // the day it is made.
    clock = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
    ASSERT_NO_FATAL_FAILURE(cancelLine(1, QStringLiteral("货品编码='A01'")));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 出库记录表")), QStringList{"0"});
    clock = QDateTime(QDate(2024, 3, 6), QTime(9, 0));
    ui.clear();
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("数量=10")));
    ASSERT_NO_FATAL_FAILURE(correctCurrentLine({{1, QStringLiteral("8")}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 时间, 数量 FROM 入库记录表 ORDER BY 时间")),
              (QStringList{"2024-01-31 23:59:00|6", "2024-03-06 09:00:00|8"}));

    // After it: stock 14; January holds the delivery of its last minute, February nothing, March the
    // corrected delivery.
    EXPECT_EQ(analyses(months), (QList<QStringList>{{"A01|20|14|-6"}, {"A01|20|6|-14"}, {"A01|20|0|-20"},
                                                   {"A01|20|6|-14"}, {"A01|20|8|-12"}}));

    // The supplier's total is 14; its last delivery is the one stored last, the correction: 8 at 5.
    const QList<QStringList> lists = referenceLists(QStringLiteral("A01"), {{3, 0}});
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].value(0), QStringLiteral("华东五金|14|8|5"));
    for (const auto &m : ui.messages)
        EXPECT_TRUE(m.icon != MsgIcon::Warning || m.buttons != MsgButtons::Ok) << m.text.toStdString();
}

} // namespace
} // namespace kv::test

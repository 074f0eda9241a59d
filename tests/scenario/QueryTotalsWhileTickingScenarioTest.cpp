// The tax and profit totals worked out over a long month of sales while the main window's heartbeat
// keeps ticking behind the window: each tick writes the session's end time on the same account set
// the totals are reading. The totals come out as they do without the ticks, the ticks write what
// they write, and the same totals run again give the same figures.
#include "ScenarioFixture.h"

#include "platform/Values.h"
#include "users/UsersState.h"
#include "query/frmTotalMan.h"
#include "support/ui/WhenModal.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace kv::test {
namespace {

class QueryTotalsWhileTicking : public ScenarioFixture
{
protected:
    void prepare(Database &db) override
    {
        sellFromTheSet(db);
        // A month of small sales, stored as the registers hold them: 1,500 lines of one 螺栓 at 8.
        const QString at = QDateTime(QDate::currentDate(), QTime(9, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const QVariant goods = db.scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 货品编码='A01'"));
        db.beginTrans();
        for (int i = 0; i < kSales; ++i)
            db.exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 出库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Cus_ID) "
                                   "VALUES (?, ?, 1, 8, 8, ?, '一号库', 1, 2)"),
                    {goods, i + 1, at});
        db.commitTrans();
    }
    // 开始 clicked in the totals window; during reads the rows the totals window let through, once.
    QString totals(const std::function<void()> &during = {}, bool *happened = nullptr)
    {
        QString shown;
        whenModal<frmTotalMan>([&](frmTotalMan &t) {
            auto *stop = t.findChild<QPushButton *>(QStringLiteral("cmdEnd"));
            QTimer watcher;
            watcher.setInterval(0);
            QObject::connect(&watcher, &QTimer::timeout, [&] {
                if (during && happened && !*happened && stop->isEnabled()) {
                    *happened = true;
                    during();
                }
            });
            watcher.start();
            QTest::mouseClick(t.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
            watcher.stop();
            shown = t.findChild<QLabel *>(QStringLiteral("lblTotalInf_1"))->text();
            QTest::mouseClick(t.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuTotal")));
        return shown;
    }
    QDateTime sessionEnd()
    {
        return fromDbDate(db().scalar(QStringLiteral("SELECT 结束时间 FROM 使用记录表 WHERE ID=?"),
                                      {program->users->CurrentUser->LogID}));
    }

    static constexpr int kSales = 1500;
};

TEST_F(QueryTotalsWhileTicking, TheHeartbeatTickingWhileTheTotalsReadLeavesThemAsTheyAre)
{
    const QString quiet = totals();
    // 1,500 sold at 8: 12,000.00 in sales.
    ASSERT_TRUE(quiet.contains(QStringLiteral("12,000.00"))) << quiet.toStdString();

    // The heartbeat falls due while the rows are being read: its clock moved on by a minute.
    QTimer *timer1 = window()->Timer1();
    const int interval = timer1->interval();
    const auto restore = qScopeGuard([timer1, interval] { timer1->setInterval(interval); });
    const QDateTime later = QDateTime(QDate::currentDate(), QTime::currentTime()).addSecs(60);
    const QDateTime ticked(later.date(), QTime(later.time().hour(), later.time().minute(), later.time().second()));
    bool happened = false;
    const QString busy = totals(
        [&] {
            workspace->now = [ticked] { return ticked; };
            timer1->setInterval(1);
            // A tick is due; the rows go on being read while it is written.
            QTest::qWait(20);
        },
        &happened);
    timer1->setInterval(interval);
    workspace->now = nullptr;
    ASSERT_TRUE(happened) << "the totals let nothing through";
    EXPECT_EQ(busy, quiet);
    EXPECT_EQ(sessionEnd(), ticked) << "the heartbeat wrote nothing while the totals ran";

    // Run again, quiet, the same figures.
    EXPECT_EQ(totals(), quiet);
}

} // namespace
} // namespace kv::test

// The purge's date dialog offers a day from the period the record view shows. Whatever period kind
// the user has chosen for the view, the day offered is the last day that period covers: accepting it
// as offered purges the period shown and nothing of the one after it, which the user has not looked
// at. (The view's period ends at the first moment of the next period, which is no day of its own.)
#include "core/frmSearch.h"
#include "maintenance/ui/AccountFileWindows.h"
#include "mainwin/ProgramFixture.h"
#include "support/ui/WhenModal.h"

#include <QLineEdit>
#include <QTest>

namespace kv::test {
namespace {

class MaintPurgeOfferedDay : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        makeAccountSet();
        ASSERT_NO_FATAL_FAILURE(startProgram([this](Workspace &ws) {
            ws.now = [this] { return clock; };
            registerAccountFileWindows(ws);
        }));
    }
    Database &db() { return workspace->core.CurrentDB.get(); }
    QString stockInTimes()
    {
        return db().scalar(QStringLiteral("SELECT coalesce(group_concat(时间, ','), '') FROM "
                                          "(SELECT 时间 FROM 入库记录表 ORDER BY 时间)"))
            .toString();
    }

    QDateTime clock = QDateTime(QDate(2024, 2, 14), QTime(10, 0));
};

TEST_F(MaintPurgeOfferedDay, TheDayOfferedIsTheLastDayOfThePeriodShown)
{
    // Today is Wednesday 2024-02-14; weeks begin on Monday (the set's default week divider).
    struct Case
    {
        const char *periodCommand;   // 检索区段 → 按年/按月/按周/按天检索
        const char *offered;         // year|month|day shown in the dialog
        const char *last, *next;     // a record on the period's last second, one on the next period's first
    };
    const Case cases[] = {
        {"mnuTimeRange_0", "2024|12|31", "2024-12-31 23:59:59", "2025-01-01 00:00:00"},
        {"mnuTimeRange_1", "2024|2|29", "2024-02-29 23:59:59", "2024-03-01 00:00:00"},
        {"mnuTimeRange_2", "2024|2|18", "2024-02-18 23:59:59", "2024-02-19 00:00:00"},
        {"mnuTimeRange_3", "2024|2|14", "2024-02-14 23:59:59", "2024-02-15 00:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.periodCommand);
        db().exec(QStringLiteral("DELETE FROM 入库记录表"));
        for (const char *time : {"2023-12-31 12:00:00", c.last, c.next})
            db().exec(QStringLiteral("INSERT INTO 入库记录表(ID, 数量, 时间) VALUES(1, 1, ?)"), {QString::fromLatin1(time)});
        click(QString::fromLatin1(c.periodCommand));
        click(QStringLiteral("mnuSubSearch_3"));   // 返回当天: the period of today
        QString offered;
        whenModal<frmSearch>([&offered](frmSearch &d) {
            QStringList shown;
            for (int box = 0; box < 3; ++box)
                shown << d.txtSearch[box]->text().trimmed();
            offered = shown.join(QLatin1Char('|'));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);   // the day as offered
        });
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuClear_0"));
        EXPECT_EQ(offered.toStdString(), c.offered);
        EXPECT_EQ(stockInTimes().toStdString(), c.next);
    }
}

} // namespace
} // namespace kv::test

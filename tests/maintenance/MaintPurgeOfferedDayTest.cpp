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
        std::unique_ptr<Database> set = makeAccountSet();
        ASSERT_TRUE(set);
        if (!dayBegins.isEmpty()) {
            set->exec(QStringLiteral("DELETE FROM 系统信息表 WHERE Type = 'TDivider'"));
            set->exec(QStringLiteral("INSERT INTO 系统信息表 (Type, \"No\", Value) VALUES ('TDivider', 0, ?)"), {dayBegins});
        }
        set.reset();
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

    // Offers the day the purge's date dialog proposes after the view was put on today's period of the
    // kind that command chooses, takes it as offered and purges; the day offered as year|month|day.
    std::string purgeAsOffered(const QString &periodCommand)
    {
        click(periodCommand);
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
        return offered.toStdString();
    }
    void stockInsAt(const QStringList &times)
    {
        db().exec(QStringLiteral("DELETE FROM 入库记录表"));
        for (const QString &time : times)
            db().exec(QStringLiteral("INSERT INTO 入库记录表(ID, 数量, 时间) VALUES(1, 1, ?)"), {time});
    }

    QDateTime clock = QDateTime(QDate(2024, 2, 14), QTime(10, 0));
    QString dayBegins;   // the hour the set's day begins at (系统选项), midnight when empty
};

// The set's day begins at 8:00: a period then ends at 8:00 of its next day, part of which belongs
// to the next period.
class MaintPurgeOfferedDayAtEight : public MaintPurgeOfferedDay
{
protected:
    MaintPurgeOfferedDayAtEight() { dayBegins = QStringLiteral("08:00"); }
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
        stockInsAt({QStringLiteral("2023-12-31 12:00:00"), QString::fromLatin1(c.last), QString::fromLatin1(c.next)});
        const std::string offered = purgeAsOffered(QString::fromLatin1(c.periodCommand));
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(stockInTimes().toStdString(), c.next);
    }
}

// A range of the user's own (用户定义) given through 快速检索: the day offered is the last whose
// midnight lies inside the range, the day before its end; a range that starts and ends at one moment
// shows nothing, and the day before it is offered.
TEST_F(MaintPurgeOfferedDay, TheDayOfferedForARangeOfTheUsersOwnIsTheLastItShows)
{
    struct Case
    {
        const char *startDay, *startTime, *endDay, *endTime;
        const char *offered, *kept;
    };
    const Case cases[] = {
        {"1", "0:00", "10", "0:00", "2024|2|9", "2024-02-10 00:00:00,2024-02-13 23:59:59,2024-02-14 09:00:00"},
        {"14", "9:00", "14", "9:00", "2024|2|13", "2024-02-14 09:00:00"},
    };
    click(QStringLiteral("mnuTimeRange_4"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offered);
        stockInsAt({QStringLiteral("2024-02-01 12:00:00"), QStringLiteral("2024-02-09 23:59:59"),
                    QStringLiteral("2024-02-10 00:00:00"), QStringLiteral("2024-02-13 23:59:59"),
                    QStringLiteral("2024-02-14 09:00:00")});
        const auto typeDay = [](frmSearch &d, const char *day, const char *time) {
            for (const auto &[box, text] : {std::pair{0, "2024"}, {1, "2"}, {2, day}, {3, time}}) {
                d.txtSearch[box]->selectAll();
                QTest::keyClicks(d.txtSearch[box], QString::fromLatin1(text));
            }
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        };
        whenModal<frmSearch>([typeDay, &c](frmSearch &d) {
            whenModal<frmSearch>([typeDay, &c](frmSearch &e) { typeDay(e, c.endDay, c.endTime); });   // 请输入检索结束日期
            typeDay(d, c.startDay, c.startTime);                                                    // 请输入检索起始日期
        });
        click(QStringLiteral("mnuSubSearch_2"));   // 快速检索
        QString offered;
        whenModal<frmSearch>([&offered](frmSearch &d) {
            offered = d.txtSearch[0]->text().trimmed() + QLatin1Char('|') + d.txtSearch[1]->text().trimmed()
                      + QLatin1Char('|') + d.txtSearch[2]->text().trimmed();
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuClear_0"));
        EXPECT_EQ(offered.toStdString(), c.offered);
        EXPECT_EQ(stockInTimes().toStdString(), c.kept);
    }
}

TEST_F(MaintPurgeOfferedDayAtEight, TheDayOfferedEndsWithinThePeriodShown)
{
    // Today's day period runs from 2024-02-14 8:00 to 2024-02-15 8:00, the month's from 1 February
    // 8:00 to 1 March 8:00. The day offered is the last whose midnight lies inside: what lies after
    // that midnight stays, the next period's records above all.
    struct Case
    {
        const char *periodCommand;
        const char *offered;
        const char *kept;   // the records left, oldest first
    };
    const Case cases[] = {
        {"mnuTimeRange_3", "2024|2|14",
         "2024-02-15 07:00:00,2024-02-15 09:00:00,2024-02-29 12:00:00,2024-03-01 07:00:00,2024-03-01 09:00:00"},
        {"mnuTimeRange_1", "2024|2|29", "2024-03-01 07:00:00,2024-03-01 09:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.periodCommand);
        stockInsAt({QStringLiteral("2024-02-14 09:00:00"), QStringLiteral("2024-02-14 23:59:59"),
                    QStringLiteral("2024-02-15 07:00:00"), QStringLiteral("2024-02-15 09:00:00"),
                    QStringLiteral("2024-02-29 12:00:00"), QStringLiteral("2024-03-01 07:00:00"),
                    QStringLiteral("2024-03-01 09:00:00")});
        EXPECT_EQ(purgeAsOffered(QString::fromLatin1(c.periodCommand)), c.offered);
        EXPECT_EQ(stockInTimes().toStdString(), c.kept);
    }
}

} // namespace
} // namespace kv::test

// The purge's day typed as a user types it: a day the calendar does not have (29 February of a
// year that is not a leap year, 30 February, the 31st of a month of 30 days, a thirteenth month) is
// refused in the dialog and purges nothing; corrected in the same dialog, the day typed is purged
// to its last second and the next day's records stay.
#include "core/frmSearch.h"
#include "maintenance/ui/AccountFileWindows.h"
#include "mainwin/ProgramFixture.h"
#include "support/ui/WhenModal.h"

#include <QLineEdit>
#include <QTest>

namespace kv::test {
namespace {

class MaintPurgeDays : public WorkspaceProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WorkspaceProgramFixture::SetUp());
        makeAccountSet();
        ASSERT_NO_FATAL_FAILURE(startProgram([](Workspace &ws) { registerAccountFileWindows(ws); }));
    }
    Database &db() { return workspace->core.CurrentDB.get(); }
    static void type(frmSearch &d, const QStringList &texts)
    {
        for (int box = 0; box < texts.size(); ++box) {
            d.txtSearch[box]->selectAll();
            QTest::keyClicks(d.txtSearch[box], texts.at(box));
        }
    }
};

TEST_F(MaintPurgeDays, ADayTheCalendarHasNotIsRefusedAndTheCorrectedDayPurged)
{
    const struct
    {
        const char *wrong[3];
        const char *right[3];
        const char *gone;   // the last moment purged
        const char *kept;   // the first moment kept
    } cases[] = {
        {{"2003", "2", "29"}, {"2003", "2", "28"}, "2003-02-28 23:59:59", "2003-03-01 00:00:00"},
        {{"2004", "2", "30"}, {"2004", "2", "29"}, "2004-02-29 23:59:59", "2004-03-01 00:00:00"},
        {{"2004", "4", "31"}, {"2004", "4", "30"}, "2004-04-30 23:59:59", "2004-05-01 00:00:00"},
        {{"2004", "13", "1"}, {"2004", "12", "31"}, "2004-12-31 23:59:59", "2005-01-01 00:00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gone);
        db().exec(QStringLiteral("DELETE FROM 入库记录表"));
        for (const char *time : {c.gone, c.kept})
            db().exec(QStringLiteral("INSERT INTO 入库记录表(ID, 数量, 时间) VALUES(1, 1, ?)"), {QString::fromLatin1(time)});
        QStringList refusedWith;
        bool stayedOpen = false;
        QString leftWhileOpen;
        whenModal<frmSearch>([&](frmSearch &d) {
            type(d, {QString::fromLatin1(c.wrong[0]), QString::fromLatin1(c.wrong[1]), QString::fromLatin1(c.wrong[2])});
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
            stayedOpen = d.isVisible();
            refusedWith << ui.lastMessage();
            leftWhileOpen = db().scalar(QStringLiteral("SELECT group_concat(时间) FROM 入库记录表")).toString();
            type(d, {QString::fromLatin1(c.right[0]), QString::fromLatin1(c.right[1]), QString::fromLatin1(c.right[2])});
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        ui.clear();
        ui.answer(MsgAnswer::Yes);
        click(QStringLiteral("mnuClear_0"));
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(refusedWith, QStringList{QStringLiteral("指定日期不合法,请重新输入!")});
        EXPECT_EQ(leftWhileOpen, QString::fromLatin1(c.gone) + u',' + QString::fromLatin1(c.kept));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT group_concat(时间) FROM 入库记录表")).toString(), QString::fromLatin1(c.kept));
        EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    }
}

} // namespace
} // namespace kv::test

// Another workstation changes the options of the account set while this one runs with those it
// opened the account set with: the register views are made again, and this workstation's record
// grid shows the new ones. Its records are still cancelled and corrected.
#include "DispatcherFixture.h"

#include "core/ViewSql.h"

using namespace kv;
using namespace kv::test;

namespace {

class CancelAfterOptionsChangedElsewhere : public DispatcherFixture
{
protected:
    // The one stock-out is cancelled without a word: the screws are back at 10 and the register is empty.
    void expectTheStockOutCancelledQuietly(long screw)
    {
        ui.clear();
        EXPECT_EQ(cancel(1), 0) << ui.lastMessage().toStdString();
        EXPECT_TRUE(ui.messages.isEmpty());
        EXPECT_EQ(positions(screw), QStringList{QStringLiteral("一号库|10")});
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 出库记录表")), QStringLiteral("0"));
        EXPECT_TRUE(invariantBreaks().isEmpty());
    }
};

// The stock-out wording switched (consumption or sales mode): the out register carries 提货人 and
// 提货单位 in place of 领料人 and 领料单位, or the other way round. The record's handler and
// receiving unit are read under the wording the register carries now.
TEST_F(CancelAfterOptionsChangedElsewhere, AStockOutIsCancelledUnderTheWordingTheRegisterCarriesNow)
{
    const long screw = addScrewInStock();
    struct Case
    {
        int here;    // OperMode of this workstation
        int there;   // OperMode the other workstation switched to
    };
    for (const Case &c : {Case{0, 1}, Case{1, 0}}) {
        SCOPED_TRACE(c.here);
        settings.OperMode = c.here;
        settings.OperModeWord = OperModeWordFor(c.here);
        RebuildRegisterQueries(1, *db, settings);
        views->show(1);
        ASSERT_EQ(post(1, line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("4"), QStringLiteral("3"),
                               QStringLiteral("12"), QStringLiteral("车间"), QStringLiteral("2001"))),
                  0)
            << ui.lastMessage().toStdString();
        ASSERT_EQ(positions(screw), QStringList{QStringLiteral("一号库|6")});

        WorkingSettings there = settings;
        there.OperMode = c.there;
        there.OperModeWord = OperModeWordFor(c.there);
        RebuildRegisterQueries(1, *db, there);

        expectTheStockOutCancelledQuietly(screw);

        // The line read back for a correction names the handler and the unit it was posted with.
        ASSERT_EQ(post(1, line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("4"), QStringLiteral("3"),
                               QStringLiteral("12"), QStringLiteral("车间"), QStringLiteral("2002"))),
                  0);
        views->show(1);
        GoodInfLine read = GoodInfLine::empty(1);
        QDateTime time;
        QString remark;
        Currency cost;
        long goodsId = 0;
        ASSERT_TRUE(LoadRecordInfo(*ctx, *views->recordView(), 1, read.sTexts, read.sValues, time, remark, cost, goodsId));
        EXPECT_EQ(read.sTexts[LineText::Handler], QStringLiteral("张三"));
        EXPECT_EQ(read.sTexts[LineText::Party], QStringLiteral("车间"));
        EXPECT_EQ(cancel(1), 0) << ui.lastMessage().toStdString();
    }
}

// A user field of the stock-out records removed: the cancel reads no user field, so one this
// workstation still knows of, and the register no longer shows, does not stop it.
TEST_F(CancelAfterOptionsChangedElsewhere, AUserFieldRemovedElsewhereDoesNotStopTheCancel)
{
    const long screw = addScrewInStock();
    db->addField(QStringLiteral("出库记录表"), FieldDef::text(QStringLiteral("批号"), 10));
    settings.ActionEXDefs = QStringList{QString(), QStringLiteral("批号,,0"), QString(), QString()};
    RebuildRegisterQueries(1, *db, settings);
    GoodInfLine out = line(QStringLiteral("螺丝"), QStringLiteral("一号库"), QStringLiteral("4"), {}, {},
                           QStringLiteral("车间"), QStringLiteral("2001"));
    out.sExValues = {QStringLiteral("B7")};
    ASSERT_EQ(post(1, out), 0) << ui.lastMessage().toStdString();

    WorkingSettings there = settings;
    there.ActionEXDefs = QStringList{QString(), QString(), QString(), QString()};
    db->dropField(QStringLiteral("出库记录表"), QStringLiteral("批号"));
    RebuildRegisterQueries(1, *db, there);

    expectTheStockOutCancelledQuietly(screw);
}

} // namespace

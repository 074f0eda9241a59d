// The account set refuses one write in the middle of the day's work (a full disk, a file locked by
// another program), typed into the running program: a delivery of two lines whose second line meets
// the refusal, a cancel and a correction that meet it. Each time the user is told, the account set
// and the main window's grids hold what was stored before, and the same work done again once the
// writes go through is stored once.
#include "ScenarioFixture.h"

#include "support/RefusedWrite.h"

namespace kv::test {
namespace {

class RefusedWriteScenario : public ScenarioFixture
{
protected:
    static QString ofGoods(const char *code)
    {
        return QStringLiteral("NEW.ID=(SELECT ID FROM 货品信息表 WHERE 货品编码='%1')").arg(QLatin1String(code));
    }
};

TEST_F(RefusedWriteScenario, ALineACancelAndACorrectionRefusedHalfwayAreToldAndKeepNothing)
{
    using Write = RefusedWrite::Write;
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuDir_0")));
    const QStringList empty = postingTables();

    // The second line of the delivery meets a refused cost layer: the first stays posted, the second
    // leaves nothing.
    {
        RefusedWrite refused(db(), QStringLiteral("库存序列表"), Write::Insert, ofGoods("B01"));
        expectRefusal = true;
        ASSERT_NO_FATAL_FAILURE(post(0, {Line{QStringLiteral("A01"), QStringLiteral("3"), QStringLiteral("5"), {}},
                                         Line{QStringLiteral("B01"), QStringLiteral("2"), QStringLiteral("2.5"), {}}}));
        expectRefusal = false;
    }
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals.first().startsWith(QStringLiteral("对不起"))) << refusals.first().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, r.数量, r.单价 FROM 入库记录表 r JOIN 货品信息表 g ON g.ID=r.ID")),
              QStringList{QStringLiteral("A01|3|5")});
    EXPECT_EQ(stockRows(), QStringList{QStringLiteral("A01|一号库|3")});
    EXPECT_EQ(records()->recordCount(), 1);
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库1次 总额:￥15.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QString());
    const QString firstNumber = documentNumbers.value(0);
    EXPECT_EQ(rows(QStringLiteral("SELECT Value FROM 系统信息表 WHERE Type='LastCode0'")), QStringList{firstNumber});

    // The same line again: posted once.
    refusals.clear();
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("2"), QStringLiteral("2.5")));
    EXPECT_TRUE(refusals.isEmpty());
    EXPECT_EQ(stockRows(), (QStringList{QStringLiteral("A01|一号库|3"), QStringLiteral("B01|一号库|2")}));
    EXPECT_EQ(records()->recordCount(), 2);
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥20.00元"))) << recordTotals().toStdString();
    const QStringList posted = postingTables();
    EXPECT_NE(posted, empty);

    // A cancel whose record row cannot be deleted: told, nothing changed, the line still current.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("单价=2.5")));
    {
        RefusedWrite refused(db(), QStringLiteral("入库记录表"), Write::Delete);
        ASSERT_NO_FATAL_FAILURE(cancelCurrentLine());
    }
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("对不起"))) << ui.lastMessage().toStdString();
    EXPECT_EQ(postingTables(), posted);
    EXPECT_EQ(records()->recordCount(), 2);
    EXPECT_EQ(records()->value(QStringLiteral("单价")).toString(), QStringLiteral("2.5"));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥20.00元"))) << recordTotals().toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("2"));

    // A correction of the first line whose goods totals cannot be written: told, nothing changed.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("单价=5")));
    {
        RefusedWrite refused(db(), QStringLiteral("货品信息表"), Write::Update, ofGoods("A01"));
        ui.clear();
        entryAction = [&](frmInOut &w) {
            typeOverBox(w, 1, QStringLiteral("4"));
            QTest::mouseClick(w.cmdCommand[2], Qt::LeftButton);
        };
        ui.answer(MsgAnswer::Yes);   // 您确实想修改指定的登记记录吗?
        EXPECT_TRUE(clickEntry(QStringLiteral("mnuCancel_1")));
        entryAction = {};
    }
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("对不起"))) << ui.lastMessage().toStdString();
    EXPECT_EQ(postingTables(), posted);
    EXPECT_EQ(records()->recordCount(), 2);
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("3"));
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库2次 总额:￥20.00元"))) << recordTotals().toStdString();

    // Done again once the writes go through: the correction, then the cancel, each once.
    ASSERT_TRUE(records()->findFirst(QStringLiteral("单价=5")));
    ui.clear();
    ASSERT_NO_FATAL_FAILURE(correctCurrentLine({{1, QStringLiteral("4")}}));
    EXPECT_EQ(stockRows(), (QStringList{QStringLiteral("A01|一号库|4"), QStringLiteral("B01|一号库|2")}));
    ASSERT_TRUE(records()->findFirst(QStringLiteral("单价=2.5")));
    ASSERT_NO_FATAL_FAILURE(cancelCurrentLine());
    EXPECT_EQ(stockRows(), QStringList{QStringLiteral("A01|一号库|4")});
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, r.数量, r.单价, r.总额 FROM 入库记录表 r JOIN 货品信息表 g ON g.ID=r.ID")),
              QStringList{QStringLiteral("A01|4|5|20")});
    EXPECT_EQ(records()->recordCount(), 1);
    EXPECT_TRUE(totalsShow(3, QStringLiteral("入库1次 总额:￥20.00元"))) << recordTotals().toStdString();
}

} // namespace
} // namespace kv::test

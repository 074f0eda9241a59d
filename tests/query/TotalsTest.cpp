#include "QueryFixture.h"

#include "core/SysValues.h"
#include "query/frmTotalMan.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kv;

namespace {
class TotalsTest : public kv::test::QueryFixture
{
protected:
    QString totals(frmTotalMan &w) { return w.findChild<QLabel *>(QStringLiteral("lblTotalInf_1"))->text(); }
};
} // namespace

TEST_F(TotalsTest, StartsWhenAskedAndStoresTheChoice)
{
    ws->view.GoodDir = 4;
    ws->view.TimeStep = 4;
    ws->view.ShowAll = true;
    {
        frmTotalMan w(*ws);
        EXPECT_TRUE(w.findChild<QLabel *>(QStringLiteral("lblTitle"))->text().startsWith(QStringLiteral("年税费")));
        w.startIfWanted();
        EXPECT_TRUE(totals(w).isEmpty()) << "no TotalStart: nothing until 开始";
        w.show();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
        EXPECT_EQ(totals(w).count(QStringLiteral("0.00")), 5) << totals(w).toStdString();
        QTest::mouseClick(w.findChild<QCheckBox *>(QStringLiteral("chkDoRight")), Qt::LeftButton);
        EXPECT_EQ(GetSysValue(QStringLiteral("TotalStart"), QStringLiteral("0"), db(), ui), QStringLiteral("-1"));
    }
    frmTotalMan again(*ws);
    again.startIfWanted();
    EXPECT_TRUE(again.findChild<QCheckBox *>(QStringLiteral("chkDoRight"))->isChecked());
    EXPECT_EQ(totals(again).count(QStringLiteral("0.00")), 5);
}

TEST_F(TotalsTest, TheStartSettingIsReadAsABoolean)
{
    ws->view.GoodDir = 4;
    ws->view.ShowAll = true;
    const struct
    {
        const char *stored;
        bool starts;
    } cases[] = {{"-1", true}, {"True", true}, {"1", true}, {"0", false}, {"False", false}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(SetSysValue(QStringLiteral("TotalStart"), QString::fromUtf8(c.stored), db(), ui));
        frmTotalMan w(*ws);
        w.startIfWanted();
        EXPECT_EQ(w.findChild<QCheckBox *>(QStringLiteral("chkDoRight"))->isChecked(), c.starts);
        EXPECT_EQ(totals(w).count(QStringLiteral("0.00")), c.starts ? 5 : 0) << totals(w).toStdString();
    }
}

TEST_F(TotalsTest, AFailureClearsTheTotals)
{
    ws->view.GoodDir = 4;
    ws->view.ShowAll = true;
    frmTotalMan w(*ws);
    w.show();
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
    ASSERT_FALSE(totals(w).isEmpty());
    ws->view.ViewFilter[0] = QStringLiteral("[no such column] > 1");
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
    EXPECT_TRUE(totals(w).isEmpty());
    EXPECT_TRUE(ui.lastMessage().startsWith(QStringLiteral("统计失败")));
    EXPECT_TRUE(w.findChild<QPushButton *>(QStringLiteral("cmdStart"))->isEnabled());
}

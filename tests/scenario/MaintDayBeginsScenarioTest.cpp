// A shop whose business day begins at 8:00, set in 系统选项: what is posted before 8:00 belongs to
// the day before. The purge of old records, started while the record view shows one business day
// and taken with the day it offers, removes that day's records up to its calendar midnight and
// nothing of the next business day; the stock and its value stay as the postings left them.
#include "ScenarioFixture.h"

#include "options/frmOptions.h"
#include "options/ui/OptionsWindows.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

namespace kv::test {
namespace {

class MaintDayBeginsScenario : public ScenarioFixture
{
protected:
    void registerMoreWindows(Workspace &ws) override
    {
        ws.now = [this] { return clock; };
        registerOptionsWindows(ws);
    }
    void at(int day, int hour) { clock = QDateTime(QDate(2024, 2, day), QTime(hour, 0)); }

    QDateTime clock = QDateTime(QDate(2024, 2, 14), QTime(7, 30));
};

TEST_F(MaintDayBeginsScenario, ThePurgeOfOneBusinessDayLeavesTheNext)
{
    // 系统选项 → 杂项: the day begins at 8:00.
    bool shown = false;
    whenModal<frmOptions>([&shown](frmOptions &d) {
        shown = true;
        auto *tabs = d.findChild<QTabWidget *>(QStringLiteral("tbsOptions"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(4).center());
        auto *box = d.findChild<QLineEdit *>(QStringLiteral("txtRange"));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("8:00"));
        QTest::keyClick(box, Qt::Key_Tab);
        QTest::mouseClick(d.findChild<QAbstractButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        if (d.isVisible())
            d.reject();
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuOption")));
    ASSERT_TRUE(shown);
    ASSERT_EQ(workspace->settings.TDivider, QTime(8, 0));

    at(14, 9);
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("10"), QStringLiteral("5")));
    at(15, 7);   // still the business day of the 14th
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("B01"), QStringLiteral("5"), QStringLiteral("2")));
    at(15, 9);
    ASSERT_NO_FATAL_FAILURE(post(0, QStringLiteral("A01"), QStringLiteral("2"), QStringLiteral("5")));
    at(15, 10);

    // 按天检索, 返回当天 (the 15th from 8:00), 前一天: the business day of the 14th.
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuTimeRange_3")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_3")));
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuSubSearch_0")));
    ASSERT_EQ(column(records(), QStringLiteral("数量")), (QStringList{"10", "5"}));

    QString offered;
    whenModal<frmSearch>([&offered](frmSearch &d) {
        offered = d.txtSearch[0]->text().trimmed() + QLatin1Char('-') + d.txtSearch[1]->text().trimmed() + QLatin1Char('-')
                  + d.txtSearch[2]->text().trimmed();
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    ui.answer(MsgAnswer::Yes);   // 您确实想清理数据吗?
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuClear_0")));
    EXPECT_EQ(offered, QStringLiteral("2024-2-14"));
    // The 14th's record up to its midnight goes; the early hour of the 15th (shown with the 14th)
    // and the business day of the 15th stay.
    EXPECT_EQ(rows(QStringLiteral("SELECT 时间, 数量 FROM 入库记录表 ORDER BY 时间")),
              (QStringList{"2024-02-15 07:00:00|5", "2024-02-15 09:00:00|2"}));
    EXPECT_EQ(stockOf(QStringLiteral("A01")), QStringLiteral("12"));
    EXPECT_EQ(stockOf(QStringLiteral("B01")), QStringLiteral("5"));
    EXPECT_EQ(rows(QStringLiteral("SELECT g.货品编码, g.库存总额, (SELECT SUM(l.总额) FROM 库存序列表 l WHERE l.ID = g.ID) "
                                  "FROM 货品信息表 g ORDER BY g.货品编码")),
              (QStringList{"A01|60|60", "B01|10|10"}));
}

} // namespace
} // namespace kv::test

// 税费及利润统计 over an account set another tool left without a table the profit view reads: told
// in the program's words, the table named as the user knows it, no total shown, and the buttons back
// as they were; a table renamed by such a tool is followed by the view, and its totals add up.
#include "QueryFixture.h"

#include "query/frmTotalMan.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace kv::test {

TEST_F(QueryFixture, TotalsOverASetMissingATableSayWhichAndShowNone)
{
    struct Case
    {
        const char *change;
        const char *message;   // none: the totals are shown
    };
    const Case cases[] = {
        {"DROP TABLE 出库记录表", "统计失败,结果已清除: 找不到输入表或查询 '出库记录表'。"},
        {"ALTER TABLE 货品信息表 RENAME TO 货品信息表_旧", nullptr},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        ws = std::make_unique<Workspace>(ui);
        ws->core.CurrentDB.replace(CreateAccountSet(dir.filePath(QStringLiteral("set%1.dat").arg(++n)), kTestPassword));
        ws->view.GoodDir = 4;
        ws->view.TimeStep = 4;
        ws->view.ShowAll = true;
        db().exec(QString::fromUtf8(c.change));
        frmTotalMan w(*ws);
        w.show();
        ui.clear();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdStart")), Qt::LeftButton);
        const QString totals = w.findChild<QLabel *>(QStringLiteral("lblTotalInf_1"))->text();
        if (c.message) {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages.first().text, QString::fromUtf8(c.message));
            EXPECT_TRUE(totals.isEmpty()) << totals.toStdString();
        } else {
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
            EXPECT_EQ(totals.count(QStringLiteral("￥0.00")), 5) << totals.toStdString();
        }
        EXPECT_TRUE(w.findChild<QPushButton *>(QStringLiteral("cmdStart"))->isEnabled());
        EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("cmdEnd"))->isEnabled());
    }
}

} // namespace kv::test

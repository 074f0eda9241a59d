// The repair of many goods in one go from the stock verification window (全部纠正) while the user
// keeps clicking: another tab of the window clicked while the repairs run. The run repairs every
// listed goods item once, the tabs wait for it (the click meanwhile goes nowhere), and the program
// does not fall over.
#include "ScenarioFixture.h"

#include "stockcheck/frmVerify.h"

#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

namespace kv::test {
namespace {

QString code(int i) { return QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')); }

class PostingRepairAtWork : public ScenarioFixture
{
protected:
    // 40 goods with 5 in stock each, of which their cost layers hold only 1.
    void prepare(Database &db) override
    {
        for (int i = 0; i < kGoods; ++i) {
            db.exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, 内部单价) "
                                   "VALUES (?, '五金', ?, 'M8', '个', 1)"),
                    {code(i), QStringLiteral("垫圈%1").arg(i)});
            db.exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) SELECT ID, '一号库', 5 FROM 货品信息表 WHERE 货品编码=?"),
                    {code(i)});
            db.exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量, 单价, 总额, 时标) "
                                   "SELECT ID, 1, 1, 1, '2024-01-01 08:00:00' FROM 货品信息表 WHERE 货品编码=?"),
                    {code(i)});
        }
    }
    static constexpr int kGoods = 40;
};

TEST_F(PostingRepairAtWork, AnotherTabClickedWhileAllAreRepairedWaitsForTheRunToEnd)
{
    QString found, told, tabAfter;
    int listedAfter = -1;
    bool done = false;
    whenModal<frmVerify>([&](frmVerify &w) {
        QTest::mouseClick(w.cmdVerify, Qt::LeftButton);
        found = w.lblLabel[1]->text();
        QTreeWidgetItem *first = w.lstVerify->topLevelItem(0);
        if (!first) {
            QTest::mouseClick(w.CancelButton, Qt::LeftButton);
            done = true;
            return;
        }
        QTest::mouseClick(w.lstVerify->viewport(), Qt::LeftButton, {}, w.lstVerify->visualItemRect(first).center());
        ui.answer(MsgAnswer::Yes);   // 确实要系统自动纠正全部错误吗?
        // The user clicks the second tab as soon as anything lets the click through.
        QTimer::singleShot(0, &w, [&w] {
            QTest::mouseClick(w.tbsVerify, Qt::LeftButton, {}, w.tbsVerify->tabRect(1).center());
        });
        QTest::mouseClick(w.cmdVerMultics, Qt::LeftButton);
        told = ui.lastMessage();
        QTest::qWait(50);
        tabAfter = w.tbsVerify->tabText(w.tbsVerify->currentIndex());
        listedAfter = w.lstVerify->topLevelItemCount();
        QTest::mouseClick(w.CancelButton, Qt::LeftButton);
        done = true;
    });
    ASSERT_TRUE(clickEntry(QStringLiteral("mnuToolVerify_0")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    EXPECT_EQ(found, QStringLiteral("检查结果:异常项40项."));
    EXPECT_EQ(told, QStringLiteral("错误列表共计40项,成功纠正40项."));
    // Every goods item repaired once: its layers now hold the 5 in stock, the 4 added worth nothing.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT ID FROM 库存序列表 GROUP BY ID HAVING SUM(数量) = 5)")).toInt(),
              kGoods);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 库存序列表")).toInt(), 2 * kGoods);
    // The tabs were closed to clicks while the run lasted: the list checked is still shown, with
    // every item it listed.
    EXPECT_NE(tabAfter, QStringLiteral("额外库存"));
    EXPECT_EQ(listedAfter, kGoods);
}

} // namespace
} // namespace kv::test

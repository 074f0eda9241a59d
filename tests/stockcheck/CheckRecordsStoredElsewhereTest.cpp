// The check records window over checks another tool stored: dates that are empty or at the end of
// the calendar, and check numbers at the top of their range. Each is listed; set current makes the
// very check the user picked current, with its own lines in the saved query, and nothing else.
#include "StockcheckFixture.h"

#include "stockcheck/frmCheckMan.h"
#include "stockcheck/RecordCorrections.h"
#include "stockcheck/StockCheck.h"
#include "support/ui/DialogsDriver.h"

#include <QListWidget>
#include <QPushButton>
#include <QLabel>
#include <QTest>

namespace kv::test {
namespace {

class CheckRecordsStoredElsewhere : public StockcheckFixture
{
public:
    std::unique_ptr<frmCheckMan> open()
    {
        auto w = std::make_unique<frmCheckMan>(*ws);
        w->lAction = 0;
        w->LoadDefault();
        activate(w.get());
        return w;
    }
    static void select(frmCheckMan *w, int row)
    {
        QListWidgetItem *item = w->lstChecks->item(row);
        const QRect r = w->lstChecks->visualItemRect(item);
        QTest::mouseClick(w->lstChecks->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
    }
};

TEST_F(CheckRecordsStoredElsewhere, EachStoredCheckIsListedAndBecomesCurrentWithItsOwnLines)
{
    const qint64 g = goods(QStringLiteral("A01"));
    const struct
    {
        qint64 id;
        QVariant date;
    } checks[] = {
        {5, QVariant(QStringLiteral("2004-01-05 08:00:00"))},
        {2147483647, QVariant(QStringLiteral("2004-01-06 08:00:00"))},
        {7, QVariant()},
        {9, QVariant(QStringLiteral("9999-12-31 23:59:59"))},
        {-2147483647, QVariant(QStringLiteral("2004-01-07 08:00:00"))},
        {-3, QVariant(QStringLiteral("2004-01-08 08:00:00"))},
    };
    for (const auto &c : checks) {
        db().exec(QStringLiteral("INSERT INTO 盘库索引表 (ID, 盘库日期) VALUES (?, ?)"), {c.id, c.date});
        db().exec(QStringLiteral("INSERT INTO 盘库记录表 (Date_ID, Goods_ID, 货位, 登记数量) VALUES (?, ?, ?, 1)"),
                  {c.id, g, QStringLiteral("位%1").arg(c.id)});
    }
    for (const auto &c : checks) {
        SCOPED_TRACE(c.id);
        ui.clear();
        auto w = open();
        int row = -1;
        for (int i = 0; i < w->lstChecks->count(); ++i)
            if (w->lstChecks->item(i)->data(Qt::UserRole).toLongLong() == c.id)
                row = i;
        ASSERT_GE(row, 0);
        select(w.get(), row);
        if (!w->cmbButton[2]->isEnabled())
            continue;   // already current
        ui.answer(MsgAnswer::Yes);
        QTest::mouseClick(w->cmbButton[2], Qt::LeftButton);
        EXPECT_EQ(qint64(ws->settings.CheckID), c.id);
        EXPECT_EQ(sys(QStringLiteral("CheckID")), QString::number(c.id));
        EXPECT_EQ(rows(QStringLiteral("SELECT 货位 FROM 盘库登记表")), QStringList{QStringLiteral("位%1").arg(c.id)});
    }
}


// After a check numbered at the top of the range another tool stored, the next number is beyond what
// the current check's setting holds: the new check is refused with nothing written, where it was made
// with a number cut to another one and its lines shown nowhere.
TEST_F(CheckRecordsStoredElsewhere, ANewCheckAfterTheLastNumberIsRefusedWithNothingWritten)
{
    const qint64 g = goods(QStringLiteral("A01"));
    stock(g, QStringLiteral("一"), 3);
    db().exec(QStringLiteral("INSERT INTO 盘库索引表 (ID, 盘库日期) VALUES (2147483647, '2004-01-06 08:00:00')"));
    ASSERT_EQ(OpenStockCheck(db(), ws->settings, ui, 2147483647, QDateTime()), 0);
    PostingContext ctx = ws->postingContext();
    EXPECT_FALSE(StartStockCheck(ctx));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!创建过程中出现异常,新建盘库操作无法完成!"));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM 盘库索引表")), QStringList{QStringLiteral("2147483647")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 盘库记录表")), QStringList{QStringLiteral("0")});
    EXPECT_NE(sys(QStringLiteral("CheckMode")), QStringLiteral("6"));
    EXPECT_EQ(ws->settings.CheckID, 2147483647);
    EXPECT_EQ(sys(QStringLiteral("CheckID")), QStringLiteral("2147483647"));
}

// A running check discarded while the newest check left is one numbered below zero: that check becomes
// current, with its lines in the saved query, and no new check is made from the stock in its place.
TEST_F(CheckRecordsStoredElsewhere, DiscardingARunningCheckMakesTheNewestLeftCurrentWhateverItsNumber)
{
    const qint64 g = goods(QStringLiteral("A01"));
    stock(g, QStringLiteral("一"), 3);
    db().exec(QStringLiteral("INSERT INTO 盘库索引表 (ID, 盘库日期) VALUES (-7, '2004-03-01 08:00:00')"));
    db().exec(QStringLiteral("INSERT INTO 盘库记录表 (Date_ID, Goods_ID, 货位, 登记数量) VALUES (-7, ?, '旧位', 2)"), {g});
    PostingContext ctx = ws->postingContext();
    ASSERT_TRUE(StartStockCheck(ctx)) << ui.lastMessage().toStdString();
    const int running = ws->settings.CheckID;
    ASSERT_GT(running, 0);
    ASSERT_TRUE(EndStockCheck(ctx, false)) << ui.lastMessage().toStdString();
    EXPECT_EQ(ws->settings.CheckID, -7);
    EXPECT_EQ(sys(QStringLiteral("CheckID")), QStringLiteral("-7"));
    EXPECT_EQ(sys(QStringLiteral("CheckMode")), QStringLiteral("0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM 盘库索引表")), QStringList{QStringLiteral("-7")});
    EXPECT_EQ(rows(QStringLiteral("SELECT 货位, 登记数量 FROM 盘库登记表")), QStringList{QStringLiteral("旧位|2")});
}


// Clearing a goods item numbered below zero from the stock view, as for any other: its stock rows,
// layers and totals are emptied after the question, where it was refused as an unlawful parameter.
TEST_F(CheckRecordsStoredElsewhere, ClearingAGoodsItemNumberedBelowZeroEmptiesItsStock)
{
    const qint64 other = goods(QStringLiteral("B01"), 2, 16);
    stock(other, QStringLiteral("一"), 8);
    layer(other, 8, 2);
    db().exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 平均单价, 库存总额) VALUES (-12, 'A01', '类', '螺栓', '型', 5, 50)"));
    stock(-12, QStringLiteral("一"), 10);
    layer(-12, 10, 5);
    PostingContext ctx = ws->postingContext();
    long id = -12;
    QString code;
    ui.answer(MsgAnswer::Yes);
    EXPECT_TRUE(ClearGoodsStock(ctx, id, code)) << ui.lastMessage().toStdString();
    EXPECT_EQ(code, QStringLiteral("A01"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("货品编码:[A01]"))) << ui.messages[0].text.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量 FROM 当前库存表")), QStringList{QStringLiteral("%1|8").arg(other)});
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量, 总额 FROM 库存序列表")), QStringList{QStringLiteral("%1|8|16").arg(other)});
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY 货品编码")),
              (QStringList{"A01|0|0", "B01|16|2"}));

    // Named by its code alone, it is found by the code.
    stock(-12, QStringLiteral("二"), 4);
    id = 0;
    code = QStringLiteral("A01");
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    EXPECT_TRUE(ClearGoodsStock(ctx, id, code)) << ui.lastMessage().toStdString();
    EXPECT_EQ(id, -12);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 当前库存表 WHERE ID=-12")), QStringList{QStringLiteral("0")});
}

} // namespace
} // namespace kv::test

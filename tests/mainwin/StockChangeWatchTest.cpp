// The watch a posting through the main window runs under: armed on the open account set, it tells
// which goods items' stock rows changed and how many rows were written and deleted, so the stock view
// can follow without being read again. A watch that cannot be armed sends every posting down the
// slow road of reading the whole view again, which no view test notices: it is checked here.
#include "mainwin/StockChangeWatch.h"
#include "platform/Database.h"
#include "support/TempAccountSet.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

class StockChangeWatchTest : public TempAccountSet
{
protected:
    void SetUp() override
    {
        TempAccountSet::SetUp();
        database().exec(QStringLiteral("INSERT INTO 货品信息表 (ID, 货品编码, 类别, 名称, 型号, 平均单价) VALUES "
                                       "(1, 'A01', '五金', '螺丝', 'M3', 2), (2, 'A02', '五金', '螺母', 'M3', 1)"));
        database().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, 'W1', 5), (2, 'W1', 3)"));
    }
    // What the watch saw of the statements run while it was armed.
    std::optional<StockChangeWatch::Change> watching(const QStringList &statements)
    {
        watch.arm(database());
        for (const QString &sql : statements)
            database().exec(sql);
        std::optional<StockChangeWatch::Change> change = watch.change(database());
        watch.disarm();
        return change;
    }
    StockChangeWatch watch;
};

// All of one location moved to another: one row deleted and one written, as many rows as before.
TEST_F(StockChangeWatchTest, CountsTheRowsWrittenAndDeletedWhileArmed)
{
    const std::optional<StockChangeWatch::Change> change =
        watching({QStringLiteral("DELETE FROM 当前库存表 WHERE ID = 1 AND 货位 = 'W1'"),
                  QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (1, 'W9', 5)"),
                  QStringLiteral("UPDATE 当前库存表 SET 数量 = 4 WHERE ID = 2")});
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->goods.size(), 2);
    EXPECT_EQ(change->rowsCame, 1);
    EXPECT_EQ(change->rowsGone, 1);
    EXPECT_EQ(change->addedRows, 0);

    // Armed again, it forgets what it counted; changes made while it is off are not noted.
    database().exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (2, 'W8', 1)"));
    const std::optional<StockChangeWatch::Change> again =
        watching({QStringLiteral("UPDATE 当前库存表 SET 数量 = 6 WHERE ID = 1")});
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->goods.size(), 1);
    EXPECT_EQ(again->rowsCame, 0);
    EXPECT_EQ(again->rowsGone, 0);
}

} // namespace
} // namespace kv::test

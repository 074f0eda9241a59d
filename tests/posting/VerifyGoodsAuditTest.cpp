// The repair of one goods item when it cannot settle: a quantity correction that never holds stops
// after the sixth pass with everything rolled back; empty amounts count as nothing.
#include "DispatcherFixture.h"

#include "posting/VerifyGoods.h"

namespace kv::test {
namespace {

class VerifyGoodsLimits : public DispatcherFixture
{
protected:
    long goods()
    {
        const long id = addGoods(QStringLiteral("A01"), QStringLiteral("螺丝"), false, money("70"));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=10, 内部单价=5 WHERE ID=?"), {qlonglong(id)});
        return id;
    }
    // Every layer the repair adds disappears again, so its quantity correction never holds.
    void layersVanish()
    {
        db->exec(QStringLiteral("CREATE TRIGGER vanish AFTER INSERT ON 库存序列表 "
                                "BEGIN DELETE FROM 库存序列表 WHERE rowid=NEW.rowid; END"));
    }
};

TEST_F(VerifyGoodsLimits, ACorrectionThatNeverHoldsStopsAfterTheSixthPass)
{
    const long id = goods();
    addStock(id, QStringLiteral("一号库"), "10");
    addLayer(id, "7", "10", "70", "2024-01-01 08:00:00");
    layersVanish();
    const QStringList before = dump();

    struct Case { const char *name; bool quiet; int messages; };
    const Case cases[] = {{"asked", false, 2}, {"quiet", true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        if (!c.quiet)
            ui.answer(MsgAnswer::Yes);
        QString code = QStringLiteral("A01");
        EXPECT_EQ(VerifyGoods(*ctx, code, c.quiet), 0);
        EXPECT_EQ(dump(), before);
        EXPECT_FALSE(db->inTransaction());
        ASSERT_EQ(ui.messages.size(), c.messages);
        if (!c.quiet) {
            EXPECT_EQ(ui.messages[1].text, QStringLiteral("异常循环处理,发现此问题请报告软件供应商."));
            EXPECT_EQ(ui.messages[1].icon, MsgIcon::Warning);
        }
    }
}

TEST_F(VerifyGoodsLimits, EmptyAmountsCountAsNothing)
{
    const long id = goods();
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额=NULL, 平均单价=NULL, 内部单价=NULL WHERE ID=?"), {qlonglong(id)});
    const QStringList before = dump();
    ui.answer(MsgAnswer::Yes);
    QString code = QStringLiteral("A01");
    EXPECT_EQ(VerifyGoods(*ctx, code, false), 1);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("校验过程没有发现问题,不需要进行纠正."));

    // Layers but no stock rows: the stock quantity reads 0 and the layers are consumed; then the
    // empty stock value and average agree with what is left, so they stay empty.
    addLayer(id, "2", "3", "6", "2024-01-01 08:00:00");
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    EXPECT_EQ(VerifyGoods(*ctx, code, false), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 库存序列表 WHERE ID=?"), {qlonglong(id)}), QStringLiteral("0"));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对指定货品进行下列纠正:\n\n步骤1:\t纠正库存数量表与入库序列表数量差额,差额为2."));
    EXPECT_EQ(value(QStringLiteral("SELECT 库存总额, 平均单价 FROM 货品信息表 WHERE ID=?"), {qlonglong(id)}),
              QStringLiteral("<null>|<null>"));
}

} // namespace
} // namespace kv::test

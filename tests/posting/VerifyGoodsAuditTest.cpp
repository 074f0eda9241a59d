// The repair of one goods item when it cannot settle: a quantity correction that never holds stops
// after the sixth pass with everything rolled back; empty amounts count as nothing. And the item it
// repairs: only ordinary spaces around the code are taken away.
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

// Codes that differ only in a space of another kind around them are two goods items: the repair
// takes away the ordinary spaces only, as the question shows the code. Formerly a code ending in a
// full-width space (typed in the Chinese input mode) was cut to the other code, whose goods was
// "repaired" to that goods item's layers while the one asked for stayed wrong.
TEST_F(VerifyGoodsLimits, OnlyOrdinarySpacesAroundTheCodeAreTakenAway)
{
    struct Case
    {
        const char *name;
        QString handed;        // the code as the verification list hands it over
        QString named;         // the goods item it names: the one to repair
        QString other;         // the goods item beside it, left alone
    };
    const QString plain = QStringLiteral("A01");
    const Case cases[] = {
        {"full-width space after", QStringLiteral("A01\u3000"), QStringLiteral("A01\u3000"), plain},
        {"full-width space before", QStringLiteral("\u3000A01"), QStringLiteral("\u3000A01"), plain},
        {"tab after", QStringLiteral("A01\t"), QStringLiteral("A01\t"), plain},
        {"ordinary spaces around", QStringLiteral("  A01  "), plain, QStringLiteral("B01")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->exec(QStringLiteral("DELETE FROM 货品信息表"));
        db->exec(QStringLiteral("DELETE FROM 当前库存表"));
        db->exec(QStringLiteral("DELETE FROM 库存序列表"));
        // Each item holds 10 in one layer worth 50; its stock value (7) and average (0) are off.
        int n = 0;
        for (const QString &code : {c.named, c.other}) {
            const long id = addGoods(code, QStringLiteral("件") + QString::number(++n), false, money("7"));
            addStock(id, QStringLiteral("一号库"), "10");
            addLayer(id, "10", "5", "50", "2024-01-01 08:00:00");
        }
        QString code = c.handed;
        EXPECT_EQ(VerifyGoods(*ctx, code, true), 1);
        EXPECT_EQ(code, c.named);
        EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 库存总额, 平均单价 FROM 货品信息表 ORDER BY ID")),
                  (QStringList{c.named + QStringLiteral("|50|5"), c.other + QStringLiteral("|7|0")}));
    }
}

} // namespace
} // namespace kv::test

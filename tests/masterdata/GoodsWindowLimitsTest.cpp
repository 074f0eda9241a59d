// The goods window given values at the edge of what its fields take: blank answers and the like.
#include "GoodsWindowFixture.h"

namespace kv::test {
namespace {

class GoodsWindowLimits : public GoodsWindowFixture
{
};

// An answer of blanks is no number: replacing a number column with it is refused as letters are,
// and no listed row is left without its figure (a Null amount spoils every sum over the column).
TEST_F(GoodsWindowLimits, ABlankReplaceOfANumberColumnIsRefusedAndTheFiguresStay)
{
    struct Case
    {
        const char *field;
        const char *answer;
    };
    addSampleGoods();
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 警戒库存=5, 增值税率=17, 内部单价=2.5"));
    open();
    clickNode(child(tree()->topLevelItem(0), QStringLiteral("五金")));
    for (const Case &c : {Case{"警戒库存", "   "}, Case{"增值税率", "  "}, Case{"内部单价", "\u3000"}}) {
        const QString field = QString::fromUtf8(c.field);
        SCOPED_TRACE(c.field);
        const QVariant before = goodsValue(goodsId("A01"), field);
        clickCell(0, field);
        ui.clear();
        ui.answerInput(QString::fromUtf8(c.answer));
        QTest::keyClick(grid(), Qt::Key_F6);
        ASSERT_EQ(ui.prompts.size(), 1);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("数据类型不匹配"))) << ui.messages[0].text.toStdString();
        for (const char *code : {"A01", "A02"}) {
            const QVariant stored = goodsValue(goodsId(code), field);
            EXPECT_FALSE(stored.isNull()) << code;
            EXPECT_EQ(stored.toDouble(), before.toDouble()) << code;
        }
    }
}

} // namespace
} // namespace kv::test

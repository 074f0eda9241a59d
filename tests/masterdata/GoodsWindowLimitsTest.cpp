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

// An amount taken with its currency sign from where the program shows one (货品数据统调 shows the
// average price as ￥6.00) is saved as that amount, not as 0; with a minus before the sign it is the
// negative amount. Digits typed in full-width forms by the input method are the same number.
TEST_F(GoodsWindowLimits, AnAmountTypedWithItsCurrencySignOrInFullWidthIsSavedAsThatAmount)
{
    addSampleGoods();
    open();
    ASSERT_EQ(window->datData->value(QStringLiteral("货品编码")).toString(), QStringLiteral("A01"));
    for (const auto &[typed, stored] : {std::pair{"￥6.00", 6.0}, std::pair{"￥1,234.5", 1234.5}, std::pair{"-￥0.25", -0.25},
                                        std::pair{"１２．５", 12.5}}) {
        SCOPED_TRACE(typed);
        retype(editor(QStringLiteral("内部单价")), QString::fromUtf8(typed));
        ui.clear();
        QTest::keyClick(editor(QStringLiteral("内部单价")), Qt::Key_F2);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_DOUBLE_EQ(goodsValue(goodsId("A01"), QStringLiteral("内部单价")).toDouble(), stored);
    }
}

} // namespace
} // namespace kv::test

// The goods window on rows whose keys hold the separators of the key text: each value is compared
// whole, so that a comma or semicolon neither makes a clash nor hides one.
#include "GoodsWindowFixture.h"

namespace kv::test {
namespace {

// These tests drive the goods window as a user would and check the outcome in the messages shown
// and in the table itself. Rows are stored through addGoods before open(), so the window has a
// current row to start from. A new row goes through cmdAdd, retyped fields and cmdChange. A
// refused save shows a message, adds no row and leaves the window in new-record mode.
class GoodsKeyScenario : public GoodsWindowFixture
{
};

// Cut at its comma, "M6,L" would become M6 and clash with A01, which has the same category and
// name.
TEST_F(GoodsKeyScenario, AModelHoldingACommaIsComparedWhole)
{
    addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M6"));
    addGoods(QStringLiteral("B01"), QStringLiteral("电料"), QStringLiteral("开关"), QStringLiteral("单联"));
    frmGoodMan &w = open();
    // A new record starts from the current row's values, so A01 must be current: only code and
    // model are retyped below, while 五金 and 螺丝 carry over.
    ASSERT_EQ(editor(QStringLiteral("型号"))->text(), QStringLiteral("M6"));
    click(button(QStringLiteral("cmdAdd")));
    retype(editor(QStringLiteral("货品编码")), QStringLiteral("A02"));
    retype(editor(QStringLiteral("型号")), QStringLiteral("M6,L"));
    click(button(QStringLiteral("cmdChange")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const qint64 id = goodsId(QStringLiteral("A02"));
    // goodsId gives 0 for a code without a row, so a save that failed stops the test here.
    ASSERT_GT(id, 0);
    EXPECT_EQ(goodsValue(id, QStringLiteral("型号")).toString(), QStringLiteral("M6,L"));
    EXPECT_FALSE(w.bNewRecord);

    // The row of that model is edited like any other.
    ASSERT_EQ(w.datData->value(QStringLiteral("ID")).toLongLong(), id);
    // Only the unit changes, so the row's own stored keys must not count as a clash with itself.
    retype(editor(QStringLiteral("单位")), QStringLiteral("盒"));
    click(button(QStringLiteral("cmdChange")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(goodsValue(id, QStringLiteral("单位")).toString(), QStringLiteral("盒"));

    // A second row of the same category, name and model is still refused.
    click(button(QStringLiteral("cmdAdd")));
    // Category, name and model carry over from A02, so the new code alone does not make the row
    // unique.
    retype(editor(QStringLiteral("货品编码")), QStringLiteral("A03"));
    click(button(QStringLiteral("cmdChange")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[类别,名称,型号]"));
    EXPECT_EQ(goodsId(QStringLiteral("A03")), 0);
    EXPECT_TRUE(w.bNewRecord);
}

// The first two cases are near misses. "A;1" cut at the semicolon gives the stored code A, and
// 五金,螺丝 / M6 / 长 joined with commas begins just like the stored 五金 / 螺丝 / M6. The last two are
// real clashes, one for each group of keys.
TEST_F(GoodsKeyScenario, SeparatorsInCodeOrCategoryNeitherClashNorHideAClash)
{
    struct Case
    {
        const char *label;
        QString code, category, name, model;
        QString clash;   // the group named, empty when the row is saved
    };
    // Stored: 五金 / 螺丝 / M6 under code A, and a category holding a comma.
    const QList<Case> cases = {
        {"a code holding a semicolon", QStringLiteral("A;1"), QStringLiteral("电料"), QStringLiteral("开关"),
         QStringLiteral("单联"), {}},
        {"a category holding a comma", QStringLiteral("X1"), QStringLiteral("五金,螺丝"), QStringLiteral("M6"),
         QStringLiteral("长"), {}},
        {"the same keys as the row with a comma in its category", QStringLiteral("X2"), QStringLiteral("五金,工具"),
         QStringLiteral("扳手"), QStringLiteral("大"), QStringLiteral("类别,名称,型号")},
        {"the code of that row", QStringLiteral("W,1"), QStringLiteral("其他"), QStringLiteral("杂项"),
         QStringLiteral("1"), QStringLiteral("货品编码")},
    };
    addGoods(QStringLiteral("A"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M6"));
    addGoods(QStringLiteral("W,1"), QStringLiteral("五金,工具"), QStringLiteral("扳手"), QStringLiteral("大"));
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Messages left from an earlier case would otherwise spoil the checks of this one.
        ui.clear();
        // Counted afresh in each pass, because rows saved by earlier cases stay in the table.
        const qint64 before = goodsCount();
        click(button(QStringLiteral("cmdAdd")));
        retype(editor(QStringLiteral("货品编码")), c.code);
        retype(editor(QStringLiteral("类别")), c.category);
        retype(editor(QStringLiteral("名称")), c.name);
        retype(editor(QStringLiteral("型号")), c.model);
        click(button(QStringLiteral("cmdChange")));
        if (c.clash.isEmpty()) {
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
            EXPECT_EQ(goodsCount(), before + 1);
        } else {
            EXPECT_EQ(ui.lastMessage(), QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[%1]").arg(c.clash));
            EXPECT_EQ(goodsCount(), before);
            // Another row chosen leaves new-record mode for the next case.
            grid()->setFocus();
            // With several rows listed, going to the last and then the first changes the row
            // wherever the selection stood; Home alone would do nothing on the first row.
            QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(grid(), Qt::Key_Home, Qt::ControlModifier);
            EXPECT_FALSE(window->bNewRecord);
        }
    }
}

// With model X the renamed row joins to 五金,螺丝,M6,X, which begins with the keys of A01 although no
// single value but the category is equal.
TEST_F(GoodsKeyScenario, AReplacedNameHoldingACommaIsComparedWhole)
{
    addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("M6"));
    const qint64 nut = addGoods(QStringLiteral("A02"), QStringLiteral("五金"), QStringLiteral("螺母"), QStringLiteral("X"));
    open();
    QTreeWidgetItem *hardware = child(tree()->topLevelItem(0), QStringLiteral("五金"));
    clickNode(hardware);
    // Narrowing the list to the one name makes A02 the row that the replacement works on.
    clickNode(child(hardware, QStringLiteral("螺母")));
    ASSERT_EQ(listedCodes(), QStringList{QStringLiteral("A02")});
    clickCell(0, QStringLiteral("名称"));
    // The answer must be ready before F6, which asks for the new text while the key is still being
    // handled.
    ui.answerInput(QStringLiteral("螺丝,M6"));
    QTest::keyClick(grid(), Qt::Key_F6);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(goodsValue(nut, QStringLiteral("名称")).toString(), QStringLiteral("螺丝,M6"));
}

} // namespace
} // namespace kv::test

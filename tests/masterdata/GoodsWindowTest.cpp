// The goods window driven with mouse and keys: the tree, the list, the editors and the commands.
#include "GoodsWindowFixture.h"
#include "support/ActingWhileAsked.h"
#include "ListReadCounter.h"
#include "support/RefusedWrite.h"

#include <QInputMethodEvent>
#include <QMenu>
#include <QSqlQuery>

namespace kv::test {
namespace {

class GoodsWindow : public GoodsWindowFixture
{
};

TEST_F(GoodsWindow, OpensOnTheGoodsRootWithAllGoodsListed)
{
    addSampleGoods();
    frmGoodMan &w = open();
    QTreeWidget *t = tree();
    ASSERT_EQ(t->topLevelItemCount(), 2);
    QTreeWidgetItem *goods = t->topLevelItem(0);
    EXPECT_EQ(goods->text(0), QStringLiteral("全部货品"));
    EXPECT_EQ(t->topLevelItem(1)->text(0), QStringLiteral("全部套件"));
    EXPECT_EQ(t->topLevelItem(1)->childCount(), 0);
    // The goods root is read one level deep (kits left out) and stays collapsed.
    ASSERT_EQ(goods->childCount(), 2);
    EXPECT_EQ(goods->child(0)->text(0), QStringLiteral("电料"));   // pinyin order: dian before wu
    EXPECT_FALSE(goods->isExpanded());
    EXPECT_EQ(t->currentItem(), goods);
    EXPECT_EQ(w.treeTag(), QStringLiteral("1"));
    EXPECT_EQ(listedCodes(), (QStringList{"A01", "A02", "B01"}));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("货品信息管理 -> [全部货品]"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblInfo_1"))->text(), QStringLiteral("1/3"));
    // One editor per field after ID, in list order, filled from the first row.
    EXPECT_EQ(w.lblLabel[0]->text(), QStringLiteral("货品编码:"));
    EXPECT_EQ(w.txtNewInf[0]->text(), QStringLiteral("A01"));
    EXPECT_EQ(editor(QStringLiteral("名称"))->text(), QStringLiteral("螺丝"));
    EXPECT_EQ(w.lblLabel[1]->property("Tag").toString(), QStringLiteral("类别"));
    EXPECT_EQ(grid()->columnCaption(0), QStringLiteral("ID"));
    EXPECT_EQ(grid()->currentColumn(), 1);
    // Neither 访问时间, Complex nor a field ending in _ID is listed.
    for (int c = 0; c < grid()->columnCount(); ++c) {
        const QString caption = grid()->columnCaption(c);
        EXPECT_FALSE(caption.endsWith(QStringLiteral("_ID")) || caption == QStringLiteral("Complex")
                     || caption == QStringLiteral("访问时间"))
            << caption.toStdString();
    }
    EXPECT_FALSE(button(QStringLiteral("cmdChange"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("cmdAdd"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("cmdDelete"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("cmdReplace"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("cmdStock"))->isEnabled());
}

TEST_F(GoodsWindow, AnEmptyTableGivesAnEmptyListAndDisabledEditors)
{
    frmGoodMan &w = open();
    EXPECT_EQ(tree()->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("货品信息管理 -> [全部货品]"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblInfo_1"))->text(), QStringLiteral("0/0"));
    for (QLineEdit *e : w.txtNewInf) {
        EXPECT_FALSE(e->isEnabled());
        EXPECT_TRUE(e->text().isEmpty());
    }
    EXPECT_FALSE(button(QStringLiteral("cmdDelete"))->isEnabled());
    // Replace on a list emptied by deleting its last row is refused and writes nothing.
    db->exec(QStringLiteral("INSERT INTO 货品信息表 (货品编码, 类别, 名称, 单位) VALUES ('Z01', '杂项', '绳子', '根')"));
    click(button(QStringLiteral("cmdRefresh")));
    clickCell(0, QStringLiteral("类别"));
    ASSERT_TRUE(button(QStringLiteral("cmdReplace"))->isEnabled());
    ui.answer(MsgAnswer::Yes);
    click(button(QStringLiteral("cmdDelete")));
    ASSERT_EQ(goodsCount(), 0);
    QTest::keyClick(&w, Qt::Key_F6);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("无可以替代的记录."));
}

TEST_F(GoodsWindow, ClickingNodesListsTheirRowsAndKitsSetKitMode)
{
    addSampleGoods();
    frmGoodMan &w = open();
    QTreeWidgetItem *goods = tree()->topLevelItem(0);
    QTreeWidgetItem *hardware = child(goods, QStringLiteral("五金"));
    clickNode(hardware);
    EXPECT_TRUE(hardware->isExpanded());
    ASSERT_EQ(hardware->childCount(), 2);
    EXPECT_EQ(listedCodes(), (QStringList{"A01", "A02"}));
    clickNode(child(hardware, QStringLiteral("螺母")));
    EXPECT_EQ(listedCodes(), QStringList{"A02"});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("货品信息管理 -> [全部货品]-[五金]-[螺母]"));
    EXPECT_EQ(child(hardware, QStringLiteral("螺母"))->childCount(), 0);

    // A second click on the listed node only toggles it; the list stays on its row.
    clickNode(hardware);
    EXPECT_FALSE(hardware->isExpanded());
    EXPECT_EQ(listedCodes(), (QStringList{"A01", "A02"}));
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_EQ(w.datData->currentRow(), 1);
    clickNode(hardware);
    EXPECT_TRUE(hardware->isExpanded());
    EXPECT_EQ(w.datData->currentRow(), 1);

    QTreeWidgetItem *kits = tree()->topLevelItem(1);
    clickNode(kits);
    EXPECT_TRUE(w.bComplex);
    EXPECT_TRUE(kits->isExpanded());
    EXPECT_EQ(kits->childCount(), 1);
    EXPECT_EQ(listedCodes(), QStringList{"K01"});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("货品信息管理 -> [全部套件]"));
    clickNode(goods);
    EXPECT_FALSE(w.bComplex);
    EXPECT_EQ(listedCodes(), (QStringList{"A01", "A02", "B01"}));
}

// Account sets of older builds and of other tools mark kits with -1 or the word True and goods with
// the word False or Null: each row is listed under the root it belongs to, in the tree and in the list.
TEST_F(GoodsWindow, KitFlagsWrittenByOtherToolsListEachRowUnderItsRoot)
{
    addSampleGoods();
    const struct
    {
        const char *code;
        QVariant flag;
    } rows[] = {
        {"G-F", QStringLiteral("False")}, {"G-L", QStringLiteral(" false")}, {"G-N", QVariant(QMetaType(QMetaType::Int))},
        {"G-0", 0},                       {"K-T", QStringLiteral("True")},   {"K-M", -1},
        {"K-1", 1},
    };
    for (const auto &r : rows) {
        addGoods(QString::fromLatin1(r.code), QStringLiteral("旧"), QStringLiteral("旧品"), QString::fromLatin1(r.code));
        db->exec(QStringLiteral("UPDATE 货品信息表 SET Complex = ? WHERE 货品编码 = ?"), {r.flag, QString::fromLatin1(r.code)});
    }
    open();
    QTreeWidgetItem *goods = tree()->topLevelItem(0);
    QTreeWidgetItem *kits = tree()->topLevelItem(1);
    clickNode(goods);
    EXPECT_EQ(listedCodes(), (QStringList{"A01", "A02", "B01", "G-0", "G-F", "G-L", "G-N"}));
    clickNode(child(goods, QStringLiteral("旧")));
    EXPECT_EQ(listedCodes(), (QStringList{"G-0", "G-F", "G-L", "G-N"}));
    clickNode(kits);
    EXPECT_EQ(listedCodes(), (QStringList{"K-1", "K-M", "K-T", "K01"}));
    QTreeWidgetItem *oldKits = child(kits, QStringLiteral("旧"));
    clickNode(oldKits);
    EXPECT_EQ(listedCodes(), (QStringList{"K-1", "K-M", "K-T"}));
    ASSERT_EQ(oldKits->childCount(), 1);
    clickNode(child(oldKits, QStringLiteral("旧品")));
    EXPECT_EQ(listedCodes(), (QStringList{"K-1", "K-M", "K-T"}));
}

// Goods saved without a category (the window stores an empty optional text as Null) sit under an
// empty category node; that node and its names list them, together with goods whose category is
// an empty text.
TEST_F(GoodsWindow, AnEmptyCategoryNodeListsTheGoodsWithoutACategory)
{
    addSampleGoods();
    addGoods(QStringLiteral("C01"), QString(), QStringLiteral("杂项"), QStringLiteral("X"));
    addGoods(QStringLiteral("C02"), QStringLiteral(""), QStringLiteral("杂项"), QStringLiteral("Y"));
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 类别 = NULL WHERE 货品编码 = 'C01'"));
    open();
    QTreeWidgetItem *none = child(tree()->topLevelItem(0), QString());
    ASSERT_NE(none, nullptr);
    clickNode(none);
    EXPECT_EQ(listedCodes(), (QStringList{"C01", "C02"}));
    ASSERT_EQ(none->childCount(), 1);
    clickNode(child(none, QStringLiteral("杂项")));
    EXPECT_EQ(listedCodes(), (QStringList{"C01", "C02"}));
}

TEST_F(GoodsWindow, ACategoryHoldingAnApostropheListsExactlyItsRows)
{
    addGoods(QStringLiteral("Q1"), QStringLiteral("O'Neil"), QStringLiteral("甲"), QStringLiteral("1"));
    addGoods(QStringLiteral("Q2"), QStringLiteral("O'Neil"), QStringLiteral("乙"), QStringLiteral("1"));
    addGoods(QStringLiteral("Q3"), QStringLiteral("Other"), QStringLiteral("丙"), QStringLiteral("1"));
    open();
    QTreeWidgetItem *node = child(tree()->topLevelItem(0), QStringLiteral("O'Neil"));
    clickNode(node);
    EXPECT_EQ(listedCodes(), (QStringList{"Q1", "Q2"}));
    EXPECT_EQ(node->childCount(), 2);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(GoodsWindow, AddingAGoodsKeepsTheKeyTextsAndSavesAConvertedRow)
{
    addSampleGoods();
    frmGoodMan &w = open();
    clickNode(child(tree()->topLevelItem(0), QStringLiteral("五金")));
    clickNode(child(child(tree()->topLevelItem(0), QStringLiteral("五金")), QStringLiteral("螺丝")));
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_F4);
    EXPECT_TRUE(w.bNewRecord);
    EXPECT_EQ(button(QStringLiteral("cmdChange"))->text(), QStringLiteral("保存(&S)"));
    EXPECT_TRUE(button(QStringLiteral("cmdChange"))->isEnabled());
    QLineEdit *code = editor(QStringLiteral("货品编码"));
    EXPECT_EQ(QApplication::focusWidget(), code);
    EXPECT_EQ(code->text(), QStringLiteral("A01"));
    EXPECT_EQ(editor(QStringLiteral("单位"))->text(), QStringLiteral("个"));
    EXPECT_TRUE(editor(QStringLiteral("内部单价"))->text().isEmpty());

    // Saved unchanged, the new row clashes with the one it was begun on.
    QTest::keyClick(code, Qt::Key_F2);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[货品编码]"));
    EXPECT_TRUE(w.bNewRecord);
    // A new code alone still clashes on category, name and model.
    QTest::keyClicks(code, QStringLiteral("x"));
    QTest::keyClick(code, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[类别,名称,型号]"));
    EXPECT_EQ(code->text(), QStringLiteral("A01X"));   // typed letters become capitals

    retype(editor(QStringLiteral("型号")), QStringLiteral("m8"));
    retype(editor(QStringLiteral("内部单价")), QStringLiteral("1,234.5"));
    ui.clear();
    QTest::keyClick(editor(QStringLiteral("内部单价")), Qt::Key_F2);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    const qint64 id = goodsId(QStringLiteral("A01X"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(goodsValue(id, QStringLiteral("型号")).toString(), QStringLiteral("M8"));
    EXPECT_DOUBLE_EQ(goodsValue(id, QStringLiteral("内部单价")).toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(goodsValue(id, QStringLiteral("警戒库存")).toDouble(), 0.0);
    EXPECT_TRUE(goodsValue(id, QStringLiteral("默认货位")).isNull());
    EXPECT_EQ(goodsValue(id, QStringLiteral("Complex")).toInt(), 0);
    // Browse mode on the saved row, which the list of 螺丝 holds.
    EXPECT_FALSE(w.bNewRecord);
    EXPECT_EQ(button(QStringLiteral("cmdChange"))->text(), QStringLiteral("更改(&S)"));
    EXPECT_EQ(w.datData->value(QStringLiteral("ID")).toLongLong(), id);
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblInfo_1"))->text(), QStringLiteral("2/2"));
}

TEST_F(GoodsWindow, ANewRowUnderTheKitRootIsAKit)
{
    addSampleGoods();
    frmGoodMan &w = open();
    clickNode(tree()->topLevelItem(1));
    click(button(QStringLiteral("cmdAdd")));
    retype(editor(QStringLiteral("货品编码")), QStringLiteral("K02"));
    retype(editor(QStringLiteral("型号")), QStringLiteral("小"));
    click(button(QStringLiteral("cmdChange")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(goodsValue(goodsId(QStringLiteral("K02")), QStringLiteral("Complex")).toInt(), 1);
    EXPECT_EQ(listedCodes(), (QStringList{"K01", "K02"}));
    EXPECT_FALSE(w.bNewRecord);
}

// A new kit whose mark the account set refuses, and a kit whose components it refuses to delete:
// the user is told, no row is half written or half deleted, the window keeps what was typed, and the
// same command afterwards does what it would have done.
TEST_F(GoodsWindow, AKitSaveOrDeleteRefusedHalfWayLeavesNothingHalfDone)
{
    addSampleGoods();
    const qint64 kit = goodsId(QStringLiteral("K01"));
    db->exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty, Price) VALUES (?, ?, 2, 1.5)"), {kit, goodsId(QStringLiteral("A01"))});
    const auto goodsRows = [this] {
        QStringList out;
        QSqlQuery q = db->exec(QStringLiteral("SELECT ID, 货品编码, 型号, Complex FROM 货品信息表 ORDER BY ID"));
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                     q.value(3).toString());
        QSqlQuery k = db->exec(QStringLiteral("SELECT CID, GID, Qty, Price FROM 套件配置表 ORDER BY rowid"));
        while (k.next())
            out << QStringLiteral("kit %1|%2|%3|%4").arg(k.value(0).toString(), k.value(1).toString(), k.value(2).toString(),
                                                         k.value(3).toString());
        return out;
    };
    const QStringList before = goodsRows();
    frmGoodMan &w = open();
    clickNode(tree()->topLevelItem(1));
    click(button(QStringLiteral("cmdAdd")));
    retype(editor(QStringLiteral("货品编码")), QStringLiteral("K02"));
    retype(editor(QStringLiteral("型号")), QStringLiteral("小"));
    {
        RefusedWrite refused(*db, QStringLiteral("货品信息表"), RefusedWrite::Write::Update, QString(), QStringLiteral("磁盘已满"));
        ui.clear();
        click(button(QStringLiteral("cmdChange")));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("磁盘已满"))) << ui.lastMessage().toStdString();
        EXPECT_EQ(goodsRows(), before);
        EXPECT_EQ(listedCodes(), QStringList{"K01"});
        EXPECT_TRUE(w.bNewRecord);
        EXPECT_EQ(editor(QStringLiteral("货品编码"))->text(), QStringLiteral("K02"));
        EXPECT_EQ(editor(QStringLiteral("型号"))->text(), QStringLiteral("小"));
    }
    ui.clear();
    click(button(QStringLiteral("cmdChange")));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(goodsValue(goodsId(QStringLiteral("K02")), QStringLiteral("Complex")).toInt(), 1);
    EXPECT_EQ(listedCodes(), (QStringList{"K01", "K02"}));

    // K01 and its component row go together or not at all.
    ASSERT_TRUE(w.datData->model()->rowCount() > 0);
    clickCell(0, QStringLiteral("货品编码"));
    ASSERT_EQ(w.datData->value(QStringLiteral("货品编码")).toString(), QStringLiteral("K01"));
    const QStringList withKits = goodsRows();
    {
        RefusedWrite refused(*db, QStringLiteral("套件配置表"), RefusedWrite::Write::Delete, QString(), QStringLiteral("磁盘已满"));
        ui.clear();
        ui.answer(MsgAnswer::Yes);   // 您确实想删除指定的货品信息吗?
        click(button(QStringLiteral("cmdDelete")));
        ASSERT_EQ(ui.messages.size(), 2);
        EXPECT_TRUE(ui.lastMessage().contains(QStringLiteral("磁盘已满"))) << ui.lastMessage().toStdString();
        EXPECT_EQ(goodsRows(), withKits);
        EXPECT_EQ(listedCodes(), (QStringList{"K01", "K02"}));
    }
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    click(button(QStringLiteral("cmdDelete")));
    EXPECT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(listedCodes(), QStringList{"K02"});
    EXPECT_EQ(goodsId(QStringLiteral("K01")), 0);
    EXPECT_TRUE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 套件配置表")).toInt() == 0);
}

TEST_F(GoodsWindow, EditingMarksTheChangeAndSavesWithTheConfirmationWhenAsked)
{
    addSampleGoods();
    affirmNeeded = true;
    open();
    QPushButton *change = button(QStringLiteral("cmdChange"));
    QLineEdit *unit = editor(QStringLiteral("单位"));
    retype(unit, QStringLiteral("箱"));
    EXPECT_TRUE(change->isEnabled());
    retype(unit, QStringLiteral("个"));
    EXPECT_FALSE(change->isEnabled());
    retype(unit, QStringLiteral("盒"));
    ui.answer(MsgAnswer::No);
    QTest::keyClick(unit, Qt::Key_F2);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("您确实想提交对货品信息的改变吗?"));
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(goodsValue(goodsId("A01"), QStringLiteral("单位")).toString(), QStringLiteral("个"));
    QTest::keyClick(unit, Qt::Key_F2);   // Yes is the default answer
    EXPECT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(goodsValue(goodsId("A01"), QStringLiteral("单位")).toString(), QStringLiteral("盒"));
    EXPECT_EQ(QApplication::focusWidget(), grid());
}

// The confirmation of an edit is open while another workstation stores a goods item with the keys
// the edit is about to give this row (a model left empty, which the table's own index lets pass):
// Yes stores no second row of the same category, name and model; the clash is shown as before the
// question.
TEST_F(GoodsWindow, KeysTakenElsewhereWhileTheConfirmationIsOpenAreRefused)
{
    const qint64 edited = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺丝"), QVariant());
    ActingWhileAsked asking(QStringLiteral("您确实想提交对货品信息的改变吗?"));
    asking.meanwhile = [this] {
        addGoods(QStringLiteral("A09"), QStringLiteral("五金"), QStringLiteral("螺母"), QVariant());
    };
    const GoodsWindowContext ctx = context();
    GoodsWindowContext askingCtx{ctx.db, asking};
    askingCtx.hasRight = ctx.hasRight;
    askingCtx.AffirmNeeded = true;
    askingCtx.lastSearch = ctx.lastSearch;
    askingCtx.appSettings = ctx.appSettings;
    open(askingCtx);
    retype(editor(QStringLiteral("名称")), QStringLiteral("螺母"));
    asking.answer(MsgAnswer::Yes);
    click(button(QStringLiteral("cmdChange")));
    ASSERT_EQ(asking.messages.size(), 2);
    EXPECT_EQ(asking.messages[1].text, QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[类别,名称,型号]"));
    EXPECT_EQ(goodsValue(edited, QStringLiteral("名称")).toString(), QStringLiteral("螺丝"));
    EXPECT_EQ(editor(QStringLiteral("名称"))->text(), QStringLiteral("螺母"));
}

TEST_F(GoodsWindow, ARequiredFieldThatRefusesAnEmptyTextIsNamed)
{
    addSampleGoods();
    FieldDef unit = *db->field(QStringLiteral("货品信息表"), QStringLiteral("单位"));
    unit.required = true;
    unit.allowZeroLength = false;
    db->alterField(QStringLiteral("货品信息表"), unit);
    open();
    retype(editor(QStringLiteral("单位")), QStringLiteral(" "));
    click(button(QStringLiteral("cmdChange")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("字段[单位]不允许为空白!"));
    EXPECT_EQ(ui.messages.last().icon, MsgIcon::Warning);
    EXPECT_EQ(goodsValue(goodsId("A01"), QStringLiteral("单位")).toString(), QStringLiteral("个"));
}

TEST_F(GoodsWindow, TheChineseFullStopBecomesAPointTypedOrThroughAnInputMethod)
{
    addSampleGoods();
    autoCapital = false;
    open();
    QLineEdit *model = editor(QStringLiteral("型号"));
    retype(model, QStringLiteral("a"));
    typeText(model, QStringLiteral("。"));
    EXPECT_EQ(model->text(), QStringLiteral("a."));
    // An input method commits its text without a key press.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("5。"));
    QApplication::sendEvent(model, &commit);
    EXPECT_EQ(model->text(), QStringLiteral("a.5."));
}

TEST_F(GoodsWindow, F3SearchesTheCurrentColumnAndRepeats)
{
    addSampleGoods();
    frmGoodMan &w = open();
    grid()->setFocus();
    ui.answerInput(QStringLiteral("A*"));
    QTest::keyClick(grid(), Qt::Key_F3);   // nothing remembered: asks
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(w.datData->value(QStringLiteral("货品编码")).toString(), QStringLiteral("A01"));
    QTest::keyClick(grid(), Qt::Key_F3);   // the same text again: the next match
    EXPECT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(w.datData->value(QStringLiteral("货品编码")).toString(), QStringLiteral("A02"));
    ui.answerInput(QStringLiteral("开*"));
    clickCell(0, QStringLiteral("名称"));
    QTest::keyClick(grid(), Qt::Key_F, Qt::ControlModifier);   // another column: asks again
    EXPECT_EQ(ui.prompts.size(), 2);
    EXPECT_EQ(w.datData->value(QStringLiteral("货品编码")).toString(), QStringLiteral("B01"));
    EXPECT_EQ(lastSearch.text, QStringLiteral("开*"));
}

TEST_F(GoodsWindow, RefreshRebuildsTheTreeAndKeepsTheDeepestNodeOfThePath)
{
    addSampleGoods();
    frmGoodMan &w = open();
    QTreeWidgetItem *hardware = child(tree()->topLevelItem(0), QStringLiteral("五金"));
    clickNode(hardware);
    clickNode(child(hardware, QStringLiteral("螺母")));
    addGoods(QStringLiteral("A03"), QStringLiteral("五金"), QStringLiteral("螺母"), QStringLiteral("M8"));
    addGoods(QStringLiteral("C01"), QStringLiteral("化工"), QStringLiteral("胶水"), QStringLiteral("1"));
    QTest::keyClick(grid(), Qt::Key_F5);
    QTreeWidgetItem *selected = tree()->currentItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->text(0), QStringLiteral("螺母"));
    EXPECT_EQ(selected->parent()->text(0), QStringLiteral("五金"));
    EXPECT_EQ(tree()->topLevelItem(0)->childCount(), 3);   // 化工 is there now
    EXPECT_EQ(listedCodes(), (QStringList{"A02", "A03"}));
    EXPECT_EQ(w.treeTag().toInt(), selected->data(0, Qt::UserRole + 1).toInt());

    // The name no longer exists: the category is selected and lists its rows.
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 名称 = '垫圈' WHERE 名称 = '螺母'"));
    click(button(QStringLiteral("cmdRefresh")));
    EXPECT_EQ(tree()->currentItem()->text(0), QStringLiteral("五金"));
    EXPECT_EQ(listedCodes(), (QStringList{"A01", "A02", "A03"}));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(GoodsWindow, DeleteIsRefusedWhileReferredToAndAllowedAfterYes)
{
    addSampleGoods();
    frmGoodMan &w = open();
    const qint64 a01 = goodsId(QStringLiteral("A01"));
    db->exec(QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, 'A', 1)"), {a01});
    db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 数量) VALUES (?, 1)"), {a01});
    QTest::keyClick(grid(), Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("不能删除指定货品信息.原因是下列数据表尚与之关联:\r\n[入库记录表]"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(ui.statusText, QStringLiteral("待命.."));
    EXPECT_TRUE(ui.statusHistory.contains(QStringLiteral("正在搜索登记表,请稍候...")) ||
                ui.statusHistory.contains(QStringLiteral("请稍候...正在搜索登记表,")));
    EXPECT_EQ(goodsCount(), 4);

    // The second row: No keeps it, Yes deletes it and the list moves to the next row.
    ui.clear();
    QTest::keyClick(grid(), Qt::Key_Down);
    ui.answer(MsgAnswer::No);
    click(button(QStringLiteral("cmdDelete")));
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("您确实想删除指定的货品信息吗?\r\n[A02]"));
    EXPECT_EQ(ui.messages.last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(goodsCount(), 4);
    click(button(QStringLiteral("cmdDelete")));
    EXPECT_EQ(goodsCount(), 3);
    EXPECT_EQ(listedCodes(), (QStringList{"A01", "B01"}));
    EXPECT_EQ(w.datData->value(QStringLiteral("货品编码")).toString(), QStringLiteral("B01"));
    // Deleting the last row makes the new last row current.
    click(button(QStringLiteral("cmdDelete")));
    EXPECT_EQ(w.datData->value(QStringLiteral("货品编码")).toString(), QStringLiteral("A01"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblInfo_1"))->text(), QStringLiteral("1/1"));
}

TEST_F(GoodsWindow, AFailedReferenceLookupRefusesTheDeletion)
{
    addSampleGoods();
    open();
    db->exec(QStringLiteral("ALTER TABLE 库存序列表 RENAME TO 库存序列表旧"));
    click(button(QStringLiteral("cmdDelete")));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_NE(ui.lastMessage(), QStringLiteral("您确实想删除指定的货品信息吗?\r\n[A01]"));
    EXPECT_EQ(goodsCount(), 4);
}

TEST_F(GoodsWindow, ReplaceOverTheCurrentColumnAndItsRollBack)
{
    addSampleGoods();
    frmGoodMan &w = open();
    clickNode(child(tree()->topLevelItem(0), QStringLiteral("五金")));
    clickCell(0, QStringLiteral("单位"));
    QPushButton *replace = button(QStringLiteral("cmdReplace"));
    EXPECT_TRUE(replace->isEnabled());
    EXPECT_TRUE(grid()->allowUpdate());
    ui.answerInput(QStringLiteral("盒"));
    QTest::keyClick(grid(), Qt::Key_F6);
    ASSERT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(ui.prompts[0], QStringLiteral("[单位]\r\n\r\n列表中当前列将全部被替代为新值.\r\n请输入新值:"));
    EXPECT_EQ(goodsValue(goodsId("A01"), QStringLiteral("单位")).toString(), QStringLiteral("盒"));
    EXPECT_EQ(goodsValue(goodsId("A02"), QStringLiteral("单位")).toString(), QStringLiteral("盒"));
    EXPECT_EQ(goodsValue(goodsId("B01"), QStringLiteral("单位")).toString(), QStringLiteral("个"));
    EXPECT_EQ(editor(QStringLiteral("单位"))->text(), QStringLiteral("盒"));

    // 名称 the same for both rows of 五金 with the same model: the second row clashes, nothing kept.
    clickCell(0, QStringLiteral("名称"));
    EXPECT_FALSE(grid()->allowUpdate());
    EXPECT_TRUE(replace->isEnabled());
    ui.clear();
    ui.answerInput(QStringLiteral("螺栓"));
    click(replace);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[类别,名称,型号]"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("替代中发现排他性错误.\r\nID=%1").arg(goodsId("A02")));
    EXPECT_EQ(goodsValue(goodsId("A01"), QStringLiteral("名称")).toString(), QStringLiteral("螺丝"));

    // The code column is never replaced.
    clickCell(0, QStringLiteral("货品编码"));
    EXPECT_FALSE(replace->isEnabled());
    QTest::keyClick(grid(), Qt::Key_F6);
    EXPECT_EQ(ui.prompts.size(), 1);
    EXPECT_EQ(w.datData->value(QStringLiteral("货品编码")).toString(), QStringLiteral("A01"));
}

// The value proposed for a replace is the current row's amount as the user knows it, so accepting it
// gives every row that amount.
TEST_F(GoodsWindow, ReplaceProposesTheCurrentAmountInAFormItTakesBack)
{
    struct Case
    {
        const char *field;
        double stored;
        const char *proposed;
    };
    addSampleGoods();
    open();
    clickNode(child(tree()->topLevelItem(0), QStringLiteral("五金")));
    for (const Case &c : {Case{"警戒库存", 100000, "100000"}, Case{"内部单价", 0.0001, "0.0001"},
                          Case{"库存总额", 123456789012.3456, "123456789012.3456"}}) {
        const QString field = QString::fromUtf8(c.field);
        SCOPED_TRACE(c.field);
        db->exec(QStringLiteral("UPDATE 货品信息表 SET \"%1\"=? WHERE 货品编码='A01'").arg(field), {c.stored});
        QTest::keyClick(button(QStringLiteral("cmdRefresh")), Qt::Key_Space);
        clickCell(0, field);
        ui.clear();
        QTest::keyClick(grid(), Qt::Key_F6);   // the proposed value accepted as it stands
        ASSERT_EQ(ui.proposals.size(), 1);
        EXPECT_EQ(ui.proposals[0], QString::fromUtf8(c.proposed));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(goodsValue(goodsId("A01"), field).toDouble(), c.stored);
        EXPECT_EQ(goodsValue(goodsId("A02"), field).toDouble(), c.stored);
        EXPECT_EQ(goodsValue(goodsId("B01"), field).toDouble(), 0.0);
    }
}

// On a machine whose locale writes a decimal comma, the replace proposes the current amount in that
// form and reads the answer in it, as the editors do: "12,5" gives every listed row twelve and a half,
// never 125; the proposal accepted as it stands keeps 0.125 (shown "0,125"), which the German reader
// would otherwise take for 125; a date is read in the locale's short form.
TEST_F(GoodsWindow, ReplaceProposesAndReadsNumbersAndDatesInTheUsersLocale)
{
    struct Case
    {
        const char *label;
        QLocale locale;
        const char *field;
        QVariant stored;
        const char *proposed;
        const char *answer;   // none: the proposal accepted as it stands
        QVariant replaced;
    };
    db->addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("进货日期"), FieldType::Date));
    addSampleGoods();
    open();
    clickNode(child(tree()->topLevelItem(0), QStringLiteral("五金")));
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale french(QLocale::French, QLocale::France);
    const Case cases[] = {
        {"German comma", german, "内部单价", 3.0, "3", "12,5", 12.5},
        {"German grouped", german, "警戒库存", 3.0, "3", "1.000", 1000.0},
        {"German proposal kept", german, "内部单价", 0.125, "0,125", nullptr, 0.125},
        {"German point typed", german, "内部单价", 3.0, "3", "0.125", 0.125},
        {"French grouped by a blank", french, "库存总额", 3.0, "3", "1 234,5", 1234.5},
        {"German short date", german, "进货日期", QStringLiteral("2020-01-01 00:00:00"), "2020-01-01 00:00:00", "05.03.24",
         QStringLiteral("2024-03-05 00:00:00")},
    };
    const QLocale before;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QString field = QString::fromUtf8(c.field);
        db->exec(QStringLiteral("UPDATE 货品信息表 SET \"%1\"=? WHERE 货品编码 IN ('A01','A02')").arg(field), {c.stored});
        QLocale::setDefault(c.locale);
        QTest::keyClick(button(QStringLiteral("cmdRefresh")), Qt::Key_Space);
        clickCell(0, field);
        ui.clear();
        if (c.answer)
            ui.answerInput(QString::fromUtf8(c.answer));
        QTest::keyClick(grid(), Qt::Key_F6);
        QLocale::setDefault(before);
        ASSERT_EQ(ui.proposals.size(), 1);
        EXPECT_EQ(ui.proposals[0], QString::fromUtf8(c.proposed));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        for (const char *code : {"A01", "A02"}) {
            if (c.replaced.typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(goodsValue(goodsId(code), field).toDouble(), c.replaced.toDouble()) << code;
            else
                EXPECT_EQ(goodsValue(goodsId(code), field).toString(), c.replaced.toString()) << code;
        }
    }
}

// A replace value typed in the input method's full-width mode is, for a number column, the number it
// shows, as the editors read it when they save; for a text column it is stored as typed.
TEST_F(GoodsWindow, ReplaceReadsANumberTypedInFullWidthFormsAndKeepsTextAsTyped)
{
    struct Case
    {
        const char *field, *typed, *stored;
    };
    addSampleGoods();
    open();
    clickNode(child(tree()->topLevelItem(0), QStringLiteral("五金")));
    for (const Case &c : {Case{"内部单价", "１２．５", "12.5"}, Case{"警戒库存", "１，０００", "1000"},
                          Case{"增值税率", "－３", "-3"}, Case{"单位", "（ＫＧ）", "（ＫＧ）"}}) {
        const QString field = QString::fromUtf8(c.field);
        SCOPED_TRACE(c.field);
        clickCell(0, field);
        ui.clear();
        ui.answerInput(QString::fromUtf8(c.typed));
        QTest::keyClick(grid(), Qt::Key_F6);
        ASSERT_EQ(ui.prompts.size(), 1);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(goodsValue(goodsId("A01"), field).toString(), QString::fromUtf8(c.stored));
        EXPECT_EQ(goodsValue(goodsId("A02"), field).toString(), QString::fromUtf8(c.stored));
        EXPECT_NE(goodsValue(goodsId("B01"), field).toString(), QString::fromUtf8(c.stored));
    }
}

// A category stored in several forms that the database takes for one text (case, full-width letters)
// is one node; when the form the node showed is no longer stored, 刷新 still finds the category and
// the name under it by the database's comparison, and lists them, instead of falling back to the root.
TEST_F(GoodsWindow, RefreshFindsTheNodesOfACategoryStoredInAnotherForm)
{
    const qint64 x1 = addGoods(QStringLiteral("X1"), QStringLiteral("ab"), QStringLiteral("甲"), QStringLiteral("M1"));
    addGoods(QStringLiteral("X2"), QStringLiteral("ＡＢ"), QStringLiteral("乙"), QStringLiteral("M2"));
    addGoods(QStringLiteral("X3"), QStringLiteral("AB"), QStringLiteral("甲"), QStringLiteral("M3"));
    open();
    QTreeWidgetItem *goods = tree()->topLevelItem(0);
    ASSERT_EQ(goods->childCount(), 1);
    const QString shown = goods->child(0)->text(0);
    clickNode(goods->child(0));
    EXPECT_EQ(listedCodes(), (QStringList{"X1", "X2", "X3"}));
    clickNode(child(goods->child(0), QStringLiteral("甲")));
    EXPECT_EQ(listedCodes(), (QStringList{"X1", "X3"}));

    // Another workstation stores the category of the row whose form the node shows in the form of
    // another row: the category keeps its rows, in another form.
    const QString other = shown == QStringLiteral("AB") ? QStringLiteral("ab") : QStringLiteral("AB");
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 类别=? WHERE 类别=?"), {other, shown});
    EXPECT_NE(goodsValue(x1, QStringLiteral("类别")).toString(), shown);
    QTest::keyClick(grid(), Qt::Key_F5);
    QTreeWidgetItem *selected = tree()->currentItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->text(0), QStringLiteral("甲"));
    ASSERT_NE(selected->parent(), nullptr);
    EXPECT_EQ(selected->parent()->text(0).toLower(), QStringLiteral("ab"));
    EXPECT_EQ(listedCodes(), (QStringList{"X1", "X3"}));
}

TEST_F(GoodsWindow, WithoutTheMaintenanceRightNothingCanBeChanged)
{
    addSampleGoods();
    refused.insert({3, 9});
    frmGoodMan &w = open();
    EXPECT_FALSE(button(QStringLiteral("cmdAdd"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("cmdDelete"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("cmdChange"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("cmdStock"))->isEnabled());
    for (QLineEdit *e : w.txtNewInf)
        EXPECT_FALSE(e->isEnabled());
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_F4);
    QTest::keyClick(grid(), Qt::Key_D, Qt::ControlModifier);
    clickCell(0, QStringLiteral("单位"));
    QTest::keyClick(grid(), Qt::Key_F6);
    EXPECT_FALSE(w.bNewRecord);
    EXPECT_FALSE(grid()->allowUpdate());
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.prompts.isEmpty());
    EXPECT_EQ(goodsCount(), 4);
}

TEST_F(GoodsWindow, ReferenceOpensDirectlyForGoodsAndOffersTheMenuForKits)
{
    addSampleGoods();
    frmGoodMan &w = open();
    QTest::keyClick(grid(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(refersShown, QList<qint64>{goodsId("A01")});
    clickNode(tree()->topLevelItem(1));
    click(button(QStringLiteral("cmdStock")));
    QMenu *menu = find<QMenu>(QStringLiteral("mnuReference"));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    w.mnuComplex->trigger();
    EXPECT_EQ(kitsShown, QList<qint64>{goodsId("K01")});
}

TEST_F(GoodsWindow, PlacementAndWidthsAreSavedUnderTheirKeys)
{
    addSampleGoods();
    frmGoodMan &w = open();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    w.Unload();
    EXPECT_FALSE(settings->setting(QStringLiteral("FormGood")).isEmpty());
    EXPECT_TRUE(settings->setting(QStringLiteral("GoodGrid")).startsWith(QStringLiteral("ID=")));
}

// Amounts are shown in the editors as plain numbers, down to their last decimal and at any size, and
// an edit saved without touching them writes them back unchanged.
TEST_F(GoodsWindow, AmountsShowInFullInTheEditorsAndSurviveASave)
{
    addSampleGoods();
    const qint64 id = goodsId("A01");
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 内部单价=0.0001, 警戒库存=100000, 库存总额=123456789012.3456, "
                            "平均单价=-0.5, 增值税率=170 WHERE ID=?"),
             {id});
    open();
    const QList<std::pair<QString, QString>> shown = {
        {QStringLiteral("内部单价"), QStringLiteral("0.0001")},
        {QStringLiteral("警戒库存"), QStringLiteral("100000")},
        {QStringLiteral("库存总额"), QStringLiteral("123456789012.3456")},
        {QStringLiteral("平均单价"), QStringLiteral("-0.5")},
        {QStringLiteral("增值税率"), QStringLiteral("170")},
    };
    for (const auto &[field, text] : shown)
        EXPECT_EQ(editor(field)->text(), text) << field.toStdString();
    // The list shows them alike.
    DataGrid *g = grid();
    for (const auto &[field, text] : shown) {
        for (int c = 0; c < g->columnCount(); ++c) {
            if (g->columnCaption(c) == field) {
                EXPECT_EQ(g->model()->index(0, c).data().toString(), text) << field.toStdString();
            }
        }
    }

    QLineEdit *unit = editor(QStringLiteral("单位"));
    retype(unit, QStringLiteral("箱"));
    QTest::keyClick(unit, Qt::Key_F2);
    EXPECT_EQ(goodsValue(id, QStringLiteral("单位")).toString(), QStringLiteral("箱"));
    EXPECT_EQ(goodsValue(id, QStringLiteral("内部单价")).toDouble(), 0.0001);
    EXPECT_EQ(goodsValue(id, QStringLiteral("警戒库存")).toDouble(), 100000.0);
    EXPECT_EQ(goodsValue(id, QStringLiteral("库存总额")).toDouble(), 123456789012.3456);
    EXPECT_EQ(goodsValue(id, QStringLiteral("平均单价")).toDouble(), -0.5);
    for (const auto &[field, text] : shown)
        EXPECT_EQ(editor(field)->text(), text) << field.toStdString();
}

// The list was read before another workstation posted a stock-in of the item (its stock value and
// average price moved) and renamed its unit. Saving a change of the model writes the model; the
// figures the editors still show from the earlier reading are not written back over the newer ones.
TEST_F(GoodsWindow, ASaveWritesWhatWasTypedNotTheFiguresReadBeforeAnotherWorkstationChangedThem)
{
    addSampleGoods();
    const qint64 id = goodsId("A01");
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额=20, 平均单价=2 WHERE ID=?"), {id});
    open();
    ASSERT_EQ(editor(QStringLiteral("库存总额"))->text(), QStringLiteral("20"));
    db->exec(QStringLiteral("UPDATE 货品信息表 SET 库存总额=50, 平均单价=2.5, 单位='箱' WHERE ID=?"), {id});

    retype(editor(QStringLiteral("型号")), QStringLiteral("M8"));
    QTest::keyClick(editor(QStringLiteral("型号")), Qt::Key_F2);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(goodsValue(id, QStringLiteral("型号")).toString(), QStringLiteral("M8"));
    EXPECT_EQ(goodsValue(id, QStringLiteral("库存总额")).toDouble(), 50.0);
    EXPECT_EQ(goodsValue(id, QStringLiteral("平均单价")).toDouble(), 2.5);
    EXPECT_EQ(goodsValue(id, QStringLiteral("单位")).toString(), QStringLiteral("箱"));
    // The editors show the row as it is now.
    EXPECT_EQ(editor(QStringLiteral("库存总额"))->text(), QStringLiteral("50"));

    // A value typed into an editor is written even when it is the one the row held before.
    retype(editor(QStringLiteral("单位")), QStringLiteral("个"));
    QTest::keyClick(editor(QStringLiteral("单位")), Qt::Key_F2);
    EXPECT_EQ(goodsValue(id, QStringLiteral("单位")).toString(), QStringLiteral("个"));
}

TEST_F(GoodsWindow, TheWindowKeepsItsMinimumSize)
{
    addSampleGoods();
    frmGoodMan &w = open();
    w.resize(100, 100);
    QApplication::processEvents();
    EXPECT_GE(w.width(), DataGrid::twipsToPixels(7500, w.logicalDpiX()));
    EXPECT_GE(w.height(), DataGrid::twipsToPixels(4965, w.logicalDpiX()));
}


// Walking down a long list row by row: the counter "n/m" comes from the list read when it was
// opened, not from counting the whole list again at every row, which made the walk grow with the
// square of the list's length.
TEST_F(GoodsWindow, WalkingALongListDoesNotCountItAtEveryRow)
{
    const int goods = 600;
    db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO 货品信息表 (货品编码, 类别, 名称, 型号, 单位, Complex) "
                            "SELECT printf('G%04d', i), '五金', '螺丝' || i, 'M6', '个', 0 FROM n")
                 .arg(goods));
    open();
    grid()->setFocus();
    const int moves = 50;
    {
        ListReadCounter counter(*db, QStringLiteral("货品信息表"), goods);
        for (int i = 0; i < moves; ++i)
            QTest::keyClick(grid(), Qt::Key_Down);
        EXPECT_LE(counter.wholeListReads(), 1);
    }
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblInfo_1"))->text(), QStringLiteral("%1/%2").arg(moves + 1).arg(goods));
    EXPECT_EQ(window->txtNewInf[0]->text(), QStringLiteral("G%1").arg(moves + 1, 4, 10, QLatin1Char('0')));

    // A row deleted and a row added are counted again.
    ui.answer(MsgAnswer::Yes);
    QTest::mouseClick(button(QStringLiteral("cmdDelete")), Qt::LeftButton);
    EXPECT_EQ(find<QLabel>(QStringLiteral("lblInfo_1"))->text(), QStringLiteral("%1/%2").arg(moves + 1).arg(goods - 1));
    QTest::mouseClick(button(QStringLiteral("cmdAdd")), Qt::LeftButton);
    window->txtNewInf[0]->setText(QStringLiteral("NEW"));
    editor(QStringLiteral("名称"))->setText(QStringLiteral("新品"));
    QTest::mouseClick(button(QStringLiteral("cmdChange")), Qt::LeftButton);
    EXPECT_EQ(window->txtNewInf[0]->text(), QStringLiteral("NEW"));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("lblInfo_1"))->text().endsWith(QStringLiteral("/%1").arg(goods)));
}

// 替代 writes the rows the list holds: a goods item that another workstation has added to the same
// category since the list was read is not in it, and keeps its value until the user sees it listed.
TEST_F(GoodsWindow, ReplaceLeavesARowAddedElsewhereSinceTheListWasRead)
{
    addSampleGoods();
    open();
    clickNode(child(tree()->topLevelItem(0), QStringLiteral("五金")));
    ASSERT_EQ(listedCodes(), QStringList({QStringLiteral("A01"), QStringLiteral("A02")}));
    const qint64 added = addGoods(QStringLiteral("A03"), QStringLiteral("五金"), QStringLiteral("垫圈"), QStringLiteral("M6"));
    clickCell(0, QStringLiteral("单位"));
    ui.answerInput(QStringLiteral("盒"));
    click(button(QStringLiteral("cmdReplace")));
    EXPECT_EQ(goodsValue(goodsId("A01"), QStringLiteral("单位")).toString(), QStringLiteral("盒"));
    EXPECT_EQ(goodsValue(goodsId("A02"), QStringLiteral("单位")).toString(), QStringLiteral("盒"));
    EXPECT_EQ(goodsValue(added, QStringLiteral("单位")).toString(), QStringLiteral("个"));
    // The list read again after the replace shows it, with its own value.
    EXPECT_EQ(listedCodes(), QStringList({QStringLiteral("A01"), QStringLiteral("A02"), QStringLiteral("A03")}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

} // namespace
} // namespace kv::test

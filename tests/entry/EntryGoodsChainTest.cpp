// Naming the goods of a line by its category, name and model: each combo narrows the next, an
// identified goods fills code, unit, price, handler, party and location, and in the stock query the
// location asks for the quantity.
#include "EntryLineFixture.h"

#include <QAbstractItemView>

namespace kv::test {
namespace {

class EntryGoodsChain : public EntryLineFixture
{
protected:
    void SetUp() override
    {
        EntryLineFixture::SetUp();
        // The goods combos are typed in, not shielded.
        settings.ShieldMode = 0;
        // 螺母 lies in two stores and has no default location; 锤子 was never bought from anyone.
        nut = addGoods(QStringLiteral("A02"), QStringLiteral("五金"), QStringLiteral("螺母"), QStringLiteral("M8"));
        data().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价=1, 出库单价=1.5, 平均单价=1.2, 内部单价=1.1, "
                                   "警戒库存=10 WHERE ID=?"),
                    {qlonglong(nut)});
        addStock(nut, QStringLiteral("一库"), 5);
        addStock(nut, QStringLiteral("二库"), 3);
        hammer = addGoods(QStringLiteral("B01"), QStringLiteral("工具"), QStringLiteral("锤子"), QStringLiteral("H1"), QStringLiteral("把"));
        data().exec(QStringLiteral("UPDATE 货品信息表 SET ITrans_ID=?, Sup_ID=NULL WHERE ID=?"),
                    {qlonglong(handler), qlonglong(hammer)});
        addEmployee(QStringLiteral("李四"), QStringLiteral("ITrans"));
        addPartner(QStringLiteral("乙厂"), QStringLiteral("Supplier"));
    }

    // The user enters combo index, writes text over what it held and leaves it for the next field.
    static void leave(frmInOut &w, int index, const QString &text)
    {
        QComboBox *combo = w.cmbGoodInf[index];
        combo->setFocus();
        combo->lineEdit()->setText(text);
        w.txtGoodInf[1]->setFocus();
    }
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    long nut = 0, hammer = 0;
};

TEST_F(EntryGoodsChain, CategoryKeepsAMatchingNameAndCarriesTheChainToTheGoods)
{
    auto w = shown(0);
    w->cmbGoodInf[1]->setEditText(QStringLiteral("螺母"));
    leave(*w, 0, QStringLiteral("五金"));
    EXPECT_EQ(sorted(items(w->cmbGoodInf[1])), (QStringList{"螺丝", "螺母"}));
    EXPECT_EQ(w->cmbGoodInf[1]->currentText(), QStringLiteral("螺母"));
    EXPECT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("M8"));
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("A02"));
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("￥1.00"));
    // No default location: the first of the goods' stores.
    EXPECT_EQ(sorted(items(w->cmbGoodInf[3])), (QStringList{"一库", "二库"}));
    EXPECT_EQ(w->cmbGoodInf[3]->currentIndex(), 0);
    EXPECT_EQ(w->cmbGoodInf[3]->currentText(), w->cmbGoodInf[3]->itemText(0));

    // A name the new category lacks gives way to its first name.
    leave(*w, 0, QStringLiteral("工具"));
    EXPECT_EQ(w->cmbGoodInf[1]->currentText(), QStringLiteral("锤子"));
    EXPECT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("H1"));
    EXPECT_EQ(w->cmbGoodInf[4]->currentText(), QStringLiteral("把"));
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("B01"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(EntryGoodsChain, IdentifiedGoodsBringsItsUnitPriceLastPartnersAndDefaultLocation)
{
    auto w = shown(0);
    w->cmbGoodInf[0]->setEditText(QStringLiteral("五金"));
    w->cmbGoodInf[1]->setEditText(QStringLiteral("螺丝"));
    leave(*w, 2, QStringLiteral("M3"));
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("A01"));
    EXPECT_EQ(w->cmbGoodInf[4]->currentText(), QStringLiteral("个"));
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("￥2.50"));
    EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(w->cmbGoodInf[6]->currentText(), QStringLiteral("甲厂"));
    // Never stocked: the goods' default location, the list of its stores stays empty.
    EXPECT_EQ(w->cmbGoodInf[3]->currentText(), QStringLiteral("A区"));
    EXPECT_EQ(w->cmbGoodInf[3]->count(), 0);
}

TEST_F(EntryGoodsChain, ModelWithoutGoodsEmptiesTheGoodsPartOfTheLineAndOffersEveryLocation)
{
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    ASSERT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("张三"));
    w->txtGoodInf[1]->setText(QStringLiteral("4"));
    w->txtGoodInf[3]->setText(QStringLiteral("10"));
    leave(*w, 2, QStringLiteral("M99"));
    for (int box : {2, 3, 4})
        EXPECT_TRUE(w->txtGoodInf[box]->text().isEmpty()) << box;
    EXPECT_EQ(w->txtGoodInf[1]->text(), QStringLiteral("4"));
    for (int combo : {3, 5, 6})
        EXPECT_TRUE(w->cmbGoodInf[combo]->currentText().isEmpty()) << combo;
    EXPECT_EQ(sorted(items(w->cmbGoodInf[3])), (QStringList{"一库", "二库"}));
    EXPECT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("M99"));

    // While the goods is being registered its code stays.
    w->txtGoodInf[4]->setText(QStringLiteral("NEW"));
    w->NewRegStart = true;
    leave(*w, 2, QStringLiteral("M98"));
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("NEW"));
}

TEST_F(EntryGoodsChain, CategoryWithoutNamesEmptiesNameModelLocationAndTheAmounts)
{
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A02"));
    ASSERT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("M8"));
    w->txtGoodInf[1]->setText(QStringLiteral("2"));
    leave(*w, 0, QStringLiteral("新类"));
    for (int combo : {1, 2, 3})
        EXPECT_TRUE(w->cmbGoodInf[combo]->currentText().isEmpty()) << combo;
    for (int box : {1, 2, 3})
        EXPECT_TRUE(w->txtGoodInf[box]->text().isEmpty()) << box;
    EXPECT_EQ(w->cmbGoodInf[1]->count(), 0);
    EXPECT_EQ(w->cmbGoodInf[0]->currentText(), QStringLiteral("新类"));

    // Emptying the category empties name, model and location in turn.
    w->cmbGoodInf[1]->setEditText(QStringLiteral("螺母"));
    leave(*w, 0, QStringLiteral("五金"));
    ASSERT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("M8"));
    leave(*w, 0, QString());
    for (int combo : {1, 2, 3})
        EXPECT_TRUE(w->cmbGoodInf[combo]->currentText().isEmpty()) << combo;
}

TEST_F(EntryGoodsChain, LeavingAComboUnchangedLooksNothingUp)
{
    auto w = shown(0);
    typeCode(*w, QStringLiteral("A01"));
    ASSERT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("￥2.50"));
    w->txtGoodInf[2]->setText(QStringLiteral("9"));
    w->cmbGoodInf[5]->setEditText(QStringLiteral("李四"));
    // Spaces around an unchanged text are trimmed and change nothing either.
    leave(*w, 2, QStringLiteral(" M3 "));
    EXPECT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("M3"));
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("9"));
    EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("李四"));
}

// Choosing a model from the list fills the line at once; tabbing away afterwards looks nothing up
// again, so what the user changed in between stays.
TEST_F(EntryGoodsChain, ModelChosenFromTheListFillsTheLineAtOnce)
{
    auto w = shown(0);
    w->cmbGoodInf[1]->setEditText(QStringLiteral("螺丝"));
    leave(*w, 0, QStringLiteral("五金"));
    QComboBox *model = w->cmbGoodInf[2];
    model->setCurrentIndex(-1);
    model->setEditText(QString());
    w->txtGoodInf[4]->clear();
    model->setFocus();
    model->showPopup();
    QAbstractItemView *list = model->view();
    ASSERT_TRUE(list->isVisible());
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(model->currentText(), QStringLiteral("M3"));
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("A01"));
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("￥2.50"));

    w->txtGoodInf[2]->setText(QStringLiteral("9"));
    model->setFocus();
    w->txtGoodInf[1]->setFocus();
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("9"));
}

TEST_F(EntryGoodsChain, WithoutAutoFiltLeavingTheCombosFillsNothing)
{
    settings.AutoFilt = false;
    auto w = shown(0);
    w->cmbGoodInf[0]->setEditText(QStringLiteral("五金"));
    w->cmbGoodInf[1]->setEditText(QStringLiteral("螺丝"));
    leave(*w, 2, QStringLiteral("M3"));
    EXPECT_TRUE(w->txtGoodInf[4]->text().isEmpty());
    EXPECT_TRUE(w->txtGoodInf[2]->text().isEmpty());
    EXPECT_TRUE(w->cmbGoodInf[5]->currentText().isEmpty());
}

TEST_F(EntryGoodsChain, GoodsWithoutLastSupplierLeavesThePartyAsTyped)
{
    auto w = shown(0);
    w->cmbGoodInf[6]->setEditText(QStringLiteral("乙厂"));
    w->cmbGoodInf[0]->setEditText(QStringLiteral("工具"));
    w->cmbGoodInf[1]->setEditText(QStringLiteral("锤子"));
    leave(*w, 2, QStringLiteral("H1"));
    EXPECT_EQ(w->cmbGoodInf[6]->currentText(), QStringLiteral("乙厂"));
    EXPECT_EQ(w->cmbGoodInf[5]->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("B01"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

TEST_F(EntryGoodsChain, StockOutPriceComesFromTheGoodsOnlyInSalesMode)
{
    addEmployee(QStringLiteral("王五"), QStringLiteral("OTrans"));
    for (int operMode : {0, 1}) {
        SCOPED_TRACE(operMode);
        settings.OperMode = operMode;
        auto w = shown(1);
        typeCode(*w, QStringLiteral("A02"));
        EXPECT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("M8"));
        EXPECT_EQ(w->txtGoodInf[2]->text(), operMode == 0 ? QStringLiteral("自动") : QStringLiteral("￥1.50"));
        w->close();
    }
}

// A document whose number already exists keeps its handler under OperShield; otherwise every goods
// brings its own last handler.
TEST_F(EntryGoodsChain, ShieldedHandlerOfAnExistingDocumentIsKept)
{
    data().exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 入库单号, 数量, 单价, 总额, 时间, 货位, 经办人ID, Sup_ID) "
                               "VALUES (?, 7, 1, 1, 1, '2026-01-01 00:00:00', 'A区', ?, ?)"),
                {qlonglong(goods), qlonglong(handler), qlonglong(supplier)});
    const qlonglong other = data().scalar(QStringLiteral("SELECT Emp_ID FROM 雇员信息表 WHERE 姓名='李四'")).toLongLong();
    data().exec(QStringLiteral("UPDATE 货品信息表 SET ITrans_ID=? WHERE ID=?"), {other, qlonglong(nut)});
    for (bool shield : {true, false}) {
        SCOPED_TRACE(shield);
        settings.OperShield = shield;
        settings.CustShield = false;
        auto w = shown(0);
        typeInto(w->txtGoodInf[0], QStringLiteral("7"));
        typeCode(*w, QStringLiteral("A02"));
        EXPECT_EQ(w->numberLocked(), shield);
        EXPECT_EQ(w->cmbGoodInf[5]->currentText(), shield ? QStringLiteral("张三") : QStringLiteral("李四"));
        w->close();
    }
}

TEST_F(EntryGoodsChain, StockQuerySumsEveryLocationWhileSummarisingAndShowsZeroWithoutStock)
{
    posting.SummaryMode = 1;
    auto w = shown(6);
    typeCode(*w, QStringLiteral("A02"));
    EXPECT_EQ(w->cmbGoodInf[3]->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(Currency::fromLeadingNumber(w->txtGoodInf[1]->text()), Currency::fromInt(8)) << w->txtGoodInf[1]->text().toStdString();
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("￥1.20"));
    EXPECT_EQ(w->txtGoodInf[5]->text(), QStringLiteral("￥1.10"));
    EXPECT_EQ(w->txtGoodInf[6]->text(), QStringLiteral("10.00"));
    w->close();

    posting.SummaryMode = 0;
    w = shown(6);
    typeCode(*w, QStringLiteral("A01"));
    EXPECT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("M3"));
    EXPECT_EQ(w->txtGoodInf[1]->text(), QStringLiteral("0"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
}

// The goods' default location is where its last document went, not always where it lies now: its
// last stock at that location sold, the stock query asked there and answered that the chosen
// location holds no such goods, with no quantity, though the user had chosen nothing and the goods
// lay elsewhere. The query now asks at a location that holds the goods; the documents still propose
// the default location.
TEST_F(EntryGoodsChain, StockQueryAsksWhereTheGoodsLiesWhenItsDefaultLocationHoldsNone)
{
    struct Case
    {
        int mode;
        const char *defaultLocation;
        const char *location;     // shown after the code was typed
        int quantity;             // the stock query's answer (mode 6)
    };
    for (const Case &c : {Case{6, "三库", "", 0}, Case{6, "二库", "二库", 3}, Case{6, "一库", "一库", 5},
                          Case{0, "三库", "三库", 0}, Case{1, "三库", "三库", 0}}) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.defaultLocation);
        data().exec(QStringLiteral("UPDATE 货品信息表 SET 默认货位=? WHERE ID=?"), {QString::fromUtf8(c.defaultLocation), qlonglong(nut)});
        ui.clear();
        auto w = shown(c.mode);
        typeCode(*w, QStringLiteral("A02"));
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
        const QString location = w->cmbGoodInf[3]->currentText();
        if (*c.location) {
            EXPECT_EQ(location.toStdString(), c.location);
        } else {
            // One of the stores it lies in, with its stock there.
            ASSERT_TRUE(location == QStringLiteral("一库") || location == QStringLiteral("二库")) << location.toStdString();
        }
        if (c.mode == 6) {
            const int expected = *c.location ? c.quantity : location == QStringLiteral("一库") ? 5 : 3;
            EXPECT_EQ(Currency::fromLeadingNumber(w->txtGoodInf[1]->text()), Currency::fromInt(expected))
                << w->txtGoodInf[1]->text().toStdString();
        }
        w->close();
    }
}

TEST_F(EntryGoodsChain, RegistrationOffersEveryLocationForAGoodsNeverStocked)
{
    auto w = shown(5);
    ui.answer(MsgAnswer::Yes);
    typeCode(*w, QStringLiteral("A01"));
    EXPECT_EQ(w->cmbGoodInf[3]->currentText(), QStringLiteral("A区"));
    EXPECT_EQ(sorted(items(w->cmbGoodInf[3])), (QStringList{"一库", "二库"}));
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("￥0.00"));
}

} // namespace
} // namespace kv::test

// Naming the goods of a line by its code: registering an unknown code from a stock-in line, copying
// a stored goods in a registration, the shielded lists, and the user fields that take a goods column.
#include "EntryLineFixture.h"

#include "platform/FieldDef.h"
#include "support/GrantedRights.h"
#include "users/Rights.h"

namespace kv::test {
namespace {

class EntryCodeLookup : public EntryLineFixture
{
protected:
    // Fills what a registration window asks for and confirms it.
    static void registerGoods(frmInOut &nested, const QString &name)
    {
        nested.cmbGoodInf[0]->setEditText(QStringLiteral("电料"));
        nested.cmbGoodInf[1]->setEditText(name);
        nested.cmbGoodInf[2]->setEditText(QStringLiteral("2.5平方"));
        nested.cmbGoodInf[3]->setEditText(QStringLiteral("C区"));
        nested.cmbGoodInf[4]->setEditText(QStringLiteral("卷"));
        nested.txtGoodInf[1]->setText(QStringLiteral("3"));
        nested.txtGoodInf[2]->setText(QStringLiteral("80"));
        nested.txtGoodInf[3]->setText(QStringLiteral("240"));
        nested.cmdCommand_Click(2);
    }
};

TEST_F(EntryCodeLookup, UnknownStockInCodeRegisteredInANestedWindowFillsTheLine)
{
    auto w = shown(0);
    QString caption, code;
    bool lookingUp = true;
    whenNestedShows(w.get(), [&](frmInOut &nested) {
        caption = nested.windowTitle();
        code = nested.txtGoodInf[4]->text();
        lookingUp = !nested.NewRegStart;
        registerGoods(nested, QStringLiteral("电线"));
    });
    ui.answer(MsgAnswer::Yes);
    typeCode(*w, QStringLiteral("N01"));

    EXPECT_EQ(nestedShown, 1);
    EXPECT_EQ(caption, QStringLiteral("货品登记"));
    EXPECT_EQ(code, QStringLiteral("N01"));
    EXPECT_FALSE(lookingUp);
    ASSERT_EQ(ui.messages.size(), 1) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!无指定编码的货品,您要登记一种新货品吗?"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(posting.EntryMode, 0);

    // The stored goods now fills the stock-in line, its price from the registration.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码='N01' AND 名称='电线'")), QStringLiteral("1"));
    EXPECT_EQ(w->cmbGoodInf[0]->currentText(), QStringLiteral("电料"));
    EXPECT_EQ(w->cmbGoodInf[1]->currentText(), QStringLiteral("电线"));
    EXPECT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("2.5平方"));
    EXPECT_EQ(w->cmbGoodInf[4]->currentText(), QStringLiteral("卷"));
    EXPECT_EQ(w->cmbGoodInf[3]->currentText(), QStringLiteral("C区"));
    EXPECT_EQ(w->txtGoodInf[2]->text(), QStringLiteral("￥80.00"));
    EXPECT_TRUE(w->isVisible());
    // A registration posts no stock-in line of its own.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 入库记录表")), QStringLiteral("0"));
}

TEST_F(EntryCodeLookup, CancelledRegistrationAsksAgainAndNoReturnsToTheCode)
{
    auto w = shown(0);
    whenNestedShows(w.get(), [](frmInOut &nested) { nested.cmdCommand_Click(3); });
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::No);
    typeCode(*w, QStringLiteral("N02"));
    QTest::qWait(20);

    EXPECT_EQ(nestedShown, 1);
    ASSERT_EQ(ui.messages.size(), 2);
    for (const auto &m : ui.messages)
        EXPECT_EQ(m.text, QStringLiteral("对不起!无指定编码的货品,您要登记一种新货品吗?"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码='N02'")), QStringLiteral("0"));
    EXPECT_EQ(posting.EntryMode, 0);
    EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[4]);
    EXPECT_EQ(w->txtGoodInf[4]->selectedText(), QStringLiteral("N02"));
    EXPECT_TRUE(w->cmbGoodInf[1]->currentText().isEmpty());
}

// Registering goods is a right of its own (货品登记操作): a user who may enter stock-ins but not
// register goods is told the code is unknown, and no registration window opens the way round the
// command he lacks.
TEST_F(EntryCodeLookup, UnknownStockInCodeOffersNoRegistrationToAUserWhoMayNotRegister)
{
    data().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('Operator', 0, 'Lin', '')"));
    const int lin = int(data().lastInsertRowId());
    data().exec(QStringLiteral("INSERT INTO 系统信息表 (Type, No, Value, Demo) VALUES ('UPrivate', ?, NULL, ?)"),
                {lin, packRights({granted(0, {0}), granted(1, {0}), granted(2, {}), granted(3, {})})});
    admin = std::make_unique<clsPrivate>(accounts);
    admin->setID(lin);
    admin->Load(true, false, 0);
    auto w = shown(0);
    whenNestedShows(w.get(), [](frmInOut &nested) { QTest::mouseClick(nested.cmdCommand[3], Qt::LeftButton); });
    // The answers a registration offered would take: Yes, then No when it is offered again.
    ui.answer(MsgAnswer::Yes);
    ui.answer(MsgAnswer::No);
    typeCode(*w, QStringLiteral("N03"));
    QTest::qWait(20);

    EXPECT_EQ(nestedShown, 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!您指定的货品编码不存在!"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码='N03'")), QStringLiteral("0"));
    EXPECT_EQ(posting.EntryMode, 0);
}

TEST_F(EntryCodeLookup, RegistrationCopiesAStoredGoodsOnlyWhenAsked)
{
    // No: the code is offered for correction and looked up again once changed.
    addGoods(QStringLiteral("A02"), QStringLiteral("五金"), QStringLiteral("垫圈"), QStringLiteral("W8"), QStringLiteral("只"));
    auto w = shown(5);
    ui.answer(MsgAnswer::No);
    typeCode(*w, QStringLiteral("A01"));
    QTest::qWait(20);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("指定的货品编码已存在!复制其货品信息吗?"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
    EXPECT_FALSE(w->NewRegStart);
    EXPECT_TRUE(w->cmbGoodInf[1]->currentText().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[4]);
    EXPECT_EQ(w->txtGoodInf[4]->selectedText(), QStringLiteral("A01"));

    // Yes: the goods is copied, the focus goes to the category, and the code is not looked up again.
    ui.clear();
    ui.answer(MsgAnswer::Yes);
    w->txtGoodInf[4]->clear();
    typeCode(*w, QStringLiteral("A02"));
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(w->NewRegStart);
    EXPECT_EQ(w->cmbGoodInf[0]->currentText(), QStringLiteral("五金"));
    EXPECT_EQ(w->cmbGoodInf[1]->currentText(), QStringLiteral("垫圈"));
    EXPECT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("W8"));
    EXPECT_EQ(w->cmbGoodInf[4]->currentText(), QStringLiteral("只"));
    EXPECT_EQ(QApplication::focusWidget(), w->cmbGoodInf[0]);
    typeCode(*w, QStringLiteral("B"));
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(EntryCodeLookup, UnknownCodeIsAcceptedSilentlyInARegistration)
{
    auto w = shown(5);
    typeCode(*w, QStringLiteral("NEW1"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.lastMessage().toStdString();
    EXPECT_TRUE(w->NewRegStart);
    EXPECT_EQ(w->txtGoodInf[4]->text(), QStringLiteral("NEW1"));
}

// The name and model lists are refilled for the found category unless goods information is shielded;
// the texts are set either way.
TEST_F(EntryCodeLookup, ShieldedGoodsInformationKeepsTheNameList)
{
    addGoods(QStringLiteral("A02"), QStringLiteral("五金"), QStringLiteral("垫圈"), QStringLiteral("W8"));
    for (int shield : {0, 2}) {
        settings.ShieldMode = shield;
        auto w = shown(0);
        const QStringList before = items(w->cmbGoodInf[1]);
        typeCode(*w, QStringLiteral("A01"));
        EXPECT_EQ(w->cmbGoodInf[1]->currentText(), QStringLiteral("螺丝")) << shield;
        EXPECT_EQ(w->cmbGoodInf[2]->currentText(), QStringLiteral("M3")) << shield;
        if (shield == 2)
            EXPECT_EQ(items(w->cmbGoodInf[1]), before);
        else
            EXPECT_TRUE(items(w->cmbGoodInf[1]).contains(QStringLiteral("垫圈"))) << items(w->cmbGoodInf[1]).join(',').toStdString();
    }
}

TEST_F(EntryCodeLookup, UserFieldTakesItsGoodsColumnAndOthersKeepTheirText)
{
    data().addField(QStringLiteral("出库记录表"), FieldDef::text(QStringLiteral("颜色"), 10));
    data().addField(QStringLiteral("出库记录表"), FieldDef::text(QStringLiteral("批号"), 10));
    data().addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("颜色"), 10));
    data().exec(QStringLiteral("UPDATE 货品信息表 SET 颜色='红' WHERE 货品编码='A01'"));
    addGoods(QStringLiteral("A02"), QStringLiteral("五金"), QStringLiteral("垫圈"), QStringLiteral("W8"));
    settings.ActionEXDefs[1] = QStringLiteral("颜色,颜色,0;批号,,0");

    auto w = shown(1);
    ASSERT_TRUE(w->txtGoodInf.contains(6));
    w->txtGoodInf[6]->setText(QStringLiteral("B7"));
    typeCode(*w, QStringLiteral("A01"));
    EXPECT_EQ(w->txtGoodInf[5]->text(), QStringLiteral("红"));
    EXPECT_EQ(w->txtGoodInf[6]->text(), QStringLiteral("B7"));

    // A goods without a value empties the field.
    w->txtGoodInf[4]->clear();
    typeCode(*w, QStringLiteral("A02"));
    EXPECT_TRUE(w->txtGoodInf[5]->text().isEmpty());
    EXPECT_EQ(w->txtGoodInf[6]->text(), QStringLiteral("B7"));
}

// Round amounts of a goods come into the boxes in their plain form, as typed: with AutoFormat off
// the price box of a stock-in shows 100000 (not "1e+05", which no box reads back as that amount)
// and posts it, the registration and query windows show the average and internal prices and the
// alert stock the same way, and a user field fed from an amount column of the goods gets the amount.
TEST_F(EntryCodeLookup, RoundAmountsOfTheGoodsComeInTheirPlainForm)
{
    data().addField(QStringLiteral("入库记录表"), FieldDef::text(QStringLiteral("件重"), 20));
    data().addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("件重"), FieldType::Currency));
    data().exec(QStringLiteral("UPDATE 货品信息表 SET 入库单价=100000, 平均单价=2000000, 内部单价=300000, 警戒库存=100000, "
                               "件重=10000000 WHERE ID=?"),
                {qlonglong(goods)});
    settings.ActionEXDefs[0] = QStringLiteral("件重,件重,0");
    settings.AutoFormat = false;

    struct Case { int mode; QMap<int, QString> boxes; };
    // The query first: the posted stock-in prices the goods anew.
    const Case cases[] = {
        {6, {{2, "2000000"}, {5, "300000"}, {6, "100000"}}},
        {0, {{2, "100000"}, {5, "10000000"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        auto w = shown(c.mode);
        typeCode(*w, QStringLiteral("A01"));
        for (auto it = c.boxes.cbegin(); it != c.boxes.cend(); ++it)
            EXPECT_EQ(w->txtGoodInf[it.key()]->text(), it.value()) << "box " << it.key();
        if (c.mode != 0)
            continue;
        typeInto(w->txtGoodInf[1], QStringLiteral("2"));
        EXPECT_EQ(w->txtGoodInf[3]->text(), QStringLiteral("200000"));
        QTest::mouseClick(w->cmdCommand[2], Qt::LeftButton);
        EXPECT_FALSE(w->isVisible()) << ui.lastMessage().toStdString();
        EXPECT_EQ(data().scalar(QStringLiteral("SELECT 单价 FROM 入库记录表")).toDouble(), 100000.0);
        EXPECT_EQ(data().scalar(QStringLiteral("SELECT 总额 FROM 入库记录表")).toDouble(), 200000.0);
        EXPECT_EQ(value(QStringLiteral("SELECT 件重 FROM 入库记录表")), QStringLiteral("10000000"));
    }
}

// The stock query shows the value of the stock it found: its quantity times the average price as
// held, not times the price as its box rounds it to the cent (3 at 3.3333 is ￥10.00, not 3 × ￥3.33).
TEST_F(EntryCodeLookup, StockQueryTotalIsTheValueOfTheStockFound)
{
    struct Case
    {
        double stock;
        double average;
        int summaryMode;
        const char *quantity, *price, *total;
    };
    const Case cases[] = {
        {3, 3.3333, 0, "3.00", "￥3.33", "￥10.00"},
        {7, 1.0049, 0, "7.00", "￥1.00", "￥7.03"},
        // All locations together: 3 here and 2 in B区.
        {3, 3.3333, 1, "5.00", "￥3.33", "￥16.67"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        data().exec(QStringLiteral("DELETE FROM 当前库存表"));
        addStock(goods, QStringLiteral("A区"), c.stock);
        addStock(goods, QStringLiteral("B区"), 2);
        data().exec(QStringLiteral("UPDATE 货品信息表 SET 平均单价=? WHERE ID=?"), {c.average, qlonglong(goods)});
        posting.SummaryMode = c.summaryMode;
        auto w = shown(6);
        typeCode(*w, QStringLiteral("A01"));
        EXPECT_EQ(w->txtGoodInf[1]->text(), QString::fromUtf8(c.quantity));
        EXPECT_EQ(w->txtGoodInf[2]->text(), QString::fromUtf8(c.price));
        EXPECT_EQ(w->txtGoodInf[3]->text(), QString::fromUtf8(c.total));
        QTest::mouseClick(w->cmdCommand[3], Qt::LeftButton);
    }
}

// An unknown code outside stock-in and registration is reported and empties the goods part of the
// line; the number and the processing mode stay.
TEST_F(EntryCodeLookup, UnknownCodeInProcessingKeepsTheNumberAndTheMode)
{
    settings.ShieldMode = 0;
    auto w = shown(3);
    ASSERT_GT(w->cmbGoodInf[7]->count(), 1);
    w->cmbGoodInf[7]->setCurrentIndex(1);
    const QString mode = w->cmbGoodInf[7]->currentText();
    const QString number = w->txtGoodInf[0]->text();
    typeCode(*w, QStringLiteral("A01"));
    ASSERT_EQ(w->cmbGoodInf[1]->currentText(), QStringLiteral("螺丝"));
    w->txtGoodInf[1]->setText(QStringLiteral("2"));
    w->txtGoodInf[4]->clear();
    typeCode(*w, QStringLiteral("ZZ9"));

    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("对不起!您指定的货品编码不存在!"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    for (int combo : {0, 1, 2, 3, 4, 5, 6})
        EXPECT_TRUE(w->cmbGoodInf[combo]->currentText().isEmpty()) << combo;
    for (int box : {1, 4})
        EXPECT_TRUE(w->txtGoodInf[box]->text().isEmpty()) << box;
    EXPECT_EQ(w->cmbGoodInf[7]->currentText(), mode);
    EXPECT_EQ(w->txtGoodInf[0]->text(), number);
    EXPECT_EQ(QApplication::focusWidget(), w->txtGoodInf[4]);
    EXPECT_TRUE(w->entryText().isEmpty());
}

// With the code shielded the stock query reports an unknown code (reached by program) and empties
// its boxes, and leaves the focus where the user is.
TEST_F(EntryCodeLookup, ShieldedCodeInStockQueryLeavesTheFocusWhereItIs)
{
    settings.ShieldMode = 1;
    auto w = shown(6);
    w->cmbGoodInf[0]->setFocus();
    for (int box : {1, 2, 5, 6})
        w->txtGoodInf[box]->setText(QStringLiteral("1"));
    w->txtGoodInf[4]->setText(QStringLiteral("ZZ9"));
    w->txtGoodInf_LostFocus(4);
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("对不起!您指定的货品编码不存在!"));
    for (int box : {1, 2, 4, 5, 6})
        EXPECT_TRUE(w->txtGoodInf[box]->text().isEmpty()) << box;
    EXPECT_EQ(QApplication::focusWidget(), w->cmbGoodInf[0]);
}

} // namespace
} // namespace kv::test

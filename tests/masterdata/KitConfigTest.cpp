// The kit bill of materials: adding components with their prices and locations, cloning, totals
// into the kit's prices, deleting a kit, and the kit as configured here posted through the engine.
#include "PartnersFixture.h"

#include "masterdata/KitConfig.h"
#include "posting/GoodInfLine.h"
#include "posting/Posters.h"
#include "posting/PostingState.h"

using namespace kv;
using namespace kv::test;

namespace {

// Calls the kit functions directly, with no window, and reads the tables back to see what they
// wrote. SetUp makes one kit, K1, with no components. A component is a row of 套件配置表 that joins the
// kit (CID) to a goods record (GID). Tests add rows through addKitComponent, which picks the
// quantity and price itself, or through the fixture's addComponent, which takes both. kitTotals
// sums those rows, setKitPrices stores the sum as the kit's prices, and the posters multiply the
// same rows by the number of kits.
class KitConfig : public PartnersFixture
{
protected:
    qint64 kit = 0;
    void SetUp() override
    {
        PartnersFixture::SetUp();
        // The last argument makes these goods a kit. Goods added with false are ordinary ones,
        // which kitFieldValues leaves out.
        kit = addGoods(QStringLiteral("K1"), QStringLiteral("套装"), true);
    }
};

} // namespace

TEST_F(KitConfig, PriceAndLocationOfAnAddedComponent)
{
    // Tests that pass true for component locations, or read and write Position, call this first.
    enableMultiPos();
    struct Case
    {
        const char *code;
        QVariant innerPrice;
        QVariant location;
        const char *row;   // Qty|Price|Position
    };
    // At two bytes a Chinese character, F's eight characters take 16 bytes and are replaced by 待定,
    // while G's five take exactly 10 and are kept. A null and an empty location both become 待定. In
    // D the missing price is stored as 0 and also drops B-2, which would have fitted.
    const QList<Case> cases{
        {"A", 12.5, QStringLiteral("B-1"), "1|12.5|B-1"},
        {"B", 12.5, QVariant(), "1|12.5|待定"},
        {"C", 12.5, QStringLiteral(""), "1|12.5|待定"},
        {"D", QVariant(), QStringLiteral("B-2"), "1|0|待定"},   // no price: no location either
        {"E", 0, QVariant(), "1|0|待定"},
        // A default location of 16 bytes does not fit the kit's location column of 10.
        {"F", 4, QStringLiteral("一号仓库东区货架"), "1|4|待定"},
        {"G", 4, QStringLiteral("东区货架一"), "1|4|东区货架一"},
    };
    for (const Case &c : cases) {
        const QString code = QString::fromLatin1(c.code);
        const qint64 goods = addGoods(code, QStringLiteral("零件") + code, false, c.innerPrice, c.location);
        EXPECT_EQ(addKitComponent(data(), true, kit, goods), AddComponentResult::Added) << c.code;
        // All cases go into the same kit, so the row is picked by kit and goods together. The
        // quantity starts at 1 whatever the price.
        EXPECT_EQ(rows(QStringLiteral("SELECT Qty, Price, Position FROM 套件配置表 WHERE CID=? AND GID=?"), {kit, goods}),
                  QStringList{QString::fromUtf8(c.row)})
            << c.code;
    }
}

TEST_F(KitConfig, AComponentIsInAKitOnceAndMustExist)
{
    const qint64 a = addGoods(QStringLiteral("A"), QStringLiteral("甲"), false, 3);
    EXPECT_EQ(addKitComponent(data(), false, kit, a), AddComponentResult::Added);
    // Both refusals are return values, not exceptions, and neither writes: the list below still
    // holds the one row from the first call.
    EXPECT_EQ(addKitComponent(data(), false, kit, a), AddComponentResult::AlreadyInKit);
    EXPECT_EQ(addKitComponent(data(), false, kit, 9999), AddComponentResult::GoodsMissing);
    // Without component locations the row has four values.
    EXPECT_EQ(components(kit), QStringList{"A|1|3"});
}

TEST_F(KitConfig, CloningCopiesWhatIsMissingAndAsksForEachClash)
{
    enableMultiPos();
    const qint64 source = addGoods(QStringLiteral("K2"), QStringLiteral("套装二"), true);
    const qint64 a = addGoods(QStringLiteral("A"), QStringLiteral("甲"));
    const qint64 b = addGoods(QStringLiteral("B"), QStringLiteral("乙"));
    const qint64 c = addGoods(QStringLiteral("C"), QStringLiteral("丙"));
    const qint64 d = addGoods(QStringLiteral("D"), QStringLiteral("丁"));
    // A and B stand in both kits with different values, C only in the source and D only in the
    // target, so one call covers a replaced, a kept, a copied and an untouched row.
    addComponent(kit, a, 1, 1);
    addComponent(kit, b, 1, 1);
    addComponent(kit, d, 4, 4);
    addComponent(source, a, 2, 20);
    addComponent(source, b, 3, 30);
    addComponent(source, c, 5, 50);
    // Marks the source's rows. The kit's own rows keep a null Position, so S in the result shows
    // which rows were taken from the source.
    data().exec(QStringLiteral("UPDATE 套件配置表 SET Position='S' WHERE CID=?"), {source});
    // A component whose goods record is gone is not cloned.
    addComponent(source, 4242, 9, 9);

    QStringList asked;
    // The callback gets the goods code of a component that both kits hold. True replaces the kit's
    // row with the source's, false keeps it. C, which the kit lacks, is copied without a question.
    cloneKit(data(), true, kit, source, [&](const QString &code) {
        asked << code;
        return code == QLatin1String("A");   // Yes for A, No for B
    });
    EXPECT_EQ(asked, (QStringList{"A", "B"}));
    // A took the source's quantity, price and location together, and B kept all of its own. Goods
    // 4242 would show up here as a fifth row.
    EXPECT_EQ(rows(QStringLiteral("SELECT GID, Qty, Price, Position FROM 套件配置表 WHERE CID=? ORDER BY GID"), {kit}),
              (QStringList{QStringLiteral("%1|2|20|S").arg(a), QStringLiteral("%1|1|1|<null>").arg(b),
                           QStringLiteral("%1|5|50|S").arg(c), QStringLiteral("%1|4|4|<null>").arg(d)}));
}

TEST_F(KitConfig, TotalsBecomeTheKitsPricesRoundedToFourDecimals)
{
    const qint64 a = addGoods(QStringLiteral("A"), QStringLiteral("甲"));
    const qint64 b = addGoods(QStringLiteral("B"), QStringLiteral("乙"));
    addComponent(kit, a, 2, 10);
    addComponent(kit, b, 3, 5);
    // Two rows, 2 + 3 = 5 pieces, and 2 × 10 + 3 × 5 = 35.
    const KitTotals totals = kitTotals(data(), false, kit);
    EXPECT_EQ(totals.count, 2);
    EXPECT_EQ(kitTotalsText(totals), QStringLiteral("配置项目:\t2\r\n数量合计:\t5\r\n金额合计:\t35"));
    setKitPrices(data(), kit, totals.amount);
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单价, 出库单价 FROM 货品信息表 WHERE ID=?"), {kit}), QStringList{"35|35"});

    // A sum in double precision that is not an amount of four decimals is stored as one.
    setKitPrices(data(), kit, 0.1 + 0.2);
    // In double precision 0.1 + 0.2 is 0.30000000000000004; the tail must not reach the stored
    // price.
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单价, 出库单价 FROM 货品信息表 WHERE ID=?"), {kit}), QStringList{"0.3|0.3"});
    // Half way between 2.0001 and 2.0002, so this shows that the half goes up and is not cut off.
    setKitPrices(data(), kit, 2.00015);
    EXPECT_EQ(rows(QStringLiteral("SELECT 入库单价 FROM 货品信息表 WHERE ID=?"), {kit}), QStringList{"2.0002"});

    // A component whose goods record is gone counts for nothing.
    addComponent(kit, 4242, 100, 100);
    // Had the row of goods 4242 counted, the amount would be 35 + 100 × 100 = 10035.
    EXPECT_EQ(kitTotals(data(), false, kit).amount, 35);
}

TEST_F(KitConfig, AKitIsDeletedOnlyWhenNothingNamesIt)
{
    const qint64 a = addGoods(QStringLiteral("A"), QStringLiteral("甲"));
    addComponent(kit, a, 1, 1);
    data().exec(QStringLiteral("INSERT INTO 调拨记录表 (ID, 数量) VALUES (?, 1)"), {kit});
    data().exec(QStringLiteral("INSERT INTO 出库记录表 (ID, 数量) VALUES (?, 1)"), {kit});
    // Both tables name the kit now, but only one is reported. 出库记录表 comes first although its row
    // was inserted last, so the order is that of the lookup, not of the data.
    EXPECT_EQ(kitReferringTable(data(), kit), QStringLiteral("出库记录表"));
    data().exec(QStringLiteral("DELETE FROM 出库记录表"));
    EXPECT_EQ(kitReferringTable(data(), kit), QStringLiteral("调拨记录表"));
    data().exec(QStringLiteral("DELETE FROM 调拨记录表"));
    data().exec(QStringLiteral("INSERT INTO 库存序列表 (ID, 数量) VALUES (?, 1)"), {kit});
    EXPECT_EQ(kitReferringTable(data(), kit), QStringLiteral("库存序列表"));
    data().exec(QStringLiteral("DELETE FROM 库存序列表"));
    // An empty name means that no table refers to the kit any more, the state in which it is
    // deleted below.
    EXPECT_EQ(kitReferringTable(data(), kit), QString());

    // Takes the kit's component rows and its own goods record. The goods that were its components
    // stay, as the count for A shows.
    deleteKit(data(), kit);
    EXPECT_TRUE(components(kit).isEmpty());
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE ID=?"), {kit}).toInt(), 0);
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE ID=?"), {a}).toInt(), 1);
}

TEST_F(KitConfig, TheKitAsConfiguredIsExpandedByStockInAndStockOut)
{
    const qint64 a = addGoods(QStringLiteral("A"), QStringLiteral("甲"), false, 10);
    const qint64 b = addGoods(QStringLiteral("B"), QStringLiteral("乙"), false, 5);
    ASSERT_EQ(addKitComponent(data(), false, kit, a), AddComponentResult::Added);
    ASSERT_EQ(addKitComponent(data(), false, kit, b), AddComponentResult::Added);
    // addKitComponent gave both rows the quantity 1. The goods alone identify a row here, because
    // K1 is the only kit.
    data().exec(QStringLiteral("UPDATE 套件配置表 SET Qty=2 WHERE GID=?"), {a});
    data().exec(QStringLiteral("UPDATE 套件配置表 SET Qty=3 WHERE GID=?"), {b});
    // 2 × 10 + 3 × 5 = 35, the unit price that the posted lines below carry.
    setKitPrices(data(), kit, kitTotals(data(), false, kit).amount);

    PostingState state;
    // The clock is fixed, so the posting does not depend on the day the test runs.
    PostingContext ctx{data(), settings, state, ui, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0)); }};
    // Posts one line of kit K1, as stock-in for kind 0 and as stock-out otherwise. The transaction
    // is committed only when the poster returns 0, and that result goes back to the caller.
    auto post = [&](int kind, const QString &quantity, const QString &total) {
        GoodInfLine l = GoodInfLine::empty(0);
        l.sTexts = {QStringLiteral("五金"), QStringLiteral("套装"), QStringLiteral("M1"), QStringLiteral("一号库"),
                    QStringLiteral("个"), QStringLiteral("张三"), QStringLiteral("华强公司"), QString()};
        l.sValues = {QStringLiteral("1001"), quantity, QStringLiteral("35"), total, QString()};
        state.EntryMode = kind;
        Transaction t(data());
        const int r = kind == 0 ? PostStockIn(ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText)
                                : PostStockOut(ctx, l.sTexts, l.sValues, l.sExValues, l.sUserText);
        if (r == 0)
            t.commit();
        return r;
    };
    ASSERT_EQ(post(0, QStringLiteral("2"), QStringLiteral("70")), 0);
    // Two kits need 2 × 2 = 4 of A at 10 and 2 × 3 = 6 of B at 5, and 40 + 30 gives the line's
    // total of 70. The condition leaves any record of the kit itself out of the comparison.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量, 单价, 总额 FROM 入库记录表 WHERE ID<>? ORDER BY ID"), {kit}),
              (QStringList{QStringLiteral("%1|4|10|40").arg(a), QStringLiteral("%1|6|5|30").arg(b)}));
    // No condition on the ID here: stock is held for the components only, and the kit has no row
    // of its own.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量 FROM 当前库存表 ORDER BY ID")),
              (QStringList{QStringLiteral("%1|4").arg(a), QStringLiteral("%1|6").arg(b)}));

    // One kit takes out 2 of A and 3 of B, which leaves 4 - 2 = 2 and 6 - 3 = 3. The issued and
    // the remaining quantities are therefore equal.
    ASSERT_EQ(post(1, QStringLiteral("1"), QStringLiteral("35")), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量 FROM 出库记录表 WHERE ID<>? ORDER BY ID"), {kit}),
              (QStringList{QStringLiteral("%1|2").arg(a), QStringLiteral("%1|3").arg(b)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, 数量 FROM 当前库存表 ORDER BY ID")),
              (QStringList{QStringLiteral("%1|2").arg(a), QStringLiteral("%1|3").arg(b)}));
}

TEST_F(KitConfig, TheNewKitsListsAndRecord)
{
    // K2 shares category and name with K1 and differs in the model, so repeated values must be
    // listed once. P1 is no kit, and its category 配件 must not appear.
    addGoods(QStringLiteral("K2"), QStringLiteral("套装"), true, 0, QVariant(), QStringLiteral("五金"), QStringLiteral("M2"));
    addGoods(QStringLiteral("K3"), QStringLiteral("礼盒"), true, 0, QVariant(), QStringLiteral("礼品"), QStringLiteral("大"));
    addGoods(QStringLiteral("P1"), QStringLiteral("零件"), false, 0, QVariant(), QStringLiteral("配件"), QStringLiteral("小"));
    QStringList categories = kitFieldValues(data(), QStringLiteral("类别"));
    // Sorted before comparing, so the test does not depend on the order the values come in.
    categories.sort();
    EXPECT_EQ(categories, (QStringList{"五金", "礼品"}));
    EXPECT_EQ(kitFieldValues(data(), QStringLiteral("名称"), QStringLiteral("五金")), QStringList{"套装"});
    // Each further argument narrows the list: the category alone for names, category and name for
    // models.
    QStringList models = kitFieldValues(data(), QStringLiteral("型号"), QStringLiteral("五金"), QStringLiteral("套装"));
    models.sort();
    EXPECT_EQ(models, (QStringList{"M1", "M2"}));

    // The apostrophes in code and name must be stored as typed and not end a text in the SQL.
    NewKitFields fields{QStringLiteral("N'1"), QStringLiteral("礼品"), QStringLiteral("新'盒"), QStringLiteral("X"),
                        QStringLiteral("套"), QStringLiteral("5")};
    insertNewKit(data(), fields);
    EXPECT_EQ(rows(QStringLiteral("SELECT 货品编码, 类别, 名称, 型号, 单位, 警戒库存, Complex, 入库单价, 出库单价, 内部单价, "
                                  "平均单价, 库存总额, 增值税率, Sup_ID, 默认货位 FROM 货品信息表 WHERE 货品编码=?"),
                   {fields.code}),
              QStringList{"N'1|礼品|新'盒|X|套|5|1|0|0|0|0|0|0|0|<null>"});

    fields.code = QStringLiteral("N2");
    // The alert stock arrives as text. One that is no number raises a type mismatch, and no record
    // is left behind.
    fields.alertStock = QStringLiteral("很多");
    try {
        insertNewKit(data(), fields);
        ADD_FAILURE();
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), DbErr::TypeMismatch);
    }
    EXPECT_EQ(data().scalar(QStringLiteral("SELECT COUNT(*) FROM 货品信息表 WHERE 货品编码='N2'")).toInt(), 0);
}

TEST_F(KitConfig, NumericUserFieldsOfANewKitGetZero)
{
    // Both fields are added before the kit is inserted. The numeric one must then get 0, while the
    // text one stays null.
    data().addField(QStringLiteral("货品信息表"), FieldDef::of(QStringLiteral("重量"), FieldType::Double));
    data().addField(QStringLiteral("货品信息表"), FieldDef::text(QStringLiteral("产地"), 20));
    insertNewKit(data(), {QStringLiteral("N1"), QStringLiteral("礼品"), QStringLiteral("盒"), QStringLiteral("X"),
                          QStringLiteral("套"), QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT 重量, 产地 FROM 货品信息表 WHERE 货品编码='N1'")), QStringList{"0|<null>"});
}

/*
 * Runs CheckGoodsUnique against an account set seeded with four goods and checks its result, 1 for
 * free keys and 0 for a clash or malformed keys, together with the warning left in ui. The keys
 * travel as one string: the code before the semicolon, then category, name and model parted by
 * commas. Messages pile up in ui within a test, so a test clears it before it looks for the next
 * clash.
 */
#include "EntryFixture.h"

#include "entry/GoodsUnique.h"

namespace kv::test {
namespace {

class EntryGoodsUnique : public EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        bolt = addGoods(QStringLiteral("A01"), QStringLiteral("五金"), QStringLiteral("螺栓"), QStringLiteral("M8"));
        // The nut has no model and the washer an empty one, two stored forms that the check must
        // treat alike. The last goods shares the nut's name under another category.
        nut = addGoods(QStringLiteral("A02"), QStringLiteral("五金"), QStringLiteral("螺母"), QVariant());
        washer = addGoods(QStringLiteral("A03"), QStringLiteral("五金"), QStringLiteral("垫圈"), QStringLiteral(""));
        other = addGoods(QStringLiteral("B01"), QStringLiteral("电料"), QStringLiteral("螺母"), QVariant());
    }
    // The defaults describe new goods whose clash is reported; a change passes existing as true
    // and the ID of its own row.
    int check(const QString &keys, bool existing = false, long id = 0, bool silent = false)
    {
        return CheckGoodsUnique(data(), ui, keys, existing, id, silent);
    }

    static inline const QString kCodeClash =
        QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[货品编码]");
    static inline const QString kGoodsClash =
        QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[类别,名称,型号]");

    long bolt = 0, nut = 0, washer = 0, other = 0;
};

TEST_F(EntryGoodsUnique, NewGoodsWithAStoredCodeClashesOnTheCodeFirst)
{
    // Both groups are bolt's, so either could be reported; the single message shows that the code
    // is judged first and ends the check.
    EXPECT_EQ(check(QStringLiteral("A01;五金,螺栓,M8")), 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, kCodeClash);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
}

TEST_F(EntryGoodsUnique, CodeComparedWithoutRegardToLetterCase)
{
    EXPECT_EQ(check(QStringLiteral("a01;五金,新品,X")), 0);
    EXPECT_EQ(ui.lastMessage(), kCodeClash);
}

TEST_F(EntryGoodsUnique, NewGoodsWithFreeKeysPasses)
{
    EXPECT_EQ(check(QStringLiteral("C01;五金,螺栓,M10")), 1);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(EntryGoodsUnique, ChangedGoodsMayKeepItsOwnKeys)
{
    EXPECT_EQ(check(QStringLiteral("A01;五金,螺栓,M8"), true, bolt), 1);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(EntryGoodsUnique, ChangedGoodsTakingAnotherGoodsCategoryNameAndModelClashes)
{
    // A01 is bolt's own code and passes, so the clash comes from the second group, which is the
    // nut's.
    EXPECT_EQ(check(QStringLiteral("A01;五金,螺母,"), true, bolt), 0);
    EXPECT_EQ(ui.lastMessage(), kGoodsClash);
}

TEST_F(EntryGoodsUnique, EmptyModelMatchesEmptyOrMissingModelsOfTheSameCategoryAndNameOnly)
{
    // 螺母 of 五金 has no model: a new one clashes; 螺母 of 电料 is another goods.
    EXPECT_EQ(check(QStringLiteral("C02;五金,螺母,")), 0);
    EXPECT_EQ(ui.lastMessage(), kGoodsClash);
    ui.clear();
    EXPECT_EQ(check(QStringLiteral("C03;五金,垫圈,")), 0);   // empty text stored
    ui.clear();
    EXPECT_EQ(check(QStringLiteral("C04;五金,新品,")), 1);
    // With nut's own row left aside, 螺母 without a model remains only under 电料, so this passes only
    // if the category counts.
    EXPECT_EQ(check(QStringLiteral("A02;五金,螺母,"), true, nut), 1);
}

TEST_F(EntryGoodsUnique, EmptyCodeClashesWithGoodsWithoutCode)
{
    EXPECT_EQ(check(QStringLiteral(";五金,新品,X")), 1);   // every stored goods has a code
    addGoods(QString(), QStringLiteral("杂项"), QStringLiteral("无码"), QStringLiteral("1"));
    const long noCode = long(data().scalar(QStringLiteral("SELECT ID FROM 货品信息表 WHERE 名称='无码'")).toLongLong());
    // The same keys passed above; the goods just added makes the empty code a taken one.
    EXPECT_EQ(check(QStringLiteral(";五金,新品,X")), 0);
    EXPECT_EQ(ui.lastMessage(), kCodeClash);
    ui.clear();
    EXPECT_EQ(check(QStringLiteral(";杂项,无码,1"), true, noCode), 1);
    // Under bolt's ID the row without a code is a foreign one, so the keys it could keep itself
    // now clash.
    EXPECT_EQ(check(QStringLiteral(";杂项,无码,1"), true, bolt), 0);
}

TEST_F(EntryGoodsUnique, SilentClashShowsNothing)
{
    EXPECT_EQ(check(QStringLiteral("A01;五金,螺栓,M8"), false, 0, true), 0);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(EntryGoodsUnique, MalformedKeysFailWithResultZero)
{
    EXPECT_EQ(check(QStringLiteral("C09")), 0);              // no second group
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(check(QStringLiteral("C09;五金,螺栓")), 0);     // a value short
    EXPECT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(check(QStringLiteral("C09;五金"), false, 0, true), 0);
    EXPECT_EQ(ui.messages.size(), 2);
}

TEST_F(EntryGoodsUnique, ApostrophesAreDataNotStatement)
{
    // Spliced into a statement, this category would close its literal and add a condition true for
    // every row; taken as text it matches no goods.
    EXPECT_EQ(check(QStringLiteral("X'1;五金' OR '1'='1,a,b")), 1);
    addGoods(QStringLiteral("Q'1"), QStringLiteral("引'号"), QStringLiteral("n"), QStringLiteral("m"));
    EXPECT_EQ(check(QStringLiteral("Q'1;x,y,z")), 0);
    ui.clear();
    EXPECT_EQ(check(QStringLiteral("Q'2;引'号,n,m")), 0);
    EXPECT_EQ(ui.lastMessage(), kGoodsClash);
}

} // namespace
} // namespace kv::test

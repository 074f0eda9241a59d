// The rules of 货品信息表 as the goods window applies them, without the window.
#include "GoodsFixture.h"

#include "entry/GoodsUnique.h"
#include "masterdata/GoodsRules.h"

#include <QSqlQuery>

namespace kv::test {
namespace {

using T = FieldType;

// One row of the table below. The rows are filled by position, so the order of these members must
// stay as it is. A non-empty error selects the refusal path, and only without one do keep and
// expected come into play.
struct ConversionCase
{
    const char *label;
    FieldType type;
    bool required;
    bool allowZeroLength;
    QString text;
    QVariant expected;        // the stored value (ignored when keep or an error is expected)
    bool keep;
    QString error;            // the exact message when the save must fail
};

// Builds the field a row is converted for. Its name is fixed because the expected messages contain
// it as [字段A]; a changed name here must be changed there too. Only a text field gets a size, 20;
// the other types get 0.
FieldDef fieldOf(FieldType type, bool required, bool allowZeroLength)
{
    FieldDef f = FieldDef::of(QStringLiteral("字段A"), type, type == T::Text ? 20 : 0);
    f.required = required;
    f.allowZeroLength = allowZeroLength;
    return f;
}

// Sends each row through ConvertTypedText and checks one of three outcomes: a refusal with its
// exact message, a field left alone (keep), or a value to store. No database is handed in, so the
// rules are tested on the field definition, the text and the locale alone.
TEST(GoodsTypedValues, EachFieldTypeStoresTheTypedTextByItsRules)
{
    // An empty QVariant stands for a database Null. It is not the same as the QString() expected
    // by "text required zero length", which is a text that exists but has no characters.
    const QVariant null;
    // Numbers are read from the front: "12kg" gives 12, "abc" gives 0, and "-￥6.25" gives -6.25
    // once the sign and the currency mark are taken in. Dates are expected as text in the form
    // yyyy-MM-dd HH:mm:ss, with midnight filled in when no time was typed, so "2024/3/5" in
    // full-width characters becomes "2024-03-05 00:00:00".
    const QList<ConversionCase> cases = {
        // numbers: empty is 0, group separators allowed, the leading number otherwise
        {"currency empty", T::Currency, false, true, "", 0.0, false, {}},
        {"currency grouped", T::Currency, false, true, "1,234.5", 1234.5, false, {}},
        {"currency blanks", T::Currency, true, false, "  12.25 ", 12.25, false, {}},
        {"currency letters", T::Currency, false, true, "abc", 0.0, false, {}},
        {"currency digits then letters", T::Currency, false, true, "12kg", 12.0, false, {}},
        // an amount as the program shows one, with its currency sign
        {"currency with its sign", T::Currency, false, true, "￥1,234.50", 1234.5, false, {}},
        {"currency negative with its sign", T::Currency, false, true, "-￥6.25", -6.25, false, {}},
        {"currency sign alone", T::Currency, false, true, "￥", 0.0, false, {}},
        // full-width digits, signs and points, as an input method in its full-width mode types them
        {"currency full-width", T::Currency, false, true, "１，２３４．５", 1234.5, false, {}},
        {"double full-width negative", T::Double, false, true, "－０．２５", -0.25, false, {}},
        {"long full-width then letters", T::Long, false, true, "４２箱", qlonglong(42), false, {}},
        {"double grouped", T::Double, false, true, "2,000", 2000.0, false, {}},
        {"long leading number", T::Long, false, true, "42箱", qlonglong(42), false, {}},
        {"integer empty", T::Integer, true, false, "", qlonglong(0), false, {}},
        {"integer rounds half to even", T::Integer, false, true, "2.5", qlonglong(2), false, {}},
        // a number beyond every number type is refused, never stored as 0
        {"currency beyond every number", T::Currency, false, true, "1e400", null, false,
         QStringLiteral("数值字段溢出: [字段A]")},
        {"double beyond every number", T::Double, false, true, "-1E400kg", null, false,
         QStringLiteral("数值字段溢出: [字段A]")},
        // dates: empty is Null, or left alone when the field is required
        {"date empty optional", T::Date, false, true, "", null, false, {}},
        {"date empty required", T::Date, true, true, "", null, true, {}},
        {"date text", T::Date, false, true, "2024-03-05 08:30:00", QStringLiteral("2024-03-05 08:30:00"), false, {}},
        {"date no date", T::Date, false, true, "明天", null, false, QStringLiteral("数据类型不匹配: [字段A]")},
        // a date typed in the input method's full-width mode, with a full-width blank before the time
        {"date full-width", T::Date, false, true, "２０２４－０３－０５\u3000０８：３０：００",
         QStringLiteral("2024-03-05 08:30:00"), false, {}},
        {"date full-width slashes", T::Date, false, true, "２０２４／３／５", QStringLiteral("2024-03-05 00:00:00"), false, {}},
        // dates at the edges of months and years: a day the calendar lacks is no date, never the
        // day after it
        {"date 29 February of a leap year", T::Date, false, true, "2004-02-29", QStringLiteral("2004-02-29 00:00:00"), false, {}},
        {"date 29 February of another year", T::Date, false, true, "2003-02-29", null, false, QStringLiteral("数据类型不匹配: [字段A]")},
        {"date 29 February of 1900", T::Date, false, true, "1900/2/29", null, false, QStringLiteral("数据类型不匹配: [字段A]")},
        {"date 31 April", T::Date, false, true, "2004-04-31", null, false, QStringLiteral("数据类型不匹配: [字段A]")},
        {"date month 13", T::Date, false, true, "2004-13-01", null, false, QStringLiteral("数据类型不匹配: [字段A]")},
        {"date last second of a year", T::Date, false, true, "2004-12-31 23:59:59", QStringLiteral("2004-12-31 23:59:59"), false, {}},
        {"date midnight of a year", T::Date, false, true, "2005/1/1 0:00:00", QStringLiteral("2005-01-01 00:00:00"), false, {}},
        {"date hour 25", T::Date, false, true, "2004-12-31 25:00:00", null, false, QStringLiteral("数据类型不匹配: [字段A]")},
        {"date in Chinese words", T::Date, false, true, "2004年2月29日", QStringLiteral("2004-02-29 00:00:00"), false, {}},
        {"date in Chinese words with a time", T::Date, false, true, "2004年12月31日 23:59", QStringLiteral("2004-12-31 23:59:00"), false, {}},
        {"date in Chinese words the calendar lacks", T::Date, false, true, "2003年2月29日", null, false, QStringLiteral("数据类型不匹配: [字段A]")},
        {"date the last day a date holds", T::Date, false, true, "9999-12-31 23:59:59", QStringLiteral("9999-12-31 23:59:59"), false, {}},
        // texts: Required and AllowZeroLength decide what an empty text stores
        {"text optional empty", T::Text, false, true, "   ", null, false, {}},
        {"text required zero length", T::Text, true, true, "", QString(), false, {}},
        {"text required no zero length", T::Text, true, false, " ", null, false,
         QStringLiteral("字段[字段A]不允许为空白!")},
        {"text kept", T::Text, false, true, " A'B ", QStringLiteral("A'B"), false, {}},
        {"memo kept", T::Memo, false, false, "备注", QStringLiteral("备注"), false, {}},
        {"byte through the database", T::Byte, false, true, "7", qlonglong(7), false, {}},
    };
    // The locale is passed explicitly so that the outcome does not depend on the machine's
    // default. Here the comma groups digits and the point is the decimal sign, which is what makes
    // "1,234.5" read as 1234.5.
    const QLocale locale(QLocale::Chinese, QLocale::China);
    for (const ConversionCase &c : cases) {
        // All rows share the same assertions, so the label is what tells which row failed.
        SCOPED_TRACE(c.label);
        const FieldDef field = fieldOf(c.type, c.required, c.allowZeroLength);
        if (!c.error.isEmpty()) {
            // Caught by hand because a refusal may arrive as either of two exception types, and
            // its text has to be compared as well. Which type was thrown does not matter to the
            // test, only the message.
            try {
                ConvertTypedText(field, c.text, locale);
                // Reached only when the conversion returned normally. The failure is not fatal, so
                // the remaining rows still run.
                ADD_FAILURE() << "no error";
            } catch (const GoodsRefusal &r) {
                EXPECT_EQ(r.text, c.error);
            } catch (const DbError &e) {
                EXPECT_EQ(e.message(), c.error);
            }
            continue;
        }
        const TypedValue v = ConvertTypedText(field, c.text, locale);
        EXPECT_EQ(v.keep, c.keep);
        // A kept field is not to be written at all, so its value carries no meaning and is not
        // compared.
        if (c.keep)
            continue;
        // This must come before the type checks, as a Null has no type to choose a comparison by.
        // A QVariant holding an empty QString is not null in Qt 6 and goes on to the text branch.
        if (c.expected.isNull()) {
            EXPECT_TRUE(v.value.isNull()) << v.value.toString().toStdString();
        } else if (c.expected.typeId() == QMetaType::QString) {
            // Needed besides the comparison below: toString() of a Null is also empty, so a Null
            // stored for "text required zero length" would otherwise pass as the empty text.
            EXPECT_FALSE(v.value.isNull());
            EXPECT_EQ(v.value.toString(), c.expected.toString());
        } else {
            // Compared as doubles, so an expected qlonglong(42) matches 42 whatever numeric type
            // the conversion returned.
            EXPECT_DOUBLE_EQ(v.value.toDouble(), c.expected.toDouble());
        }
    }
}

// The ideographic full stop becomes a point with either flag value. The flag adds upper case for
// letters: "a。b" gives "A.B" with true and "a.b" with false, while Chinese characters, digits and
// the hyphen pass unchanged.
TEST(GoodsTypedValues, TypedCharactersAreRewritten)
{
    EXPECT_EQ(RewriteTypedText(QStringLiteral("a。b"), true), QStringLiteral("A.B"));
    EXPECT_EQ(RewriteTypedText(QStringLiteral("a。b"), false), QStringLiteral("a.b"));
    EXPECT_EQ(RewriteTypedText(QStringLiteral("中文1-x"), true), QStringLiteral("中文1-X"));
}

// The row that is not full comes first, not last. 11 editors in two columns are 1 + 5 × 2, hence
// six rows; in three columns they are 2 + 3 × 3, hence four rows. The expected positions are
// written as sums so that each part of the geometry can be traced.
TEST(GoodsEditorLayoutTest, ElevenEditorsFillTheLastRowsAndStartFromTheRight)
{
    // Two columns: W = 5630, CW = 2815; the first row holds one editor in the right-hand column.
    const GoodsEditorLayout two = LayoutGoodsEditors(5660, 11, 270);
    ASSERT_EQ(two.columns, 2);
    EXPECT_EQ(two.columnWidth, 2815);
    // Fatal, because the lines below index up to editors[10].
    ASSERT_EQ(two.editors.size(), 11);
    EXPECT_EQ(two.editors[0].row, 0);
    EXPECT_EQ(two.editors[0].column, 1);
    // The second column starts at 2815 and the editor 1000 further in, at 3815. Its width is the
    // column width less 1150, which is 1665, so it ends 150 before the column does.
    EXPECT_EQ(two.editors[0].left, 2815 + 1000);
    EXPECT_EQ(two.editors[0].width, 2815 - 1150);
    EXPECT_EQ(two.editors[1].row, 1);
    EXPECT_EQ(two.editors[1].column, 0);
    // After the single editor of row 0, editor i stands in row 1 + (i - 1) / 2 and column (i - 1)
    // % 2. For i = 10 that is row 5, column 1.
    EXPECT_EQ(two.editors[10].row, 5);
    EXPECT_EQ(two.editors[10].column, 1);
    EXPECT_EQ(two.editors[10].top, 5 * 360 + 240);
    // The top of the last row, 2040, plus the editor height 270 passed in and a margin of 150
    // gives 2460.
    EXPECT_EQ(two.frameHeight, 5 * 360 + 240 + 270 + 150);
    // The label is placed from its right edge: with 810 as its width it runs from 2955 to 3765,
    // ending 50 before the editor at 3815 whatever the length of the caption.
    EXPECT_EQ(GoodsLabelLeft(two.editors[0], two.columnWidth, 810), 2815 + 950 - 810);

    // Three columns: the first row holds two editors in the two right-hand columns.
    const GoodsEditorLayout three = LayoutGoodsEditors(8430, 11, 270);
    ASSERT_EQ(three.columns, 3);
    // 30 is taken off the width before dividing: (8430 - 30) / 3 = 2800, just as (5660 - 30) / 2 =
    // 2815 above.
    EXPECT_EQ(three.columnWidth, 2800);
    EXPECT_EQ(three.editors[0].column, 1);
    EXPECT_EQ(three.editors[1].column, 2);
    EXPECT_EQ(three.editors[1].row, 0);
    EXPECT_EQ(three.editors[2].column, 0);
    EXPECT_EQ(three.editors[2].row, 1);
    // With two editors in row 0, editor 10 is number 8 of the full rows counted from 0: row 1 + 8
    // / 3 = 3 and column 8 % 3 = 2.
    EXPECT_EQ(three.editors[10].row, 3);
    EXPECT_EQ(three.editors[10].column, 2);
}

// Gives the database tests below their own suite name while db, ui, addGoods and goodsValue come
// from the shared fixture.
class GoodsRulesTest : public GoodsFixture
{
};

// CheckGoodsUnique returns 1 when the keys are free and 0 after showing a message when they clash.
// Two keys are checked: the code alone, and category, name and model together.
TEST_F(GoodsRulesTest, UniquenessOfCodeAndOfCategoryNameAndModel)
{
    // Stored with a lower-case code and a Null model on purpose: the cases rely on both to show
    // that case is ignored and that an empty model equals a missing one.
    const qint64 a = addGoods(QStringLiteral("abc-1"), QStringLiteral("五金"), QStringLiteral("螺丝"), QVariant());
    addGoods(QStringLiteral("B2"), QStringLiteral("五金"), QStringLiteral("螺母"), QStringLiteral("M8"));
    struct Case
    {
        // The flag existing together with id says which stored row is being edited and so must not
        // count as a clash with itself.
        const char *label;
        QString keys;
        bool existing;
        qint64 id;
        int expected;
        QString message;
    };
    // The bracketed part names the key that clashed, which lets a case prove which of the two
    // rules refused it.
    const QString codeClash = QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[货品编码]");
    const QString tripleClash = QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[类别,名称,型号]");
    // Each case is built to hit one rule. The first uses the free name 垫片, so only the code can
    // clash. "The row itself as another id" repeats all keys of row a under id a + 100, so both
    // keys clash and the code is the one reported.
    const QList<Case> cases = {
        {"code in another case", GoodsKeyText("ABC-1", "五金", "垫片", ""), false, 0, 0, codeClash},
        {"empty model against a Null one", GoodsKeyText("C3", "五金", "螺丝", ""), false, 0, 0, tripleClash},
        {"another model is free", GoodsKeyText("C3", "五金", "螺丝", "M6"), false, 0, 1, {}},
        {"the row itself on save", GoodsKeyText("abc-1", "五金", "螺丝", ""), true, a, 1, {}},
        {"the row itself as another id", GoodsKeyText("abc-1", "五金", "螺丝", ""), true, a + 100, 0, codeClash},
        {"an apostrophe is a character", GoodsKeyText("O'1", "五金'", "螺丝", ""), false, 0, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the message of the previous case; the cases that are free expect an empty one.
        ui.clear();
        EXPECT_EQ(CheckGoodsUnique(*db, ui, c.keys, c.existing, long(c.id), false), c.expected);
        EXPECT_EQ(ui.lastMessage(), c.message);
    }
}

TEST_F(GoodsRulesTest, DeletionIsRefusedByTheFirstReferringTableInOrder)
{
    const qint64 id = addGoods(QStringLiteral("G1"), QStringLiteral("类"), QStringLiteral("名"), QStringLiteral("型"));
    // The kit is needed as the owner of the component row inserted below.
    const qint64 kit = addGoods(QStringLiteral("K1"), QStringLiteral("类"), QStringLiteral("套"), QStringLiteral("型"), true);
    EXPECT_EQ(GoodsReferencingTable(*db, id), QString());
    // Each step adds a reference from a table earlier in the order; the earliest one is named.
    const QList<QPair<QString, QString>> steps = {
        {QStringLiteral("INSERT INTO 盘库记录表 (Date_ID, Goods_ID) VALUES (1, ?)"), QStringLiteral("盘库记录表")},
        {QStringLiteral("INSERT INTO 计划项目表 (ID, GID) VALUES (1, ?)"), QStringLiteral("计划项目表")},
        {QStringLiteral("INSERT INTO 套件配置表 (CID, GID) VALUES (%1, ?)").arg(kit), QStringLiteral("套件配置表")},
        {QStringLiteral("INSERT INTO 库存序列表 (ID, 数量) VALUES (?, 1)"), QStringLiteral("库存序列表")},
        {QStringLiteral("INSERT INTO 当前库存表 (ID, 货位, 数量) VALUES (?, 'A', 1)"), QStringLiteral("当前库存表")},
        {QStringLiteral("INSERT INTO 处理记录表 (ID, 数量) VALUES (?, 1)"), QStringLiteral("处理记录表")},
        {QStringLiteral("INSERT INTO 调拨记录表 (ID, 数量) VALUES (?, 1)"), QStringLiteral("调拨记录表")},
        {QStringLiteral("INSERT INTO 出库记录表 (ID, 数量) VALUES (?, 1)"), QStringLiteral("出库记录表")},
        {QStringLiteral("INSERT INTO 入库记录表 (ID, 数量) VALUES (?, 1)"), QStringLiteral("入库记录表")},
    };
    for (const auto &[sql, table] : steps) {
        db->exec(sql, {id});
        EXPECT_EQ(GoodsReferencingTable(*db, id), table);
    }
}

TEST_F(GoodsRulesTest, AFailedReferenceLookupIsRaisedNotTakenAsNoReference)
{
    const qint64 id = addGoods(QStringLiteral("G1"), QStringLiteral("类"), QStringLiteral("名"), QStringLiteral("型"));
    // The goods has no references, so no earlier table can end the search before it needs the one
    // that is now gone. Taking this failure for "no reference" would let goods still in stock be
    // deleted.
    db->exec(QStringLiteral("ALTER TABLE 当前库存表 RENAME TO 当前库存表旧"));
    EXPECT_THROW(GoodsReferencingTable(*db, id), DbError);
}

TEST_F(GoodsRulesTest, DeletingAKitTakesItsOwnComponentsWithIt)
{
    const qint64 part = addGoods(QStringLiteral("P1"), QStringLiteral("类"), QStringLiteral("件"), QStringLiteral("型"));
    const qint64 kit = addGoods(QStringLiteral("K1"), QStringLiteral("类"), QStringLiteral("套"), QStringLiteral("型"), true);
    // A second kit with the same part shows that components are removed by their kit (CID) and not
    // by the goods they consist of (GID).
    const qint64 other = addGoods(QStringLiteral("K2"), QStringLiteral("类"), QStringLiteral("套2"), QStringLiteral("型"), true);
    db->exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty) VALUES (?, ?, 2)"), {kit, part});
    db->exec(QStringLiteral("INSERT INTO 套件配置表 (CID, GID, Qty) VALUES (?, ?, 3)"), {other, part});
    DeleteGoods(*db, kit);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 套件配置表 WHERE CID = ?"), {kit}).toInt(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 套件配置表 WHERE CID = ?"), {other}).toInt(), 1);
    // A stored row has an ID, so a Null here means that the row itself is gone.
    EXPECT_TRUE(goodsValue(kit, QStringLiteral("ID")).isNull());
}

// DeleteGoods has to look for references again itself: the answer its caller got earlier may be
// out of date by the time the user has confirmed.
TEST_F(GoodsRulesTest, ADeletionRefusesAReferenceThatAppearedAfterTheCheck)
{
    const qint64 id = addGoods(QStringLiteral("G1"), QStringLiteral("类"), QStringLiteral("名"), QStringLiteral("型"));
    // Fatal, since the test means nothing unless the first check really found no reference.
    ASSERT_EQ(GoodsReferencingTable(*db, id), QString());
    // Another workstation posts a stock-in while the question is open.
    db->exec(QStringLiteral("INSERT INTO 入库记录表 (ID, 数量) VALUES (?, 1)"), {id});
    try {
        DeleteGoods(*db, id);
        ADD_FAILURE() << "deleted";
    } catch (const GoodsRefusal &r) {
        EXPECT_EQ(r.text, QStringLiteral("不能删除指定货品信息.原因是下列数据表尚与之关联:\r\n[入库记录表]"));
    }
    // The refusal must leave the goods row in place and no transaction open; an open one would
    // take in whatever this connection does next.
    EXPECT_EQ(goodsValue(id, QStringLiteral("ID")).toLongLong(), id);
    EXPECT_FALSE(db->inTransaction());
}

// InsertGoods pairs fields and texts by index, so the two lists must keep the same length and
// order. It returns the id of the new row, through which the stored values are read back.
TEST_F(GoodsRulesTest, InsertConvertsEveryEditorAndMarksAKit)
{
    const QStringList fields = {QStringLiteral("货品编码"), QStringLiteral("类别"), QStringLiteral("名称"),
                                QStringLiteral("型号"), QStringLiteral("单位"), QStringLiteral("内部单价"),
                                QStringLiteral("警戒库存"), QStringLiteral("增值税率"), QStringLiteral("默认货位")};
    const QStringList texts = {QStringLiteral("N1"), QStringLiteral("类'A"), QStringLiteral("名"), QString(),
                               QStringLiteral("箱"), QStringLiteral("1,234.5"), QString(), QStringLiteral("17%"),
                               QString()};
    // The flag true marks the goods as a kit, seen below as Complex = 1. The locale is the one in
    // which "1,234.5" means 1234.5.
    const qint64 id = InsertGoods(*db, fields, texts, true, QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(goodsValue(id, QStringLiteral("类别")).toString(), QStringLiteral("类'A"));
    // Empty texts end differently by type: 型号 and 默认货位 become Null, while the number 警戒库存 becomes
    // 0.
    EXPECT_TRUE(goodsValue(id, QStringLiteral("型号")).isNull());
    EXPECT_DOUBLE_EQ(goodsValue(id, QStringLiteral("内部单价")).toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(goodsValue(id, QStringLiteral("警戒库存")).toDouble(), 0.0);
    // The leading number is taken and the percent sign dropped, so "17%" is stored as 17 and not
    // as 0.17.
    EXPECT_EQ(goodsValue(id, QStringLiteral("增值税率")).toInt(), 17);
    EXPECT_TRUE(goodsValue(id, QStringLiteral("默认货位")).isNull());
    EXPECT_EQ(goodsValue(id, QStringLiteral("Complex")).toInt(), 1);
}

TEST_F(GoodsRulesTest, ReplaceIsRolledBackWholeOnTheSecondClash)
{
    // Two rows share 类别 and 名称: giving both the same 型号 clashes at the second of them.
    const qint64 a = addGoods(QStringLiteral("A1"), QStringLiteral("类"), QStringLiteral("名"), QStringLiteral("1"));
    const qint64 b = addGoods(QStringLiteral("A2"), QStringLiteral("类"), QStringLiteral("名"), QStringLiteral("2"));
    // The node of category 类 among the ordinary goods; the flag false leaves the kits out.
    const GoodsNode node{false, {QStringLiteral("类")}};
    const SqlCondition c = GoodsNodeCondition(node);
    const QString sql = GoodsListSql(GoodsListFields(*db, ui), c);
    try {
        // The first row becomes 类, 名, X without trouble. The second would then have the same three
        // values, so the clash is found there and the refusal names the id of b.
        ReplaceGoodsColumn(*db, ui, sql, c.params, QStringLiteral("型号"), QStringLiteral("X"));
        ADD_FAILURE() << "no clash";
    } catch (const GoodsRefusal &r) {
        EXPECT_EQ(r.text, QStringLiteral("替代中发现排他性错误.\r\nID=%1").arg(b));
    }
    // The clash reaches the user interface as a message in addition to the exception, which only
    // tells the row.
    EXPECT_EQ(ui.lastMessage(), QStringLiteral("指定的货品信息与已有信息存在排它性冲突.\r\n[类别,名称,型号]"));
    // The first row had already been changed when the second failed; its old model shows that the
    // whole replacement was undone, not just the failing row.
    EXPECT_EQ(goodsValue(a, QStringLiteral("型号")).toString(), QStringLiteral("1"));
    EXPECT_EQ(goodsValue(b, QStringLiteral("型号")).toString(), QStringLiteral("2"));
    EXPECT_FALSE(db->inTransaction());

    // 单位 goes into every row of the list and into no other row.
    const qint64 other = addGoods(QStringLiteral("Z9"), QStringLiteral("别类"), QStringLiteral("名"), QStringLiteral("1"));
    // The same statement and parameters are used again. Nothing need be unique in 单位, so one value
    // may go into both rows.
    ReplaceGoodsColumn(*db, ui, sql, c.params, QStringLiteral("单位"), QStringLiteral("盒"));
    EXPECT_EQ(goodsValue(a, QStringLiteral("单位")).toString(), QStringLiteral("盒"));
    EXPECT_EQ(goodsValue(b, QStringLiteral("单位")).toString(), QStringLiteral("盒"));
    // This row lies in another category, outside the node's condition, and keeps the unit it was
    // added with.
    EXPECT_EQ(goodsValue(other, QStringLiteral("单位")).toString(), QStringLiteral("个"));

    // Letters in a number column fail with the conversion error and change nothing.
    EXPECT_THROW(ReplaceGoodsColumn(*db, ui, sql, c.params, QStringLiteral("内部单价"), QStringLiteral("abc")),
                 DbError);
    // The price was 0 before the attempt. Note the difference from ConvertTypedText, which reads
    // "abc" in a currency field as 0 where the replacement raises an error.
    EXPECT_DOUBLE_EQ(goodsValue(a, QStringLiteral("内部单价")).toDouble(), 0.0);
}

// The apostrophe is also the SQL string delimiter, so it has to get through every query a node
// takes part in: the child texts, the condition and the list. The caption shows it as typed, not
// doubled.
TEST_F(GoodsRulesTest, ANodeTextHoldingAnApostropheSelectsExactlyItsRows)
{
    addGoods(QStringLiteral("Q1"), QStringLiteral("O'Neil"), QStringLiteral("甲"), QStringLiteral("1"));
    addGoods(QStringLiteral("Q2"), QStringLiteral("O'Neil"), QStringLiteral("乙"), QStringLiteral("1"));
    // Q3 would show up if the category were not applied, and the kit K1, which has the same
    // category, if kits were not kept apart from ordinary goods.
    addGoods(QStringLiteral("Q3"), QStringLiteral("Other"), QStringLiteral("丙"), QStringLiteral("1"));
    addGoods(QStringLiteral("K1"), QStringLiteral("O'Neil"), QStringLiteral("套"), QStringLiteral("1"), true);

    // Below the root the children are the categories, each once: O'Neil appears a single time
    // although two ordinary goods have it.
    EXPECT_EQ(GoodsChildTexts(*db, GoodsNode{false, {}}), (QStringList{QStringLiteral("O'Neil"), QStringLiteral("Other")}));
    const GoodsNode node{false, {QStringLiteral("O'Neil")}};
    // One level down the children are the names within the category. 套 is missing because it
    // belongs to a kit.
    EXPECT_EQ(GoodsChildTexts(*db, node), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_EQ(GoodsNodeCaption(node), QStringLiteral("[全部货品]-[O'Neil]"));
    const SqlCondition c = GoodsNodeCondition(node);
    // The condition's values travel separately from its text, so the list statement must be run
    // with the parameters of the same condition.
    QSqlQuery q = db->exec(GoodsListSql(GoodsListFields(*db, ui), c), c.params);
    QStringList codes;
    while (q.next())
        codes << q.value(QStringLiteral("货品编码")).toString();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("Q1"), QStringLiteral("Q2")}));
    // The flag true switches to the tree of kits, where K1 alone supplies the category.
    EXPECT_EQ(GoodsChildTexts(*db, GoodsNode{true, {}}), QStringList{QStringLiteral("O'Neil")});
}

} // namespace
} // namespace kv::test

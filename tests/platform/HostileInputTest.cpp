// Input as a hostile or careless user writes it: nesting deep enough to exhaust the stack, amounts
// beyond their range, characters SQLite cannot be handed. Each is refused with the program's own
// condition and message; nothing crashes and nothing wraps round.
#include "DatabaseTestSupport.h"
#include "platform/Currency.h"
#include "platform/DecimalText.h"
#include "platform/Recordset.h"
#include "platform/SqlDialect.h"
#include "platform/TextUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

using namespace kv;
using namespace kv::test;

namespace {

// The condition adapting a criterion raises (0 for none) and its message.
std::pair<int, QString> criterionError(const QString &criterion)
{
    try {
        // The adapted text is dropped, as only the refusal matters here. An exception of another
        // type is not caught and fails the calling test.
        adaptLegacyCriterion(criterion);
    } catch (const DbError &e) {
        return {e.number(), e.message()};
    }
    return {0, QString()};
}

// Depth 2 with "IIf(1=1,", "1" and ",0)" gives IIf(1=1,IIf(1=1,1,0),0). The closing part must hold
// whatever completes one opening part, or the text fails for its syntax and not for its depth.
QString nested(const QString &open, const QString &inner, const QString &close, int depth)
{
    return open.repeated(depth) + inner + close.repeated(depth);
}

// Accepted means only that the adapter raises nothing; the criterion is not run, so SQLite's own
// limits play no part.
struct NestingCase
{
    const char *name;
    QString criterion;
    bool accepted;
};

// The depths lie well to either side of the adapter's limit and do not pin its exact value.
TEST(PlatformHostileInput, DeepNestingIsRefusedWithSyntaxErrorNotACrash)
{
    // Not and the sign need no closing part, yet each one takes the rest of the text as its
    // operand, so a plain row of them nests as deep as it is long.
    const NestingCase cases[] = {
        {"parentheses, ordinary depth", nested(QStringLiteral("("), QStringLiteral("1=1"), QStringLiteral(")"), 50), true},
        {"parentheses, as the crash found them", nested(QStringLiteral("("), QStringLiteral("1"), QStringLiteral(")"), 1944), false},
        {"IIf, ordinary depth", nested(QStringLiteral("IIf(1=1,"), QStringLiteral("1"), QStringLiteral(",0)"), 40), true},
        {"IIf, as the crash found them", nested(QStringLiteral("IIf(1=1,"), QStringLiteral("1"), QStringLiteral(",0)"), 1944), false},
        {"Not, a few", QStringLiteral("Not ").repeated(20) + QStringLiteral("1=1"), true},
        {"Not, as the crash found them", QStringLiteral("Not ").repeated(65468) + QStringLiteral("1=1"), false},
        {"signs", QStringLiteral("- ").repeated(100000) + QStringLiteral("1=1"), false},
        {"sub-selects", nested(QStringLiteral("ID IN (SELECT ID FROM T WHERE "), QStringLiteral("1=1"), QStringLiteral(")"), 500), false},
        {"a million parentheses", nested(QStringLiteral("("), QStringLiteral("1"), QStringLiteral(")"), 1000000), false},
    };
    for (const NestingCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [number, message] = criterionError(c.criterion);
        if (c.accepted) {
            EXPECT_EQ(number, 0) << message.toStdString();
        } else {
            EXPECT_EQ(number, DbErr::SyntaxError);
            // The number alone would also fit a criterion refused for some other fault in its
            // syntax; the wording shows that the depth was the reason.
            EXPECT_TRUE(message.contains(QStringLiteral("嵌套太深"))) << message.toStdString();
        }
    }
}

// Gives each test a table of three goods whose ID and price run 1, 2, 3. The tests below count on
// these IDs and on the next one being 4.
class PlatformHostileDatabase : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        // The base set-up must come first, since the table is created through its connection.
        DatabaseFixture::SetUp();
        db->createTable(QStringLiteral("货品信息表"), {FieldDef::longAuto(QStringLiteral("ID")),
                                                  FieldDef::text(QStringLiteral("名称"), 50),
                                                  FieldDef::of(QStringLiteral("单价"), FieldType::Currency)});
        // ID is left out so that the database numbers the rows itself.
        for (int i = 1; i <= 3; ++i)
            db->execAffected(QStringLiteral("INSERT INTO 货品信息表(名称, 单价) VALUES(?, ?)"),
                             {QStringLiteral("货品%1").arg(i), i});
    }
};

TEST_F(PlatformHostileDatabase, DeepCriteriaInFindsRunOrFailCleanly)
{
    Recordset rs(*db, QStringLiteral("SELECT * FROM 货品信息表 ORDER BY ID"));
    // ID + 1 = 3 holds for the second row alone, so a find that merely stopped at the first row
    // would show.
    const QString deep = nested(QStringLiteral("("), QStringLiteral("ID + 1 = 3"), QStringLiteral(")"), 40);
    EXPECT_TRUE(rs.findFirst(deep));
    EXPECT_EQ(rs.value(QStringLiteral("ID")).toInt(), 2);
    // ID > 0 is true for every row, so all ten levels pass the inner test through and the result
    // is that of ID=3.
    const QString iifs = nested(QStringLiteral("IIf(ID>0,"), QStringLiteral("ID=3"), QStringLiteral(",False)"), 10);
    EXPECT_TRUE(rs.findFirst(iifs));
    EXPECT_EQ(rs.value(QStringLiteral("ID")).toInt(), 3);

    // Deeper than SQLite's own parser takes, deeper than the adapter takes, as the crash found it:
    // each a syntax error that says so.
    for (const QString &criterion :
         {nested(QStringLiteral("("), QStringLiteral("ID=1"), QStringLiteral(")"), 99),
          nested(QStringLiteral("IIf(ID>0,"), QStringLiteral("ID=3"), QStringLiteral(",False)"), 30),
          QStringLiteral("Not ").repeated(80) + QStringLiteral("ID=1"),
          nested(QStringLiteral("("), QStringLiteral("1"), QStringLiteral(")"), 1944)}) {
        try {
            rs.findFirst(criterion);
            // Records the failure without leaving the test, so the criteria after it are still
            // tried. The text is cut to 40 characters because some of these run to thousands.
            ADD_FAILURE() << "ran: " << criterion.left(40).toStdString();
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), DbErr::SyntaxError) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("嵌套太深"))) << e.message().toStdString();
        }
    }
}

// Additions group from the left, so 1500 of them make a tree about 1500 levels high, past SQLite's
// default limit of 1000, though the text holds not one parenthesis.
TEST_F(PlatformHostileDatabase, SqliteOwnDepthLimitIsASyntaxErrorWithAClearMessage)
{
    // A flat chain is no nesting for the adapter but a deep tree for SQLite.
    const QString chain = QStringLiteral("SELECT 1") + QStringLiteral(" + 1").repeated(1500) + QStringLiteral(" FROM 货品信息表");
    try {
        db->execLegacy(chain);
        FAIL() << "a chain beyond SQLite's depth ran";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), DbErr::SyntaxError);
        // Checks that the message opens with the program's own wording and not with SQLite's
        // English text.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("表达式"))) << e.message().toStdString();
    }
}

TEST_F(PlatformHostileDatabase, NulAndLoneSurrogatesGetTheProgramsOwnMessage)
{
    Recordset rs(*db, QStringLiteral("SELECT * FROM 货品信息表 ORDER BY ID"));
    // The NUL is joined in as a QChar because a QString can hold one in its middle. It stands
    // inside the quoted pattern, where a user's pasted text would bring it.
    const QString withNul = QStringLiteral("名称 Like '*货") + QChar(0) + QStringLiteral("品*'");
    try {
        rs.findFirst(withNul);
        FAIL() << "a NUL in a find text was accepted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), DbErr::SyntaxError);
        EXPECT_TRUE(e.message().contains(QStringLiteral("空字符"))) << e.message().toStdString();
        // "unrecognized" is from SQLite's own complaint about a token it cannot read; finding it
        // here would mean the text had reached SQLite's parser.
        EXPECT_FALSE(e.message().contains(QStringLiteral("unrecognized"))) << e.message().toStdString();
    }

    // 0xD800 is the first half of a pair with no second half after it, so it has no valid UTF-8
    // form.
    const QString lone = QStringLiteral("货品") + QChar(0xD800);
    const QString pair = QStringLiteral("货品") + QString::fromUcs4(U"\U0001F600");
    try {
        db->execAffected(QStringLiteral("INSERT INTO 货品信息表(名称) VALUES(?)"), {lone});
        FAIL() << "a lone surrogate was stored";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("代理项"))) << e.message().toStdString();
    }
    // Still the three rows of the set-up: the refused insert left nothing behind.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 货品信息表")).toInt(), 3);
    // The same character written into the criterion itself, not bound as a value, must give a
    // syntax error.
    EXPECT_EQ(errorOf([&] { rs.findFirst(QStringLiteral("名称='") + lone + QStringLiteral("'")); }), DbErr::SyntaxError);
    // A whole pair is an ordinary character.
    db->execAffected(QStringLiteral("INSERT INTO 货品信息表(名称) VALUES(?)"), {pair});
    // ID 4 shows that the refused insert used up no number, and the comparison that both halves of
    // the pair came back.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 名称 FROM 货品信息表 WHERE ID=4")).toString(), pair);
}

// --- amounts beyond their range ---

const Currency kMax = Currency::fromUnits(std::numeric_limits<std::int64_t>::max());
// A unit is a ten-thousandth, so the amounts end at 922337203685477.5807 above and one unit
// further from zero below.
const Currency kMin = Currency::fromUnits(std::numeric_limits<std::int64_t>::min());

TEST(PlatformHostileCurrency, EveryOperationChecksItsRange)
{
    const Currency one = Currency::fromUnits(1);
    // Is 9,000,000,000,000,000,000 units, just under the 64-bit limit of about 9.22 times 10 to
    // the 18th: valid alone, while any doubling overflows.
    const Currency nine = Currency::fromInt(900000000000000);
    // Each operation is wrapped in a function so that it runs inside the check and not while the
    // table is built. The smallest amount has no positive counterpart, so negating it overflows. 1
    // << 62 fits 64 bits as a whole number but not once scaled to units, and rounding the largest
    // amount to a whole would need ...478, beyond the range.
    const std::pair<const char *, std::function<void()>> overflows[] = {
        {"a + b", [&] { (void)(nine + nine); }},
        {"max + 1 unit", [&] { (void)(kMax + one); }},
        {"min - 1 unit", [&] { (void)(kMin - one); }},
        {"-min", [&] { (void)(-kMin); }},
        {"+=", [&] { Currency c = nine; c += nine; }},
        {"-=", [&] { Currency c = -nine; c -= nine; }},
        {"* whole number", [&] { (void)(nine * std::int64_t(2)); }},
        {"* amount", [&] { (void)(nine * Currency::fromInt(2)); }},
        {"/ amount", [&] { (void)(nine / Currency::fromDouble(0.5)); }},
        {"fromInt", [&] { (void)Currency::fromInt(std::int64_t(1) << 62); }},
        {"fromDoubleInRange", [&] { (void)Currency::fromDoubleInRange(1e300); }},
        {"fromDoubleInRange NaN", [&] { (void)Currency::fromDoubleInRange(std::nan("")); }},
        {"rounded at the edge", [&] { (void)kMax.rounded(0); }},
        {"leading number", [&] { (void)Currency::fromLeadingNumber(u"1e309"); }},
        {"leading number beyond amounts", [&] { (void)Currency::fromLeadingNumber(u"1e20"); }},
    };
    for (const auto &[name, operation] : overflows)
        EXPECT_THROW(operation(), std::overflow_error) << name;

    // At the very edge everything still fits.
    EXPECT_EQ((kMax - one) + one, kMax);
    // The brackets keep the step in between within range; adding or subtracting in the other order
    // would pass the edge and throw.
    EXPECT_EQ((kMin + one) - one, kMin);
    EXPECT_EQ(-kMax, kMin + one);
    EXPECT_EQ(Currency::fromDoubleInRange(12.5), Currency::fromUnits(125000));
    // One unit above the largest amount. Parsing reports this with an empty result, unlike the
    // operations above, which throw.
    EXPECT_FALSE(Currency::parse(u"922337203685477.5808").has_value());
}

TEST(PlatformHostileCurrency, LeadingNumberReportsTheOverflow)
{
    // Zero is returned both for an overflow and for a text without a number, so the flag is the
    // only way to tell them apart.
    bool overflow = false;
    EXPECT_EQ(leadingNumber(QStringLiteral("1e309"), &overflow), 0.0);
    EXPECT_TRUE(overflow);
    // Hexadecimal 100000000 is 2 to the 32nd, the first value that needs more than 32 bits.
    EXPECT_EQ(leadingNumber(QStringLiteral("&H100000000"), &overflow), 0.0);
    EXPECT_TRUE(overflow);
    // The flag is still set from the call before, so this also checks that a good reading clears
    // it.
    EXPECT_EQ(leadingNumber(QStringLiteral("12.5kg"), &overflow), 12.5);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(leadingNumber(QStringLiteral("abc"), &overflow), 0.0);
    EXPECT_FALSE(overflow);
}

TEST_F(PlatformHostileDatabase, ValOfAnOverflowingTextIsAnErrorInSql)
{
    // 1e309 is beyond the largest double, about 1.8e308. Only the presence of an error is checked,
    // not its number.
    EXPECT_NE(errorOf([&] { db->scalar(QStringLiteral("SELECT Val('1e309')")); }), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Val('12.5kg')")).toDouble(), 12.5);
}

TEST(PlatformHostileCurrency, AmountsAndTheFormatterReadNumberTextsAlike)
{
    // One reader for both: what one takes as a number, the other does too.
    const char16_t *const texts[] = {u"1,234.5", u" -0.00015 ", u"1e3", u"1.5E-2", u"12abc", u"1,,2", u"1.2.3",
                                     u"", u"-", u".5", u"5.", u"1e", u"1e+", u"+4", u"0001.2300"};
    for (const char16_t *text : texts) {
        const QStringView view(text);
        const bool amount = Currency::parse(view).has_value();
        // Separators and the currency sign are switched on here to match what the amount parser
        // takes; with other options the two would differ on 1,234.5.
        const bool decimal = readDecimalText(view, {.separators = true, .currencySign = true}).has_value();
        // Compares only whether each reader takes the text, so a new text can join the table
        // without stating which answer is right.
        EXPECT_EQ(amount, decimal) << QString::fromUtf16(text).toStdString();
    }
    const auto d = readDecimalText(u"0001.2300");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->digits, "12300");
    // The point is the count of digits before the decimal point: 12300 with point 1 reads 1.2300.
    // Leading zeros are dropped, trailing ones kept.
    EXPECT_EQ(d->point, 1);
    EXPECT_FALSE(readDecimalText(u"1,234", {.separators = false}).has_value());
    // The minus may also stand after the currency sign.
    EXPECT_TRUE(readDecimalText(u"￥-3.00", {.separators = true, .currencySign = true})->negative);
}

} // namespace

// The old dialect's functions and operators, each case one expression written as a user would write it,
// adapted and evaluated by SQLite with our functions registered.
#include "platform/SqlDialect.h"

#include "../support/LocalTimeZone.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDate>
#include <QRegularExpression>
#include <QString>

namespace {

// One SQLite connection prepared as the dialect needs it. Both methods adapt the expression, wrap
// it in a SELECT without a table, which gives one row, and read column 0 of that row.
class LegacyEval
{
public:
    LegacyEval()
    {
        // An in-memory database belongs to its connection alone and is gone when that closes, so
        // no test sees anything left by another.
        sqlite3_open(":memory:", &m_db);
        // SQLite keeps collations and functions per connection, so both registrations are needed
        // for each new LegacyEval, before the first statement is prepared. A call to a function
        // that is not registered fails at prepare.
        kv::registerTextCollation(m_db);
        kv::registerLegacyFunctions(m_db);
    }
    ~LegacyEval() { sqlite3_close(m_db); }

    // The value of one old-dialect expression: "<null>", the number, the text, or "error: " and
    // SQLite's message.
    QString eval(const QString &expression)
    {
        const QByteArray sql = (QStringLiteral("SELECT ") + kv::adaptLegacyCriterion(expression)).toUtf8();
        sqlite3_stmt *stmt = nullptr;
        // Text that does not compile gets a prefix of its own. The error cases look for "error: ",
        // so an expression SQLite cannot parse does not pass there as a value refused while
        // running. A failed prepare leaves stmt null, so there is nothing to finalize on this
        // path.
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return QStringLiteral("prepare failed: ") + QString::fromUtf8(sqlite3_errmsg(m_db));
        QString out;
        // The functions do their work in this step. A value one of them refuses makes the step
        // return an error instead of SQLITE_ROW, which leads to the "error: " branch.
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            // The type is asked before the value is read, because the sqlite3_column functions may
            // convert the value and its type is not defined after that.
            switch (sqlite3_column_type(stmt, 0)) {
            case SQLITE_NULL:
                out = QStringLiteral("<null>");
                break;
            case SQLITE_INTEGER:
                out = QString::number(sqlite3_column_int64(stmt, 0));
                break;
            case SQLITE_FLOAT:
                // Fifteen significant digits hide the noise of binary fractions, and the 'g' form
                // drops trailing zeros. A float 4.0 therefore reads "4", just like an integer;
                // columnType is there to tell the two apart.
                out = QString::number(sqlite3_column_double(stmt, 0), 'g', 15);
                break;
            default:
                // The text belongs to the statement and is gone after finalize, so it is copied
                // into the QString here.
                out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            }
        } else {
            // The message is that of the connection's latest failed call, so it is taken before
            // the statement is finalized or another one runs.
            out = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(m_db));
        }
        sqlite3_finalize(stmt);
        return out;
    }

    // The storage class of the result, which eval loses when it turns the value into text: 7 / 7
    // reads "1" there whether it is an integer or a float.
    int columnType(const QString &expression)
    {
        const QByteArray sql = (QStringLiteral("SELECT ") + kv::adaptLegacyCriterion(expression)).toUtf8();
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr);
        sqlite3_step(stmt);
        const int type = sqlite3_column_type(stmt, 0);
        sqlite3_finalize(stmt);
        return type;
    }

private:
    sqlite3 *m_db = nullptr;
};

// An expression and the exact text eval must give for it. Both are UTF-8, so that Chinese text can
// be written as it is.
struct FunctionCase
{
    const char *expression;
    const char *expected;
};

const FunctionCase kCases[] = {
    // IIf, Nz, Val
    {"IIf(1 > 2, \"a\", \"b\")", "b"},
    {"IIf(Null, 1, 2)", "2"},
    {"IIf(-1, 'yes', 'no')", "yes"},
    {"IIf(' true ', 'yes', 'no')", "yes"},
    {"IIf('FALSE', 'yes', 'no')", "no"},
    {"IIf('是', 'yes', 'no')", "yes"},
    {"IIf(' 否 ', 'yes', 'no')", "no"},
    {"Nz(Null, 5)", "5"},
    {"Nz(Null)", ""},
    {"Nz(3, 5)", "3"},
    {"Val(\"12.5kg\")", "12.5"},
    {"Val(\" 1 2 3\")", "123"},
    {"Val(\"abc\")", "0"},
    {"Val(Null)", "<null>"},
    // conversions: half to even, ranges
    {"CLng(2.5)", "2"},
    {"CLng(3.5)", "4"},
    {"CLng(-2.5)", "-2"},
    {"CLng(\" 12 \")", "12"},
    {"CLng(Null)", "<null>"},
    {"CInt(32767.4)", "32767"},
    {"CCur(1.23456)", "1.2346"},
    {"CCur(0.00005)", "0"},
    {"CCur(0.00015)", "0.0002"},
    {"CCur(\"1,234.5\")", "1234.5"},
    {"CDbl(\"1.5\")", "1.5"},
    {"CStr(12.0)", "12"},
    {"CStr(0.5)", "0.5"},
    {"CDate(\"2024/1/31\")", "2024-01-31 00:00:00"},
    // a stored date is the old Date type: as a number it is the date serial
    {"CLng(\"2024-01-31 00:00:00\")", "45322"},
    {"CDbl(\"2024-01-31 12:00:00\")", "45322.5"},
    {"CDate(45322.25)", "2024-01-31 06:00:00"},
    // text, counted in characters
    {"Left(\"货品编码\", 2)", "货品"},
    {"Left$(\"abc\", 0)", ""},
    {"Right(\"abc\", 5)", "abc"},
    {"Right(\"货品编码\", 2)", "编码"},
    {"Mid(\"abcdef\", 2, 3)", "bcd"},
    {"Mid(\"货品编码\", 3)", "编码"},
    {"Mid(\"abc\", 5)", ""},
    {"Len(\"货品\")", "2"},
    {"Len(123)", "3"},
    {"Len(\"\")", "0"},
    {"Len(Null)", "<null>"},
    {"Trim(\"  a b  \")", "a b"},
    {"LTrim(\"  a \")", "a "},
    {"RTrim(\"  a \")", "  a"},
    {"UCase(\"abc货\")", "ABC货"},
    {"LCase(\"ABC\")", "abc"},
    {"InStr(\"abcABC\", \"C\")", "3"},
    {"InStr(4, \"abcABC\", \"c\")", "6"},
    {"InStr(1, \"abcABC\", \"C\", 0)", "6"},
    {"InStr(\"abc\", \"\")", "1"},
    {"InStr(\"abc\", \"x\")", "0"},
    {"InStr(\"货品编码\", \"编码\")", "3"},
    {"InStr(Null, \"a\")", "<null>"},
    {"Space(3)", "   "},
    {"String(3, \"*\")", "***"},
    {"String(2, 65)", "AA"},
    // numbers
    {"Sgn(-5)", "-1"},
    {"Sgn(0)", "0"},
    {"Abs(-2.5)", "2.5"},
    {"Int(-1.5)", "-2"},
    {"Fix(-1.5)", "-1"},
    {"Int(1.5)", "1"},
    {"Round(2.5)", "2"},
    {"Round(3.5)", "4"},
    {"Round(2.675, 2)", "2.68"},
    {"Round(0.125, 2)", "0.12"},
    {"Round(-1.5)", "-2"},
    // dates: stored as "YYYY-MM-DD HH:MM:SS" texts
    {"Year(#2024-01-31#)", "2024"},
    {"Month(\"2024-01-31 08:05:09\")", "1"},
    {"Day(#1/31/2024#)", "31"},
    {"Hour(#2024-01-31 08:05:09#)", "8"},
    {"Minute(#2024-01-31 08:05:09#)", "5"},
    {"Second(#2024-01-31 08:05:09#)", "9"},
    {"Hour(#8:30 PM#)", "20"},
    {"Year(Null)", "<null>"},
    {"Weekday(#2024-01-31#)", "4"},
    {"Weekday(#2024-01-31#, 2)", "3"},
    {"DateAdd(\"m\", 1, #2024-01-31#)", "2024-02-29 00:00:00"},
    {"DateAdd(\"d\", -1, #2024-03-01#)", "2024-02-29 00:00:00"},
    {"DateAdd(\"yyyy\", 1, #2024-02-29#)", "2025-02-28 00:00:00"},
    {"DateAdd(\"q\", 1, #2024-11-30#)", "2025-02-28 00:00:00"},
    {"DateAdd(\"ww\", 2, #2024-01-31#)", "2024-02-14 00:00:00"},
    {"DateAdd(\"h\", 25, #2024-01-31#)", "2024-02-01 01:00:00"},
    {"DateAdd(\"n\", -1, #2024-01-01#)", "2023-12-31 23:59:00"},
    {"DateDiff(\"d\", #2024-01-31 23:00#, #2024-02-01 01:00#)", "1"},
    {"DateDiff(\"m\", #2024-01-31#, #2024-02-01#)", "1"},
    {"DateDiff(\"yyyy\", #2023-12-31#, #2024-01-01#)", "1"},
    {"DateDiff(\"h\", #2024-01-01 10:59:59#, #2024-01-01 11:00:00#)", "1"},
    {"DateDiff(\"s\", #2024-01-01 10:59:59#, #2024-01-01 11:00:00#)", "1"},
    {"DateDiff(\"ww\", #2024-01-06#, #2024-01-07#)", "1"},
    {"DateDiff(\"w\", #2024-01-01#, #2024-01-14#)", "1"},
    {"DateDiff(\"d\", #2024-02-01#, #2024-01-31#)", "-1"},
    // Int and Fix of a date keep it a date: the whole part of its serial
    {"Int(#2004-02-29 10:30:00#)", "2004-02-29 00:00:00"},
    {"Fix(#2004-02-29 23:59:59#)", "2004-02-29 00:00:00"},
    {"Int(#2004-02-29 23:59:59#) = #2/29/2004#", "1"},
    {"Int(#2004-02-29 00:00:00#) + 1", "2004-03-01 00:00:00"},
    {"Int(2.5)", "2"},
    {"Int(-2.5)", "-3"},
    {"Fix(-2.5)", "-2"},
    {"Int(Null)", "<null>"},
    {"Int(#1899-12-29 06:00:00#)", "1899-12-28 00:00:00"},
    {"Fix(#1899-12-29 06:00:00#)", "1899-12-29 00:00:00"},
    // DatePart by its interval, first day of the week and first week of the year
    {"DatePart(\"yyyy\", #2004-02-29 13:45:30#)", "2004"},
    {"DatePart(\"q\", #2004-11-30#)", "4"},
    {"DatePart(\"m\", #2004-02-29#)", "2"},
    {"DatePart(\"y\", #2004-12-31#)", "366"},
    {"DatePart(\"d\", #2004-02-29#)", "29"},
    {"DatePart(\"w\", #2024-01-31#)", "4"},
    {"DatePart(\"w\", #2024-01-31#, 2)", "3"},
    {"DatePart(\"ww\", #2024-01-01#)", "1"},
    {"DatePart(\"ww\", #2023-12-31#)", "53"},
    {"DatePart(\"ww\", #2024-12-31#)", "53"},
    {"DatePart(\"ww\", #2004-01-01#, 2, 2)", "1"},
    {"DatePart(\"ww\", #2005-01-01#, 2, 2)", "53"},
    {"DatePart(\"ww\", #2005-01-03#, 2, 2)", "1"},
    {"DatePart(\"ww\", #2005-01-01#, 1, 3)", "52"},
    {"DatePart(\"ww\", #2005-01-02#, 1, 3)", "1"},
    {"DatePart(\"h\", #2004-02-29 13:45:30#)", "13"},
    {"DatePart(\"n\", #2004-02-29 13:45:30#)", "45"},
    {"DatePart(\"S\", #2004-02-29 13:45:30#)", "30"},
    {"DatePart(\"d\", Null)", "<null>"},
    // dates written with an English month name, as the old engine read them
    {"#29-Feb-2004#", "2004-02-29 00:00:00"},
    {"#29 February 2004 10:05#", "2004-02-29 10:05:00"},
    {"#Feb 29, 2004#", "2004-02-29 00:00:00"},
    {"#sept 1 2004 1:30 PM#", "2004-09-01 13:30:00"},
    {"#31-Dec-99#", "1999-12-31 00:00:00"},
    {"DateValue(\"2024-01-31 08:00:00\")", "2024-01-31 00:00:00"},
    {"DateSerial(2024, 13, 1)", "2025-01-01 00:00:00"},
    {"DateSerial(2024, 3, 0)", "2024-02-29 00:00:00"},
    {"DateSerial(24, 1, 1)", "2024-01-01 00:00:00"},
    {"TimeSerial(25, 0, 0)", "1899-12-31 01:00:00"},
    // operators that differ from SQLite's
    {"Null & Null", "<null>"},
    {"'a%1b' & \"%2\"", "a%1b%2"},
    {"\"a\" & Null", "a"},
    {"1.5 & \"\"", "1.5"},
    {"1 + 2 & 3", "33"},
    {"\"a\" + \"b\"", "ab"},
    {"1 + \"2\"", "3"},
    {"Null + 1", "<null>"},
    {"#2024-01-31# + 1", "2024-02-01 00:00:00"},
    {"#2024-01-31# - 0.5", "2024-01-30 12:00:00"},
    {"#2024-02-01# - #2024-01-31#", "1"},
    {"7 / 2", "3.5"},
    {"1 / 0", "<null>"},
    {"7 \\ 2", "3"},
    {"7.5 \\ 2", "4"},
    {"7 Mod 3", "1"},
    {"-7 Mod 3", "-1"},
    {"7.5 Mod 2", "0"},
    {"2 ^ 3", "8"},
    {"5--1", "6"},
    {"5 -- a note\n - 1", "4"},
    {"-2 ^ 2", "-4"},
    {"2 ^ -1", "0.5"},
    {"1 + 2 * 3", "7"},
    {"Not 1 = 2", "1"},
    {"True", "1"},
    {"(1 = 1) = True", "1"},
    {"-1 = True", "1"},
    {"0 = True", "0"},
    {"'abc' Like 'A*'", "1"},
    // texts compare without regard to letter case, also when computed
    {"\"abc\" = \"ABC\"", "1"},
    {"\"a\" < \"B\"", "1"},
    {"Left(\"Abc\", 1) = \"a\"", "1"},
    {"2 < 10", "1"},
    {"'abc' Not Like 'A*'", "0"},
    {"5 Between 1 And 10", "1"},
    {"3 In (1, 2, 3)", "1"},
    {"Null Is Null", "1"},
    {"IsNull(Null)", "1"},
    {"1 Xor 0", "1"},
};

// Adds nothing to the base; it only fixes the parameter type, so that each row of kCases becomes a
// test of its own.
class PlatformLegacyFunctions : public ::testing::TestWithParam<FunctionCase>
{
};

// Each case opens its own connection, so a failing expression cannot disturb the ones after it.
TEST_P(PlatformLegacyFunctions, GivesTheOldResult)
{
    LegacyEval eval;
    const FunctionCase &c = GetParam();
    EXPECT_EQ(eval.eval(QString::fromUtf8(c.expression)).toStdString(), c.expected) << c.expression;
}

// The tests are numbered by their place in kCases, so a row put in the middle shifts the numbers
// of those after it. The expression printed on failure is the surer way to find a case.
INSTANTIATE_TEST_SUITE_P(Cases, PlatformLegacyFunctions, ::testing::ValuesIn(kCases));

// An expression that must fail while it runs, with the beginning of the message it must give.
struct ErrorCase
{
    const char *expression;
    const char *message;
};

// Several rows have an accepted neighbour in kCases that marks the limit. CInt(32767.4) rounds to
// 32767 and fits, while 40000 does not; 3000000000 is beyond the 2147483647 of a 32-bit Long. A
// date minus a date gives days, but two dates cannot be added. #1/31/2024# is read as a date
// literal, yet the same form as a text is refused by CLng. The last argument of DatePart may be 3,
// but not 4.
const ErrorCase kErrors[] = {
    {"CLng(\"abc\")", "类型不匹配"},
    {"CLng(\"1/31/2024\")", "类型不匹配"},
    {"CLng(3000000000)", "溢出"},
    {"CInt(40000)", "溢出"},
    {"Left(\"abc\", -1)", "无效的过程调用"},
    {"Mid(\"abc\", 0)", "无效的过程调用"},
    {"DateAdd(\"x\", 1, #2024-01-01#)", "无效的过程调用"},
    {"Year(\"not a date\")", "类型不匹配"},
    {"#2024-01-31# + #2024-01-31#", "类型不匹配"},
    {"'a' Like '[a'", "模式字符串无效"},
    {"DatePart(\"x\", #2024-01-01#)", "无效的过程调用"},
    {"DatePart(\"ww\", #2024-01-01#, 1, 4)", "无效的过程调用"},
    {"DatePart(\"d\", \"not a date\")", "类型不匹配"},
};

TEST(PlatformLegacyFunctionErrors, RefusedValuesFailTheStatement)
{
    // One connection serves all the rows: eval finalizes the failed statement too, so the next one
    // starts afresh.
    LegacyEval eval;
    for (const ErrorCase &c : kErrors) {
        const QString result = eval.eval(QString::fromUtf8(c.expression));
        // Only the start is compared, so SQLite or the function may add details after the message.
        EXPECT_TRUE(result.startsWith(QStringLiteral("error: ") + QString::fromUtf8(c.message)))
            << c.expression << " gave " << result.toStdString();
    }
}

// Looks at the storage class rather than the value: CLng(2.6) rounds to 3 and Int(2.6) cuts to 2,
// but both must be integers and not floats without a fraction.
TEST(PlatformLegacyFunctionTypes, ConversionsGiveTheirTypes)
{
    LegacyEval eval;
    EXPECT_EQ(eval.columnType(QStringLiteral("CLng(2.6)")), SQLITE_INTEGER);
    EXPECT_EQ(eval.columnType(QStringLiteral("Int(2.6)")), SQLITE_INTEGER);
    EXPECT_EQ(eval.columnType(QStringLiteral("CDbl(2)")), SQLITE_FLOAT);
    EXPECT_EQ(eval.columnType(QStringLiteral("CStr(2)")), SQLITE_TEXT);
    // SQLite divides two integers as integers. The old / gives 3.5 for 7 / 2, so its result has to
    // stay a float even when the division comes out even.
    EXPECT_EQ(eval.columnType(QStringLiteral("7 / 7")), SQLITE_FLOAT);
}

TEST(PlatformLegacyFunctionClock, NowDateAndTimeAreStoredDateTexts)
{
    LegacyEval eval;
    // Anchored at both ends, so fractions of a second or a zone after the time would fail the
    // match.
    const QRegularExpression stored(QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$)"));
    const QString now = eval.eval(QStringLiteral("Now()"));
    EXPECT_TRUE(stored.match(now).hasMatch()) << now.toStdString();
    const QString today = eval.eval(QStringLiteral("Date()"));
    // Around midnight the two calls may straddle the day; the form is what matters.
    EXPECT_TRUE(stored.match(today).hasMatch());
    EXPECT_TRUE(today.endsWith(QStringLiteral(" 00:00:00")));
    // A time without a date is stored on day 0 of the date serial, 1899-12-30.
    EXPECT_TRUE(eval.eval(QStringLiteral("Time()")).startsWith(QStringLiteral("1899-12-30 ")));
    // DateDiff with "d" counts the midnights between its two values, so the hour in Now() does not
    // matter.
    EXPECT_EQ(eval.eval(QStringLiteral("DateDiff(\"d\", Date(), Now())")), QStringLiteral("0"));
    EXPECT_EQ(eval.eval(QStringLiteral("Date() - 7 < Date()")), QStringLiteral("1"));
}

// Dates count calendar days, as the old run time counted them, on a machine whose clocks change for
// daylight saving: São Paulo skipped 2016-10-16 00:00 to 00:59 (a day of 23 hours) and repeated
// 2017-02-18 23:00 to 23:59 (a day of 25 hours).
TEST(PlatformLegacyFunctionClock, DaylightSavingChangesNoDateResult)
{
    // Declared before the evaluator and kept to the end of the test, so that every expression
    // below is evaluated with this zone in place.
    const kv::test::LocalTimeZone zone("America/Sao_Paulo");
    LegacyEval eval;
    // Each case lands on, starts from or crosses one of the two odd days. 2016-10-15 23:30 plus 30
    // minutes is a midnight those clocks never showed, and it must still come out as 00:00. From
    // 2016-10-16 to the 17th only 23 hours pass, about 0.96 of a day, yet the difference must be
    // 1. Adding 24 real hours to noon on 2017-02-18 would give 11:00 the next day; adding a day
    // must give noon.
    const FunctionCase cases[] = {
        {"DateAdd(\"d\", 1, #2016-10-15#)", "2016-10-16 00:00:00"},
        {"DateAdd(\"m\", 1, #2016-09-16#)", "2016-10-16 00:00:00"},
        {"DateAdd(\"n\", 30, #2016-10-15 23:30:00#)", "2016-10-16 00:00:00"},
        {"DateValue('2016-10-16 08:00')", "2016-10-16 00:00:00"},
        {"DateSerial(2016, 10, 16)", "2016-10-16 00:00:00"},
        {"Day(#2016-10-16#)", "16"},
        {"#2016-10-15 12:00:00# + 1", "2016-10-16 12:00:00"},
        {"#2016-10-17 12:00:00# - 1", "2016-10-16 12:00:00"},
        {"#2017-02-18 12:00:00# + 1", "2017-02-19 12:00:00"},
        {"#2016-10-17# - #2016-10-16#", "1"},
        {"#2017-02-19# - #2017-02-18#", "1"},
        {"#2016-10-16# > #2016-10-15 23:59:59#", "1"},
    };
    for (const FunctionCase &c : cases)
        EXPECT_EQ(eval.eval(QString::fromUtf8(c.expression)).toStdString(), c.expected) << c.expression;
}

TEST(PlatformLegacyFunctionFormat, FormatReadsStoredDatesAsDates)
{
    LegacyEval eval;
    EXPECT_EQ(eval.eval(QStringLiteral("Format(1234.5, \"0.00\")")), QStringLiteral("1234.50"));
    // The literal reaches Format as a stored date text, which it must recognise as a date. Here mm
    // after yyyy is the month, 01, and not the minutes, 05.
    EXPECT_EQ(eval.eval(QStringLiteral("Format(#2024-01-31 08:05:00#, \"yyyy-mm-dd\")")), QStringLiteral("2024-01-31"));
    // The name with $ is accepted as the same function, as with Left$.
    EXPECT_EQ(eval.eval(QStringLiteral("Format$(7, \"000\")")), QStringLiteral("007"));
}

} // namespace

/*
 * Pins the text that kv::FormatValue gives for a value under a pattern: numbers, dates, plain
 * text, stored amounts and nulls. Each test is a table of value, pattern and expected text, run
 * row by row through one shared helper that formats and compares. Amounts enter as the exact
 * decimal type, so they take a different road from doubles with the same digits. The last test
 * runs number, amount and date rows again under desktop locales with a decimal comma, and is
 * skipped where such a locale cannot be had.
 */
#include "platform/Format.h"

#include "platform/Currency.h"
#include "support/DesktopLocale.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// One row of a table. The type held in the variant is part of the case: the number 124 and the
// text "124" must both give 0000124, yet the text "007" under an empty pattern must stay 007.
struct Case
{
    QVariant value;
    const char16_t *pattern;
    const char16_t *expected;
};

// Uses EXPECT, so a failing row does not stop the rows after it. All rows fail at this same source
// line, which is why the message carries the value and the pattern: without them the row could not
// be told.
void check(const Case &c)
{
    EXPECT_EQ(kv::FormatValue(c.value, QString::fromUtf16(c.pattern)), QString::fromUtf16(c.expected))
        << "value " << c.value.toString().toStdString() << " pattern "
        << QString::fromUtf16(c.pattern).toStdString();
}

// Puts an exact amount in a variant, with no double in between. The parse result is dereferenced
// unchecked, so the text must be a valid amount within range.
QVariant amount(const char16_t *text)
{
    return QVariant::fromValue(*kv::Currency::parse(QStringView(text)));
}

TEST(PlatformFormat, DigitPlaceholders)
{
    // Rounding works on the decimal digits, not on the binary value: the double nearest 1.005 lies
    // just below it and would round to 1.00, but the row wants 1.01. 2.5 under "0" gives 3, which
    // rules out rounding halves to even. The point of a pattern stays even with nothing after it,
    // so 1 under "0.##" is "1.". With 15 digits kept, 123456789012.34567 becomes 123456789012.346
    // and is then filled up with zeros to five places.
    const Case cases[] = {
        {124, u"0000000", u"0000124"},
        {QStringLiteral("124"), u"0000000", u"0000124"},
        {QStringLiteral("007"), u"0000000", u"0000007"},
        {12345678, u"0000000", u"12345678"},         // digits beyond the pattern are kept
        {-5, u"0000000", u"-0000005"},
        {12.6, u"0000000", u"0000013"},
        {3, u"0.00", u"3.00"},
        {QStringLiteral("3"), u"0.00", u"3.00"},
        {2.5, u"0.00", u"2.50"},
        {1.005, u"0.00", u"1.01"},                   // half away from zero on the decimal text
        {2.675, u"0.00", u"2.68"},
        {-2.675, u"0.00", u"-2.68"},
        {0.125, u"0.00", u"0.13"},
        {0.5, u"0", u"1"},
        {1.5, u"0", u"2"},
        {2.5, u"0", u"3"},
        {-0.5, u"0", u"-1"},
        {0.5, u"#.##", u".5"},
        {1, u"0.##", u"1."},
        {1.25, u"0.0#", u"1.25"},
        {1.2, u"0.0#", u"1.2"},
        {0, u"0.00", u"0.00"},
        {0.1 + 0.2, u"0.000000000000", u"0.300000000000"},
        {123456789012345678LL, u"0", u"123456789012345678"},
        // A stored amount keeps its digits past the fifteenth; other doubles are shown with 15.
        {12345678901234.56, u"#,##0.00", u"12,345,678,901,234.56"},
        {-123456789012.3456, u"0.0000", u"-123456789012.3456"},
        {922337203685477.5807, u"0.0000", u"922337203685477.5807"},
        {123456789012.34567, u"0.00000", u"123456789012.34600"},
        {QStringLiteral("1,234.5"), u"0.00", u"1234.50"},
        {QStringLiteral(" 12 "), u"0000000", u"0000012"},
        {12.5, u".00", u"12.50"},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(PlatformFormat, ThousandsPercentScaleAndExponent)
{
    // A comma after the last digit placeholder divides by a thousand: 1234567 under "#,##0," is
    // 1234.567, shown as 1,235, and two such commas divide by a million. A percent sign multiplies
    // by 100 before rounding, so 0.12345 becomes 12.345 and then 12.35%. "E+" writes the sign of
    // the exponent in both directions, "E-" only a minus. Rounding may carry into the exponent:
    // 9.999 becomes 10.00 and so 1.00E+01.
    const Case cases[] = {
        {1234567.891, u"#,##0.00", u"1,234,567.89"},
        {1234.5, u"#,##0.0000", u"1,234.5000"},
        {-1234.5, u"#,##0.00", u"-1,234.50"},
        {0.5, u"#,##0.00", u"0.50"},
        {999.999, u"#,##0.00", u"1,000.00"},
        {123, u"#,##0", u"123"},
        {1234567, u"#,##0,", u"1,235"},
        {1234567890, u"0,,", u"1235"},
        {0.256, u"0%", u"26%"},
        {0.12345, u"0.00%", u"12.35%"},
        {1234.5, u"0.00E+00", u"1.23E+03"},
        {0.000123, u"0.00E+00", u"1.23E-04"},
        {0.000123, u"0.00E-00", u"1.23E-04"},
        {1234.5, u"0.00E-00", u"1.23E03"},
        {9.999, u"0.00E+00", u"1.00E+01"},
        {0, u"0.00E+00", u"0.00E+00"},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(PlatformFormat, NamedNumberPatterns)
{
    // Pattern names match in any case, as "currency" shows. The minus stands before the currency
    // sign, and -0.004 under Fixed loses it because the rounded figure is zero. 0.1 + 0.2 is not
    // exactly 0.3 as a double, but General Number cuts it to 15 digits and shows 0.3. True counts
    // as -1 under a digit pattern.
    const Case cases[] = {
        {1234.5, u"Currency", u"￥1,234.50"},
        {-1234.5, u"Currency", u"-￥1,234.50"},
        {0, u"Currency", u"￥0.00"},
        {amount(u"1234.565"), u"Currency", u"￥1,234.57"},
        {QStringLiteral("1234.5"), u"currency", u"￥1,234.50"},
        {1234.5, u"Fixed", u"1234.50"},
        {-0.004, u"Fixed", u"0.00"},
        {1234.5, u"Standard", u"1,234.50"},
        {0.1234, u"Percent", u"12.34%"},
        {1234.5, u"Scientific", u"1.23E+03"},
        {1234.5, u"General Number", u"1234.5"},
        {0.1 + 0.2, u"General Number", u"0.3"},
        {-0.5, u"General Number", u"-0.5"},
        {1e20, u"General Number", u"1E+20"},
        {amount(u"3.3333"), u"General Number", u"3.3333"},
        {true, u"Yes/No", u"Yes"},
        {0, u"Yes/No", u"No"},
        {-1, u"True/False", u"True"},
        {0, u"On/Off", u"Off"},
        {true, u"0", u"-1"},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(PlatformFormat, Sections)
{
    // Sections stand in the order positive, negative, zero, null. The negative section gets the
    // magnitude, so -5 under "(0.00)" is (5.00) with no minus of its own. The section is chosen
    // after rounding: 0.001 at two places is zero and takes the third. An empty zero section falls
    // back to the first, and a null without a fourth section gives empty text. An escaped
    // semicolon splits nothing, so 7 under "0\;0" fills two placeholders around it.
    const Case cases[] = {
        {5, u"0.00;(0.00)", u"5.00"},
        {-5, u"0.00;(0.00)", u"(5.00)"},
        {0, u"0.00;(0.00);\"零\"", u"零"},
        {-5, u"0.00;(0.00);\"零\"", u"(5.00)"},
        {0.001, u"0.00;(0.00);\"零\"", u"零"},        // rounds to zero: the zero section
        {-0.001, u"0.00;(0.00)", u"0.00"},             // never a signed zero
        {-0.001, u"0.00", u"0.00"},
        {-5, u"0.00;;\"零\"", u"-5.00"},               // empty negative section: first, with a minus
        {0, u"0.00;-0.00;", u"0.00"},
        {QVariant(), u"0.00;-0.00;0;\"无\"", u"无"},
        {QVariant(), u"0.00", u""},
        {QVariant(), u"Currency", u""},
        {-3, u"\"欠\"0.00;\"还欠\"0.00", u"还欠3.00"},
        {7, u"0\\;0", u"0;7"},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(PlatformFormat, LiteralsEscapesAndQuotes)
{
    // Digits fill the placeholders from the right and literals keep their place between them:
    // 5551234 under "000-0000" gives 555-1234. A minus goes before a leading literal, hence
    // -￥12.50. A backslash turns even a placeholder such as # into plain text.
    const Case cases[] = {
        {12.5, u"0.00元", u"12.50元"},
        {12.5, u"￥0.00", u"￥12.50"},
        {-12.5, u"￥0.00", u"-￥12.50"},
        {12.5, u"\"共\"0\"件\"", u"共13件"},
        {5551234, u"000-0000", u"555-1234"},
        {12, u"\\#0", u"#12"},
        {12, u"0 \\k\\g", u"12 kg"},
        {12, u"(0)", u"(12)"},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(PlatformFormat, TextThatIsNoNumberStaysUnchanged)
{
    // A text is formatted only if the whole of it reads as a number, so 12abc stays as it is
    // instead of becoming 12.00. A date written as text is not turned into its serial under a
    // number pattern, whereas a real QDateTime is, as the test of serials below shows.
    const Case cases[] = {
        {QStringLiteral("A-001"), u"0000000", u"A-001"},
        {QStringLiteral("abc"), u"0.00", u"abc"},
        {QStringLiteral("abc"), u"Currency", u"abc"},
        {QStringLiteral("abc"), u"YYYY-MM-DD", u"abc"},
        {QStringLiteral(""), u"0.00", u""},
        {QStringLiteral("12abc"), u"0.00", u"12abc"},
        {QStringLiteral("abc"), u"", u"abc"},
        {QStringLiteral("007"), u"", u"007"},
        {QStringLiteral("2024-03-05"), u"0.00", u"2024-03-05"},
        {QStringLiteral("2024-03-05 14:07:09"), u"Currency", u"2024-03-05 14:07:09"},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(PlatformFormat, DatePatterns)
{
    // The parts differ from each other, so a mix-up shows: month 3 and minute 7 tell the two
    // meanings of "mm" apart, and hour 14 tells the 24-hour clock from the 12-hour one.
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9));
    // Has a month and day of two digits and an hour of one, the reverse of the moment above: "m"
    // and "d" must not cut digits, and "hh" must pad 9 to 09.
    const QDateTime morning(QDate(2024, 11, 25), QTime(9, 30, 0));
    // "mm" is the month unless it follows an hour or stands before seconds: "yyyy-mm-dd" gives 03,
    // while "hh:mm" and "mm:ss" give 07. "n" is the minute by itself. A slash comes out as the
    // date separator, here a hyphen. General Date leaves out a time of midnight. "w" counts from
    // Sunday as 1, so this Tuesday is 3, and "y" is the day of the year: 31 + 29 + 5 = 65 in a
    // leap year.
    const Case cases[] = {
        {moment, u"YYYY-MM-DD", u"2024-03-05"},
        {moment, u"yyyy-mm-dd", u"2024-03-05"},
        {moment, u"YYYY-MM-DD HH:MM:SS", u"2024-03-05 14:07:09"},
        {moment, u"yyyy-mm-dd hh:mm:ss", u"2024-03-05 14:07:09"},
        {moment, u"YY-MM-DD HH:MM", u"24-03-05 14:07"},
        {moment, u"YYYY-MM-DD HH:MM", u"2024-03-05 14:07"},
        {moment, u"yyyy年m月d日", u"2024年3月5日"},
        {moment, u"YYYY年MM月DD日", u"2024年03月05日"},
        {moment, u"yyyy年m月", u"2024年3月"},
        {moment, u"yyyy年", u"2024年"},
        {moment, u"yyyy年m月d日H:MM", u"2024年3月5日14:07"},
        {moment, u"m月d日 hh:mm", u"3月5日 14:07"},
        {morning, u"m月d日 hh:mm", u"11月25日 09:30"},
        {moment, u"hh:mm", u"14:07"},
        {moment, u"HH:MM", u"14:07"},
        {moment, u"hh:mm:ss", u"14:07:09"},
        {moment, u"mm:ss", u"07:09"},
        {moment, u"h:nn", u"14:07"},
        {moment, u"hh:mm AM/PM", u"02:07 PM"},
        {morning, u"h:mm am/pm", u"9:30 am"},
        {moment, u"AMPM h:mm", u"下午 2:07"},
        {moment, u"Short Date", u"2024-03-05"},
        {moment, u"Long Date", u"2024年3月5日"},
        {moment, u"Long Time", u"14:07:09"},
        {moment, u"Short Time", u"14:07"},
        {moment, u"General Date", u"2024-03-05 14:07:09"},
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), u"General Date", u"2024-03-05"},
        {moment, u"dddd", u"星期二"},
        {moment, u"ddd", u"周二"},
        {moment, u"mmmm", u"三月"},
        {moment, u"q", u"1"},
        {moment, u"w", u"3"},
        {moment, u"y", u"65"},
        {moment, u"yyyy/mm/dd", u"2024-03-05"},
        {moment, u"yyyy\\Ymm\"mm\"", u"2024Y03mm"},
        {QDate(2024, 3, 5), u"YYYY-MM-DD HH:MM", u"2024-03-05 00:00"},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(PlatformFormat, DatesFromTextAndSerials)
{
    // A serial counts days from 30 December 1899 with the time as a fraction: 45356.75 is 5 March
    // 2024 at 18:00, and the same moment under "0.00" gives the number back. Text that reads as a
    // date follows a date pattern but comes back as written under an empty or a number pattern.
    // 24-2-1 is not taken for a date, so it stays unchanged.
    const Case cases[] = {
        {QStringLiteral("2024-03-05 14:07:09"), u"yyyy年m月d日", u"2024年3月5日"},
        {QStringLiteral("2024-03-05 14:07:09"), u"hh:mm", u"14:07"},
        {QStringLiteral("2024-03-05"), u"m月d日 hh:mm", u"3月5日 00:00"},
        {QStringLiteral("0:00"), u"HH:MM", u"00:00"},
        {QStringLiteral("8:5"), u"HH:MM", u"08:05"},
        {45356.75, u"YYYY-MM-DD HH:MM", u"2024-03-05 18:00"},
        {QStringLiteral("45356"), u"YYYY-MM-DD", u"2024-03-05"},
        {QDateTime(QDate(2024, 3, 5), QTime(18, 0)), u"0.00", u"45356.75"},
        {QDateTime(QDate(2024, 3, 5), QTime(18, 0)), u"", u"2024-03-05 18:00:00"},
        {QStringLiteral("2024-03-05 14:07:09"), u"", u"2024-03-05 14:07:09"},
        // dates written as users write them
        {QStringLiteral("12/31/2026"), u"yyyymmdd", u"20261231"},
        {QStringLiteral("2024年2月29日"), u"yyyy-mm-dd", u"2024-02-29"},
        {QStringLiteral("29-Feb-2004 10:05"), u"yyyy-mm-dd hh:nn", u"2004-02-29 10:05"},
        {QStringLiteral("12/31/2026"), u"", u"12/31/2026"},
        {QStringLiteral("12/31/2026"), u"0.00", u"12/31/2026"},
        {QStringLiteral("24-2-1"), u"yyyy-mm-dd", u"24-2-1"},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(PlatformFormat, TextPatterns)
{
    // Characters fill the placeholders from the right, or from the left after "!". An unfilled "@"
    // gives a space, an unfilled "&" nothing. Text longer than the pattern is kept whole: abcdef
    // under "@@@" loses no letter. The second section serves both null and empty text.
    const Case cases[] = {
        {QStringLiteral("123456"), u"@@@-@@@", u"123-456"},
        {QStringLiteral("ab"), u"@@@@", u"  ab"},
        {QStringLiteral("ab"), u"&&&&", u"ab"},
        {QStringLiteral("ab"), u"!@@@@", u"ab  "},
        {QStringLiteral("abcdef"), u"@@@", u"abcdef"},
        {QStringLiteral("Hello"), u">", u"HELLO"},
        {QStringLiteral("Hello"), u"<@@@@@", u"hello"},
        {QStringLiteral("货品"), u"\"名称:\"@", u"名称:货品"},
        {QString(), u"@;\"(空)\"", u"(空)"},
        {QVariant(), u"@;\"(空)\"", u"(空)"},
        {QVariant(), u"@", u""},
        {12.5, u"@@@@@@", u"  12.5"},
    };
    for (const Case &c : cases)
        check(c);
}

// A name may hold a character beyond the basic plane (𠀀, an emoji), two units of the text: it fills
// one placeholder whole, and a literal never stands between its halves.
TEST(PlatformFormat, TextPlaceholdersTakeWholeCharacters)
{
    // "a𠀀b" is three characters in four units. Under "@@-@@" it leaves one placeholder empty,
    // hence the leading space; counted in units it would fill all four and the hyphen would split
    // 𠀀. Surplus characters gather at the placeholder filled last: 甲𠀀-乙丙 from the right, 甲-𠀀乙丙
    // from the left.
    const Case cases[] = {
        {QString::fromUtf16(u"a𠀀b"), u"@@-@@", u" a-𠀀b"},
        {QString::fromUtf16(u"a𠀀b"), u"!@@-@@", u"a𠀀-b "},
        {QString::fromUtf16(u"𠀀𠀀"), u"@-@", u"𠀀-𠀀"},
        {QString::fromUtf16(u"😀"), u"@@", u" 😀"},
        {QString::fromUtf16(u"😀"), u"!&&-&", u"😀-"},
        {QString::fromUtf16(u"甲𠀀乙丙"), u"@-@@", u"甲𠀀-乙丙"},
        {QString::fromUtf16(u"甲𠀀乙丙"), u"!@-@@", u"甲-𠀀乙丙"},
    };
    for (const Case &c : cases)
        check(c);
}

TEST(PlatformFormat, AmountsShowExactly)
{
    // 922337203685477.5807 is the largest amount and has 19 digits, more than a double can carry,
    // so this row fails if an amount passes through one. An empty pattern writes only the decimals
    // there are: -10, not -10.0000.
    const Case cases[] = {
        {amount(u"0.0001"), u"0.0000", u"0.0001"},
        {amount(u"922337203685477.5807"), u"#,##0.0000", u"922,337,203,685,477.5807"},
        {amount(u"-0.005"), u"0.00", u"-0.01"},
        {amount(u"0.015"), u"0.00", u"0.02"},
        {amount(u"3.3333"), u"", u"3.3333"},
        {amount(u"-10"), u"", u"-10"},
    };
    for (const Case &c : cases)
        check(c);
}

// On a German or French desktop the program starts with the C library's numbers written with a
// decimal comma. Figures are shown in the program's own form all the same: 2.5 under "0.00" is
// 2.50, never "2.,5", and a figure rounded to a whole is never read back as 0.
TEST(PlatformFormat, FiguresKeepTheirFormOnADesktopWithADecimalComma)
{
    // The expected texts are those of an ordinary desktop; a row must not be changed to suit a
    // locale. Doubles, number texts, amounts and serials are all here because each may turn into
    // digits by a different road.
    const Case cases[] = {
        {12.6, u"0000000", u"0000013"},
        {2.5, u"0.00", u"2.50"},
        {2.675, u"0.00", u"2.68"},
        {-2.675, u"0.00", u"-2.68"},
        {0.125, u"0.00", u"0.13"},
        {1.5, u"0", u"2"},
        {12.5, u".00", u"12.50"},
        {1234567.891, u"#,##0.00", u"1,234,567.89"},
        {1234.5, u"#,##0.0000", u"1,234.5000"},
        {0.12345, u"0.00%", u"12.35%"},
        {1234.5, u"0.00E+00", u"1.23E+03"},
        {1234.5, u"Currency", u"￥1,234.50"},
        {1234.5, u"Standard", u"1,234.50"},
        {0.1 + 0.2, u"General Number", u"0.3"},
        {1e20, u"General Number", u"1E+20"},
        {12.5, u"", u"12.5"},
        {12.5, u"@@@@@@", u"  12.5"},
        {QStringLiteral("1234.5"), u"#,##0.00", u"1,234.50"},
        {amount(u"1234.565"), u"Currency", u"￥1,234.57"},
        {amount(u"3.3333"), u"", u"3.3333"},
        {45356.75, u"YYYY-MM-DD HH:MM", u"2024-03-05 18:00"},
        {QDateTime(QDate(2024, 3, 5), QTime(18, 0)), u"0.00", u"45356.75"},
    };
    // The C library and Qt keep separate locales, so a desktop is given by both: the name for the
    // first, the QLocale for the second.
    const struct
    {
        const char *name;
        QLocale qt;
    } desktops[] = {
        {"de_DE.UTF-8", QLocale(QLocale::German, QLocale::Germany)},
        {"fr_FR.UTF-8", QLocale(QLocale::French, QLocale::France)},
    };
    for (const auto &desktop : desktops) {
        // Lives for one pass of the loop, so the German setting's object is gone before the French
        // one is made.
        const kv::test::DesktopLocale locale(desktop.name, desktop.qt);
        // The skip returns from the whole test, not just from this pass: the desktops after the
        // missing one are not tried either.
        if (!locale.available())
            GTEST_SKIP() << desktop.name << " cannot be had on this machine";
        // The helper's message names only value and pattern, so the trace adds which desktop a
        // failing row ran under.
        SCOPED_TRACE(desktop.name);
        for (const Case &c : cases)
            check(c);
    }
}

} // namespace

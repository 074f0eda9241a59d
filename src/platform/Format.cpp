/*
 * Turns a value and a pattern into display text. The value is first classified as null, number,
 * date or text, with numbers held as decimal digit strings so that rounding works on the digits a
 * user sees. The pattern is then tried as a named format, a text pattern, a date pattern and last
 * a number pattern, and the first match decides which formatter runs. Number and date patterns are
 * parsed into tokens before they are rendered, because what a token means can depend on later
 * ones. Nothing is kept between calls except one compiled expression for times.
 */
#include "platform/Format.h"

#include "platform/Currency.h"
#include "platform/DecimalText.h"
#include "platform/LegacySupport.h"
#include "platform/Values.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

// The old run time's Format function for the patterns this program and its users write.
// Numbers are shown the way that function showed them: doubles through their first 15 significant
// digits, rounding half away from zero on that decimal text (amounts are rounded half-to-even when
// they are computed; display rounding is the old display's own), "." as the decimal point, ","
// for thousands, "￥" for the currency. A value of the wrong kind for a pattern (a text that is
// not a number or a date) comes back unchanged.

namespace kv {

namespace {

// ---------------------------------------------------------------------------------------------
// Exact decimal numbers

// A decimal: value = ±0.digits × 10^point; no leading or trailing zeros; empty digits is zero.
struct Decimal
{
    // 12.5 is "125" with point 2, 0.05 is "5" with point -1, and 500 is "5" with point 3.
    std::string digits;
    int point = 0;
    bool negative = false;

    bool isZero() const { return digits.empty(); }

    // Restores the struct's form after digits were changed. A leading zero that goes takes one off
    // the point, a trailing one changes nothing: "0050" with point 4 becomes "5" with point 2,
    // still 50.
    void normalise()
    {
        std::size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0')
            ++lead;
        digits.erase(0, lead);
        point -= int(lead);
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        // Zero has a single form without a sign, so isZero can look at the digits alone and no
        // minus is left to print.
        if (digits.empty()) {
            point = 0;
            negative = false;
        }
    }

    // Multiplies by ten to the power of places, exactly. Zero is left alone because its point must
    // stay 0.
    void shift(int places)
    {
        if (!isZero())
            point += places;
    }

    // Half away from zero at `decimals` places after the point.
    void roundTo(int decimals)
    {
        if (isZero())
            return;
        // The number of digits that survive. 2.675 at two decimals is "2675" with point 1, so
        // three stay and the fourth, a 5, rounds 267 up to 268. decimals may be negative, which
        // rounds to tens, hundreds and so on.
        const long long keep = (long long)point + decimals;
        if (keep >= (long long)digits.size())
            return;
        // The first digit lies more than one place past the last one kept, so it cannot round up:
        // 0.004 at one decimal is zero. With keep at exactly 0 it still can, as 0.05 becomes 0.1.
        if (keep < 0) {
            digits.clear();
            normalise();
            return;
        }
        const bool up = digits[std::size_t(keep)] >= '5';
        digits.resize(std::size_t(keep));
        if (up) {
            // Carries through nines from the right. 9.99 at one decimal keeps "99", both turn to
            // 0, and the inserted 1 with the point moved on gives 10.
            int i = int(keep) - 1;
            while (i >= 0 && digits[std::size_t(i)] == '9') {
                digits[std::size_t(i)] = '0';
                --i;
            }
            if (i >= 0) {
                ++digits[std::size_t(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
        const bool wasNegative = negative;
        normalise();
        if (!isZero())
            negative = wasNegative;
    }

    // The digits before the point, filled up with zeros: "5" with point 3 gives "500". Below one
    // the result is empty rather than "0", which lets a pattern decide whether a zero is shown.
    // The length follows the point, so a huge exponent means a huge text.
    std::string integerDigits() const
    {
        std::string text;
        for (int i = 0; i < point; ++i)
            text.push_back(i < int(digits.size()) ? digits[std::size_t(i)] : '0');
        return text;
    }

    // Exactly count digits after the point, with zeros where the number has none. 0.05 has point
    // -1, so its first index is -1 and gives 0, and the next gives 5. The digits are cut, not
    // rounded, so roundTo has to come first.
    std::string fractionDigits(int count) const
    {
        std::string text;
        for (int i = 0; i < count; ++i) {
            const long long index = (long long)point + i;
            text.push_back(index >= 0 && index < (long long)digits.size() ? digits[std::size_t(index)] : '0');
        }
        return text;
    }

    double toDouble() const { return decimalTextToDouble({digits, point, negative}); }
};

// The sign comes separately so that the lowest 64-bit integer, whose magnitude does not fit a
// signed one, can be passed. The point is set before the trailing zeros go: 1200 becomes "12" with
// point 4.
Decimal decimalFromInteger(std::uint64_t magnitude, bool negative)
{
    Decimal d;
    d.digits = std::to_string(magnitude);
    d.point = int(d.digits.size());
    d.negative = negative;
    d.normalise();
    if (!d.isZero())
        d.negative = negative;
    return d;
}

// Doubles count with their first 15 significant digits, as the old run time's conversions did,
// so 0.1 + 0.2 shows as 0.3 and 2.675 rounds to 2.68.
Decimal decimalFromDouble(double value)
{
    Decimal d;
    // Infinity and NaN have no digits to show and come out as zero.
    if (value == 0.0 || !std::isfinite(value))
        return d;
    // Written with a point whatever the desktop's language (printf would write the decimal mark of
    // the C library's locale, a comma on a German desktop, and the comma would be taken as a digit).
    char buffer[40];
    // Fourteen digits after the point and one before it make the fifteen significant ones.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 14);
    const std::string text(buffer, written.ptr);
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            d.digits.push_back(text[i]);
    }
    // Scientific form has one digit before the point, Decimal has none, hence the 1: 12.5 is
    // written 1.25e+01 and gets point 2.
    d.point = std::stoi(text.substr(e + 1)) + 1;
    d.normalise();
    if (!d.isZero())
        d.negative = value < 0;
    return d;
}

Decimal decimalFromCurrency(Currency amount)
{
    const std::int64_t units = amount.units();
    const bool negative = units < 0;
    // Negated as unsigned, because negating the lowest signed value would overflow.
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(units) : std::uint64_t(units);
    Decimal d = decimalFromInteger(magnitude, negative);
    // Units are ten-thousandths: 12.34 arrives as 123400, which is "1234" with point 6, and the
    // shift brings the point to 2.
    d.shift(-4);
    return d;
}

// Amounts are stored as doubles. One of a hundred thousand million and more needs more than the 15
// significant digits a double is shown with, so an amount column showed 12,345,678,901,234.56 as
// ...234.60 where its totals (counted as amounts) showed .56. A double that is exactly the stored
// form of an amount of four decimals is shown as that amount; every other double keeps 15 digits.
std::optional<Decimal> amountOfDouble(double value)
{
    const std::optional<Currency> amount = Currency::fromLargeStoredDouble(value);
    if (!amount)
        return std::nullopt;
    return decimalFromCurrency(*amount);
}

// A number written as text: blanks around it, a sign, an optional "￥", thousands separators, a
// decimal point and an exponent. Anything else is not a number.
std::optional<Decimal> decimalFromText(QStringView text)
{
    // The exponent bound is tighter than the reader's default because integerDigits writes a
    // character for each place before the point.
    const auto number = readDecimalText(text, {.separators = true, .currencySign = true, .maxExponent = 10000});
    if (!number)
        return std::nullopt;
    Decimal d;
    d.digits = number->digits;
    d.point = int(number->point);
    d.negative = number->negative;
    // The reader keeps trailing zeros, so "1.50" arrives as "150" and has to be reduced to "15"
    // before the digit count means anything.
    d.normalise();
    if (!d.isZero())
        d.negative = number->negative;
    return d;
}

// The general number text: up to 15 significant digits, no grouping, no trailing zeros.
QString generalNumber(const Decimal &value)
{
    if (value.isZero())
        return QStringLiteral("0");
    Decimal d = value;
    // Asking for 15 - point decimals keeps exactly 15 digits wherever the point is. Integers,
    // amounts and number texts can bring more than that; doubles read through decimalFromDouble do
    // not.
    if (d.digits.size() > 15)
        d.roundTo(15 - d.point);
    QString text;
    if (d.point > 15 || d.point < -14) {
        // Scientific form for values the fixed form cannot show in 15 digits.
        text += QChar(d.digits[0]);
        // The first digit stands before the point and up to fourteen follow, so the written
        // exponent is one less than the point: "1" with point 21 shows as 1E+20.
        if (d.digits.size() > 1) {
            text += u'.';
            text += QString::fromStdString(d.digits.substr(1, 14));
        }
        const int exponent = d.point - 1;
        text += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        text += QString::number(std::abs(exponent));
    } else {
        const std::string whole = d.integerDigits();
        text = whole.empty() ? QStringLiteral("0") : QString::fromStdString(whole);
        // As many decimals as there are digits past the point, so none is lost and no trailing
        // zero appears: "125" with point 2 needs one and shows 12.5.
        const int decimals = std::max(0, int(d.digits.size()) - d.point);
        if (decimals > 0)
            text += u'.' + QString::fromStdString(d.fractionDigits(decimals));
    }
    if (d.negative)
        text.prepend(u'-');
    return text;
}

// ---------------------------------------------------------------------------------------------
// Pattern texts

// Splits at ";" outside quoted literals and backslash escapes.
QStringList splitSections(const QString &pattern)
{
    // Quotes and backslashes stay in the sections, since the parsers read them again to find the
    // literals. There is at least one section, even for an empty pattern, so callers take the
    // first without checking.
    QStringList sections;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (quoted) {
            current += c;
            if (c == u'"')
                quoted = false;
        } else if (c == u'"') {
            current += c;
            quoted = true;
        } else if (c == u'\\' && i + 1 < pattern.size()) {
            // The backslash and the character after it are copied together, so that "\;" is not
            // taken as a separator and "\"" does not open a literal.
            current += c;
            current += pattern[++i];
        } else if (c == u';') {
            sections.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    sections.append(current);
    return sections;
}

// The pattern with quoted literals and escaped characters blanked out, for asking what it holds.
QString unquotedPattern(const QString &pattern)
{
    // Lets the tests below look for pattern characters without being misled by literals: in
    // 0"days" the d, y and s must not make it a date pattern. An escaped pair becomes one blank,
    // so positions here do not match those in the pattern.
    QString plain;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            plain += u' ';
        } else if (c == u'"') {
            quoted = true;
            plain += u' ';
        } else if (c == u'\\') {
            ++i;
            plain += u' ';
        } else {
            plain += c;
        }
    }
    return plain;
}

// One of these four characters is enough. A "!" alone does not count, as it only sets the
// direction in which placeholders are filled.
bool isTextPattern(const QString &plain)
{
    for (const QChar c : plain) {
        if (c == u'@' || c == u'&' || c == u'<' || c == u'>')
            return true;
    }
    return false;
}

// Tells a number pattern with a unit from a date pattern: "0 pcs" holds the date letters c and s,
// but its 0 makes it a number pattern.
bool hasDigitPlaceholders(const QString &plain)
{
    return plain.contains(u'0') || plain.contains(u'#');
}

// A single letter from the list makes a date pattern unless FormatValue finds a digit placeholder
// or a text character too. Separators such as "/" and ":" do not count, and t does only as a run
// of five.
bool hasDateTokens(const QString &plain)
{
    for (const QChar c : plain) {
        switch (c.toLower().unicode()) {
        case u'd': case u'm': case u'y': case u'h': case u'n': case u's':
        case u'w': case u'q': case u'c':
            return true;
        default:
            break;
        }
    }
    return plain.contains(QLatin1String("ttttt"), Qt::CaseInsensitive)
        || plain.contains(QLatin1String("a/p"), Qt::CaseInsensitive)
        || plain.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------------------------
// Number patterns

struct NumberToken
{
    enum Kind { Literal, IntegerDigit, Point, FractionDigit, Exponent } kind;
    QString text;         // literal text; for Exponent the letter written ("E" or "e")
    bool exponentPlus = false;
};

// What one section asks for, gathered before rendering because scaling, grouping and rounding
// depend on the whole section, while the tokens keep the order in which the parts are written out.
struct NumberPattern
{
    QList<NumberToken> tokens;
    int integerPlaceholders = 0;
    // Counted from the first 0 onwards, including any "#" after it: "#,##0" asks for one digit,
    // "0##" for three.
    int minIntegerDigits = 0;
    int fractionPlaceholders = 0;
    // The position of the last 0 after the point: ".00#" asks for two decimals and ".0#0" for
    // three.
    int minFractionDigits = 0;
    bool grouping = false;
    int thousandsScale = 0;
    // Each one multiplies the value by a hundred; a "%" inside quotes or after a backslash is not
    // counted.
    int percents = 0;
    bool scientific = false;
    int minExponentDigits = 0;
};

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

NumberPattern parseNumberPattern(const QString &section)
{
    NumberPattern p;
    bool afterPoint = false;
    bool seenZero = false;
    // Neighbouring literals are joined into one token. This is also why a comma can tell from the
    // last token alone whether it directly follows a digit placeholder.
    auto addLiteral = [&p](const QString &text) {
        if (!p.tokens.isEmpty() && p.tokens.last().kind == NumberToken::Literal)
            p.tokens.last().text += text;
        else
            p.tokens.append({NumberToken::Literal, text});
    };
    const qsizetype n = section.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            // A literal without a closing quote runs to the end of the section.
            const qsizetype end = section.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? n : end;
            addLiteral(section.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == u'\\') {
            // A backslash at the very end escapes nothing and is dropped.
            if (i + 1 < n)
                addLiteral(QString(section[++i]));
        } else if (isPlaceholder(c)) {
            if (afterPoint) {
                p.tokens.append({NumberToken::FractionDigit, QString(c)});
                ++p.fractionPlaceholders;
                if (c == u'0')
                    p.minFractionDigits = p.fractionPlaceholders;
            } else {
                p.tokens.append({NumberToken::IntegerDigit, QString(c)});
                ++p.integerPlaceholders;
                if (c == u'0')
                    seenZero = true;
                if (seenZero)
                    ++p.minIntegerDigits;
            }
        } else if (c == u'.' && !afterPoint && !p.scientific) {
            afterPoint = true;
            p.tokens.append({NumberToken::Point, QString()});
        } else if (c == u',') {
            // Between digit placeholders a comma groups thousands; after the last integer
            // placeholder each comma divides by a thousand; anywhere else it is shown as written.
            const bool afterDigit = !p.tokens.isEmpty() && p.tokens.last().kind == NumberToken::IntegerDigit;
            qsizetype j = i;
            while (j < n && section[j] == u',')
                ++j;
            // In "#,##0" the comma stands between placeholders and turns grouping on. In "0,," the
            // run of two is not followed by one, so the value is divided by a million and 5000000
            // shows as 5. "0,.00" scales as well, because the point is no placeholder.
            if (afterDigit && j < n && isPlaceholder(section[j])) {
                p.grouping = true;
                i = j - 1;
            } else if (afterDigit && !afterPoint) {
                p.thousandsScale += int(j - i);
                i = j - 1;
            } else if (afterPoint) {
                // Ignored after the point, as the old function did.
                i = j - 1;
            } else {
                addLiteral(section.mid(i, j - i));
                i = j - 1;
            }
        } else if (c == u'%') {
            // The sign is both counted for the scaling and kept as text, so it appears where it
            // was written.
            ++p.percents;
            addLiteral(QStringLiteral("%"));
        } else if ((c == u'E' || c == u'e') && i + 1 < n && (section[i + 1] == u'+' || section[i + 1] == u'-')
                   && !p.scientific) {
            NumberToken token{NumberToken::Exponent, QString(c)};
            token.exponentPlus = section[i + 1] == u'+';
            // Skips the letter and the sign. The zeros that follow set the least number of
            // exponent digits; a "#" there is consumed but asks for nothing.
            i += 2;
            while (i < n && isPlaceholder(section[i])) {
                if (section[i] == u'0')
                    ++p.minExponentDigits;
                ++i;
            }
            // The loop above stops on the first character after the exponent; stepping back lets
            // the outer loop's increment land on it.
            --i;
            p.scientific = true;
            p.tokens.append(token);
            // Placeholders after the exponent belong to it; later points are literal text.
            afterPoint = true;
        } else {
            addLiteral(QString(c));
        }
    }
    return p;
}

struct RenderedNumber
{
    QString text;
    bool zero = true;   // every digit shown is zero
};

// Renders the magnitude of value (its sign is the section's business).
RenderedNumber renderNumber(Decimal value, const NumberPattern &p)
{
    value.negative = false;
    // 0.256 under "0.0%" moves two places and shows as 25.6%. This must come before rounding, as
    // the decimals asked for are those of the scaled number.
    value.shift(2 * p.percents - 3 * p.thousandsScale);
    int exponent = 0;
    if (p.scientific && !value.isZero()) {
        // Moves the point so that as many digits stand before it as there are integer
        // placeholders: 1234.5 under "0.00E+00" has point 4, gets exponent 3 and shows as
        // 1.23E+03.
        exponent = value.point - p.integerPlaceholders;
        value.shift(-exponent);
        value.roundTo(p.fractionPlaceholders);
        // Rounding can add a digit: 9.999 becomes 10.00, which is brought back to 1.00 with the
        // exponent raised to 1.
        if (value.point > p.integerPlaceholders) {
            value.shift(-1);
            ++exponent;
        }
    } else {
        value.roundTo(p.fractionPlaceholders);
    }

    RenderedNumber result;
    // Taken after rounding, so that formatNumber can tell a value that vanished from one that was
    // zero to begin with.
    result.zero = value.isZero();

    std::string whole = value.integerDigits();
    // Below one there are no integer digits yet, so "#.00" shows 0.5 as .50 while "0.00" adds the
    // zero and shows 0.50.
    if (int(whole.size()) < p.minIntegerDigits)
        whole.insert(0, std::size_t(p.minIntegerDigits - int(whole.size())), '0');
    QString integerText;
    if (p.grouping) {
        // Built in one pass: inserting each separator into the finished text is quadratic.
        integerText.reserve(qsizetype(whole.size() + whole.size() / 3));
        // A separator goes where the digits still to come are a multiple of three. The padding
        // zeros are in place already and are grouped too: 12 under "0,000" shows as 0,012.
        for (std::size_t k = 0; k < whole.size(); ++k) {
            if (k > 0 && (whole.size() - k) % 3 == 0)
                integerText += u',';
            integerText += QLatin1Char(whole[k]);
        }
    } else {
        integerText = QString::fromStdString(whole);
    }
    std::string fraction = value.fractionDigits(p.fractionPlaceholders);
    // Drops trailing zeros that stand under "#" but stops at the last 0 of the pattern: 2.5 under
    // "0.0##" yields "500", cut to "5".
    while (int(fraction.size()) > p.minFractionDigits && fraction.back() == '0')
        fraction.pop_back();

    // Integer digits fill the placeholders from the right; whatever is left over goes into the
    // leftmost one, so no digit is ever lost to a short pattern.
    const qsizetype places = p.integerPlaceholders;
    // The length counts the separators as well, so the placeholders are matched with characters of
    // the grouped text and not with digits.
    const qsizetype length = integerText.size();
    int integerIndex = 0;
    int fractionIndex = 0;
    // With no integer placeholder the digits before the point still have to appear, so 12.5 under
    // ".00" shows as 12.50. A section with neither placeholder nor point shows just its literals.
    bool integerShown = places > 0;
    for (const NumberToken &token : p.tokens) {
        switch (token.kind) {
        case NumberToken::Literal:
            result.text += token.text;
            break;
        case NumberToken::IntegerDigit: {
            if (integerIndex == 0) {
                // 1234567 under "#,##0" is "1,234,567", nine characters for four placeholders. The
                // first takes 9 - 3 = 6 of them, "1,234,", and the others take one each.
                const qsizetype headLength = length - (places - 1);
                if (headLength > 0)
                    result.text += integerText.left(headLength);
            } else {
                const qsizetype at = length - (places - integerIndex);
                // Negative when the number is shorter than the pattern: 5 under "###" leaves the
                // first two placeholders without output.
                if (at >= 0)
                    result.text += integerText[at];
            }
            ++integerIndex;
            break;
        }
        case NumberToken::Point:
            if (!integerShown) {
                result.text += integerText;
                integerShown = true;
            }
            // Written even when no decimal follows, so 5 under "0.##" shows as "5." with the
            // point.
            result.text += u'.';
            break;
        case NumberToken::FractionDigit:
            // The trimmed fraction may be shorter than the run of placeholders, and those left
            // over write nothing.
            if (fractionIndex < int(fraction.size()))
                result.text += QChar(fraction[std::size_t(fractionIndex)]);
            ++fractionIndex;
            break;
        case NumberToken::Exponent: {
            result.text += token.text;
            // A negative exponent gets its minus under both "E+" and "E-"; the plus is shown only
            // where the pattern wrote one.
            if (exponent < 0)
                result.text += u'-';
            else if (token.exponentPlus)
                result.text += u'+';
            result.text += QStringLiteral("%1").arg(std::abs(exponent), p.minExponentDigits, 10, QLatin1Char('0'));
            break;
        }
        }
    }
    return result;
}

// Chooses the section by the sign of the value: the first for positive, the second for negative,
// the third for zero. The section for null is FormatValue's business.
QString formatNumber(const Decimal &value, const QString &pattern)
{
    const QStringList sections = splitSections(pattern);
    const bool negative = value.negative && !value.isZero();
    // An empty section counts as missing, so "0.00;;" shows negatives through the first section
    // with a minus.
    const bool hasNegativeSection = sections.size() >= 2 && !sections[1].isEmpty();
    const bool hasZeroSection = sections.size() >= 3 && !sections[2].isEmpty();

    if (value.isZero() && hasZeroSection)
        return renderNumber(value, parseNumberPattern(sections[2])).text;

    const QString &section = negative && hasNegativeSection ? sections[1] : sections[0];
    // A negative section states the sign itself: -5 under "0.00;(0.00)" shows as (5.00) with no
    // minus added.
    const bool addMinus = negative && !hasNegativeSection;
    const RenderedNumber shown = renderNumber(value, parseNumberPattern(section));
    if (shown.zero && !value.isZero()) {
        // A value that rounds to nothing is shown as zero, never as "-0.00".
        if (hasZeroSection)
            return renderNumber(Decimal(), parseNumberPattern(sections[2])).text;
        // Rendered again through the first section, which drops the brackets of a negative section
        // as well as an added minus: -0.001 under "0.00;(0.00)" shows as 0.00.
        if (negative)
            return renderNumber(Decimal(), parseNumberPattern(sections[0])).text;
    }
    return addMinus ? u'-' + shown.text : shown.text;
}

// ---------------------------------------------------------------------------------------------
// Date patterns

const char16_t *const MonthNames[12] = {u"一月", u"二月", u"三月", u"四月", u"五月", u"六月",
                                        u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};
// Both day tables start with Sunday, to match the weekday number that formatDate computes.
const char16_t *const DayNamesFull[7] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                         u"星期四", u"星期五", u"星期六"};
const char16_t *const DayNamesShort[7] = {u"周日", u"周一", u"周二", u"周三", u"周四", u"周五", u"周六"};

// The date given to a time that has none. parseTimeText and classify put such times on this day,
// and generalDate recognises them by it and leaves the date out.
QDate serialEpoch()
{
    return QDate(1899, 12, 30);
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Fixed to dashes and padded parts, independent of the desktop's settings.
QString shortDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3").arg(date.year(), 4, 10, QLatin1Char('0')).arg(twoDigits(date.month()), twoDigits(date.day()));
}

QString longDate(const QDate &date)
{
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QString longTime(const QTime &time)
{
    return QStringLiteral("%1:%2:%3").arg(time.hour()).arg(twoDigits(time.minute()), twoDigits(time.second()));
}

QString generalDate(const QDateTime &moment)
{
    const QTime time = moment.time();
    // Tested before midnight, so that the time 0:00:00 without a date shows as a time and not as
    // the day it is stored on.
    if (moment.date() == serialEpoch())
        return longTime(time);
    if (time == QTime(0, 0, 0))
        return shortDate(moment.date());
    return shortDate(moment.date()) + u' ' + longTime(time);
}

struct DateToken
{
    // The five kinds from AmPmUpper on must stay last: formatDate finds the twelve-hour marks by
    // comparing with AmPmUpper.
    enum Kind {
        Literal, Year4, Year2, DayOfYear, Day, Day2, DayShortName, DayName, ShortDate, LongDate,
        Weekday, WeekOfYear, Month, Month2, MonthShortName, MonthName, Quarter, Hour, Hour2,
        Minute, Minute2, Second, Second2, LongTime, GeneralDate, AmPmUpper, AmPmLower, APUpper,
        APLower, AmPmLocale
    } kind;
    QString text;
};

// Works in two passes. The first cuts the pattern into tokens by letter and run length; the second
// decides which "m" means minutes, which needs the neighbouring tokens on both sides.
QList<DateToken> parseDatePattern(const QString &pattern)
{
    QList<DateToken> tokens;
    auto addLiteral = [&tokens](const QString &text) {
        if (!tokens.isEmpty() && tokens.last().kind == DateToken::Literal)
            tokens.last().text += text;
        else
            tokens.append({DateToken::Literal, text});
    };
    auto add = [&tokens](DateToken::Kind kind) { tokens.append({kind, QString()}); };
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern[i];
        const char16_t lower = c.toLower().unicode();
        // No token is longer than six letters, so the run is counted no further: counting a long
        // run to its end at every step would make a long pattern quadratic.
        constexpr qsizetype kLongestToken = 6;
        qsizetype run = 1;
        while (run < kLongestToken && i + run < n && pattern[i + run].toLower() == c.toLower())
            ++run;
        const QStringView rest = QStringView(pattern).mid(i);
        if (c == u'"') {
            const qsizetype end = pattern.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? n : end;
            addLiteral(pattern.mid(i + 1, stop - i - 1));
            // This loop has no increment of its own, so each branch has to move i past what it
            // consumed.
            i = stop + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < n)
                addLiteral(QString(pattern[i + 1]));
            i += 2;
            continue;
        }
        // The AM/PM forms are tested before the single letters. Otherwise the m in them would be
        // read as a month. The case of the first letter decides the case of the output.
        if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
            add(c.isUpper() ? DateToken::AmPmUpper : DateToken::AmPmLower);
            i += 5;
            continue;
        }
        if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
            add(c.isUpper() ? DateToken::APUpper : DateToken::APLower);
            i += 3;
            continue;
        }
        if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
            add(DateToken::AmPmLocale);
            i += 4;
            continue;
        }
        qsizetype used = run;
        switch (lower) {
        case u'y':
            // A run that fits no token is split: "yyy" gives the two-digit year and then, in the
            // next round, the day of the year.
            if (run >= 4) { add(DateToken::Year4); used = 4; }
            else if (run >= 2) { add(DateToken::Year2); used = 2; }
            else add(DateToken::DayOfYear);
            break;
        case u'd':
            used = std::min<qsizetype>(run, 6);
            add(used == 1 ? DateToken::Day : used == 2 ? DateToken::Day2 : used == 3 ? DateToken::DayShortName
                : used == 4 ? DateToken::DayName : used == 5 ? DateToken::ShortDate : DateToken::LongDate);
            break;
        case u'm':
            // A run of more than four is split as well, so "mmmmm" is the month's name followed by
            // its number.
            used = std::min<qsizetype>(run, 4);
            add(used == 1 ? DateToken::Month : used == 2 ? DateToken::Month2
                : used == 3 ? DateToken::MonthShortName : DateToken::MonthName);
            break;
        case u'w':
            used = std::min<qsizetype>(run, 2);
            add(used == 1 ? DateToken::Weekday : DateToken::WeekOfYear);
            break;
        case u'q':
            used = 1;
            add(DateToken::Quarter);
            break;
        case u'h':
            used = std::min<qsizetype>(run, 2);
            add(used == 1 ? DateToken::Hour : DateToken::Hour2);
            break;
        case u'n':
            used = std::min<qsizetype>(run, 2);
            add(used == 1 ? DateToken::Minute : DateToken::Minute2);
            break;
        case u's':
            used = std::min<qsizetype>(run, 2);
            add(used == 1 ? DateToken::Second : DateToken::Second2);
            break;
        case u'c':
            used = 1;
            add(DateToken::GeneralDate);
            break;
        case u't':
            // Fewer than five are plain text. A longer run gives up five letters here and the rest
            // is read in the next round.
            if (run >= 5) {
                used = 5;
                add(DateToken::LongTime);
            } else {
                addLiteral(pattern.mid(i, run));
            }
            break;
        case u'/':
            used = 1;
            addLiteral(QStringLiteral("-"));   // the date separator of the Chinese locale
            break;
        default:
            used = 1;
            addLiteral(QString(c));
            break;
        }
        i += used;
    }

    // "m" and "mm" are minutes right after an hour or right before seconds, literals between.
    auto isField = [](const DateToken &t) { return t.kind != DateToken::Literal; };
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        DateToken &token = tokens[k];
        if (token.kind != DateToken::Month && token.kind != DateToken::Month2)
            continue;
        // Only the nearest field on each side counts. In "yyyy-mm-dd hh:mm" the first "mm" stands
        // between year and day and stays a month, while the second follows the hour and becomes
        // minutes.
        bool minute = false;
        for (qsizetype j = k - 1; j >= 0; --j) {
            if (!isField(tokens[j]))
                continue;
            minute = tokens[j].kind == DateToken::Hour || tokens[j].kind == DateToken::Hour2;
            break;
        }
        for (qsizetype j = k + 1; j < tokens.size() && !minute; ++j) {
            if (!isField(tokens[j]))
                continue;
            minute = tokens[j].kind == DateToken::Second || tokens[j].kind == DateToken::Second2;
            break;
        }
        if (minute)
            token.kind = token.kind == DateToken::Month ? DateToken::Minute : DateToken::Minute2;
    }
    return tokens;
}

QString formatDate(const QDateTime &moment, const QString &pattern)
{
    // The moment must be valid: an invalid date has month 0, which would index before the start of
    // the month names. FormatValue checks this for numbers, and classify for dates.
    const QList<DateToken> tokens = parseDatePattern(pattern);
    // One AM/PM mark switches the hours of the whole pattern to twelve, including those written
    // before it.
    const bool twelveHour = std::any_of(tokens.begin(), tokens.end(), [](const DateToken &t) {
        return t.kind >= DateToken::AmPmUpper;
    });
    const QDate date = moment.date();
    const QTime time = moment.time();
    const int weekday = date.dayOfWeek() % 7;   // 0 = Sunday
    int hour = time.hour();
    if (twelveHour) {
        // Midnight and noon both leave 0 and are shown as 12; 13 becomes 1.
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    // Uses the hour of the day, since the variable hour may have been reduced by now.
    const bool morning = time.hour() < 12;
    QString text;
    for (const DateToken &token : tokens) {
        switch (token.kind) {
        case DateToken::Literal: text += token.text; break;
        case DateToken::Year4: text += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')); break;
        case DateToken::Year2: text += twoDigits(date.year() % 100); break;
        case DateToken::DayOfYear: text += QString::number(date.dayOfYear()); break;
        case DateToken::Day: text += QString::number(date.day()); break;
        case DateToken::Day2: text += twoDigits(date.day()); break;
        case DateToken::DayShortName: text += QString::fromUtf16(DayNamesShort[weekday]); break;
        case DateToken::DayName: text += QString::fromUtf16(DayNamesFull[weekday]); break;
        case DateToken::ShortDate: text += shortDate(date); break;
        case DateToken::LongDate: text += longDate(date); break;
        // Counts Sunday as 1 and Saturday as 7.
        case DateToken::Weekday: text += QString::number(weekday + 1); break;
        case DateToken::WeekOfYear: {
            // Week 1 holds the first of January; weeks start on Sunday.
            const int firstWeekday = QDate(date.year(), 1, 1).dayOfWeek() % 7;
            // The first days are moved on by the weekday of 1 January. 2024 began on a Monday, so
            // 6 January gives (5 + 1) / 7 + 1 = 1, and Sunday the 7th gives (6 + 1) / 7 + 1 = 2.
            text += QString::number((date.dayOfYear() - 1 + firstWeekday) / 7 + 1);
            break;
        }
        case DateToken::Month: text += QString::number(date.month()); break;
        case DateToken::Month2: text += twoDigits(date.month()); break;
        // Both lengths use the same table, as there is no shorter form of the Chinese month names
        // here.
        case DateToken::MonthShortName:
        case DateToken::MonthName: text += QString::fromUtf16(MonthNames[date.month() - 1]); break;
        case DateToken::Quarter: text += QString::number((date.month() - 1) / 3 + 1); break;
        case DateToken::Hour: text += QString::number(hour); break;
        case DateToken::Hour2: text += twoDigits(hour); break;
        case DateToken::Minute: text += QString::number(time.minute()); break;
        case DateToken::Minute2: text += twoDigits(time.minute()); break;
        case DateToken::Second: text += QString::number(time.second()); break;
        case DateToken::Second2: text += twoDigits(time.second()); break;
        // Written from the time itself, so it keeps 24 hours even beside an AM/PM mark.
        case DateToken::LongTime: text += longTime(time); break;
        case DateToken::GeneralDate: text += generalDate(moment); break;
        case DateToken::AmPmUpper: text += morning ? QStringLiteral("AM") : QStringLiteral("PM"); break;
        case DateToken::AmPmLower: text += morning ? QStringLiteral("am") : QStringLiteral("pm"); break;
        case DateToken::APUpper: text += morning ? QStringLiteral("A") : QStringLiteral("P"); break;
        case DateToken::APLower: text += morning ? QStringLiteral("a") : QStringLiteral("p"); break;
        case DateToken::AmPmLocale: text += morning ? QStringLiteral("上午") : QStringLiteral("下午"); break;
        }
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Text patterns

// Where each character of text begins, then the text's end.
QList<qsizetype> characterStarts(const QString &text)
{
    QList<qsizetype> starts;
    starts.reserve(text.size() + 1);
    // A low surrogate that follows a high one belongs to the character before it; a surrogate
    // without its partner counts as a character. The end added last lets character k run from
    // entry k to entry k + 1, and an empty text gives the single entry 0.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()))
            starts.append(i);
    starts.append(text.size());
    return starts;
}

// Reads the chosen section once into pieces, then fits the value to them. The pieces are needed
// because filling from the right requires the number of placeholders beforehand.
QString formatText(const QString &value, bool isNull, const QString &pattern)
{
    const QStringList sections = splitSections(pattern);
    const bool empty = isNull || value.isEmpty();
    // A null is empty under a single section, literals included. An empty text does go through
    // that section, and its "@" placeholders give blanks.
    if (isNull && sections.size() < 2)
        return QString();
    const QString &section = empty && sections.size() >= 2 ? sections[1] : sections[0];

    struct Piece { bool placeholder; QChar kind; QString literal; };
    QList<Piece> pieces;
    bool leftToRight = false;
    int caseChange = 0;   // -1 lower, 1 upper
    int placeholders = 0;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            pieces.append({false, QChar(), section.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'\\') {
            if (i + 1 < section.size())
                pieces.append({false, QChar(), QString(section[++i])});
        } else if (c == u'@' || c == u'&') {
            pieces.append({true, c, QString()});
            ++placeholders;
        } else if (c == u'<') {
            // Applies to the whole value wherever it stands in the section, and the last of "<"
            // and ">" wins.
            caseChange = -1;
        } else if (c == u'>') {
            caseChange = 1;
        } else if (c == u'!') {
            leftToRight = true;
        } else {
            pieces.append({false, QChar(), QString(c)});
        }
    }
    QString source = empty ? QString() : value;
    // Done before the characters are counted, because a change of case can change the length, as
    // when "ß" becomes "SS".
    if (caseChange < 0)
        source = source.toLower();
    else if (caseChange > 0)
        source = source.toUpper();
    // With nothing to fill, the literals come first and the value follows whole: "a1" under >"No.
    // " shows as No. A1.
    if (placeholders == 0) {
        QString text;
        for (const Piece &piece : pieces)
            text += piece.literal;
        return text + source;
    }

    // Characters fill the placeholders from the right (from the left after "!"); characters
    // beyond the placeholders stay with the outermost one instead of being dropped. A character
    // beyond the basic plane is two units of the text and fills one placeholder whole: split, its
    // halves stood apart around a literal and showed as two broken characters.
    const QList<qsizetype> starts = characterStarts(source);
    const qsizetype length = starts.size() - 1;
    const auto character = [&](qsizetype k) { return source.mid(starts[k], starts[k + 1] - starts[k]); };
    QString text;
    int index = 0;
    for (const Piece &piece : pieces) {
        if (!piece.placeholder) {
            text += piece.literal;
            continue;
        }
        QString fill;
        if (leftToRight) {
            // The last placeholder takes the remainder: "abcde" under "!@@@" is filled as a, b and
            // cde.
            if (index < length)
                fill = index == placeholders - 1 ? source.mid(starts[index]) : character(index);
        } else {
            // "abcd" under "@@" gives 4 - 2 = 2 for the first placeholder, which takes the
            // characters up to and including that one, "abc", and the second takes "d". For a
            // short value the index is negative and the placeholder stays unfilled.
            const qsizetype at = length - (placeholders - index);
            if (index == 0)
                fill = at >= 0 ? source.left(starts[at + 1]) : QString();
            else if (at >= 0)
                fill = character(at);
        }
        // An unfilled "@" holds its place with a blank, while an unfilled "&" leaves nothing: "ab"
        // under "@@@" becomes " ab", under "&&&" just "ab".
        if (fill.isEmpty() && piece.kind == u'@')
            fill = QStringLiteral(" ");
        text += fill;
        ++index;
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Values

struct Classified
{
    // number is filled in when kind is Number, moment when it is Date. Null is the starting state,
    // so a path that returns early without setting it leaves the value to be treated as null.
    enum Kind { Null, Number, Date, Text } kind = Null;
    Decimal number;
    QDateTime moment;
    QString text;      // the value as text, for text patterns and for values left unchanged
    bool isBool = false;
    // FormatValue uses this to give back a text as it was written where it would otherwise rewrite
    // a number or date it recognised in it.
    bool fromText = false;   // the value came as text
};

QDateTime parseTimeText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    // The expression checks just the shape, so "25:00" passes it and is refused by QTime. Missing
    // seconds count as 0.
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.hasCaptured(3) ? match.captured(3).toInt() : 0);
    if (!time.isValid())
        return {};
    return QDateTime(serialEpoch(), time);
}

Classified classify(const QVariant &value)
{
    Classified c;
    if (!value.isValid() || value.isNull())
        return c;
    const int type = value.userType();
    // Tested outside the switch because the id of a registered type is given at run time and
    // cannot be a case label.
    if (type == qMetaTypeId<Currency>()) {
        c.kind = Classified::Number;
        c.number = decimalFromCurrency(value.value<Currency>());
        c.text = value.value<Currency>().toString();
        return c;
    }
    switch (type) {
    case QMetaType::Bool:
        c.kind = Classified::Number;
        c.isBool = true;
        // True counts as -1, so a number pattern such as "0" shows it as -1, while the word
        // formats merely ask whether it is zero.
        c.number = decimalFromInteger(value.toBool() ? 1 : 0, value.toBool());
        c.text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return c;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qlonglong n = value.toLongLong();
        c.kind = Classified::Number;
        c.number = decimalFromInteger(n < 0 ? std::uint64_t(0) - std::uint64_t(n) : std::uint64_t(n), n < 0);
        c.text = QString::number(n);
        return c;
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        c.kind = Classified::Number;
        c.number = decimalFromInteger(value.toULongLong(), false);
        c.text = QString::number(value.toULongLong());
        return c;
    case QMetaType::Double:
    case QMetaType::Float:
        c.kind = Classified::Number;
        c.number = decimalFromDouble(value.toDouble());
        if (value.userType() == QMetaType::Double) {
            // Replaces the fifteen-digit reading where the double is a large stored amount. A
            // float is not tried.
            if (const auto amount = amountOfDouble(value.toDouble()))
                c.number = *amount;
        }
        c.text = generalNumber(c.number);
        return c;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        c.moment = fromDbDate(value);
        // An invalid date or time leaves the kind at Null, so it is shown as an empty value rather
        // than as a wrong date.
        if (!c.moment.isValid())
            return c;
        c.kind = Classified::Date;
        c.text = generalDate(c.moment);
        return c;
    case QMetaType::QTime:
        if (!value.toTime().isValid())
            return c;
        c.kind = Classified::Date;
        c.moment = QDateTime(serialEpoch(), value.toTime());
        c.text = generalDate(c.moment);
        return c;
    default:
        break;
    }
    c.text = value.toString();
    c.fromText = true;
    // A number is tried before a date, so "2024" is a number. Dates follow in the order stored
    // form, written forms, time alone, and c.text keeps the wording whichever of them matches.
    if (const auto number = decimalFromText(c.text)) {
        c.kind = Classified::Number;
        c.number = *number;
        return c;
    }
    QDateTime moment = fromDbDate(c.text);
    if (!moment.isValid()) {
        // A date written as users and the old engine write it ("12/31/2026", "2024年2月29日",
        // "29-Feb-2004") is a date to a date pattern as much as the stored form is.
        if (const auto written = legacy::parseDateText(c.text))
            moment = *written;
    }
    if (!moment.isValid())
        moment = parseTimeText(c.text);
    if (moment.isValid()) {
        c.kind = Classified::Date;
        c.moment = moment;
        return c;
    }
    c.kind = Classified::Text;
    return c;
}

// Translates a format name, in whatever case, into the pattern it stands for. An empty result
// means the text is no such name, and FormatValue then goes on to the next reading.
QString namedNumberPattern(const QString &pattern)
{
    if (pattern.compare(QLatin1String("Currency"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("￥#,##0.00");
    if (pattern.compare(QLatin1String("Fixed"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0.00");
    if (pattern.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("#,##0.00");
    if (pattern.compare(QLatin1String("Percent"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0.00%");
    if (pattern.compare(QLatin1String("Scientific"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0.00E+00");
    return QString();
}

// FormatValue looks names up before it searches for date letters, since a name such as "Long Date"
// holds some itself and would be read as tokens.
QString namedDatePattern(const QString &pattern)
{
    if (pattern.compare(QLatin1String("General Date"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("c");
    if (pattern.compare(QLatin1String("Long Date"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("dddddd");
    if (pattern.compare(QLatin1String("Medium Date"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("yy-mmm-dd");
    if (pattern.compare(QLatin1String("Short Date"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("ddddd");
    if (pattern.compare(QLatin1String("Long Time"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("ttttt");
    // 14:30 shows as 02:30 下午, because the mark makes the hour count to twelve.
    if (pattern.compare(QLatin1String("Medium Time"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("hh:nn AMPM");
    if (pattern.compare(QLatin1String("Short Time"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("hh:nn");
    return QString();
}

// The first word stands for a value other than zero, the second for zero.
std::optional<std::pair<QString, QString>> namedWords(const QString &pattern)
{
    if (pattern.compare(QLatin1String("Yes/No"), Qt::CaseInsensitive) == 0)
        return std::pair{QStringLiteral("Yes"), QStringLiteral("No")};
    if (pattern.compare(QLatin1String("True/False"), Qt::CaseInsensitive) == 0)
        return std::pair{QStringLiteral("True"), QStringLiteral("False")};
    if (pattern.compare(QLatin1String("On/Off"), Qt::CaseInsensitive) == 0)
        return std::pair{QStringLiteral("On"), QStringLiteral("Off")};
    return std::nullopt;
}

// Dates are numbers to number patterns: their serial, whole days and the time of day.
Decimal serialOf(const QDateTime &moment)
{
    return decimalFromDouble(toDateSerial(moment));
}

} // namespace

// The order of the tests matters. Names come first because their letters would otherwise be read
// as pattern characters, then text patterns, then date patterns, and what is left is a number
// pattern.
QString FormatValue(const QVariant &value, const QString &pattern)
{
    const Classified v = classify(value);

    if (pattern.isEmpty()) {
        // No pattern: texts stay as written, other values take their general form.
        switch (v.kind) {
        case Classified::Null: return QString();
        // A text such as "007" keeps its zeros and a Boolean shows as True or False instead of -1
        // or 0.
        case Classified::Number: return v.isBool || v.fromText ? v.text : generalNumber(v.number);
        case Classified::Date: return v.fromText ? v.text : generalDate(v.moment);
        case Classified::Text: return v.text;
        }
    }

    if (const auto words = namedWords(pattern)) {
        if (v.kind == Classified::Null)
            return QString();
        if (v.kind == Classified::Number)
            return v.number.isZero() ? words->second : words->first;
        if (v.kind == Classified::Date)
            return v.fromText ? v.text : serialOf(v.moment).isZero() ? words->second : words->first;
        return v.text;
    }

    if (pattern.compare(QLatin1String("General Number"), Qt::CaseInsensitive) == 0) {
        switch (v.kind) {
        case Classified::Null: return QString();
        // Unlike the case without a pattern, a number text is rewritten here: "1,234.50" becomes
        // 1234.5.
        case Classified::Number: return generalNumber(v.number);
        case Classified::Date: return v.fromText ? v.text : generalNumber(serialOf(v.moment));
        case Classified::Text: return v.text;
        }
    }

    if (const QString named = namedNumberPattern(pattern); !named.isEmpty()) {
        switch (v.kind) {
        case Classified::Null: return QString();
        case Classified::Number: return formatNumber(v.number, named);
        case Classified::Date: return v.fromText ? v.text : formatNumber(serialOf(v.moment), named);
        case Classified::Text: return v.text;
        }
    }

    QString datePattern = namedDatePattern(pattern);
    const QString plain = unquotedPattern(pattern);
    // A date given as a real date reaches this in its general form and a number as general number
    // text, so placeholders can be applied to them too.
    if (datePattern.isEmpty() && isTextPattern(plain))
        return formatText(v.text, v.kind == Classified::Null, pattern);
    // Dates have no sections for sign or zero, so whatever follows the first ";" is ignored.
    if (datePattern.isEmpty() && hasDateTokens(plain) && !hasDigitPlaceholders(plain))
        datePattern = splitSections(pattern).constFirst();

    if (!datePattern.isEmpty()) {
        switch (v.kind) {
        case Classified::Null: return QString();
        case Classified::Text: return v.text;
        case Classified::Date: return formatDate(v.moment, datePattern);
        case Classified::Number: {
            // A number is read as a date serial. One that gives no valid date is shown as its own
            // text.
            const QDateTime moment = fromDateSerial(v.number.toDouble());
            return moment.isValid() ? formatDate(moment, datePattern) : v.text;
        }
        }
    }

    switch (v.kind) {
    case Classified::Null: {
        const QStringList sections = splitSections(pattern);
        // The fourth section is for null. It is rendered with zero as the value, so its literals
        // appear and a 0 in it shows as 0: under 0.00;;;"none" a null shows as none.
        if (sections.size() >= 4)
            return renderNumber(Decimal(), parseNumberPattern(sections[3])).text;
        return QString();
    }
    case Classified::Text: return v.text;
    case Classified::Date: return v.fromText ? v.text : formatNumber(serialOf(v.moment), pattern);
    case Classified::Number: return formatNumber(v.number, pattern);
    }
    return v.text;
}

} // namespace kv

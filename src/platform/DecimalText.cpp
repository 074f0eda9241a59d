/*
 * Takes a number written as text apart into digits, point and sign without going through binary,
 * and turns that form into a double when one is wanted. The reader walks the text once from left
 * to right and refuses it whole if a character is left over. The conversion relies on the form the
 * reader produces: no leading zeros, and an empty digit string for zero.
 */
#include "platform/DecimalText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kv {

namespace {

bool isDigit(QChar c)
{
    // QChar::isDigit would also accept the digits of other scripts, while the arithmetic on u'0'
    // below needs ASCII ones.
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<DecimalText> readDecimalText(QStringView text, const DecimalSyntax &syntax)
{
    text = text.trimmed();
    DecimalText number;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        number.negative = text[i] == u'-';
        ++i;
    }
    if (syntax.currencySign && i < n && (text[i] == u'￥' || text[i] == u'¥')) {
        ++i;
        if (!number.negative && i < n && text[i] == u'-') {
            number.negative = true;
            ++i;
        }
    }
    std::string all;
    long long pointAt = -1;
    bool lastWasDigit = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            all.push_back(char(c.unicode()));
            lastWasDigit = true;
        } else if (c == u',' && syntax.separators && pointAt < 0 && lastWasDigit && i + 1 < n
                   && isDigit(text[i + 1])) {
            // Group lengths are not checked, so "1,2,3" reads as 123, but "1,,2" is refused
            // because a comma needs a digit on both sides.
            lastWasDigit = false;
        } else if (c == u'.' && pointAt < 0) {
            pointAt = static_cast<long long>(all.size());
            lastWasDigit = false;
        } else {
            break;
        }
    }
    if (all.empty())
        return std::nullopt;
    if (pointAt < 0)
        pointAt = static_cast<long long>(all.size());
    long long exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool exponentNegative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            exponentNegative = text[i] == u'-';
            ++i;
        }
        bool anyExponentDigit = false;
        for (; i < n && isDigit(text[i]); ++i) {
            anyExponentDigit = true;
            // Growth stops once the bound is reached, so a long exponent cannot overflow; the
            // clamp after the loop removes what the last step added.
            if (exponent < syntax.maxExponent)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
        }
        if (!anyExponentDigit)
            return std::nullopt;
        if (exponent > syntax.maxExponent)
            exponent = syntax.maxExponent;
        if (exponentNegative)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;

    std::size_t firstSignificant = 0;
    while (firstSignificant < all.size() && all[firstSignificant] == '0')
        ++firstSignificant;
    number.digits = all.substr(firstSignificant);
    // "0.05" collects "005" with the point after one digit; dropping two zeros leaves "5" and a
    // point of 1 - 2 = -1, that is 0.5 × 10^-1.
    number.point = pointAt - static_cast<long long>(firstSignificant) + exponent;
    if (number.digits.empty()) {
        number.point = 0;
        number.negative = false;
    }
    return number;
}

double decimalTextToDouble(const DecimalText &number)
{
    if (number.digits.empty())
        return 0.0;
    const std::string text = std::string(number.negative ? "-0." : "0.") + number.digits + 'e' + std::to_string(number.point);
    // from_chars reads the point whatever the desktop's language: strtod takes the decimal mark of
    // the C library's locale, a comma on a German desktop, and would stop at the point.
    double value = 0.0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range) {
        // from_chars leaves value untouched when the result is out of range, so the sign of the
        // point tells too large from too small.
        const double magnitude = number.point > 0 ? HUGE_VAL : 0.0;
        return number.negative ? -magnitude : magnitude;
    }
    return value;
}

} // namespace kv

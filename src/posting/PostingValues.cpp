/*
 * Converts between the value texts of a line and the numbers the posting code counts with.
 * Rounding is judged on the decimal text of a double instead of its binary value, so a tie is a
 * tie as it was written. Readers raise a type mismatch for a text that is no number, while a
 * number too large for an amount raises an overflow error; lineAmountsFit finds that second case
 * beforehand without an exception.
 */
#include "posting/PostingValues.h"

#include "platform/DecimalText.h"
#include "posting/GoodInfLine.h"
#include "posting/PostResult.h"

#include <stdexcept>

#include <charconv>
#include <cmath>
#include <string>

namespace kv {

namespace {

std::string shortestFixed(double value)
{
    // Plain notation of a double stays under 350 characters even for the smallest values, so the
    // buffer holds it and the result needs no check.
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

// Adds one unit in the last place of a plain decimal text of digits and at most one '.'.
std::string incrementLastDigit(std::string digits)
{
    // Carries from the right: a 9 turns to 0 and passes the carry on, so "9.99" becomes "0.00" and
    // then "10.00".
    int i = int(digits.size()) - 1;
    for (; i >= 0; --i) {
        if (digits[i] == '.')
            continue;
        if (digits[i] == '9') {
            digits[i] = '0';
            continue;
        }
        ++digits[i];
        return digits;
    }
    return "1" + digits;
}

} // namespace

double roundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0)
        return value;
    std::string text = shortestFixed(value);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.erase(0, 1);
    const auto dot = text.find('.');
    if (dot == std::string::npos || text.size() - dot - 1 <= std::size_t(decimals))
        return value;

    std::string kept = text.substr(0, dot + 1 + decimals);
    // With no decimals the cut leaves "2."; the dot goes so that the last character is the digit
    // whose parity decides a tie.
    if (kept.back() == '.')
        kept.pop_back();
    const std::string rest = text.substr(dot + 1 + decimals);
    bool up = false;
    if (rest[0] > '5') {
        up = true;
    } else if (rest[0] == '5') {
        // At no decimals 2.5 keeps "2", which is even and stays 2, while 3.5 keeps "3", which is
        // odd and goes up to 4.
        const bool exactHalf = rest.find_first_not_of('0', 1) == std::string::npos;
        if (!exactHalf) {
            up = true;
        } else {
            const char last = kept.back();
            up = ((last - '0') % 2) == 1;
        }
    }
    if (up)
        kept = incrementLastDigit(kept);
    double result = 0;
    std::from_chars(kept.data(), kept.data() + kept.size(), result);
    return negative ? -result : result;
}

QString numberText(double value)
{
    // Negative zero also compares equal to zero and would otherwise be written as "-0".
    if (value == 0)
        return QStringLiteral("0");
    return QString::fromStdString(shortestFixed(value));
}

void throwTypeMismatch()
{
    throw EngineError(13, QString(), QStringLiteral("类型不匹配"));
}

Currency readCurrency(const QString &text)
{
    const auto value = Currency::parse(text);
    if (!value) {
        // A number all the same, only one that no amount can hold.
        if (readDecimalText(text))
            throw std::overflow_error("amount out of range");
        throwTypeMismatch();
    }
    return *value;
}

Currency readLineQuantity(const QString &text)
{
    // What the record, the goods' average and the offsets count must be what the stock move puts
    // at the position: the number at the start of "1,000" is only 1.
    if (readDecimalText(text))
        return readCurrency(text);
    return Currency::fromLeadingNumber(text);
}

bool lineAmountsFit(const QStringList &sValues)
{
    for (int slot : {LineValue::Quantity, LineValue::Price, LineValue::Total}) {
        const QString text = sValues.value(slot);
        // A text that is no number passes; how to treat it is left to the readers.
        if (readDecimalText(text) && !Currency::parse(text))
            return false;
    }
    return true;
}

double readDouble(const QString &text)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throwTypeMismatch();
    return value;
}

} // namespace kv

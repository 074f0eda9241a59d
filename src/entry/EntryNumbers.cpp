/*
 * Reads box texts as Currency by peeling off parentheses, sign and currency symbol before parsing
 * the rest. The public functions share that one reader, so they agree on what counts as an amount.
 */
#include "entry/EntryNumbers.h"

#include "platform/DecimalText.h"

namespace kv {

namespace {

// The amount of a box text; *digitsOnly receives the number without sign, parentheses and "￥".
std::optional<Currency> readAmount(const QString &text, QString *digitsOnly)
{
    // "(￥3.00)" loses its parentheses and turns negative, then loses "￥", and "3.00" is parsed and
    // returned as -3.
    QString s = text.trimmed();
    bool negative = false;
    if (s.size() >= 2 && s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    bool hasSign = false;
    if (s.startsWith(QLatin1Char('-'))) {
        // Toggles instead of setting, so a minus inside parentheses cancels them: "(-3)" reads as
        // 3.
        negative = !negative;
        hasSign = true;
        s = s.mid(1).trimmed();
    } else if (s.startsWith(QLatin1Char('+'))) {
        hasSign = true;
        s = s.mid(1).trimmed();
    }
    if (s.startsWith(u'￥') || s.startsWith(u'¥')) {
        s = s.mid(1).trimmed();
        // The locale also writes the sign after the currency symbol: "￥-3.00".
        if (!hasSign && s.startsWith(QLatin1Char('-'))) {
            negative = !negative;
            s = s.mid(1).trimmed();
        }
    }
    // A sign still here is a second one, as in "--3", and is refused before the parser sees it.
    if (s.isEmpty() || s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+')))
        return std::nullopt;
    // Handed out before parsing, because EntryAmountBeyondRange needs the number exactly when
    // parsing fails.
    if (digitsOnly)
        *digitsOnly = s;
    const auto value = Currency::parse(s);
    if (!value)
        return std::nullopt;
    return negative ? -*value : *value;
}

} // namespace

std::optional<Currency> ReadEntryAmount(const QString &text)
{
    return readAmount(text, nullptr);
}

QString EntryAmountBeyondRangeText()
{
    return QStringLiteral("对不起!您输入的数值超出了允许的范围(最大为 922337203685477.5807),请更正后重试!");
}

bool EntryAmountBeyondRange(const QString &text)
{
    QString number;
    // readAmount must run first, as it fills number. "1000000000000000" fails as Currency but is a
    // decimal, so it gives true; "abc" is neither and gives false.
    return !readAmount(text, &number) && !number.isEmpty() && readDecimalText(number).has_value();
}

QString PlainEntryAmount(const QString &text)
{
    const auto value = ReadEntryAmount(text);
    return value ? value->toString() : text;
}

} // namespace kv

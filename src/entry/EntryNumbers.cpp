#include "entry/EntryNumbers.h"

namespace kv {

std::optional<Currency> ReadEntryAmount(const QString &text)
{
    QString s = text.trimmed();
    bool negative = false;
    if (s.size() >= 2 && s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    bool hasSign = false;
    if (s.startsWith(QLatin1Char('-'))) {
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
    if (s.isEmpty() || s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+')))
        return std::nullopt;
    const auto value = Currency::parse(s);
    if (!value)
        return std::nullopt;
    return negative ? -*value : *value;
}

QString PlainEntryAmount(const QString &text)
{
    const auto value = ReadEntryAmount(text);
    return value ? value->toString() : text;
}

} // namespace kv

#pragma once
// Pieces shared by the old-dialect adapter and the legacy SQL functions: the old engine's date
// literals and texts, its text form of numbers, its half-to-even rounding and its LIKE patterns.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace kv::legacy {

// A date and/or time as the old engine read it between # signs or in a text: "2024-01-31",
// "2024/1/31 8:05", "1/31/2024" (month first, day first only when that is no date), "8:00:00 PM".
// A time alone falls on the run time's day zero, 1899-12-30. std::nullopt for anything else.
std::optional<QDateTime> parseDateText(const QString &text);
// "YYYY-MM-DD HH:MM:SS", the form every date is stored in; empty for an invalid value.
QString dateText(const QDateTime &time);
// True for a text exactly in the stored date form.
bool isStoredDate(const QString &text);
// The old run time's text of a number: "12" for 12.0, "0.5", "1E+16"; at most 15 significant digits.
QString numberText(double value);
// Rounds half-to-even at `decimals` places, going by the decimal value the double was written from.
double roundHalfEven(double value, int decimals);

// A compiled pattern of the old LIKE: * any run, ? one character, # one digit, [a-z] [!a] one
// character in or out of a list, case-insensitive. An optional escape character makes the next one plain.
class WildcardPattern
{
public:
    // std::nullopt and *error set for an invalid pattern (an unclosed "[" or a descending range).
    static std::optional<WildcardPattern> compile(const QString &pattern, QString *error,
                                                  char32_t escape = 0);
    bool matches(const QString &text) const;

private:
    struct Item
    {
        enum Kind { Literal, Any, Digit, Set, Star } kind = Literal;
        char32_t ch = 0;
        bool negated = false;
        QList<QPair<char32_t, char32_t>> ranges;
    };
    bool itemMatches(const Item &item, char32_t c) const;
    std::vector<Item> m_items;
};

} // namespace kv::legacy

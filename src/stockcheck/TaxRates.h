#pragma once
// Corrections of the value-added tax rate (增值税率(‰), whole per mille) of stock-out records, as the
// profit view shows them: the batch replace gives every record the view shows one new rate.
#include <QLocale>
#include <QString>
#include <QVariantList>

#include <optional>

namespace kv {

class Database;
class UserService;

// A number as the user's locale writes it ("1.234,5" in German, "1 234,5" in French, a currency sign
// before or after it), in the program's own plain form ("1234.5"); none when that locale does not
// read the text as a number, or writes numbers as the program does.
std::optional<QString> LocaleNumberText(const QString &typed, const QLocale &locale = QLocale());

// A number typed into an input box, read as a general number: a numeric text whole, in the user's
// locale first ("12,5" under a decimal comma) and else in the program's own form, with its
// thousands separators and currency sign ("1,250.5", "￥12", also in full-width forms), any other
// text as the number it begins with ("13abc" is 13), else 0. `overflow` tells a number beyond the
// range of a double.
double TypedNumber(const QString &text, bool *overflow);

// The rate a typed text stands for: read as a general number (a numeric text, else the number it
// begins with, else 0) and rounded to a whole number, halves to the even neighbour (17.5 → 18,
// 16.5 → 16).
long RateFromText(const QString &text);

// Gives every stock-out record of the profit view's statement (a SELECT over 利润核算表 whose row
// key is the 出库记录表 row) the rate, in one transaction under the writer lock: all of them change
// or, after a failure, none. With shownKeys, only those of its records the view showed (their row
// keys). Returns the records changed; raises DbError (nothing changed).
int ReplaceTaxRates(Database &db, UserService &ui, const QString &profitViewSql, long rate,
                    const std::optional<QVariantList> &shownKeys = std::nullopt);

} // namespace kv

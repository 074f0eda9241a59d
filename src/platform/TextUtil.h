#pragma once
// Text in the Simplified-Chinese code page (GBK): sizes of Text columns count its bytes.
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

int gbkByteLength(const QString &text);
// The longest head of text whose GBK byte length is <= maxBytes, never cutting a character.
QString gbkLeft(const QString &text, int maxBytes);
// Splits text into pieces of at most maxBytes GBK bytes each, never inside a character.
QStringList gbkSplit(const QString &text, int maxBytes);
QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);
// The number at the start of a text, as the old Val: blanks skipped, "&H" hex, "1e3", "12abc" -> 12.
// A number that overflows reads as 0.
double leadingNumber(const QString &text);
// The same, telling an overflow (which the old run time raised as an error) by nullopt.
std::optional<double> leadingNumberChecked(const QString &text);

} // namespace kv

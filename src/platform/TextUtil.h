#pragma once
// Text in the Simplified-Chinese code page (GBK): sizes of Text columns count its bytes.
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace kv {

int gbkByteLength(const QString &text);
// The longest head of text whose GBK byte length is <= maxBytes, never cutting a character.
QString gbkLeft(const QString &text, int maxBytes);
// Splits text into pieces of at most maxBytes GBK bytes each, never inside a character.
QStringList gbkSplit(const QString &text, int maxBytes);
QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);
// GB18030, the code page's full form: every character has bytes, nothing becomes "?". Print
// templates and their spool files are written in it; fromGbk reads it too.
QByteArray toGb18030(const QString &text);
// True when the text holds half of a UTF-16 surrogate pair without the other half: such text has no
// UTF-8 form and would be stored as "?".
bool hasLoneSurrogate(QStringView text);
// The message that refuses such a text.
QString loneSurrogateText();

// The number at the start of a text, as the old Val: blanks skipped, "&H" hex, "1e3", "12abc" -> 12.
// A number beyond the range of a double ("1e309") gives 0; callers that must report it instead pass
// `overflow`, which is set to whether that happened.
double leadingNumber(const QString &text);
double leadingNumber(const QString &text, bool *overflow);
// The same, telling an overflow (which the old run time raised as an error) by nullopt.
std::optional<double> leadingNumberChecked(const QString &text);

// A number typed in the user's locale ("1.234,5" in German, "1 234,5" in French), written again in
// the program's own form ("1234.5"); nullopt when the locale does not read the text as a number of
// its form. Every blank is the group mark where the locale groups with a blank, and the keyboard's
// apostrophe where it groups with one; a first group of a lone 0 ("0.125" in German) is no grouped
// number but a point typed with the point key.
std::optional<QString> localeNumberText(const QString &typed, const QLocale &locale = QLocale());
// The other way: a figure in the program's own form ("￥1,234.50") with the locale's group and
// decimal marks ("￥1.234,50" in German), as a user of that locale reads and types it.
QString inLocaleNumberForm(const QString &programForm, const QLocale &locale = QLocale());

} // namespace kv

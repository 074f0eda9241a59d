#pragma once
// Text in the Simplified-Chinese code page (GBK): sizes of Text columns count its bytes.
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

} // namespace kv

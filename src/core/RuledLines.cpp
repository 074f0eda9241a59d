/*
 * Sets a heading between two rules and writes it to an open device: the measured width of the text
 * decides the length of the rule, the lines are joined into one string, and that string is encoded
 * and written in one call.
 */
#include "core/RuledLines.h"

#include "core/FileHelpers.h"

#include <QIODevice>
#include <QStringEncoder>

namespace kv {

int RuledTextWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text) {
        // From width 3 a tab goes to (3 / 8 + 1) * 8 = 8, from width 8 to 16.
        if (c == u'\t')
            width = (width / 8 + 1) * 8;
        else if (c.isLowSurrogate())
            continue;   // a character beyond the basic plane counts once, by its first half
        else
            width += c.unicode() < 0x80 ? 1 : 2;
    }
    return width;
}

QString RuledBlock(const QString &text, const QString &fill, const QString &lead, bool noLower, bool noUpper)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString rule = fill.isEmpty() ? QString() : lead + fill.repeated(RuledTextWidth(text));
    QString out;
    if (!noUpper)
        out += rule + crlf;
    out += lead + text + crlf;
    if (!noLower)
        out += rule + crlf;
    return out;
}

int WriteRuledLine(const QString &text, QIODevice &file, const QString &fill, const QString &lead, bool noLower,
                   bool noUpper)
{
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder.encode(RuledBlock(text, fill, lead, noLower, noUpper));
    return writeWhole(file, bytes) ? 1 : 0;
}

} // namespace kv

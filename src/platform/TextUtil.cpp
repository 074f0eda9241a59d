#include "platform/TextUtil.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>
#include <cstdint>
#include <string>

namespace kv {

namespace {

// Length in UTF-16 units of the character starting at `i`: a surrogate pair is one character.
qsizetype characterLength(const QString &text, qsizetype i)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return 2;
    return 1;
}

// GBK bytes of one character. A character the code page lacks is written as the encoder's "?"
// replacement, one byte, which is what ends up in the column; a stray half of a surrogate pair
// counts the same.
int characterBytes(QStringView character)
{
    if (character.size() == 1 && character[0].unicode() < 0x80)
        return 1;
    // Opening the code page costs more than encoding one character, so each thread keeps one.
    thread_local QStringEncoder encoder("GBK");
    encoder.resetState();
    const QByteArray bytes = encoder.encode(character);
    return bytes.isEmpty() ? 1 : int(bytes.size());
}

} // namespace

int gbkByteLength(const QString &text)
{
    int total = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = characterLength(text, i);
        total += characterBytes(QStringView(text).mid(i, length));
        i += length;
    }
    return total;
}

QString gbkLeft(const QString &text, int maxBytes)
{
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype length = characterLength(text, i);
        const int bytes = characterBytes(QStringView(text).mid(i, length));
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        i += length;
    }
    return text.left(i);
}

QStringList gbkSplit(const QString &text, int maxBytes)
{
    QStringList pieces;
    qsizetype start = 0;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = characterLength(text, i);
        const int bytes = characterBytes(QStringView(text).mid(i, length));
        // A character wider than the limit still goes into a piece of its own rather than being lost.
        if (used + bytes > maxBytes && i > start) {
            pieces.append(text.mid(start, i - start));
            start = i;
            used = 0;
        }
        used += bytes;
        i += length;
    }
    if (start < text.size())
        pieces.append(text.mid(start));
    return pieces;
}

QByteArray toGbk(const QString &text)
{
    // A stray half of a surrogate pair would otherwise vanish (the encoder waits for the other
    // half); it is written as "?" like any other character the code page lacks.
    QString clean;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool paired = c.isHighSurrogate() ? i + 1 < text.size() && text[i + 1].isLowSurrogate()
                          : c.isLowSurrogate() ? i > 0 && text[i - 1].isHighSurrogate()
                                               : true;
        if (!paired) {
            if (clean.isNull())
                clean = text;
            clean[i] = u'?';
        }
    }
    thread_local QStringEncoder encoder("GBK");
    encoder.resetState();
    return encoder.encode(clean.isNull() ? text : clean);
}

QString fromGbk(const QByteArray &bytes)
{
    // GB18030 reads every GBK byte sequence the same way and also its four-byte forms.
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

QByteArray toGb18030(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

namespace {

// The old Val skipped spaces, tabs and line feeds wherever they stood.
bool isValBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// "&H1F" and "&O17": the old run time read them as 16-bit integers when they fit 16 bits and as
// 32-bit ones otherwise, so "&HFFFF" is -1 and "&H10000" is 65536.
double radixNumber(const QString &digits, int radix, bool *overflow)
{
    std::uint64_t value = 0;
    bool tooLarge = false;
    for (const QChar c : digits) {
        int digit = -1;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0 || digit >= radix)
            break;
        value = value * std::uint64_t(radix) + std::uint64_t(digit);
        if (value > 0xFFFFFFFFull)
            tooLarge = true;
    }
    if (tooLarge) {
        if (overflow)
            *overflow = true;
        return 0.0;
    }
    if (value <= 0xFFFFull)
        return double(std::int16_t(std::uint16_t(value)));
    return double(std::int32_t(std::uint32_t(value)));
}

} // namespace

double leadingNumber(const QString &text)
{
    return leadingNumber(text, nullptr);
}

std::optional<double> leadingNumberChecked(const QString &text)
{
    bool overflow = false;
    const double value = leadingNumber(text, &overflow);
    if (overflow)
        return std::nullopt;
    return value;
}

double leadingNumber(const QString &text, bool *overflow)
{
    if (overflow)
        *overflow = false;
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (!isValBlank(c))
            compact.append(c);
    }
    if (compact.startsWith(u'&')) {
        const QString rest = compact.mid(1);
        if (rest.startsWith(u'H', Qt::CaseInsensitive))
            return radixNumber(rest.mid(1), 16, overflow);
        if (rest.startsWith(u'O', Qt::CaseInsensitive))
            return radixNumber(rest.mid(1), 8, overflow);
        return radixNumber(rest, 8, overflow);
    }

    std::string number;
    qsizetype i = 0;
    const qsizetype n = compact.size();
    if (i < n && (compact[i] == u'+' || compact[i] == u'-')) {
        if (compact[i] == u'-')
            number.push_back('-');
        ++i;
    }
    bool anyDigit = false;
    bool seenPoint = false;
    for (; i < n; ++i) {
        const QChar c = compact[i];
        if (c >= u'0' && c <= u'9') {
            number.push_back(char(c.unicode()));
            anyDigit = true;
        } else if (c == u'.' && !seenPoint) {
            number.push_back('.');
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0.0;
    // The exponent counts only when digits follow it ("1e" is 1); "D" was the old double exponent.
    if (i < n && (compact[i] == u'e' || compact[i] == u'E' || compact[i] == u'd' || compact[i] == u'D')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < n && (compact[j] == u'+' || compact[j] == u'-')) {
            exponent.push_back(char(compact[j].unicode()));
            ++j;
        }
        bool anyExponentDigit = false;
        for (; j < n && compact[j] >= u'0' && compact[j] <= u'9'; ++j) {
            exponent.push_back(char(compact[j].unicode()));
            anyExponentDigit = true;
        }
        if (anyExponentDigit)
            number += exponent;
    }
    bool ok = false;
    const double value = QByteArray::fromStdString(number).toDouble(&ok);
    // An overflowing number had no value the old run time could return; 0 keeps totals finite.
    if (!ok || !std::isfinite(value)) {
        if (overflow)
            *overflow = true;
        return 0.0;
    }
    return value;
}

bool hasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

QString loneSurrogateText()
{
    return QStringLiteral("文本中含有无效的字符(不成对的 UTF-16 代理项),不能保存。请删除该字符后重试。");
}

std::optional<QString> localeNumberText(const QString &typed, const QLocale &locale)
{
    const QString group = locale.groupSeparator();
    const QString point = locale.decimalPoint();
    QString local = typed.trimmed();
    // A number copied from another program may be grouped with another blank than the locale's
    // (a no-break space for a narrow one), or with the apostrophe a keyboard types for the
    // typographic one: it is the same number.
    const QChar mark = group.size() == 1 ? group.at(0) : QChar();
    const bool blank = mark.isSpace() || mark == QChar(0x202F);
    const bool apostrophe = mark == QLatin1Char('\'') || mark == QChar(0x2019);
    for (QChar &ch : local)
        if ((blank && (ch.isSpace() || ch == QChar(0x202F))) || (apostrophe && (ch == QLatin1Char('\'') || ch == QChar(0x2019))))
            ch = mark;
    // Nobody writes 125 as "0.125", whatever the locale's reader accepts.
    QStringView digits = QStringView(local);
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')))
        digits = digits.mid(1).trimmed();
    if (!group.isEmpty() && digits.startsWith(QStringLiteral("0") + group))
        return std::nullopt;
    bool ok = false;
    locale.toDouble(local, &ok);
    if (!ok)
        return std::nullopt;
    if (!group.isEmpty())
        local.remove(group);
    local.replace(point, QStringLiteral("."));
    return local;
}

QString inLocaleNumberForm(const QString &programForm, const QLocale &locale)
{
    const QString group = locale.groupSeparator();
    const QString point = locale.decimalPoint();
    if (group == QLatin1String(",") && point == QLatin1String("."))
        return programForm;
    QString out;
    for (const QChar ch : programForm)
        out += ch == QLatin1Char(',') ? group : ch == QLatin1Char('.') ? point : QString(ch);
    return out;
}

} // namespace kv

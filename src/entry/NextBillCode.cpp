/*
 * Finds the number after a document's last one in two ways. One reads the text into a double
 * through LeadingNumber, adds 1 and writes it back with writeNumber. The other works on the
 * trailing digits alone, so the prefix and zero padding survive. The functions keep no state
 * between calls.
 */
#include "entry/NextBillCode.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace kv {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Whole values are written as integers, others with the digits a double keeps.
QString writeNumber(double value)
{
    // The 1e15 limit keeps the cast to qint64 in range; a larger whole value falls through to 15
    // significant digits.
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

} // namespace

double LeadingNumber(const QString &text)
{
    QString kept;
    // The blanks go first, wherever they stand, so "1 2" reads as 12.
    for (QChar c : text)
        if (!isBlank(c))
            kept.append(c);

    int i = 0;
    const int n = int(kept.size());
    QString number;
    if (i < n && (kept[i] == u'+' || kept[i] == u'-'))
        number.append(kept[i++]);
    bool digits = false;
    while (i < n && isAsciiDigit(kept[i])) {
        number.append(kept[i++]);
        digits = true;
    }
    if (i < n && kept[i] == u'.') {
        number.append(kept[i++]);
        while (i < n && isAsciiDigit(kept[i])) {
            number.append(kept[i++]);
            digits = true;
        }
    }
    // A lone sign or point counts as no number.
    if (!digits)
        return 0.0;
    // An exponent counts only when digits follow it.
    if (i < n && (kept[i] == u'e' || kept[i] == u'E' || kept[i] == u'd' || kept[i] == u'D')) {
        int j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < n && (kept[j] == u'+' || kept[j] == u'-'))
            exponent.append(kept[j++]);
        bool expDigits = false;
        while (j < n && isAsciiDigit(kept[j])) {
            exponent.append(kept[j++]);
            expDigits = true;
        }
        if (expDigits)
            number.append(exponent);
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString NextBillCode(const QString &sLast, bool alphaNo)
{
    if (!alphaNo)
        return writeNumber(LeadingNumber(sLast) + 1.0);

    int start = int(sLast.size());
    while (start > 0 && isAsciiDigit(sLast[start - 1]))
        --start;
    const QString prefix = sLast.left(start);
    const QString run = sLast.mid(start);

    qint64 value = 0;
    for (QChar c : run) {
        // Testing the limit after each digit keeps a run of any length from overflowing qint64.
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<qint32>::max())
            return QString();
    }
    ++value;
    if (value > std::numeric_limits<qint32>::max())
        return QString();
    // "A099" gives "A100", "A99" also gives "A100", and "AB", whose run is empty, gives "AB1".
    return prefix + QStringLiteral("%1").arg(value, int(run.size()), 10, QLatin1Char('0'));
}

} // namespace kv

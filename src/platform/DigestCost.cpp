/*
 * Reads the cost fields at the front of an Argon2 text and compares them with libsodium's limits,
 * without computing a hash.
 */
#include "platform/DigestCost.h"

#include <QRegularExpression>
#include <sodium.h>

namespace kv {

bool DigestCostAcceptable(const QByteArray &digest)
{
    static const QRegularExpression form(
        QStringLiteral("^\\$argon2id?\\$(?:v=[0-9]{1,5}\\$)?m=([0-9]{1,12}),t=([0-9]{1,12}),p=([0-9]{1,5})\\$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(digest));
    if (!match.hasMatch())
        return false;
    // The digit counts in the pattern keep these conversions from overflowing; m is in KiB,
    // libsodium's limit in bytes.
    const qulonglong memoryKiB = match.captured(1).toULongLong();
    const qulonglong passes = match.captured(2).toULongLong();
    const qulonglong lanes = match.captured(3).toULongLong();
    return lanes == 1 && passes >= 1 && passes <= crypto_pwhash_OPSLIMIT_MODERATE
           && memoryKiB <= crypto_pwhash_MEMLIMIT_MODERATE / 1024;
}

} // namespace kv

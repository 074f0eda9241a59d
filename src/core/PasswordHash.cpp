/*
 * Turns a password into a salted digest text for storage and checks a typed password against the
 * stored text. VerifyPassword converts its text to UTF-8 and passes the bytes to
 * VerifyPasswordBytes, which chooses digest check or plain comparison by the mark ProtectPassword
 * puts in front. Both digest paths initialise libsodium first.
 */
#include "core/PasswordHash.h"

#include "platform/DigestCost.h"

#include <sodium.h>
#include <stdexcept>

namespace kv {

namespace {

void ensureSodium()
{
    // A repeated sodium_init returns 1, so only a negative result means failure; the static keeps
    // the first result.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// Overwrites a temporary copy of a password before its memory is given back.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
}

} // namespace

QString ProtectPassword(const QString &password, PasswordCost cost)
{
    if (password.isEmpty())
        return {};
    ensureSodium();
    const unsigned long long ops = cost == PasswordCost::Minimal ? crypto_pwhash_OPSLIMIT_MIN
                                                                 : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = cost == PasswordCost::Minimal ? crypto_pwhash_MEMLIMIT_MIN
                                                     : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(out, utf8.constData(), size_t(utf8.size()), ops, mem);
    // Comes before the rc test so that the throw cannot skip it.
    wipe(utf8);
    if (rc != 0)
        throw std::runtime_error("out of memory while protecting a password");
    return QChar(kProtectedPasswordMark) + QString::fromLatin1(out);
}

bool IsProtectedPassword(const QString &stored)
{
    return !stored.isEmpty() && stored.at(0) == QChar(kProtectedPasswordMark);
}

bool VerifyPasswordBytes(const QString &stored, const char *utf8, std::size_t length)
{
    if (IsProtectedPassword(stored)) {
        ensureSodium();
        const QByteArray digest = stored.mid(1).toLatin1();
        // Verification takes its memory and time cost from the digest itself, so the cost is
        // checked first.
        return DigestCostAcceptable(digest) && crypto_pwhash_str_verify(digest.constData(), utf8, length) == 0;
    }
    QByteArray clear = stored.toUtf8();
    // sodium_memcmp reads length bytes from both sides, so sizes must match first; empty stored
    // text matches only length 0.
    bool same = size_t(clear.size()) == length
                && (length == 0 || sodium_memcmp(clear.constData(), utf8, length) == 0);
    wipe(clear);
    return same;
}

bool VerifyPassword(const QString &stored, const QString &password)
{
    QByteArray utf8 = password.toUtf8();
    const bool same = VerifyPasswordBytes(stored, utf8.constData(), size_t(utf8.size()));
    wipe(utf8);
    return same;
}

} // namespace kv

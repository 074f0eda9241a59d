#include "core/SystemPasswords.h"

#include "core/RegistrySettings.h"

#include <QHash>
#include <sodium.h>
#include <stdexcept>

namespace kv {

namespace {
const QString kAccountSetPasswordKey = QStringLiteral("AccountSetPassword");
const QString kInitialAdminPasswordKey = QStringLiteral("InitialAdminPassword");
const QString kDefaultAccountSetPassword = QStringLiteral("MORDWIX");
const QString kDefaultInitialAdminPassword = QStringLiteral("Qorup");
constexpr char16_t kProtectedMark = u'\u0001';
} // namespace

QString AccountSetPassword()
{
    return RegistrySettings().setting(kAccountSetPasswordKey, kDefaultAccountSetPassword);
}

QString SeniorAdminInitialPassword()
{
    return RegistrySettings().setting(kInitialAdminPasswordKey, kDefaultInitialAdminPassword);
}

QString ProtectInitialPassword(const QString &password)
{
    if (password.isEmpty())
        return {};
    // The digest is slow on purpose; one per password and run is enough for every new account set
    // made in that run (each still gets a salted digest, only not a fresh salt).
    static QHash<QString, QString> made;
    if (const auto it = made.constFind(password); it != made.constEnd())
        return it.value();
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(out, utf8.constData(), size_t(utf8.size()),
                                     crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    if (rc != 0)
        throw std::runtime_error("out of memory while protecting a password");
    const QString stored = QChar(kProtectedMark) + QString::fromLatin1(out);
    made.insert(password, stored);
    return stored;
}

} // namespace kv

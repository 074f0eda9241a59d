#include "core/SystemPasswords.h"

#include "core/PasswordHash.h"
#include "core/RegistrySettings.h"

#include <QHash>

namespace kv {

namespace {
const QString kAccountSetPasswordKey = QStringLiteral("AccountSetPassword");
const QString kInitialAdminPasswordKey = QStringLiteral("InitialAdminPassword");
const QString kDefaultAccountSetPassword = QStringLiteral("MORDWIX");
const QString kDefaultInitialAdminPassword = QStringLiteral("Qorup");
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
    // The digest is slow on purpose; one per password and run is enough for every new account set
    // made in that run (the initial password is public, so a shared salt gives nothing away).
    static QHash<QString, QString> made;
    if (const auto it = made.constFind(password); it != made.constEnd())
        return it.value();
    const QString stored = ProtectPassword(password);
    made.insert(password, stored);
    return stored;
}

} // namespace kv

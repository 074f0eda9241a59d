#pragma once
// The two built-in passwords of the system, each a setting with its one default here: the password
// of an account-set file, and the initial password of the built-in senior administrator of a new
// account set (which the login hint names). Also the protected form the administrator's password is
// stored in.
#include <QString>

namespace kv {

// The account-set password: the per-user setting "AccountSetPassword" (section "Settings"), default
// "MORDWIX".
QString AccountSetPassword();
// The senior administrator's initial password: the setting "InitialAdminPassword", default "Qorup".
QString SeniorAdminInitialPassword();

// The protected form of the initial password (ProtectPassword of core/PasswordHash.h), made once per
// run. Raises std::runtime_error when libsodium cannot work.
QString ProtectInitialPassword(const QString &password);

} // namespace kv

#pragma once
// The protected form of a user password: the mark U+0001 (a control character, which no password
// prompt lets a user type at the start of a password) followed by libsodium's crypto_pwhash_str text
// (Argon2id with its own random salt and cost, about 100 ASCII characters). A stored text without the
// mark is a clear password written by an older program; it is still accepted until the password is
// next set. An empty password is stored as empty text.
#include <QString>
#include <cstddef>

namespace kv {

// How slow the digest is. Interactive is libsodium's recommendation for logins; Minimal exists so
// tests that create many accounts stay fast and must never be chosen by the program.
enum class PasswordCost { Interactive, Minimal };

inline constexpr char16_t kProtectedPasswordMark = u'\u0001';

// The protected form of a password (empty text for an empty password). Raises std::runtime_error
// when libsodium cannot work (no memory for the digest).
QString ProtectPassword(const QString &password, PasswordCost cost = PasswordCost::Interactive);
// True when stored holds the protected form (begins with the mark).
bool IsProtectedPassword(const QString &stored);
// Whether password matches stored: the digest check for the protected form, an exact comparison
// (letter case counts) for a clear one. Nothing is trimmed here.
bool VerifyPassword(const QString &stored, const QString &password);
// The same for a password given as UTF-8 bytes that the caller keeps in protected memory.
bool VerifyPasswordBytes(const QString &stored, const char *utf8, std::size_t length);

} // namespace kv

#pragma once
// The password of the last login, kept for the re-validation that follows the opening of another
// account set without holding it in the clear for the whole run: it is sealed with a random key of
// its own (libsodium secretbox; the key lives in guarded memory that is unreadable between uses) and
// is only ever opened, inside matches(), to be compared. There is no way to read it back.
#include "core/PasswordHash.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace kv {

class SealedPassword
{
public:
    SealedPassword();
    ~SealedPassword();
    SealedPassword(const SealedPassword &) = delete;
    SealedPassword &operator=(const SealedPassword &) = delete;

    // Seals password (already trimmed by the caller), replacing what was held.
    void set(const QString &password);
    void clear();
    // True once a password (the empty one included) has been set.
    bool isSet() const { return m_set; }
    // Whether the sealed password matches a stored password (protected or clear form).
    bool matches(const QString &stored) const;
    // The protected form of the sealed password, for rewriting a matching clear stored one.
    QString protect(PasswordCost cost) const;

private:
    // Opens the sealed bytes into guarded memory for f(bytes, length); false when nothing is sealed.
    template<typename F> bool withOpened(F &&f) const;

    struct Key;
    std::unique_ptr<Key> m_key;
    QByteArray m_nonce;
    QByteArray m_sealed;
    bool m_set = false;
};

} // namespace kv

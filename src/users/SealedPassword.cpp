/*
 * Keeps a password encrypted in memory and opens it only for the moment of a check or a hash.
 * set() seals the UTF-8 text under a random key made for this object; matches() and protect() both
 * go through withOpened, which decrypts into a guarded buffer, hands it to a callback and frees
 * it. The key's memory is inaccessible except during a seal or an open.
 */
#include "users/SealedPassword.h"
#include "core/PasswordHash.h"

#include <sodium.h>
#include <stdexcept>

namespace kv {

// The sealing key and a scratch buffer for the opened password, both in libsodium's guarded memory
// (locked, surrounded by guard pages, zeroed when freed).
struct SealedPassword::Key
{
    unsigned char *bytes = nullptr;

    Key()
    {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not be initialised");
        bytes = static_cast<unsigned char *>(sodium_malloc(crypto_secretbox_KEYBYTES));
        if (!bytes)
            throw std::bad_alloc();
        crypto_secretbox_keygen(bytes);
        // From here each use must first make the key readable and then close it again; sodium_free
        // lifts the protection itself.
        sodium_mprotect_noaccess(bytes);
    }
    ~Key() { sodium_free(bytes); }
};

SealedPassword::SealedPassword() : m_key(std::make_unique<Key>()) {}

SealedPassword::~SealedPassword()
{
    clear();
}

// Overwrites the sealed bytes before releasing them, as clearing the array alone would leave them
// in freed memory.
void SealedPassword::clear()
{
    if (!m_sealed.isEmpty())
        sodium_memzero(m_sealed.data(), size_t(m_sealed.size()));
    m_sealed.clear();
    m_nonce.clear();
    m_set = false;
}

void SealedPassword::set(const QString &password)
{
    clear();
    QByteArray clearText = password.toUtf8();
    m_nonce.resize(crypto_secretbox_NONCEBYTES);
    // The key stays the same for the object's life, so each sealing needs a fresh nonce; repeating
    // one would break the encryption.
    randombytes_buf(m_nonce.data(), size_t(m_nonce.size()));
    m_sealed.resize(qsizetype(crypto_secretbox_MACBYTES) + clearText.size());
    sodium_mprotect_readonly(m_key->bytes);
    crypto_secretbox_easy(reinterpret_cast<unsigned char *>(m_sealed.data()),
                          reinterpret_cast<const unsigned char *>(clearText.constData()),
                          size_t(clearText.size()),
                          reinterpret_cast<const unsigned char *>(m_nonce.constData()), m_key->bytes);
    sodium_mprotect_noaccess(m_key->bytes);
    if (!clearText.isEmpty())
        sodium_memzero(clearText.data(), size_t(clearText.size()));
    m_set = true;
}

// Returns false without calling f when nothing is set, the buffer cannot be allocated or the
// sealed bytes fail authentication. The text has no terminating zero, so f must go by length, and
// it must not keep the pointer, which is freed right afterwards.
template<typename F>
bool SealedPassword::withOpened(F &&f) const
{
    if (!m_set)
        return false;
    const size_t length = size_t(m_sealed.size()) - crypto_secretbox_MACBYTES;
    // One byte more than needed, so an empty password still gets a buffer.
    auto *opened = static_cast<unsigned char *>(sodium_malloc(length + 1));
    if (!opened)
        return false;
    sodium_mprotect_readonly(m_key->bytes);
    const bool ok = crypto_secretbox_open_easy(
                        opened, reinterpret_cast<const unsigned char *>(m_sealed.constData()),
                        size_t(m_sealed.size()),
                        reinterpret_cast<const unsigned char *>(m_nonce.constData()), m_key->bytes)
                    == 0;
    sodium_mprotect_noaccess(m_key->bytes);
    if (ok)
        f(reinterpret_cast<const char *>(opened), length);
    sodium_free(opened);
    return ok;
}

// A password that is not set or cannot be opened counts as no match, since same then stays false.
bool SealedPassword::matches(const QString &stored) const
{
    bool same = false;
    withOpened([&](const char *utf8, size_t length) {
        same = VerifyPasswordBytes(stored, utf8, length);
    });
    return same;
}

// Returns an empty string when the password is not set or cannot be opened.
QString SealedPassword::protect(PasswordCost cost) const
{
    QString result;
    withOpened([&](const char *utf8, size_t length) {
        // A short-lived text copy, overwritten once the digest is made.
        QString password = QString::fromUtf8(utf8, qsizetype(length));
        result = ProtectPassword(password, cost);
        password.fill(u' ');
    });
    return result;
}

} // namespace kv

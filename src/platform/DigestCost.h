#pragma once
// A password digest is text that a file brings with it (the account set's password record, a user's
// stored password), and libsodium takes the cost of checking it from that text. A digest naming a
// cost beyond any this program gives (gigabytes of memory, millions of passes) would hold the opening
// of a set or a login for minutes or hours and take the machine's memory; such a digest is not
// checked and matches no password.
#include <QByteArray>

namespace kv {

// True when digest is an Argon2 text as crypto_pwhash_str writes it whose memory, passes and lanes
// lie within libsodium's moderate cost, above every cost this program gives a digest.
bool DigestCostAcceptable(const QByteArray &digest);

} // namespace kv

/*
 * Makes and checks stored passwords with libsodium, choosing between hash and plain comparison by
 * the prefix of the stored value. The UTF-8 copies made here are wiped after use; the QString
 * stays the caller's.
 */
#include "passwordhash.h"

#include <sodium.h>

namespace passwordhash {

static bool ready()
{
    // Runs once per process. sodium_init gives 1 when the library was already initialised, which
    // is no failure.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

bool isHashedForm(const QByteArray& stored)
{
    return stored.startsWith("$argon2id$");
}

QByteArray hash(const QString& password)
{
    if (!ready())
        return {};
    QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES] = {};
    const int rc =
        crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    if (rc != 0)
        return {};
    return QByteArray(out);
}

bool matches(const QByteArray& stored, const QString& typed)
{
    if (stored.isEmpty())
        return false;
    QByteArray utf8 = typed.toUtf8();
    bool ok = false;
    if (isHashedForm(stored)) {
        ok = ready() && crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                                 static_cast<unsigned long long>(utf8.size())) == 0;
    } else {
        // The sizes are compared first because sodium_memcmp reads the same number of bytes from
        // both sides.
        ok = stored.size() == utf8.size() && sodium_memcmp(stored.constData(), utf8.constData(),
                                                           static_cast<size_t>(utf8.size())) == 0;
    }
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    return ok;
}

bool needsRehash(const QByteArray& stored)
{
    // Also true when libsodium did not start; hash() then gives an empty array, which must not be
    // stored.
    if (!isHashedForm(stored) || !ready())
        return true;
    return crypto_pwhash_str_needs_rehash(stored.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

} // namespace passwordhash

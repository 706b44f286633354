#pragma once
// The stored form of a test leader's password: libsodium's Argon2id string, which starts
// with "$argon2id$". Any other stored value is an older plain password.

#include <QByteArray>
#include <QString>

namespace passwordhash {

bool isHashedForm(const QByteArray& stored);
// The Argon2id string of the password, or an empty array when hashing failed.
QByteArray hash(const QString& password);
// Whether the typed password matches the stored value: by the hash for the hashed form,
// by exact, case-sensitive comparison for an older plain value.
bool matches(const QByteArray& stored, const QString& typed);
// Whether the stored value should be replaced by a new hash (plain, or weaker parameters).
bool needsRehash(const QByteArray& stored);

} // namespace passwordhash

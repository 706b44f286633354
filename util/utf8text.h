#pragma once
// Text read back from UTF-8 bytes (the database, the settings, the recovery file).
#include "tessutil_export.h"

#include <QByteArrayView>
#include <QString>

namespace tessutil {

// The text of UTF-8 bytes with every character kept. It decodes as QString::fromUtf8 does
// (an invalid or cut sequence becomes U+FFFD), except that a leading U+FEFF is a character
// of the text, as it is anywhere else, and not a byte-order mark to drop.
TESSUTIL_EXPORT QString textFromUtf8(QByteArrayView utf8);

} // namespace tessutil

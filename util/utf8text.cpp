/*
 * Decodes UTF-8 bytes with a decoder built afresh for each call.
 */
#include "utf8text.h"

#include <QStringDecoder>

namespace tessutil {

QString textFromUtf8(QByteArrayView utf8)
{
    // Without Stateless, a sequence cut off at the end would be held back for a next call instead
    // of replaced.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    return decoder(utf8);
}

} // namespace tessutil

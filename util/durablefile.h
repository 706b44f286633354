#pragma once
// Files replaced as a whole: a finished file takes its final name in one step, and that
// name reaches the disk with its folder's entry.

#include "tessutil_export.h"

#include <QString>

namespace tessutil {

// Moves a finished file into place (in the same folder) and makes the new name durable:
// the rename, then the folder flushed to the disk. With `replace` an existing file of that
// name is replaced; without it the move is made only when nothing of that name exists
// (errno EEXIST otherwise). False, with the rename's errno, when the file was not moved;
// `from` then stands unchanged.
TESSUTIL_EXPORT bool moveIntoPlace(const QString& from, const QString& to, bool replace);

} // namespace tessutil

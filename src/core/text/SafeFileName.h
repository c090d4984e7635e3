#pragma once

#include <QString>

namespace calvetra {

// A file name made from data (a student's name, a class title) that is safe to join to a folder:
// path separators, "..", control characters and the characters that file systems refuse
// (<>:"/\|?*) become "_"; trailing dots and spaces, which Windows drops, become "_" too. A name
// longer than 200 bytes of UTF-8 is cut at a whole character, keeping its extension. Never empty,
// and never a name that climbs out of the folder it is joined to.
QString safeFileName(const QString &name);

} // namespace calvetra

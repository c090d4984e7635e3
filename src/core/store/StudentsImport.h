#pragma once

#include "db/Rows.h"

#include <QString>

namespace calvetra {

// The gender every pasted name starts with.
inline const QString kImportDefaultGender = QStringLiteral("ذكر");

// Pasted text (one name per line, as copied from a spreadsheet column) to import entries: maps
// with `name` (the line trimmed at both ends) and `gender` (kImportDefaultGender), in order.
// Lines that are empty or white space only are skipped; "\r\n" and a lone "\r" end a line too.
Rows parseImportText(const QString &text);

} // namespace calvetra

#pragma once

#include "db/Rows.h"

#include <QList>
#include <QString>

namespace calvetra {

// The gender every pasted name starts with.
inline const QString kImportDefaultGender = QStringLiteral("ذكر");

// Pasted text (one name per line, as copied from a spreadsheet column) to import entries: maps
// with `name` (the line trimmed at both ends) and `gender` (kImportDefaultGender), in order.
// Lines that are empty or white space only are skipped; "\r\n" and a lone "\r" end a line too.
// Lines keep only printable text: NUL, U+FFFD and other control characters are dropped.
Rows parseImportText(const QString &text);

struct DecodedText
{
    QString text;
    // Why the bytes are not text, or empty.
    QString error;
    // A UTF-8 file with lines that are not: those lines, from 1.
    QList<int> badLines;

    bool ok() const { return error.isEmpty(); }
};

// A names file as Windows editors and spreadsheets save it: UTF-8 with or without a byte-order
// mark, UTF-16 (little or big endian) with one, or Windows-1256 (the Arabic code page of Windows).
// A file that is none of these (binary, or holding NUL or control characters) is refused. A file
// that is not valid UTF-8 is read as Windows-1256 only when it holds no valid UTF-8 sequence of an
// Arabic letter; otherwise it is refused with the lines that are not valid UTF-8.
DecodedText decodeImportFile(const QByteArray &bytes);

// The lines (from 1) whose name is longer than the store keeps (kMaxNameLength).
QList<int> longNameLines(const QString &text);

} // namespace calvetra

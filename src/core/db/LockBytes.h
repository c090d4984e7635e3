#pragma once

#include <QString>

namespace calvetra::lockbytes {

// Bytes inside the page that holds SQLite's lock bytes (2^30 .. 2^30 + 511) but past them: SQLite
// never locks them and, with pages of 2 KiB or more (ours are 4 KiB), never reads or writes them
// either, which matters where locks are mandatory (Windows).
inline constexpr qint64 kLockByte = (qint64(1) << 30) + 1024;
// Held exclusively by the running program alone.
inline constexpr qint64 kProgramByte = kLockByte + 1;

// A handle on an existing file for locking, or -1 with the reason in *error.
qintptr open(const QString &file, QString *error);
// A lock on one byte that no other handle conflicts with, without waiting.
bool lock(qintptr handle, qint64 byte, bool exclusive);
void close(qintptr handle);

} // namespace calvetra::lockbytes

/*
 * Takes and drops one-byte locks on a file through the system's own calls, apart from SQLite's
 * locking. A caller opens a handle, locks bytes through it and keeps it open for as long as the
 * locks should last, since closing it is the only release offered here.
 */
#include "db/LockBytes.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace calvetra::lockbytes {

qintptr open(const QString &file, QString *error)
{
#ifdef Q_OS_WIN
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(file.utf16()), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (error)
            *error = QStringLiteral("cannot open %1 (error %2)").arg(file).arg(GetLastError());
        return -1;
    }
    return reinterpret_cast<qintptr>(handle);
#else
    // Both access modes are needed: a shared lock requires a descriptor open for reading, an
    // exclusive one a descriptor open for writing.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && error)
        *error = QStringLiteral("cannot open %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
    return fd;
#endif
}

bool lock(qintptr handle, qint64 byte, bool exclusive)
{
#ifdef Q_OS_WIN
    OVERLAPPED at{};
    // Windows takes the offset in two halves: kLockByte, 1073742848, gives that value here and 0
    // in OffsetHigh.
    at.Offset = DWORD(byte & 0xFFFFFFFF);
    at.OffsetHigh = DWORD(byte >> 32);
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    return LockFileEx(reinterpret_cast<HANDLE>(handle), flags, 0, 1, 0, &at);
#else
    struct flock range;
    // F_OFD_SETLK requires l_pid to be 0, which the clearing ensures.
    std::memset(&range, 0, sizeof range);
    range.l_type = exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
#ifdef F_OFD_SETLK
    // A lock of the open file description: SQLite closing its own descriptors of the file does not
    // drop it, as it would a classic process lock, and two descriptions in one process conflict.
    return ::fcntl(int(handle), F_OFD_SETLK, &range) == 0;
#else
    return ::fcntl(int(handle), F_SETLK, &range) == 0;
#endif
#endif
}

void close(qintptr handle)
{
    // The -1 of a failed open may be passed here without effect.
    if (handle < 0)
        return;
#ifdef Q_OS_WIN
    CloseHandle(reinterpret_cast<HANDLE>(handle));
#else
    ::close(int(handle));
#endif
}

} // namespace calvetra::lockbytes

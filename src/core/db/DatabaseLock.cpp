#include "db/DatabaseLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace calvetra {

namespace {
// Inside the page that holds SQLite's lock bytes (2^30 .. 2^30 + 511) but past them: SQLite never
// locks this byte and, with pages of 2 KiB or more (ours are 4 KiB), never reads or writes it
// either, which matters where locks are mandatory (Windows).
constexpr qint64 kLockByte = (qint64(1) << 30) + 1024;
} // namespace

bool DatabaseLock::tryLock(const QString &file, Mode mode, QString *error)
{
    release();
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
#ifdef Q_OS_WIN
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(file.utf16()), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return fail(QStringLiteral("cannot open %1 (error %2)").arg(file).arg(GetLastError()));
    OVERLAPPED at{};
    at.Offset = DWORD(kLockByte & 0xFFFFFFFF);
    at.OffsetHigh = DWORD(kLockByte >> 32);
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (!LockFileEx(handle, flags, 0, 1, 0, &at)) {
        CloseHandle(handle);
        return fail(QStringLiteral("%1 is in use by another program").arg(file));
    }
    m_handle = reinterpret_cast<qintptr>(handle);
#else
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("cannot open %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno))));
    struct flock range;
    std::memset(&range, 0, sizeof range);
    range.l_type = mode == Mode::Exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = kLockByte;
    range.l_len = 1;
#ifdef F_OFD_SETLK
    // A lock of the open file description: SQLite closing its own descriptors of the file does not
    // drop it, as it would a classic process lock.
    const int rc = ::fcntl(fd, F_OFD_SETLK, &range);
#else
    const int rc = ::fcntl(fd, F_SETLK, &range);
#endif
    if (rc != 0) {
        ::close(fd);
        return fail(QStringLiteral("%1 is in use by another program").arg(file));
    }
    m_handle = fd;
#endif
    m_file = file;
    return true;
}

bool DatabaseLock::lock(const QString &file, Mode mode, int waitMs, QString *error)
{
    QElapsedTimer timer;
    timer.start();
    while (!tryLock(file, mode, error)) {
        if (timer.elapsed() >= waitMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

void DatabaseLock::release()
{
    if (m_handle < 0)
        return;
#ifdef Q_OS_WIN
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
#else
    ::close(int(m_handle));
#endif
    m_handle = -1;
    m_file.clear();
}

} // namespace calvetra

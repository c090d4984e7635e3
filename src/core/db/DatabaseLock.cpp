/*
 * Keeps a byte of a file locked through an open handle, which is stored only once the lock is
 * taken, so a stored handle means a held lock. lock() repeats tryLock() until it succeeds or time
 * runs out.
 */
#include "db/DatabaseLock.h"

#include "db/LockBytes.h"

#include <QElapsedTimer>
#include <QThread>

namespace calvetra {

bool DatabaseLock::tryLock(const QString &file, Mode mode, QString *error)
{
    // Whatever was held goes first, even if the new attempt then fails.
    release();
    const qintptr handle = lockbytes::open(file, error);
    if (handle < 0)
        return false;
    if (!lockbytes::lock(handle, lockbytes::kLockByte, mode == Mode::Exclusive)) {
        lockbytes::close(handle);
        if (error)
            *error = QStringLiteral("%1 is in use by another program").arg(file);
        return false;
    }
    m_handle = handle;
    m_file = file;
    return true;
}

bool DatabaseLock::lock(const QString &file, Mode mode, int waitMs, QString *error)
{
    QElapsedTimer timer;
    timer.start();
    while (!tryLock(file, mode, error)) {
        // Checked after a try, so a wait of 0 still tries once.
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
    lockbytes::close(m_handle);
    m_handle = -1;
    m_file.clear();
}

} // namespace calvetra

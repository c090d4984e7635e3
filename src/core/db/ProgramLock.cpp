/*
 * Locks one byte of the database file and keeps the handle open as long as the lock is wanted.
 */
#include "db/ProgramLock.h"

#include "db/LockBytes.h"

namespace calvetra {

bool ProgramLock::tryLock(const QString &file, QString *error)
{
    release();
    const qintptr handle = lockbytes::open(file, error);
    if (handle < 0)
        return false;
    if (!lockbytes::lock(handle, lockbytes::kProgramByte, true)) {
        lockbytes::close(handle);
        if (error)
            *error = QStringLiteral("%1 is open in another copy of Calvetra").arg(file);
        return false;
    }
    // Kept only once the byte is locked, since isHeld() reads it.
    m_handle = handle;
    return true;
}

void ProgramLock::release()
{
    lockbytes::close(m_handle);
    m_handle = -1;
}

} // namespace calvetra

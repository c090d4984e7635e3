#pragma once

#include <QString>

namespace calvetra {

// An advisory lock on one byte of a database file, in the page SQLite never uses (the page holding
// byte 2^30), so it never meets SQLite's own locks. The program holds it shared for as long as it
// runs; the command-line tool takes it exclusively before it writes, so it cannot write a file the
// program has open, whatever path either of them used to reach the file.
class DatabaseLock
{
public:
    enum class Mode { Shared, Exclusive };

    DatabaseLock() = default;
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    ~DatabaseLock() { release(); }

    // Takes the lock on an existing file without waiting. False (with the
    // reason in *error) when another process holds it in a conflicting mode or the file cannot be
    // opened.
    bool tryLock(const QString &file, Mode mode, QString *error = nullptr);
    // Tries for up to `waitMs` milliseconds.
    bool lock(const QString &file, Mode mode, int waitMs, QString *error = nullptr);
    void release();

    bool isHeld() const { return m_handle >= 0; }

    QString file() const { return m_file; }

private:
    qintptr m_handle = -1;
    QString m_file;
};

} // namespace calvetra

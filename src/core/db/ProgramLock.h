#pragma once

#include <QString>

namespace calvetra {

// The running program's own hold on its database file, beside its shared DatabaseLock: one byte
// that only one program can hold. It belongs to the file, not to a name, so a second program on the
// same file is refused whatever instance name it was started with or path it used, while the
// command-line tool's transactions of rows still go side by side with it.
class ProgramLock
{
public:
    ProgramLock() = default;
    ProgramLock(const ProgramLock &) = delete;
    ProgramLock &operator=(const ProgramLock &) = delete;

    ~ProgramLock() { release(); }

    // False (with the reason in *error) when another program holds the file or it cannot be opened.
    bool tryLock(const QString &file, QString *error = nullptr);
    void release();

    bool isHeld() const { return m_handle >= 0; }

private:
    qintptr m_handle = -1;
};

} // namespace calvetra

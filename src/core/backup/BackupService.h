#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <stdexcept>

namespace calvetra {

// How an operation of BackupService ended. Every status other than Done leaves the institute's
// data as it was before the call (Failed says what could not be put back).
enum class BackupStatus {
    Done,
    Cancelled,        // no file was given
    WriteFailed,      // the backup copy could not be made or written to its destination
    InvalidFile,      // the chosen file is not a database of this program (or is damaged)
    SameAsLive,       // the chosen file is the database in use
    SafetyCopyFailed, // the current file could not be saved first, so it was not touched
    RolledBack,       // the new file could not be put in place or opened; the previous one is back
    DeleteFailed,     // the database file could not be deleted; it is still in use
    Failed,           // putting the previous file back failed too; the safety copy holds it
    Damaged,          // the database itself is damaged: no backup was made, an older one is untouched
    BrokenReferences, // the chosen file has rows that refer to missing rows; restored only when allowed
    NoSpace,          // too little free space for the work: refused before anything was written
};

// Rows of one table that refer to rows that do not exist.
struct BrokenReference
{
    QString table;
    int rows = 0;
};

// A copy whose check found the database damaged.
class DamagedDatabase : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A copy given up because its stop flag was raised; nothing of it is left.
class CopyStopped : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct BackupOutcome
{
    BackupOutcome() = default;

    BackupOutcome(BackupStatus status_, QString detail_ = {}, QString path_ = {})
        : status(status_)
        , detail(std::move(detail_))
        , path(std::move(path_))
    {
    }

    BackupStatus status = BackupStatus::Done;
    // A technical reason for the log and the command-line tool, never shown in a screen.
    QString detail;
    // The file made: the prepared copy, the saved backup, or the safety copy of a restore or wipe.
    QString path;
    // BrokenReferences (and a restore that allowed them): the tables and how many rows in each.
    QList<BrokenReference> broken;
    // NoSpace: what the work needs and what is free, in bytes, on the fullest volume.
    qint64 neededBytes = 0;
    qint64 freeBytes = 0;

    bool ok() const { return status == BackupStatus::Done; }
};

// What a chosen file holds, for the question asked before a restore.
struct RestorePreview
{
    // Done when it can be restored; BrokenReferences when only with the user's second word;
    // InvalidFile or SameAsLive otherwise (detail says why).
    BackupOutcome check;
    QDateTime fileTime; // when the file was last written, local time
    qint64 students = 0;
    qint64 payments = 0;
};

// "pay (2)، attendance (1)" for a message; the table names isolated left to right.
QString describeBroken(const QList<BrokenReference> &broken);
int brokenRows(const QList<BrokenReference> &broken);

// Backup, restore and wipe of the database file. The shared connection is closed before the file
// is touched and the database is left open again afterwards, whatever happened.
class BackupService
{
public:
    // Points where a test can make the work fail (by throwing from the hook).
    enum class Step {
        Recorded,       // restore: the checked copy is upgraded and holds its record, not yet in place
        NewFileInPlace, // restore: the chosen file has replaced the database, not yet opened
        Deleting,       // wipe: the safety copy is made, the file is about to be deleted
    };

    // The safety folder never holds more copies than this: the oldest go first.
    static constexpr int kSafetyCopiesKept = 10;
    // Room left on a volume beyond what a restore writes there.
    static constexpr qint64 kSpaceMargin = 8 * 1024 * 1024;

    // "backup_2024-3-5_Institute_mardelle.db": no leading zeros.
    static QString backupFileName(const QDate &day);

    // Writes a consistent, checked copy of the database into the temporary folder under today's
    // backup name (replacing a file of that name). outcome.path is the copy; it stays there.
    BackupOutcome prepareBackup();

    // Writes a prepared copy to where the user chose, replacing a file there only once the new copy
    // is complete and checked. Refuses the database file itself and SQLite's files beside it.
    BackupOutcome saveBackup(const QString &preparedCopy, const QString &destination);

    // prepareBackup and saveBackup in one call.
    BackupOutcome backupTo(const QString &destination);

    // Checks that the file (with its own write-ahead log or journal, read through SQLite from a
    // private copy) is a sound database of this program: integrity, a schema version from 1 to the
    // current one, the main tables and no broken foreign keys. Changes nothing beside the file.
    static BackupOutcome checkBackupFile(const QString &file);

    // What the chosen file holds (checked as restore checks it); opens nothing of the database in use.
    static RestorePreview previewRestore(const QString &file);

    // Replaces the content of the database by the chosen file's, through SQLite, after checking it
    // and keeping a safety copy of the current one. The chosen file is never changed. A private copy
    // of it is upgraded and given its `restore` record first, then written over the database in one
    // transaction, so no crash separates the restored data from its record. A file with broken
    // references is refused unless `allowBrokenReferences`. Any refusal before the data is replaced
    // opens nothing and leaves every file as it was; an attempt that changed nothing removes its
    // safety copy. Where no database exists yet, its folder is made. On success the in-memory
    // institute settings are read from the new file and the shared state holders start over.
    BackupOutcome restore(const QString &file, bool allowBrokenReferences = false);

    // Deletes the database after keeping a safety copy, and creates a new empty one.
    BackupOutcome wipe();

    // Copies the database (through SQLite, with what its log holds) into the safety folder as
    // "<reason>_<date>_<time>.db" and keeps only the newest kSafetyCopiesKept copies; `spare` (a copy
    // about to be restored) is never removed. A file SQLite cannot read is kept as its bytes.
    static BackupOutcome keepSafetyCopy(const QString &reason, const QString &spare = {});

    // The safety copies, newest first.
    static QStringList safetyCopies();

    // A page-by-page copy through SQLite's online backup, safe while other connections write, with
    // every commit still in the source's write-ahead log. Written beside the destination, checked
    // (quick_check and the program's tables), flushed and renamed over it, so the destination is
    // always the old file or the complete new one. When the source is quiescent the copy is
    // byte-identical to it. Throws DamagedDatabase when the check fails, CopyStopped soon after
    // `stop` is raised, std::exception otherwise; a failure leaves nothing behind.
    static void copyDatabase(const QString &source, const QString &destination,
                             const std::atomic<bool> *stop = nullptr);

    // What PRAGMA quick_check finds wrong with the database file, on a connection of its own (for a
    // worker thread), or nothing when it is sound or cannot be read at the moment.
    static QString findDamage(const QString &file);

    // Records in the database in use that a backup was saved to `file` (by the program itself when
    // `automatic`). Logs and carries on when it cannot: the backup itself is made.
    static void recordBackup(const QString &file, bool automatic = false);

    // The database in use or one of SQLite's files beside it (-wal, -shm, -journal).
    static bool isLiveFileOrSidecar(const QString &file);

    void setStepHook(std::function<void(Step)> hook) { m_stepHook = std::move(hook); }

    // Free bytes of the volume holding a folder; tests make a disk look nearly full.
    void setFreeSpaceProbe(std::function<qint64(const QString &folder)> probe) { m_freeSpace = std::move(probe); }

private:
    void step(Step which) const;
    BackupOutcome checkSpace(const QString &file, bool hadData) const;

    std::function<void(Step)> m_stepHook;
    std::function<qint64(const QString &)> m_freeSpace;
};

} // namespace calvetra

#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <thread>

namespace calvetra {

// How an automatic copy ended.
enum class AutoCopyStatus {
    Done,
    FolderMissing, // the chosen folder is not there (a drive not plugged in)
    NoSpace,       // too little free space where the copies go
    WriteFailed,   // the folder cannot be written, or the copy could not be made
    Damaged,       // the database is damaged: no copy was made, the older ones stay
    Stopped,       // given up (the program closed, or a restore needed the file): left for the next start
};

// One automatic copy in the backups folder, as its name tells.
struct AutoCopy
{
    QString path;
    QDateTime time;   // local, to the minute
    int sequence = 1; // 2, 3... for copies made within the same minute
    qint64 size = 0;
    bool ours = false; // written by the program on this computer, so the rotation may remove it
};

struct AutoCopyResult
{
    AutoCopyStatus status = AutoCopyStatus::Done;
    QString path;        // the new copy
    QString detail;      // for the debug log
    QStringList removed; // older copies the rotation removed
    qint64 elapsedMs = 0;

    bool ok() const { return status == AutoCopyStatus::Done; }
};

// The program's own copies of the database: one at the first start of each day and one at the close
// when something was written since the last copy, each on a thread of its own, verified, then
// rotated. The object owns that thread and joins it when it goes. Where copies go and how the last
// one ended live in the preferences, never in the institute's file (which only gets its record in
// the log of changes).
class AutoBackup : public QObject
{
    Q_OBJECT

public:
    // The rotation: the newest copy of each of the last days, weeks and months that have copies.
    static constexpr int kDailyKept = 7;
    static constexpr int kWeeklyKept = 4;
    static constexpr int kMonthlyKept = 12;
    // A verified copy older than this, and the home screen warns.
    static constexpr int kStaleDays = 3;
    // Room left on the volume beyond the copy.
    static constexpr qint64 kSpaceMargin = 8 * 1024 * 1024;

    explicit AutoBackup(QObject *parent = nullptr);
    ~AutoBackup() override;

    AutoBackup(const AutoBackup &) = delete;
    AutoBackup &operator=(const AutoBackup &) = delete;

    // The one that exists while the program runs (none in the command-line tool).
    static AutoBackup *instance();

    // Documents/Calvetra/backups.
    static QString defaultFolder();
    // Where copies go: the folder the user chose, or the default one.
    static QString folder();
    // An empty folder returns to the default one.
    static void setFolder(const QString &folder);

    // "calvetra_2026-12-17_0830.db"
    static QString copyName(const QDateTime &time);
    // The files of `folder` named like automatic copies, newest first; `ours` marks those this
    // program wrote.
    static QList<AutoCopy> copiesIn(const QString &folder);
    // The copies the rotation keeps, newest first: the newest of each of the last kDailyKept days,
    // kWeeklyKept weeks and kMonthlyKept months that have a copy.
    static QList<AutoCopy> keptByRotation(QList<AutoCopy> copies);

    // Makes one verified copy of `source` in `folder` under the name of `now`, then removes the
    // copies among `written` that the rotation no longer keeps. Runs on any thread; writes no
    // preferences. `createFolder`: the default folder is made when missing; a chosen one must exist.
    static AutoCopyResult makeCopy(const QString &source, const QString &folder, bool createFolder,
                                   const QDateTime &now, const QStringList &written,
                                   const std::atomic<bool> *stop = nullptr);

    // When the last verified copy was made (invalid before the first) and how the last attempt ended.
    static QDateTime lastCopyTime();
    static AutoCopyStatus lastStatus();

    enum class Warning {
        None,
        Failed, // the last attempt failed
        Stale,  // the last verified copy is older than kStaleDays
    };
    static Warning warning(const QDateTime &now);

    // No copy was made today yet, or the last one was left for this start.
    bool startOfDayDue() const;
    // The database was written (by this program) since the last copy was taken.
    bool writtenSinceLastCopy() const;

    // Starts a copy on the worker thread; false while one runs.
    bool start();

    bool isRunning() const { return m_job != nullptr; }

    // Waits, handling events, until the running copy ends or `ms` pass; true when none runs.
    bool waitFor(int ms);
    // Stops the running copy and joins its thread; the copy is left for the next start.
    void stop();

    // A copy that cannot be made now (the system is ending the session) is made at the next start.
    static void leaveForNextStart();

    // Stops the running copy of the instance, if any (a restore or a wipe needs the file alone).
    static void stopRunning();
    // The database file was replaced whole (restore, wipe): the next close makes a copy.
    static void noteFileReplaced();

signals:
    void finished(const calvetra::AutoCopyResult &result);
    // The folder, the last copy or the last attempt changed.
    void stateChanged();

private:
    struct Job;

    // Rows of the institute written on one opening of the shared connection.
    struct WriteMark
    {
        quint64 connection = 0; // 0: the database was not open
        qint64 rows = 0;

        bool operator==(const WriteMark &) const = default;
    };

    static WriteMark currentMark();
    void workerDone(const std::shared_ptr<Job> &job);
    void finish(const AutoCopyResult &result);

    std::shared_ptr<Job> m_job;
    std::thread m_thread;
    WriteMark m_copied;  // the connection's changes when the last copy was taken
    WriteMark m_started; // the same when the running copy started
};

} // namespace calvetra

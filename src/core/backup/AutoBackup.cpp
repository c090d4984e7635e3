/*
 * Copies the institute's database to time-stamped files on a worker thread, thins out older copies
 * and remembers the outcome in Preferences. start() gathers the inputs and runs makeCopy() on the
 * thread; the result comes back through a queued workerDone(), or through stop(), which joins the
 * thread itself, and both end in finish(). m_job is set while a copy runs and keeps a second one
 * from starting. A row counter on the shared connection, compared through marks, tells whether
 * anything was written since the last copy.
 */
#include "backup/AutoBackup.h"

#include "app/Clock.h"
#include "app/Paths.h"
#include "backup/BackupService.h"
#include "backup/DamageWarning.h"
#include "db/DatabaseManager.h"
#include "settings/Preferences.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace calvetra {

namespace {

// An absent folder key means the default folder, which start() may create. The written key holds
// paths separated by line breaks, and any text under the pending key makes a copy due at the next
// start.
constexpr const char *kFolderKey = "autoBackup/folder";
constexpr const char *kWrittenKey = "autoBackup/written";
constexpr const char *kLastCopyKey = "autoBackup/lastCopy";
constexpr const char *kLastAttemptKey = "autoBackup/lastAttempt";
constexpr const char *kLastStatusKey = "autoBackup/lastStatus";
constexpr const char *kPendingKey = "autoBackup/pending";

// Set by the constructor and cleared by the destructor, so the static functions can reach the
// living object; null when there is none.
AutoBackup *&current()
{
    static AutoBackup *instance = nullptr;
    return instance;
}

// Kept outside the object, so a replacement can be noted while no AutoBackup exists.
bool &fileReplaced()
{
    static bool replaced = false;
    return replaced;
}

void log(const QString &line)
{
    qDebug().noquote() << line;
}

QString stamp(const QDateTime &time)
{
    return time.toString(Qt::ISODate);
}

// "calvetra_2026-12-17_0830.db" or "calvetra_2026-12-17_0830-2.db": the time and the copy's number,
// or no time. Read by hand, so that the copy's thread needs no regular expression (see the constructor).
std::pair<QDateTime, int> nameParts(const QString &name)
{
    const QString prefix = QStringLiteral("calvetra_");
    const QString suffix = QStringLiteral(".db");
    constexpr int kStampLength = 15; // yyyy-MM-dd_HHmm
    if (!name.startsWith(prefix) || !name.endsWith(suffix))
        return {};
    const QString middle = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (middle.size() < kStampLength)
        return {};
    const QString stamp = middle.left(kStampLength);
    // Checked besides the parse, so that nothing but digits and the two separators passes as a
    // stamp.
    const bool stampDigits = std::all_of(stamp.begin(), stamp.end(), [](QChar ch) {
        return ch.isDigit() || ch == QLatin1Char('-') || ch == QLatin1Char('_');
    });
    const QDateTime time = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd_HHmm"));
    if (!stampDigits || !time.isValid())
        return {};
    if (middle.size() == kStampLength)
        return {time, 1};
    const QString rest = middle.mid(kStampLength);
    bool number = false;
    // For "2026-12-17_0830-2" the rest is "-2" and the number 2. toInt() alone would also take a
    // sign, as in "-+2", which the digit test below turns away.
    const int sequence = rest.mid(1).toInt(&number);
    if (!rest.startsWith(QLatin1Char('-')) || !number || rest.size() < 2 ||
        !std::all_of(rest.begin() + 1, rest.end(), [](QChar ch) { return ch.isDigit(); }))
        return {};
    return {time, sequence};
}

// These texts are stored, and lastStatus() finds the status by comparing with them. If one is
// changed, a failure stored under the old text reads as Done.
const char *statusKey(AutoCopyStatus status)
{
    switch (status) {
    case AutoCopyStatus::Done:
        return "done";
    case AutoCopyStatus::FolderMissing:
        return "folder-missing";
    case AutoCopyStatus::NoSpace:
        return "no-space";
    case AutoCopyStatus::WriteFailed:
        return "write-failed";
    case AutoCopyStatus::Damaged:
        return "damaged";
    case AutoCopyStatus::Stopped:
        return "stopped";
    }
    return "done";
}

QStringList writtenCopies()
{
    return Preferences::value(kWrittenKey).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Changes not yet moved into the main file sit in the write-ahead log, so its size counts too. A
// file that does not exist adds 0.
qint64 sizeWithLog(const QString &file)
{
    qint64 size = QFileInfo(file).size();
    for (const char *suffix : {"-wal", "-journal"})
        size += QFileInfo(file + QLatin1String(suffix)).size();
    return size;
}

// Names carry minutes only; within one minute the higher number is the later copy.
bool newerFirst(const AutoCopy &a, const AutoCopy &b)
{
    if (a.time != b.time)
        return a.time > b.time;
    return a.sequence > b.sequence;
}

} // namespace

// Shared by the object and the thread, so it outlives whichever lets go first. Both sides touch
// `stop` while the copy runs, so it is atomic; `result` is read after the join and needs no lock.
struct AutoBackup::Job
{
    std::atomic<bool> stop{false};
    AutoCopyResult result;
};

AutoBackup::AutoBackup(QObject *parent)
    : QObject(parent)
    , m_copied(currentMark())
{
    current() = this;
#ifdef Q_OS_WIN
    // Qt's regular expressions (QDir's name filters among them) keep a JIT stack per thread, and with
    // MinGW freeing it at the end of the copy's thread crashes. Without the JIT there is none to free.
    // Read once, at the first expression: the program sets it first thing as well.
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
#endif
}

// The thread must be joined before its member is destroyed, since destroying a joinable
// std::thread ends the program. The test keeps an object created later as the current one.
AutoBackup::~AutoBackup()
{
    stop();
    if (current() == this)
        current() = nullptr;
}

AutoBackup *AutoBackup::instance()
{
    return current();
}

QString AutoBackup::defaultFolder()
{
    return QDir(Paths::documentsDir()).filePath(QStringLiteral("Calvetra/backups"));
}

QString AutoBackup::folder()
{
    const QString chosen = Preferences::value(kFolderKey);
    return chosen.isEmpty() ? defaultFolder() : chosen;
}

// The default folder is stored as no key at all, because start() takes a missing key as leave to
// create the folder. An empty argument goes back to the default.
void AutoBackup::setFolder(const QString &folder)
{
    const QString chosen = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (chosen.isEmpty() || chosen == defaultFolder())
        Preferences::remove(kFolderKey);
    else
        Preferences::setValue(kFolderKey, chosen);
    if (AutoBackup *instance = current())
        emit instance->stateChanged();
}

QString AutoBackup::copyName(const QDateTime &time)
{
    return QStringLiteral("calvetra_%1.db").arg(time.toString(QStringLiteral("yyyy-MM-dd_HHmm")));
}

// The name filter also lets through names such as "calvetra_notes.db", so a name must carry a
// valid time to be listed. `ours` compares cleaned paths on both sides, as one file may be spelled
// in more than one way.
QList<AutoCopy> AutoBackup::copiesIn(const QString &folder)
{
    const QDir dir(folder);
    QSet<QString> written;
    for (const QString &path : writtenCopies())
        written.insert(QDir::cleanPath(path));
    QList<AutoCopy> copies;
    for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("calvetra_*.db")}, QDir::Files)) {
        const auto [time, sequence] = nameParts(file.fileName());
        if (!time.isValid())
            continue;
        AutoCopy copy;
        copy.path = QDir::cleanPath(file.absoluteFilePath());
        copy.time = time;
        copy.sequence = sequence;
        copy.size = file.size();
        copy.ours = written.contains(copy.path);
        copies.append(copy);
    }
    std::sort(copies.begin(), copies.end(), newerFirst);
    return copies;
}

// Keeps the union of three selections by day, week and month. Each works through the list on its
// own, and one copy may serve all three, so fewer files than the sum of the three counts can
// remain.
QList<AutoCopy> AutoBackup::keptByRotation(QList<AutoCopy> copies)
{
    std::sort(copies.begin(), copies.end(), newerFirst);
    QSet<int> kept;
    // Newest first, the first copy of each period is that period's newest.
    auto keep = [&](int count, auto periodOf) {
        int taken = 0;
        bool first = true;
        decltype(periodOf(copies.first().time)) last{};
        // With copies of the 17th at 16:00, the 17th at 08:30 and the 16th, the daily pass takes
        // the first, skips the second as the same day and takes the third. Days without a copy use
        // up none of the count.
        for (int i = 0; i < copies.size() && taken < count; ++i) {
            const auto period = periodOf(copies.at(i).time);
            if (!first && period == last)
                continue;
            kept.insert(i);
            last = period;
            first = false;
            ++taken;
        }
    };
    if (copies.isEmpty())
        return copies;
    keep(kDailyKept, [](const QDateTime &t) { return t.date().toJulianDay(); });
    keep(kWeeklyKept, [](const QDateTime &t) {
        // The week's own year is used, not the date's: 31 December 2026 and 1 January 2027 both
        // fall in week 53 of 2026 and both give 202653, so the turn of the year does not split a
        // week.
        int year = 0;
        const int week = t.date().weekNumber(&year);
        return year * 100 + week;
    });
    keep(kMonthlyKept, [](const QDateTime &t) { return t.date().year() * 100 + t.date().month(); });
    QList<AutoCopy> result;
    for (int i = 0; i < copies.size(); ++i) {
        if (kept.contains(i))
            result.append(copies.at(i));
    }
    return result;
}

// Goes from the cheap checks to the copy and ends with the rotation, so a failure on the way
// removes no earlier finished copy. Failures come back as a status with a detail text, and the
// caller stores them in finish().
AutoCopyResult AutoBackup::makeCopy(const QString &source, const QString &folder, bool createFolder,
                                    const QDateTime &now, const QStringList &written, const std::atomic<bool> *stop)
{
    QElapsedTimer timer;
    timer.start();
    AutoCopyResult result;
    auto failed = [&](AutoCopyStatus status, const QString &detail) {
        result.status = status;
        result.detail = detail;
        result.elapsedMs = timer.elapsed();
        log(QStringLiteral("Automatic backup not made: ") + detail);
        return result;
    };

    if (!QFileInfo(folder).isDir()) {
        // A folder the user chose is not created: it may be on a drive that is not plugged in, and
        // creating it could put the copies somewhere else.
        if (!createFolder)
            return failed(AutoCopyStatus::FolderMissing, QStringLiteral("no folder at %1").arg(folder));
        if (!QDir().mkpath(folder))
            return failed(AutoCopyStatus::WriteFailed, QStringLiteral("cannot create %1").arg(folder));
    }
    const qint64 needed = sizeWithLog(source) + kSpaceMargin;
    const qint64 free = QStorageInfo(folder).bytesAvailable();
    // Qt gives -1 when it cannot tell the free space; the copy is then tried anyway.
    if (free >= 0 && free < needed)
        return failed(
            AutoCopyStatus::NoSpace,
            QStringLiteral("the copy needs %1 bytes in %2 and %3 are free").arg(needed).arg(folder).arg(free));

    const QDir dir(folder);
    // A copy cut short by a crash or a power cut leaves its unfinished file; an hour on, no running
    // copy owns it.
    const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const QFileInfo &partial : dir.entryInfoList({QStringLiteral("calvetra_*.db.partial*")}, QDir::Files)) {
        if (partial.lastModified().toUTC() < hourAgo)
            QFile::remove(partial.absoluteFilePath());
    }
    // A second copy within the same minute gets "-2" after the time, a third "-3"; nameParts()
    // reads a name without a number as 1.
    const QString base = copyName(now).chopped(3);
    QString target = dir.filePath(base + QStringLiteral(".db"));
    for (int sequence = 2; QFileInfo::exists(target); ++sequence)
        target = dir.filePath(base + QStringLiteral("-%1.db").arg(sequence));

    try {
        BackupService::copyDatabase(source, target, stop);
    } catch (const CopyStopped &) {
        return failed(AutoCopyStatus::Stopped, QStringLiteral("stopped"));
    } catch (const DamagedDatabase &error) {
        return failed(AutoCopyStatus::Damaged, QString::fromUtf8(error.what()));
    } catch (const std::exception &error) {
        // An error that comes up after a stop was asked for counts as the stop. Taken as a failed
        // write, it would make warning() report a failure.
        if (stop && stop->load())
            return failed(AutoCopyStatus::Stopped, QStringLiteral("stopped"));
        // A file SQLite cannot read at all fails before any check: it is damage all the same.
        const QString damage = BackupService::findDamage(source);
        return failed(damage.isEmpty() ? AutoCopyStatus::WriteFailed : AutoCopyStatus::Damaged,
                      damage.isEmpty() ? QString::fromUtf8(error.what()) : damage);
    }
    result.path = QDir::cleanPath(target);

    // Only now that the new copy is verified may older ones go, and only those this program wrote.
    QSet<QString> ours;
    for (const QString &path : written)
        ours.insert(QDir::cleanPath(path));
    // The new path is not in `written` yet, as finish() adds it later; without this line the
    // rotation would not count the new copy.
    ours.insert(result.path);
    QList<AutoCopy> candidates;
    for (const AutoCopy &copy : copiesIn(folder)) {
        if (ours.contains(copy.path))
            candidates.append(copy);
    }
    QSet<QString> kept;
    for (const AutoCopy &copy : keptByRotation(candidates))
        kept.insert(copy.path);
    for (const AutoCopy &copy : candidates) {
        // The new copy stays even when the rotation would drop it, which can happen when the clock
        // was set back and its time is older than the others'. A file that cannot be removed is
        // left out of `removed`, so finish() keeps it in the list and a later rotation can try
        // again.
        if (!kept.contains(copy.path) && copy.path != result.path && QFile::remove(copy.path))
            result.removed << copy.path;
    }
    result.elapsedMs = timer.elapsed();
    log(QStringLiteral("Automatic backup made in %1 ms: %2").arg(result.elapsedMs).arg(result.path));
    return result;
}

QDateTime AutoBackup::lastCopyTime()
{
    return QDateTime::fromString(Preferences::value(kLastCopyKey), Qt::ISODate);
}

// Done is what remains when nothing matches, so a program that has not made a copy yet reads as
// Done as well.
AutoCopyStatus AutoBackup::lastStatus()
{
    const QString stored = Preferences::value(kLastStatusKey);
    for (AutoCopyStatus status : {AutoCopyStatus::FolderMissing, AutoCopyStatus::NoSpace, AutoCopyStatus::WriteFailed,
                                  AutoCopyStatus::Damaged, AutoCopyStatus::Stopped}) {
        if (stored == QLatin1String(statusKey(status)))
            return status;
    }
    return AutoCopyStatus::Done;
}

// A failure goes before staleness, and a stopped copy is not a failure. With no copy ever made
// there is no time to measure from, so Stale is not given.
AutoBackup::Warning AutoBackup::warning(const QDateTime &now)
{
    const AutoCopyStatus status = lastStatus();
    if (status != AutoCopyStatus::Done && status != AutoCopyStatus::Stopped)
        return Warning::Failed;
    const QDateTime last = lastCopyTime();
    if (last.isValid() && last.secsTo(now) > qint64(kStaleDays) * 24 * 3600)
        return Warning::Stale;
    return Warning::None;
}

// Compares for a different day, not an earlier one, so a last copy dated ahead of a corrected
// clock does not hold back today's.
bool AutoBackup::startOfDayDue() const
{
    const QDateTime last = lastCopyTime();
    return !last.isValid() || last.date() != Clock::today() || !Preferences::value(kPendingKey).isEmpty();
}

namespace {

// Rows of the institute changed on the shared connection; SQLite's statistics are no reason for a
// copy. The connection's update hook is this counter's: nothing else in the program sets one.
struct WriteCounter
{
    qint64 rows = 0;
    quint64 connection = 0; // which connection is counted: a new one starts from an unknown state
};

// SQLite keeps this address as the hook's data, so the counter has to stay in one place for the
// life of the program.
WriteCounter &counter()
{
    static WriteCounter value;
    return value;
}

// SQLite calls this for a row inserted, changed or deleted. Temporary and attached databases are
// passed over. A rollback does not take the count back, so the cost of one is at most a needless
// copy.
void countRow(void *data, int, const char *database, const char *table, sqlite3_int64)
{
    if (std::strcmp(database, "main") != 0 || std::strncmp(table, "sqlite_", 7) == 0)
        return;
    ++static_cast<WriteCounter *>(data)->rows;
}

} // namespace

// Looking also installs the hook, so writes count from the first look at a connection. That first
// call gets back something other than &count and raises the connection number, say from 0 to 1;
// the next gets &count back and leaves it at 1. With no open database the mark is empty.
AutoBackup::WriteMark AutoBackup::currentMark()
{
    DatabaseManager &manager = DatabaseManager::instance();
    if (!manager.isOpen())
        return {};
    WriteCounter &count = counter();
    // Set again at every look: the previous value tells whether this connection was already counted
    // (a connection reopened at the same address was not).
    if (sqlite3_update_hook(manager.database().getHandle(), &countRow, &count) != &count)
        ++count.connection;
    return {count.connection, count.rows};
}

// Connection 0 means the state at the last copy is unknown, which counts as written.
bool AutoBackup::writtenSinceLastCopy() const
{
    return fileReplaced() || m_copied.connection == 0 || currentMark() != m_copied;
}

bool AutoBackup::start()
{
    if (m_job)
        return false;
    // Taken before the copy begins, so a write made while it runs shows as a difference in
    // finish(). The replaced flag is cleared here for the same reason: a replacement noted during
    // the copy stays set.
    m_started = currentMark();
    fileReplaced() = false;
    auto job = std::make_shared<Job>();
    m_job = job;
    const QString source = Paths::databaseFile();
    const QString target = folder();
    const bool createFolder = Preferences::value(kFolderKey).isEmpty();
    const QDateTime now = Clock::now();
    const QStringList written = writtenCopies();
    // Assigning over a joinable std::thread would end the program; workerDone() and stop() both
    // join before they clear m_job, and a set m_job has already turned this call away.
    m_thread = std::thread([this, job, source, target, createFolder, now, written] {
        job->result = makeCopy(source, target, createFolder, now, written, &job->stop);
        // Dropped by Qt when the object is gone; the destructor joined the thread before that.
        QMetaObject::invokeMethod(
            this, [this, job] { workerDone(job); }, Qt::QueuedConnection);
    });
    emit stateChanged();
    return true;
}

void AutoBackup::workerDone(const std::shared_ptr<Job> &job)
{
    // A copy that stop() already finished, or an older one.
    if (job != m_job)
        return;
    if (m_thread.joinable())
        m_thread.join();
    // Cleared before finish() sends its signals, so a slot of finished() sees no copy running and
    // may start the next, and waitFor() finds the job gone.
    m_job.reset();
    finish(job->result);
}

// Runs an event loop instead of blocking, because workerDone() arrives as a queued call that needs
// one. On a timeout it returns false and the copy goes on.
bool AutoBackup::waitFor(int ms)
{
    if (!m_job)
        return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &AutoBackup::finished, &loop, &QEventLoop::quit);
    timeout.start(ms);
    loop.exec();
    return !m_job;
}

// Blocks until the thread has ended, then finishes the job itself; the queued workerDone() that
// may still arrive finds another m_job and does nothing. A copy that was complete before it saw
// the flag is still recorded as made.
void AutoBackup::stop()
{
    if (!m_job)
        return;
    const std::shared_ptr<Job> job = m_job;
    job->stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_job.reset();
    finish(job->result);
}

// Makes startOfDayDue() true even when a copy was already made today; the next successful copy
// removes the mark.
void AutoBackup::leaveForNextStart()
{
    Preferences::setValue(kPendingKey, QStringLiteral("1"));
}

void AutoBackup::stopRunning()
{
    if (AutoBackup *instance = current())
        instance->stop();
}

void AutoBackup::noteFileReplaced()
{
    fileReplaced() = true;
}

// Every outcome stores the attempt and its status, but the last copy's time moves on success
// alone, so staleness is measured from the last good copy.
void AutoBackup::finish(const AutoCopyResult &result)
{
    const QDateTime now = Clock::now();
    Preferences::setValue(kLastAttemptKey, stamp(now));
    Preferences::setValue(kLastStatusKey, QLatin1String(statusKey(result.status)));
    if (result.ok()) {
        QStringList written;
        for (const QString &path : writtenCopies()) {
            const QString clean = QDir::cleanPath(path);
            // Copies gone from a folder that is there were removed; those of an absent drive stay known.
            const bool gone = QFileInfo(QFileInfo(clean).absolutePath()).isDir() && !QFileInfo::exists(clean);
            if (!result.removed.contains(clean) && !gone && !written.contains(clean))
                written << clean;
        }
        written << result.path;
        Preferences::setValue(kWrittenKey, written.join(QLatin1Char('\n')));
        Preferences::setValue(kLastCopyKey, stamp(now));
        Preferences::remove(kPendingKey);
        // Read before recordBackup(), so that rows it writes are not taken for the user's. From
        // mark {1, 40}, if nothing else was written and recording adds a row, m_copied becomes {1,
        // 41} and no new copy is needed. Had a user's write come during the copy, m_copied stays
        // {1, 40} and writtenSinceLastCopy() remains true.
        const bool unchangedMeanwhile = currentMark() == m_started;
        BackupService::recordBackup(result.path, true);
        m_copied = unchangedMeanwhile ? currentMark() : m_started;
    } else if (result.status == AutoCopyStatus::Stopped) {
        Preferences::setValue(kPendingKey, QStringLiteral("1"));
    } else if (result.status == AutoCopyStatus::Damaged) {
        DamageWarning::instance().report(result.detail);
    }
    // Sent last, when the preferences and marks already hold the new state for the slots to read.
    emit finished(result);
    emit stateChanged();
}

} // namespace calvetra

#include "backup/BackupService.h"

#include "app/Clock.h"
#include "app/Paths.h"
#include "db/DatabaseManager.h"
#include "settings/AppSettings.h"
#include "state/Providers.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <sqlite3.h>
#include <stdexcept>

namespace calvetra {

namespace {

// Tables every version of this program has had; a file without them is not one of ours.
const char *const kRequiredTables[] = {"student", "classes", "courses", "attendance", "pay"};

// Header fields that SQLite's backup stamps anew on the copy (change counter and in-header size,
// schema cookie, version-valid-for and library version). Taking them from the source makes a
// copy of a quiescent file identical to it byte for byte.
struct HeaderField
{
    int offset;
    int length;
};

const HeaderField kStampedFields[] = {{24, 8}, {40, 4}, {92, 8}};
constexpr int kHeaderSize = 100;

void log(const QString &line)
{
    qDebug().noquote() << line;
}

std::runtime_error failure(const QString &what)
{
    return std::runtime_error(what.toStdString());
}

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

Qt::CaseSensitivity pathCase()
{
#ifdef Q_OS_WIN
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

// The real location of a file, also for one that does not exist yet (its folder resolved).
QString identity(const QString &file)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (dir.isEmpty() ? info.absolutePath() : dir) + QLatin1Char('/') + info.fileName();
}

bool sameFile(const QString &a, const QString &b)
{
    return QString::compare(identity(a), identity(b), pathCase()) == 0;
}

// The database file or one of SQLite's files beside it (journal, WAL, shared memory).
bool isLiveFileOrSidecar(const QString &file)
{
    const QString live = identity(Paths::databaseFile());
    const QString target = identity(file);
    return target.startsWith(live, pathCase());
}

// A leftover journal or WAL beside the path would be applied to whatever file is put there next.
void removeSidecars(const QString &database)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(database + QLatin1String(suffix));
}

// Writes a whole copy of `source` under a temporary name beside `destination` and renames it into
// place, so `destination` is always either the old file or the complete new one.
void writeFileAtomically(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("cannot read %1: %2").arg(source, in.errorString()));
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        throw failure(QStringLiteral("cannot write %1: %2").arg(destination, out.errorString()));
    constexpr qint64 kChunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw failure(QStringLiteral("cannot read %1: %2").arg(source, in.errorString()));
        if (out.write(chunk) != chunk.size())
            throw failure(QStringLiteral("cannot write %1: %2").arg(destination, out.errorString()));
    }
    if (!out.commit())
        throw failure(QStringLiteral("cannot write %1: %2").arg(destination, out.errorString()));
}

void reopen()
{
    try {
        DatabaseManager::instance().database();
    } catch (const std::exception &error) {
        log(QStringLiteral("Cannot open the database again: ") + describe(error));
    }
}

// Leaves the shared connection open when the scope ends, however it ends.
struct ReopenAtExit
{
    ReopenAtExit() = default;
    ReopenAtExit(const ReopenAtExit &) = delete;
    ReopenAtExit &operator=(const ReopenAtExit &) = delete;

    ~ReopenAtExit() { reopen(); }
};

void reloadSettings()
{
    try {
        SQLite::Statement query(DatabaseManager::instance().database(), "SELECT * FROM setting LIMIT 1");
        const Rows rows = DatabaseManager::_toList(query);
        if (rows.isEmpty())
            AppSettings::reset();
        else
            AppSettings::loadFromRow(rows.first());
    } catch (const std::exception &error) {
        log(QStringLiteral("Cannot read the institute settings: ") + describe(error));
        AppSettings::reset();
    }
}

QString safeReason(const QString &reason)
{
    QString safe;
    for (const QChar ch : reason) {
        if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) ||
            (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('-'))
            safe += ch;
    }
    return safe.isEmpty() ? QStringLiteral("copy") : safe;
}

// "<reason>_yyyy-MM-dd_HH-mm-ss.db", with "-2", "-3"... when several are made in one second.
const QRegularExpression &safetyNamePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[A-Za-z0-9-]+_(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2})(?:-(\d+))?\.db$)"));
    return pattern;
}

struct SafetyCopy
{
    QString path;
    QString stamp;
    int sequence;
};

QList<SafetyCopy> listSafetyCopies()
{
    QList<SafetyCopy> copies;
    const QDir dir(Paths::safetyDir());
    for (const QString &name : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = safetyNamePattern().match(name);
        if (match.hasMatch())
            copies.append(
                {dir.filePath(name), match.captured(1), match.captured(2).isEmpty() ? 1 : match.captured(2).toInt()});
    }
    std::sort(copies.begin(), copies.end(), [](const SafetyCopy &a, const SafetyCopy &b) {
        if (a.stamp != b.stamp)
            return a.stamp > b.stamp;
        return a.sequence > b.sequence;
    });
    return copies;
}

} // namespace

QString BackupService::backupFileName(const QDate &day)
{
    return QStringLiteral("backup_%1-%2-%3_Institute_mardelle.db").arg(day.year()).arg(day.month()).arg(day.day());
}

void BackupService::step(Step which) const
{
    if (m_stepHook)
        m_stepHook(which);
}

void BackupService::copyDatabase(const QString &source, const QString &destination)
{
    if (!QFileInfo(source).isFile())
        throw failure(QStringLiteral("no database file at %1").arg(source));
    if (QFileInfo::exists(destination) && !QFile::remove(destination))
        throw failure(QStringLiteral("cannot replace %1").arg(destination));
    removeSidecars(destination);

    QByteArray header;
    {
        SQLite::Database from(source.toStdString(), SQLite::OPEN_READONLY);
        from.setBusyTimeout(5000);
        SQLite::Database to(destination.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // One read transaction for the header and the pages: no writer can commit in between.
        from.exec("BEGIN");
        from.execAndGet("SELECT count(*) FROM sqlite_master");
        QFile raw(source);
        if (raw.open(QIODevice::ReadOnly))
            header = raw.read(kHeaderSize);
        SQLite::Backup backup(to, from);
        int attempts = 0;
        for (;;) {
            const int rc = backup.executeStep();
            if (rc == SQLITE_DONE)
                break;
            if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || ++attempts > 100)
                throw failure(
                    QStringLiteral("backup of %1 stopped: %2").arg(source, QString::fromUtf8(sqlite3_errstr(rc))));
            QThread::msleep(50);
        }
        from.exec("COMMIT");
    }

    // In rollback-journal mode the file itself is the whole database, so its header is the one to
    // keep; in WAL mode the newest header may live in the WAL and SQLite's own stamps stay.
    const bool rollbackJournal = header.size() == kHeaderSize &&
                                 header.startsWith(QByteArrayView("SQLite format 3\0", 16)) && header.at(18) == 1 &&
                                 header.at(19) == 1;
    if (!rollbackJournal)
        return;
    QFile copy(destination);
    if (!copy.open(QIODevice::ReadWrite))
        throw failure(QStringLiteral("cannot write %1: %2").arg(destination, copy.errorString()));
    for (const HeaderField &field : kStampedFields) {
        if (!copy.seek(field.offset) || copy.write(header.mid(field.offset, field.length)) != field.length)
            throw failure(QStringLiteral("cannot write %1: %2").arg(destination, copy.errorString()));
    }
    if (!copy.flush())
        throw failure(QStringLiteral("cannot write %1: %2").arg(destination, copy.errorString()));
}

BackupOutcome BackupService::prepareBackup()
{
    DatabaseManager::instance().close();
    ReopenAtExit reopenAtExit;
    const QString copy = QDir(Paths::tempDir()).filePath(backupFileName(Clock::today()));
    try {
        QDir().mkpath(Paths::tempDir());
        copyDatabase(Paths::databaseFile(), copy);
    } catch (const std::exception &error) {
        log(QStringLiteral("Backup not made: ") + describe(error));
        return {BackupStatus::WriteFailed, describe(error), {}};
    }
    return {BackupStatus::Done, {}, copy};
}

BackupOutcome BackupService::saveBackup(const QString &preparedCopy, const QString &destination)
{
    if (destination.isEmpty())
        return {BackupStatus::Cancelled, {}, {}};
    if (isLiveFileOrSidecar(destination)) {
        const QString detail = QStringLiteral("%1 is the database in use").arg(destination);
        log(QStringLiteral("Backup not saved: ") + detail);
        return {BackupStatus::WriteFailed, detail, {}};
    }
    if (sameFile(preparedCopy, destination))
        return {BackupStatus::Done, {}, destination};
    try {
        writeFileAtomically(preparedCopy, destination);
    } catch (const std::exception &error) {
        log(QStringLiteral("Backup not saved: ") + describe(error));
        return {BackupStatus::WriteFailed, describe(error), {}};
    }
    return {BackupStatus::Done, {}, destination};
}

BackupOutcome BackupService::backupTo(const QString &destination)
{
    if (destination.isEmpty())
        return {BackupStatus::Cancelled, {}, {}};
    const BackupOutcome prepared = prepareBackup();
    if (!prepared.ok())
        return prepared;
    return saveBackup(prepared.path, destination);
}

BackupOutcome BackupService::checkBackupFile(const QString &file)
{
    auto invalid = [&file](const QString &why) {
        log(QStringLiteral("Not a backup of this program: %1: %2").arg(file, why));
        return BackupOutcome{BackupStatus::InvalidFile, why, {}};
    };
    if (!QFileInfo(file).isFile())
        return invalid(QStringLiteral("not a file"));
    try {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        const std::string check = db.execAndGet("PRAGMA quick_check").getString();
        if (check != "ok")
            return invalid(QStringLiteral("damaged: ") + QString::fromStdString(check));
        const int version = db.execAndGet("PRAGMA user_version").getInt();
        if (version < 1)
            return invalid(QStringLiteral("schema version %1").arg(version));
        QStringList tables;
        SQLite::Statement query(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (query.executeStep())
            tables << QString::fromUtf8(query.getColumn(0).getText());
        for (const char *table : kRequiredTables) {
            if (!tables.contains(QLatin1String(table)))
                return invalid(QStringLiteral("no table ") + QLatin1String(table));
        }
    } catch (const std::exception &error) {
        return invalid(describe(error));
    }
    return {BackupStatus::Done, {}, {}};
}

BackupOutcome BackupService::restore(const QString &file)
{
    if (file.isEmpty())
        return {BackupStatus::Cancelled, {}, {}};
    ReopenAtExit reopenAtExit;
    const QString live = Paths::databaseFile();
    if (sameFile(file, live))
        return {BackupStatus::SameAsLive, QStringLiteral("the chosen file is the database in use"), {}};
    const BackupOutcome checked = checkBackupFile(file);
    if (!checked.ok())
        return checked;

    DatabaseManager &manager = DatabaseManager::instance();
    manager.close();
    QString safety;
    if (QFileInfo::exists(live)) {
        const BackupOutcome kept = keepSafetyCopy(QStringLiteral("before-restore"), file);
        if (!kept.ok())
            return {BackupStatus::SafetyCopyFailed, kept.detail, {}};
        safety = kept.path;
    }

    try {
        removeSidecars(live);
        writeFileAtomically(file, live);
        step(Step::NewFileInPlace);
        manager.database(); // upgrades an older file
    } catch (const std::exception &error) {
        const QString reason = describe(error);
        log(QStringLiteral("Restore failed, putting the previous database back: ") + reason);
        manager.close();
        try {
            removeSidecars(live);
            if (safety.isEmpty()) {
                QFile::remove(live);
            } else {
                writeFileAtomically(safety, live);
            }
            manager.database();
        } catch (const std::exception &second) {
            log(QStringLiteral("The previous database could not be put back; it is kept in ") + safety +
                QStringLiteral(": ") + describe(second));
            return {BackupStatus::Failed, reason + QStringLiteral("; ") + describe(second), safety};
        }
        return {BackupStatus::RolledBack, reason, safety};
    }

    reloadSettings();
    providers::resetAll();
    return {BackupStatus::Done, {}, safety};
}

BackupOutcome BackupService::wipe()
{
    DatabaseManager &manager = DatabaseManager::instance();
    manager.close();
    ReopenAtExit reopenAtExit;
    const QString live = Paths::databaseFile();
    QString safety;
    if (QFileInfo::exists(live)) {
        const BackupOutcome kept = keepSafetyCopy(QStringLiteral("before-wipe"));
        if (!kept.ok())
            return {BackupStatus::SafetyCopyFailed, kept.detail, {}};
        safety = kept.path;
    }

    try {
        step(Step::Deleting);
        manager.deleteDatabase();
        if (QFileInfo::exists(live))
            throw failure(QStringLiteral("%1 could not be deleted").arg(live));
    } catch (const std::exception &error) {
        log(QStringLiteral("Wipe failed: ") + describe(error));
        return {BackupStatus::DeleteFailed, describe(error), safety};
    }

    removeSidecars(live);
    try {
        manager.database(); // a new file with the empty schema and the language levels
    } catch (const std::exception &error) {
        // Without a new file the program cannot go on: the old one comes back.
        const QString reason = describe(error);
        log(QStringLiteral("Wipe failed, putting the previous database back: ") + reason);
        manager.close();
        try {
            QFile::remove(live);
            if (!safety.isEmpty())
                writeFileAtomically(safety, live);
            manager.database();
        } catch (const std::exception &second) {
            return {BackupStatus::Failed, reason + QStringLiteral("; ") + describe(second), safety};
        }
        return {BackupStatus::RolledBack, reason, safety};
    }

    AppSettings::clearPresent();
    providers::resetAll();
    return {BackupStatus::Done, {}, safety};
}

BackupOutcome BackupService::keepSafetyCopy(const QString &reason, const QString &spare)
{
    const QString live = Paths::databaseFile();
    if (!QFileInfo(live).isFile())
        return {BackupStatus::SafetyCopyFailed, QStringLiteral("no database file at %1").arg(live), {}};
    const QDir dir(Paths::safetyDir());
    if (!QDir().mkpath(dir.path()))
        return {BackupStatus::SafetyCopyFailed, QStringLiteral("cannot create %1").arg(dir.path()), {}};

    const QString base =
        safeReason(reason) + QLatin1Char('_') + Clock::now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString target = dir.filePath(base + QStringLiteral(".db"));
    for (int sequence = 2; QFileInfo::exists(target); ++sequence)
        target = dir.filePath(base + QStringLiteral("-%1.db").arg(sequence));

    try {
        // A plain copy: the file is closed, and a damaged file (the usual reason to restore) must
        // still be kept.
        writeFileAtomically(live, target);
    } catch (const std::exception &error) {
        log(QStringLiteral("Safety copy not made: ") + describe(error));
        return {BackupStatus::SafetyCopyFailed, describe(error), {}};
    }

    const QList<SafetyCopy> copies = listSafetyCopies();
    for (qsizetype i = kSafetyCopiesKept; i < copies.size(); ++i) {
        const QString &path = copies.at(i).path;
        if (path != target && (spare.isEmpty() || !sameFile(path, spare)))
            QFile::remove(path);
    }
    return {BackupStatus::Done, {}, target};
}

QStringList BackupService::safetyCopies()
{
    QStringList paths;
    for (const SafetyCopy &copy : listSafetyCopies())
        paths << copy.path;
    return paths;
}

} // namespace calvetra

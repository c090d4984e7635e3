#include "backup/BackupService.h"

#include "app/Clock.h"
#include "app/Paths.h"
#include "audit/AuditTrail.h"
#include "backup/AutoBackup.h"
#include "backup/DamageWarning.h"
#include "db/DatabaseManager.h"
#include "settings/AppSettings.h"
#include "state/Providers.h"
#include "text/Bidi.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMap>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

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
// Bytes 18 and 19 of the header: 1 for a rollback journal, 2 for a write-ahead log.
constexpr int kWriteVersion = 18;

const char *const kSidecars[] = {"-wal", "-shm", "-journal"};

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

std::filesystem::path nativePath(const QString &file)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(file.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(file).toStdString());
#endif
}

// The same file, by name or (for hard links and other names of one file) by identity.
bool sameFile(const QString &a, const QString &b)
{
    if (QString::compare(identity(a), identity(b), pathCase()) == 0)
        return true;
    std::error_code error;
    return std::filesystem::equivalent(nativePath(a), nativePath(b), error);
}

// A message for a file that a crash left mid-write and that this account may not repair.
QString describeOpenFailure(const std::exception &error, const QString &file)
{
    const auto *sqlite = dynamic_cast<const SQLite::Exception *>(&error);
    if (sqlite && sqlite->getErrorCode() == SQLITE_READONLY)
        return QStringLiteral("%1 was left mid-write by a crash and this account cannot write its folder to finish it; "
                              "start Calvetra once, or run this again as a user who can write %2 (%3)")
            .arg(file, QFileInfo(file).absolutePath(), describe(error));
    return describe(error);
}

// Opens an existing database file through SQLite, read-write where the file allows, so a journal or
// log left by a crash is applied before anything is read.
std::unique_ptr<SQLite::Database> openExisting(const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw failure(QStringLiteral("no database file at %1").arg(file));
    auto db = std::make_unique<SQLite::Database>(file.toStdString(), SQLite::OPEN_READWRITE);
    db->setBusyTimeout(DatabaseManager::kBusyTimeoutMs);
    return db;
}

// Pages copied between two looks at the stop flag: a few megabytes.
constexpr int kPagesPerStep = 1024;

void throwIfStopped(const std::atomic<bool> *stop)
{
    if (stop && stop->load())
        throw CopyStopped("the copy was stopped");
}

void copyPages(SQLite::Database &from, SQLite::Database &to, const QString &source,
               const std::atomic<bool> *stop = nullptr)
{
    SQLite::Backup backup(to, from);
    int attempts = 0;
    for (;;) {
        throwIfStopped(stop);
        const int rc = backup.executeStep(stop ? kPagesPerStep : -1);
        if (rc == SQLITE_OK)
            continue;
        if (rc == SQLITE_DONE)
            return;
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || ++attempts > 100)
            throw failure(
                QStringLiteral("backup of %1 stopped: %2").arg(source, QString::fromUtf8(sqlite3_errstr(rc))));
        QThread::msleep(50);
    }
}

// What is wrong with a database for this program, or nothing.
QString problemOf(SQLite::Database &db)
{
    QStringList damage;
    SQLite::Statement check(db, "PRAGMA quick_check(5)");
    while (check.executeStep()) {
        const QString line = QString::fromUtf8(check.getColumn(0).getText());
        if (line != QLatin1String("ok"))
            damage << line;
    }
    if (!damage.isEmpty())
        return QStringLiteral("damaged: ") + damage.join(QStringLiteral("; "));
    const int version = db.execAndGet("PRAGMA user_version").getInt();
    if (version < 1)
        return QStringLiteral("schema version %1").arg(version);
    if (version > DatabaseManager::kSchemaVersion)
        return QStringLiteral("written by a newer version of the program (schema version %1)").arg(version);
    QStringList tables;
    SQLite::Statement query(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    while (query.executeStep())
        tables << QString::fromUtf8(query.getColumn(0).getText());
    for (const char *table : kRequiredTables) {
        if (!tables.contains(QLatin1String(table)))
            return QStringLiteral("no table ") + QLatin1String(table);
    }
    return {};
}

// The rows that refer to rows that do not exist, per table; a row with two such references counts once.
QList<BrokenReference> brokenReferencesOf(SQLite::Database &db)
{
    SQLite::Statement keys(db, "PRAGMA foreign_key_check");
    QMap<QString, QSet<qint64>> rows;
    while (keys.executeStep())
        rows[QString::fromUtf8(keys.getColumn(0).getText())].insert(keys.getColumn(1).getInt64());
    QList<BrokenReference> broken;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        broken.append({it.key(), int(it.value().size())});
    return broken;
}

void syncFile(const QString &file)
{
    QFile handle(file);
    if (!handle.open(QIODevice::ReadWrite))
        throw failure(QStringLiteral("cannot write %1: %2").arg(file, handle.errorString()));
#ifdef Q_OS_WIN
    const bool synced = FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(handle.handle()))) != 0;
#else
    const bool synced = ::fsync(handle.handle()) == 0;
#endif
    if (!synced)
        throw failure(QStringLiteral("cannot flush %1").arg(file));
}

// Puts `from` in the place of `to` in one step, replacing what is there.
void renameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    // A file another program has open without sharing its deletion (a reader, a virus scanner)
    // cannot be replaced; such holds are short, so wait for them a little before giving up.
    bool moved = false;
    for (int attempt = 0; attempt < 20 && !moved; ++attempt) {
        moved = MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        const DWORD error = moved ? ERROR_SUCCESS : GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
            break;
        if (!moved)
            QThread::msleep(100);
    }
#else
    const bool moved = ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
    if (!moved)
        throw failure(QStringLiteral("cannot write %1").arg(to));
}

// Our own unfinished copy and whatever SQLite left beside it.
void discardPartial(const QString &partial)
{
    QFile::remove(partial);
    for (const char *suffix : kSidecars)
        QFile::remove(partial + QLatin1String(suffix));
}

// Copies every page of `from` into a new file beside `destination`, makes it a one-file database,
// checks it when asked, flushes it and renames it over `destination`. `header` is the source's
// first bytes, read in the same read transaction as the pages.
void writeCopy(SQLite::Database &from, const QString &source, const QByteArray &header, const QString &destination,
               bool checked, const std::atomic<bool> *stop)
{
    const QString partial = destination + QStringLiteral(".partial");
    discardPartial(partial);
    try {
        {
            SQLite::Database to(partial.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // Nothing is written beside the copy; until the rename it is only ours.
            to.exec("PRAGMA journal_mode = OFF");
            to.exec("PRAGMA synchronous = OFF");
            copyPages(from, to, source, stop);
        }
        QFile copy(partial);
        if (!copy.open(QIODevice::ReadWrite))
            throw failure(QStringLiteral("cannot write %1: %2").arg(partial, copy.errorString()));
        // A copy of a file in log mode would look for a log of its own: it is complete, so it is
        // marked as the plain one-file database it is.
        if (!copy.seek(kWriteVersion) || copy.write(QByteArray("\x01\x01", 2)) != 2)
            throw failure(QStringLiteral("cannot write %1: %2").arg(partial, copy.errorString()));
        const bool rollbackJournal = header.size() == kHeaderSize &&
                                     header.startsWith(QByteArrayView("SQLite format 3\0", 16)) &&
                                     header.at(kWriteVersion) == 1 && header.at(kWriteVersion + 1) == 1;
        if (rollbackJournal) {
            for (const HeaderField &field : kStampedFields) {
                if (!copy.seek(field.offset) || copy.write(header.mid(field.offset, field.length)) != field.length)
                    throw failure(QStringLiteral("cannot write %1: %2").arg(partial, copy.errorString()));
            }
        }
        copy.close();
        if (checked) {
            QString problem;
            try {
                SQLite::Database check(partial.toStdString(), SQLite::OPEN_READONLY);
                // The check of a large file takes seconds: it ends early when the copy is stopped.
                if (stop)
                    sqlite3_progress_handler(
                        check.getHandle(), 1000,
                        [](void *flag) { return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0; },
                        const_cast<std::atomic<bool> *>(stop));
                problem = problemOf(check);
            } catch (const SQLite::Exception &error) {
                throwIfStopped(stop);
                problem = QStringLiteral("damaged: ") + describe(error);
            }
            throwIfStopped(stop);
            if (!problem.isEmpty())
                throw DamagedDatabase(QStringLiteral("%1 is %2").arg(source, problem).toStdString());
        }
        syncFile(partial);
        renameOver(partial, destination);
    } catch (...) {
        discardPartial(partial);
        throw;
    }
}

// Reads `source` through SQLite and writes its copy, unchecked (a safety copy keeps a damaged file too).
void copyThroughSqlite(const QString &source, const QString &destination, bool checked,
                       const std::atomic<bool> *stop = nullptr)
{
    std::unique_ptr<SQLite::Database> from;
    try {
        from = openExisting(source);
        // One read transaction for the header and the pages: no writer can commit in between.
        from->exec("BEGIN");
        from->execAndGet("SELECT count(*) FROM sqlite_master");
    } catch (const std::exception &error) {
        throw failure(describeOpenFailure(error, source));
    }
    QByteArray header;
    QFile raw(source);
    if (raw.open(QIODevice::ReadOnly))
        header = raw.read(kHeaderSize);
    writeCopy(*from, source, header, destination, checked, stop);
    from->exec("COMMIT");
}

// The bytes of a file SQLite cannot read, written beside `destination` and renamed over it.
void copyBytes(const QString &source, const QString &destination)
{
    const QString partial = destination + QStringLiteral(".partial");
    try {
        QFile::remove(partial);
        if (!QFile::copy(source, partial))
            throw failure(QStringLiteral("cannot write %1").arg(partial));
        syncFile(partial);
        renameOver(partial, destination);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

// Writes every page of `source` into the database at `live` through SQLite, in one transaction of
// the live file: a crash leaves the old content or the new one. A file SQLite cannot take as a
// database is replaced whole instead; SQLite's files beside it are moved next to `keptAt`.
void putInPlace(const QString &source, const QString &live, const QString &keptAt)
{
    SQLite::Database from(source.toStdString(), SQLite::OPEN_READONLY);
    try {
        SQLite::Database to(live.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        to.setBusyTimeout(DatabaseManager::kBusyTimeoutMs);
        // A log would refuse a change of page size; leaving it folds it into the file first.
        to.exec("PRAGMA journal_mode = DELETE");
        copyPages(from, to, source);
        return;
    } catch (const SQLite::Exception &error) {
        if (error.getErrorCode() != SQLITE_NOTADB && error.getErrorCode() != SQLITE_CORRUPT)
            throw;
        log(QStringLiteral("The database is not readable, it is replaced whole: ") + describe(error));
    }
    for (const char *suffix : kSidecars) {
        const QString sidecar = live + QLatin1String(suffix);
        if (QFileInfo::exists(sidecar) && !keptAt.isEmpty())
            renameOver(sidecar, keptAt + QLatin1String(suffix));
    }
    copyBytes(source, live);
}

// The chosen file and its own log or journal, copied as they are into `staged` (a private folder)
// and opened there through SQLite, which applies them: the chosen file is read, never changed, and
// nothing appears beside it.
void stage(const QString &file, const QString &staged)
{
    if (!QFileInfo(file).isFile())
        throw failure(QStringLiteral("not a file"));
    if (!QFile::copy(file, staged))
        throw failure(QStringLiteral("cannot read %1").arg(file));
    for (const char *suffix : {"-wal", "-journal"}) {
        const QString sidecar = file + QLatin1String(suffix);
        if (QFileInfo(sidecar).isFile() && !QFile::copy(sidecar, staged + QLatin1String(suffix)))
            throw failure(QStringLiteral("cannot read %1").arg(sidecar));
    }
    SQLite::Database db(staged.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA journal_mode = DELETE");
}

// The staged copy checked for a restore: Done, InvalidFile or BrokenReferences.
BackupOutcome stagedCheck(const QString &file, const QString &staged)
{
    try {
        stage(file, staged);
        SQLite::Database db(staged.toStdString(), SQLite::OPEN_READONLY);
        const QString problem = problemOf(db);
        if (!problem.isEmpty())
            return {BackupStatus::InvalidFile, problem, {}};
        BackupOutcome outcome;
        outcome.broken = brokenReferencesOf(db);
        if (!outcome.broken.isEmpty()) {
            outcome.status = BackupStatus::BrokenReferences;
            outcome.detail = QStringLiteral("%1 rows refer to rows that do not exist (broken foreign keys): %2")
                                 .arg(brokenRows(outcome.broken))
                                 .arg(describeBroken(outcome.broken));
        }
        return outcome;
    } catch (const std::exception &error) {
        return {BackupStatus::InvalidFile, describe(error), {}};
    }
}

qint64 sizeWithLog(const QString &file)
{
    qint64 size = QFileInfo(file).size();
    for (const char *suffix : {"-wal", "-journal"})
        size += QFileInfo(file + QLatin1String(suffix)).size();
    return size;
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
// A killed restore or check leaves its staging folder (a whole copy of a database) in the temp folder.
// Folders older than an hour belong to no running copy of the program: a restore takes seconds.
void sweepStaleStaging()
{
    const QDir temp(Paths::tempDir());
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const QFileInfo &folder :
         temp.entryInfoList({QStringLiteral("calvetra-restore-*"), QStringLiteral("calvetra-check-*")},
                            QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (folder.lastModified().toUTC() < oldest)
            QDir(folder.absoluteFilePath()).removeRecursively();
    }
}

QString stagingTemplate(const QString &kind)
{
    sweepStaleStaging();
    return QDir(Paths::tempDir()).filePath(QStringLiteral("calvetra-%1-XXXXXX").arg(kind));
}

// Safety copies are made only by a restore or a wipe, which hold the file alone: an unfinished one
// was left by a crash and is removed with what SQLite wrote beside it.
void sweepUnfinishedSafetyCopies(const QDir &dir)
{
    for (const QString &name : dir.entryList({QStringLiteral("*.db.partial*")}, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
}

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

// A file name inside an Arabic description, kept left to right.
QString isolated(const QString &path)
{
    return QStringLiteral("\u2066") + QFileInfo(path).fileName() + QStringLiteral("\u2069");
}

// Appends a record about the file as a whole to the database in use.
void recordFileEvent(audit::Kind kind, const QString &description, const QJsonObject &values)
{
    SQLite::Database &db = DatabaseManager::instance().database();
    audit::RecordedWrite write(db);
    audit::append(db, {kind, {}, std::nullopt, description, {}, values});
    write.commit();
}

} // namespace

void BackupService::recordBackup(const QString &file, bool automatic)
{
    try {
        QJsonObject values{{QStringLiteral("file"), QFileInfo(file).fileName()}};
        if (automatic)
            values.insert(QStringLiteral("automatic"), true);
        recordFileEvent(audit::Kind::BackupMade,
                        (automatic ? QStringLiteral("نسخة احتياطية تلقائية محفوظة باسم %1")
                                   : QStringLiteral("نسخة احتياطية محفوظة باسم %1"))
                            .arg(isolated(file)),
                        values);
    } catch (const std::exception &error) {
        log(QStringLiteral("The backup was not recorded in the log: ") + describe(error));
    }
}

QString BackupService::backupFileName(const QDate &day)
{
    return QStringLiteral("backup_%1-%2-%3_Institute_mardelle.db").arg(day.year()).arg(day.month()).arg(day.day());
}

void BackupService::step(Step which) const
{
    if (m_stepHook)
        m_stepHook(which);
}

void BackupService::copyDatabase(const QString &source, const QString &destination, const std::atomic<bool> *stop)
{
    if (sameFile(source, destination))
        throw failure(QStringLiteral("%1 is the file being copied").arg(destination));
    copyThroughSqlite(source, destination, true, stop);
}

QString BackupService::findDamage(const QString &file)
{
    try {
        const auto db = openExisting(file);
        SQLite::Statement check(*db, "PRAGMA quick_check(5)");
        QStringList damage;
        while (check.executeStep()) {
            const QString line = QString::fromUtf8(check.getColumn(0).getText());
            if (line != QLatin1String("ok"))
                damage << line;
        }
        return damage.join(QStringLiteral("; "));
    } catch (const SQLite::Exception &error) {
        if (error.getErrorCode() == SQLITE_CORRUPT || error.getErrorCode() == SQLITE_NOTADB)
            return describe(error);
        log(QStringLiteral("Background check not run: ") + describe(error));
        return {};
    }
}

bool BackupService::isLiveFileOrSidecar(const QString &file)
{
    const QString live = Paths::databaseFile();
    if (sameFile(file, live))
        return true;
    for (const char *suffix : kSidecars) {
        if (sameFile(file, live + QLatin1String(suffix)))
            return true;
    }
    return false;
}

BackupOutcome BackupService::prepareBackup()
{
    DatabaseManager::instance().close();
    ReopenAtExit reopenAtExit;
    const QString copy = QDir(Paths::tempDir()).filePath(backupFileName(Clock::today()));
    try {
        QDir().mkpath(Paths::tempDir());
        copyDatabase(Paths::databaseFile(), copy);
    } catch (const DamagedDatabase &error) {
        log(QStringLiteral("Backup not made: ") + describe(error));
        return {BackupStatus::Damaged, describe(error), {}};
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
    if (sameFile(preparedCopy, destination)) {
        recordBackup(destination);
        return {BackupStatus::Done, {}, destination};
    }
    try {
        copyDatabase(preparedCopy, destination);
    } catch (const DamagedDatabase &error) {
        log(QStringLiteral("Backup not saved: ") + describe(error));
        return {BackupStatus::Damaged, describe(error), {}};
    } catch (const std::exception &error) {
        log(QStringLiteral("Backup not saved: ") + describe(error));
        return {BackupStatus::WriteFailed, describe(error), {}};
    }
    recordBackup(destination);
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
    QTemporaryDir staging(stagingTemplate(QStringLiteral("check")));
    const BackupOutcome outcome = stagedCheck(file, staging.filePath(QStringLiteral("chosen.db")));
    if (!outcome.ok())
        log(QStringLiteral("Not a backup of this program: %1: %2").arg(file, outcome.detail));
    return outcome;
}

namespace {

// The database in use, or a file SQLite would take for one of its own beside it.
BackupOutcome refuseLiveFile(const QString &file)
{
    if (sameFile(file, Paths::databaseFile()))
        return {BackupStatus::SameAsLive, QStringLiteral("the chosen file is the database in use"), {}};
    if (BackupService::isLiveFileOrSidecar(file))
        return {BackupStatus::InvalidFile,
                QStringLiteral("%1 is named like a file of the database in use; copy it under another name and "
                               "restore the copy")
                    .arg(file),
                {}};
    return {};
}

} // namespace

QString describeBroken(const QList<BrokenReference> &broken)
{
    QStringList parts;
    for (const BrokenReference &each : broken)
        parts << QStringLiteral("\u2066%1 (%2)\u2069").arg(each.table).arg(each.rows);
    return parts.join(QStringLiteral("، "));
}

int brokenRows(const QList<BrokenReference> &broken)
{
    int rows = 0;
    for (const BrokenReference &each : broken)
        rows += each.rows;
    return rows;
}

RestorePreview BackupService::previewRestore(const QString &file)
{
    RestorePreview preview;
    preview.check = refuseLiveFile(file);
    if (preview.check.status != BackupStatus::Done)
        return preview;
    QTemporaryDir staging(stagingTemplate(QStringLiteral("check")));
    const QString staged = staging.filePath(QStringLiteral("chosen.db"));
    preview.check = stagedCheck(file, staged);
    preview.fileTime = QFileInfo(file).lastModified();
    if (preview.check.status != BackupStatus::Done && preview.check.status != BackupStatus::BrokenReferences)
        return preview;
    try {
        SQLite::Database db(staged.toStdString(), SQLite::OPEN_READONLY);
        preview.students = db.execAndGet("SELECT COUNT(*) FROM student").getInt64();
        preview.payments = db.execAndGet("SELECT COUNT(*) FROM pay").getInt64();
    } catch (const std::exception &error) {
        preview.check = {BackupStatus::InvalidFile, describe(error), {}};
    }
    return preview;
}

BackupOutcome BackupService::checkSpace(const QString &file, bool hadData) const
{
    const QString live = Paths::databaseFile();
    const qint64 chosen = sizeWithLog(file);
    const qint64 current = hadData ? sizeWithLog(live) : 0;
    // The private copy of the chosen file, the safety copy, and in the database's folder the new
    // pages with the journal of the old ones.
    const QList<std::pair<QString, qint64>> writes = {
        {Paths::tempDir(), chosen},
        {Paths::safetyDir(), current},
        {QFileInfo(live).absolutePath(), current + qMax<qint64>(0, chosen - current)},
    };
    QMap<QString, std::pair<qint64, QString>> perVolume; // root → bytes, a folder on it
    for (const auto &[folder, bytes] : writes) {
        QString existing = folder;
        while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
            existing = QFileInfo(existing).absolutePath();
        const QString root = QStorageInfo(existing).rootPath();
        perVolume[root].first += bytes;
        perVolume[root].second = existing;
    }
    for (auto it = perVolume.cbegin(); it != perVolume.cend(); ++it) {
        const qint64 needed = it.value().first + kSpaceMargin;
        const QString folder = it.value().second;
        const qint64 free = m_freeSpace ? m_freeSpace(folder) : QStorageInfo(folder).bytesAvailable();
        if (free >= 0 && free < needed) {
            BackupOutcome outcome{BackupStatus::NoSpace,
                                  QStringLiteral("the restore needs %1 bytes on the volume of %2 and %3 are free")
                                      .arg(needed)
                                      .arg(folder)
                                      .arg(free),
                                  {}};
            outcome.neededBytes = needed;
            outcome.freeBytes = free;
            return outcome;
        }
    }
    return {};
}

BackupOutcome BackupService::restore(const QString &file, bool allowBrokenReferences)
{
    if (file.isEmpty())
        return {BackupStatus::Cancelled, {}, {}};
    const QString live = Paths::databaseFile();
    // Every refusal below comes before the database is closed or opened: a refused restore touches
    // no file, not even by opening the database (an older file would be upgraded, and SQLite would
    // take a file named like its journal for one).
    if (BackupOutcome refused = refuseLiveFile(file); !refused.ok())
        return refused;
    const bool hadData = QFileInfo(live).size() > 0;
    if (BackupOutcome space = checkSpace(file, hadData); !space.ok()) {
        log(QStringLiteral("Restore refused: ") + space.detail);
        return space;
    }

    QTemporaryDir staging(stagingTemplate(QStringLiteral("restore")));
    const QString staged = staging.filePath(QStringLiteral("chosen.db"));
    BackupOutcome checked = stagedCheck(file, staged);
    if (checked.status == BackupStatus::BrokenReferences && allowBrokenReferences)
        checked.status = BackupStatus::Done;
    if (!checked.ok()) {
        log(QStringLiteral("Not a backup of this program: %1: %2").arg(file, checked.detail));
        return checked;
    }

    // The file is about to be replaced: an automatic copy reading it stops and is made again later.
    AutoBackup::stopRunning();
    DatabaseManager &manager = DatabaseManager::instance();
    const bool wasOpen = manager.isOpen();
    manager.close();
    // From here on the program's connection is given back however the work ends (where it had one).
    struct Reopen
    {
        bool wanted;
        ~Reopen()
        {
            if (wanted)
                reopen();
        }
    } reopenAtExit{wasOpen};
    if (!QDir().mkpath(QFileInfo(live).absolutePath()))
        return {BackupStatus::WriteFailed, QStringLiteral("cannot create %1").arg(QFileInfo(live).absolutePath()), {}};
    QString safety;
    if (hadData) {
        const BackupOutcome kept = keepSafetyCopy(QStringLiteral("before-restore"), file);
        if (!kept.ok())
            return {BackupStatus::SafetyCopyFailed, kept.detail, {}};
        safety = kept.path;
    }
    // An attempt that changed nothing leaves no copy behind: failed attempts must not fill the disk.
    auto nothingChanged = [&](BackupStatus status, const QString &reason) {
        log(QStringLiteral("Restore failed, nothing was changed: ") + reason);
        if (!safety.isEmpty())
            QFile::remove(safety);
        BackupOutcome outcome{status, reason, {}};
        outcome.broken = checked.broken;
        return outcome;
    };

    // The private copy is upgraded and receives its record before it replaces anything, so the
    // restored data and its record arrive in the same transaction of the database file.
    try {
        const std::unique_ptr<SQLite::Database> copy = manager.openFile(staged);
        QJsonObject values{{QStringLiteral("file"), QFileInfo(file).fileName()},
                           {QStringLiteral("safety_copy"), QFileInfo(safety).fileName()}};
        QString description = safety.isEmpty() ? QStringLiteral("استعادة البيانات من %1").arg(isolated(file))
                                               : QStringLiteral("استعادة البيانات من %1، البيانات السابقة محفوظة في %2")
                                                     .arg(isolated(file), isolated(safety));
        if (!checked.broken.isEmpty()) {
            values.insert(QStringLiteral("broken_references_allowed"), true);
            values.insert(QStringLiteral("broken_references"), brokenRows(checked.broken));
            QJsonObject tables;
            for (const BrokenReference &each : checked.broken)
                tables.insert(each.table, each.rows);
            values.insert(QStringLiteral("broken_reference_tables"), tables);
            description += QStringLiteral("، مع قبول %1 من المراجع المكسورة بعد تأكيد ثانٍ")
                               .arg(isolateLtr(QString::number(brokenRows(checked.broken))));
        }
        audit::RecordedWrite write(*copy);
        audit::append(*copy, {audit::Kind::Restored, {}, std::nullopt, description, {}, values});
        write.commit();
        step(Step::Recorded);
    } catch (const std::exception &error) {
        const auto *sqlite = dynamic_cast<const SQLite::Exception *>(&error);
        const bool full = sqlite && sqlite->getErrorCode() == SQLITE_FULL;
        return nothingChanged(full ? BackupStatus::NoSpace : BackupStatus::InvalidFile, describe(error));
    }

    try {
        putInPlace(staged, live, safety);
    } catch (const std::exception &error) {
        // One transaction of the database file: it rolled back, the previous data is as it was.
        const auto *sqlite = dynamic_cast<const SQLite::Exception *>(&error);
        const bool full = sqlite && sqlite->getErrorCode() == SQLITE_FULL;
        return nothingChanged(full ? BackupStatus::NoSpace : BackupStatus::WriteFailed, describe(error));
    }

    try {
        step(Step::NewFileInPlace);
        manager.database();
    } catch (const std::exception &error) {
        const QString reason = describe(error);
        log(QStringLiteral("Restore failed, putting the previous database back: ") + reason);
        manager.close();
        try {
            if (hadData) {
                putInPlace(safety, live, {});
                manager.database();
            } else if (!QFile::remove(live)) {
                throw failure(QStringLiteral("cannot remove %1").arg(live));
            }
        } catch (const std::exception &second) {
            log(QStringLiteral("The previous database could not be put back; it is kept in ") + safety +
                QStringLiteral(": ") + describe(second));
            return {BackupStatus::Failed, reason + QStringLiteral("; ") + describe(second), safety};
        }
        return {BackupStatus::RolledBack, reason, safety};
    }

    reloadSettings();
    providers::resetAll();
    DamageWarning::instance().clear();
    AutoBackup::noteFileReplaced();
    BackupOutcome done{BackupStatus::Done, {}, safety};
    done.broken = checked.broken;
    return done;
}

BackupOutcome BackupService::wipe()
{
    AutoBackup::stopRunning();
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

    try {
        manager.database(); // a new file with the empty schema and the language levels
        // The new file's log starts with the wipe and where the old data went.
        recordFileEvent(audit::Kind::Wiped,
                        safety.isEmpty()
                            ? QStringLiteral("مسح جميع البيانات")
                            : QStringLiteral("مسح جميع البيانات، البيانات السابقة محفوظة في %1").arg(isolated(safety)),
                        {{QStringLiteral("safety_copy"), QFileInfo(safety).fileName()}});
    } catch (const std::exception &error) {
        // Without a new file the program cannot go on: the old one comes back.
        const QString reason = describe(error);
        log(QStringLiteral("Wipe failed, putting the previous database back: ") + reason);
        manager.close();
        try {
            if (!safety.isEmpty())
                putInPlace(safety, live, {});
            manager.database();
        } catch (const std::exception &second) {
            return {BackupStatus::Failed, reason + QStringLiteral("; ") + describe(second), safety};
        }
        return {BackupStatus::RolledBack, reason, safety};
    }

    AppSettings::clearPresent();
    providers::resetAll();
    DamageWarning::instance().clear();
    AutoBackup::noteFileReplaced();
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
    sweepUnfinishedSafetyCopies(dir);

    const QString base =
        safeReason(reason) + QLatin1Char('_') + Clock::now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString target = dir.filePath(base + QStringLiteral(".db"));
    for (int sequence = 2; QFileInfo::exists(target); ++sequence)
        target = dir.filePath(base + QStringLiteral("-%1.db").arg(sequence));

    try {
        // Unchecked: a damaged file (the usual reason to restore) must still be kept.
        copyThroughSqlite(live, target, false);
    } catch (const std::exception &error) {
        // A file SQLite cannot read at all has no log SQLite could apply: its bytes are all there is.
        log(QStringLiteral("Safety copy made of the bytes, SQLite cannot read the file: ") + describe(error));
        try {
            copyBytes(live, target);
        } catch (const std::exception &second) {
            log(QStringLiteral("Safety copy not made: ") + describe(second));
            return {BackupStatus::SafetyCopyFailed, describe(error) + QStringLiteral("; ") + describe(second), {}};
        }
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

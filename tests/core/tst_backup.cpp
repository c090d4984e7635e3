/*
 * Runs BackupService against real SQLite files in throwaway folders and checks what its backups,
 * restores, previews and wipes leave on disk and in memory. Tests that need an older state to go
 * back to start from setUpInstitute, which backs up one institute and then renames it, so the
 * names read afterwards tell which data is live. The shared connection of DatabaseManager and the
 * settings in AppSettings are global to the process, so what one step leaves there is seen by the
 * next. Reading the live file's bytes or listing its folder closes that connection, and the next
 * call to database() opens it again; the order of such checks therefore matters. Faults are
 * injected through the service's step hook, its free space probe and a fixed clock.
 */
#include "TestSupport.h"
#include "app/Paths.h"
#include "backup/BackupService.h"
#include "db/DatabaseManager.h"
#include "settings/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <limits>
#include <stdexcept>

using namespace calvetra;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a comparison of two
// results proves little unless one of them is known to hold data.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Makes the parent folder if needed and replaces what the file held. A failing QVERIFY returns
// from this helper only: the test is marked as failed, but its own code runs on.
void writeBytes(const QString &file, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The live file's bytes, read with the shared connection closed.
QByteArray liveBytes()
{
    // Closing the last connection makes SQLite fold its write-ahead log into the main file, so the
    // bytes read next hold the committed rows. The shared connection stays closed after this call
    // until something asks for database() again.
    DatabaseManager::instance().close();
    return test::databaseBytes(Paths::databaseFile());
}

// Sorted by id, so that callers can compare the whole list, order included, with the names they
// inserted.
QStringList studentNames(SQLite::Database &db)
{
    QStringList names;
    SQLite::Statement query(db, "SELECT fullname FROM student ORDER BY stud_id");
    while (query.executeStep())
        names << QString::fromUtf8(query.getColumn(0).getText());
    return names;
}

// Uses a read-only connection of its own that closes on return, so the file is not held open when
// the test goes on to copy, replace or delete it.
QStringList studentNames(const QString &file)
{
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    return studentNames(db);
}

// Reads through the shared connection and opens it when it is closed, which is why tests can call
// this straight after liveBytes().
QStringList liveStudentNames()
{
    return studentNames(DatabaseManager::instance().database());
}

// Each call adds a student, but the settings row has the fixed id 1 and is replaced. Two calls
// with the same title thus leave two students and one setting.
void addInstitute(const QString &student, const QString &title)
{
    auto &db = DatabaseManager::instance().database();
    SQLite::Statement insert(db, "INSERT INTO student (fullname, class, classType, study, gender, code) "
                                 "VALUES (?, 2, 'A', 'صباحي', 'ذكر', '5001')");
    insert.bind(1, student.toStdString());
    insert.exec();
    SQLite::Statement setting(db, "INSERT OR REPLACE INTO setting (id, infoApp, titleApp, subTitleApp, descriptionApp, "
                                  "logoApp, theYear, theAddress, thePhone) VALUES (1, 1, ?, 'AN', '', '', "
                                  "'2024-2025', 'بغداد', '0770')");
    setting.bind(1, title.toStdString());
    setting.exec();
}

// Neither UPDATE has a WHERE clause, so every student gets the same name. It suits a database with
// a single student, as setUpInstitute has at that point.
void renameInstitute(const QString &student, const QString &title)
{
    auto &db = DatabaseManager::instance().database();
    SQLite::Statement student_(db, "UPDATE student SET fullname = ?");
    student_.bind(1, student.toStdString());
    student_.exec();
    SQLite::Statement setting(db, "UPDATE setting SET titleApp = ?");
    setting.bind(1, title.toStdString());
    setting.exec();
}

// Brings the settings row into AppSettings. The setting table must already hold a row, because
// first() is taken without asking whether the list is empty.
void loadSettings()
{
    SQLite::Statement query(DatabaseManager::instance().database(), "SELECT * FROM setting LIMIT 1");
    AppSettings::loadFromRow(DatabaseManager::_toList(query).first());
}

// Taken closed: while open, the write-ahead log and its index sit beside the file.
QStringList databaseFolderFiles()
{
    DatabaseManager::instance().close();
    return QDir(Paths::databaseDir()).entryList(QDir::Files);
}

// The kinds of file handed to restore() in restoreChecksTheChosenFile, whose switch builds each of
// them from the backup that setUpInstitute made.
enum class Candidate { Current, Version1, Text, Empty, Truncated, Foreign, Live };

// The odd sources for restoreReadsTheSourceThroughSqliteAndNeverChangesIt; the switch in that test
// prepares them.
enum class Source { Newer, BrokenKeys, OwnLog, JournalNamed };

// Writes rows into `file` in log mode and copies the file with its log as a crash would leave them:
// the rows are only in the copy's -wal.
void copyWithRowsInItsLog(const QString &file, const QString &copy, const QStringList &names)
{
    // Must stay open until both files are copied: closing the last connection would move the log's
    // rows into the main file and delete the -wal.
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA journal_mode = WAL");
    // Turns off the automatic checkpoint, so that the inserted rows stay in the log however many
    // names are passed.
    db.exec("PRAGMA wal_autocheckpoint = 0");
    for (const QString &name : names) {
        SQLite::Statement insert(db, "INSERT INTO student (fullname, class, study, gender) VALUES (?, 2, 'صباحي', "
                                     "'ذكر')");
        insert.bind(1, name.toStdString());
        insert.exec();
    }
    QVERIFY(QFile::copy(file, copy));
    // The -shm index is left behind on purpose of the scene: SQLite can rebuild it from the log
    // when the copy is opened.
    QVERIFY(QFile::copy(file + "-wal", copy + "-wal"));
}

// Lists the whole folder, the file itself included, so comparing it before and after a call shows
// a stray -wal, -shm or journal as well as a missing file.
QStringList filesBeside(const QString &file)
{
    return QFileInfo(file).dir().entryList(QDir::Files);
}

} // namespace

// QTest carries the columns of a data table as QVariant, so addColumn and QFETCH need these enums
// registered. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Candidate)
Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(calvetra::BackupStatus)

class TestBackup : public QObject
{
    Q_OBJECT

private:
    // Created with the test object, before initTestCase changes TMPDIR, so it lies in the usual
    // temporary folder. Its destructor removes it with whatever is left inside.
    QTemporaryDir m_tmp;
    // The TMPDIR found at the start, put back by cleanupTestCase. An empty value is treated as not
    // set, and the variable is then removed again.
    QByteArray m_savedTmp;

    // A live database holding "الحالي" / "معهد الحالي", loaded into memory; a copy of an earlier
    // state ("نسخة" / "معهد النسخة") is at `backup`.
    void setUpInstitute(test::TestDocuments &docs, QString *backup)
    {
        // The settings outlive a single test, so those loaded by an earlier one are dropped first.
        AppSettings::reset();
        addInstitute(QStringLiteral("نسخة"), QStringLiteral("معهد النسخة"));
        *backup = docs.filePath(QStringLiteral("chosen/backup.db"));
        // backupTo() does not make missing folders, as the "missing folder" row of a later test
        // shows, so the folder has to exist beforehand.
        QDir().mkpath(QFileInfo(*backup).absolutePath());
        QVERIFY(BackupService().backupTo(*backup).ok());
        // Done after the backup, so the two states differ in the student's name and the title
        // while both hold exactly one student.
        renameInstitute(QStringLiteral("الحالي"), QStringLiteral("معهد الحالي"));
        // With the current title in memory, a test can tell whether a restore or wipe refreshed
        // AppSettings or left it alone.
        loadSettings();
    }

private slots:

    // The temporary copies of the backups go to a folder of the test's own.
    void initTestCase()
    {
        m_savedTmp = qgetenv("TMPDIR");
        QVERIFY(m_tmp.isValid());
        // Qt takes its temporary path from TMPDIR on Unix, and reads it anew when asked, so
        // setting it here is early enough for the tests that follow.
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    }

    void cleanupTestCase()
    {
        if (m_savedTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTmp);
    }

    void backupNameHasNoLeadingZeros_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("name");
        QTest::newRow("5 March") << QDate(2024, 3, 5) << "backup_2024-3-5_Institute_mardelle.db";
        QTest::newRow("two digits") << QDate(2024, 12, 25) << "backup_2024-12-25_Institute_mardelle.db";
    }

    void backupNameHasNoLeadingZeros()
    {
        QFETCH(QDate, day);
        QFETCH(QString, name);
        test::TestDocuments docs;
        // prepareBackup() is given no date, so the clock is set to the row's day; its file must
        // then carry the same name that backupFileName(day) gives.
        test::FixedClock clock(QDateTime(day, QTime(14, 30, 12)));
        // Opening the database creates it in the fresh documents folder, which gives
        // prepareBackup() something to copy.
        DatabaseManager::instance().database();
        QCOMPARE(BackupService::backupFileName(day), name);
        const BackupOutcome prepared = BackupService().prepareBackup();
        QVERIFY2(prepared.ok(), qPrintable(prepared.detail));
        QCOMPARE(prepared.path, QDir(Paths::tempDir()).filePath(name));
        // The prepared file stays in the temporary folder for the caller to move or delete.
        // Removing it here tidies up and also proves that it existed, since remove() fails on a
        // missing file.
        QVERIFY(QFile::remove(prepared.path));
    }

    void backupIsByteIdenticalToTheClosedFile()
    {
        test::TestDocuments docs;
        addInstitute(QStringLiteral("سارة محمد"), QStringLiteral("معهد الأمل"));
        addInstitute(QStringLiteral("علي حسن"), QStringLiteral("معهد الأمل"));
        // Taken before the backup, because backupTo() adds a row to audit_log afterwards and the
        // live file then no longer equals the copy.
        const QByteArray before = liveBytes();
        QVERIFY(!before.isEmpty());

        const QString destination = docs.filePath(QStringLiteral("saved.db"));
        const BackupOutcome outcome = BackupService().backupTo(destination);
        QVERIFY2(outcome.ok(), qPrintable(outcome.detail));
        // liveBytes() had closed the shared connection, so backupTo() has to leave it open again
        // for the program.
        QVERIFY(DatabaseManager::instance().isOpen());
        QCOMPARE(test::databaseBytes(destination), before);
        QCOMPARE(studentNames(destination), QStringList({"سارة محمد", "علي حسن"}));
        // Afterwards the database's log notes the backup; nothing else changed.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM audit_log WHERE kind = 'backup' AND new_values LIKE '%saved.db%'"),
                 1);
    }

    void backupTakesOnlyCommittedRowsWhileAnotherConnectionWrites()
    {
        test::TestDocuments docs;
        addInstitute(QStringLiteral("سارة محمد"), QStringLiteral("معهد الأمل"));
        // Leaves the writer below as the only connection, acting as another program would.
        DatabaseManager::instance().close();
        SQLite::Database writer(Paths::databaseFile().toStdString(), SQLite::OPEN_READWRITE);
        // IMMEDIATE takes the write lock at once, and the insert that follows stays uncommitted
        // while the copy is made.
        writer.exec("BEGIN IMMEDIATE");
        writer.exec("INSERT INTO student (fullname, class, study, gender) VALUES ('لم يحفظ', 2, 'صباحي', 'ذكر')");

        const QString destination = docs.filePath(QStringLiteral("during.db"));
        // copyDatabase() is called directly, since backupTo() also notes the backup in audit_log
        // and the writer holds the write lock here.
        BackupService::copyDatabase(Paths::databaseFile(), destination);
        // Rolled back only after the copy, so the extra row was pending for the whole time the
        // copy ran.
        writer.exec("ROLLBACK");
        QCOMPARE(studentNames(destination), QStringList({"سارة محمد"}));
        QCOMPARE(BackupService::checkBackupFile(destination).status, BackupStatus::Done);
    }

    // Someone reading the old backup (another program, a virus scanner) keeps reading it whole. Windows
    // cannot replace a file held open that way: the backup waits a little, then fails and keeps it.
    void backupOverACopyThatIsBeingRead()
    {
        test::TestDocuments docs;
        addInstitute(QStringLiteral("سارة محمد"), QStringLiteral("معهد الأمل"));
        const QString destination = docs.filePath(QStringLiteral("saved.db"));
        QVERIFY(BackupService().backupTo(destination).ok());
        addInstitute(QStringLiteral("علي حسن"), QStringLiteral("معهد الأمل"));
        {
            SQLite::Database reader(destination.toStdString(), SQLite::OPEN_READONLY);
            reader.exec("BEGIN");
            // BEGIN alone locks nothing; this first SELECT starts the read, which then lasts until
            // the reader is destroyed at the end of the block.
            QCOMPARE(reader.execAndGet("SELECT COUNT(*) FROM student").getInt(), 1);
            const BackupOutcome outcome = BackupService().backupTo(destination);
#ifdef Q_OS_WIN
            QCOMPARE(outcome.status, BackupStatus::WriteFailed);
            QCOMPARE(studentNames(destination), QStringList({"سارة محمد"}));
#else
            QVERIFY2(outcome.ok(), qPrintable(outcome.detail));
#endif
            // Still one student, although the live database has two by now. Outside Windows the
            // new backup took over the name while the reader kept the old file it had open.
            QCOMPARE(reader.execAndGet("SELECT COUNT(*) FROM student").getInt(), 1);
            // The new backup is built under the name with .partial, which must be gone whether the
            // replacement worked or failed.
            QVERIFY(!QFile::exists(destination + QStringLiteral(".partial")));
        }
        // The reader is closed by now, so the replacement goes through on Windows too and both
        // students arrive.
        QVERIFY(BackupService().backupTo(destination).ok());
        QCOMPARE(studentNames(destination), QStringList({"سارة محمد", "علي حسن"}));
    }

    void backupToAPlaceThatCannotBeWrittenFails_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::newRow("missing folder") << "missing/folder/backup.db";
        QTest::newRow("the database in use") << "";
        QTest::newRow("its journal") << "-journal";
    }

    void backupToAPlaceThatCannotBeWrittenFails()
    {
        QFETCH(QString, destination);
        test::TestDocuments docs;
        addInstitute(QStringLiteral("سارة محمد"), QStringLiteral("معهد الأمل"));
        // A destination starting with "missing" lies in the documents folder. The others are
        // suffixes to the live file's path, so "-journal" gives calvetra.db-journal, the name
        // SQLite uses for that database's rollback journal.
        const QString target = destination.startsWith(QLatin1String("missing")) ? docs.filePath(destination)
                                                                                : Paths::databaseFile() + destination;
        const QByteArray before = liveBytes();

        const BackupOutcome outcome = BackupService().backupTo(target);
        QCOMPARE(outcome.status, BackupStatus::WriteFailed);
        QVERIFY(DatabaseManager::instance().isOpen());
        // A backup that fails leaves no note in audit_log either, for that would change these
        // bytes.
        QCOMPARE(liveBytes(), before);
        QCOMPARE(databaseFolderFiles(), QStringList({"calvetra.db"}));
    }

    void restoreChecksTheChosenFile_data()
    {
        QTest::addColumn<Candidate>("candidate");
        QTest::addColumn<BackupStatus>("status");
        QTest::newRow("current version") << Candidate::Current << BackupStatus::Done;
        QTest::newRow("version 1") << Candidate::Version1 << BackupStatus::Done;
        QTest::newRow("text file") << Candidate::Text << BackupStatus::InvalidFile;
        QTest::newRow("empty file") << Candidate::Empty << BackupStatus::InvalidFile;
        QTest::newRow("truncated database") << Candidate::Truncated << BackupStatus::InvalidFile;
        QTest::newRow("another program's database") << Candidate::Foreign << BackupStatus::InvalidFile;
        QTest::newRow("the live file") << Candidate::Live << BackupStatus::SameAsLive;
    }

    void restoreChecksTheChosenFile()
    {
        QFETCH(Candidate, candidate);
        QFETCH(BackupStatus, status);
        test::TestDocuments docs;
        // The name of the safety copy is built from the clock, so the time is fixed to let the
        // test spell out the full name below.
        test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 12)));
        QString chosen;
        // Makes a valid backup at `chosen`, which the cases below keep, damage, replace or pass
        // over.
        setUpInstitute(docs, &chosen);
        switch (candidate) {
        case Candidate::Current:
            break;
        case Candidate::Version1:
            QFile::remove(chosen);
            test::fixtures::buildVersion1(chosen);
            break;
        case Candidate::Text:
            writeBytes(chosen, "الاسم,الصف\nسارة,2\n");
            break;
        case Candidate::Empty:
            writeBytes(chosen, {});
            break;
        case Candidate::Truncated: {
            const QByteArray whole = bytesOf(chosen);
            // Half of the file still starts with SQLite's 100-byte header, so it looks like a
            // database at first, but the pages past the cut are gone.
            writeBytes(chosen, whole.left(whole.size() / 2));
            break;
        }
        case Candidate::Foreign: {
            QFile::remove(chosen);
            SQLite::Database other(chosen.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            other.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)");
            other.exec("CREATE TABLE student (id INTEGER PRIMARY KEY, name TEXT)");
            // This database has a student table and a version number of its own, so neither of
            // these alone may be enough for a file to be accepted.
            other.exec("PRAGMA user_version = 3");
            break;
        }
        case Candidate::Live:
            chosen = Paths::databaseFile();
            break;
        }
        const QByteArray before = liveBytes();
        // Open, as the program holds it; a refusal leaves the connection as it was.
        DatabaseManager::instance().database();

        const BackupOutcome outcome = BackupService().restore(chosen);
        QCOMPARE(outcome.status, status);
        QVERIFY(DatabaseManager::instance().isOpen());
        QCOMPARE(databaseFolderFiles(), QStringList({"calvetra.db"}));

        // A refused file must leave no trace: same bytes, same student, same settings in memory
        // and no safety copy. liveBytes() closes the connection, and liveStudentNames() opens it
        // again.
        if (status != BackupStatus::Done) {
            QCOMPARE(liveBytes(), before);
            QCOMPARE(liveStudentNames(), QStringList({"الحالي"}));
            QCOMPARE(AppSettings::current().titleApp, QStringLiteral("معهد الحالي"));
            QVERIFY(BackupService::safetyCopies().isEmpty());
            return;
        }

        QCOMPARE(test::scalar("PRAGMA user_version"), DatabaseManager::kSchemaVersion);
        // Unlike the name of a backup, this one is padded with zeros and holds the time: 5 March
        // 2024 at 14:30:12 gives 2024-03-05_14-30-12.
        QCOMPARE(outcome.path, QDir(Paths::safetyDir()).filePath("before-restore_2024-03-05_14-30-12.db"));
        QCOMPARE(BackupService::safetyCopies(), QStringList({outcome.path}));
        // The safety copy holds what was live before the restore, not what came in.
        QCOMPARE(studentNames(outcome.path), QStringList({"الحالي"}));
        if (candidate == Candidate::Current) {
            QCOMPARE(liveStudentNames(), QStringList({"نسخة"}));
            QVERIFY(AppSettings::current().present);
            QCOMPARE(AppSettings::current().titleApp, QStringLiteral("معهد النسخة"));
        } else {
            // Upgraded, and its school classes keep their titles.
            QCOMPARE(liveStudentNames(), QStringList({"سارة محمد"}));
            // A new database has 7 classes with titles such as "A1", as the wipe test shows.
            // Finding 13 here, with an Arabic title for id 2, means the upgrade kept the file's
            // own classes.
            QCOMPARE(test::scalar("SELECT count(*) FROM classes"), 13);
            QCOMPARE(DatabaseManager::instance()
                         .database()
                         .execAndGet("SELECT class_title FROM classes WHERE class_id = 2")
                         .getString(),
                     std::string("أول ابتدائي"));
            QCOMPARE(test::scalar("SELECT count(*) FROM sqlite_master WHERE name = 'expenses'"), 1);
            // The title loaded by setUpInstitute must not survive next to the restored data. A
            // wipe differs in this: it clears `present` but keeps the title in memory.
            QVERIFY(!AppSettings::current().present);
            QVERIFY(AppSettings::current().titleApp.isEmpty());
        }
    }

    void restoreThatFailsAfterTheCopyPutsTheOldFileBack_data()
    {
        QTest::addColumn<bool>("hookThrows");
        QTest::addColumn<BackupStatus>("status");
        QTest::newRow("fault between copy and open") << true << BackupStatus::RolledBack;
        // The private copy is upgraded before anything is replaced: nothing to put back.
        QTest::newRow("upgrade fails") << false << BackupStatus::InvalidFile;
    }

    void restoreThatFailsAfterTheCopyPutsTheOldFileBack()
    {
        QFETCH(bool, hookThrows);
        QFETCH(BackupStatus, status);
        test::TestDocuments docs;
        QString chosen;
        setUpInstitute(docs, &chosen);
        if (!hookThrows) {
            // Passes the checks, but its upgrade trips over a column it already has.
            QFile::remove(chosen);
            test::fixtures::buildVersion1(chosen);
            // The connection is a temporary that closes at the end of the statement, so the
            // altered file is complete and unlocked before restore() reads it.
            SQLite::Database(chosen.toStdString(), SQLite::OPEN_READWRITE)
                .exec("ALTER TABLE teachers ADD COLUMN phone TEXT");
        }
        const QByteArray before = liveBytes();
        DatabaseManager::instance().database();

        BackupService service;
        bool newFileWasInPlace = false;
        // The hook is called at the steps of the restore. It looks at the live path once the new
        // file is there and, in the first row, throws to stand for a disk fault before the
        // database is opened.
        service.setStepHook([&](BackupService::Step step) {
            if (step != BackupService::Step::NewFileInPlace)
                return;
            // Read by path over a connection of its own, because the hook runs in the middle of
            // the exchange.
            newFileWasInPlace = studentNames(Paths::databaseFile()) == studentNames(chosen);
            if (hookThrows)
                throw std::runtime_error("disk went away");
        });
        const BackupOutcome outcome = service.restore(chosen);
        QCOMPARE(outcome.status, status);
        // Equal in both rows: the fault is thrown from this very step, while a failed upgrade ends
        // the restore before the step is reached, so the flag stays false.
        QCOMPARE(newFileWasInPlace, hookThrows);
        // Only an attempt that replaced the data keeps the copy it was undone from.
        QCOMPARE(BackupService::safetyCopies().size(), hookThrows ? 1 : 0);
        QVERIFY(DatabaseManager::instance().isOpen());
        QCOMPARE(liveStudentNames(), QStringList({"الحالي"}));
        QCOMPARE(AppSettings::current().titleApp, QStringLiteral("معهد الحالي"));
        // Every page as it was; only the header's counters moved.
        QCOMPARE(liveBytes().mid(100), before.mid(100));
        QCOMPARE(databaseFolderFiles(), QStringList({"calvetra.db"}));
        // The program goes on writing to the old file.
        test::exec(QStringLiteral("INSERT INTO subjects (sub_title) VALUES ('كيمياء')"));
        // Shows that the reopened connection writes to the file put back, and not to one that has
        // been replaced.
        QCOMPARE(test::scalar("SELECT count(*) FROM subjects"), 1);
    }

    void restoreReadsTheSourceThroughSqliteAndNeverChangesIt_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<BackupStatus>("status");
        QTest::addColumn<QString>("detail");
        QTest::newRow("newer version") << Source::Newer << BackupStatus::InvalidFile << "newer version";
        QTest::newRow("broken foreign keys") << Source::BrokenKeys << BackupStatus::BrokenReferences << "2 rows refer";
        QTest::newRow("a file with its own log") << Source::OwnLog << BackupStatus::Done << "";
        QTest::newRow("named like the database's journal")
            << Source::JournalNamed << BackupStatus::InvalidFile << "named like a file of the database";
    }

    void restoreReadsTheSourceThroughSqliteAndNeverChangesIt()
    {
        QFETCH(Source, source);
        QFETCH(BackupStatus, status);
        QFETCH(QString, detail);
        test::TestDocuments docs;
        QString chosen;
        setUpInstitute(docs, &chosen);
        switch (source) {
        case Source::Newer:
            // The value has to be above kSchemaVersion for this row to mean a newer file. Raise it
            // when the schema reaches 5.
            SQLite::Database(chosen.toStdString(), SQLite::OPEN_READWRITE).exec("PRAGMA user_version = 5");
            break;
        case Source::BrokenKeys:
            // A plain SQLite connection does not enforce foreign keys by default, so these
            // payments go in although students 9999 and 9998 do not exist. Each is one broken row,
            // which gives the "2 rows refer" expected in the detail.
            SQLite::Database(chosen.toStdString(), SQLite::OPEN_READWRITE)
                .exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year) VALUES "
                      "(9999, 1, 5, 'د.ع', 'نقداً', '2024'), (9998, 1, 5, 'د.ع', 'نقداً', '2024')");
            break;
        case Source::OwnLog: {
            // Only the copy has its rows in a -wal. A restore that copied just the main file would
            // bring back the first student and lose the two from the log.
            const QString withLog = docs.filePath(QStringLiteral("chosen/crashed.db"));
            copyWithRowsInItsLog(chosen, withLog, {"من السجل 1", "من السجل 2"});
            chosen = withLog;
            break;
        }
        case Source::JournalNamed: {
            // SQLite looks for the rollback journal of the live database under this very name, so
            // a file chosen from there could be taken for part of the database.
            const QString named = Paths::databaseFile() + QStringLiteral("-journal");
            QVERIFY(QFile::copy(chosen, named));
            chosen = named;
            break;
        }
        }
        const QByteArray chosenBefore = bytesOf(chosen);
        // Opening a database can leave a -wal or -shm beside it, so the folder listing is compared
        // as well as the bytes of the chosen file.
        const QStringList besideBefore = filesBeside(chosen);
        const QStringList namesBefore = liveStudentNames();

        const BackupOutcome outcome = BackupService().restore(chosen);
        QCOMPARE(outcome.status, status);
        QVERIFY2(outcome.detail.contains(detail), qPrintable(outcome.detail));
        QCOMPARE(bytesOf(chosen), chosenBefore);
        QCOMPARE(filesBeside(chosen), besideBefore);
        // A successful restore gives the student of the main file followed by the two from its
        // log; a refused one leaves the live names as they were.
        if (status == BackupStatus::Done)
            QCOMPARE(liveStudentNames(), QStringList({"نسخة", "من السجل 1", "من السجل 2"}));
        else
            QCOMPARE(liveStudentNames(), namesBefore);
    }

    void previewNamesWhatTheFileHolds()
    {
        test::TestDocuments docs;
        QString chosen;
        setUpInstitute(docs, &chosen);
        // The payment refers to a student who does not exist. The preview reports the broken
        // reference and still counts the row, hence one payment and one broken row for the same
        // record.
        SQLite::Database(chosen.toStdString(), SQLite::OPEN_READWRITE)
            .exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year) VALUES "
                  "(9999, 1, 5, 'د.ع', 'نقداً', '2024')");
        const QByteArray liveBefore = liveBytes();
        DatabaseManager::instance().database();
        const RestorePreview preview = BackupService::previewRestore(chosen);
        QCOMPARE(preview.check.status, BackupStatus::BrokenReferences);
        QCOMPARE(preview.students, 1);
        QCOMPARE(preview.payments, 1);
        QCOMPARE(preview.fileTime, QFileInfo(chosen).lastModified());
        QCOMPARE(brokenRows(preview.check.broken), 1);
        QCOMPARE(preview.check.broken.first().table, QStringLiteral("pay"));
        QVERIFY(describeBroken(preview.check.broken).contains(QStringLiteral("pay (1)")));
        QVERIFY(BackupService::safetyCopies().isEmpty());
        // A preview only looks: neither the safety folder nor the live file may show that it ran.
        QCOMPARE(liveBytes(), liveBefore);
    }

    // The restored data arrives with its record, in one transaction of the file; a restore that
    // fails before that changes nothing and keeps no safety copy.
    void restoredDataComesWithItsRecord_data()
    {
        QTest::addColumn<bool>("allowBroken");
        QTest::addColumn<bool>("failAfterRecord");
        QTest::newRow("a sound backup") << false << false;
        QTest::newRow("broken references allowed") << true << false;
        QTest::newRow("a fault after the record, before the data is in place") << false << true;
    }

    void restoredDataComesWithItsRecord()
    {
        // Says both whether the backup is given a broken row and whether restore() is told to
        // accept it. Without that permission such a file ends as BrokenReferences, as the broken
        // keys row of another test shows.
        QFETCH(bool, allowBroken);
        QFETCH(bool, failAfterRecord);
        test::TestDocuments docs;
        QString chosen;
        setUpInstitute(docs, &chosen);
        if (allowBroken)
            SQLite::Database(chosen.toStdString(), SQLite::OPEN_READWRITE)
                .exec("INSERT INTO attendance (time, year, user, course) VALUES ('10:00:00', '2024', 9999, 9999)");
        const QByteArray chosenBefore = bytesOf(chosen);
        const QByteArray liveBefore = liveBytes();
        BackupService service;
        // Throws at the Recorded step, when the audit row has been written but the live file has
        // not been replaced.
        service.setStepHook([&](BackupService::Step step) {
            if (failAfterRecord && step == BackupService::Step::Recorded)
                throw std::runtime_error("power cut");
        });
        const BackupOutcome outcome = service.restore(chosen, allowBroken);
        QCOMPARE(bytesOf(chosen), chosenBefore);
        if (failAfterRecord) {
            // The fault counts as a bad file and not as a rollback, because nothing live had
            // changed yet. Compare the fault at NewFileInPlace, which ends as RolledBack and keeps
            // a safety copy.
            QCOMPARE(outcome.status, BackupStatus::InvalidFile);
            QCOMPARE(liveBytes(), liveBefore);
            QVERIFY(BackupService::safetyCopies().isEmpty());
            return;
        }
        QCOMPARE(outcome.status, BackupStatus::Done);
        QCOMPARE(liveStudentNames(), QStringList({"نسخة"}));
        // The record of the restore must be the newest row of the restored log, read from the live
        // database after the exchange.
        SQLite::Statement last(DatabaseManager::instance().database(),
                               "SELECT kind, description, new_values FROM audit_log ORDER BY id DESC LIMIT 1");
        QVERIFY(last.executeStep());
        QCOMPARE(last.getColumn(0).getString(), std::string("restore"));
        const QString values = QString::fromStdString(last.getColumn(2).getString());
        // Compared with the flag in both directions: the mark must be there when broken references
        // were allowed and absent for a sound backup. The description says the same in Arabic
        // words.
        QCOMPARE(values.contains(QStringLiteral("\"broken_references_allowed\":true")), allowBroken);
        QCOMPARE(QString::fromStdString(last.getColumn(1).getString()).contains(QStringLiteral("المراجع المكسورة")),
                 allowBroken);
    }

    // A nearly full disk: refused with the figures before anything is written.
    void restoreNeedsRoomForTheFileAndTheSafetyCopy()
    {
        test::TestDocuments docs;
        QString chosen;
        setUpInstitute(docs, &chosen);
        const QByteArray liveBefore = liveBytes();
        // Taken after the setup, so a staging folder or file left by the refused restores would
        // show up as a difference.
        const QStringList tempBefore = QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        DatabaseManager::instance().database();
        BackupService service;
        qint64 free = 1024 * 1024;
        // The probe captures `free` by reference, so changing the variable further down changes
        // its answer without setting a new probe.
        service.setFreeSpaceProbe([&](const QString &) { return free; });
        // Tried twice, because a refusal must leave the service and the connection fit for another
        // attempt, with the same result.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const BackupOutcome outcome = service.restore(chosen);
            QCOMPARE(outcome.status, BackupStatus::NoSpace);
            QCOMPARE(outcome.freeBytes, free);
            // The need is more than the chosen file plus the margin, since the safety copy of the
            // live data takes room too.
            QVERIFY(outcome.neededBytes > QFileInfo(chosen).size() + BackupService::kSpaceMargin);
            QVERIFY(DatabaseManager::instance().isOpen());
        }
        QVERIFY(BackupService::safetyCopies().isEmpty());
        QCOMPARE(QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), tempBefore);
        QCOMPARE(liveBytes(), liveBefore);
        free = std::numeric_limits<qint64>::max();
        // liveBytes() closed the shared connection, so it is opened again to start the restore as
        // the running program would.
        DatabaseManager::instance().database();
        QCOMPARE(service.restore(chosen).status, BackupStatus::Done);
    }

    void copiesHoldCommitsStillInTheLog()
    {
        test::TestDocuments docs;
        addInstitute(QStringLiteral("سارة محمد"), QStringLiteral("معهد الأمل"));
        // Another connection keeps the log from being folded into the file.
        SQLite::Database writer(Paths::databaseFile().toStdString(), SQLite::OPEN_READWRITE);
        writer.exec("PRAGMA wal_autocheckpoint = 0");
        writer.exec("INSERT INTO student (fullname, class, study, gender) VALUES ('في السجل', 2, 'صباحي', 'ذكر')");
        // Checks the premise that the log still holds data when the copying starts.
        QVERIFY(QFileInfo(Paths::databaseFile() + "-wal").size() > 0);
        const QStringList expected{"سارة محمد", "في السجل"};

        const QString destination = docs.filePath(QStringLiteral("saved.db"));
        const BackupOutcome backup = BackupService().backupTo(destination);
        QVERIFY2(backup.ok(), qPrintable(backup.detail));
        QCOMPARE(studentNames(destination), expected);
        // The filter also matches names such as saved.db-wal, so the backup must be one complete
        // file with nothing beside it.
        QCOMPARE(filesBeside(destination).filter("saved.db"), QStringList({"saved.db"}));

        const BackupOutcome safety = BackupService::keepSafetyCopy(QStringLiteral("before-restore"));
        QVERIFY2(safety.ok(), qPrintable(safety.detail));
        QCOMPARE(studentNames(safety.path), expected);
        // The safety folder likewise holds the single file, with no log or unfinished copy next to
        // it.
        QCOMPARE(QDir(Paths::safetyDir()).entryList(QDir::Files), QStringList({QFileInfo(safety.path).fileName()}));
    }

    void damagedDatabaseIsNotBackedUpAndTheOldBackupStays()
    {
        test::TestDocuments docs;
        addInstitute(QStringLiteral("سارة محمد"), QStringLiteral("معهد الأمل"));
        const QString destination = docs.filePath(QStringLiteral("saved.db"));
        QVERIFY(BackupService().backupTo(destination).ok());
        // Kept to show that the good backup survives, byte for byte, an attempt to write a damaged
        // database over it.
        const QByteArray previous = bytesOf(destination);

        QVERIFY(test::damageTable(Paths::databaseFile(), "student"));

        const BackupOutcome outcome = BackupService().backupTo(destination);
        QCOMPARE(outcome.status, BackupStatus::Damaged);
        QVERIFY2(outcome.detail.contains("damaged"), qPrintable(outcome.detail));
        QCOMPARE(bytesOf(destination), previous);
        // The unfinished copy must be cleared both beside the destination and in the temporary
        // folder, whichever of them it was built in.
        QCOMPARE(filesBeside(destination).filter(".partial"), QStringList());
        QCOMPARE(QDir(Paths::tempDir()).entryList({"*.partial*"}, QDir::Files), QStringList());
        // An empty result means that no damage was found, so the report for the live file must
        // hold something.
        QVERIFY(!BackupService::findDamage(Paths::databaseFile()).isEmpty());
    }

    void restoreWhereTheProgramNeverRanMakesTheDatabaseFolder()
    {
        test::TestDocuments docs;
        const QString chosen = docs.filePath(QStringLiteral("from-another-computer.db"));
        test::fixtures::buildVersion1(chosen);
        DatabaseManager::instance().close();
        // setUpInstitute is not used here because it would create this folder, and the test needs
        // a computer without one.
        QVERIFY(!QFileInfo::exists(Paths::databaseDir()));

        const BackupOutcome outcome = BackupService().restore(chosen);
        QVERIFY2(outcome.ok(), qPrintable(outcome.detail));
        // There was no earlier database to save, so a successful restore gives no path to a safety
        // copy.
        QVERIFY(outcome.path.isEmpty());
        QCOMPARE(liveStudentNames(), QStringList({"سارة محمد"}));
        QCOMPARE(test::scalar("PRAGMA user_version"), DatabaseManager::kSchemaVersion);
    }

    void restoreWhoseOldDataCannotComeBackSaysWhereItIsKept()
    {
        test::TestDocuments docs;
        QString chosen;
        setUpInstitute(docs, &chosen);
        BackupService service;
        service.setStepHook([](BackupService::Step step) {
            if (step != BackupService::Step::NewFileInPlace)
                return;
            // The safety copy goes missing before it could be put back.
            const QString safety = BackupService::safetyCopies().first();
            QVERIFY(QFile::rename(safety, safety + ".moved"));
            throw std::runtime_error("disk went away");
        });
        const BackupOutcome outcome = service.restore(chosen);
        // Failed, and not RolledBack: the old data could not be put back, so the caller needs the
        // path to find it.
        QCOMPARE(outcome.status, BackupStatus::Failed);
        QVERIFY(outcome.path.startsWith(Paths::safetyDir()));
        // The outcome names the path at which the copy was made; the hook moved the file to that
        // name plus ".moved", where it is still whole.
        QVERIFY(QFile::exists(outcome.path + ".moved"));
    }

    void wipeLeavesAnEmptyDatabaseAndCanBeUndone()
    {
        test::TestDocuments docs;
        test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 1)));
        QString chosen;
        setUpInstitute(docs, &chosen);
        QVERIFY(AppSettings::current().present);

        const BackupOutcome outcome = BackupService().wipe();
        QVERIFY2(outcome.ok(), qPrintable(outcome.detail));
        QVERIFY(DatabaseManager::instance().isOpen());
        QCOMPARE(test::scalar("SELECT count(*) FROM student"), 0);
        QCOMPARE(test::scalar("SELECT count(*) FROM setting"), 0);
        // The wiped database is a new one with the 7 default classes, so "empty" means without
        // students and settings, not without any rows.
        QCOMPARE(test::scalar("SELECT count(*) FROM classes"), 7);
        QCOMPARE(DatabaseManager::instance()
                     .database()
                     .execAndGet("SELECT class_title FROM classes WHERE class_id = 2")
                     .getString(),
                 std::string("A1"));
        QCOMPARE(test::scalar("PRAGMA user_version"), DatabaseManager::kSchemaVersion);
        // `present` tells that the database has no settings row any more, while the old title
        // stays in memory.
        QVERIFY(!AppSettings::current().present);
        QCOMPARE(AppSettings::current().titleApp, QStringLiteral("معهد الحالي"));
        QCOMPARE(outcome.path, QDir(Paths::safetyDir()).filePath("before-wipe_2024-03-05_09-05-01.db"));
        QCOMPARE(studentNames(outcome.path), QStringList({"الحالي"}));

        // A wipe made by mistake is undone by restoring its safety copy.
        clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 6, 0)));
        QVERIFY(BackupService().restore(outcome.path).ok());
        QCOMPARE(liveStudentNames(), QStringList({"الحالي"}));
        QVERIFY(AppSettings::current().present);
        // The copy made by the wipe stays after it was restored, next to the one this restore made
        // of the wiped database.
        QCOMPARE(BackupService::safetyCopies().size(), 2);
    }

    void wipeWhoseFileCannotBeDeletedChangesNothing()
    {
        test::TestDocuments docs;
        QString chosen;
        setUpInstitute(docs, &chosen);
        const QByteArray before = liveBytes();

        BackupService service;
        // Throwing at the Deleting step stands for a file that the system refuses to delete.
        service.setStepHook([](BackupService::Step step) {
            if (step == BackupService::Step::Deleting)
                throw std::runtime_error("the file is in use by another program");
        });
        const BackupOutcome outcome = service.wipe();
        QCOMPARE(outcome.status, BackupStatus::DeleteFailed);
        QVERIFY(DatabaseManager::instance().isOpen());
        QCOMPARE(liveStudentNames(), QStringList({"الحالي"}));
        QVERIFY(AppSettings::current().present);
        // Compared whole, header included, unlike after a rollback: here the live file was never
        // replaced or written to.
        QCOMPARE(liveBytes(), before);
    }

    void safetyCopiesKeepTheNewestTen()
    {
        test::TestDocuments docs;
        // Opening the database creates its file, and closing it leaves a complete file for the
        // copies below.
        DatabaseManager::instance().database();
        DatabaseManager::instance().close();
        QDir().mkpath(Paths::safetyDir());
        // A file that is not a safety copy; the clearing of old copies must pass it over.
        const QString stranger = QDir(Paths::safetyDir()).filePath(QStringLiteral("notes.txt"));
        writeBytes(stranger, "mine");

        const QDateTime start(QDate(2024, 3, 5), QTime(14, 30, 12));
        test::FixedClock clock(start);
        // Makes 12 copies one minute apart, from 14:30:12 to 14:41:12, with the even ones named
        // before-restore and the odd ones before-wipe. The mixed names show that age decides the
        // order, since sorting by name would group the two kinds.
        for (int i = 0; i < 12; ++i) {
            clock.set(start.addSecs(i * 60));
            QVERIFY(
                BackupService::keepSafetyCopy(i % 2 ? QStringLiteral("before-wipe") : QStringLiteral("before-restore"))
                    .ok());
        }
        const QStringList copies = BackupService::safetyCopies();
        QCOMPARE(copies.size(), BackupService::kSafetyCopiesKept);
        // The list runs from newest to oldest. The last copy (i = 11) is 14:41:12; those of i = 0
        // and 1 were dropped, so the oldest left is i = 2, at 14:32:12.
        QCOMPARE(QFileInfo(copies.first()).fileName(), QStringLiteral("before-wipe_2024-03-05_14-41-12.db"));
        QCOMPARE(QFileInfo(copies.last()).fileName(), QStringLiteral("before-restore_2024-03-05_14-32-12.db"));
        QVERIFY(QFile::exists(stranger));

        // Two copies within one second keep both, the later one counted newest.
        const BackupOutcome again = BackupService::keepSafetyCopy(QStringLiteral("before-wipe"));
        // The clock still stands at 14:41:12 and that name is taken, so "-2" is added. The total
        // stays the same because the copy from 14:32:12 makes way.
        QCOMPARE(QFileInfo(again.path).fileName(), QStringLiteral("before-wipe_2024-03-05_14-41-12-2.db"));
        QCOMPARE(BackupService::safetyCopies().first(), again.path);
        QCOMPARE(BackupService::safetyCopies().size(), BackupService::kSafetyCopiesKept);

        // Restoring the oldest copy: the copy made first must not rotate it away.
        const QString oldest = BackupService::safetyCopies().last();
        // One hour after the start, so the copy made by this restore is the newest, and there is
        // one more than the usual number to keep.
        clock.set(start.addSecs(3600));
        const BackupOutcome restored = BackupService().restore(oldest);
        QVERIFY2(restored.ok(), qPrintable(restored.detail));
        QVERIFY(QFile::exists(oldest));
    }

    // What a restore killed halfway leaves: an unfinished safety copy and a staging folder.
    void restoreClearsWhatAKilledRestoreLeft()
    {
        test::TestDocuments docs;
        QString backup;
        setUpInstitute(docs, &backup);
        QDir().mkpath(Paths::safetyDir());
        const QString unfinished = QDir(Paths::safetyDir()).filePath("before-restore_2024-03-05_14-00-00.db.partial");
        // Such a partial file and its journal are what an interrupted copy leaves behind. Both
        // must go, while notes.txt stays.
        writeBytes(unfinished, "half");
        writeBytes(unfinished + "-journal", "half");
        const QString stranger = QDir(Paths::safetyDir()).filePath(QStringLiteral("notes.txt"));
        writeBytes(stranger, "mine");
        const QDir temp(Paths::tempDir());
        for (const char *name : {"calvetra-restore-old123", "calvetra-restore-new123"}) {
            QVERIFY(temp.mkpath(name));
            writeBytes(temp.filePath(QString::fromLatin1(name) + "/chosen.db"), "copy");
        }
        // Set after the file was written into the folder, since that write renews the folder's
        // time. Two hours makes it old enough to be cleared, while the other folder keeps its
        // fresh time.
        QVERIFY(test::setLastModified(temp.filePath("calvetra-restore-old123"),
                                      QDateTime::currentDateTimeUtc().addSecs(-2 * 3600)));

        const BackupOutcome outcome = BackupService().restore(backup);
        QVERIFY2(outcome.ok(), qPrintable(outcome.detail));
        // entryList() sorts by name, so this restore's own safety copy comes before notes.txt, and
        // the exact list also proves that both unfinished files are gone.
        QCOMPARE(QDir(Paths::safetyDir()).entryList(QDir::Files),
                 QStringList({QFileInfo(outcome.path).fileName(), "notes.txt"}));
        QVERIFY(!temp.exists("calvetra-restore-old123"));
        QVERIFY(temp.exists("calvetra-restore-new123")); // may belong to a restore running now
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"

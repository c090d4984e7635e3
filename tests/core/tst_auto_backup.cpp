/*
 * Tests the automatic copies of the database: which ones rotation keeps, when a new one is due,
 * and what happens when the folder is missing, the database damaged or the copy stopped. Time
 * comes from a fixed clock that copyAt() moves, so months of copies run at once and file names are
 * known in advance. copyAt() starts a copy, waits for its end and returns the result carried by
 * the finished signal. Each test builds its own documents, and the folder is read back as a sorted
 * list of names.
 */
#include "TestSupport.h"
#include "app/Clock.h"
#include "app/Paths.h"
#include "audit/AuditTrail.h"
#include "backup/AutoBackup.h"
#include "backup/DamageWarning.h"
#include "db/DatabaseManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <SQLiteCpp/Database.h>

using namespace calvetra;

namespace {

// Gives the 0830 in the expected file names.
const QTime kMorning(8, 30);

QDateTime at(const QDate &day, const QTime &time = kMorning)
{
    return QDateTime(day, time);
}

void addStudent(const QString &name)
{
    // The name is put into the SQL text as it is, so it must not hold a single quote.
    test::exec(QStringLiteral("INSERT INTO student (fullname, class, study, gender) VALUES ('%1', 2, 'صباحي', 'ذكر')")
                   .arg(name));
}

QStringList filesIn(const QString &folder)
{
    // A folder that does not exist gives an empty list, the same as an empty one.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// One automatic copy at `time`, waited for; the clock stays there (each test holds a FixedClock).
AutoCopyResult copyAt(AutoBackup &backup, const QDateTime &time)
{
    Clock::setFixed(time);
    AutoCopyResult result;
    // The slot writes to a local variable by reference, so the connection has to be cut before
    // this function returns; the same AutoBackup is used for further copies.
    auto connection =
        QObject::connect(&backup, &AutoBackup::finished, [&result](const AutoCopyResult &done) { result = done; });
    // If start() refuses, nothing is waited for. Otherwise the result must have arrived by the
    // time waitFor() returns.
    if (!backup.start() || !backup.waitFor(30000))
        result.detail = QStringLiteral("the copy did not end");
    QObject::disconnect(connection);
    return result;
}

} // namespace

// There is no init() here: documents and clock are locals of each test and go when it ends. The
// DamageWarning instance is shared by all tests.
class TestAutoBackup : public QObject
{
    Q_OBJECT

private slots:

    void rotationKeepsDaysWeeksAndMonths_data()
    {
        QTest::addColumn<QList<QDateTime>>("times");
        QTest::addColumn<QStringList>("kept");

        // Nov 1 2026 is a Sunday; forty days of one copy each run to Thursday Dec 10.
        QList<QDateTime> forty;
        for (int day = 0; day < 40; ++day)
            forty << at(QDate(2026, 11, 1).addDays(day));
        // Ten of forty stay: the last seven days, December 4 to 10, the Sundays November 22 and
        // 29, and November 30 as the last copy of its month. The Sunday December 6 is already
        // among the seven.
        QTest::newRow("forty days") << forty
                                    << QStringList{"calvetra_2026-11-22_0830.db", "calvetra_2026-11-29_0830.db",
                                                   "calvetra_2026-11-30_0830.db", "calvetra_2026-12-04_0830.db",
                                                   "calvetra_2026-12-05_0830.db", "calvetra_2026-12-06_0830.db",
                                                   "calvetra_2026-12-07_0830.db", "calvetra_2026-12-08_0830.db",
                                                   "calvetra_2026-12-09_0830.db", "calvetra_2026-12-10_0830.db"};

        // A start and a close each day: the day keeps its last copy.
        QList<QDateTime> twiceADay;
        for (int day = 0; day < 3; ++day) {
            twiceADay << at(QDate(2026, 3, 2).addDays(day)) << at(QDate(2026, 3, 2).addDays(day), QTime(17, 5));
        }
        twiceADay << at(QDate(2026, 3, 4), QTime(17, 5)); // a second copy in the same minute
        // Seven copies leave three. The repeat at 17:05 on March 4 gets the suffix -2 and, being
        // the later one, replaces the first of that minute.
        QTest::newRow("start and close") << twiceADay
                                         << QStringList{"calvetra_2026-03-02_1705.db", "calvetra_2026-03-03_1705.db",
                                                        "calvetra_2026-03-04_1705-2.db"};

        // One copy a month for fifteen months: the last twelve months stay.
        QList<QDateTime> monthly;
        for (int month = 0; month < 15; ++month)
            monthly << at(QDate(2025, 1, 10).addMonths(month));
        QStringList lastTwelve;
        // Months 3 to 14 counted from January 2025 are April 2025 to March 2026, twelve in all.
        for (int month = 3; month < 15; ++month)
            lastTwelve << AutoBackup::copyName(at(QDate(2025, 1, 10).addMonths(month)));
        QTest::newRow("fifteen months") << monthly << lastTwelve;

        // Closed for a month: the days that had copies count, not the calendar.
        QList<QDateTime> gap{at(QDate(2026, 6, 1)), at(QDate(2026, 6, 2)), at(QDate(2026, 7, 20))};
        // June 1 shares its week and its month with June 2, so it stays only because it is among
        // the last days that had a copy.
        QTest::newRow("a month closed") << gap
                                        << QStringList{"calvetra_2026-06-01_0830.db", "calvetra_2026-06-02_0830.db",
                                                       "calvetra_2026-07-20_0830.db"};
    }

    // Makes the copies one after another with the same AutoBackup, so rotation works on what
    // earlier copies left, and compares the folder once at the end.
    void rotationKeepsDaysWeeksAndMonths()
    {
        QFETCH(QList<QDateTime>, times);
        QFETCH(QStringList, kept);
        test::FixedClock clock(at(QDate(2026, 1, 1)));
        test::TestDocuments docs;
        addStudent(QStringLiteral("سارة"));
        const QString folder = AutoBackup::defaultFolder();
        // Files the program did not write are never removed, even when named like its copies.
        QDir().mkpath(folder);
        for (const QString &name : {QStringLiteral("calvetra_2020-01-01_0000.db"), QStringLiteral("notes.txt"),
                                    QStringLiteral("backup_2026-1-1_Institute_mardelle.db")}) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        AutoBackup backup;
        for (const QDateTime &time : times) {
            const AutoCopyResult result = copyAt(backup, time);
            QVERIFY2(result.ok(), qPrintable(result.detail));
        }
        QStringList expected = kept;
        expected << "backup_2026-1-1_Institute_mardelle.db"
                 << "calvetra_2020-01-01_0000.db"
                 << "notes.txt";
        // filesIn() lists by name, so the expected names need the same order.
        expected.sort();
        QCOMPARE(filesIn(folder), expected);
        QCOMPARE(AutoBackup::lastCopyTime(), times.last());
        QCOMPARE(AutoBackup::warning(times.last()), AutoBackup::Warning::None);
    }

    void eachCopyIsVerifiedHoldsTheDayAndIsRecorded()
    {
        test::FixedClock clock(at(QDate(2026, 1, 1)));
        test::TestDocuments docs;
        AutoBackup backup;
        addStudent(QStringLiteral("اليوم الأول"));
        // One student is added before each copy, so the number of students tells which day a copy
        // holds.
        const AutoCopyResult first = copyAt(backup, at(QDate(2026, 12, 17)));
        QVERIFY2(first.ok(), qPrintable(first.detail));
        QCOMPARE(QFileInfo(first.path).fileName(), QStringLiteral("calvetra_2026-12-17_0830.db"));
        addStudent(QStringLiteral("اليوم الثاني"));
        const AutoCopyResult second = copyAt(backup, at(QDate(2026, 12, 18)));
        QVERIFY2(second.ok(), qPrintable(second.detail));

        // Read-only, so looking at the copy cannot change it. It is still open when the folder is
        // listed below.
        SQLite::Database copy(second.path.toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(QString::fromStdString(copy.execAndGet("PRAGMA quick_check").getString()), QStringLiteral("ok"));
        QCOMPARE(copy.execAndGet("SELECT COUNT(*) FROM student").getInt(), 2);
        // The copy is a plain one-file database: nothing of SQLite's beside it.
        QCOMPARE(filesIn(AutoBackup::folder()),
                 QStringList({"calvetra_2026-12-17_0830.db", "calvetra_2026-12-18_0830.db"}));

        const Rows records = audit::readLog({QStringLiteral("backup"), {}, {}, {}, -1, 0});
        QCOMPARE(records.size(), 2);
        // The log gives the newest record first, so this is the copy of December 18.
        QVERIFY(records.first().value("description").toString().contains("calvetra_2026-12-18_0830.db"));
        QVERIFY(records.first().value("new_values").toString().contains("automatic"));
    }

    void aCloseWithNothingWrittenMakesNoCopy()
    {
        test::TestDocuments docs;
        // Opens the database without adding a row, so the first copy is due for the day and not
        // for something written.
        DatabaseManager::instance().database();
        AutoBackup backup;
        test::FixedClock clock(at(QDate(2026, 12, 17)));
        QVERIFY(backup.startOfDayDue());
        QVERIFY(copyAt(backup, at(QDate(2026, 12, 17))).ok());
        // Its own record in the log of changes is no reason for another copy.
        QVERIFY(!backup.writtenSinceLastCopy());
        QVERIFY(!backup.startOfDayDue());
        addStudent(QStringLiteral("بعد النسخة"));
        QVERIFY(backup.writtenSinceLastCopy());
        QVERIFY(copyAt(backup, at(QDate(2026, 12, 17), QTime(17, 0))).ok());
        QVERIFY(!backup.writtenSinceLastCopy());
        // The next day starts with a copy again.
        clock.set(at(QDate(2026, 12, 18)));
        // A new day is enough: nothing has been written since the copy at 17:00.
        QVERIFY(backup.startOfDayDue());
    }

    void aMissingFolderFailsAndWarns()
    {
        test::FixedClock clock(at(QDate(2026, 1, 1)));
        test::TestDocuments docs;
        addStudent(QStringLiteral("سارة"));
        AutoBackup backup;
        QVERIFY(copyAt(backup, at(QDate(2026, 12, 1))).ok());
        // A path inside the test's documents that is never created stands for a drive that is not
        // plugged in.
        const QString unplugged = docs.filePath(QStringLiteral("usb-drive/backups"));
        AutoBackup::setFolder(unplugged);
        QCOMPARE(AutoBackup::folder(), unplugged);

        const AutoCopyResult result = copyAt(backup, at(QDate(2026, 12, 2)));
        QCOMPARE(result.status, AutoCopyStatus::FolderMissing);
        // The missing folder must not be created, or copies would land somewhere other than the
        // drive the user chose.
        QVERIFY(!QFileInfo::exists(unplugged));
        QCOMPARE(AutoBackup::lastStatus(), AutoCopyStatus::FolderMissing);
        QCOMPARE(AutoBackup::warning(at(QDate(2026, 12, 2))), AutoBackup::Warning::Failed);
        // The last good copy stays where it was, and the day's copy is still due.
        QCOMPARE(filesIn(AutoBackup::defaultFolder()), QStringList({"calvetra_2026-12-01_0830.db"}));
        clock.set(at(QDate(2026, 12, 2), QTime(9, 0)));
        QVERIFY(backup.startOfDayDue());

        // Back to a folder that works: the warning goes; three days without a copy bring it back.
        AutoBackup::setFolder(QString());
        QVERIFY(copyAt(backup, at(QDate(2026, 12, 2), QTime(9, 0))).ok());
        // Exactly three days after the copy of December 2 at 9:00 is still in time; one minute
        // more makes it stale. The moment is passed in, so the clock need not move.
        QCOMPARE(AutoBackup::warning(at(QDate(2026, 12, 5), QTime(9, 0))), AutoBackup::Warning::None);
        QCOMPARE(AutoBackup::warning(at(QDate(2026, 12, 5), QTime(9, 1))), AutoBackup::Warning::Stale);
    }

    void aDamagedDatabaseIsNotCopied()
    {
        test::FixedClock clock(at(QDate(2026, 1, 1)));
        test::TestDocuments docs;
        addStudent(QStringLiteral("سارة"));
        AutoBackup backup;
        const AutoCopyResult good = copyAt(backup, at(QDate(2026, 12, 1)));
        QVERIFY(good.ok());
        // Takes the bytes before the damage, to show later that the good copy was not rewritten. A
        // file that cannot be opened gives an empty array, which would fail that comparison.
        const QByteArray goodBytes = [&] {
            QFile file(good.path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        QVERIFY(test::damageTable(Paths::databaseFile(), "student"));

        const AutoCopyResult result = copyAt(backup, at(QDate(2026, 12, 2)));
        QCOMPARE(result.status, AutoCopyStatus::Damaged);
        QVERIFY(DamageWarning::instance().active());
        QCOMPARE(filesIn(AutoBackup::folder()), QStringList({"calvetra_2026-12-01_0830.db"}));
        QFile kept(good.path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), goodBytes);
        // The warning lives in a shared instance and would stay active for the tests that follow.
        DamageWarning::instance().clear();
    }

    void anUnfinishedCopyIsSweptOnlyOnceNoCopyCanOwnIt()
    {
        test::TestDocuments docs;
        test::FixedClock clock(at(QDate(2026, 12, 1)));
        addStudent(QStringLiteral("سارة"));
        const QDir folder(AutoBackup::defaultFolder());
        QVERIFY(QDir().mkpath(folder.path()));
        // Two leftovers of copies that never finished; only the first is made to look old.
        for (const char *name : {"calvetra_2026-11-30_0830.db.partial", "calvetra_2026-12-01_0829.db.partial"}) {
            QFile file(folder.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The two hours are counted from the real time and not the fixed clock, because the other
        // file gets its modification time from the system.
        QVERIFY(test::setLastModified(folder.filePath("calvetra_2026-11-30_0830.db.partial"),
                                      QDateTime::currentDateTime().addSecs(-2 * 3600)));
        AutoBackup backup;
        QVERIFY(copyAt(backup, at(QDate(2026, 12, 1))).ok());
        // The old leftover is gone. The fresh one stays, since a copy still running might own it.
        QCOMPARE(filesIn(folder.path()),
                 QStringList({"calvetra_2026-12-01_0829.db.partial", "calvetra_2026-12-01_0830.db"}));
    }

    void aStoppedCopyLeavesNothingAndIsDueAtTheNextStart()
    {
        test::TestDocuments docs;
        addStudent(QStringLiteral("سارة"));
        // Raised before the copy begins, so the stop does not depend on timing. makeCopy() is
        // called directly, without start() or the finished signal.
        const std::atomic<bool> stop{true};
        const AutoCopyResult result = AutoBackup::makeCopy(Paths::databaseFile(), AutoBackup::defaultFolder(), true,
                                                           at(QDate(2026, 12, 1)), {}, &stop);
        QCOMPARE(result.status, AutoCopyStatus::Stopped);
        // Neither a finished copy nor a .partial file may remain.
        QCOMPARE(filesIn(AutoBackup::defaultFolder()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestAutoBackup)
#include "tst_auto_backup.moc"

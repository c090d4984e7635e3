/*
 * Runs the calvetra-admin program as a separate process and judges it by exit code, printed text
 * and the files it leaves behind. Before every test function and every data row, init() makes a
 * new folder with a generated demo.db, which cleanup() throws away, so no test sees another's
 * changes. A test usually prepares the file through its own SQLite connection, closes it, runs the
 * tool through admin(), then reads the result back with SQLite, readCsv() or readXlsx(). Through
 * the tests, exit code 0 stands for success, 1 for a refusal or a negative finding, and 2 for a
 * wrongly written command line.
 */
#include "TestSupport.h"
#include "XlsxReader.h"
#include "app/Version.h"
#include "db/DatabaseLock.h"
#include "text/Formats.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

// Outcome of one run of the tool. The member order matters, because admin() fills it as an
// aggregate: code, out, err, bytes.
struct Result
{
    int code = -1;
    // Decoded from UTF-8 for easy text checks; tests of the byte-order mark use bytes instead.
    QString out;
    QString err;
    QByteArray bytes; // what the tool wrote on its output, as it wrote it
};

// Reads CSV as the convention says: quoted fields may hold commas, quotes and line breaks.
QList<QStringList> readCsv(QByteArray data)
{
    // The mark goes before decoding, so that it cannot end up as part of the first column name.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QString text = QString::fromUtf8(data);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // One pass with a single state, quoted. Commas and line breaks end a field or row only while
    // it is false. For example, "a, ""b""" with its outer quotes yields the single field a, "b".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A doubled quote inside a quoted field stands for one quote. The extra step of i
            // skips its second half, which would otherwise be taken for the closing quote.
            if (c == '"' && i + 1 < text.size() && text.at(i + 1) == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row << field;
            field.clear();
        } else if (c == '\r') {
        } else if (c == '\n') {
            // A line feed is what completes a row, so the row count equals the number of unquoted
            // line feeds. Carriage returns outside quotes are dropped above, which makes CRLF and
            // LF files read alike.
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

} // namespace

// The private slots are the tests, found by Qt Test through the meta-object; admin(), db() and
// writeFile() stay outside that section so they are not run as tests.
class TestAdmin : public QObject
{
    Q_OBJECT

    QString m_tool;
    // Owns the folder of the current test. It is null between cleanup() and the next init(), so
    // db(), admin() and writeFile() may be called only from within a test or from init() after the
    // assignment.
    std::unique_ptr<calvetra::test::TestDocuments> m_docs;

    // Runs the tool to its end and collects what it printed. The values in extra are added to the
    // inherited environment, for instance to try another locale.
    Result admin(const QStringList &args, const QMap<QString, QString> &extra = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            env.insert(it.key(), it.value());
        // Set after the extras, so these three always win. They keep the tool's home and
        // configuration inside the test folder, away from the settings of the person running the
        // tests.
        env.insert("HOME", m_docs->path());
        env.insert("XDG_CONFIG_HOME", m_docs->path() + "/config");
        // The process id keeps two test runs at the same time from sharing an instance id.
        env.insert("CALVETRA_INSTANCE_ID", "calvetra-admin-test-" + QString::number(QCoreApplication::applicationPid()));
        process.setProcessEnvironment(env);
        process.start(m_tool, args);
        // Blocks for up to two minutes; output is read only afterwards, when the process has
        // written all of it.
        process.waitForFinished(120000);
        // Reading empties the process's buffer, so the bytes are kept once and used for both the
        // decoded text and the raw copy.
        const QByteArray bytes = process.readAllStandardOutput();
        return {process.exitCode(), QString::fromUtf8(bytes), QString::fromUtf8(process.readAllStandardError()),
                bytes};
    }

    // Path of the database that init() generates; most commands here are pointed at it with --db.
    QString db() const { return m_docs->filePath("demo.db"); }

    // Writes a file relative to the test folder, replacing earlier content. The file closes when
    // the function returns, so a tool started next sees all the bytes.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_docs->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:

    void initTestCase()
    {
        // The folder comes from the environment. A skip raised in initTestCase() skips the whole
        // class, so a build without the tool does not fail.
        m_tool = qEnvironmentVariable("CALVETRA_BIN_DIR") + "/calvetra-admin";
        if (!QFile::exists(m_tool))
            QSKIP("calvetra-admin is not built next to the tests");
    }

    void init()
    {
        m_docs = std::make_unique<calvetra::test::TestDocuments>();
        // A fixed size and seed give the same data each time. Later tests depend on it: there are
        // 30 students, with ids up to 30, and imported ones come after them.
        QCOMPARE(admin({"make-institute", "--size", "tiny", "--seed", "3", "--out", db()}).code, 0);
    }

    void cleanup() { m_docs.reset(); }

    void checkBackupAndExport()
    {
        const Result check = admin({"--db", db(), "check"});
        QCOMPARE(check.code, 0);
        QVERIFY(check.out.contains("integrity_check: ok"));
        QVERIFY(check.out.contains("schema version: 4"));
        QVERIFY(check.out.contains("student: 30"));

        // The copy has to pass the same check as the source, which shows it is a complete database
        // and not just a file that was written.
        QCOMPARE(admin({"--db", db(), "backup", m_docs->filePath("copy.db")}).code, 0);
        QCOMPARE(admin({"--db", m_docs->filePath("copy.db"), "check"}).code, 0);

        QCOMPARE(admin({"--db", db(), "export", "--out", m_docs->filePath("csv"), "student"}).code, 0);
        QFile file(m_docs->filePath("csv/student.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        QVERIFY(data.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> rows = readCsv(data);
        SQLite::Database sqlite(db().toStdString());
        // Rows are compared by position, so the query needs the same order as the exported file.
        SQLite::Statement query(sqlite, "SELECT * FROM student ORDER BY stud_id");
        QCOMPARE(rows.first().first(), QStringLiteral("stud_id"));
        // Starts at 1 because row 0 is the header.
        int index = 1;
        while (query.executeStep()) {
            QStringList expected;
            // SQL NULL is expected as an empty field, so in the CSV it looks the same as empty
            // text.
            for (int i = 0; i < query.getColumnCount(); ++i)
                expected << (query.getColumn(i).isNull() ? QString() : QString::fromUtf8(query.getColumn(i).getText()));
            QCOMPARE(rows.at(index++), expected);
        }
        // Catches extra rows in the file, which the loop cannot see: with 30 students index ends
        // at 31, the header plus 30 rows.
        QCOMPARE(index, rows.size());
    }

    // A file from an earlier version (an index since dropped, figures kept in the file) stays byte
    // for byte what it was after a check and a backup: neither upgrades it, nor records in it.
    void backupAndCheckLeaveTheFileAsItWas()
    {
        {
            // The inner block closes this connection before the bytes are taken and the tool is
            // started; an open one could still hold the file or keep changes outside it.
            SQLite::Database sqlite(db().toStdString(), SQLite::OPEN_READWRITE);
            sqlite.exec("CREATE INDEX idx_pay_cycles ON pay (cycles)");
            sqlite.exec("CREATE TABLE kept_money (id INTEGER PRIMARY KEY, sums BLOB NOT NULL)");
            sqlite.exec("CREATE TABLE kept_money_cycles (cycle PRIMARY KEY)");
            // A trigger on pay is part of the fixture because it belongs to the old kept figures;
            // a cleanup by the tool would have to remove it and so alter the bytes.
            sqlite.exec("CREATE TRIGGER kept_money_pay_INSERT AFTER INSERT ON pay "
                        "BEGIN INSERT OR IGNORE INTO kept_money_cycles (cycle) VALUES (NEW.cycles); END");
        }
        const QByteArray before = calvetra::test::databaseBytes(db());
        QCOMPARE(admin({"--db", db(), "check"}).code, 0);
        QCOMPARE(admin({"--db", db(), "backup", m_docs->filePath("copy.db")}).code, 0);
        // The comparison covers both commands at once, since before was taken ahead of the check
        // and the backup.
        QCOMPARE(calvetra::test::databaseBytes(db()), before);
    }

    void exportQuotesAwkwardValues()
    {
        {
            SQLite::Database sqlite(db().toStdString(), SQLite::OPEN_READWRITE);
            // One value holds a comma and quotes and the other a line break, the three things that
            // force a CSV writer to quote a field.
            sqlite.exec("INSERT INTO expenses (category, amount, description) VALUES "
                        "('إيجار, شهر \"آذار\"', 5, 'سطر\nثان')");
        }
        QCOMPARE(admin({"--db", db(), "export", "--out", m_docs->filePath("csv"), "expenses"}).code, 0);
        QFile file(m_docs->filePath("csv/expenses.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The row inserted above is expected at the end of the export, so last() picks it without
        // knowing its id.
        const QStringList last = readCsv(file.readAll()).last();
        QCOMPARE(last.at(1), QStringLiteral("إيجار, شهر \"آذار\""));
        QCOMPARE(last.at(3), QStringLiteral("سطر\nثان"));
        // An unknown table name is a failure of the command (1), not of its syntax (2).
        QCOMPARE(admin({"--db", db(), "export", "--out", m_docs->filePath("csv"), "nosuch"}).code, 1);
    }

    void refusals()
    {
        // A restore of something that is not a database changes nothing.
        QFile text(m_docs->filePath("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // The same two lines serve twice: as something that is not a database for restore, and as
        // a valid list of names for import-names.
        text.write("علي\nسارة\n");
        text.close();
        const QByteArray bytes = calvetra::test::databaseBytes(db());
        QCOMPARE(admin({"--db", db(), "restore", m_docs->filePath("notes.txt")}).code, 1);
        QCOMPARE(calvetra::test::databaseBytes(db()), bytes);

        // A bad shift is refused before anything is written.
        QCOMPARE(admin({"--db", db(), "import-names", m_docs->filePath("notes.txt"), "--level", "3", "--section",
                        "B", "--shift", "ليلي"})
                     .code,
                 1);
        // Same command with a valid shift, to show that the shift alone caused the refusal. The
        // count below is 30 generated students plus these 2, so the refused run added none.
        QCOMPARE(admin({"--db", db(), "import-names", m_docs->filePath("notes.txt"), "--level", "3", "--section",
                        "B", "--shift", "صباحي"})
                     .code,
                 0);
        QVERIFY(admin({"--db", db(), "check"}).out.contains("student: 32"));

        // A broken foreign key is found.
        {
            SQLite::Database sqlite(db().toStdString(), SQLite::OPEN_READWRITE);
            // Enforcement is a setting of the connection, not of the file. With it off, a payment
            // for the missing student 9999 can be stored for the check to find.
            sqlite.exec("PRAGMA foreign_keys = OFF");
            sqlite.exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year) "
                        "VALUES (9999, 1, 5, 'د.ع', 'نقداً', '2024')");
        }
        const Result check = admin({"--db", db(), "check"});
        QCOMPARE(check.code, 1);
        QVERIFY(check.out.contains("foreign_key_check: 1 broken"));
    }

    void findListsStudentsWithClassAndPhones()
    {
        {
            SQLite::Database sqlite(db().toStdString(), SQLite::OPEN_READWRITE);
            // The second phone holds the text null, not an SQL NULL. The expected line below shows
            // only the first phone, so that text must not be printed as a number.
            sqlite.exec("INSERT INTO student (fullname, class, study, gender, phone1, phone2) VALUES "
                        "('إبراهيم محمد الأسدي', 3, 'صباحي', 'ذكر', '07701112222', 'null')");
        }
        // The lambda closes its connection as soon as the id is read, before the tool runs. The
        // new row has the highest id.
        const qint64 id = [this] {
            SQLite::Database sqlite(db().toStdString());
            return sqlite.execAndGet("SELECT max(stud_id) FROM student").getInt64();
        }();
        // Unquoted words and a different spelling: the first and last name, no hamza.
        const Result found = admin({"--db", db(), "find", "ابراهيم", "الاسدي"});
        QCOMPARE(found.code, 0);
        // Fields are separated by tabs: id, full name, class, phones. Class 3 is printed by its
        // name, A2, and the name keeps its stored spelling although the search used another.
        QCOMPARE(found.out, QString::number(id) + "\tإبراهيم محمد الأسدي\tA2\t07701112222\n");
        // Digits match inside a phone number too: 11122 sits in the middle of 07701112222.
        QCOMPARE(admin({"--db", db(), "find", "11122"}).out.split('\t').first(), QString::number(id));

        const Result none = admin({"--db", db(), "find", "لا_أحد"});
        // A search without a match ends with 1, so a script can tell it from a hit; leaving out
        // the words altogether, as below, is a usage error and gives 2.
        QCOMPARE(none.code, 1);
        QCOMPARE(none.out, QStringLiteral("No student found.\n"));
        QCOMPARE(admin({"--db", db(), "find"}).code, 2);
    }

    void restoreIsRefusedWhileTheProgramHoldsTheFile()
    {
        // The program's lock, held on the file under another of its names.
        const QString otherName = m_docs->filePath("same-file.db");
        // A hard link gives the same file a second path. The lock therefore has to recognise the
        // file itself; one based on the path text would let the restore through.
        QVERIFY(calvetra::test::hardLink(db(), otherName));
        calvetra::DatabaseLock program;
        // Held in this process while the tool runs in another, as the program would hold it. It
        // stays until release() below.
        QVERIFY(program.tryLock(otherName, calvetra::DatabaseLock::Mode::Shared));
        // A backup only reads the live file, so it is allowed beside the lock. It also supplies a
        // good copy, which leaves the lock as the only reason for the refusal that follows.
        QCOMPARE(admin({"--db", db(), "backup", m_docs->filePath("copy.db")}).code, 0);
        const QByteArray bytes = calvetra::test::databaseBytes(db());
        const Result restore = admin({"--db", db(), "restore", m_docs->filePath("copy.db")});
        QCOMPARE(restore.code, 1);
        QVERIFY2(restore.err.contains("close the program first"), qPrintable(restore.err));
        QCOMPARE(calvetra::test::databaseBytes(db()), bytes);
        // Rows go in beside the program, through SQLite's own transactions.
        writeFile("names.txt", "علي\n");
        QCOMPARE(admin({"--db", db(), "import-names", m_docs->filePath("names.txt"), "--level", "3", "--section", "B",
                        "--shift", "صباحي"})
                     .code,
                 0);
        program.release();
        // The same restore succeeds once the lock is gone, which proves that the earlier refusal
        // came from the lock and not from the copy.
        QCOMPARE(admin({"--db", db(), "restore", m_docs->filePath("copy.db")}).code, 0);
    }

    void backupRefusesTheDatabaseAndItsFiles_data()
    {
        // The suffix is added to the live path to form the backup target. Besides the database
        // these are the names SQLite uses for its side files, where a written copy could be taken
        // for part of the live database.
        QTest::addColumn<QString>("suffix");
        QTest::newRow("the database") << "";
        QTest::newRow("its log") << "-wal";
        QTest::newRow("its index") << "-shm";
        QTest::newRow("its journal") << "-journal";
    }

    void backupRefusesTheDatabaseAndItsFiles()
    {
        QFETCH(QString, suffix);
        const Result backup = admin({"--db", db(), "backup", db() + suffix});
        QCOMPARE(backup.code, 1);
        // The pattern also matches side files and partly written copies, so the list proves that
        // the refused target was not created and nothing was left beside the database.
        QCOMPARE(QDir(m_docs->path()).entryList({"demo.db*"}, QDir::Files), QStringList({"demo.db"}));
    }

    void importReadsTheEncodingsOfWindows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        const QString names = QStringLiteral("علي حسن\r\nسارة\r\n");
        QByteArray utf16le("\xFF\xFE");
        QByteArray utf16be("\xFE\xFF");
        // Each UTF-16 unit is written low byte first for LE and high byte first for BE. The first
        // letter, U+0639, becomes 39 06 in one and 06 39 in the other.
        for (const QChar ch : names) {
            utf16le += char(ch.unicode() & 0xFF);
            utf16le += char(ch.unicode() >> 8);
            utf16be += char(ch.unicode() >> 8);
            utf16be += char(ch.unicode() & 0xFF);
        }
        QTest::newRow("UTF-8") << names.toUtf8() << true;
        QTest::newRow("UTF-8 with BOM") << "\xEF\xBB\xBF" + names.toUtf8() << true;
        QTest::newRow("UTF-16 LE") << utf16le << true;
        QTest::newRow("UTF-16 BE") << utf16be << true;
        // علي حسن / سارة in the Arabic code page of Windows.
        QTest::newRow("Windows-1256") << QByteArray("\xDA\xE1\xED \xCD\xD3\xE4\r\n\xD3\xC7\xD1\xC9\r\n") << true;
        // The length is given because the data holds zero bytes; without it the array would end at
        // the first one. The literal counts 8 + 4 + 4 = 16 bytes.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << false;
        // UTF-8 Arabic with one stray byte on line 2: not read as Windows-1256 junk.
        QTest::newRow("UTF-8 with a stray byte")
            << QByteArray("\xD8\xB9\xD9\x84\xD9\x8A\r\n\xD8\xB3\xA7\xD8\xB1\xD8\xA9\r\n") << false;
        // U+202E would turn the name around wherever it is shown; it is dropped, the name kept.
        QTest::newRow("bidirectional controls")
            << QStringLiteral("\u202Eعلي حسن\u202C\r\n\u200Fسارة\u2066\r\n").toUtf8() << true;
        // Six bytes of letters, the NUL and the line feed make 8. The rest is valid UTF-8, so the
        // NUL alone must lead to the refusal.
        QTest::newRow("UTF-8 holding a NUL") << QByteArray("\xD8\xB9\xD9\x84\xD9\x8A\0\n", 8) << false;
    }

    void importReadsTheEncodingsOfWindows()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        writeFile("names.txt", bytes);
        const Result import = admin({"--db", db(), "import-names", m_docs->filePath("names.txt"), "--level", "3",
                                     "--section", "B", "--shift", "صباحي"});
        QCOMPARE(import.code, accepted ? 0 : 1);
        SQLite::Database sqlite(db().toStdString());
        // The generated students end at id 30, so this selects just the imported ones, in the
        // order of the file.
        SQLite::Statement query(sqlite, "SELECT fullname FROM student WHERE stud_id > 30 ORDER BY stud_id");
        QStringList stored;
        while (query.executeStep())
            stored << QString::fromUtf8(query.getColumn(0).getText());
        // Every accepted encoding has to give the same two names, without carriage returns, marks
        // or direction controls. A refused file stores nothing, not even the lines before the bad
        // one.
        QCOMPARE(stored, accepted ? QStringList({"علي حسن", "سارة"}) : QStringList());
        if (QTest::currentDataTag() == QLatin1String("UTF-8 with a stray byte"))
            QVERIFY2(import.err.contains("line 2 is not valid UTF-8"), qPrintable(import.err));
    }

    void importRefusesNamesLongerThanTheBound()
    {
        // The second line has 101 letters, one above the limit of 100, between two good names. The
        // count of 30 at the end shows that the good names were not imported either.
        writeFile("names.txt", QString("علي\n" + QString(101, QChar(0x0628)) + "\nسارة\n").toUtf8());
        const Result import = admin({"--db", db(), "import-names", m_docs->filePath("names.txt"), "--level", "3",
                                     "--section", "B", "--shift", "صباحي"});
        QCOMPARE(import.code, 1);
        QVERIFY2(import.err.contains("up to 100 characters; line 2 is longer"), qPrintable(import.err));
        QVERIFY(admin({"--db", db(), "check"}).out.contains("student: 30"));
    }

    // A refusal opens nothing: an old live file is not upgraded, and a chosen file that SQLite would
    // take for the live file's journal is not played back or deleted.
    void refusedRestoreLeavesTheFolderByteForByte_data()
    {
        // source selects how the test builds the chosen file; said is a part of the message that
        // must appear for it.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("said");
        QTest::newRow("named like the journal") << "journal" << "named like a file of the database";
        QTest::newRow("broken references") << "broken" << "2 rows that refer to rows that do not exist: pay (2)";
        QTest::newRow("not a database") << "text" << "Nothing was changed";
    }

    void refusedRestoreLeavesTheFolderByteForByte()
    {
        QFETCH(QString, source);
        QFETCH(QString, said);
        const QString folder = m_docs->filePath("live");
        const QString live = folder + "/calvetra.db";
        QVERIFY(QDir().mkpath(folder));
        // The live file has an old schema on purpose: opening it for upgrade would change its
        // bytes and show up in the snapshot.
        calvetra::test::fixtures::buildVersion1(live);
        QString chosen = m_docs->filePath("chosen.db");
        if (source == QLatin1String("journal")) {
            // The content is a sound database, so only its name can be the reason for the refusal.
            chosen = live + "-journal";
            QVERIFY(QFile::copy(db(), chosen));
        } else if (source == QLatin1String("broken")) {
            QVERIFY(QFile::copy(db(), chosen));
            SQLite::Database sqlite(chosen.toStdString(), SQLite::OPEN_READWRITE);
            // Two payments refer to students that do not exist, which gives the count in the
            // expected message, pay (2).
            sqlite.exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year) VALUES "
                        "(9999, 1, 5, 'د.ع', 'نقداً', '2024'), (9998, 1, 5, 'د.ع', 'نقداً', '2024')");
        } else {
            writeFile("chosen.db", "علي\nسارة\n");
        }
        // Maps each path to its content, for the files directly in the live folder and in the test
        // folder. Comparing two such maps reveals a file that was added, removed or changed;
        // hidden files count as well.
        auto snapshot = [&] {
            QMap<QString, QByteArray> files;
            for (const QString &dir : {folder, m_docs->path()}) {
                for (const QFileInfo &info : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden)) {
                    QFile file(info.absoluteFilePath());
                    if (file.open(QIODevice::ReadOnly))
                        files.insert(info.absoluteFilePath(), file.readAll());
                }
            }
            return files;
        };
        const auto before = snapshot();
        const Result restore = admin({"--db", live, "restore", chosen});
        QCOMPARE(restore.code, 1);
        QVERIFY2(restore.err.contains(said), qPrintable(restore.err));
        QVERIFY(restore.err.contains("Nothing was changed") || restore.err.contains("nothing was changed"));
        QCOMPARE(snapshot(), before);
        // Folders do not appear in the snapshot, so the absence of the safety folder is checked
        // separately.
        QVERIFY(!QDir(folder).exists("safety"));

        if (source == QLatin1String("broken")) {
            // With the second word the data comes back, and its log says so.
            const Result allowed = admin({"--db", live, "restore", chosen, "--allow-broken-references"});
            QCOMPARE(allowed.code, 0);
            QVERIFY2(allowed.out.contains("Restored with 2 rows"), qPrintable(allowed.out));
            const Result log = admin({"--db", live, "log", "--kind", "restore"});
            QVERIFY2(log.out.contains("\"broken_references_allowed\":true"), qPrintable(log.out));
        }
    }

    void exportKeepsToItsFolderAndDisarmsFormulas()
    {
        {
            SQLite::Database sqlite(db().toStdString(), SQLite::OPEN_READWRITE);
            // The column has no type, so SQLite keeps text as text and numbers as numbers. The
            // test needs this difference between '-2' and -5.
            sqlite.exec("CREATE TABLE \"../x\" (v)");
            sqlite.exec("INSERT INTO \"../x\" VALUES ('=HYPERLINK(\"http://x\")'), ('+1'), ('-2'), ('@SUM(A1)'), "
                        "(char(9) || 'tab'), (-5), (2.5), ('نص')");
        }
        // One level deeper than csv, so that a table name used directly as a path would put its
        // file into csv, where the next check looks.
        const QString out = m_docs->filePath("csv/inner");
        QCOMPARE(admin({"--db", db(), "export", "--out", out, "../x"}).code, 0);
        QCOMPARE(QDir(m_docs->filePath("csv")).entryList(QDir::Files), QStringList());
        const QStringList written = QDir(out).entryList(QDir::Files);
        QCOMPARE(written.size(), 1);
        QFile file(QDir(out).filePath(written.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList cells;
        // Skips the header row and takes the only column.
        for (const QStringList &row : readCsv(file.readAll()).mid(1))
            cells << row.first();
        // Text that starts with =, +, -, @ or a tab gets a leading apostrophe, so a spreadsheet
        // shows it instead of calculating it. Real numbers stay as they are: the text -2 becomes
        // '-2, but the number -5 remains -5.
        QCOMPARE(cells,
                 QStringList({"'=HYPERLINK(\"http://x\")", "'+1", "'-2", "'@SUM(A1)", "'\ttab", "-5", "2.5", "نص"}));
    }

    void exportWorkbookTypesEveryTable()
    {
        {
            SQLite::Database sqlite(db().toStdString(), SQLite::OPEN_READWRITE);
            // A phone number with a leading zero would lose it as a number, and a NULL has to
            // become an empty cell; both are checked below.
            sqlite.exec("UPDATE student SET phone1 = '07701234567', code = NULL WHERE stud_id = 1");
        }
        // Stored UTC stamps become this computer's times, as the test reads them too.
        const QString file = m_docs->filePath("institute.xlsx");
        // A folder of CSV files and a workbook cannot be asked for together.
        QCOMPARE(admin({"--db", db(), "export", "--out", m_docs->filePath("csv"), "--xlsx", file}).code, 2);
        const Result made = admin({"--db", db(), "export", "--xlsx", file});
        QCOMPARE(made.code, 0);
        const QList<calvetra::test::XlsxSheet> sheets = calvetra::test::readXlsx(file);
        SQLite::Database sqlite(db().toStdString());
        QStringList tables;
        // Lists the tables the workbook should hold. The order by name matters, because sheets and
        // tables are matched by position; SQLite's own tables and those starting with kept_ are
        // left out.
        SQLite::Statement names(sqlite, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                        "'sqlite_%' AND name NOT GLOB 'kept_*' ORDER BY name");
        while (names.executeStep())
            tables << QString::fromUtf8(names.getColumn(0).getText());
        QCOMPARE(sheets.size(), tables.size());
        for (int i = 0; i < tables.size(); ++i) {
            const qint64 rows =
                sqlite.execAndGet(QString("SELECT COUNT(*) FROM \"" + tables.at(i) + "\"").toStdString()).getInt64();
            QCOMPARE(sheets.at(i).name, tables.at(i));
            // One more than the table has, for the header, so an empty table still has a sheet
            // with one row.
            QCOMPARE(sheets.at(i).rows.size(), rows + 1);
            QVERIFY(made.out.contains(tables.at(i) + ": " + QString::number(rows) + " rows\n"));
        }

        // Looks a sheet up through the table list, which is valid because the loop above has
        // confirmed that both have the same order.
        const auto sheetOf = [&](const QString &name) { return sheets.at(int(tables.indexOf(name))); };
        const calvetra::test::XlsxSheet student = sheetOf("student");
        QCOMPARE(student.cell(1, student.column("phone1")).text, QStringLiteral("07701234567"));
        // The enum values are cast to int so that QCOMPARE can print both when they differ.
        QCOMPARE(int(student.cell(1, student.column("code")).type), int(calvetra::test::XlsxCell::Empty));
        QCOMPARE(int(student.cell(1, student.column("isFree")).type), int(calvetra::test::XlsxCell::Number));
        const QString stamp =
            QString::fromStdString(sqlite.execAndGet("SELECT date FROM student WHERE stud_id = 1").getString());
        const calvetra::test::XlsxCell registered = student.cell(1, student.column("date"));
        QCOMPARE(registered.format, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
        // The cell is compared with the stored stamp after the same conversion to local time, so
        // the test holds in any time zone.
        QCOMPARE(registered.moment().toString("yyyy-MM-dd HH:mm:ss"),
                 calvetra::dateTimeText(calvetra::localFromDatabase(stamp)));

        const calvetra::test::XlsxSheet pay = sheetOf("pay");
        // The first payment by id is expected in row 1 of its sheet, directly under the header in
        // row 0.
        SQLite::Statement first(sqlite, "SELECT money, currency FROM pay ORDER BY pay_id LIMIT 1");
        QVERIFY(first.executeStep());
        const calvetra::test::XlsxCell money = pay.cell(1, pay.column("money"));
        QCOMPARE(int(money.type), int(calvetra::test::XlsxCell::Number));
        QCOMPARE(money.number, first.getColumn(0).getDouble());
        QVERIFY(money.format.startsWith("#,##0"));
        QCOMPARE(pay.cell(1, pay.column("currency")).text, QString::fromUtf8(first.getColumn(1).getText()));
    }

    void makeInstituteLeavesOnlyTheFinishedFile()
    {
        const QString target = m_docs->filePath("made.db");
        QCOMPARE(admin({"make-institute", "--size", "tiny", "--seed", "4", "--out", target}).code, 0);
        // The wildcard would also show side files or a temporary file named after the target.
        QCOMPARE(QDir(m_docs->path()).entryList({"made.db*"}, QDir::Files), QStringList({"made.db"}));
    }

    void logListsAndExportsTheRecordsAndCheckSeesThemChanged()
    {
        writeFile("names.txt", QStringLiteral("علي حسن\nسارة\n").toUtf8());
        // This import and the backup after it are the two actions that the log should hold, as
        // records 1 and 2.
        QCOMPARE(admin({"--db", db(), "import-names", m_docs->filePath("names.txt"), "--level", "3", "--section", "B",
                        "--shift", "صباحي"})
                     .code,
                 0);
        QCOMPARE(admin({"--db", db(), "backup", m_docs->filePath("copy.db")}).code, 0);

        const Result csv = admin({"--db", db(), "log", "--csv"});
        QCOMPARE(csv.code, 0);
        QVERIFY(csv.bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> rows = readCsv(csv.bytes);
        // The header and two records. The newest comes first, so the backup with id 2 stands
        // before the import.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), QStringList({"id", "time", "kind", "table_name", "row_id", "description", "old_values",
                                          "new_values", "hash"}));
        QCOMPARE(rows.at(1).at(0), QStringLiteral("2"));
        QCOMPARE(rows.at(1).at(2), QStringLiteral("backup"));
        QVERIFY(rows.at(1).at(5).contains("copy.db"));
        QCOMPARE(rows.at(2).at(2), QStringLiteral("import"));
        QVERIFY(rows.at(2).at(5).contains("استيراد 2 طالب"));
        QVERIFY(rows.at(2).at(7).contains("\"students\":2"));
        // Keyed with this computer's secret: "hmac:" and 64 hex digits.
        QVERIFY(rows.at(2).at(8).startsWith("hmac:"));
        // 5 characters for the prefix and 64 for the digits.
        QCOMPARE(rows.at(2).at(8).size(), 69);

        const Result imports = admin({"--db", db(), "log", "--kind", "import", "--since", "2000-01-01"});
        QCOMPARE(imports.code, 0);
        // Only the import passes the filter, so one line is printed, and it starts with id 1.
        QCOMPARE(imports.out.count('\n'), 1);
        QVERIFY(imports.out.startsWith("1\t"));
        // A date after every record gives no output at all, while an unknown kind or a date in
        // another form is refused with 2 rather than treated as an empty result.
        QCOMPARE(admin({"--db", db(), "log", "--since", "2100-01-01"}).out, QString());
        QCOMPARE(admin({"--db", db(), "log", "--kind", "payment"}).code, 2);
        QCOMPARE(admin({"--db", db(), "log", "--since", "5/3/2024"}).code, 2);

        // One local time, Western digits, whatever the locale.
        const Result listed = admin({"--db", db(), "log"}, {{"LANG", "ar_IQ.UTF-8"}, {"LC_ALL", "ar_IQ.UTF-8"}});
        QCOMPARE(listed.code, 0);
        // Without Unicode properties \d matches only 0 to 9, so Arabic digits in an id or a time
        // would fail here.
        for (const QString &line : listed.out.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(QRegularExpression("^\\d+\t\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\t").match(line).hasMatch(),
                     qPrintable(line));

        const Result sound = admin({"--db", db(), "check"});
        QVERIFY(sound.out.contains("log of changes: ok (2 records)"));
        // The generated payments came before the log.
        QVERIFY(sound.out.contains(QRegularExpression("money against the log: ok \\(0 rows compared, 0 differ, \\d+ "
                                                      "rows older than the log not compared\\)")));
        {
            SQLite::Database sqlite(db().toStdString(), SQLite::OPEN_READWRITE);
            // Changes the recorded number of students from 2 to 1 behind the tool's back. The
            // stored hash no longer fits the values, which both check and log have to report.
            sqlite.exec("UPDATE audit_log SET new_values = replace(new_values, '2', '1') WHERE id = 1");
        }
        const Result check = admin({"--db", db(), "check"});
        QCOMPARE(check.code, 1);
        QVERIFY(check.out.contains("log of changes: record 1 does not verify"));
        QVERIFY(admin({"--db", db(), "log"}).err.contains("record 1 does not verify"));
    }

    void backupsListsTheAutomaticCopiesWithTheirCheck()
    {
        const QString folder = m_docs->filePath("backups");
        QVERIFY(QDir().mkpath(folder));
        // A folder without any copies counts as a failure, not as an empty success.
        QCOMPARE(admin({"backups", "--folder", folder}).code, 1);
        for (const char *name : {"calvetra_2026-12-17_0830.db", "calvetra_2026-12-18_1705.db"})
            QCOMPARE(admin({"--db", db(), "backup", folder + "/" + name}).code, 0);
        // The name fits the pattern of an automatic copy but the content does not, so it must be
        // listed as failed. The notes file beside it has another name and must not be listed,
        // which leaves 3 lines.
        writeFile("backups/calvetra_2026-12-16_0830.db", "not a database");
        writeFile("backups/notes.txt", "not a copy");

        const Result listed = admin({"backups", "--folder", folder});
        // One bad copy is enough to make the whole listing end with 1.
        QCOMPARE(listed.code, 1);
        const QStringList lines = listed.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        // Newest first, with the time taken from the file name: 1705 is shown as 17:05. The fourth
        // field is the number of students in the copy, the 30 from init().
        const QStringList newest = lines.first().split('\t');
        QCOMPARE(newest.mid(0, 2), QStringList({"calvetra_2026-12-18_1705.db", "2026-12-18 17:05"}));
        QCOMPARE(newest.value(3), QStringLiteral("30"));
        QCOMPARE(newest.mid(5), QStringList({"ok", "not ours"}));
        QVERIFY2(lines.last().startsWith("calvetra_2026-12-16_0830.db\t") && lines.last().contains("\tFAILED: "),
                 qPrintable(lines.last()));
        // With the bad copy gone the same folder passes, so the notes file has no effect on the
        // exit code.
        QFile::remove(folder + "/calvetra_2026-12-16_0830.db");
        QCOMPARE(admin({"backups", "--folder", folder}).code, 0);
    }

    void usage()
    {
        // Missing command, unknown command, missing argument and a value outside the allowed ones
        // are all usage errors; asking for help is not.
        QCOMPARE(admin({}).code, 2);
        QCOMPARE(admin({"frobnicate"}).code, 2);
        QCOMPARE(admin({"backup"}).code, 2);
        QCOMPARE(admin({"make-institute", "--size", "huge", "--out", "x.db"}).code, 2);
        const Result help = admin({"export", "--help"});
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.contains("byte-order mark"));
    }

    void optionsAreReadWithOrWithoutAnEqualsSign_data()
    {
        // Qt Test calls this function before init(), when there is no test folder yet. The rows
        // therefore carry the marks @DB and @DIR, which the test itself replaces with real paths.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Every text contains an empty string, so a row with this value makes no demand on that
        // output.
        const QString none;
        QTest::newRow("--db=PATH first") << QStringList{"--db=@DB", "check"} << 0 << QString("student: 30") << none;
        QTest::newRow("--db PATH after") << QStringList{"check", "--db", "@DB"} << 0 << QString("student: 30") << none;
        QTest::newRow("all with =") << QStringList{"make-institute", "--size=tiny", "--seed=3", "--out=@DIR/b.db"} << 0
                                    << QString("Institute written to") << none;
        QTest::newRow("version") << QStringList{"--version"} << 0
                                 << QString(QString("calvetra-admin ") + calvetra::kVersionText + "\n") << none;
        QTest::newRow("missing value") << QStringList{"--db=@DB", "make-institute", "--out"} << 2 << none
                                       << QString("Missing value after '--out'");
        QTest::newRow("unknown option") << QStringList{"check", "--db=@DB", "--colour"} << 2 << none
                                        << QString("Unknown option 'colour'");
    }

    void optionsAreReadWithOrWithoutAnEqualsSign()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // Replaces inside the arguments as well, so --db=@DB works like a separate @DB. Each call
        // changes the list in place and returns it, which allows the chain.
        args.replaceInStrings("@DB", db()).replaceInStrings("@DIR", m_docs->path());
        const Result result = admin(args);
        QCOMPARE(result.code, code);
        QVERIFY2(result.out.contains(out), qPrintable(result.out));
        QVERIFY2(result.err.contains(err), qPrintable(result.err));
    }
};

// Supplies main() with a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"

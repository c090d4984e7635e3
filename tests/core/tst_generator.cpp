/*
 * Generates small institute databases from a size and a seed, then reads the files back with plain
 * SQL to judge them. The first test compares content digests to show that equal seeds give equal
 * data and another seed gives other data, then checks row counts and cross-table rules in one of
 * the files. The other tests cover refusals: an unknown size name, and a target file that already
 * exists.
 */
#include "TestSupport.h"

#include "generate/InstituteGenerator.h"

#include <QCryptographicHash>
#include <QtTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace calvetra;

namespace {

// A digest of every row of every table, in key order.
QByteArray contentDigest(const QString &file)
{
    // Opened read-only, the SQLiteCpp default, so a missing file throws instead of being created
    // empty and hashed.
    SQLite::Database db(file.toStdString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char *table : {"student", "teachers", "subjects", "courses", "cycles", "subscribe", "pay",
                              "attendance", "degree", "degree_send", "expenses"}) {
        SQLite::Statement query(db, std::string("SELECT * FROM ") + table + " ORDER BY 1");
        while (query.executeStep()) {
            // The bar after each value keeps column borders in the digest: 1 and 23 feed 1|23|
            // while 12 and 3 feed 12|3|. Without it both would feed 123.
            for (int i = 0; i < query.getColumnCount(); ++i)
                hash.addData(QByteArray(QByteArray::fromStdString(query.getColumn(i).getString()) + '|'));
        }
    }
    return hash.result();
}

qint64 count(SQLite::Database &db, const char *table)
{
    // SQLite can't bind a table name as a parameter, so it is joined into the text; the callers
    // pass literals.
    return db.execAndGet(std::string("SELECT COUNT(*) FROM ") + table).getInt64();
}

} // namespace

class TestGenerator : public QObject
{
    Q_OBJECT

private slots:
    void tinyInstituteIsCompleteAndRepeatable()
    {
        test::TestDocuments docs;
        InstituteSize size;
        QVERIFY(InstituteGenerator::sizeNamed("tiny", &size));
        InstituteGenerator(size, 7).generate(docs.filePath("a.db"));
        InstituteGenerator(size, 7).generate(docs.filePath("b.db"));
        InstituteGenerator(size, 8).generate(docs.filePath("c.db"));
        QCOMPARE(contentDigest(docs.filePath("a.db")), contentDigest(docs.filePath("b.db")));
        QVERIFY(contentDigest(docs.filePath("a.db")) != contentDigest(docs.filePath("c.db")));

        SQLite::Database db(docs.filePath("a.db").toStdString());
        QCOMPARE(count(db, "student"), size.students);
        QCOMPARE(count(db, "courses"), size.courses);
        QCOMPARE(count(db, "subscribe"), size.subscriptions);
        QCOMPARE(count(db, "pay"), size.payments);
        // Attendance may miss the requested size by one row either way, unlike the exact counts
        // around it.
        QVERIFY(qAbs(count(db, "attendance") - size.attendance) <= 1);
        QCOMPARE(count(db, "degree"), size.degrees);
        QCOMPARE(db.execAndGet("PRAGMA user_version").getInt(), 4);
        QCOMPARE(db.execAndGet("SELECT COUNT(*) FROM pragma_foreign_key_check").getInt(), 0);
        // No student is recorded twice for one lecture on one day.
        QCOMPARE(db.execAndGet("SELECT COUNT(*) FROM (SELECT 1 FROM attendance GROUP BY user, course, date, year "
                               "HAVING COUNT(*) > 1)")
                     .getInt(),
                 0);
        // Every attendance row belongs to a student of the lecture's level, section and shift.
        QCOMPARE(db.execAndGet("SELECT COUNT(*) FROM attendance a JOIN student s ON s.stud_id = a.user "
                               "JOIN courses c ON c.cour_id = a.course WHERE s.class <> c.class "
                               "OR s.classType <> c.classT OR s.study <> c.date_type")
                     .getInt(),
                 0);
    }

    void unknownSizeIsRefused()
    {
        InstituteSize size;
        QVERIFY(!InstituteGenerator::sizeNamed("huge", &size));
    }

    void refusesAnExistingFile()
    {
        test::TestDocuments docs;
        InstituteSize size;
        InstituteGenerator::sizeNamed("tiny", &size);
        InstituteGenerator(size, 1).generate(docs.filePath("a.db"));
        // The call above has already created a.db, so the same call must now throw.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, InstituteGenerator(size, 1).generate(docs.filePath("a.db")));
    }
};

QTEST_GUILESS_MAIN(TestGenerator)
#include "tst_generator.moc"

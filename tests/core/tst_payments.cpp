/*
 * Checks how payments are saved, listed, read one by one and deleted through DatabaseManager.
 * Before each test init() builds new test documents, loads the academic year into AppSettings and
 * seeds teachers, a subject, students and cycles, whose row ids the tests then use as plain
 * numbers. Payments go in through insertPay(), and the results are checked both through the
 * manager's own reads and through direct SQL. The last tests provoke refused inserts and database
 * errors, which must be logged and answered with an empty result or false.
 */
#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "settings/AppSettings.h"

#include <QRegularExpression>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace calvetra;

namespace {

const QString kCash = QStringLiteral("نقداً");
const QString kCard = QStringLiteral("فيزا");
const QString kDinar = QStringLiteral("د.ع");

// Collected as a set so that a comparison ignores the order of the keys but fails on a missing or
// an extra one.
QSet<QString> keysOf(const Row &row)
{
    return QSet<QString>(row.keyBegin(), row.keyEnd());
}

// Keeps the order of the rows, which the sorting checks depend on.
QList<qint64> payIds(const Rows &rows)
{
    QList<qint64> ids;
    for (const Row &row : rows)
        ids << row.value("pay_id").toLongLong();
    return ids;
}

} // namespace

class TestPayments : public QObject
{
    Q_OBJECT

private slots:

    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        AppSettings::reset();
        // Fills the settings straight from a row, without saving them to the database. The tests
        // read theYear from here and hand it to insertPay().
        AppSettings::loadFromRow({{"infoApp", "1"}, {"theYear", "2024-2025"}});
        DatabaseManager::instance().database();
        // The tests count on the ids following insertion order: teacher 1 is يوسف and 2 is أحمد,
        // students 1 to 3 are زينب, علي and مريم. A new seed row belongs at the end of its list,
        // or the numbers used below point to other rows.
        test::exec("INSERT INTO teachers (fullname) VALUES ('يوسف'), ('أحمد')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        test::exec("INSERT INTO student (fullname, class, classType, study, gender) VALUES "
                   "('زينب', 2, 'A', 'صباحي', 'أنثى'), ('علي', 2, 'C', 'صباحي', 'ذكر'), "
                   "('مريم', 2, 'B', 'صباحي', 'أنثى')");
        // Cycle 1 costs 150000 dinars and belongs to teacher 1, cycle 2 costs 200 dollars and
        // belongs to teacher 2. They differ in every column but the subject, so a wrong join shows
        // up in the values. Teachers and the subject are inserted first because the cycles refer
        // to them.
        test::exec("INSERT INTO cycles (title, cost, currency, percentage, teacher, subject, day, time_start, "
                   "time_end) VALUES ('دورة الصيف', 150000, 'د.ع', 30, 1, 1, 'الأحد', '8:00 AM', '10:00 AM'), "
                   "('دورة الشتاء', 200, '$', 20, 2, 1, 'الاثنين', '4:00 PM', '6:00 PM')");
    }

    void cleanup()
    {
        m_docs.reset();
        AppSettings::reset();
    }

    // Paying the same amount twice is legitimate, so equal values must not be merged or refused as
    // duplicates.
    void identicalPaymentsMakeTwoRows()
    {
        DatabaseManager &db = DatabaseManager::instance();
        const QString year = AppSettings::current().theYear;
        const std::optional<qint64> first = db.insertPay(1, 1, 25000.5, kDinar, kCash, year);
        const std::optional<qint64> second = db.insertPay(1, 1, 25000.5, kDinar, kCash, year);
        QVERIFY(first && second);
        QVERIFY(*first != *second);
        // 25000.5 has an exact binary form, so the equality test in SQL is reliable.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM pay WHERE student = 1 AND cycles = 1 AND money = 25000.5"), 2);

        // The year is the one in force when the payment was saved; a later change leaves it alone.
        AppSettings::loadFromRow({{"infoApp", "1"}, {"theYear", "2025-2026"}});
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM pay WHERE year = '2024-2025'"), 2);
        // insertPay() is given no date, so the stored one has to be filled in during the insert.
        QVERIFY(test::scalar("SELECT COUNT(*) FROM pay WHERE date IS NOT NULL AND date <> ''") == 2);
    }

    void listIsNewestFirstAndPerStudent()
    {
        DatabaseManager &db = DatabaseManager::instance();
        const QString year = AppSettings::current().theYear;
        // The optional is dereferenced at once: the test presumes that these inserts succeed.
        const qint64 a = *db.insertPay(1, 1, 1000, kDinar, kCash, year);
        const qint64 b = *db.insertPay(2, 2, 50, QStringLiteral("$"), kCard, year);
        const qint64 c = *db.insertPay(1, 2, 75.25, QStringLiteral("$"), kCard, year);
        const qint64 d = *db.insertPay(1, 1, 2000, kDinar, kCash, year);
        // Payments inserted one after another would mostly share a second, so the dates are set by
        // hand to make the order certain.
        test::exec(QStringLiteral("UPDATE pay SET date = '2024-03-15 18:25:51' WHERE pay_id = %1").arg(a));
        test::exec(QStringLiteral("UPDATE pay SET date = '2024-05-01 08:00:00' WHERE pay_id = %1").arg(b));
        // c and d were saved in the same second: the later one comes first.
        test::exec(
            QStringLiteral("UPDATE pay SET date = '2024-04-01 09:00:00' WHERE pay_id IN (%1, %2)").arg(c).arg(d));

        const Rows all = db.getAllPayments();
        // b is from May, d and c from April, a from March. In the tie d leads because its id is
        // higher. The result matches neither insertion order nor its reverse, so sorting by id
        // alone would fail.
        QCOMPARE(payIds(all), QList<qint64>({b, d, c, a}));
        // The list screen reads pages: they join up to the same list, the same-second pair included.
        QCOMPARE(payIds(test::readInPages(
                     3, [&](int offset, int limit) { return db.getAllPayments(QString(), limit, offset); })),
                 payIds(all));

        // This is payment b, made by student 2 for cycle 2. Its cost of 200 comes from the cycle,
        // while the 50 in money is what was paid, so mixing up the two columns would be noticed.
        const Row &row = all.first();
        QCOMPARE(keysOf(row), QSet<QString>({"pay_id", "student", "teacher", "title", "cost", "cycles_currency", "day",
                                             "time_start", "time_end", "money", "currency", "payment_method", "date"}));
        QCOMPARE(row.value("student").toString(), QStringLiteral("علي"));
        QCOMPARE(row.value("teacher").toString(), QStringLiteral("أحمد"));
        QCOMPARE(row.value("title").toString(), QStringLiteral("دورة الشتاء"));
        // The type is checked too: 200 was written as a whole number in the seed and still has to
        // arrive as a double.
        QCOMPARE(row.value("cost").typeId(), QMetaType::Double);
        QCOMPARE(row.value("cost").toDouble(), 200.0);
        QCOMPARE(row.value("cycles_currency").toString(), QStringLiteral("$"));
        QCOMPARE(row.value("day").toString(), QStringLiteral("الاثنين"));
        QCOMPARE(row.value("time_start").toString(), QStringLiteral("4:00 PM"));
        QCOMPARE(row.value("money").typeId(), QMetaType::Double);
        QCOMPARE(row.value("money").toDouble(), 50.0);
        QCOMPARE(row.value("payment_method").toString(), kCard);
        QCOMPARE(row.value("date").toString(), QStringLiteral("2024-05-01 08:00:00"));
        QCOMPARE(row.value("pay_id").typeId(), QMetaType::LongLong);

        // The filter takes the student id as text; the calls above with an empty string list
        // everyone's payments.
        QCOMPARE(payIds(db.getAllPayments(QStringLiteral("1"))), QList<qint64>({d, c, a}));
        QCOMPARE(payIds(db.getAllPayments(QStringLiteral("2"))), QList<qint64>({b}));
        QVERIFY(db.getAllPayments(QStringLiteral("3")).isEmpty()); // paid nothing
        // A student id that does not exist gives the same empty list as a student who has paid
        // nothing.
        QVERIFY(db.getAllPayments(QStringLiteral("99")).isEmpty());
    }

    void detailsAndDelete()
    {
        DatabaseManager &db = DatabaseManager::instance();
        const qint64 id = *db.insertPay(3, 1, 1500.75, kDinar, kCash, AppSettings::current().theYear);

        const std::optional<Row> details = db.getPaymentDetails(id);
        QVERIFY(details);
        // The same keys as in the list, less the title, the day and the two times.
        QCOMPARE(keysOf(*details), QSet<QString>({"pay_id", "student", "teacher", "cost", "cycles_currency", "money",
                                                  "currency", "payment_method", "date"}));
        QCOMPARE(details->value("pay_id").toLongLong(), id);
        QCOMPARE(details->value("student").toString(), QStringLiteral("مريم"));
        QCOMPARE(details->value("teacher").toString(), QStringLiteral("يوسف"));
        QCOMPARE(details->value("cost").toDouble(), 150000.0);
        QCOMPARE(details->value("money").toDouble(), 1500.75);
        QCOMPARE(details->value("currency").toString(), kDinar);

        // Ids that match nothing: no details, no delete, nothing changed.
        QVERIFY(!db.getPaymentDetails(id + 1));
        QVERIFY(!db.deletePayById(id + 1));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM pay"), 1);

        QVERIFY(db.deletePayById(id));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM pay"), 0);
        QVERIFY(!db.getPaymentDetails(id));
        QVERIFY(!db.deletePayById(id)); // a second delete of the same payment is a failure
    }

    void failedInsertIsNotClaimed_data()
    {
        QTest::addColumn<qint64>("student");
        QTest::addColumn<qint64>("cycle");
        QTest::addColumn<double>("money");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("error");
        // 99 is beyond the seeded ids. SQLite reports this only when foreign keys are enforced on
        // the connection, so the row also checks that they are.
        QTest::newRow("no such student") << qint64(99) << qint64(1) << 10.0 << "2024-2025"
                                         << "FOREIGN KEY constraint failed";
        QTest::newRow("no such cycle") << qint64(1) << qint64(99) << 10.0 << "2024-2025"
                                       << "FOREIGN KEY constraint failed";
        QTest::newRow("no year") << qint64(1) << qint64(1) << 10.0 << ""
                                 << "no academic year set";
        // NaN compares false with everything, so a test for amounts at or below zero would let it
        // through; it has its own message.
        QTest::newRow("not a number") << qint64(1) << qint64(1) << std::numeric_limits<double>::quiet_NaN()
                                      << "2024-2025"
                                      << "the amount is not a number";
        QTest::newRow("zero") << qint64(1) << qint64(1) << 0.0 << "2024-2025" << "the amount is not above zero";
        QTest::newRow("negative") << qint64(1) << qint64(1) << -500.0 << "2024-2025"
                                  << "the amount is not above zero";
    }

    void failedInsertIsNotClaimed()
    {
        QFETCH(qint64, student);
        QFETCH(qint64, cycle);
        QFETCH(double, money);
        QFETCH(QString, year);
        QFETCH(QString, error);
        // Has to be registered before the call that logs. Qt Test also fails the test if the
        // message never appears, so this checks the logged reason as well as silencing it.
        QTest::ignoreMessage(QtDebugMsg, qUtf8Printable(QStringLiteral("❌ Error inserting payment record: ") + error));
        QVERIFY(!DatabaseManager::instance().insertPay(student, cycle, money, kDinar, kCash, year));
        // The refusal must leave no row behind.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM pay"), 0);
    }

    void databaseErrorsGiveNeutralAnswers()
    {
        DatabaseManager &db = DatabaseManager::instance();
        db.insertPay(1, 1, 10, kDinar, kCash, AppSettings::current().theYear);
        // Removing the table makes each statement on it fail, whichever arguments are passed.
        test::exec("DROP TABLE pay");
        // The pattern is tied to the start only, so the database error may be followed by more
        // text.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error fetching payments: no such table: pay"));
        QVERIFY(db.getAllPayments().isEmpty());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error fetching payment details: no such table: pay"));
        QVERIFY(!db.getPaymentDetails(1));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error deleting pay record: no such table: pay"));
        QVERIFY(!db.deletePayById(1));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^❌ Error inserting payment record: no such table: pay"));
        // The arguments are the ones that worked before the drop, so it is the missing table that
        // fails the insert and not a check of the amount or the year.
        QVERIFY(!db.insertPay(1, 1, 10, kDinar, kCash, AppSettings::current().theYear));
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
};

QTEST_GUILESS_MAIN(TestPayments)
#include "tst_payments.moc"

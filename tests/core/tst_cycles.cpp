/*
 * Checks the money side of cycles through DatabaseManager: the per-cycle financial report, the
 * payment state of the subscribers of a cycle, the list of subscriptions, and the writes that add,
 * change or delete them. Before each test, init() fills a database with a small fixed set of
 * teachers, students, cycles, subscriptions and payments, and the expected figures in the tests
 * are worked out by hand from those rows. The data-driven tests read one expected row per case,
 * while the rest change the fixture first and then read it back through the same queries. Ids are
 * never written in the base fixture but follow from insert order, so reordering or adding rows
 * there shifts the expectations throughout.
 */
#include "MoneyOracle.h"
#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

using namespace calvetra;

namespace {

// Keeps the order of the rows, so comparing the result with a literal list checks sorting and
// duplicates as well as membership.
QList<qint64> ids(const Rows &rows, const char *key)
{
    QList<qint64> result;
    for (const Row &row : rows)
        result << row.value(QString::fromLatin1(key)).toLongLong();
    return result;
}

// Returns a copy of the first match, or an empty Row when none matches. Values read from an empty
// Row convert to 0 or an empty string, so a caller expecting zeros must also check something that
// a missing row would fail, such as the key set, the status or the list of ids.
Row rowWith(const Rows &rows, const char *key, qint64 id)
{
    for (const Row &row : rows)
        if (row.value(QString::fromLatin1(key)).toLongLong() == id)
            return row;
    return {};
}

// Gives the column names as a set, so two rows can be compared for having the same columns
// whatever their order.
QSet<QString> keysOf(const Row &row)
{
    return QSet<QString>(row.keyBegin(), row.keyEnd());
}

// Each row of the report of every cycle equals the row of its teacher's report, down to whether a
// figure is whole or real.
void agreesWithEachTeacher(const Rows &all)
{
    // These are the two teachers init() inserts, and between them they own all five cycles: 1, 4
    // and 5 belong to teacher 1, 2 and 3 to teacher 2. A teacher added to the fixture has to be
    // added here too.
    for (const char *teacher : {"1", "2"}) {
        for (const Row &expected : DatabaseManager::instance().fetchCycleFinancialReport(QString(), teacher)) {
            const Row row = rowWith(all, "cycle_id", expected.value("cycle_id").toLongLong());
            // Comes before the values because value() on an absent key gives an invalid QVariant.
            // Comparing the sets first makes a missing row or an extra column fail here.
            QCOMPARE(keysOf(row), keysOf(expected));
            for (auto it = expected.begin(); it != expected.end(); ++it)
                QVERIFY2(oracle::sameValue(row.value(it.key()), it.value()), qPrintable(it.key()));
        }
    }
}

} // namespace

// Each private slot is a test, and a slot named with _data supplies the rows for the slot of the
// same name without it. Qt Test runs init() and cleanup() around each data row too, so a test may
// drop tables or leave stray rows without disturbing the next one.
class TestCycles : public QObject
{
    Q_OBJECT

private slots:

    // The order matters: the documents object exists before the database is first asked for, and
    // parents are inserted before the rows that refer to them, since foreign keys are enforced.
    // Later statements name teachers, subjects, students and cycles by the ids 1, 2, 3 and so on
    // that these inserts produce.
    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        DatabaseManager::instance().database();
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي'), ('هدى')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء'), ('رياضيات')");
        // 1 علي and 2 زينب pay as anyone, 3 نور is free, 4 حسن is subscribed twice to cycle 4.
        test::exec("INSERT INTO student (fullname, class, study, gender, isFree) VALUES "
                   "('علي', 2, 'صباحي', 'ذكر', 0), ('زينب', 2, 'صباحي', 'أنثى', 0), "
                   "('نور', 2, 'صباحي', 'أنثى', 1), ('حسن', 2, 'صباحي', 'ذكر', 0)");
        // Percentage is the institute's share, so cycle 1 splits 30 to 70. The optional columns
        // come in three forms on purpose: filled in (cycle 1), empty or the text 'null' (cycle 2),
        // and SQL NULL (cycles 3 to 5). reportRow() relies on the difference.
        test::exec("INSERT INTO cycles (title, cost, currency, percentage, teacher, subject, date, startDate, endDate, "
                   "day, time_start, time_end, duration) VALUES "
                   "('مراجعة', 50000, 'د.ع', 30, 1, 1, '2024-01-01 10:00:00', '2024-03-01 00:00:00.000', "
                   "'2024-03-31 00:00:00.000', 'الأحد, الثلاثاء', '8:00 AM', '9:00 AM', '30 يوم'), "
                   "('', 1000, '$', 20, 2, 2, '2024-02-01 10:00:00', 'null', 'null', '', '08:00 AM', '05:00 PM', ''), "
                   "(NULL, 40000, 'د.ع', 25, 2, 1, '2024-03-01 10:00:00', NULL, NULL, NULL, NULL, NULL, NULL), "
                   "(NULL, 60000, 'د.ع', 50, 1, 2, '2024-04-01 10:00:00', NULL, NULL, NULL, NULL, NULL, NULL), "
                   "(NULL, 0, 'د.ع', 30, 1, 2, '2024-05-01 10:00:00', NULL, NULL, NULL, NULL, NULL, NULL)");
        // Subscription ids run from 1 to 7 in this order. Ids 4 and 5 are the same pair, student 4
        // with cycle 4, and id 7 is for cycle 5, which costs nothing.
        test::exec("INSERT INTO subscribe (student, cycles, date) VALUES "
                   "(1, 1, '2024-01-02 10:00:00'), (2, 1, '2024-01-03 10:00:00'), (3, 3, '2024-03-02 10:00:00'), "
                   "(4, 4, '2024-04-02 10:00:00'), (4, 4, '2024-04-03 10:00:00'), (1, 4, '2024-04-04 10:00:00'), "
                   "(2, 5, '2024-05-02 10:00:00')");
        // علي's payment for cycle 2 has no subscription behind it: money taken in, owed by no one.
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year, date) VALUES "
                   "(1, 1, 20000, 'د.ع', 'نقدي', '2024', '2024-01-05 10:00:00'), "
                   "(1, 1, 10000, 'د.ع', 'نقدي', '2024', '2024-01-20 09:00:00'), "
                   "(1, 2, 500, '$', 'نقدي', '2024', '2024-02-05 10:00:00'), "
                   "(4, 4, 15000, 'د.ع', 'نقدي', '2024', '2024-04-05 10:00:00'), "
                   "(4, 4, 5000, 'د.ع', 'نقدي', '2024', '2024-04-06 10:00:00'), "
                   "(1, 4, 70000, 'د.ع', 'نقدي', '2024', '2024-04-07 10:00:00')");
    }

    // Releases the documents before the next init() builds new ones. Without this, the assignment
    // in init() would construct the new object first and destroy the old one only afterwards, so
    // the two would overlap.
    void cleanup() { m_docs.reset(); }

    // The money and counts lists are positional: report() reads them by index, so their order must
    // stay in step with the two comments below and with the checks there.
    void report_data()
    {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("teacher");
        QTest::addColumn<QList<qint64>>("cycles");
        QTest::addColumn<qint64>("cycle");
        // total_paid, institute_revenue, teacher_revenue, total_revenue, remaining_or_required_revenue,
        // unsubscribed_paid
        QTest::addColumn<QList<double>>("money");
        // enrolled, paying, non-paying, exempt
        QTest::addColumn<QList<qint64>>("counts");

        // Newest cycle first. Cycle 2 belongs in the unfiltered list although nobody subscribed to
        // it.
        const QList<qint64> all{5, 4, 3, 2, 1};
        // Payments of 20000 and 10000 make 30000, of which 30 percent is 9000 and the rest 21000.
        // Two subscribers at 50000 should bring 100000, so 70000 is still open. Only student 1 has
        // paid, giving one paying and one non-paying.
        QTest::newRow("two students, one paid") << "" << "" << all << qint64(1)
                                                << QList<double>{30000, 9000, 21000, 100000, 70000, 0}
                                                << QList<qint64>{2, 1, 1, 0};
        // The 500 is split 100 to 400 like any income, but it does not settle a debt: with no
        // subscriber the expected revenue is 0 and the remainder stays 0 instead of turning into
        // -500. The payer is not counted as enrolled or paying.
        QTest::newRow("a payment without a subscription")
            << "" << "" << all << qint64(2) << QList<double>{500, 100, 400, 0, 0, 500} << QList<qint64>{0, 0, 0, 0};
        // Student 3 is enrolled and exempt, but is counted neither as paying nor as non-paying,
        // and the cost of 40000 is not added to the expected revenue.
        QTest::newRow("free student owes nothing")
            << "" << "" << all << qint64(3) << QList<double>{0, 0, 0, 0, 0, 0} << QList<qint64>{1, 0, 0, 1};
        // Payments are 15000 + 5000 + 70000 = 90000. Three subscription rows hold two different
        // students, so the expected revenue is 2 x 60000 = 120000 and not 180000, which leaves
        // 30000.
        QTest::newRow("subscribed twice counts once") << "" << "" << all << qint64(4)
                                                      << QList<double>{90000, 45000, 45000, 120000, 30000, 0}
                                                      << QList<qint64>{2, 2, 0, 0};
        // The student filter goes by subscription: student 1 also paid for cycle 2, yet that cycle
        // is absent from the list. The figures shrink to this student's share, so cycle 1 expects
        // 50000 and not 100000.
        QTest::newRow("one student") << "1" << "" << QList<qint64>{4, 1} << qint64(1)
                                     << QList<double>{30000, 9000, 21000, 50000, 20000, 0}
                                     << QList<qint64>{1, 1, 0, 0};
        // The 30000 paid by student 1 for the same cycle must not leak into this student's
        // figures.
        QTest::newRow("one student, unpaid") << "2" << "" << QList<qint64>{5, 1} << qint64(1)
                                             << QList<double>{0, 0, 0, 50000, 50000, 0} << QList<qint64>{1, 0, 1, 0};
        // Both payments count once each and the cost is charged once: 60000 - 20000 = 40000.
        QTest::newRow("one student subscribed twice") << "4" << "" << QList<qint64>{4} << qint64(4)
                                                      << QList<double>{20000, 10000, 10000, 60000, 40000, 0}
                                                      << QList<qint64>{1, 1, 0, 0};
        // With only the teacher filter, a cycle without subscribers is still listed.
        QTest::newRow("one teacher") << "" << "2" << QList<qint64>{3, 2} << qint64(2)
                                     << QList<double>{500, 100, 400, 0, 0, 500} << QList<qint64>{0, 0, 0, 0};
        // Both filters apply together. Paying 70000 for a cycle of 60000 gives a remainder of
        // -10000, so overpayment shows as a negative figure and is not cut off at 0.
        QTest::newRow("teacher and student") << "1" << "1" << QList<qint64>{4, 1} << qint64(4)
                                             << QList<double>{70000, 35000, 35000, 60000, -10000, 0}
                                             << QList<qint64>{1, 1, 0, 0};
        // Student 3 is subscribed only to a cycle of teacher 2, so nothing matches. The cycle id 0
        // and the empty lists are never read, because report() stops once the list of ids has
        // matched.
        QTest::newRow("student of another teacher")
            << "3" << "1" << QList<qint64>{} << qint64(0) << QList<double>{} << QList<qint64>{};
    }

    void report()
    {
        QFETCH(QString, student);
        QFETCH(QString, teacher);
        QFETCH(QList<qint64>, cycles);
        QFETCH(qint64, cycle);
        QFETCH(QList<double>, money);
        QFETCH(QList<qint64>, counts);

        const Rows rows = DatabaseManager::instance().fetchCycleFinancialReport(student, teacher);
        QCOMPARE(ids(rows, "cycle_id"), cycles);
        // Must come before the indexing below, since money and counts are empty in a case that
        // expects no cycles.
        if (cycles.isEmpty())
            return;
        const Row row = rowWith(rows, "cycle_id", cycle);
        QCOMPARE(row.value("total_paid").toDouble(), money[0]);
        QCOMPARE(row.value("institute_revenue").toDouble(), money[1]);
        QCOMPARE(row.value("teacher_revenue").toDouble(), money[2]);
        QCOMPARE(row.value("total_revenue").toDouble(), money[3]);
        QCOMPARE(row.value("remaining_or_required_revenue").toDouble(), money[4]);
        QCOMPARE(row.value("unsubscribed_paid").toDouble(), money[5]);
        QCOMPARE(row.value("enrolled_students").toLongLong(), counts[0]);
        QCOMPARE(row.value("paying_students").toLongLong(), counts[1]);
        QCOMPARE(row.value("non_paying_students").toLongLong(), counts[2]);
        QCOMPARE(row.value("exempt_students").toLongLong(), counts[3]);
    }

    // A free student owes nothing and is exempt everywhere; what the student did pay is paid.
    void freeStudentReadsTheSameEverywhere()
    {
        DatabaseManager &db = DatabaseManager::instance();
        // The fixture holds no payment by student 3, so this 5000 is the only one. It shows that
        // money from an exempt subscriber counts as paid but is not set against a debt: the
        // remainder must be 0, not -5000, in the report, the cycle's payment list and the
        // subscription list alike.
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year) "
                   "VALUES (3, 3, 5000, 'د.ع', 'نقدي', '2024')");
        const Row report = rowWith(db.fetchCycleFinancialReport(), "cycle_id", 3);
        QCOMPARE(report.value("total_paid").toDouble(), 5000.0);
        QCOMPARE(report.value("total_revenue").toDouble(), 0.0);
        QCOMPARE(report.value("remaining_or_required_revenue").toDouble(), 0.0);
        QCOMPARE(report.value("exempt_students").toLongLong(), 1);
        // Neither count can be negative, so a sum of 0 proves that both are 0.
        QCOMPARE(report.value("paying_students").toLongLong() + report.value("non_paying_students").toLongLong(), 0);

        const Row state = rowWith(db.getCyclePayments(3), "stud_id", 3);
        QCOMPARE(state.value("amount_paid").toDouble(), 5000.0);
        QCOMPARE(state.value("amount_remaining").toDouble(), 0.0);
        QCOMPARE(state.value("payment_status").toString(), QStringLiteral("معفي"));

        const Row subscription = rowWith(db.getAllSubscribes(), "subscribe_id", 3);
        QCOMPARE(subscription.value("amount_paid").toDouble(), 5000.0);
        QCOMPARE(subscription.value("amount_remaining").toDouble(), 0.0);
        QCOMPARE(subscription.value("payment_status").toString(), QStringLiteral("معفي"));
    }

    void reportRow()
    {
        const Rows rows = DatabaseManager::instance().fetchCycleFinancialReport();
        const Row row = rowWith(rows, "cycle_id", 1);
        // An exact set: a column added to, renamed in or dropped from the report fails here and
        // has to be changed in this list as well.
        QCOMPARE(keysOf(row), QSet<QString>({"cycle_id",
                                             "title",
                                             "duration",
                                             "startDate",
                                             "endDate",
                                             "cost",
                                             "day",
                                             "time_start",
                                             "time_end",
                                             "currency",
                                             "institute_percentage",
                                             "teacher_percentage",
                                             "total_paid",
                                             "institute_revenue",
                                             "teacher_revenue",
                                             "total_revenue",
                                             "remaining_or_required_revenue",
                                             "teacher_name",
                                             "subject_title",
                                             "cycle_date",
                                             "enrolled_students",
                                             "paying_students",
                                             "non_paying_students",
                                             "exempt_students",
                                             "unsubscribed_paid",
                                             "sub_id",
                                             "teach_id"}));
        QCOMPARE(row.value("title").toString(), QStringLiteral("مراجعة"));
        QCOMPARE(row.value("duration").toString(), QStringLiteral("30 يوم"));
        QCOMPARE(row.value("startDate").toString(), QStringLiteral("2024-03-01 00:00:00.000"));
        QCOMPARE(row.value("endDate").toString(), QStringLiteral("2024-03-31 00:00:00.000"));
        QCOMPARE(row.value("cost").toDouble(), 50000.0);
        QCOMPARE(row.value("day").toString(), QStringLiteral("الأحد, الثلاثاء"));
        // The time comes back as it was stored, without a leading zero, while cycle 2 holds '08:00
        // AM'. The report does not bring the two forms into line.
        QCOMPARE(row.value("time_start").toString(), QStringLiteral("8:00 AM"));
        QCOMPARE(row.value("time_end").toString(), QStringLiteral("9:00 AM"));
        QCOMPARE(row.value("currency").toString(), QStringLiteral("د.ع"));
        QCOMPARE(row.value("institute_percentage").toLongLong(), 30);
        // Not stored anywhere in the fixture: it is what remains of 100 after the institute's 30.
        QCOMPARE(row.value("teacher_percentage").toLongLong(), 70);
        QCOMPARE(row.value("teacher_name").toString(), QStringLiteral("سامي"));
        QCOMPARE(row.value("subject_title").toString(), QStringLiteral("فيزياء"));
        QCOMPARE(row.value("cycle_date").toString(), QStringLiteral("2024-01-01 10:00:00"));
        QCOMPARE(row.value("sub_id").toLongLong(), 1);
        QCOMPARE(row.value("teach_id").toLongLong(), 1);

        // SQL NULL must come through as a null value, whereas the text 'null' stored for cycle 2
        // stays ordinary text. Code reading these dates has to expect both.
        const Row bare = rowWith(rows, "cycle_id", 3);
        QVERIFY(bare.value("title").isNull());
        QVERIFY(bare.value("day").isNull());
        QCOMPARE(rowWith(rows, "cycle_id", 2).value("startDate").toString(), QStringLiteral("null"));
    }

    // The report of every cycle is worked out beside SQL; each teacher's report is still one
    // statement. Row for row they agree, down to whether a figure is whole or real, also on rows the
    // program never writes (left behind in files kept before foreign keys were on, or typed in by hand).
    void allCyclesAgreeWithEachTeacher_data()
    {
        QTest::addColumn<QStringList>("extra");
        // The untouched fixture, as a baseline for the cases that add rows to it.
        QTest::newRow("as entered") << QStringList();
        QTest::newRow("strays") << QStringList{
            // A payment for a deleted cycle; a deleted student subscribed and paying.
            "INSERT INTO pay (student, cycles, money, currency, payment_method, year) VALUES "
            "(1, 99, 100, 'د.ع', 'نقدي', '2024'), (77, 1, 1000, 'د.ع', 'نقدي', '2024')",
            "INSERT INTO subscribe (student, cycles) VALUES (77, 1), (1, 99)",
            // Ids that are no whole number: taken in for the cycle, owed by no one.
            "INSERT INTO pay (student, cycles, money, currency, payment_method, year) VALUES "
            "('x', 1, 700, 'د.ع', 'نقدي', '2024'), (1.5, 1, 0.25, 'د.ع', 'نقدي', '2024'), "
            "(1, 'y', 5, 'د.ع', 'نقدي', '2024'), (1, 2.5, 5, 'د.ع', 'نقدي', '2024')",
            "INSERT INTO subscribe (student, cycles) VALUES ('x', 1), (1, 'y')",
            // Fractions summed per student, then per cycle; one subscriber paid nothing yet.
            "INSERT INTO subscribe (student, cycles) VALUES (2, 2), (3, 2)",
            "INSERT INTO pay (student, cycles, money, currency, payment_method, year) VALUES "
            "(2, 2, 0.1, '$', 'نقدي', '2024'), (2, 2, 0.2, '$', 'نقدي', '2024'), "
            "(1, 2, 0.7, '$', 'نقدي', '2024')"};
        // Student 2 already holds subscription 7 for cycle 5, so (2, 5) makes a second duplicate
        // pair. Student 3 pays 40 for cycle 5 without being subscribed, and the 0.5 makes the sum
        // for cycle 4 real while cycle 5 stays whole.
        QTest::newRow("cycles on both sides of the middle")
            << QStringList{"INSERT INTO subscribe (student, cycles) VALUES (1, 5), (2, 4), (2, 5)",
                           "INSERT INTO pay (student, cycles, money, currency, payment_method, year) VALUES "
                           "(1, 5, 250, 'د.ع', 'نقدي', '2024'), (2, 4, 0.5, 'د.ع', 'نقدي', '2024'), "
                           "(3, 5, 40, 'د.ع', 'نقدي', '2024')"};
        // 9000000000 does not fit in 32 bits and -5 is below zero, so ids can be neither narrowed
        // nor assumed to start at 1. Student -5 is also free and has paid, next to student 3, who
        // is free and has not.
        QTest::newRow("far apart student ids")
            << QStringList{"INSERT INTO student (stud_id, fullname, class, study, gender, isFree) VALUES "
                           "(9000000000, 'بعيد', 2, 'صباحي', 'ذكر', 0), (-5, 'سالب', 2, 'صباحي', 'ذكر', 1)",
                           "INSERT INTO subscribe (student, cycles) VALUES (9000000000, 1), (-5, 1), (3, 1)",
                           "INSERT INTO pay (student, cycles, money, currency, payment_method, year) VALUES "
                           "(9000000000, 1, 400, 'د.ع', 'نقدي', '2024'), (-5, 1, 300, 'د.ع', 'نقدي', '2024')"};
    }

    void allCyclesAgreeWithEachTeacher()
    {
        QFETCH(QStringList, extra);
        // Lets the orphaned rows in. Turning the setting back on does not make SQLite check rows
        // already stored, so they are still there when the reports are read.
        test::exec("PRAGMA foreign_keys = OFF");
        for (const QString &sql : extra)
            test::exec(sql);
        test::exec("PRAGMA foreign_keys = ON");

        const Rows all = DatabaseManager::instance().fetchCycleFinancialReport();
        // The stray ids 99, 'y' and 2.5 appear only in payments and subscriptions, and must not
        // produce report rows of their own: only what is in the cycles table is listed.
        QCOMPARE(ids(all, "cycle_id"), QList<qint64>({5, 4, 3, 2, 1}));
        agreesWithEachTeacher(all);
    }

    void reportFailureIsAnEmptyList()
    {
        // Makes the query itself fail. The error must stay inside the report function, which logs
        // it and returns an empty list, so a caller cannot tell failure from no cycles by the
        // result alone.
        test::exec("DROP TABLE pay");
        // Has to be registered before the call, and the text must match exactly. Qt Test also
        // fails the test if the message never arrives.
        QTest::ignoreMessage(QtDebugMsg, "Error fetching cycle financial report: no such table: main.pay");
        QVERIFY(DatabaseManager::instance().fetchCycleFinancialReport().isEmpty());
    }

    void cyclePayments_data()
    {
        QTest::addColumn<qint64>("cycle");
        QTest::addColumn<qint64>("student");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("last");

        // The two payments add up to 30000, 50000 - 30000 leaves 20000, and the date is that of
        // the later one. The status here is the same word for any payer, whether partly paid or
        // overpaid; the list of subscriptions draws a finer line.
        QTest::newRow("paid") << qint64(1) << qint64(1) << qint64(2) << 30000.0 << 20000.0 << "دافع"
                              << "2024-01-20 09:00:00";
        // QString() is a null string and stands for no payment date at all; an empty literal would
        // not be null and would fail the isNull() check.
        QTest::newRow("unpaid") << qint64(1) << qint64(2) << qint64(0) << 0.0 << 50000.0 << "غير دافع" << QString();
        QTest::newRow("free") << qint64(3) << qint64(3) << qint64(0) << 0.0 << 0.0 << "معفي" << QString();
        QTest::newRow("over-paid") << qint64(4) << qint64(1) << qint64(1) << 70000.0 << -10000.0 << "دافع"
                                   << "2024-04-07 10:00:00";
        // Two payments and 20000, not four and 40000: joining the payments to both subscription
        // rows would double them.
        QTest::newRow("subscribed twice") << qint64(4) << qint64(4) << qint64(2) << 20000.0 << 40000.0 << "دافع"
                                          << "2024-04-06 10:00:00";
    }

    void cyclePayments()
    {
        QFETCH(qint64, cycle);
        QFETCH(qint64, student);
        QFETCH(qint64, count);
        QFETCH(double, paid);
        QFETCH(double, remaining);
        QFETCH(QString, status);
        QFETCH(QString, last);

        const Rows rows = DatabaseManager::instance().getCyclePayments(cycle);
        const Row row = rowWith(rows, "stud_id", student);
        QCOMPARE(keysOf(row), QSet<QString>({"stud_id", "student_name", "payments_count", "amount_paid",
                                             "amount_remaining", "currency", "payment_status", "last_payment_date"}));
        QCOMPARE(row.value("payments_count").toLongLong(), count);
        QCOMPARE(row.value("amount_paid").toDouble(), paid);
        QCOMPARE(row.value("amount_remaining").toDouble(), remaining);
        QCOMPARE(row.value("payment_status").toString(), status);
        // QString treats null and empty as equal, so the comparison below would not notice an
        // empty text in place of a null date. This line does.
        QCOMPARE(row.value("last_payment_date").isNull(), last.isNull());
        QCOMPARE(row.value("last_payment_date").toString(), last);
        // Holds because the cases use only cycles 1, 3 and 4. A case for cycle 2, which is priced
        // in '$', would need the currency as a column.
        QCOMPARE(row.value("currency").toString(), QStringLiteral("د.ع"));
    }

    void cyclePaymentsListsEachSubscriberOnce()
    {
        DatabaseManager &db = DatabaseManager::instance();
        // Student 4 subscribed to this cycle before student 1, so {1, 4} also shows that the order
        // goes by student and not by subscription. The at(1) below depends on that order and on
        // there being two rows.
        QCOMPARE(ids(db.getCyclePayments(4), "stud_id"), QList<qint64>({1, 4}));
        QCOMPARE(db.getCyclePayments(4).at(1).value("student_name").toString(), QStringLiteral("حسن"));
        QCOMPARE(ids(db.getCyclePayments(1), "stud_id"), QList<qint64>({1, 2}));
        QVERIFY(db.getCyclePayments(2).isEmpty()); // a payment alone is no subscription
        // An unknown cycle gives an empty list, not an error.
        QVERIFY(db.getCyclePayments(404).isEmpty());
    }

    void subscriptions_data()
    {
        QTest::addColumn<qint64>("subscription");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("last");

        // Unlike getCyclePayments(), this list tells partly paid (30000 of 50000) from fully paid.
        QTest::newRow("partly paid") << qint64(1) << 30000.0 << 20000.0 << "دافع جزئياً"
                                     << "2024-01-20 09:00:00";
        QTest::newRow("unpaid") << qint64(2) << 0.0 << 50000.0 << "غير دافع" << QString();
        QTest::newRow("free") << qint64(3) << 0.0 << 0.0 << "معفي" << QString();
        // Both rows of the duplicate pair show the pair's whole 20000 and 40000. Adding these
        // columns up over the list would therefore count the money twice.
        QTest::newRow("twice, first") << qint64(4) << 20000.0 << 40000.0 << "دافع جزئياً"
                                      << "2024-04-06 10:00:00";
        QTest::newRow("twice, second") << qint64(5) << 20000.0 << 40000.0 << "دافع جزئياً"
                                       << "2024-04-06 10:00:00";
        // A remainder below zero counts as fully paid, as 0 does.
        QTest::newRow("over-paid") << qint64(6) << 70000.0 << -10000.0 << "مكتمل الدفع"
                                   << "2024-04-07 10:00:00";
        // Student 2 is not exempt; the cycle costs 0. Nothing was paid but nothing is owed, so the
        // status is fully paid: having no remainder takes precedence over having no payments.
        QTest::newRow("free of charge") << qint64(7) << 0.0 << 0.0 << "مكتمل الدفع" << QString();
    }

    void subscriptions()
    {
        QFETCH(qint64, subscription);
        QFETCH(double, paid);
        QFETCH(double, remaining);
        QFETCH(QString, status);
        QFETCH(QString, last);

        const Row row = rowWith(DatabaseManager::instance().getAllSubscribes(), "subscribe_id", subscription);
        QCOMPARE(row.value("amount_paid").toDouble(), paid);
        QCOMPARE(row.value("amount_remaining").toDouble(), remaining);
        QCOMPARE(row.value("payment_status").toString(), status);
        QCOMPARE(row.value("last_payment_date").isNull(), last.isNull());
        QCOMPARE(row.value("last_payment_date").toString(), last);
    }

    void subscriptionRows()
    {
        DatabaseManager &db = DatabaseManager::instance();
        const Rows all = db.getAllSubscribes();
        QCOMPARE(ids(all, "subscribe_id"), QList<qint64>({7, 6, 5, 4, 3, 2, 1})); // newest first
        // Reading three rows at a time must give the same seven rows in the same order as one
        // read, with none skipped or repeated at a page border. Mind the arguments: the callback
        // receives offset then limit, while getAllSubscribes() takes limit then offset.
        QCOMPARE(test::readInPages(3, [&](int offset, int limit) { return db.getAllSubscribes({}, limit, offset); }),
                 all);
        const Row row = rowWith(all, "subscribe_id", 1);
        QCOMPARE(keysOf(row),
                 QSet<QString>({"subscribe_id", "student", "teacher", "subscribe_date", "course_title", "course_cost",
                                "currency", "amount_paid", "amount_remaining", "payment_status", "last_payment_date"}));
        QCOMPARE(row.value("student").toString(), QStringLiteral("علي"));
        QCOMPARE(row.value("teacher").toString(), QStringLiteral("سامي"));
        QCOMPARE(row.value("subscribe_date").toString(), QStringLiteral("2024-01-02 10:00:00"));
        QCOMPARE(row.value("course_title").toString(), QStringLiteral("مراجعة"));
        QCOMPARE(row.value("course_cost").toDouble(), 50000.0);
        QCOMPARE(row.value("currency").toString(), QStringLiteral("د.ع"));

        // The first argument narrows the list to one student, and the newest-first order still
        // holds.
        QCOMPARE(ids(db.getAllSubscribes("1"), "subscribe_id"), QList<qint64>({6, 1}));
        QCOMPARE(ids(db.getAllSubscribes("4"), "subscribe_id"), QList<qint64>({5, 4}));
        QVERIFY(db.getAllSubscribes("404").isEmpty());
    }

    void subscribeAndCancel()
    {
        DatabaseManager &db = DatabaseManager::instance();
        // A second subscription of the same pair is refused and nothing is written.
        QVERIFY(db.isSubscribed("1", "1"));
        // 0 means refused; a successful call returns the new subscription's id.
        QCOMPARE(db.addSubscribe("1", "1"), 0);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM subscribe WHERE student = 1 AND cycles = 1"), 1);
        QVERIFY(!db.isSubscribed("3", "1"));
        // The fixture ends at id 7, so 8 also shows that the refused call above used up no row.
        QCOMPARE(db.addSubscribe("3", "1"), 8);
        QVERIFY(db.isSubscribed("3", "1"));
        // A pair stored twice before stays as it is (and counts once, see the report).
        QCOMPARE(db.addSubscribe("4", "4"), 0);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM subscribe WHERE student = 4 AND cycles = 4"), 2);
        // A student who does not exist raises an exception and is not reported as 0, so callers
        // have to handle both outcomes.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, db.addSubscribe("404", "1"));
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, db.addSubscribe("", "1"));

        // Cancelling keeps the payments: still money taken in for the cycle, owed by no one.
        QCOMPARE(db.deleteSubscribe(1), 1);
        QCOMPARE(db.deleteSubscribe(1), 0);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM pay WHERE student = 1 AND cycles = 1"), 2);
        // Student 1's 30000 stays in the total but moves to the unsubscribed part. Of the two
        // left, only student 2 is charged, so the remainder is the full 50000; the 30000 no longer
        // lowers it.
        const Row row = rowWith(db.fetchCycleFinancialReport(), "cycle_id", 1);
        QCOMPARE(row.value("total_paid").toDouble(), 30000.0);
        QCOMPARE(row.value("unsubscribed_paid").toDouble(), 30000.0);
        QCOMPARE(row.value("enrolled_students").toLongLong(), 2); // زينب, and نور who is free
        QCOMPARE(row.value("remaining_or_required_revenue").toDouble(), 50000.0);
    }

    void cycleWrites()
    {
        DatabaseManager &db = DatabaseManager::instance();
        QTest::ignoreMessage(QtDebugMsg, "تم إضافة الدورة بنجاح");
        // The fixture ends at cycle 5, so the new id is 6. The text "null" is stored as given, not
        // turned into SQL NULL, as the query below confirms.
        const qint64 id = db.addCycle("صيفية", "30 يوم", 75000, "د.ع", 12.5, 2, 1, "2024-06-01 00:00:00.000", "null",
                                      "الأحد, الثلاثاء", "8:00 AM", "05:00 PM");
        QCOMPARE(id, 6);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM cycles WHERE cycle_id = 6 AND title = 'صيفية' AND "
                              "duration = '30 يوم' AND cost = 75000 AND currency = 'د.ع' AND teacher = 2 AND "
                              "subject = 1 AND startDate = '2024-06-01 00:00:00.000' AND endDate = 'null' AND "
                              "day = 'الأحد, الثلاثاء' AND time_start = '8:00 AM' AND time_end = '05:00 PM'"),
                 1);
        // Integer affinity: a fractional share stays real, a whole one becomes an integer.
        QCOMPARE(test::scalar("SELECT typeof(percentage) = 'real' AND percentage = 12.5 FROM cycles WHERE "
                              "cycle_id = 6"),
                 1);

        // Returns the number of rows changed: 1 here, and 0 further down for an id that does not
        // exist.
        QCOMPARE(
            db.updateCycle(id, "شتوية", "10 يوم", 80000, "د.ع", 30, 1, 2, "null", "null", "", "9:00 AM", "10:00 AM"),
            1);
        const Row row = rowWith(db.fetchCycleFinancialReport(), "cycle_id", id);
        QCOMPARE(row.value("title").toString(), QStringLiteral("شتوية"));
        // The share was 12.5 and is now 30. It must come back as an integer and not as 30.0, since
        // the column turns a whole real into an integer when it is stored.
        QCOMPARE(row.value("institute_percentage").typeId(), QMetaType::LongLong);
        QCOMPARE(row.value("teach_id").toLongLong(), 1);
        QCOMPARE(row.value("sub_id").toLongLong(), 2);
        QCOMPARE(row.value("time_end").toString(), QStringLiteral("10:00 AM"));
        QCOMPARE(db.updateCycle(404, "", "", 1, "د.ع", 30, 1, 1, "null", "null", "", "", ""), 0);
        // Teacher 42 does not exist. updateCycle() lets the foreign key error through, while
        // addCycle() below catches the same error, logs it and returns 0.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception,
                                 db.updateCycle(id, "", "", 1, "د.ع", 30, 42, 1, "null", "null", "", "", ""));

        // A failed insert is logged and reported as 0.
        QTest::ignoreMessage(QtDebugMsg, "حدث خطأ أثناء الإضافة: FOREIGN KEY constraint failed");
        QCOMPARE(db.addCycle("", "", 1000, "د.ع", 30, 42, 1, "null", "null", "", "", ""), 0);
        // Five from the fixture and the one added above: the failed insert left nothing behind.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM cycles"), 6);
    }

    void refusedCycleDeletes()
    {
        DatabaseManager &db = DatabaseManager::instance();
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, db.deleteCycle(3)); // a subscription
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, db.deleteCycle(2)); // a payment only
        // Both cycles survive the refused deletes; neither the subscription nor the payment is
        // removed along with its cycle.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM cycles WHERE cycle_id IN (2, 3)"), 2);

        // Once the rows that refer to them are gone, the same two deletes succeed. Each returns
        // the number of cycles removed, so the repeated call gives 0.
        test::exec("DELETE FROM subscribe WHERE cycles = 3");
        test::exec("DELETE FROM pay WHERE cycles = 2");
        QCOMPARE(db.deleteCycle(3), 1);
        QCOMPARE(db.deleteCycle(2), 1);
        QCOMPARE(db.deleteCycle(2), 0);
    }

private:
    // Owned for the length of one test: created in init() before the database is opened and
    // released in cleanup().
    std::unique_ptr<test::TestDocuments> m_docs;
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCycles)
#include "tst_cycles.moc"

/*
 * Checks the dashboard figures, the cycle report and the attendance statistics that
 * DatabaseManager draws from an SQLite file. Before each test init sets up new test documents and
 * a fixed clock, and cleanup drops both afterwards. Tests that use the shared store insert their
 * rows with literal SQL, parents before children, and refer to them by the ids 1, 2, 3 that
 * insertion order gives in an empty file. Results are then compared with sums worked out by hand,
 * with the cycle report, or with plain SQL statements run over the same rows.
 */
#include "MoneyOracle.h"
#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "generate/InstituteGenerator.h"
#include "levels/listOffline.h"
#include "store/DashboardState.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace calvetra;

namespace {

// The manager is one instance for the whole process, so all tests share it. The literal ids and
// exact counts below hold because init runs before each test and opens the database anew.
DatabaseManager &store()
{
    return DatabaseManager::instance();
}

// Reads one column of the first row of a dashboard answer, which suits kinds that answer a single
// total. No rows gives an invalid QVariant, which toInt reads as 0 and isNull reports as null, so
// callers cannot tell a missing row from a null value.
QVariant figure(const char *kind, const char *column)
{
    const Rows rows = store().getDashboardData(QString::fromLatin1(kind));
    return rows.isEmpty() ? QVariant() : rows.first().value(QString::fromLatin1(column));
}

// Returns the first row whose value under the key equals the one given, or an empty row when none
// does. Where several rows match, the order of the answer decides which one a test sees.
Row rowWhere(const Rows &rows, const QString &key, const QVariant &value)
{
    for (const Row &row : rows)
        if (row.value(key) == value)
            return row;
    return {};
}

} // namespace

// QTest runs the private slots as tests, except init, cleanup and slots ending in _data, which it
// calls around them. The two fields carry the environment from init to cleanup.
class TestDashboard : public QObject
{
    Q_OBJECT

private slots:

    // QTest calls this before each test function, and before each data row of a data-driven one.
    // The class list is process-wide state, so it is set again each time instead of relying on
    // what an earlier test left.
    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        // The clock stands at 15 January 2025, 10:00. The expected figures hang on it: "today" is
        // 2025-01-15, the month is 2025-01 and the year is 2025. Moving it means working out the
        // attendance and earnings numbers again.
        m_clock = std::make_unique<test::FixedClock>(QDateTime(QDate(2025, 1, 15), QTime(10, 0)));
        // Asks for the database once the documents and the clock are in place, so that the test's
        // first insert finds it open.
        store().database();
    }

    // QTest calls this even when the test failed, so a failed check does not leak its environment
    // into the next test. The two are released in the reverse of the order in which init made
    // them.
    void cleanup()
    {
        m_clock.reset();
        m_docs.reset();
    }

    // Without rows the kinds answer in three ways: counts read as 0, sums read as null as SQL's
    // SUM over nothing does, and the lists by teacher or by degree have no rows. A caller must
    // therefore handle a null total as well as a zero.
    void emptyFileGivesZeroesAndNoRows()
    {
        QCOMPARE(figure("student", "Student").toInt(), 0);
        QCOMPARE(figure("atte", "Attendance").toInt(), 0);
        QCOMPARE(figure("teacher", "Teachers").toInt(), 0);
        QVERIFY(figure("PayAll", "total").isNull());
        QCOMPARE(figure("freeStudent", "Student").toInt(), 0);
        QVERIFY(figure("requiredEarnings", "total_amount_required").isNull());
        QCOMPARE(figure("cycles", "total_cycles").toInt(), 0);
        QCOMPARE(figure("subscribe", "total_Subscribe").toInt(), 0);
        QVERIFY(figure("expenses", "total_Expenses").isNull());
        QVERIFY(store().getDashboardData(QStringLiteral("Earnings")).isEmpty());
        QVERIFY(store().getDashboardData(QStringLiteral("degree_status")).isEmpty());
    }

    // The refused word differs from the valid kind "student" by one letter, so kinds must match
    // exactly. QFAIL records the failure and returns without throwing, so it does not end up in
    // the catch below. The message text is checked too, which makes its wording part of the
    // contract.
    void unknownKindIsRefused()
    {
        try {
            store().getDashboardData(QStringLiteral("students"));
            QFAIL("no error");
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Invalid type: students"));
        }
    }

    // Two of the three attendance rows carry the fixed clock's day and one the day before, so the
    // answer is 2. Expenses have no such limit and add up whole: 1500.5 + 1000 = 2500.5.
    void countsAttendanceOfTodayOnly()
    {
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        test::exec("INSERT INTO student (fullname, class, study, gender, isFree) VALUES "
                   "('علي', 2, 'صباحي', 'ذكر', 1), ('زينب', 2, 'صباحي', 'أنثى', 0), ('نور', 2, 'صباحي', 'أنثى', 2)");
        test::exec("INSERT INTO courses (subject, day, date_type, classT, teacher, class) "
                   "VALUES (1, 'الأحد', 'صباحي', 'A', 1, 2)");
        test::exec("INSERT INTO attendance (date, time, year, user, course) VALUES "
                   "('2025-01-15', '08:00:00', '2025', 1, 1), ('2025-01-15', '08:01:00', '2025', 2, 1), "
                   "('2025-01-14', '08:00:00', '2025', 1, 1)");
        test::exec("INSERT INTO expenses (category, amount) VALUES ('كهرباء', 1500.5), ('ايجار', 1000)");
        QCOMPARE(figure("atte", "Attendance").toInt(), 2);
        QCOMPARE(figure("student", "Student").toInt(), 3);
        // The three students hold isFree 1, 0 and 2, and the count is 1: a free student is one
        // whose isFree is exactly 1, not any nonzero value.
        QCOMPARE(figure("freeStudent", "Student").toInt(), 1);
        QCOMPARE(figure("teacher", "Teachers").toInt(), 1);
        QCOMPARE(figure("expenses", "total_Expenses").toDouble(), 2500.5);
    }

    // The month and year are told by the date's first characters, whatever else the text holds.
    void monthAndYearGoByTheDatesBeginning()
    {
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        test::exec("INSERT INTO student (fullname, class, study, gender) VALUES ('علي', 2, 'صباحي', 'ذكر')");
        test::exec("INSERT INTO cycles (cost, currency, percentage, teacher, subject) VALUES (100, '$', 10, 1, 1)");
        // The cases sit around the prefix "2025-01": the bare prefix, the first and last moments
        // of the month, neighbouring months and years, a year alone, a month without its leading
        // zero, an extra digit, an empty text, and a multi-byte character straight after the
        // seventh character. The order matters, because a date's position decides the amount paid
        // with it.
        const QStringList dates{"2025-01",
                                "2025-01-31 23:59:59",
                                "2025-01-01 00:00:00",
                                "2025-02-01 00:00:00",
                                "2024-12-31 23:59:59",
                                "2025",
                                "2025-1-05",
                                "2025-011",
                                "",
                                "2025-01\u00e9",
                                "2026-01-01"};
        double money = 1;
        for (const QString &date : dates) {
            // The amount is filled in first and the date second, so payment number n is worth 2 to
            // the power n − 1: "2025-01" is paid 1, "2025-02-01 00:00:00" is paid 8 and
            // "2026-01-01" is paid 1024.
            test::exec(QStringLiteral("INSERT INTO pay (student, cycles, money, currency, payment_method, year, date) "
                                      "VALUES (1, 1, %1, '$', 'نقدي', '2025', '%2')")
                           .arg(money)
                           .arg(date));
            money *= 2; // every payment its own bit, so any one counted wrongly shows
        }
        // A payment with no date at all, worth 4096, a bit no other payment uses. It belongs to
        // neither the month nor the year.
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year, date) "
                   "VALUES (1, 1, 4096, '$', 'نقدي', '2025', NULL)");
        // All payments belong to one cycle and one currency, so the answer has a single row and
        // the first one holds everything.
        const Row row = store().getDashboardData(QStringLiteral("Earnings")).first();
        QCOMPARE(row.value("MonthlyEarnings").toLongLong(),
                 test::scalar("SELECT SUM(CASE WHEN substr(date, 1, 7) = '2025-01' THEN money ELSE 0 END) FROM pay"));
        // The year takes 1 + 2 + 4 + 8 + 32 + 64 + 128 + 512 = 751. "2025" and "2025-1-05" count
        // here though they miss the month, since four matching characters are enough for the year.
        QCOMPARE(row.value("YearlyEarnings").toLongLong(),
                 test::scalar("SELECT SUM(CASE WHEN substr(date, 1, 4) = '2025' THEN money ELSE 0 END) FROM pay"));
        // The hand-worked sum, 647, pins the answer independently of the SQL above. 128 is
        // "2025-011" and 512 is the date ending in é: both begin with the seven characters of the
        // month, and what follows them is not looked at.
        QCOMPARE(row.value("MonthlyEarnings").toLongLong(), 1 + 2 + 4 + 128 + 512);
    }

    // The earnings, the money owed and the degrees' sendings are counted by walking the rows in order; they answer
    // what these statements say, on a generated institute roughened with the cases they name.
    void walkedFiguresAnswerWhatTheStatementsSay()
    {
        const QString file = m_docs->filePath(QStringLiteral("generated.db"));
        InstituteSize size;
        // The size comes back through the pointer, and QVERIFY leaves the test if the name is
        // unknown, so the generator never runs on a size that was not filled in.
        QVERIFY(InstituteGenerator::sizeNamed(QStringLiteral("small"), &size));
        InstituteGenerator(size, 7).generate(file);
        // This connection is opened directly on the generated file and not through the store.
        // SQLite leaves foreign keys off unless a connection turns them on, which lets the
        // statements below insert payments and degrees whose cycle or lecture does not exist.
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
        const QString owed = oracle::owed();
        const QString degrees = oracle::degreeStatus();
        const QString earnings = oracle::earnings();
        // The statements pile up: each runs on what the earlier ones left. "SELECT 1" changes
        // nothing, so the first round compares the data as generated. The subject with the empty
        // title has to come before the update that assigns the highest subject id to cycles, and
        // the deletion of all payments stays last because the other payment cases need rows to
        // work on.
        const char *const roughen[] = {
            "SELECT 1",
            "INSERT INTO subscribe (student, cycles) SELECT student, cycles FROM subscribe LIMIT 20",
            "UPDATE student SET isFree = 1 WHERE stud_id % 7 = 0",
            "INSERT INTO pay (student, cycles, money, currency, payment_method, year) "
            "SELECT stud_id, 1, 12345.5, '$', 'نقدي', '2025' FROM student WHERE stud_id % 9 = 0",
            "UPDATE pay SET money = money * 40 WHERE pay_id % 11 = 0",
            "UPDATE pay SET money = money + 0.25 WHERE pay_id % 3 = 0",
            "INSERT INTO cycles (cost, currency, percentage, teacher, subject) VALUES (777, '$', 10, 1, 1)",
            "UPDATE pay SET date = '2025-01-0' || (pay_id % 9) WHERE pay_id % 4 = 0",
            "UPDATE pay SET currency = '$' WHERE pay_id % 13 = 0",
            "INSERT INTO subjects (sub_title) VALUES ('')",
            "UPDATE cycles SET percentage = 12.5, subject = (SELECT MAX(sub_id) FROM subjects) WHERE cycle_id % 6 = 0",
            "INSERT INTO pay (student, cycles, money, currency, payment_method, year) VALUES (1, 99999, 5, '$', 'x', "
            "'')",
            "INSERT INTO degree_send (student, degree, toNumber) SELECT student, degree, 'x' FROM degree_send",
            "UPDATE student SET class = 2 WHERE stud_id % 5 = 0",
            "INSERT INTO degree (title, course, state) VALUES ('فارغة', 1, 0), ('بلا محاضرة', 9999, 1)",
            "UPDATE pay SET cycles = 'x' || cycles WHERE pay_id % 19 = 0",
            "UPDATE pay SET cycles = cycles + 0.5 WHERE pay_id % 23 = 0",
            "DELETE FROM pay",
        };
        const QString paidTotal = oracle::paidTotal();
        // After each statement the walked figures are compared twice, once over this connection
        // and once through computeDashboard. A failure names the statement after which the two
        // answers parted.
        for (const char *sql : roughen) {
            db.exec(sql);
            for (const auto &[kind, statement] :
                 {std::pair{QStringLiteral("requiredEarnings"), owed}, std::pair{QStringLiteral("Earnings"), earnings},
                  std::pair{QStringLiteral("degree_status"), degrees}}) {
                // The same date goes to both sides explicitly, so the month and year are cut alike
                // without reading the clock. An empty text from the oracle means the answers
                // agree; otherwise it goes into the failure message.
                const QString why =
                    oracle::difference(dashboardRows(db, kind, QDate(2025, 1, 15)), oracle::rowsOf(db, statement, QDate(2025, 1, 15)));
                QVERIFY2(why.isEmpty(), qPrintable(kind + QStringLiteral(" after ") + QString::fromUtf8(sql) +
                                                   QStringLiteral(": ") + why));
            }
            // The home screen walks the money in two halves of the cycles on two connections.
            const QStringList money{QStringLiteral("PayAll"), QStringLiteral("Earnings"),
                                    QStringLiteral("requiredEarnings")};
            // computeDashboard receives the path, not this connection. Each exec above commits by
            // itself, so the change is already in the file when it is read there. Opening a
            // transaction around the loop would hide the changes from it.
            const DashboardAnswer halves = computeDashboard(file, money, QDate(2025, 1, 15));
            QVERIFY2(halves.error.isEmpty(), qPrintable(halves.error));
            // PayAll is compared in this loop and not in the one above. The indices follow the
            // order of the money list, so each kind must stay paired with its own statement.
            for (const auto &[kind, statement] :
                 {std::pair{money[0], paidTotal}, std::pair{money[1], earnings}, std::pair{money[2], owed}}) {
                const QString why = oracle::difference(halves.rows.value(kind), oracle::rowsOf(db, statement, QDate(2025, 1, 15)));
                QVERIFY2(why.isEmpty(), qPrintable(kind + QStringLiteral(" in halves after ") +
                                                   QString::fromUtf8(sql) + QStringLiteral(": ") + why));
            }
        }
    }

    // Teacher 1 is paid in dinars and in dollars and teacher 2 in dinars, which makes three rows.
    // All payments say 2025 in their year column, yet the two dated December 2024 stay out of the
    // yearly figure: the period is taken from the date, not from that column.
    void earningsSplitByCurrencyAndPeriod()
    {
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي'), ('هدى')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء'), ('رياضيات')");
        test::exec("INSERT INTO student (fullname, class, study, gender) VALUES ('علي', 2, 'صباحي', 'ذكر')");
        // Cycle 1 and 2: سامي in two currencies; cycle 3: هدى.
        test::exec("INSERT INTO cycles (cost, currency, percentage, teacher, subject) VALUES "
                   "(50000, 'د.ع', 30, 1, 1), (100, '$', 30, 1, 1), (1000, 'د.ع', 10, 2, 2)");
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year, date) VALUES "
                   "(1, 1, 20000, 'د.ع', 'نقدي', '2025', '2025-01-03 10:00:00'), "
                   "(1, 1, 10000, 'د.ع', 'نقدي', '2025', '2024-12-20 10:00:00'), "
                   "(1, 2, 40, '$', 'نقدي', '2025', '2025-01-04 10:00:00'), "
                   "(1, 3, 500, 'د.ع', 'نقدي', '2025', '2024-12-01 10:00:00')");
        const Rows rows = store().getDashboardData(QStringLiteral("Earnings"));
        QCOMPARE(rows.size(), 3);

        // Two of the rows are in dinars, so this lookup takes whichever comes first. The checks
        // below rely on teacher 1's row standing before teacher 2's.
        const Row dinar = rowWhere(rows, QStringLiteral("currency"), QStringLiteral("د.ع"));
        QCOMPARE(dinar.value(QStringLiteral("teacher_name")).toString(), QStringLiteral("سامي"));
        QCOMPARE(dinar.value(QStringLiteral("subject_title")).toString(), QStringLiteral("فيزياء"));
        QCOMPARE(dinar.value(QStringLiteral("percentage")).toInt(), 30);
        QCOMPARE(dinar.value(QStringLiteral("TotalEarnings")).toDouble(), 30000.0);
        QCOMPARE(dinar.value(QStringLiteral("MonthlyEarnings")).toDouble(), 20000.0);
        // Last December is in neither this month nor this year.
        QCOMPARE(dinar.value(QStringLiteral("YearlyEarnings")).toDouble(), 20000.0);
        // The cycle's 30 percent is the institute's part: 30000 × 0.30 = 9000 in all, and 20000 ×
        // 0.30 = 6000 for January.
        QCOMPARE(dinar.value(QStringLiteral("InstituteShare")).toDouble(), 9000.0);
        QCOMPARE(dinar.value(QStringLiteral("MonthlyInstituteShare")).toDouble(), 6000.0);

        const Row dollar = rowWhere(rows, QStringLiteral("currency"), QStringLiteral("$"));
        QCOMPARE(dollar.value(QStringLiteral("teacher")).toLongLong(), 1);
        QCOMPARE(dollar.value(QStringLiteral("TotalEarnings")).toDouble(), 40.0);

        const Row other = rowWhere(rows, QStringLiteral("teacher_name"), QStringLiteral("هدى"));
        QCOMPARE(other.value(QStringLiteral("TotalEarnings")).toDouble(), 500.0);
        QCOMPARE(other.value(QStringLiteral("MonthlyEarnings")).toDouble(), 0.0);
        QCOMPARE(other.value(QStringLiteral("YearlyEarnings")).toDouble(), 0.0);
        // Money taken in is given per currency, never added across them.
        const Rows paid = store().getDashboardData(QStringLiteral("PayAll"));
        QCOMPARE(paid.size(), 2);
        // Dinars come from both teachers: 20000 + 10000 + 500 = 30500. December's payments are in
        // it, as this total has no period.
        QCOMPARE(rowWhere(paid, QStringLiteral("currency"), QStringLiteral("د.ع")).value("total").toDouble(), 30500.0);
        QCOMPARE(rowWhere(paid, QStringLiteral("currency"), QStringLiteral("$")).value("total").toDouble(), 40.0);
    }

    void moneyOwedCountsStudentsAndPaymentsOnce()
    {
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي'), ('هدى'), ('ليث')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        test::exec("INSERT INTO student (fullname, class, study, gender) VALUES "
                   "('علي', 2, 'صباحي', 'ذكر'), ('زينب', 2, 'صباحي', 'أنثى')");
        // سامي: 2 students × 1000, علي subscribed twice and paying in two payments: owed 2000 − 700.
        // هدى: a cycle nobody joined owes nothing. ليث: overpaid, left out of the total.
        test::exec("INSERT INTO cycles (cost, currency, percentage, teacher, subject) VALUES "
                   "(1000, 'د.ع', 30, 1, 1), (5000, 'د.ع', 30, 2, 1), (100, 'د.ع', 30, 3, 1)");
        test::exec("INSERT INTO subscribe (student, cycles) VALUES (1, 1), (1, 1), (2, 1), (1, 3)");
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year) VALUES "
                   "(1, 1, 500, 'د.ع', 'نقدي', '2025'), (1, 1, 200, 'د.ع', 'نقدي', '2025'), "
                   "(1, 3, 300, 'د.ع', 'نقدي', '2025')");
        // Cycle 1 leaves 2 × 1000 − 500 − 200 = 1300. Cycle 3 would be 100 − 300 = −200; adding it
        // would give 1100, so an overpaid cycle must not lower what others owe. Joining
        // subscriptions to payments directly would repeat rows here and spoil both counts.
        QCOMPARE(figure("requiredEarnings", "total_amount_required").toDouble(), 1300.0);
        QCOMPARE(figure("subscribe", "total_Subscribe").toInt(), 3); // علي's two rows are one subscription
        QCOMPARE(figure("cycles", "total_cycles").toInt(), 3);
    }

    // Money taken in and money owed add up to the cycle report's own figures: a free student owes
    // nothing but what the student paid is taken in; a payment without a subscription is taken in
    // and pays off no one's debt.
    void figuresReconcileWithTheCycleReport()
    {
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي'), ('هدى')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        test::exec("INSERT INTO student (fullname, class, study, gender, isFree) VALUES "
                   "('علي', 2, 'صباحي', 'ذكر', 0), ('نور', 2, 'صباحي', 'أنثى', 1), ('حسن', 2, 'صباحي', 'ذكر', 0)");
        test::exec("INSERT INTO cycles (cost, currency, percentage, teacher, subject) VALUES "
                   "(1000, 'د.ع', 30, 1, 1), (500, 'د.ع', 30, 2, 1)");
        test::exec("INSERT INTO subscribe (student, cycles) VALUES (1, 1), (2, 1), (1, 2), (1, 2)");
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year) VALUES "
                   "(1, 1, 300, 'د.ع', 'نقدي', '2025'), (2, 1, 100, 'د.ع', 'نقدي', '2025'), "
                   "(3, 1, 250, 'د.ع', 'نقدي', '2025')");

        // Both cycles are in dinars, so plain sums over the report's rows are meaningful, and
        // PayAll has one row for figure to read. A cycle in another currency would need separate
        // sums.
        double paid = 0;
        double owed = 0;
        for (const Row &row : DatabaseManager::instance().fetchCycleFinancialReport()) {
            paid += row.value("total_paid").toDouble();
            owed += row.value("remaining_or_required_revenue").toDouble();
        }
        // Cycle 1 took in 300 + 100 + 250 = 650: the paying student, the free one and the one who
        // never subscribed.
        QCOMPARE(paid, 650.0);
        // Cycle 1 is owed 1000 − 300 = 700 by its one student who is not free; neither the free
        // student's 100 nor the outsider's 250 reduces it. Cycle 2 is owed 500 once, although the
        // student is subscribed to it twice.
        QCOMPARE(owed, 700.0 + 500.0);
        QCOMPARE(figure("PayAll", "total").toDouble(), paid);
        QCOMPARE(figure("requiredEarnings", "total_amount_required").toDouble(), owed);
        // The four rows hold three different pairs of student and cycle. The free student's
        // subscription is counted, though nothing is owed for it.
        QCOMPARE(figure("subscribe", "total_Subscribe").toInt(), 3);
    }

    void degreeCountsStudentsNotSendings()
    {
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        // The ten students of level 3 take ids 1 to 10 and the one of level 4 inserted afterwards
        // takes 11, the ids the sendings below refer to. Each %1 in the text is replaced, so the
        // name and both phones share the number.
        for (int i = 0; i < 10; ++i)
            test::exec(QStringLiteral("INSERT INTO student (fullname, class, study, gender, phone1, phone2) VALUES "
                                      "('طالب %1', 3, 'صباحي', 'ذكر', '0770%1', '0780%1')")
                           .arg(i));
        test::exec("INSERT INTO student (fullname, class, study, gender) VALUES ('غريب', 4, 'صباحي', 'ذكر')");
        test::exec("INSERT INTO courses (subject, day, date_type, classT, teacher, class) "
                   "VALUES (1, 'الأحد', 'صباحي', 'A', 1, 3)");
        test::exec("INSERT INTO degree (title, course, state) VALUES ('الشهر الاول', 1, 1), ('نصف السنة', 1, 0)");
        // Four students reached, the first on both phones; a student of another level does not count.
        test::exec("INSERT INTO degree_send (student, degree, toNumber) VALUES "
                   "(1, 1, '07700'), (1, 1, '07800'), (2, 1, '07701'), (3, 1, '07702'), (4, 1, '07703'), "
                   "(11, 1, '0')");
        const Rows rows = store().getDashboardData(QStringLiteral("degree_status"));
        QCOMPARE(rows.size(), 2);
        const Row first = rowWhere(rows, QStringLiteral("degree_id"), qint64(1));
        QCOMPARE(first.value(QStringLiteral("title")).toString(), QStringLiteral("الشهر الاول"));
        QCOMPARE(first.value(QStringLiteral("state")).toInt(), 1);
        QCOMPARE(first.value(QStringLiteral("class_title")).toString(), listOffline::titleOf(3));
        // Six sendings give 4: student 1's two rows count once and student 11 is of level 4 while
        // the lecture is of level 3. The rest of the level is 10 − 4 = 6.
        QCOMPARE(first.value(QStringLiteral("sent_count")).toInt(), 4);
        QCOMPARE(first.value(QStringLiteral("not_sent_count")).toInt(), 6);
        // A degree that was never sent still has its row, with 0 sent and the whole level of 10
        // unsent.
        const Row second = rowWhere(rows, QStringLiteral("degree_id"), qint64(2));
        QCOMPARE(second.value(QStringLiteral("sent_count")).toInt(), 0);
        QCOMPARE(second.value(QStringLiteral("not_sent_count")).toInt(), 10);
    }

    void attendanceStatisticsOfOneLecture()
    {
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء'), ('كيمياء')");
        test::exec("INSERT INTO student (fullname, class, study, classType, gender) VALUES "
                   "('علي', 2, 'صباحي', 'A', 'ذكر'), ('زينب', 2, 'صباحي', 'B', 'أنثى'), "
                   "('نور', 2, 'صباحي', 'C', 'أنثى'), ('حسن', 2, 'مسائي', 'A', 'ذكر')");
        test::exec("INSERT INTO courses (subject, day, date_type, classT, teacher, class) VALUES "
                   "(1, 'الأحد', 'صباحي', 'A', 1, 2), (2, 'الاثنين', 'صباحي', 'B', 1, 2), "
                   "(2, 'الاثنين', 'مسائي', 'A', 1, 2)");
        test::exec("INSERT INTO attendance (date, time, year, user, course) VALUES "
                   "('2025-01-05', '08:00:00', '2025', 1, 1), ('2025-01-12', '08:00:00', '2025', 1, 1), "
                   "('2025-01-12', '08:00:00', '2025', 2, 1), ('2025-01-06', '08:00:00', '2025', 2, 2), "
                   "('2025-01-20', '08:00:00', '2025', 4, 3)");
        const QStringList sections{QStringLiteral("A"), QStringLiteral("B")};
        // Lecture 1 belongs to section A, yet the student of section B who came to it is listed
        // too: the sections choose the students, not the lecture. The student of section C and the
        // evening student stay out. The higher total comes first, 2 before 1.
        const Rows rows = store().fetchAttendanceStats(2, sections, 1, QStringLiteral("صباحي"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(QStringLiteral("stud_name")).toString(), QStringLiteral("علي"));
        QCOMPARE(rows.at(0).value(QStringLiteral("total")).toInt(), 2);
        QCOMPARE(rows.at(1).value(QStringLiteral("total")).toInt(), 1);
        QCOMPARE(rows.at(1).value(QStringLiteral("class_title")).toString(), listOffline::titleOf(2));

        // Days of any lecture of the level, sections and shift; the evening lecture is not one.
        QCOMPARE(store().getTotalStudyDays(2, sections, QStringLiteral("صباحي")), 3);
        QCOMPARE(store().getTotalStudyDays(2, {QStringLiteral("E")}, QStringLiteral("صباحي")), 0);

        const auto range =
            store().getFirstAndLastAttendanceDate(2, sections, QStringLiteral("1"), QStringLiteral("صباحي"));
        QVERIFY(range);
        QCOMPARE(range->value(QStringLiteral("first_date")).toString(), QStringLiteral("2025-01-05"));
        QCOMPARE(range->value(QStringLiteral("last_date")).toString(), QStringLiteral("2025-01-12"));
        const auto none =
            store().getFirstAndLastAttendanceDate(2, sections, QStringLiteral("3"), QStringLiteral("صباحي"));
        // Lecture 3 was attended by an evening student alone, so no morning student matches. The
        // answer is then a row with null dates, not an absent row, and callers have to test the
        // value inside.
        QVERIFY(none && none->value(QStringLiteral("first_date")).isNull());
    }

    // The lecture's statistics are read along the lecture's rows; they answer what the joins over
    // every student say, on rows with the odd cases a file can hold.
    void attendanceStatisticsAnswerWhatTheJoinsSay_data()
    {
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QString>("lecture");
        QTest::addColumn<QString>("shift");
        QTest::newRow("one section") << QStringList{"A"} << "1" << "صباحي";
        QTest::newRow("two sections") << QStringList{"A", "B"} << "1" << "صباحي";
        QTest::newRow("a section twice") << QStringList{"B", "A", "B"} << "1" << "صباحي";
        QTest::newRow("other lecture") << QStringList{"A", "B"} << "3" << "صباحي";
        QTest::newRow("evening") << QStringList{"A"} << "4" << "مسائي";
        QTest::newRow("section nobody is in") << QStringList{"E"} << "1" << "صباحي";
        QTest::newRow("no section") << QStringList{} << "1" << "صباحي";
        QTest::newRow("lecture with spaces") << QStringList{"A"} << " 1 " << "صباحي";
        QTest::newRow("lecture as a real") << QStringList{"A"} << "1.0" << "صباحي";
        QTest::newRow("lecture not a number") << QStringList{"A"} << "abc" << "صباحي";
    }

    void attendanceStatisticsAnswerWhatTheJoinsSay()
    {
        QFETCH(QStringList, sections);
        QFETCH(QString, lecture);
        QFETCH(QString, shift);
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        test::exec("INSERT INTO student (fullname, class, study, classType, gender) VALUES "
                   "('علي', 2, 'صباحي', 'A', 'ذكر'), ('زينب', 2, 'صباحي', 'A', 'أنثى'), "
                   "('نور', 2, 'صباحي', 'A', 'أنثى'), ('حسن', 2, 'صباحي', 'B', 'ذكر'), "
                   "('مريم', 2, 'مسائي', 'A', 'أنثى'), ('غريب', 3, 'صباحي', 'A', 'ذكر')");
        test::exec("INSERT INTO courses (subject, day, date_type, classT, teacher, class) VALUES "
                   "(1, 'الأحد', 'صباحي', 'A', 1, 2), (1, 'الاثنين', 'صباحي', 'B', 1, 2), "
                   "(1, 'الثلاثاء', 'صباحي', 'A', 1, 2), (1, 'الأربعاء', 'مسائي', 'A', 1, 2), "
                   "(1, 'الخميس', 'صباحي', 'A', 1, 3)");
        // Twice on one day, a day without a date, a day stored as bytes beside the same day as text,
        // a student of another level before and after everyone, a user that is not a number, a day
        // shared by two lectures and a tie broken by the id.
        test::exec("PRAGMA foreign_keys = OFF");
        test::exec("INSERT INTO attendance (date, time, year, user, course) VALUES "
                   "('2025-01-05', '08:00:00', '2025', 1, 1), ('2025-01-12', '08:00:00', '2025', 1, 1), "
                   "('2025-01-12', '09:00:00', '2025', 1, 1), (NULL, '08:00:00', '2025', 1, 1), "
                   "('2025-01-19', '08:00:00', '2025', 3, 1), (CAST('2025-01-05' AS BLOB), '08:00:00', '2025', 2, 1), "
                   "('2025-01-07', '08:00:00', '2025', 4, 1), ('2024-12-01', '08:00:00', '2025', 6, 1), "
                   "('2025-03-01', '08:00:00', '2025', 6, 1), ('2025-01-26', '08:00:00', '2025', 'x', 1), "
                   "('2025-01-06', '08:00:00', '2025', 4, 2), ('2025-01-12', '08:00:00', '2025', 2, 3), "
                   "('2025-01-13', '08:00:00', '2025', 3, 3), ('2025-01-14', '08:00:00', '2025', 5, 4), "
                   "('2025-01-15', '08:00:00', '2025', 6, 5)");
        test::exec("PRAGMA foreign_keys = ON");

        // Gives one placeholder per section, repeats included: B, A, B becomes "?,?,?". With no
        // sections it gives an empty text, and SQLite accepts the resulting "IN ()" as matching
        // nothing.
        auto marks = [&] {
            std::string text;
            for (qsizetype i = 0; i < sections.size(); ++i)
                text += i > 0 ? ",?" : "?";
            return text;
        };
        // Runs a comparison statement on the store's own connection. The sections are appended
        // after the given values, so the statement must have its section placeholders last.
        auto joined = [&](const std::string &sql, QVariantList values) {
            SQLite::Statement query(store().database(), sql);
            for (const QString &section : sections)
                values << section;
            bindAll(query, values);
            return DatabaseManager::_toList(query);
        };
        // QVariant treats numbers of different types as equal, so 1 and 1.0 would pass the first
        // comparison. The second pass compares the stored types as well. Once the first has
        // passed, both lists have the same length and the index is good for both.
        auto sameRows = [](const Rows &got, const Rows &want) {
            if (got != want)
                return false;
            for (qsizetype i = 0; i < got.size(); ++i)
                for (auto it = got.at(i).cbegin(); it != got.at(i).cend(); ++it)
                    if (it.value().typeId() != want.at(i).value(it.key()).typeId())
                        return false;
            return true;
        };
        bool ok = false;
        // A lecture that reads as a whole number is bound as one, so " 1 " becomes 1. "1.0" and
        // "abc" do not parse and are bound as text, which leaves it to SQLite to compare them with
        // the column.
        const qint64 asNumber = lecture.trimmed().toLongLong(&ok);
        const QVariant lectureValue = ok ? QVariant(asNumber) : QVariant(lecture);

        const Rows stats = store().fetchAttendanceStats(2, sections, lecture.toInt(), shift);
        if (sections.isEmpty()) {
            QVERIFY(stats.isEmpty());
        } else {
            // The lecture condition stands in the LEFT JOIN, not in WHERE, so students who never
            // came keep a row with total 0. For section A and lecture 1, student 1 has 4, the row
            // without a date included as the attendance id is counted, and students 2 and 3 have 1
            // each, ordered by id.
            const Rows want = joined(
                "SELECT s.stud_id AS stud_id, s.fullname AS stud_name, s.study AS study, s.class AS class, "
                "cl.class_title AS class_title, s.classType AS classType, s.gender AS gender, COUNT(a.a_id) AS total "
                "FROM student s JOIN classes cl ON cl.class_id = s.class "
                "LEFT JOIN attendance a ON a.user = s.stud_id AND a.course = ? "
                "WHERE s.class = ? AND s.study = ? AND s.classType IN (" +
                    marks() + ") GROUP BY s.stud_id ORDER BY total DESC, s.stud_id ASC",
                {lecture.toInt(), 2, shift});
            QVERIFY(sameRows(stats, want));
        }

        const int days = store().getTotalStudyDays(2, sections, shift);
        if (sections.isEmpty()) {
            QCOMPARE(days, 0);
        } else {
            // Days are counted whoever attended. For section A in the morning, lectures 1 and 3
            // give 9: the null date is skipped, 2025-01-12 counts once for both lectures, and
            // 2025-01-05 counts twice because SQLite holds the text and the bytes to be different
            // values.
            SQLite::Statement query(store().database(), "SELECT COUNT(DISTINCT a.date) FROM courses c "
                                                        "JOIN attendance a ON a.course = c.cour_id "
                                                        "WHERE c.class = ? AND c.classT IN (" +
                                                            marks() + ") AND c.date_type = ?");
            // Bound by hand, since the shift's placeholder follows the sections here and joined
            // would put the values in the wrong order.
            QVariantList values{2};
            for (const QString &section : sections)
                values << section;
            values << shift;
            bindAll(query, values);
            QVERIFY(query.executeStep());
            QCOMPARE(days, query.getColumn(0).getInt());
        }

        const std::optional<Row> range = store().getFirstAndLastAttendanceDate(2, sections, lecture, shift);
        QVERIFY(range);
        // MIN and MAX without GROUP BY give one row even when nothing matches, so a range is
        // expected for no section too, with nulls. For section A and lecture 1 the last date is
        // the one stored as bytes, 2025-01-05, as SQLite sorts bytes after any text; the type
        // check in sameRows would catch it coming back as text.
        const Rows want = joined("SELECT MIN(a.date) AS first_date, MAX(a.date) AS last_date FROM student s "
                                 "JOIN attendance a ON a.user = s.stud_id AND a.course = ? "
                                 "WHERE s.class = ? AND s.study = ? AND s.classType IN (" +
                                     marks() + ")",
                                 {lectureValue, 2, shift});
        QVERIFY(sameRows({*range}, want));
    }

    void attendanceInRangeIncludesBothEnds()
    {
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        test::exec("INSERT INTO student (fullname, class, study, classType, gender) VALUES "
                   "('علي', 2, 'صباحي', 'A', 'ذكر'), ('زينب', 2, 'صباحي', 'A', 'أنثى')");
        test::exec("INSERT INTO courses (subject, day, date_type, classT, teacher, class) VALUES "
                   "(1, 'الأحد', 'صباحي', 'A', 1, 2), (1, 'الاثنين', 'صباحي', 'A', 1, 2)");
        test::exec("INSERT INTO attendance (date, time, year, user, course) VALUES "
                   "('2025-01-04', '08:00:00', '2025', 1, 1), ('2025-01-05', '08:00:00', '2025', 1, 1), "
                   "('2025-01-09', '14:05:09', '2025', 1, 1), ('2025-01-10', '08:00:00', '2025', 1, 1), "
                   "('2025-01-06', '08:00:00', '2025', 1, 2), ('2025-01-06', '08:00:00', '2025', 2, 1)");
        // The later day is passed before the earlier one. Of the six rows, 4 and 10 January fall
        // just outside the range, one row on the 6th is of the other lecture and one of the other
        // student. That leaves the 9th and the 5th, the two ends, newest first.
        const Rows rows = store().getStudentAttendanceInRange(QStringLiteral("1"), QStringLiteral("2025-01-09"),
                                                              QStringLiteral("2025-01-05"), QStringLiteral("1"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(QStringLiteral("date")).toString(), QStringLiteral("2025-01-09"));
        QCOMPARE(rows.at(0).value(QStringLiteral("time")).toString(), QStringLiteral("14:05:09"));
        QCOMPARE(rows.at(0).value(QStringLiteral("subject")).toString(), QStringLiteral("فيزياء"));
        QCOMPARE(rows.at(0).value(QStringLiteral("fullname")).toString(), QStringLiteral("علي"));
        QCOMPARE(rows.at(1).value(QStringLiteral("date")).toString(), QStringLiteral("2025-01-05"));
    }

private:
    // Declared before the clock, so if cleanup has not emptied them, the destructor also releases
    // the clock first.
    std::unique_ptr<test::TestDocuments> m_docs;
    std::unique_ptr<test::FixedClock> m_clock;
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDashboard)
#include "tst_dashboard.moc"

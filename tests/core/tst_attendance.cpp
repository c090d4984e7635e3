/*
 * Tests how DatabaseManager records, lists and deletes attendance in a real SQLite file. Before
 * each test init() sets up a documents folder, a fixed clock and a small institute, and cleanup()
 * takes the first two down again. The tests refer to students and lectures by the ids that follow
 * from insertion order, so reordering the inserts breaks them. Results are compared by content and
 * by order, and the last test removes tables to see how each call reports a database error.
 */
#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

using namespace calvetra;

namespace {

const QString kYear = QStringLiteral("2024-2025");
const QString kMorning = QStringLiteral("صباحي");
// Has to stay the day that init() gives the clock, since records are stamped with the clock's date
// and looked up by this text.
const QString kToday = QStringLiteral("2025-03-07");

// Level 2 morning: زينب (A, card C1), علي (B, C2), مريم (A, no card), سارة (A, C6);
// حسن is evening, نور level 3. Lectures 1 and 2: level 2 morning A; 3: level 2 evening A.
void buildInstitute()
{
    // Teachers and subjects go in first because the lectures below refer to them by id.
    test::exec("INSERT INTO teachers (fullname) VALUES ('يوسف')");
    test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء'), ('رياضيات')");
    // Ids follow this order: زينب 1, علي 2, مريم 3, حسن 4, نور 5, سارة 6. The code of مريم is the
    // text 'null', not an SQL NULL, and means that she has no card.
    test::exec("INSERT INTO student (fullname, class, classType, study, gender, code) VALUES "
               "('زينب', 2, 'A', 'صباحي', 'أنثى', 'C1'), ('علي', 2, 'B', 'صباحي', 'ذكر', 'C2'), "
               "('مريم', 2, 'A', 'صباحي', 'أنثى', 'null'), ('حسن', 2, 'A', 'مسائي', 'ذكر', 'C4'), "
               "('نور', 3, 'A', 'صباحي', 'أنثى', 'C5'), ('سارة', 2, 'A', 'صباحي', 'أنثى', 'C6')");
    test::exec("INSERT INTO courses (subject, day, date_start, date_end, date_type, classT, teacher, class) VALUES "
               "(1, 'الأحد', '8:00 AM', '9:00 AM', 'صباحي', 'A', 1, 2), "
               "(2, 'الأحد', '9:00 AM', '10:00 AM', 'صباحي', 'A', 1, 2), "
               "(1, 'الأحد', '4:00 PM', '5:00 PM', 'مسائي', 'A', 1, 2)");
}

// Keeps the order of the rows, so comparing with a list checks the sorting as well as who is in
// it.
QStringList namesOf(const Rows &rows)
{
    QStringList names;
    for (const Row &row : rows)
        names << row.value("fullname").toString();
    return names;
}

} // namespace

class TestAttendance : public QObject
{
    Q_OBJECT

private slots:

    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        // Comes before the call to database(), because this object determines where the database
        // file lies.
        m_docs = std::make_unique<test::TestDocuments>();
        // insertAttendance() takes no date or time, so the fixed clock is what makes the stored
        // values predictable.
        m_clock = std::make_unique<test::FixedClock>(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3)));
        DatabaseManager::instance().database();
        buildInstitute();
    }

    void cleanup()
    {
        m_clock.reset();
        m_docs.reset();
    }

    // The replies come in three shapes: "id" for a new record, "state" for a refusal that is no
    // error, and "error" with "msg" for a failure.
    void recordingResult_data()
    {
        QTest::addColumn<int>("course");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<qint64>("added");

        const QVariantMap done{{"id", "done"}};
        const QVariantMap notFound{{"state", "User not found"}};
        const QVariantMap invalid{{"error", true}, {"msg", "Invalid user ID"}};
        const QVariantMap foreignKey{{"error", true}, {"msg", "FOREIGN KEY constraint failed"}};
        QTest::newRow("card") << 1 << "card"
                              << "C1" << done << qint64(1);
        QTest::newRow("id") << 1 << "id"
                            << "2" << done << qint64(1);
        QTest::newRow("unknown card") << 1 << "card"
                                      << "C9" << notFound << qint64(0);
        // مريم is stored with exactly this code, so a plain comparison would record her; the text
        // has to count as no card.
        QTest::newRow("card text null") << 1 << "card"
                                        << "null" << notFound << qint64(0);
        QTest::newRow("empty card") << 1 << "card"
                                    << "" << notFound << qint64(0);
        // The id must be a number as a whole; "12a" is not read as 12.
        QTest::newRow("id not a number") << 1 << "id"
                                         << "12a" << invalid << qint64(0);
        // The code 1 is a valid student id, so it is the unknown form that gets this refused.
        QTest::newRow("other form") << 1 << "nfc"
                                    << "1" << invalid << qint64(0);
        // An id is not looked up first as a card is: the foreign key refuses the insert, and its
        // text becomes the message.
        QTest::newRow("id of nobody") << 1 << "id"
                                      << "999" << foreignKey << qint64(0);
        QTest::newRow("no such lecture") << 99 << "card"
                                         << "C1" << foreignKey << qint64(0);
    }

    void recordingResult()
    {
        QFETCH(int, course);
        QFETCH(QString, form);
        QFETCH(QString, code);
        QFETCH(QVariantMap, expected);
        QFETCH(qint64, added);
        QCOMPARE(DatabaseManager::instance().insertAttendance(course, form, code, kYear), expected);
        // Confirms that a refused or failed call leaves no row behind.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM attendance"), added);
    }

    // A record counts as a repeat when student, lecture, academic year and day are all the same;
    // changing the lecture, the year or the day allows a new one.
    void recordingWritesTodayAndRefusesTheSecond()
    {
        DatabaseManager &db = DatabaseManager::instance();
        const QVariantMap done{{"id", "done"}};
        const QVariantMap again{{"state", "Already done"}};
        QCOMPARE(db.insertAttendance(1, "card", "C1", kYear), done);
        QCOMPARE(db.insertAttendance(1, "card", "C1", kYear), again);
        // Card C1 and id 1 are the same student, so the way of identifying them does not get round
        // the check.
        QCOMPARE(db.insertAttendance(1, "id", "1", kYear), again);
        QCOMPARE(db.insertAttendance(2, "card", "C1", kYear), done);       // another lecture
        QCOMPARE(db.insertAttendance(1, "card", "C1", "2025-2026"), done); // a new academic year
        QCOMPARE(db.insertAttendance(1, "card", "C1", "2025-2026"), again);

        m_clock->set(QDateTime(QDate(2025, 3, 8), QTime(0, 0, 1)));
        QCOMPARE(db.insertAttendance(1, "card", "C1", kYear), done); // the next day

        // Four calls returned done: lecture 1, lecture 2, lecture 1 in the new year, and lecture 1
        // on the next day.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM attendance"), qint64(4));
        // Nothing is left holding the file: another connection can write at once.
        SQLite::Database other(m_docs->databaseFile().toStdString(), SQLite::OPEN_READWRITE);
        other.exec("INSERT INTO subjects (sub_title) VALUES ('كيمياء')");
        // Three of the four rows fall on 7 March. The hour keeps its leading zero, and the type
        // column is left NULL.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM attendance WHERE date = '2025-03-07' AND time = '09:05:03' "
                              "AND user = 1 AND type IS NULL"),
                 qint64(3));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM attendance WHERE date = '2025-03-08' AND time = '00:00:01'"),
                 qint64(1));
    }

    void presentList()
    {
        DatabaseManager &db = DatabaseManager::instance();
        // Recorded in the order 3, 2, 1, so that latest first differs from the order of the
        // student ids. The clock stands still, so the times are equal and cannot decide the order.
        db.insertAttendance(1, "id", "3", kYear);
        db.insertAttendance(1, "card", "C2", kYear);
        db.insertAttendance(1, "card", "C1", kYear);
        // Recording accepts an evening student at a morning lecture; it is the list that leaves
        // him out.
        db.insertAttendance(1, "card", "C4", kYear); // evening student, filtered by shift
        db.insertAttendance(2, "card", "C6", kYear); // another lecture

        const Rows rows = db.fetchAttendanceStudents(2, {"A", "B"}, 1, kToday, kMorning);
        QCOMPARE(namesOf(rows), QStringList({"زينب", "علي", "مريم"})); // latest first
        // Compares the whole set of keys, so an added column fails here as well as a missing one.
        QCOMPARE(QSet<QString>(rows[0].keyBegin(), rows[0].keyEnd()),
                 QSet<QString>({"a_id", "stud_id", "fullname", "gender", "time"}));
        QCOMPARE(rows[0].value("stud_id").toLongLong(), 1);
        QCOMPARE(rows[0].value("time").toString(), QStringLiteral("09:05:03"));

        QCOMPARE(namesOf(db.fetchAttendanceStudents(2, {"A"}, 1, kToday, kMorning)), QStringList({"زينب", "مريم"}));
        // No sections means no rows, not every section.
        QVERIFY(db.fetchAttendanceStudents(2, {}, 1, kToday, kMorning).isEmpty());
        QVERIFY(db.fetchAttendanceStudents(2, {"A"}, 1, "2025-03-06", kMorning).isEmpty());

        // The overview's present mode is the same list, reached through the list text.
        QCOMPARE(db.getStudentAttendanceOverview("[A, B]", 2, kMorning, "الحضور", 1, kToday), rows);
        // The lecture id may arrive as a number or as text.
        QCOMPARE(db.getStudentAttendanceOverview("[A, B]", 2, kMorning, "الحضور", "1", kToday), rows);
    }

    void overview()
    {
        DatabaseManager &db = DatabaseManager::instance();
        db.insertAttendance(1, "card", "C1", kYear);
        db.insertAttendance(2, "card", "C6", kYear); // present, but at the other lecture

        // This mode needs neither lecture nor date. حسن is left out for his shift and نور for her
        // level, and the names are in ascending order.
        const Rows all = db.getStudentAttendanceOverview("[A, B]", 2, kMorning, "الطلاب");
        QCOMPARE(namesOf(all), QStringList({"زينب", "سارة", "علي", "مريم"}));
        QCOMPARE(QSet<QString>(all[0].keyBegin(), all[0].keyEnd()), QSet<QString>({"stud_id", "fullname", "gender"}));

        const Rows absent = db.getStudentAttendanceOverview("[A, B]", 2, kMorning, "الغياب", 1, kToday);
        QCOMPARE(namesOf(absent), QStringList({"مريم", "علي", "سارة"})); // by name, descending
        // An absent student has no attendance record, so a_id carries the student's id here. It
        // must not be passed to deleteAttendance(), which would take it for the id of a record.
        QCOMPARE(absent[0].value("a_id"), absent[0].value("stud_id"));
        QVERIFY(!absent[0].contains("time"));

        // Every student of the class is either present or absent at a lecture, never both.
        const Rows present = db.getStudentAttendanceOverview("[A, B]", 2, kMorning, "الحضور", 1, kToday);
        // One present (زينب) and three absent make the four students of the class.
        QCOMPARE(present.size() + absent.size(), all.size());
        for (const Row &row : present)
            QVERIFY(!namesOf(absent).contains(row.value("fullname").toString()));

        // Nobody was recorded on the day before, so all four are absent.
        QCOMPARE(namesOf(db.getStudentAttendanceOverview("[A, B]", 2, kMorning, "الغياب", 1, "2025-03-06")),
                 QStringList({"مريم", "علي", "سارة", "زينب"}));
    }

    void overviewWithoutItsArguments_data()
    {
        QTest::addColumn<QString>("sections");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QVariant>("course");
        QTest::addColumn<QString>("date");
        QTest::newRow("present without course") << "[A]"
                                                << "الحضور" << QVariant() << kToday;
        QTest::newRow("absent without date") << "[A]"
                                             << "الغياب" << QVariant(1) << QString();
        QTest::newRow("unknown mode") << "[A]"
                                      << "الكل" << QVariant(1) << kToday;
        QTest::newRow("no sections") << "[]"
                                     << "الطلاب" << QVariant() << QString();
    }

    void overviewWithoutItsArguments()
    {
        QFETCH(QString, sections);
        QFETCH(QString, mode);
        QFETCH(QVariant, course);
        QFETCH(QString, date);
        // With one real record in the table, an empty result must come from the arguments and not
        // from a lack of data.
        DatabaseManager::instance().insertAttendance(1, "card", "C1", kYear);
        QVERIFY(DatabaseManager::instance()
                    .getStudentAttendanceOverview(sections, 2, kMorning, mode, course, date)
                    .isEmpty());
    }

    void deleteAttendance()
    {
        DatabaseManager &db = DatabaseManager::instance();
        db.insertAttendance(1, "card", "C1", kYear);
        const qint64 id = test::scalar("SELECT a_id FROM attendance");
        QVERIFY(db.deleteAttendance(id));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM attendance"), qint64(0));
        // The return value tells whether a row was removed, so deleting the same id again gives
        // false.
        QVERIFY(!db.deleteAttendance(id));
    }

    void lectures()
    {
        DatabaseManager &db = DatabaseManager::instance();
        // Section C has no lectures and adds nothing; lecture 3 is left out because it belongs to
        // the evening.
        const Rows rows = db.fetchAttendanceCourses(2, {"A", "C"}, kMorning);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value("cour_id").toLongLong(), 2); // newest first
        QCOMPARE(rows[0].value("sub_title").toString(), QStringLiteral("رياضيات"));
        QCOMPARE(rows[0].value("teacher").toString(), QStringLiteral("يوسف"));
        QCOMPARE(rows[0].value("class_title").toString(), QStringLiteral("A1"));
        QCOMPARE(rows[0].value("date_start").toString(), QStringLiteral("9:00 AM"));
        QCOMPARE(rows[0].value("subject").toLongLong(), 2);
        QVERIFY(db.fetchAttendanceCourses(2, {}, kMorning).isEmpty());
        QVERIFY(db.fetchAttendanceCourses(3, {"A"}, kMorning).isEmpty());
    }

    void errorsAreCaught()
    {
        DatabaseManager &db = DatabaseManager::instance();
        // With the tables renamed, every statement that names them fails, which stands for any
        // database error.
        test::exec("ALTER TABLE attendance RENAME TO attendance_gone");
        test::exec("ALTER TABLE courses RENAME TO courses_gone");

        // insertAttendance() hands SQLite's own text back to the caller instead of logging it.
        const QVariantMap failed{{"error", true}, {"msg", "no such table: attendance"}};
        QCOMPARE(db.insertAttendance(1, "card", "C1", kYear), failed);

        // The expected message has to be announced before the call that logs it, and Qt Test fails
        // the test if it never arrives.
        QTest::ignoreMessage(QtDebugMsg, "Error deleting attendance: no such table: attendance");
        QVERIFY(!db.deleteAttendance(1));
        QTest::ignoreMessage(QtDebugMsg, "Error fetching attendance: no such table: attendance");
        QVERIFY(db.fetchAttendanceStudents(2, {"A"}, 1, kToday, kMorning).isEmpty());
        QTest::ignoreMessage(QtDebugMsg, "Error fetching courses: no such table: courses");
        QVERIFY(db.fetchAttendanceCourses(2, {"A"}, kMorning).isEmpty());
        // Unlike fetchAttendanceStudents(), the overview lets the exception through, so its
        // callers have to be ready for it.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 db.getStudentAttendanceOverview("[A]", 2, kMorning, "الحضور", 1, kToday));
    }

private:
    // One test object serves all tests, so these are pointers that init() fills and cleanup()
    // empties around each test.
    std::unique_ptr<test::TestDocuments> m_docs;
    std::unique_ptr<test::FixedClock> m_clock;
};

QTEST_GUILESS_MAIN(TestAttendance)
#include "tst_attendance.moc"

/*
 * Checks the student queries and writes of DatabaseManager against an SQLite database. QtTest runs
 * init() before and cleanup() after each test function and each of its data rows, so a test may
 * change the eight seeded students freely. A function ending in _data fills the table that its
 * namesake reads with QFETCH. Expected results are ordered lists of ids or names, so sorting is
 * tested along with filtering. Failures show up in three ways: bad arguments throw
 * std::invalid_argument, adding and updating answer false, and deleting and moving throw
 * SQLite::Exception.
 */
#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"

#include <QRegularExpression>
#include <QtTest>
#include <SQLiteCpp/Exception.h>
#include <stdexcept>

using namespace calvetra;

namespace {

// Keeps the row order, so one QCOMPARE checks both which rows came back and how they were sorted.
// The default key suits getStudents and Student_Graduating; getStudentByCode puts the name under
// fullname instead.
QStringList names(const Rows &rows, const char *key = "stud_name")
{
    QStringList out;
    for (const Row &row : rows)
        out << row.value(QLatin1String(key)).toString();
    return out;
}

// Used where the order of students matters more than their names. A missing or non-numeric id
// reads as 0, which no seeded student has, so it cannot pass for a match.
QList<qint64> ids(const Rows &rows)
{
    QList<qint64> out;
    for (const Row &row : rows)
        out << row.value(QStringLiteral("stud_id")).toLongLong();
    return out;
}

DatabaseManager &store()
{
    return DatabaseManager::instance();
}

} // namespace

// The seeded students differ on purpose in level, section, shift, card and graduation. Changing
// one of them shifts the expected lists of several tests, so trace those lists before editing the
// seed.
class TestStudents : public QObject
{
    Q_OBJECT

private slots:

    // The documents object is made before database() is called, and the inserts come last because
    // they need the tables. No ids are written in the inserts: they follow from the order of the
    // rows, so a new student belongs at the end.
    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        store().database();
        // ids 1..8; dates set so that registration order differs from id and name order.
        test::exec("INSERT INTO student (fullname, class, classType, study, gender, code, isGraduate, date) VALUES "
                   "('زينب علي', 2, 'A', 'صباحي', 'أنثى', 'C-100', 0, '2024-03-01 10:00:00'), "
                   "('Ali Hassan', 2, 'A', 'صباحي', 'ذكر', 'null', 0, '2024-05-01 10:00:00'), "
                   "('مريم', 2, 'B', 'صباحي', 'أنثى', '', 1, '2024-04-01 10:00:00'), "
                   "('حسن', 2, 'A', 'مسائي', 'ذكر', NULL, 0, '2024-02-01 10:00:00'), "
                   "('نور_1', 3, 'C', 'صباحي', 'أنثى', 'C-100', 1, '2024-01-01 10:00:00'), "
                   "('نورا', 2, 'C', 'صباحي', 'أنثى', 'C-200', 0, '2024-06-01 10:00:00'), "
                   "('علي', 2, 'A', 'صباحي', 'ذكر', 'C-100', 0, '2024-03-01 10:00:00'), "
                   "('باسم', 1, 'A', 'صباحي', 'ذكر', 'C-300', 1, '2024-07-01 10:00:00')");
        // The courses below refer to this teacher and subject as number 1, so both must be
        // inserted first.
        test::exec("INSERT INTO teachers (fullname) VALUES ('يوسف')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        // Two courses alike in every column given here, with ids 1 and 2. Only the id tells the
        // two lectures apart in the attendance tests.
        test::exec("INSERT INTO courses (subject, day, date_type, classT, teacher, class) VALUES "
                   "(1, 'الأحد', 'صباحي', 'A', 1, 2), (1, 'الأحد', 'صباحي', 'A', 1, 2)");
    }

    // Releases the old object before the next init(). Assigning a new unique_ptr there would
    // otherwise build the new object while the old one still exists.
    void cleanup() { m_docs.reset(); }

    void searchMode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The order follows code points: the Latin name comes before the Arabic ones, and in the
        // last two names the underscore comes before alif.
        QTest::newRow("empty lists everyone by name")
            << "" << QStringList{"Ali Hassan", "باسم", "حسن", "زينب علي", "علي", "مريم", "نور_1", "نورا"};
        // Finds students 1 and 7: the text is the end of one name and the whole of the other.
        QTest::newRow("a word of the name, by name") << "علي" << QStringList{"زينب علي", "علي"};
        QTest::newRow("ASCII case folds") << "aLI h" << QStringList{"Ali Hassan"};
        // As an SQL wildcard the underscore would also match the last letter of نورا and return
        // two names.
        QTest::newRow("underscore is a letter") << "نور_" << QStringList{"نور_1"};
        // As a wildcard this would return all eight students; taken literally it occurs in no
        // name.
        QTest::newRow("percent is a letter") << "%" << QStringList{};
        QTest::newRow("no match") << "سارة" << QStringList{};
    }

    // With empty text the eight names arrive in pages of 3, 3 and 2, which covers a short last
    // page. The callback receives offset then limit, while getStudents takes limit then offset;
    // both are int here, so a swap would still compile.
    void searchMode()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(names(store().getStudents(text, "search")), expected);
        // The list screen reads pages: they join up to the same list, and the count agrees.
        QCOMPARE(names(test::readInPages(
                     3, [&](int offset, int limit) { return store().getStudents(text, "search", {}, limit, offset); })),
                 expected);
        QCOMPARE(store().countStudents(text, "search"), expected.size());
    }

    // Uses student 4, seeded with NULL for the card and nothing for the other optional columns, to
    // show how missing values and column defaults arrive.
    void studentRowKeysAndTypes()
    {
        const Rows rows = store().getStudents("حسن", "search");
        QCOMPARE(rows.size(), 1);
        const Row &row = rows.first();
        // Compared as a set: column order is free, but a key added, dropped or renamed fails here.
        QCOMPARE(
            QSet<QString>(row.keyBegin(), row.keyEnd()),
            QSet<QString>({"stud_id", "stud_name",  "class_id",  "class",    "classType",    "study",    "gender",
                           "phone1",  "phone2",     "address",   "code",     "isFree",       "isSingle", "isDeferred",
                           "isLeft",  "isGraduate", "deferDate", "leftDate", "graduateDate", "date"}));
        // The level stays a number in class_id, while class carries its title: level 2 reads A1.
        QCOMPARE(row.value("class_id").typeId(), QMetaType::LongLong);
        QCOMPARE(row.value("class").toString(), QStringLiteral("A1"));
        // The seed sets neither flag, so 0 and 1 here are the column defaults.
        QCOMPARE(row.value("isFree").toLongLong(), 0);
        QCOMPARE(row.value("isSingle").toLongLong(), 1);
        // NULL stays NULL for the screens to read as "no card".
        QVERIFY(row.value("code").isNull());
        QVERIFY(row.value("deferDate").isNull());
    }

    void sortMode_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QList<qint64>>("expected");
        // Newest first; 1 and 7 share a time, the later id comes first.
        QTest::newRow("level 2 A morning") << "2"
                                           << "A"
                                           << "صباحي" << QList<qint64>{2, 7, 1};
        // Student 4 shares level and section with the case above; only the shift sets him apart.
        QTest::newRow("evening") << "2"
                                 << "A"
                                 << "مسائي" << QList<qint64>{4};
        // Student 5 is in section C in the morning too, but on level 3, and must stay out.
        QTest::newRow("other section") << "2"
                                       << "C"
                                       << "صباحي" << QList<qint64>{6};
        QTest::newRow("other level") << "3"
                                     << "C"
                                     << "صباحي" << QList<qint64>{5};
        // An empty level matches nobody, whereas empty text in search mode lists everyone.
        QTest::newRow("no level chosen") << ""
                                         << "A"
                                         << "صباحي" << QList<qint64>{};
    }

    // In sort mode the first argument is the level as text, and the named map carries section and
    // shift. Pages of two cut the first case between students 7 and 1, which have equal times:
    // without a fixed tie-break, a student could appear on both pages or on neither.
    void sortMode()
    {
        QFETCH(QString, level);
        QFETCH(QString, section);
        QFETCH(QString, shift);
        QFETCH(QList<qint64>, expected);
        const QVariantMap named{{"classType", section}, {"study", shift}};
        QCOMPARE(ids(store().getStudents(level, "sort", named)), expected);
        QCOMPARE(
            ids(test::readInPages(
                2, [&](int offset, int limit) { return store().getStudents(level, "sort", named, limit, offset); })),
            expected);
        QCOMPARE(store().countStudents(level, "sort", named), expected.size());
    }

    void badModeOrMissingArguments_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QVariantMap>("named");
        QTest::newRow("unknown mode") << "show" << QVariantMap{};
        QTest::newRow("sort without study") << "sort" << QVariantMap{{"classType", "A"}};
        // Section, shift and date are all given, so the missing course is what makes this call
        // throw.
        QTest::newRow("get without course")
            << "get" << QVariantMap{{"classType", "[A]"}, {"study", "صباحي"}, {"date", "2024-09-01"}};
    }

    // The exception keeps a wrong call apart from a level that has no students, which gives an
    // empty list.
    void badModeOrMissingArguments()
    {
        QFETCH(QString, mode);
        QFETCH(QVariantMap, named);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, store().getStudents("2", mode, named));
    }

    void getMode_data()
    {
        // Names come in descending order here, the reverse of search: in the second case نورا is
        // first and the Latin name last.
        QTest::addColumn<QVariant>("sections");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one section") << QVariant("[A]") << QStringList{"علي", "زينب علي", "Ali Hassan"};
        // Spaces and a trailing comma are accepted, and the empty piece after that comma adds
        // nobody.
        QTest::newRow("two sections, spaces")
            << QVariant(" [ C ,A, ] ") << QStringList{"نورا", "علي", "زينب علي", "Ali Hassan"};
        // Student 3 is listed although marked as a graduate, so this mode does not filter on
        // isGraduate.
        QTest::newRow("as a list") << QVariant(QStringList{"B", "C"}) << QStringList{"نورا", "مريم"};
        QTest::newRow("empty list") << QVariant("[]") << QStringList{};
    }

    // No attendance is seeded, so only level, section and shift decide here. Student 4 (evening),
    // student 5 (level 3) and student 8 (level 1) appear in none of the cases.
    void getMode()
    {
        QFETCH(QVariant, sections);
        QFETCH(QStringList, expected);
        const QVariantMap named{{"classType", sections}, {"study", "صباحي"}, {"date", "2024-09-01"}, {"course", "1"}};
        const Rows rows = store().getStudents("2", "get", named);
        QCOMPARE(names(rows), expected);
        // One case expects no rows, and rows[0] would then read past the end of the list.
        if (!rows.isEmpty())
            QCOMPARE(QSet<QString>(rows[0].keyBegin(), rows[0].keyEnd()), QSet<QString>({"stud_id", "stud_name"}));
    }

    // The list holds the students still to be marked. One drops out only if a single attendance
    // row matches student, day and course together; two of the three are not enough.
    void getModeLeavesOutOnlyThoseMarkedForTheCourse()
    {
        const QVariantMap named{{"classType", "[A]"}, {"study", "صباحي"}, {"date", "2024-09-01"}, {"course", "1"}};
        // Present at lecture 2 that day, and at lecture 1 another day: still absent from lecture 1.
        test::exec("INSERT INTO attendance (date, time, year, user, course) VALUES "
                   "('2024-09-01', '09:00:00', '2024', 7, 2), ('2024-08-31', '09:00:00', '2024', 7, 1)");
        QCOMPARE(names(store().getStudents("2", "get", named)), QStringList({"علي", "زينب علي", "Ali Hassan"}));

        // Student 7 is marked twice for the same lecture and day. That removes one name and leaves
        // the other two listed once each.
        test::exec("INSERT INTO attendance (date, time, year, user, course) VALUES "
                   "('2024-09-01', '10:00:00', '2024', 7, 1), ('2024-09-01', '10:05:00', '2025', 7, 1)");
        QCOMPARE(names(store().getStudents("2", "get", named)), QStringList({"زينب علي", "Ali Hassan"}));

        // For lecture 2 the first insert of this test already counts, so student 7 is left out
        // again. The course is a number here and text above, and both forms must work.
        QVariantMap otherCourse = named;
        otherCourse.insert("course", 2);
        QCOMPARE(names(store().getStudents("2", "get", otherCourse)), QStringList({"زينب علي", "Ali Hassan"}));
    }

    void codeLookup_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<qint64>>("expected");
        // 1 and 7 share a registration time: the later id counts as the newer.
        QTest::newRow("held by three") << "C-100" << QList<qint64>{7, 1, 5};
        QTest::newRow("held by one") << "C-200" << QList<qint64>{6};
        // Cards are compared with regard to case, unlike names in search mode.
        QTest::newRow("exact match only") << "c-200" << QList<qint64>{};
        // These three hold the text null, an empty string and NULL; the lookup treats them alike.
        QTest::newRow("null: every student without a card") << "null" << QList<qint64>{2, 3, 4};
        QTest::newRow("empty: the same") << "" << QList<qint64>{2, 3, 4};
    }

    // Several students may hold one card, so the answer is a list with the newest registration
    // first.
    void codeLookup()
    {
        QFETCH(QString, code);
        QFETCH(QList<qint64>, expected);
        const Rows rows = store().getStudentByCode(code);
        QCOMPARE(ids(rows), expected);
        if (!rows.isEmpty()) {
            QCOMPARE(QSet<QString>(rows[0].keyBegin(), rows[0].keyEnd()),
                     QSet<QString>({"stud_id", "fullname", "phone1", "phone2", "address", "class_id", "gender", "date",
                                    "class"}));
        }
    }

    void graduates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // These are students 8, 3 and 5, on levels 1, 2 and 3.
        QTest::newRow("every level") << "" << QStringList{"باسم", "مريم", "نور_1"};
        QTest::newRow("by name") << "نور" << QStringList{"نور_1"};
        // Students 1 and 7 have this text in their names, but neither is marked as a graduate.
        QTest::newRow("not a graduate") << "علي" << QStringList{};
    }

    void graduates()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(names(store().Student_Graduating(text)), expected);
    }

    // The arguments go by position, with flags and dates mixed, so the values are read back by
    // column name to reveal a misplaced one.
    void addAndUpdate()
    {
        QVERIFY(store().addStudent("سارة", 4, "D", "مسائي", "0770", "", "بغداد", "أنثى", "null", 2, 1, "null", 0,
                                   "null", 1, "2024-06-30 00:00:00.000", 0));
        // addStudent answers only whether it worked, so the new id is taken as the highest in the
        // table.
        const qint64 id = test::scalar("SELECT max(stud_id) FROM student");
        // value(0) gives an empty row when nothing is found, so the comparisons fail instead of
        // reading past the end.
        Row row = store().getStudents("سارة", "search").value(0);
        QCOMPARE(row.value("class").toString(), QStringLiteral("B1"));
        QCOMPARE(row.value("classType").toString(), QStringLiteral("D"));
        QCOMPARE(row.value("phone2").toString(), QString(""));
        // The value 2 must survive as it is: isFree is not limited to 0 and 1.
        QCOMPARE(row.value("isFree").toLongLong(), 2);
        QCOMPARE(row.value("isDeferred").toLongLong(), 1);
        QCOMPARE(row.value("graduateDate").toString(), QStringLiteral("2024-06-30 00:00:00.000"));
        QCOMPARE(row.value("isSingle").toLongLong(), 0);
        // The call passes no registration time, so it has to be filled in on insert.
        QVERIFY(!row.value("date").toString().isEmpty());
        const QString registered = row.value("date").toString();

        QVERIFY(store().updateStudent(id, "سارة أحمد", 5, "E", "صباحي", "0771", "0772", "", "أنثى", "", 0, 0, "null", 1,
                                      "2024-07-01 00:00:00.000", 0, "null", 1));
        row = store().getStudents("سارة", "search").value(0);
        QCOMPARE(row.value("stud_name").toString(), QStringLiteral("سارة أحمد"));
        QCOMPARE(row.value("class_id").toLongLong(), 5);
        QCOMPARE(row.value("study").toString(), QStringLiteral("صباحي"));
        QCOMPARE(row.value("code").toString(), QString(""));
        QCOMPARE(row.value("isLeft").toLongLong(), 1);
        QCOMPARE(row.value("leftDate").toString(), QStringLiteral("2024-07-01 00:00:00.000"));
        QCOMPARE(row.value("isGraduate").toLongLong(), 0);
        // Lists are sorted by this time, so an edit must not move the student.
        QCOMPARE(row.value("date").toString(), registered);
    }

    void failedWritesAnswerFalse()
    {
        // No student 999: nothing changed, nothing logged.
        QVERIFY(!store().updateStudent(999, "x", 2, "A", "صباحي", "", "", "", "ذكر", "", 0, 0, "null", 0, "null", 0,
                                       "null", 1));

        // Level 99 does not exist: the foreign key refuses both.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^خطأ في الإضافة: FOREIGN KEY constraint failed"));
        QVERIFY(!store().addStudent("x", 99, "A", "صباحي", "", "", "", "ذكر", "null", 0, 0, "null", 0, "null", 0,
                                    "null", 1));
        // ignoreMessage has to come before the call that logs, and the test fails if the message
        // never appears. Student 1 exists, so the level alone causes the refusal.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^خطأ في التحديث: FOREIGN KEY constraint failed"));
        QVERIFY(!store().updateStudent(1, "x", 99, "A", "صباحي", "", "", "", "ذكر", "", 0, 0, "null", 0, "null", 0,
                                       "null", 1));
        QCOMPARE(test::scalar("SELECT count(*) FROM student"), 8);
        QCOMPARE(test::scalar("SELECT class FROM student WHERE stud_id = 1"), 2);
    }

    void deleteRefusedWhileReferenced_data()
    {
        QTest::addColumn<QString>("dependent");
        QTest::newRow("attendance") << "INSERT INTO attendance (date, time, year, user, course) "
                                       "VALUES ('2024-09-01', '09:00:00', '2024', 1, 1)";
        QTest::newRow("pay") << "INSERT INTO pay (student, cycles, money, currency, payment_method, year) "
                                "VALUES (1, 1, 5000, 'د.ع', 'نقدي', '2024')";
        QTest::newRow("subscribe") << "INSERT INTO subscribe (student, cycles) VALUES (1, 1)";
        QTest::newRow("degree_send") << "INSERT INTO degree_send (student, degree, toNumber) VALUES (1, 1, '0770')";
    }

    // Cycle 1 and degree 1 are created first because some of the dependent rows refer to them.
    // Student 1 gets the dependent row and must survive; student 2 has none.
    void deleteRefusedWhileReferenced()
    {
        QFETCH(QString, dependent);
        test::exec("INSERT INTO cycles (cost, currency, percentage, teacher, subject) VALUES (1000, 'د.ع', 30, 1, 1)");
        test::exec("INSERT INTO degree (title, course) VALUES ('شهري', 1)");
        test::exec(dependent);
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, store().deleteStudent(1));
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE stud_id = 1"), 1);

        // Shows that the refusal came from the dependent row, not from deleting as such.
        store().deleteStudent(2);
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE stud_id = 2"), 0);
    }

    // The new level comes first and the old one second: (6, 5) moves students 1 and 2 up to join
    // student 3, giving three on level 6, and (7, 6) moves all three on. To keep groups apart when
    // raising several levels, start with the highest.
    void changeLevelTwice()
    {
        test::exec("UPDATE student SET class = 5 WHERE stud_id IN (1, 2)");
        test::exec("UPDATE student SET class = 6 WHERE stud_id = 3");
        store().changeStudentClass(6, 5);
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE class = 5"), 0);
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE class = 6 AND stud_id IN (1, 2, 3)"), 3);
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE class = 6"), 3);
        store().changeStudentClass(7, 6);
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE class = 7"), 3);
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE class = 6"), 0);
        // Sections and shifts travel unchanged.
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE stud_id = 3 AND classType = 'B' AND study = 'صباحي'"),
                 1);
        // Level 2 began with six students; 1, 2 and 3 left it, so 4, 6 and 7 remain.
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE class = 2"), 3);

        // A level that does not exist is refused and nobody moves.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, store().changeStudentClass(99, 7));
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE class = 7"), 3);
    }

    // Students 3 and 6 change section. Student 4 keeps the evening shift, and student 5 keeps
    // section C because level 3 is not merged.
    void mergeIntoSectionA()
    {
        store().mergeStudentClass("2");
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE class = 2 AND classType <> 'A'"), 0);
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE class = 2"), 6);
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE stud_id = 4 AND study = 'مسائي'"), 1);
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE stud_id = 5 AND classType = 'C'"), 1);
        // Merging again changes nothing. The seven are the six of level 2 plus student 8, who was
        // in section A of level 1 from the start.
        store().mergeStudentClass("2");
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE classType = 'A'"), 7);
    }

    // The rows get ids 1 to 3. Student 1 owns rows 1 and 3, listed latest first; row 2 belongs to
    // another student and must stay out.
    void attendanceHistory()
    {
        test::exec("INSERT INTO attendance (date, time, year, user, course) VALUES "
                   "('2024-09-01', '09:00:00', '2024', 1, 1), ('2024-09-01', '10:00:00', '2024', 2, 1), "
                   "('2024-09-01', '11:00:00', '2024', 1, 2)");
        const Rows rows = store().getStudentAttendanceAll("1");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value("a_id").toLongLong(), 3);
        QCOMPARE(rows[0].value("time").toString(), QStringLiteral("11:00:00"));
        QCOMPARE(rows[1].value("fullname").toString(), QStringLiteral("زينب علي"));
        QCOMPARE(QSet<QString>(rows[0].keyBegin(), rows[0].keyEnd()),
                 QSet<QString>({"a_id", "stud_id", "fullname", "gender", "date", "time"}));
        QVERIFY(store().getStudentAttendanceAll("8").isEmpty());
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
};

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestStudents)
#include "tst_students.moc"

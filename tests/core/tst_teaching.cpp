/*
 * Checks how DatabaseManager stores and lists teachers, subjects and courses, on data seeded anew
 * before each test. Inserts return the new id, while updates and deletes return the number of rows
 * changed, so 0 means there was no such id. Writes that break a foreign key throw
 * SQLite::Exception, but fetchCourses logs its failure and returns an empty list. Expected ids
 * rest on the insert order in init(): teachers 1 to 3, subjects 1 and 2, and courses 1 to 6.
 */
#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"

#include <QtTest>
#include <SQLiteCpp/Exception.h>

using namespace calvetra;

namespace {

// The key is a parameter because teachers, subjects and courses each name their id column
// differently. Row order is kept, and a missing key reads as 0, which no row has.
QList<qint64> ids(const Rows &rows, const char *key)
{
    QList<qint64> result;
    for (const Row &row : rows)
        result << row.value(QString::fromLatin1(key)).toLongLong();
    return result;
}

} // namespace

class TestTeaching : public QObject
{
    Q_OBJECT

private slots:

    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        DatabaseManager::instance().database();
        // Two teachers share a name; the courses cover every way a filter could go wrong.
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي'), ('سامي'), ('هدى')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء'), ('رياضيات')");
        // Course 1 belongs to the second سامي and course 2 to the first, so mixing up the
        // namesakes shows. For level 5, sections A and C, morning, course 2 fails on section,
        // course 3 on shift and course 4 on level.
        test::exec("INSERT INTO courses (subject, day, date_start, date_end, date_type, classT, teacher, class) VALUES "
                   "(1, 'الأحد', '8:00 AM', '9:00 AM', 'صباحي', 'A', 2, 5), "
                   "(2, 'الاثنين', '9:00 AM', '10:00 AM', 'صباحي', 'B', 1, 5), "
                   "(1, 'الأحد', '3:00 PM', '4:00 PM', 'مسائي', 'A', 1, 5), "
                   "(2, 'الأحد', '8:00 AM', '9:00 AM', 'صباحي', 'C', 3, 4), "
                   "(2, 'الخميس', '12:30 PM', '1:30 PM', 'صباحي', 'C', 3, 5)");
        // A course whose teacher row is gone (written while foreign keys were off).
        test::exec("PRAGMA foreign_keys = OFF");
        // Course 6 fits that same filter in level, section and shift, so only its missing teacher
        // can keep it out of the results.
        test::exec("INSERT INTO courses (subject, day, date_type, classT, teacher, class) VALUES "
                   "(1, 'الأحد', 'صباحي', 'A', 99, 5)");
        test::exec("PRAGMA foreign_keys = ON");
    }

    void cleanup() { m_docs.reset(); }

    void fetchCourses_data()
    {
        // The optionals keep a filter that was not given apart from one given but empty. For the
        // sections the two behave differently.
        QTest::addColumn<std::optional<qint64>>("classId");
        QTest::addColumn<std::optional<QStringList>>("classTypes");
        QTest::addColumn<std::optional<QString>>("study");
        QTest::addColumn<QList<qint64>>("expected");

        // Highest id first. Course 6 is absent because a course without its teacher row is not
        // listed.
        const QList<qint64> all{5, 4, 3, 2, 1};
        // Bound in the order shift, sections, level: any other order matches nothing.
        QTest::newRow("filtered") << std::optional<qint64>(5) << std::optional<QStringList>(QStringList{"A", "C"})
                                  << std::optional<QString>("صباحي") << QList<qint64>{5, 1};
        // All sections of level 5 are allowed, so the shift alone picks course 3.
        QTest::newRow("evening") << std::optional<qint64>(5) << std::optional<QStringList>(QStringList{"A", "B", "C"})
                                 << std::optional<QString>("مسائي") << QList<qint64>{3};
        QTest::newRow("no arguments") << std::optional<qint64>() << std::optional<QStringList>()
                                      << std::optional<QString>() << all;
        // An empty section list turns off the whole filter: course 4 of level 4 comes back
        // although level 5 was asked for.
        QTest::newRow("empty sections") << std::optional<qint64>(5) << std::optional<QStringList>(QStringList())
                                        << std::optional<QString>("صباحي") << all;
        // Without a shift, the level and section are ignored rather than applied on their own.
        QTest::newRow("no study") << std::optional<qint64>(4) << std::optional<QStringList>(QStringList{"C"})
                                  << std::optional<QString>() << all;
        // A missing level does not turn the filter off: with shift and section given, nothing
        // matches, although course 1 fits both.
        QTest::newRow("no level") << std::optional<qint64>() << std::optional<QStringList>(QStringList{"A"})
                                  << std::optional<QString>("صباحي") << QList<qint64>{};
    }

    void fetchCourses()
    {
        QFETCH(std::optional<qint64>, classId);
        QFETCH(std::optional<QStringList>, classTypes);
        QFETCH(std::optional<QString>, study);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(ids(DatabaseManager::instance().fetchCourses(classId, classTypes, study), "cour_id"), expected);
    }

    // Leaving out the sections while giving a shift is an error, whereas an empty section list
    // returns every listed course. The caller sees only an empty list, so the log line is what
    // tells this failure from a search without matches.
    void fetchCoursesFailureIsAnEmptyList()
    {
        QTest::ignoreMessage(QtDebugMsg, "Error fetching courses: classTypes is required when study is given");
        QVERIFY(DatabaseManager::instance().fetchCourses(5, std::nullopt, QStringLiteral("صباحي")).isEmpty());
    }

    void courseRowNamesTheTeacher()
    {
        const Rows rows = DatabaseManager::instance().fetchCourses();
        const Row first = rows.last(); // cour_id 1
        QCOMPARE(QSet<QString>(first.keyBegin(), first.keyEnd()),
                 QSet<QString>({"cour_id", "subject", "sub_title", "day", "classT", "date_start", "date_end",
                                "date_type", "class", "teacher", "teacher_id", "class_title", "date"}));
        QCOMPARE(first.value("cour_id").toLongLong(), 1);
        QCOMPARE(first.value("subject").toLongLong(), 1);
        QCOMPARE(first.value("sub_title").toString(), QStringLiteral("فيزياء"));
        QCOMPARE(first.value("teacher").toString(), QStringLiteral("سامي"));
        QCOMPARE(first.value("class").toLongLong(), 5);
        // Level 5 arrives twice: as a number in class and as its title here.
        QCOMPARE(first.value("class_title").toString(), QStringLiteral("B2"));
        QCOMPARE(first.value("date_start").toString(), QStringLiteral("8:00 AM"));
        // Same name, different teachers: only the id tells them apart.
        QCOMPARE(first.value("teacher_id").toLongLong(), 2);
        // The row before the last is course 2, which belongs to the other teacher of that name.
        QCOMPARE(rows.at(rows.size() - 2).value("teacher").toString(), QStringLiteral("سامي"));
        QCOMPARE(rows.at(rows.size() - 2).value("teacher_id").toLongLong(), 1);
    }

    // The last two arguments are both plain numbers, level first and then teacher. The update
    // passes 2 and 1, so a swap would show in class and teacher_id.
    void courseWrites()
    {
        DatabaseManager &db = DatabaseManager::instance();
        const qint64 id = db.addCourse(2, "السبت", "1:00 PM", "2:00 PM", "مسائي", "E", 3, 3);
        QCOMPARE(id, 7); // ids are never reused, the dangling course holds 6
        // Each value differs from what addCourse stored, so a column the update left out would
        // keep its old value and fail below.
        QCOMPARE(db.updateCourse(id, 1, "الجمعة", "2:00 PM", "3:00 PM", "صباحي", "D", 2, 1), 1);
        const Row row = db.fetchCourses().first();
        QCOMPARE(row.value("cour_id").toLongLong(), id);
        QCOMPARE(row.value("subject").toLongLong(), 1);
        QCOMPARE(row.value("day").toString(), QStringLiteral("الجمعة"));
        QCOMPARE(row.value("date_start").toString(), QStringLiteral("2:00 PM"));
        QCOMPARE(row.value("date_end").toString(), QStringLiteral("3:00 PM"));
        QCOMPARE(row.value("date_type").toString(), QStringLiteral("صباحي"));
        QCOMPARE(row.value("classT").toString(), QStringLiteral("D"));
        QCOMPARE(row.value("class").toLongLong(), 2);
        QCOMPARE(row.value("teacher_id").toLongLong(), 1);

        // The other arguments are valid, so the 0 comes from the unknown id alone.
        QCOMPARE(db.updateCourse(404, 1, "الجمعة", "", "", "صباحي", "D", 2, 1), 0);
        // Subject 42 does not exist, nor does teacher 42 in the next call. The refused update must
        // leave teacher 1 in place.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, db.addCourse(42, "السبت", "", "", "مسائي", "E", 3, 3));
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, db.updateCourse(id, 1, "السبت", "", "", "مسائي", "E", 3, 42));
        QCOMPARE(test::scalar("SELECT teacher FROM courses WHERE cour_id = 7"), 1);
    }

    // The plain insert takes id 4 and insertTeacher takes 5. One has NULL details and the other
    // empty text, and the list must keep these apart.
    void teachers()
    {
        DatabaseManager &db = DatabaseManager::instance();
        test::exec("INSERT INTO teachers (fullname, gender) VALUES ('أمل', 'أنثى')"); // an older row: details NULL
        const qint64 id = db.insertTeacher("باسم", "ذكر", "0770", "", "فيزياء", "");
        QCOMPARE(id, 5);

        const Rows rows = db.getTeachers();
        QCOMPARE(ids(rows, "teach_id"), QList<qint64>({4, 5, 1, 2, 3})); // by name, namesakes side by side
        QCOMPARE(QSet<QString>(rows[0].keyBegin(), rows[0].keyEnd()),
                 QSet<QString>(
                     {"teach_id", "fullname", "gender", "phone", "address", "specialty", "qualifications", "date"}));
        QVERIFY(rows[0].value("phone").isNull());
        QCOMPARE(rows[0].value("gender").toString(), QStringLiteral("أنثى"));
        QVERIFY(!rows[1].value("address").isNull()); // an empty field is the empty text
        QCOMPARE(rows[1].value("address").toString(), QString());
        QCOMPARE(rows[1].value("specialty").toString(), QStringLiteral("فيزياء"));

        QCOMPARE(db.updateTeacher(id, "باسم علي", "ذكر", "0771", "بغداد", "كيمياء", "2010"), 1);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM teachers WHERE fullname = 'باسم علي' AND address = 'بغداد' "
                              "AND qualifications = '2010' AND specialty = 'كيمياء' AND phone = '0771'"),
                 1);
        QCOMPARE(db.updateTeacher(404, "x", "ذكر", "", "", "", ""), 0);
        QCOMPARE(db.deleteTeacher(id), 1);
        // Deleting a teacher who is already gone is no error; it changes no row.
        QCOMPARE(db.deleteTeacher(id), 0);
    }

    void subjects()
    {
        DatabaseManager &db = DatabaseManager::instance();
        // Builds the date from the id, so subject 2 is one day newer than subject 1. The new
        // subject is later dated before both although its id is highest: sorting by id would give
        // 3, 2, 1 and fail.
        test::exec("UPDATE subjects SET date = '2024-01-0' || sub_id || ' 10:00:00'");
        const qint64 id = db.addSubject("كيمياء");
        QCOMPARE(id, 3);
        test::exec("UPDATE subjects SET date = '2023-12-31 10:00:00' WHERE sub_id = 3");

        QCOMPARE(ids(db.getAllSubjects(), "sub_id"), QList<qint64>({2, 1, 3})); // newest first
        QCOMPARE(db.updateSubject(1, "فيزياء عامة"), 1);
        const Rows rows = db.getAllSubjects();
        QCOMPARE(ids(rows, "sub_id"), QList<qint64>({2, 1, 3})); // a renamed subject keeps its place
        QCOMPARE(rows[1].value("sub_title").toString(), QStringLiteral("فيزياء عامة"));
        QCOMPARE(QSet<QString>(rows[0].keyBegin(), rows[0].keyEnd()), QSet<QString>({"sub_id", "sub_title", "date"}));
        // No course or cycle uses subject 3, so nothing holds this delete back.
        QCOMPARE(db.deleteSubject(id), 1);

        // Added within the same second: the later one first.
        test::exec("UPDATE subjects SET date = '2024-02-01 10:00:00'");
        QCOMPARE(ids(db.getAllSubjects(), "sub_id"), QList<qint64>({2, 1}));
    }

    // A delete that other rows still refer to throws and keeps the row; once they are gone it works.
    void refusedDeletes_data()
    {
        // The referrer column sets up the one reference under test, and release removes it again.
        // An empty referrer means the seeded courses already hold the row.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("referrer");
        QTest::addColumn<QString>("release");

        // Courses 4 and 5 refer to teacher 3, and release deletes both.
        QTest::newRow("teacher of a course") << "teachers"
                                             << "teach_id"
                                             << ""
                                             << "DELETE FROM courses WHERE teacher = 3";
        // The courses are deleted first, so the cycle is the only row still holding the teacher.
        QTest::newRow("teacher of a cycle")
            << "teachers"
            << "teach_id"
            << "DELETE FROM courses WHERE teacher = 3; "
               "INSERT INTO cycles (cost, currency, percentage, teacher, subject) VALUES (1, 'د.ع', 30, 3, 1)"
            << "DELETE FROM cycles";
        // Courses 2, 4 and 5 use subject 2.
        QTest::newRow("subject of a course") << "subjects"
                                             << "sub_id"
                                             << ""
                                             << "DELETE FROM courses WHERE subject = 2";
        QTest::newRow("subject of a cycle")
            << "subjects"
            << "sub_id"
            << "DELETE FROM courses WHERE subject = 2; "
               "INSERT INTO cycles (cost, currency, percentage, teacher, subject) VALUES (1, 'د.ع', 30, 1, 2)"
            << "DELETE FROM cycles";
        // No student is seeded in this class, so the one inserted here gets id 1, which the
        // attendance row then uses.
        QTest::newRow("course with attendance")
            << "courses"
            << "cour_id"
            << "INSERT INTO student (fullname, class, study, gender) VALUES ('علي', 2, 'صباحي', 'ذكر'); "
               "INSERT INTO attendance (time, year, user, course) VALUES ('10:00:00', '2024', 1, 3)"
            << "DELETE FROM attendance";
        QTest::newRow("course with degrees") << "courses"
                                             << "cour_id"
                                             << "INSERT INTO degree (title, course) VALUES ('شهري', 3)"
                                             << "DELETE FROM degree";
    }

    // The same delete runs twice on the same id. It must throw while the reference exists and
    // remove exactly one row afterwards, so the reference is the only thing that changed between
    // the two.
    void refusedDeletes()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, referrer);
        QFETCH(QString, release);
        // The row under test: teacher 3, subject 2 or course 3.
        const qint64 id = table == QLatin1String("subjects") ? 2 : 3;
        // The text is cut at each semicolon followed by a space, so no value in a referrer may
        // contain that pair. Skipping empty parts means an empty referrer runs nothing.
        for (const QString &sql : referrer.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            test::exec(sql);

        DatabaseManager &db = DatabaseManager::instance();
        // A lambda without a declared return type needs the same type from each return, so the
        // three delete methods must agree on theirs.
        auto remove = [&] {
            if (table == QLatin1String("teachers"))
                return db.deleteTeacher(id);
            if (table == QLatin1String("subjects"))
                return db.deleteSubject(id);
            return db.deleteCourse(id);
        };
        // Table and column names cannot be bound as SQL parameters, so they go into the text. The
        // first arg call fills %1 and %2 together, and the second fills %3.
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3").arg(table, key).arg(id);
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, remove());
        QCOMPARE(test::scalar(count), 1);

        test::exec(release);
        QCOMPARE(remove(), 1);
        QCOMPARE(test::scalar(count), 0);
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
};

// Runs without a display. The generated .moc file is included below because the class with
// Q_OBJECT lives in this source file.
QTEST_GUILESS_MAIN(TestTeaching)
#include "tst_teaching.moc"

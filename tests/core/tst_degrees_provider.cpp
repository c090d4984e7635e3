/*
 * Drives a Degree_Provider against a freshly filled database and checks the course choice, the
 * list of degrees, their sendings and what happens when SQLite refuses. Rows go in through raw
 * SQL, the holder is called as a screen would call it, and results are read back both from its
 * getters and from the tables. A Watcher listens to changed() and compares the last notification
 * with the final state, so a missing or too early signal fails the test. Within a test the steps
 * build on one holder, so their order matters.
 */
#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "state/Degree_Provider.h"

#include <QSignalSpy>
#include <QtTest>
#include <SQLiteCpp/Exception.h>

using namespace calvetra;

namespace {

// What a watching screen would draw from: taken at every changed(), so the last one must match
// the holder's final state.
struct Selection
{
    QString study;
    QStringList classTypes;
    QString classId;
    bool selected;
    bool pickerEnabled;
    // The cour_id values in the order the holder lists them, so comparing two selections also
    // compares the order of their courses.
    QList<qint64> courses;
    bool courseChosen;
    QString courseId;

    // The defaulted comparison covers the fields declared here, so a field added later joins the
    // check without further work, provided selectionOf() fills it.
    bool operator==(const Selection &) const = default;
};

// Reads the holder through its public getters alone. The returned braces fill Selection by
// position, so their order must follow the declaration order of the fields; two neighbouring
// QString or bool values swapped by mistake would still compile.
Selection selectionOf(const Degree_Provider &holder)
{
    QList<qint64> courses;
    for (const Row &row : holder.courses())
        courses << row.value("cour_id").toLongLong();
    return {
        holder.study(), holder.classTypes(),     holder.classId(), holder.isSelected(), holder.isCoursePickerEnabled(),
        courses,        holder.isCourseChosen(), holder.courseId()};
}

// Keeps a reference to the holder, so it has to be declared after the holder and go out of scope
// before it.
class Watcher
{
public:
    explicit Watcher(Degree_Provider &holder)
        : m_holder(holder)
    {
        // The lambda runs inside the emit, so it sees the holder as a screen would at that moment.
        // It captures this, which is why the destructor has to cut the connection: the holder
        // lives on after the block that owns the watcher.
        m_connection = QObject::connect(&holder, &Degree_Provider::changed, [this] {
            ++count;
            last = selectionOf(m_holder);
            // Overwritten at every notification. A busy flag may be up in an earlier one, as while
            // loading; what counts is that the last one finds all five down.
            busy = m_holder.isAdding() || m_holder.isDeleting() || m_holder.isUpdatingState() ||
                   m_holder.isLoadingDegree() || m_holder.isLoadingDegreeSend();
        });
    }

    ~Watcher() { QObject::disconnect(m_connection); }

    // Notified at least once, and the last notification saw the final state with no busy flag.
    bool settled() const { return count > 0 && last == selectionOf(m_holder) && !busy; }

    // Never reset, so a new Watcher per block is what ties a notification to the calls made in
    // that block.
    int count = 0;
    Selection last{};
    bool busy = false;

private:
    Degree_Provider &m_holder;
    QMetaObject::Connection m_connection;
};

} // namespace

class TestDegreeProvider : public QObject
{
    Q_OBJECT

private slots:

    // Qt Test runs this before each test function. The rows get ids from 1 in the order they are
    // inserted, and the tests name them by those ids.
    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        DatabaseManager::instance().database();
        test::exec("INSERT INTO teachers (fullname) VALUES ('يوسف'), ('سارة')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء'), ('رياضيات')");
        // Course 1 is morning, class 2, section A; course 2 is morning, class 2, section C; course
        // 3 is evening, class 3, section A. The course lists expected in courseSelection() follow
        // from these differences.
        test::exec("INSERT INTO courses (subject, day, date_start, date_end, date_type, classT, teacher, class) VALUES "
                   "(1, 'الأحد', '8:00 AM', '9:00 AM', 'صباحي', 'A', 1, 2), "
                   "(2, 'الاثنين', '9:00 AM', '10:00 AM', 'صباحي', 'C', 2, 2), "
                   "(1, 'الأحد', '4:00 PM', '5:00 PM', 'مسائي', 'A', 1, 3)");
        test::exec("INSERT INTO student (fullname, class, study, gender, phone1, phone2) VALUES "
                   "('زينب', 2, 'صباحي', 'أنثى', '0770', '0780')");
    }

    // Runs after a failed test too. Without the reset, the next init() would build the new
    // TestDocuments while the old one was still alive, since make_unique finishes before the
    // assignment frees the old object.
    void cleanup() { m_docs.reset(); }

    void courseSelection()
    {
        Degree_Provider holder;
        QCOMPARE(holder.study(), QStringLiteral("صباحي"));
        // The shift and the section have defaults from the start, yet that does not count as a
        // selection: isSelected() stays false until refreshGet() is called.
        QCOMPARE(holder.classTypes(), QStringList{"A"});
        QVERIFY(holder.classId().isEmpty());
        QVERIFY(!holder.isSelected() && !holder.isCoursePickerEnabled() && !holder.isCourseChosen());

        // Nothing chosen yet: the picker stays off.
        {
            Watcher watcher(holder);
            holder.checkState();
            QVERIFY(watcher.settled());
            QVERIFY(!holder.isCoursePickerEnabled());
        }

        // A shift before any level: the picker opens but no courses can be read yet.
        {
            Watcher watcher(holder);
            // The same shift as the default. Passing it still notifies and turns the selection on,
            // so the holder must not skip a value that equals the current one.
            holder.refreshGet("Study", QStringLiteral("صباحي"));
            QVERIFY(watcher.settled());
            QVERIFY(holder.isSelected() && holder.isCoursePickerEnabled());
            QVERIFY(holder.courses().isEmpty());
            QVERIFY(!holder.getCourses());
        }

        {
            Watcher watcher(holder);
            // The level arrives here as an int and further down as text; classId() gives text in
            // both cases. Of the two morning courses of class 2, course 2 is left out because its
            // section C is not among the chosen sections.
            holder.refreshGet("class", 2);
            QVERIFY(watcher.settled());
            QCOMPARE(holder.classId(), QStringLiteral("2"));
            QCOMPARE(selectionOf(holder).courses, QList<qint64>({1}));
        }

        // Saving the sections alone stores them; the next check reads the courses again.
        {
            Watcher watcher(holder);
            holder.refreshGet("ClassTypesSave", QStringList{"A", "C"});
            QVERIFY(watcher.settled());
            QCOMPARE(holder.classTypes(), QStringList({"A", "C"}));
            QCOMPARE(selectionOf(holder).courses, QList<qint64>({1}));
            holder.checkState();
            QVERIFY(watcher.settled());
            // Course 2 stands before course 1, and the next block relies on that when it picks
            // index 0.
            QCOMPARE(selectionOf(holder).courses, QList<qint64>({2, 1}));
        }

        {
            Watcher watcher(holder);
            // The argument is a place in courses(), not a course id: index 0 is the course with id
            // 2, taught by the second teacher.
            holder.refreshGetCourses(0);
            QVERIFY(watcher.settled());
            QVERIFY(holder.isCourseChosen());
            QCOMPARE(holder.courseId(), QStringLiteral("2"));
            QCOMPARE(holder.subject(), QStringLiteral("رياضيات"));
            QCOMPARE(holder.teacher(), QStringLiteral("سارة"));
            QCOMPARE(holder.classTitle(), QStringLiteral("A1"));
            QCOMPARE(holder.study(), QStringLiteral("صباحي"));
            QCOMPARE(holder.classId(), QStringLiteral("2"));
            // U+2067 opens a right-to-left isolate around the whole phrase, U+2066 a left-to-right
            // one around each time, and U+2069 closes the innermost open one. That is why two of
            // them stand at the end.
            QCOMPARE(holder.period(), QStringLiteral("\u2067\u20669:00 AM\u2069 ألى \u206610:00 AM\u2069\u2069"));
        }

        // An index outside the list changes nothing.
        {
            Watcher watcher(holder);
            holder.refreshGetCourses(5);
            holder.refreshGetCourses(-1);
            // With two courses listed, 0 and 1 are the valid places. A count of zero shows that a
            // bad index does not even notify.
            QCOMPARE(watcher.count, 0);
            QCOMPARE(holder.courseId(), QStringLiteral("2"));
        }

        // Another level un-chooses the course.
        {
            Watcher watcher(holder);
            holder.refreshGet("Study", QStringLiteral("مسائي"));
            holder.refreshGet("class", QStringLiteral("3"));
            QVERIFY(watcher.settled());
            QVERIFY(!holder.isCourseChosen());
            QCOMPARE(selectionOf(holder).courses, QList<qint64>({3}));
        }

        // All sections cleared: no course is offered.
        {
            Watcher watcher(holder);
            // An empty list of sections matches nothing; it does not mean "no filter". The
            // checkState() after it is needed because saving the sections does not read the
            // courses again.
            holder.refreshGet("ClassTypesSave", QStringList{});
            holder.checkState();
            QVERIFY(watcher.settled());
            QVERIFY(holder.courses().isEmpty());
        }
    }

    void degreeOperations()
    {
        Degree_Provider holder;
        Watcher watcher(holder);
        QSignalSpy spy(&holder, &Degree_Provider::changed);

        // The list already holds the new degree without a call to getDataDegree(), so a successful
        // add reloads it. Newest comes first: after the second add, degree 2 is at index 0.
        QVERIFY(holder.addDegree("اختبار شهري", "1"));
        QVERIFY(watcher.settled());
        QCOMPARE(holder.dataDegree().size(), 1);
        QVERIFY(holder.addDegree("اختبار ثان", "2"));
        QCOMPARE(holder.dataDegree().size(), 2);
        QCOMPARE(holder.dataDegree().first().value("title").toString(), QStringLiteral("اختبار ثان"));
        QCOMPARE(holder.dataDegree().first().value("state").toLongLong(), 0);

        // A failed insert is a failure, and the list is not reloaded.
        QTest::ignoreMessage(QtDebugMsg, "خطأ: حدث خطأ أثناء الإدخال: FOREIGN KEY constraint failed");
        // The id 99 matches no row and fails on the foreign key. ignoreMessage() has to come
        // before the call, and the test fails if that message is never printed.
        QVERIFY(!holder.addDegree("اختبار", "99"));
        QVERIFY(!holder.addDegree("اختبار", "abc"));
        QVERIFY(watcher.settled());
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree"), 2);

        // The state is written and mirrored at the index without a reload.
        holder.setDegreeId("2");
        QTest::ignoreMessage(QtDebugMsg, "تم التحديث بنجاح");
        // The arguments are the new state and the place in the list. The row to write comes from
        // setDegreeId(), so id and index must point at the same degree: here id 2 at index 0.
        QVERIFY(holder.updateStateDegree(1, 0));
        QVERIFY(watcher.settled());
        QCOMPARE(holder.dataDegree().first().value("state").toLongLong(), 1);
        QCOMPARE(test::scalar("SELECT state FROM degree WHERE degree_id = 2"), 1);

        holder.setDegreeId("99");
        QTest::ignoreMessage(QtDebugMsg, "خطأ: لم يتم العثور على درجة بهذا المعرف");
        // No row has id 99, so the update counts as failed and the mirrored state stays 1 although
        // 0 was passed.
        QVERIFY(!holder.updateStateDegree(0, 0));
        QCOMPARE(holder.dataDegree().first().value("state").toLongLong(), 1);

        // Sendings of the current degree.
        holder.setDegreeId("2");
        holder.getDataDegreeSend();
        QCOMPARE(holder.dataDegreeSend().size(), 1);
        // The list has a row before anything is stored in degree_send, and its sending columns are
        // null until addDegreeSend() fills them.
        QVERIFY(holder.dataDegreeSend().first().value("ds_id_phone1").isNull());
        QVERIFY(holder.addDegreeSend("1", "2", "0770"));
        QVERIFY(watcher.settled());
        QCOMPARE(holder.dataDegreeSend().first().value("toNumber_phone1").toString(), QStringLiteral("0770"));
        QTest::ignoreMessage(QtDebugMsg, "خطأ: حدث خطأ أثناء الإدخال: FOREIGN KEY constraint failed");
        QVERIFY(!holder.addDegreeSend("99", "2", "0780"));
        QTest::ignoreMessage(QtDebugMsg, "ex=Invalid id: \"x\"");
        // The text x fails when it is read as an id, with its own message, while 99 above is a
        // proper id that the foreign key refuses. Both end in false and leave the single stored
        // sending.
        QVERIFY(!holder.addDegreeSend("x", "2", "0780"));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree_send"), 1);

        // A refused delete is a failure and keeps everything.
        test::exec("CREATE TRIGGER keep BEFORE DELETE ON degree BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QTest::ignoreMessage(QtDebugMsg, "خطأ: حدث خطأ أثناء حذف الدرجة: refused");
        QVERIFY(!holder.deleteDegree());
        QVERIFY(watcher.settled());
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree_send"), 1);
        test::exec("DROP TRIGGER keep");

        // Removes the current degree, id 2, together with its sending; degree 1 stays.
        QVERIFY(holder.deleteDegree());
        QVERIFY(watcher.settled());
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree"), 1);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree_send"), 0);
        holder.getDataDegree();
        QCOMPARE(holder.dataDegree().size(), 1);
        QVERIFY(spy.count() > 0);
    }

    void failedReadsKeepTheListAndPassOn()
    {
        Degree_Provider holder;
        holder.addDegree("اختبار", "1");
        holder.setDegreeId("1");
        holder.getDataDegreeSend();
        // With both tables gone, each read throws from SQLite, while the lists loaded above still
        // hold one row each.
        test::exec("DROP TABLE degree_send");
        test::exec("DROP TABLE degree");

        Watcher watcher(holder);
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, holder.getDataDegree());
        // The exception passes on to the caller, but changed() must still come with the loading
        // flags down, or a screen would go on showing that it loads.
        QVERIFY(watcher.settled());
        QCOMPARE(holder.dataDegree().size(), 1);
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, holder.getDataDegreeSend());
        QVERIFY(watcher.settled());
        QCOMPARE(holder.dataDegreeSend().size(), 1);
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
};

QTEST_GUILESS_MAIN(TestDegreeProvider)
#include "tst_degrees_provider.moc"

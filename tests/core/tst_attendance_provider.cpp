/*
 * Tests Attendance_Provider, the state behind taking attendance: shift, level and sections lead to
 * a list of lectures, one lecture is chosen, and cards are then recorded against it. The tests
 * drive it through its public calls and watch its signals with QSignalSpy, while the records go to
 * a real database. init() supplies the documents folder, the fixed clock, the institute and an
 * academic year, without which nothing is recorded. Much of what is checked is what a later choice
 * does to an earlier one, and when messages and sounds are sent.
 */
#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "settings/AppSettings.h"
#include "state/Attendance_Provider.h"

#include <QSignalSpy>
#include <QtTest>

using namespace calvetra;

namespace {

const QString kMorning = QStringLiteral("صباحي");
const QString kEvening = QStringLiteral("مسائي");
const QDate kToday(2025, 3, 7);

// Level 2 morning A: زينب (card C1), مريم (no card), سارة (C6); B: علي (C2); evening A: حسن (C4).
// Lectures 1 (فيزياء) and 2 (رياضيات): level 2 morning A; 3: level 2 evening A; 4: level 3 morning A.
void buildInstitute()
{
    // Two teachers, so that lecture 2 shows a different name from lecture 1 and a mixed-up lecture
    // is noticed.
    test::exec("INSERT INTO teachers (fullname) VALUES ('يوسف'), ('أحمد')");
    test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء'), ('رياضيات')");
    test::exec("INSERT INTO student (fullname, class, classType, study, gender, code) VALUES "
               "('زينب', 2, 'A', 'صباحي', 'أنثى', 'C1'), ('علي', 2, 'B', 'صباحي', 'ذكر', 'C2'), "
               "('مريم', 2, 'A', 'صباحي', 'أنثى', 'null'), ('حسن', 2, 'A', 'مسائي', 'ذكر', 'C4'), "
               "('سارة', 2, 'A', 'صباحي', 'أنثى', 'C6')");
    test::exec("INSERT INTO courses (subject, day, date_start, date_end, date_type, classT, teacher, class) VALUES "
               "(1, 'الأحد', '8:00 AM', '9:00 AM', 'صباحي', 'A', 1, 2), "
               "(2, 'الأحد', '9:00 AM', '10:00 AM', 'صباحي', 'A', 2, 2), "
               "(1, 'الأحد', '4:00 PM', '5:00 PM', 'مسائي', 'A', 1, 2), "
               "(1, 'الأحد', '8:00 AM', '9:00 AM', 'صباحي', 'A', 1, 3)");
}

// Puts the year straight into the settings held in memory; a test can call it again to change the
// year while a holder is alive.
void loadYear(const QString &year)
{
    AppSettings::loadFromRow({{"infoApp", "1"}, {"theYear", year}});
}

// Level 2, morning, section A, and the lecture with that cour_id chosen.
void chooseLecture(Attendance_Provider &holder, int courseId)
{
    // A new holder already stands on morning and section A, so the level is all that is missing.
    holder.refreshGet("class", "2");
    for (int i = 0; i < holder.courses().size(); ++i) {
        // refreshGetCourses() takes a position in the list, not a cour_id. The newest lecture
        // comes first, so lecture 1 is at position 1.
        if (holder.courses()[i].value("cour_id").toInt() == courseId)
            holder.refreshGetCourses(i);
    }
    // A failed QVERIFY returns from this helper alone; the test that called it still runs on.
    QVERIFY(holder.isReady());
}

} // namespace

class TestAttendanceProvider : public QObject
{
    Q_OBJECT

private slots:

    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        m_clock = std::make_unique<test::FixedClock>(QDateTime(kToday, QTime(10, 0, 0)));
        DatabaseManager::instance().database();
        buildInstitute();
        loadYear("2024-2025");
    }

    void cleanup()
    {
        // The settings are static and outlive the test, so they are cleared to keep the year from
        // leaking into the next one.
        AppSettings::reset();
        m_clock.reset();
        m_docs.reset();
    }

    void startsEmpty()
    {
        Attendance_Provider holder;
        QCOMPARE(holder.study(), kMorning);
        QCOMPARE(holder.classTypes(), QStringList({"A"}));
        QVERIFY(!holder.hasClassLevel());
        QVERIFY(!holder.coursesEnabled());
        QCOMPARE(holder.attendanceDay(), kToday);
        QCOMPARE(holder.attendanceDayText(), QStringLiteral("2025-03-07"));

        QSignalSpy messages(&holder, &Attendance_Provider::message);
        // Without a chosen lecture, capture is refused: the call returns false, capture stays off
        // and one message says why.
        QVERIFY(!holder.refreshGet("qr"));
        QVERIFY(!holder.captureOn());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].toString(), QStringLiteral("حدد البيانات اولاً"));
    }

    void choosingALecture()
    {
        Attendance_Provider holder;
        holder.refreshGet("Study", kEvening);
        // Choosing a shift alone is enough to enable the lecture list, but it stays empty until
        // there is a level.
        QVERIFY(holder.selectionMade());
        QVERIFY(holder.coursesEnabled());
        QVERIFY(holder.courses().isEmpty()); // no level yet
        holder.refreshGet("class", "2");
        QCOMPARE(holder.courses().size(), 1);
        // حسن is the one evening student in section A of level 2, and lecture 3 the one lecture.
        QCOMPARE(holder.totalStudent(), 1);

        holder.refreshGet("Study", kMorning);
        QCOMPARE(holder.courses().size(), 2);
        QCOMPARE(holder.courses()[0].value("cour_id").toInt(), 2);
        // زينب, مريم and سارة; علي is in section B, which is not selected.
        QCOMPARE(holder.totalStudent(), 3);

        holder.refreshGet("Study", kEvening); // the list is now the evening's
        QCOMPARE(holder.courses().size(), 1);
        holder.refreshGet("Study", kMorning);
        // Position 0 of the morning list is lecture 2, the newest, as the checks below confirm.
        holder.refreshGetCourses(0);
        QVERIFY(holder.courseChosen());
        // The lecture's own shift and level are taken over.
        QCOMPARE(holder.study(), holder.courses()[0].value("date_type").toString());
        QCOMPARE(holder.classLevel(), holder.courses()[0].value("class").toString());
        QCOMPARE(holder.courseId(), QStringLiteral("2"));
        QCOMPARE(holder.subTitle(), QStringLiteral("رياضيات"));
        QCOMPARE(holder.teacherName(), QStringLiteral("أحمد"));
        QCOMPARE(holder.classTitle(), QStringLiteral("A1"));
        // The whole text is wrapped in a right-to-left isolate and each time in a left-to-right
        // one, so that "9:00 AM" is not reordered inside the Arabic.
        QCOMPARE(holder.coursePeriod(), QStringLiteral("\u2067\u20669:00 AM\u2069 ألى \u206610:00 AM\u2069\u2069"));
        QVERIFY(holder.isReady());
    }

    void choiceSwitchesTheLectureOff_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("shift") << "Study" << QVariant(kEvening);
        // Choosing the value that is already set still drops the lecture.
        QTest::newRow("same shift again") << "Study" << QVariant(kMorning);
        QTest::newRow("level") << "class" << QVariant("3");
        QTest::newRow("section ticked") << "section" << QVariant("B");
        QTest::newRow("sections saved") << "ClassTypesSave" << QVariant(QStringList{"A", "C"});
    }

    void choiceSwitchesTheLectureOff()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, value);
        Attendance_Provider holder;
        chooseLecture(holder, 1);
        // One student is recorded first, so that the empty list further down proves it was
        // cleared.
        QCOMPARE(holder.qr_check("C1").kind, AttendanceOutcome::Recorded);
        QCOMPARE(holder.presentRows().size(), 1);

        QSignalSpy changed(&holder, &Attendance_Provider::changed);
        // Ticking a single section has its own method; the other choices go through refreshGet().
        if (kind == "section")
            holder.setSection(value.toString(), true);
        else
            holder.refreshGet(kind, value);
        QVERIFY(!changed.isEmpty());
        QVERIFY(!holder.courseChosen());
        QVERIFY(!holder.isReady());
        QVERIFY(holder.presentRows().isEmpty());
        // The id outlives the choice, so courseId() does not show whether a lecture is chosen;
        // courseChosen() and isReady() do.
        QCOMPARE(holder.courseId(), QStringLiteral("1")); // kept until another lecture is chosen

        QVERIFY(!holder.refreshGet("qr"));
        QVERIFY(!holder.captureOn());
        // A reload must not fill the list again from the id that was kept.
        holder.getData();
        QVERIFY(holder.presentRows().isEmpty());
    }

    void recording_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("failingDisk");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("present");
        QTest::newRow("done") << "C1" << false << int(AttendanceOutcome::Recorded) << "تم تسجيل الحضور بنجاح" << 1;
        // An unknown card is reported in the outcome alone: its text is empty and no message is
        // sent.
        QTest::newRow("unknown card") << "X1" << false << int(AttendanceOutcome::UnknownCard) << QString() << 0;
        QTest::newRow("database error") << "C1" << true << int(AttendanceOutcome::Failed)
                                        << "لم يتم تسجيل الحضور\n disk is full" << 0;
    }

    void recording()
    {
        QFETCH(QString, code);
        QFETCH(bool, failingDisk);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, present);
        Attendance_Provider holder;
        chooseLecture(holder, 1);
        // The trigger makes the insert fail with a known text, which then has to appear on the
        // second line of the message.
        if (failingDisk)
            test::exec("CREATE TRIGGER refuse BEFORE INSERT ON attendance BEGIN SELECT RAISE(ABORT, 'disk is full'); "
                       "END");

        QSignalSpy messages(&holder, &Attendance_Provider::message);
        QSignalSpy changed(&holder, &Attendance_Provider::changed);
        const AttendanceOutcome outcome = holder.qr_check(code);
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.message, message);
        // A message is sent exactly when the outcome has text.
        QCOMPARE(messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(messages[0][0].toString(), message);
        QCOMPARE(holder.presentRows().size(), present);
        QVERIFY(!holder.busy());
        // Even a scan that records nothing announces at least two changes, and the holder is no
        // longer busy at the end.
        QVERIFY(changed.size() >= 2);
    }

    void alreadyRecordedAndNewYear()
    {
        Attendance_Provider holder;
        chooseLecture(holder, 1);
        QCOMPARE(holder.qr_check("C1").kind, AttendanceOutcome::Recorded);
        const AttendanceOutcome again = holder.qr_check("C1");
        QCOMPARE(again.kind, AttendanceOutcome::AlreadyRecorded);
        QCOMPARE(again.message, QStringLiteral("تم تسجيل الحضور بالفعل من قبل"));

        // The same holder stays in use, so the year has to be read at each scan and not kept from
        // the start.
        loadYear("2025-2026");
        QCOMPARE(holder.qr_check("C1").kind, AttendanceOutcome::Recorded);
        // The list is not limited to one academic year, so both records of زينب appear in it.
        QCOMPARE(holder.presentRows().size(), 2);
        // One student twice is still one student present.
        QCOMPARE(holder.presentStudents(), 1);
        // Absent is the total less the different students present: 3 - 1 = 2. Counting rows would
        // give 1.
        QCOMPARE(holder.absentStudents(), 2);
    }

    void withoutAcademicYear_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("settings never saved") << false;
        QTest::newRow("saved without a year") << true;
    }

    void withoutAcademicYear()
    {
        QFETCH(bool, saved);
        // Takes away the year that init() loaded.
        AppSettings::reset();
        if (saved)
            loadYear(QString());
        Attendance_Provider holder;
        chooseLecture(holder, 1);
        QSignalSpy messages(&holder, &Attendance_Provider::message);
        const QString text = QStringLiteral("أدخل معلومات المعهد (السنة) اولاً");

        const AttendanceOutcome card = holder.qr_check("C1");
        QCOMPARE(card.kind, AttendanceOutcome::NoAcademicYear);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].toString(), text);
        QVERIFY(!holder.busy());

        // The static call has no holder to send a message through, so its caller must show the
        // text from the outcome.
        const AttendanceOutcome manual = Attendance_Provider::recordAttendance(1, "id", "3");
        QCOMPARE(manual.kind, AttendanceOutcome::NoAcademicYear);
        QCOMPARE(manual.message, text);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM attendance"), qint64(0));
    }

    void manualEntryOutcomes_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("done") << "3" << int(AttendanceOutcome::Recorded) << "تم تسجيل الحضور بنجاح";
        QTest::newRow("bad id") << "x" << int(AttendanceOutcome::Failed) << "لم يتم تسجيل الحضور\n Invalid user ID";
        // The id is well formed but belongs to nobody, so the refusal comes from the database and
        // its text is passed on.
        QTest::newRow("nobody") << "99" << int(AttendanceOutcome::Failed)
                                << "لم يتم تسجيل الحضور\n FOREIGN KEY constraint failed";
    }

    void manualEntryOutcomes()
    {
        QFETCH(QString, id);
        QFETCH(int, kind);
        QFETCH(QString, message);
        const AttendanceOutcome outcome = Attendance_Provider::recordAttendance(1, "id", id);
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.recorded(), kind == AttendanceOutcome::Recorded);
    }

    void recordingWhilePastDayShownGoesToToday()
    {
        Attendance_Provider holder;
        chooseLecture(holder, 1);
        // Shows 5 March while the clock stands at 7 March.
        QVERIFY(holder.selectStartDate(kToday.addDays(-2)));
        QCOMPARE(holder.qr_check("C1").kind, AttendanceOutcome::Recorded);
        // The record belongs to the clock's day, so the list of the day shown stays empty.
        QVERIFY(holder.presentRows().isEmpty());
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM attendance WHERE date = '2025-03-07'"), qint64(1));

        QVERIFY(holder.selectStartDate(kToday));
        QCOMPARE(holder.presentRows().size(), 1);
        QVERIFY(!holder.selectStartDate(kToday)); // same day: nothing to do
        // A date too far back is refused in the same way, by returning false.
        QVERIFY(!holder.selectStartDate(QDate(1899, 12, 31)));
    }

    void soundOnlyWhenTheCountChangesToNonZero()
    {
        Attendance_Provider holder;
        // The spy is attached before the lecture is chosen, so a sound caused by that first load
        // would be counted too.
        QSignalSpy sound(&holder, &Attendance_Provider::soundRequested);
        chooseLecture(holder, 1);
        QCOMPARE(sound.size(), 0); // nobody present yet

        holder.qr_check("C1");
        QCOMPARE(sound.size(), 1);
        holder.qr_check("C1"); // already recorded: no reload
        holder.getData();      // same count
        QCOMPARE(sound.size(), 1);

        // The fall to zero is silent but still remembered, which is why going back to one record
        // sounds again.
        holder.selectStartDate(kToday.addDays(-1)); // count falls to zero
        QCOMPARE(sound.size(), 1);
        holder.selectStartDate(kToday); // back to one
        QCOMPARE(sound.size(), 2);
        holder.qr_check("C6");
        QCOMPARE(sound.size(), 3);
    }

    void absentCounterMatchesAbsentList()
    {
        Attendance_Provider holder;
        chooseLecture(holder, 1);
        holder.qr_check("C1");
        // سارة attends the other lecture: still absent from this one.
        QCOMPARE(Attendance_Provider::recordAttendance(2, "card", "C6").kind, AttendanceOutcome::Recorded);
        holder.getData();
        // Asks for the absent list with the holder's own lecture and day, so that counter and list
        // answer the same question.
        const Rows absent = DatabaseManager::instance().getStudentAttendanceOverview(
            "[A]", 2, kMorning, "الغياب", holder.courseId(), holder.attendanceDayText());
        QCOMPARE(holder.totalStudent(), 3);
        QCOMPARE(holder.presentStudents(), 1);
        QCOMPARE(holder.absentStudents(), 2);
        QCOMPARE(absent.size(), 2);
    }

    void captureAndPanel()
    {
        Attendance_Provider holder;
        chooseLecture(holder, 1);
        QVERIFY(holder.refreshGet("qr"));
        QVERIFY(holder.captureOn());
        QVERIFY(!holder.panelOpen());

        QSignalSpy changed(&holder, &Attendance_Provider::changed);
        // Opening the panel switches capture off, and both are announced by a single signal.
        holder.change();
        QCOMPARE(changed.size(), 1);
        QVERIFY(holder.panelOpen());
        QVERIFY(!holder.captureOn());

        holder.refreshGet("qr");
        QVERIFY(holder.captureOn());
        changed.clear();
        // close() switches capture off without a signal, so anything that listens to changed() is
        // not told.
        holder.close();
        QVERIFY(!holder.captureOn());
        QCOMPARE(changed.size(), 0);
    }

    void deleting()
    {
        Attendance_Provider holder;
        chooseLecture(holder, 1);
        holder.qr_check("C1");
        holder.qr_check("C6");
        // A copy of the list, latest first: سارة at 0 and زينب at 1. It does not follow later
        // deletions.
        const Rows shown = holder.presentRows();

        QSignalSpy asked(&holder, &Attendance_Provider::deleteRequested);
        // This call merely asks: it sends the row for confirmation and deletes nothing.
        QVERIFY(holder.DeleteAttendance(shown, 1));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0][0].toMap().value("fullname").toString(), QStringLiteral("زينب"));
        // Two rows are shown, so position 2 is already past the end.
        QVERIFY(!holder.DeleteAttendance(shown, 2));

        QSignalSpy messages(&holder, &Attendance_Provider::message);
        // The actual deletion, which also reloads the list, leaving one row.
        QVERIFY(holder.DeleteAttendance_Code(holder.presentRows(), 1));
        QCOMPARE(messages.takeFirst()[0].toString(), QStringLiteral("تم الحذف بنجاح"));
        QCOMPARE(holder.presentRows().size(), 1);

        // The row is gone already: reported, and the sheet stays open.
        QVERIFY(!holder.DeleteAttendance_Code(shown, 1));
        QCOMPARE(messages.takeFirst()[0].toString(), QStringLiteral("لم يتم حذف بنجاح"));
        // A position outside the list gives the same message as a record that no longer exists.
        QVERIFY(!holder.DeleteAttendance_Code(shown, 5));
        QCOMPARE(messages.takeFirst()[0].toString(), QStringLiteral("لم يتم حذف بنجاح"));
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
    std::unique_ptr<test::FixedClock> m_clock;
};

QTEST_GUILESS_MAIN(TestAttendanceProvider)
#include "tst_attendance_provider.moc"

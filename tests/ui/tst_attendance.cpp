/*
 * Drives the attendance pages as a user would and compares what they show with what the database
 * holds. Each test puts a page into a Frame, clicks its buttons or sends it keys, then reads the
 * popup's text, the list's rows and a count from SQL. The pages share the settings, the database
 * and the attendance provider, so init() builds all of that up before each test and cleanup()
 * takes it down in reverse. The ids written in the tests, students 1 to 3 and lecture 1, hold only
 * when the database starts empty.
 */
#include "TestSupport.h"
#include "attendance/AttendancePrint.h"
#include "attendance/Attendance_Manage.h"
#include "attendance/StudentAttendance.h"
#include "attendance/add_Attendance.h"
#include "attendance/show_Attendance.h"
#include "common/BottomSheet.h"
#include "common/CardList.h"
#include "common/CardReaderListener.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/ShowPDF.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "settings/AppSettings.h"
#include "shell/Theme.h"
#include "state/Attendance_Provider.h"
#include "state/Providers.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace calvetra;

namespace {

// A Friday, like the day of the lecture in buildInstitute(). The fixed clock is set to it and the
// tests spell it out as "2025-03-07", so all of these have to change together.
const QDate kToday(2025, 3, 7);

// Level 2 morning A: زينب (card C1), مريم (no card), سارة (card C6); lecture 1 (فيزياء) for them.
void buildInstitute()
{
    // The teacher and the subject go in before the lecture, which refers to both by id 1.
    test::exec("INSERT INTO teachers (fullname) VALUES ('يوسف')");
    test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
    // The order of the rows decides the ids: زينب is 1, مريم 2, سارة 3. A student without a card
    // has the text 'null' as code, not an SQL NULL.
    test::exec("INSERT INTO student (fullname, class, classType, study, gender, code) VALUES "
               "('زينب', 2, 'A', 'صباحي', 'أنثى', 'C1'), ('مريم', 2, 'A', 'صباحي', 'أنثى', 'null'), "
               "('سارة', 2, 'A', 'صباحي', 'أنثى', 'C6')");
    test::exec("INSERT INTO courses (subject, day, date_start, date_end, date_type, classT, teacher, class) VALUES "
               "(1, 'الجمعة', '8:00 AM', '9:00 AM', 'صباحي', 'A', 1, 2)");
}

// Can be called again in the middle of a test to change the settings under an open page. With
// false the academic year is empty, and the pages then refuse to record.
void loadSettings(bool withYear = true)
{
    AppSettings::loadFromRow({{"infoApp", "1"},
                              {"titleApp", "معهد النور"},
                              {"subTitleApp", "للغات"},
                              {"theYear", withYear ? "2024-2025" : ""},
                              {"logoApp", AppSettings::defaultLogo().toBase64()}});
}

// Empty when no popup is open, so a comparison fails with a readable difference instead of
// reaching through a null pointer.
QString popupText()
{
    return MessagePopup::current() ? MessagePopup::current()->text() : QString();
}

// The page as the home screen shows it: inside the navigator of a shown window.
struct Frame
{
    explicit Frame(QWidget *page, QSize size = {1000, 760})
    {
        window.resize(size);
        navigator = new Navigator(&window);
        // The window has no layout, so the navigator is sized by hand. The window is shown last,
        // and it has to be shown: isVisible() is false for any child of a hidden window.
        navigator->resize(window.size());
        navigator->replaceAll(page);
        window.show();
    }

    QWidget window;
    Navigator *navigator;
};

// A reader (or a person) typing: each key `gapMs` after the previous one, then Enter.
void typeCode(QWidget *target, CardReaderListener *reader, const QString &code, qint64 gapMs)
{
    // The reader asks this counter for the time, so nothing has to wait. With a gap of 300 the
    // keys of "C6" come at 1300 and 1600 and Enter at 1900; with a gap of 10 they come at 1010,
    // 1020 and 1030.
    qint64 now = 1000;
    reader->setClock([&now] { return now; });
    for (const QChar ch : code) {
        now += gapMs;
        // Keys are sent as single Latin-1 characters, so a code may not contain anything else.
        QTest::keyClick(target, ch.toLatin1());
    }
    now += gapMs;
    QTest::keyClick(target, Qt::Key_Return);
}

} // namespace

class TestAttendanceScreens : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase()
    {
        Navigator::setAnimationsEnabled(false);
        Theme::apply(*qApp);
    }

    void init()
    {
        // The list of classes is static and outlives a test, so it is set again before any page
        // reads it.
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        // The order counts: the documents and the clock are in place before the database is
        // opened, the rows need the open database, and the provider is reset last, over finished
        // data.
        m_docs = std::make_unique<test::TestDocuments>();
        m_clock = std::make_unique<test::FixedClock>(QDateTime(kToday, QTime(10, 0, 0)));
        DatabaseManager::instance().database();
        buildInstitute();
        loadSettings();
        providers::attendance().reset();
    }

    void cleanup()
    {
        // The provider is reset while the clock and the documents still exist; the documents go
        // last, as they came first.
        providers::attendance().reset();
        AppSettings::reset();
        m_clock.reset();
        m_docs.reset();
    }

    void captureNeedsTheSetup()
    {
        auto *page = new Attendance_Manage;
        Frame frame(page);
        auto *capture = page->findChild<QPushButton *>("captureButton");

        // Nothing chosen: the first message is replaced by the second.
        capture->click();
        QCOMPARE(popupText(), QStringLiteral("خصص البيانات اولاً"));
        QVERIFY(!providers::attendance().captureOn());

        // A lecture chosen, then switched off by a new level: only the first message.
        Attendance_Provider &p = providers::attendance();
        // Index 0 is the only lecture there is. Choosing level "2" a second time, though the value
        // is the same, drops the lecture again, which leaves a level without a lecture.
        p.refreshGet("class", "2");
        p.refreshGetCourses(0);
        p.refreshGet("class", "2");
        capture->click();
        QCOMPARE(popupText(), QStringLiteral("حدد البيانات اولاً"));
        QVERIFY(!p.captureOn());
    }

    void readerRecordsFastCodesOnly()
    {
        auto *page = new Attendance_Manage;
        Frame frame(page);
        Attendance_Provider &p = providers::attendance();
        // Capture starts only with a level and a lecture chosen; without these two calls the click
        // below would bring up a message instead.
        p.refreshGet("class", "2");
        p.refreshGetCourses(0);
        auto *add = page->findChild<QToolButton *>("addButton");
        QVERIFY(add->isVisible());
        // The reader exists only while capture is on: none before the click, one after it, and
        // none again once capture is switched off at the end.
        QVERIFY(!page->cardReader());

        page->findChild<QPushButton *>("captureButton")->click();
        QVERIFY(p.captureOn());
        QVERIFY(!add->isVisible());
        QVERIFY(page->cardReader());
        auto *list = page->findChild<CardListView *>("presentList");
        // Watches the model through every change below and fails the test when its signals and its
        // rows disagree.
        QAbstractItemModelTester tester(list->model());

        // Typed by hand: nothing forms a code.
        typeCode(page, page->cardReader(), "C6", 300);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM attendance"), qint64(0));

        // The same code and the same keys as before, only faster, so the gap alone decides whether
        // it counts as a card.
        typeCode(page, page->cardReader(), "C6", 10);
        QCOMPARE(popupText(), QStringLiteral("تم تسجيل الحضور بنجاح"));
        typeCode(page, page->cardReader(), "C1", 10);
        QCOMPARE(list->model()->rowCount(), 2);
        // سارة was read first, yet زينب is expected in the top row: the list does not simply
        // append. Of the three students two are now present, which leaves one absent.
        QCOMPARE(list->rowModel()->rowAt(0).value("fullname").toString(), QStringLiteral("زينب"));
        QCOMPARE(page->findChild<QPushButton *>("presentButton")->text(), QStringLiteral("أجمالي الحضور : 2"));
        QCOMPARE(page->findChild<QPushButton *>("absentButton")->text(), QStringLiteral("أجمالي الغياب : 1"));

        // A second reading of the same card is answered with its own message and adds no row, so
        // the count stays at 2.
        typeCode(page, page->cardReader(), "C1", 10);
        QCOMPARE(popupText(), QStringLiteral("تم تسجيل الحضور بالفعل من قبل"));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM attendance"), qint64(2));

        // A card nobody holds is announced with its code, and recorded for nobody.
        typeCode(page, page->cardReader(), "Q7", 10);
        QCOMPARE(popupText(), unknownCardMessage(QStringLiteral("Q7")));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM attendance"), qint64(2));

        // Without an academic year nothing is tried, and the user is told why.
        loadSettings(false);
        // سارة is already recorded. Without emptying the table the card could be refused as a
        // duplicate, and a count of 0 would not be possible.
        test::exec("DELETE FROM attendance");
        typeCode(page, page->cardReader(), "C6", 10);
        QCOMPARE(popupText(), QStringLiteral("أدخل معلومات المعهد (السنة) اولاً"));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM attendance"), qint64(0));

        // The same button ends the capture, and the button for manual entry comes back.
        page->findChild<QPushButton *>("captureButton")->click();
        QVERIFY(!p.captureOn());
        QVERIFY(add->isVisible());
        QVERIFY(!page->cardReader());
    }

    void manualEntryReportsEachOutcome()
    {
        auto *page = new add_Attendance({"A"}, "2", QStringLiteral("صباحي"), "1", "2025-03-07");
        Frame frame(page);
        auto *list = page->findChild<CardListView *>("absentList");
        QAbstractItemModelTester tester(list->model());
        auto *record = page->findChild<QPushButton *>("recordButton");
        // Nobody is recorded yet, so all three students of the class are listed as absent.
        QCOMPARE(list->model()->rowCount(), 3);

        record->click();
        QCOMPARE(popupText(), QStringLiteral("أختر الطالب اولاً"));

        // By name descending: مريم first.
        page->toggleStudent(0);
        QCOMPARE(*page->chosenStudent(), qint64(2));
        record->click();
        QCOMPARE(popupText(), QStringLiteral("تم تسجيل الحضور بنجاح"));
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(page->findChild<QLabel *>("absentCount")->text(), QStringLiteral("2"));
        // The student recorded left the list, and with it the choice: nobody hidden is recorded.
        QCOMPARE(page->chosenStudent(), std::nullopt);
        record->click();
        QCOMPARE(popupText(), QStringLiteral("أختر الطالب اولاً"));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM attendance"), qint64(1));

        // A store error is a failure with its reason, never a success.
        page->toggleStudent(0);
        // With مريم gone, row 0 is the next student in the list. The id is read before the student
        // is deleted, while the page still holds the choice.
        const qint64 chosen = *page->chosenStudent();
        // Deleted behind the page's back, so that recording breaks the foreign key from attendance
        // to student. This works because the student has no attendance yet.
        test::exec(QStringLiteral("DELETE FROM student WHERE stud_id = %1").arg(chosen));
        record->click();
        QVERIFY2(popupText().startsWith(QStringLiteral("لم يتم تسجيل الحضور")), qPrintable(popupText()));
        // The popup carries the database's own reason after the failure text, and the page stays
        // open for another try.
        QVERIFY(popupText().contains("FOREIGN KEY"));
        QCOMPARE(record->isVisible(), true);

        loadSettings(false);
        // A student is chosen first, so that the answer is about the missing year and not about a
        // missing choice. The count of 1 is still the record of مريم.
        page->toggleStudent(1);
        record->click();
        QCOMPARE(popupText(), QStringLiteral("أدخل معلومات المعهد (السنة) اولاً"));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM attendance"), qint64(1));
    }

    void overviewDeletesAndKeepsSheetOnFailure()
    {
        // Users 1 and 3 are زينب and سارة. The page lists سارة in row 0 and زينب in row 1, on
        // which the two deletions below rely.
        test::exec("INSERT INTO attendance (date, time, user, course, year) VALUES "
                   "('2025-03-07', '08:10:00', 1, 1, '2024-2025'), ('2025-03-07', '08:12:00', 3, 1, '2024-2025')");
        auto *page = new show_Attendance(3, QStringLiteral("فيزياء"), kToday, {"A"}, "2", "A2", QStringLiteral("صباحي"),
                                         "1", "2025-03-07", QStringLiteral("الحضور"), "8:00 AM ألى 9:00 AM");
        Frame frame(page);
        auto *list = page->findChild<CardListView *>("overviewList");
        QCOMPARE(page->rowCount(), 2);

        // The row vanished behind the screen's back: the delete fails and the sheet stays.
        test::exec("DELETE FROM attendance WHERE user = 3");
        // The signal is emitted directly, which spares the test from holding a mouse button down
        // for a real long press.
        emit list->cardLongPressed(0);
        BottomSheet *sheet = BottomSheet::openOn(page);
        QVERIFY(sheet);
        auto *now = sheet->findChild<QPushButton *>("deleteNow");
        // The delete button stays disabled until the box is ticked, and each new sheet has to be
        // confirmed afresh.
        QVERIFY(!now->isEnabled());
        sheet->findChild<QCheckBox *>("confirmDelete")->setChecked(true);
        now->click();
        QCOMPARE(popupText(), QStringLiteral("لم يتم حذف بنجاح"));
        // The same sheet has to be open still, not a new one in its place. It is dismissed by
        // hand, so that the next openOn() finds the sheet for row 1.
        QCOMPARE(BottomSheet::openOn(page), sheet);
        sheet->dismiss();

        emit list->cardLongPressed(1);
        sheet = BottomSheet::openOn(page);
        sheet->findChild<QCheckBox *>("confirmDelete")->setChecked(true);
        sheet->findChild<QPushButton *>("deleteNow")->click();
        QCOMPARE(popupText(), QStringLiteral("تم الحذف بنجاح"));
        QVERIFY(!BottomSheet::openOn(page));
        // One record was removed by the statement above and the other through the sheet, so
        // nothing is left.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM attendance"), qint64(0));
    }

    void printPages_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // The rows enclose the limit of a page: 22 students fit on one, 25 need a second. An empty
        // list still gives one page, not an empty document.
        QTest::newRow("25 present") << QStringLiteral("الحضور") << 25 << 2;
        QTest::newRow("22 absent") << QStringLiteral("الغياب") << 22 << 1;
        QTest::newRow("nobody") << QStringLiteral("الحضور") << 0 << 1;
    }

    void printPages()
    {
        QFETCH(QString, mode);
        QFETCH(int, rows);
        QFETCH(int, pages);
        Rows list;
        for (int i = 0; i < rows; ++i)
            list.append({{"fullname", QStringLiteral("طالب %1").arg(i)}, {"time", "13:05:09"}});
        AttendanceSheet sheet{mode,  30,   QStringLiteral("فيزياء"), kToday,
                              {"A"}, "A2", QStringLiteral("صباحي"),  "8 ألى 9"};
        QCOMPARE(test::pageCount(attendanceDocument(list, sheet, InstituteHeader::fromSettings())), pages);
        if (rows > 0)
            QCOMPARE(attendanceTable(list, kToday).rows.first().at(3), QStringLiteral("\u206613:05:09\u2069"));
    }

    void printNeedsSavedSettings()
    {
        // Undoes what init() loaded, before the page is made, so that the page meets no saved
        // settings at all.
        AppSettings::reset();
        auto *page = new show_Attendance(3, QStringLiteral("فيزياء"), kToday, {"A"}, "2", "A2", QStringLiteral("صباحي"),
                                         "1", "2025-03-07", QStringLiteral("الغياب"), "");
        Frame frame(page);
        // Taken before the click: an unchanged depth proves that no page was opened on top,
        // whatever the message says.
        const int depth = frame.navigator->depth();
        page->findChild<QToolButton *>("printButton")->click();
        // Retries for a while, as the message may appear only after the event loop has run.
        QTRY_COMPARE(popupText(), kSettingsMissingMessage);
        QCOMPARE(frame.navigator->depth(), depth);

        // In this third mode the page has no print button at all. findChild() also works on a page
        // that is not shown, so no Frame is needed.
        show_Attendance all(3, {}, kToday, {"A"}, "2", {}, QStringLiteral("صباحي"), "1", {}, QStringLiteral("الطلاب"),
                            {});
        QVERIFY(!all.findChild<QToolButton *>("printButton"));
    }

    void historyCountsRecordsAndDays()
    {
        // Three records on one day: the total counts 3 and the days count 1. Their year 'y' is not
        // the year in the settings, and they are counted all the same.
        test::exec("INSERT INTO attendance (date, time, user, course, year) VALUES "
                   "('2025-03-07', '08:10:00', 1, 1, 'y'), ('2025-03-07', '09:10:00', 1, 1, 'y'), "
                   "('2025-03-07', '1030', 1, 1, 'y')");
        auto *page = new StudentAttendance("1");
        Frame frame(page);
        QCOMPARE(page->findChild<QLabel *>("totalCount")->text(), QStringLiteral("3"));
        QCOMPARE(page->findChild<QLabel *>("uniqueCount")->text(), QStringLiteral("1"));
        QCOMPARE(page->findChild<QLabel *>("studentName")->text(), QStringLiteral("زينب"));
        auto *list = page->findChild<CardListView *>("recordList");
        // Compared as text, '1030' is greater than '09:10:00' because 1 comes after 0, and the
        // record is expected in the top row.
        QCOMPARE(list->rowModel()->rowAt(0).value("time").toString(), QStringLiteral("1030"));
        // The seconds are cut from a full time. A time or date in another form is shown as it is
        // stored, not dropped or replaced.
        QCOMPARE(StudentAttendance::formatTime("08:10:00"), QStringLiteral("08:10"));
        QCOMPARE(StudentAttendance::formatTime("1030"), QStringLiteral("1030"));
        QCOMPARE(StudentAttendance::formatDate("2025-03-07"), QStringLiteral("2025-03-07"));
        QCOMPARE(StudentAttendance::formatDate("7 March"), QStringLiteral("7 March"));

        auto *empty = new StudentAttendance("2");
        Frame other(empty);
        QVERIFY(empty->findChild<QLabel *>("noRecords")->isVisible());
        // Stored while the page is open, so the count can become 1 only if the retry button makes
        // the page read the database again.
        test::exec(
            "INSERT INTO attendance (date, time, user, course, year) VALUES ('2025-03-07', '08:10:00', 2, 1, 'y')");
        empty->findChild<QPushButton *>("retryButton")->click();
        QCOMPARE(empty->findChild<QLabel *>("totalCount")->text(), QStringLiteral("1"));
    }

private:
    // Held by pointer, so that init() can make a new one for each test and cleanup() can end it at
    // a chosen moment.
    std::unique_ptr<test::TestDocuments> m_docs;
    std::unique_ptr<test::FixedClock> m_clock;
};

QTEST_MAIN(TestAttendanceScreens)
#include "tst_attendance.moc"

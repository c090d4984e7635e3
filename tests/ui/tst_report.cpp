/*
 * Drives the attendance report and lecture statistics screens through their own buttons and boxes,
 * and checks the rows they load, the popups they show and the documents they lead to. Init gives a
 * test a new database and a Navigator holding one blank page, so a pushed screen stands at depth 2
 * and its PDF preview at depth 3. Reads and printing end later than the click that starts them, so
 * tests call settled() before they look at results. Printing also needs the institute's details in
 * AppSettings, which start out reset and are supplied by saveSettings() halfway through a test,
 * after the refusal has been checked.
 */
#include "TestSupport.h"
#include "common/BottomSheet.h"
#include "common/BusyState.h"
#include "common/CardList.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/ShowPDF.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "print/PrintOutcome.h"
#include "reports/AttendanceStatistics.h"
#include "reports/ReportDocuments.h"
#include "reports/reportGet.h"
#include "settings/AppSettings.h"
#include "shell/Theme.h"

#include <QAbstractItemModelTester>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace calvetra;

namespace {

// Gives an empty text when no popup is up, so a comparison with an expected message fails instead
// of following a null pointer.
QString popupText()
{
    return MessagePopup::current() ? MessagePopup::current()->text() : QString();
}

// Reads and documents wait behind the screen's busy state; this lets them run.
bool settled(QWidget *screen)
{
    // Returns at once when no veil is up. Otherwise qWaitFor runs the event loop until the veil is
    // gone and gives false when its time runs out, so callers wrap the call in QVERIFY.
    return QTest::qWaitFor([screen] { return !busyVeil(screen); });
}

// Hands a row straight to AppSettings and runs no insert into the setting table. The logo has to
// be Base64 text, as it is in a stored row.
void saveSettings()
{
    AppSettings::loadFromRow({{QStringLiteral("infoApp"), QStringLiteral("1")},
                              {QStringLiteral("titleApp"), QStringLiteral("معهد النور")},
                              {QStringLiteral("subTitleApp"), QStringLiteral("للغات")},
                              {QStringLiteral("theYear"), QStringLiteral("2024-2025")},
                              {QStringLiteral("logoApp"), QString::fromLatin1(AppSettings::defaultLogo().toBase64())}});
}

// A level-3 morning class: علي (A) and زينب (B); a physics lecture for A and B (1), a chemistry
// lecture for A (2) and an evening lecture (3).
void fillClass()
{
    // The tests refer to these rows by number, counted in the order of insertion: student 1 is
    // علي, 2 is زينب and 3 is حسن; course 1 is physics, 2 the morning chemistry and 3 the evening
    // one. Add new rows at the end, or the numbers in the attendance inserts point elsewhere.
    test::exec("INSERT INTO teachers (fullname) VALUES ('سامي')");
    test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء'), ('كيمياء')");
    test::exec("INSERT INTO student (fullname, class, study, classType, gender) VALUES "
               "('علي', 3, 'صباحي', 'A', 'ذكر'), ('زينب', 3, 'صباحي', 'A', 'أنثى'), "
               "('حسن', 3, 'مسائي', 'A', 'ذكر')");
    test::exec("INSERT INTO courses (subject, day, date_start, date_end, date_type, classT, teacher, class) VALUES "
               "(1, 'الأحد', '8:00 AM', '9:00 AM', 'صباحي', 'A', 1, 3), "
               "(2, 'الاثنين', '9:00 AM', '10:00 AM', 'صباحي', 'A', 1, 3), "
               "(2, 'الاثنين', '4:00 PM', '5:00 PM', 'مسائي', 'A', 1, 3)");
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase()
    {
        // qApp already exists here because QTEST_MAIN creates the application before it runs the
        // test object.
        Theme::apply(*qApp);
        // Without animations the tests can read the navigator's top and depth right after a screen
        // is pushed or closed.
        Navigator::setAnimationsEnabled(false);
    }

    // Runs before each test, and before each data row too. The static state (class list, settings)
    // is put back first, then the documents, the database and the window are set up in that order.
    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        AppSettings::reset();
        m_docs = std::make_unique<test::TestDocuments>();
        DatabaseManager::instance().database();
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 800);
        m_navigator = new Navigator(m_window.get());
        m_navigator->resize(m_window->size());
        // The blank page is the bottom of the stack and makes the depth 1. The depths compared
        // later, 2 and 3, count from it.
        m_navigator->replaceAll(new QWidget);
        m_window->show();
    }

    void cleanup()
    {
        // A hook left set would answer dialogs in later tests.
        setDialogHook({});
        // The window goes first and takes the navigator and its screens with it, while the clock
        // and the documents they may use still exist.
        m_window.reset();
        m_clock.reset();
        m_docs.reset();
    }

    // The weekly rows pin down the least obvious rule: a week runs from Saturday to Thursday, but
    // a Saturday still counts to the week before. Saturday 18 January 2025 therefore gives 11 to
    // 16 January, and Sunday the 19th is the first day that gives 18 to 23.
    void quickRanges_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("label");
        const QDate wednesday(2025, 1, 15);
        const QDate saturday(2025, 1, 18);
        QTest::newRow("daily") << wednesday << "dailyButton"
                               << "2025-01-15 - 2025-01-15";
        QTest::newRow("weekly on a Wednesday") << wednesday << "weeklyButton"
                                               << "2025-01-11 - 2025-01-16";
        QTest::newRow("weekly on a Saturday") << saturday << "weeklyButton"
                                              << "2025-01-11 - 2025-01-16";
        QTest::newRow("weekly on a Sunday") << QDate(2025, 1, 19) << "weeklyButton"
                                            << "2025-01-18 - 2025-01-23";
        QTest::newRow("monthly in a leap February") << QDate(2024, 2, 10) << "monthlyButton"
                                                    << "2024-02-01 - 2024-02-29";
        QTest::newRow("yearly") << wednesday << "yearlyButton"
                                << "2025-01-01 - 2025-12-31";
        // The whole period has a fixed start, 1 January 2023, and ends today, not at the last
        // attendance.
        QTest::newRow("all") << wednesday << "allButton"
                             << "2023-01-01 - 2025-01-15";
    }

    void quickRanges()
    {
        QFETCH(QDate, today);
        QFETCH(QString, button);
        QFETCH(QString, label);
        // The clock must be fixed before the screen is built, because the first highlight is
        // already worked out from today.
        m_clock = std::make_unique<test::FixedClock>(QDateTime(today, QTime(9, 30)));
        reportGet screen(QStringLiteral("1"), QStringLiteral("علي"), QStringLiteral("فيزياء"), QStringLiteral("1"),
                         QStringLiteral("A1"));
        // At first the week around today is only highlighted.
        QCOMPARE(screen.highlightStart(), today.addDays(-4));
        QCOMPARE(screen.highlightEnd(), today.addDays(3));
        QCOMPARE(screen.periodLabel(), QString());
        screen.findChild<QPushButton *>(button)->click();
        QCOMPARE(test::shownText(screen.findChild<QLabel *>(QStringLiteral("periodLabel"))->text()), label);
    }

    void reportOfThirtyRowsOnTwoPages()
    {
        // Today is the 31st while attendance covers the 1st to the 30th, so the daily range finds
        // nothing and the whole period finds 30 rows.
        m_clock = std::make_unique<test::FixedClock>(QDateTime(QDate(2025, 1, 31), QTime(9, 30)));
        fillClass();
        for (int day = 1; day <= 30; ++day)
            test::exec(QStringLiteral("INSERT INTO attendance (date, time, year, user, course) VALUES "
                                      "('2025-01-%1', '14:05:09', '2025', 1, 1)")
                           .arg(day, 2, 10, QLatin1Char('0')));
        auto *screen = new reportGet(QStringLiteral("1"), QStringLiteral("علي"), QStringLiteral("فيزياء"),
                                     QStringLiteral("1"), QStringLiteral("A1"));
        SlideRightRoute(screen);
        auto *create = screen->findChild<QPushButton *>(QStringLiteral("createReportButton"));

        // Nothing chosen yet, then a day without attendance.
        create->click();
        QCOMPARE(popupText(), QStringLiteral("لا توجد بيانات"));
        screen->findChild<QPushButton *>(QStringLiteral("dailyButton"))->click();
        QVERIFY(settled(screen));
        QVERIFY(screen->rows().isEmpty());

        // The read waits until the screen shows that it is busy, and the busy state goes after it.
        screen->findChild<QPushButton *>(QStringLiteral("allButton"))->click();
        // Has to follow the click directly: nothing has run the event loop yet, so the veil is up
        // and the rows are still those of the empty day. Any wait before this line could let the
        // read finish.
        QVERIFY(busyVeil(screen) && busyVeil(screen)->isVisible());
        QVERIFY(screen->rows().isEmpty());
        QVERIFY(settled(screen));
        QCOMPARE(screen->rows().size(), 30);
        const TableData table = attendanceReportTable(screen->rows());
        // Rows are numbered from 1 with the newest date first, so row 1 is 30 January and row 30
        // is 1 January. Date and time are wrapped in left-to-right isolates (U+2066 to U+2069),
        // which keep their digits in order inside Arabic text.
        QCOMPARE(table.rows.first(), (QStringList{"1", "علي", "فيزياء", "\u20662025-01-30\u2069", "\u206614:05:09\u2069",
                                                  "الخميس"}));
        QCOMPARE(table.rows.last().first(), QStringLiteral("30"));
        QCOMPARE(test::shownText(table.rows.last().at(3)), QStringLiteral("2025-01-01"));

        // Without the institute's details nothing is printed.
        create->click();
        QVERIFY(settled(screen));
        QCOMPARE(popupText(), kSettingsMissingMessage);
        // Still 2: the refusal pushed no preview.
        QCOMPARE(m_navigator->depth(), 2);

        saveSettings();
        create->click();
        QVERIFY(busyVeil(screen) && busyVeil(screen)->isVisible());
        // The preview is pushed only once the document is done, so the depth stays at 2 while the
        // veil is up.
        QCOMPARE(m_navigator->depth(), 2);
        QVERIFY(settled(screen));
        QCOMPARE(m_navigator->depth(), 3);
        // The cast gives null when the top screen is of another class, which the next check turns
        // into a failure.
        auto *preview = qobject_cast<ShowPDF *>(Route::of(m_navigator->top())->screen());
        QVERIFY(preview);
        QCOMPARE(preview->fileName(), QStringLiteral("علي_report.pdf"));
        QVERIFY(QFile::exists(QDir(QDir::tempPath()).filePath(kReportFile)));
        // Builds the document again from the same rows to count its pages: 30 rows do not fit on
        // one.
        QCOMPARE(test::pageCount(attendanceReportDocument(screen->rows(), QStringLiteral("علي"), screen->periodLabel(),
                                                          InstituteHeader::fromSettings())),
                 2);
    }

    // Follows three clicks on the calendar. The first picks a single day (20 to 20), an earlier
    // second day extends the period backwards (12 to 20), and a click after a finished period
    // starts a new one (25 to 25).
    void rangePickedByHand()
    {
        m_clock = std::make_unique<test::FixedClock>(QDateTime(QDate(2025, 1, 31), QTime(9, 30)));
        reportGet screen(QStringLiteral("1"), QStringLiteral("علي"), QStringLiteral("فيزياء"), QStringLiteral("1"),
                         QStringLiteral("A1"));
        auto *calendar = screen.findChild<QCalendarWidget *>(QStringLiteral("rangePicker"));
        // Emitting the signal stands in for the mouse, so the test needs no position of a day
        // inside the calendar.
        emit calendar->clicked(QDate(2025, 1, 20));
        QCOMPARE(test::shownText(screen.periodLabel()), QStringLiteral("2025-01-20 - 2025-01-20"));
        emit calendar->clicked(QDate(2025, 1, 12));
        QCOMPARE(test::shownText(screen.periodLabel()), QStringLiteral("2025-01-12 - 2025-01-20"));
        QCOMPARE(screen.highlightStart(), QDate(2025, 1, 12));
        emit calendar->clicked(QDate(2025, 1, 25));
        QCOMPARE(test::shownText(screen.periodLabel()), QStringLiteral("2025-01-25 - 2025-01-25"));
    }

    // The share is the attended count over the study days, with two decimals: 9 / 12 is 75.00% and
    // 1 / 3 is 33.33%, which leaves 66.67% absent. With no study day there is nothing to divide
    // by, and both shares are 0.00%, so absence is not simply 100 minus presence there.
    void percentages_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("absent");
        QTest::newRow("9 of 12") << 9 << 12 << "الحضور: 75.00%"
                                 << "الغياب: 25.00%";
        QTest::newRow("1 of 3") << 1 << 3 << "الحضور: 33.33%"
                                << "الغياب: 66.67%";
        QTest::newRow("no study day") << 0 << 0 << "الحضور: 0.00%"
                                      << "الغياب: 0.00%";
    }

    void percentages()
    {
        QFETCH(int, total);
        QFETCH(int, days);
        QFETCH(QString, present);
        QFETCH(QString, absent);
        const TableData table = statisticsTable(
            {{{QStringLiteral("stud_name"), QStringLiteral("علي")}, {QStringLiteral("total"), total}}}, days);
        // Columns 3 and 4 hold presence and absence; a column added before them moves these
        // indexes.
        QCOMPARE(table.rows.first().at(3), present);
        QCOMPARE(table.rows.first().at(4), absent);
    }

    void statisticsOfALecture()
    {
        fillClass();
        // Lecture 1 gets زينب on the 5th and 12th and علي on the 12th; lecture 2 gets علي on the
        // 6th, which must not count in lecture 1's totals.
        test::exec("INSERT INTO attendance (date, time, year, user, course) VALUES "
                   "('2025-01-05', '08:00:00', '2025', 2, 1), ('2025-01-12', '08:00:00', '2025', 2, 1), "
                   "('2025-01-12', '08:00:00', '2025', 1, 1), ('2025-01-06', '08:00:00', '2025', 1, 2)");
        auto *screen = new AttendanceStatistics;
        SlideRightRoute(screen);
        // Watches the list's model from here on and fails the test if a later load makes it
        // inconsistent, such as a row count that changes without its signals.
        QAbstractItemModelTester tester(screen->findChild<CardListView *>()->model());

        // Nothing chosen.
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("emptyText"))->isVisible());
        screen->findChild<QToolButton *>(QStringLiteral("printButton"))->click();
        QCOMPARE(popupText(), QStringLiteral("لا يوجد طلاب"));

        auto *levels = screen->findChild<QComboBox *>(QStringLiteral("levelBox"));
        const int level = levels->findData(QStringLiteral("3"));
        levels->setCurrentIndex(level);
        // setCurrentIndex() called from code does not emit activated, which Qt sends only for a
        // user's choice, so the test emits it.
        emit levels->activated(level);
        // The two morning lectures of level 3; the evening one is left out until the shift is
        // changed.
        QCOMPARE(screen->lectures().size(), 2);

        screen->chooseLecture(1); // the physics lecture (newest first)
        QVERIFY(settled(screen));
        QVERIFY(screen->lectureChosen());
        QCOMPARE(screen->rows().size(), 2);
        QCOMPARE(screen->rows().first().value(QStringLiteral("stud_name")).toString(), QStringLiteral("زينب"));
        QCOMPARE(screen->rows().first().value(QStringLiteral("total")).toInt(), 2);
        // Not the number of dates on which lecture 1 itself has attendance, which is two, the 5th
        // and the 12th.
        QCOMPARE(screen->studyDays(), 3);
        QCOMPARE(screen->firstDate(), QStringLiteral("2025-01-05"));
        QCOMPARE(screen->lastDate(), QStringLiteral("2025-01-12"));

        screen->findChild<QToolButton *>(QStringLiteral("printButton"))->click();
        QVERIFY(settled(screen));
        QCOMPARE(popupText(), kSettingsMissingMessage);
        saveSettings();
        screen->findChild<QToolButton *>(QStringLiteral("printButton"))->click();
        QVERIFY(settled(screen));
        auto *preview = qobject_cast<ShowPDF *>(Route::of(m_navigator->top())->screen());
        QVERIFY(preview);
        // The name is made of the level's title, the ticked sections and the shift.
        QCOMPARE(preview->fileName(), listOffline::titleOf(3) + QStringLiteral("_[A]_صباحي_TotalStudent.pdf"));
        // The preview must be closed so that the statistics screen is on top again before its
        // sheet opens.
        closeScreen(preview);

        // A student's sheet leads to the report of the chosen lecture.
        screen->openStudentSheet(0);
        BottomSheet *sheet = BottomSheet::openOn(screen);
        QVERIFY(sheet);
        sheet->findChild<QPushButton *>(QStringLiteral("fullReportButton"))->click();
        QVERIFY(qobject_cast<reportGet *>(Route::of(m_navigator->top())->screen()));
    }

    void sectionsDialogAndEveningLecture()
    {
        fillClass();
        auto *screen = new AttendanceStatistics;
        SlideRightRoute(screen);
        auto *levels = screen->findChild<QComboBox *>(QStringLiteral("levelBox"));
        const int level = levels->findData(QStringLiteral("3"));
        emit levels->activated(level);

        // Cancelling keeps the ticks already made.
        setDialogHook([](QDialog *dialog) {
            dialog->findChild<QCheckBox *>(QStringLiteral("sectionB"))->setChecked(true);
            dialog->findChild<QPushButton *>(QStringLiteral("cancelSections"))->click();
        });
        screen->findChild<QPushButton *>(QStringLiteral("sectionsButton"))->click();
        // Section A is ticked from the start, so ticking B gives both, even though the dialog
        // ended with cancel.
        QCOMPARE(screen->sectionsText(), QStringLiteral("[A, B]"));
        QCOMPARE(screen->findChild<QPushButton *>(QStringLiteral("sectionsButton"))->text(), QStringLiteral("[A, B]"));

        auto *shifts = screen->findChild<QComboBox *>(QStringLiteral("shiftBox"));
        // Index 1 is the evening shift. Only lecture 3 is left, and its one student is حسن.
        emit shifts->activated(1);
        QCOMPARE(screen->lectures().size(), 1);
        screen->chooseLecture(0);
        QVERIFY(settled(screen));
        QCOMPARE(screen->shift(), QStringLiteral("مسائي"));
        // A student without any attendance still gets a row.
        QCOMPARE(screen->rows().size(), 1);
        // No attendance among these students: no period on the print.
        QCOMPARE(screen->firstDate(), QStringLiteral("null"));
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
    // Set only by tests whose result depends on today; cleanup() releases it so that later tests
    // do not inherit the date.
    std::unique_ptr<test::FixedClock> m_clock;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its Qt parent, so it must not be deleted here. It is valid from init()
    // until cleanup() resets the window.
    Navigator *m_navigator = nullptr;
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"

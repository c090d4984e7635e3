/*
 * Drives the export button of the management screens and compares the workbook it writes, cell by
 * cell, with the rows the screen holds. A table of cases says how to open a screen, where its rows
 * come from and how a column's cells must be typed. Before a test, init() builds a fresh documents
 * folder, database, window and navigator, which the helpers below rely on; cleanup() takes them
 * down again. File choices and dialogs are answered by a script and a hook, so no test waits for a
 * person. Two further tests call for a slow export and a failed one, and watch the busy note, the
 * saved dialog and the error popup.
 */
#include "TestSupport.h"
#include "XlsxReader.h"
#include "app/Clock.h"
#include "app/Paths.h"
#include "attendance/show_Attendance.h"
#include "audit/AuditLog.h"
#include "common/BusyState.h"
#include "common/CardList.h"
#include "common/Dialogs.h"
#include "common/ExcelExport.h"
#include "common/ManageScreen.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/Seams.h"
#include "courses/CourseManage.h"
#include "cycles/CyclesManagement.h"
#include "db/DatabaseManager.h"
#include "degrees/Degree.h"
#include "levels/listOffline.h"
#include "payments/CyclesDashboard.h"
#include "payments/Pay.h"
#include "payments/Till.h"
#include "reports/AttendanceStatistics.h"
#include "settings/AppSettings.h"
#include "shell/Theme.h"
#include "state/Degree_Provider.h"
#include "state/Providers.h"
#include "students/Student_Manage.h"
#include "teachers/TeacherManage.h"
#include "text/Formats.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QtTest>

using namespace calvetra;
using test::XlsxCell;

namespace {

// How a column's cells are compared with the screen's rows.
enum class Expect { Text, Number, Moment, Time };

// Ties one column of the sheet, found by its heading, to the key of the same value in a screen's
// row. A column left out of a case's checks is not compared at all.
struct Check
{
    QString title;
    QString key;
    Expect expect;
};

// One data row of screensExportTheirRows(). The two functions run inside the test and not while
// the table is built, so a screen is created only after init() has prepared the window and the
// database for that row.
struct Case
{
    std::function<QWidget *()> open;
    // Called with the widget that open() returned, and only after the export has finished.
    std::function<Rows(QWidget *)> rows;
    QString sheet;
    QList<Check> checks;
};

} // namespace

// QFETCH and addColumn carry a Case inside a QVariant, which needs this declaration. It
// specialises a Qt template and so must stand at global scope, which is why the unnamed namespace
// is closed before it and opened again after it.
Q_DECLARE_METATYPE(Case)

namespace {

// Gives an empty string while no popup is up, so a QTRY_COMPARE can keep asking until one appears.
QString popupText()
{
    return MessagePopup::current() ? MessagePopup::current()->text() : QString();
}

// Shows the screen through the navigator and, for a ManageScreen, runs the event loop until its
// loading flag and its busy veil are both gone. Other widgets come back at once. The result of the
// wait is dropped, so a screen that never settles is noticed only by the checks that follow.
QWidget *opened(QWidget *screen)
{
    SlideRightRoute(screen);
    if (auto *managed = qobject_cast<ManageScreen *>(screen))
        (void)QTest::qWaitFor([managed] { return !managed->isLoading() && !busyVeil(managed); });
    return screen;
}

// The name is the object name of the list inside the screen and must match exactly, as the pointer
// found is used straight away.
Rows listRows(QWidget *screen, const char *name)
{
    return screen->findChild<CardListView *>(QLatin1String(name))->rowModel()->allRows();
}

// A small institute: the dashboard's, with a phone, a card code and an address that a spreadsheet
// would spoil, sections, lecture and cycle times, and one payment recorded through the store (so
// today's till and the log of changes hold it).
void fillInstitute()
{
    // Goes first: the updates below change rows that must already exist, and an UPDATE that
    // matches nothing raises no error.
    test::fillDashboardInstitute();
    test::exec("UPDATE student SET classType = 'A'");
    // As a number, "0042" would become 42 and the phone would lose its leading zero; as a formula,
    // "=1+2" would show 3. The students case expects the three as text, unchanged.
    test::exec("UPDATE student SET phone1 = '07701234567', code = '0042', address = '=1+2' WHERE stud_id = 2");
    test::exec("UPDATE teachers SET phone = '07801112233' WHERE teach_id = 1");
    // The times are written on the 12-hour clock, so the Expect::Time branch has to go through
    // parse12HourTime() for them.
    test::exec("UPDATE cycles SET title = 'دورة الصيف', day = 'الأحد', time_start = '8:00 AM', "
               "time_end = '10:00 AM', startDate = '2025-01-01 00:00:00.000' WHERE cycle_id = 1");
    test::exec("UPDATE courses SET date_start = '8:00 AM', date_end = '9:30 AM'");
    QVERIFY(DatabaseManager::instance().insertPay(2, 1, 12500, QStringLiteral("د.ع"), QStringLiteral("نقدي"), "2025"));
}

} // namespace

class TestExcelExport : public QObject
{
    Q_OBJECT

private slots:

    // Runs once, before the first init(): theme, animations and time zone hold for the whole
    // process and are not set again for each test.
    void initTestCase()
    {
        Theme::apply(*qApp);
        Navigator::setAnimationsEnabled(false);
        // Stamps are stored in UTC and shown on the clock of Baghdad (UTC+3).
        test::useZone("Asia/Baghdad");
    }

    // Runs before each test function and again before each row of its data, so a row never sees
    // what the one before it left behind. The settings are loaded and the database opened before
    // fillInstitute() writes to it.
    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        AppSettings::reset();
        AppSettings::loadFromRow({{"infoApp", "1"}, {"theYear", "2025"}});
        DatabaseManager::instance().database();
        providers::degree().reset();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 760);
        // The window owns the navigator; the member is a plain pointer that is valid only from
        // here until cleanup() resets the window.
        m_navigator = new Navigator(m_window.get());
        m_navigator->resize(m_window->size());
        m_navigator->replaceAll(new QWidget);
        // A child counts as visible only when its ancestors are shown, and busyNoteAndTheFolder()
        // asks isVisible() of the note.
        m_window->show();
        fillInstitute();
    }

    // Runs after a failed test too. The script and the hook go first because they hold references
    // to local variables of a test function that has already returned. The window, with the
    // screens in it, is destroyed before the documents folder.
    void cleanup()
    {
        FileDialogs::setScript({});
        setDialogHook({});
        m_window.reset();
        providers::degree().reset();
        m_docs.reset();
        AppSettings::reset();
    }

    void screensExportTheirRows_data()
    {
        QTest::addColumn<Case>("screen");
        const Expect T = Expect::Text, N = Expect::Number, M = Expect::Moment, H = Expect::Time;
        QTest::newRow("students") << Case{[] { return opened(new Student_Manage); },
                                          [](QWidget *w) { return qobject_cast<Student_Manage *>(w)->rows(); },
                                          QStringLiteral("الطلاب"),
                                          {{QStringLiteral("رقم الطالب"), "stud_id", N},
                                           {QStringLiteral("اسم الطالب"), "stud_name", T},
                                           {QStringLiteral("الهاتف 1"), "phone1", T},
                                           {QStringLiteral("رقم البطاقة"), "code", T},
                                           {QStringLiteral("العنوان"), "address", T},
                                           {QStringLiteral("تاريخ التسجيل"), "date", M}}};
        QTest::newRow("payments") << Case{
            [] { return opened(new Pay); },
            [](QWidget *w) { return qobject_cast<Pay *>(w)->list()->rowModel()->allRows(); },
            QStringLiteral("الدفعات"),
            {{QStringLiteral("الطالب"), "student", T},
             {QStringLiteral("التكلفة"), "cost", N},
             {QStringLiteral("المبلغ المدفوع"), "money", N},
             {QStringLiteral("العملة"), "currency", T},
             {QStringLiteral("التاريخ"), "date", M}}};
        // The range reaches to today so that it takes in the payment fillInstitute() has just
        // recorded.
        QTest::newRow("till of the chosen days") << Case{[] {
                                                             auto *till = new Till;
                                                             opened(till);
                                                             till->showDays(QDate(2024, 12, 1), Clock::today());
                                                             return till;
                                                         },
                                                         [](QWidget *w) { return qobject_cast<Till *>(w)->payments(); },
                                                         QStringLiteral("الدفعات"),
                                                         {{QStringLiteral("الطالب"), "student", T},
                                                          {QStringLiteral("المبلغ"), "money", N},
                                                          {QStringLiteral("العملة"), "currency", T},
                                                          {QStringLiteral("الوقت"), "date", M}}};
        QTest::newRow("a cycle's payments")
            << Case{[] { return opened(new CyclesDashboard(QStringLiteral("1"))); },
                    [](QWidget *w) { return qobject_cast<CyclesDashboard *>(w)->list()->rowModel()->rows(); },
                    QStringLiteral("الدورة"),
                    {{QStringLiteral("اسم الطالب"), "student_name", T},
                     {QStringLiteral("المبلغ المدفوع"), "amount_paid", N},
                     {QStringLiteral("المبلغ المتبقي"), "amount_remaining", N},
                     {QStringLiteral("الحالة"), "payment_status", T},
                     {QStringLiteral("آخر دفعة"), "last_payment_date", M}}};
        QTest::newRow("every cycle") << Case{[] { return opened(new CyclesManagement); },
                                             [](QWidget *w) { return qobject_cast<CyclesManagement *>(w)->rows(); },
                                             QStringLiteral("الدورات"),
                                             {{QStringLiteral("العنوان"), "title", T},
                                              {QStringLiteral("التكلفة"), "cost", N},
                                              {QStringLiteral("العملة"), "currency", T},
                                              {QStringLiteral("المبلغ المدفوع"), "total_paid", N},
                                              {QStringLiteral("الإيراد المطلوب"), "remaining_or_required_revenue", N},
                                              {QStringLiteral("من"), "time_start", H},
                                              {QStringLiteral("تاريخ الإنشاء"), "cycle_date", M}}};
        QTest::newRow("attendance overview")
            << Case{[] {
                        return opened(new show_Attendance(3, QStringLiteral("فيزياء"), QDate(2025, 1, 15), {"A"}, "3",
                                                          listOffline::titleOf(3), QStringLiteral("صباحي"), "1",
                                                          "2025-01-15", QStringLiteral("الحضور"), QString()));
                    },
                    [](QWidget *w) { return listRows(w, "overviewList"); },
                    QStringLiteral("الحضور"),
                    {{QStringLiteral("اسم الطالب"), "fullname", T}, {QStringLiteral("وقت الحضور"), "time", H}}};
        // setCurrentIndex() alone does not emit activated(), which Qt keeps for a choice made by
        // the user, so the signal is sent by hand. The lecture is chosen after the level, and the
        // rows are ready once the veil is gone.
        QTest::newRow("attendance statistics")
            << Case{[] {
                        auto *screen = new AttendanceStatistics;
                        opened(screen);
                        auto *levels = screen->findChild<QComboBox *>(QStringLiteral("levelBox"));
                        const int level = levels->findData(QStringLiteral("3"));
                        levels->setCurrentIndex(level);
                        emit levels->activated(level);
                        screen->chooseLecture(0);
                        (void)QTest::qWaitFor([screen] { return !busyVeil(screen); });
                        return screen;
                    },
                    [](QWidget *w) { return qobject_cast<AttendanceStatistics *>(w)->rows(); },
                    QStringLiteral("الاحصائية"),
                    {{QStringLiteral("اسم الطالب"), "stud_name", T}, {QStringLiteral("أجمالي الحضور"), "total", N}}};
        // The rows come from the shared provider and not from the widget. It outlives the screen,
        // which is why init() and cleanup() reset it.
        QTest::newRow("degrees") << Case{[] { return opened(new Degree); },
                                         [](QWidget *) { return providers::degree().dataDegree(); },
                                         QStringLiteral("الدرجات"),
                                         {{QStringLiteral("العنوان"), "title", T},
                                          {QStringLiteral("الاستاذ"), "fullname", T},
                                          {QStringLiteral("التاريخ"), "date", M}}};
        QTest::newRow("teachers") << Case{
            [] { return opened(new TeacherManage); },
            [](QWidget *w) { return listRows(w, "teacherList"); },
            QStringLiteral("الاساتذة"),
            {{QStringLiteral("الاسم"), "fullname", T}, {QStringLiteral("الهاتف"), "phone", T}}};
        // In spite of their names, date_start and date_end hold times of day here, such as "8:00
        // AM", so they are checked as times.
        QTest::newRow("courses") << Case{[] { return opened(new CourseManage); },
                                         [](QWidget *w) { return listRows(w, "courseList"); },
                                         QStringLiteral("الكورسات"),
                                         {{QStringLiteral("المادة"), "sub_title", T},
                                          {QStringLiteral("الاستاذ"), "teacher", T},
                                          {QStringLiteral("من"), "date_start", H},
                                          {QStringLiteral("الى"), "date_end", H}}};
        QTest::newRow("log of changes") << Case{
            [] { return opened(new AuditLog); },
            [](QWidget *w) { return qobject_cast<AuditLog *>(w)->list()->rowModel()->allRows(); },
            QStringLiteral("سجل العمليات"),
            {{QStringLiteral("الوصف"), "description", T}, {QStringLiteral("الوقت"), "time", M}}};
    }

    // Clicks the button, waits for the saved dialog, then reads the file back and walks the checks
    // column by column. Columns are found by heading, so their order in the sheet is free.
    void screensExportTheirRows()
    {
        QFETCH(Case, screen);
        QWidget *shown = screen.open();
        const QString path = m_docs->filePath(QStringLiteral("export.xlsx"));
        QString suggested;
        FileDialogs::setScript([&](FileDialogs::Kind kind, const QString &, const QString &offered) {
            suggested = offered;
            return kind == FileDialogs::Kind::Save ? path : QString();
        });
        QString saved;
        // Accepts whatever dialog comes up, so that none blocks the run, but takes the path only
        // from the one that reports a saved file. That path is also the sign that the export is
        // over: if it fails, the path stays empty and the wait below runs out.
        setDialogHook([&saved](QDialog *dialog) {
            if (auto *done = qobject_cast<ExcelSavedDialog *>(dialog))
                saved = done->path();
            dialog->accept();
        });
        auto *button = shown->findChild<QPushButton *>(QStringLiteral("excelButton"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("تصدير إلى Excel"));
        button->click();
        QTRY_COMPARE(saved, path);
        QVERIFY(suggested.startsWith(Paths::documentsDir() + QLatin1Char('/')));
        QVERIFY(suggested.endsWith(QLatin1Char(' ') + dateText(Clock::today()) + QStringLiteral(".xlsx")));

        const Rows rows = screen.rows(shown);
        // With no rows the loops below would compare nothing and the test would pass without
        // having checked a cell.
        QVERIFY(!rows.isEmpty());
        const QList<test::XlsxSheet> sheets = test::readXlsx(path);
        QVERIFY(!sheets.isEmpty());
        const test::XlsxSheet &sheet = sheets.first();
        QCOMPARE(sheet.name, screen.sheet);
        QVERIFY(sheet.rightToLeft);
        QCOMPARE(sheet.frozenRows, 1);
        // The extra row is the heading, which is sheet row 0. Row i of the screen is therefore
        // sheet row i + 1: the first, i = 0, is read from row 1.
        QCOMPARE(sheet.rows.size(), rows.size() + 1);
        for (const Check &check : screen.checks) {
            const int column = sheet.column(check.title);
            QVERIFY2(column >= 0, qPrintable(check.title));
            for (int i = 0; i < rows.size(); ++i) {
                const QVariant value = rows.at(i).value(check.key);
                const XlsxCell &cell = sheet.cell(i + 1, column);
                const QByteArray where = (check.title + QStringLiteral(" row ") + QString::number(i + 1)).toUtf8();
                // A missing value must leave the cell empty, whatever type the column has, and not
                // print a word such as "null".
                if (isNullText(value)) {
                    QVERIFY2(cell.type == XlsxCell::Empty, where);
                    continue;
                }
                switch (check.expect) {
                case Expect::Text:
                    QVERIFY2(cell.type == XlsxCell::Text, where);
                    QCOMPARE(cell.text, value.toString());
                    break;
                case Expect::Number:
                    QVERIFY2(cell.type == XlsxCell::Number, where);
                    QCOMPARE(cell.number, value.toDouble());
                    break;
                // The stored stamp is moved to local time before it is compared: 22:30:00 in UTC
                // must stand in the sheet as 01:30:00 of the next day.
                case Expect::Moment:
                    QVERIFY2(cell.type == XlsxCell::Number, where);
                    QCOMPARE(cell.moment().toString("yyyy-MM-dd HH:mm:ss"),
                             dateTimeText(localFromDatabase(value.toString())));
                    break;
                // Tries the 24-hour form first. "08:04:09" is read by it; "8:00 AM" is not, and
                // goes to parse12HourTime(), which gives 08:00. Only the time part of the cell is
                // compared, since the column holds no day.
                case Expect::Time: {
                    QTime time = QTime::fromString(value.toString(), QStringLiteral("HH:mm:ss"));
                    if (!time.isValid())
                        time = parse12HourTime(value.toString()).value_or(QTime());
                    QVERIFY2(cell.type == XlsxCell::Number, where);
                    QCOMPARE(cell.moment().time(), time);
                    break;
                }
                }
            }
        }
    }

    // A long list: the note shows while the workbook is written, the screen keeps answering and a
    // second export waits for the first; then "فتح المجلد" opens the file's folder.
    void busyNoteAndTheFolder()
    {
        QWidget *screen = opened(new TeacherManage);
        const QString path = m_docs->filePath(QStringLiteral("long.xlsx"));
        FileDialogs::setScript([&](FileDialogs::Kind, const QString &, const QString &) { return path; });
        int dialogs = 0;
        QString rowsText;
        // Qt calls the handler by its slot name, so openUrl must remain a slot. It is a public one
        // because QtTest runs the private slots as tests.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
        setDialogHook([&](QDialog *dialog) {
            ++dialogs;
            if (auto *done = qobject_cast<ExcelSavedDialog *>(dialog)) {
                rowsText = test::shownText(done->findChild<QLabel *>(QStringLiteral("excelSavedRows"))->text());
                done->openFolderButton()->click();
            }
        });
        // The semaphore starts at zero, so the writing job stops at acquire() until the test
        // releases it, and the checks in between surely run during an export. It is shared with
        // the job, so it lives as long as either side needs it.
        auto gate = std::make_shared<QSemaphore>();
        exportToExcel(screen, QStringLiteral("طويلة"), [gate](SQLite::Database &, xlsx::Workbook &book) {
            gate->acquire();
            book.addSheet(QStringLiteral("s"), {{QStringLiteral("t"), xlsx::Kind::Text, QStringLiteral("t")}});
            for (int i = 0; i < 3; ++i)
                book.addRow(QVariantList{i});
        });
        QVERIFY(isExportingToExcel(screen));
        QTRY_VERIFY(screen->findChild<QWidget *>(QStringLiteral("excelBusyNote")));
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("excelBusyNote"))->isVisible());
        // Asked again while writing: nothing happens.
        screen->findChild<QPushButton *>(QStringLiteral("excelButton"))->click();
        // Comes after the second click, so that click falls within the first export. One dialog,
        // three rows reported and a file of four rows, heading included, then show that only the
        // first export ran.
        gate->release();
        QTRY_COMPARE(dialogs, 1);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(rowsText, QStringLiteral("عدد الصفوف: 3"));
        QVERIFY(!isExportingToExcel(screen));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("excelBusyNote")));
        QCOMPARE(m_opened, QUrl::fromLocalFile(m_docs->path()));
        QCOMPARE(test::readXlsx(path).first().rows.size(), 4);
    }

    // The chosen path lies in a folder the test does not create, so the workbook cannot be written
    // there.
    void failureIsToldInArabic()
    {
        QWidget *screen = opened(new TeacherManage);
        FileDialogs::setScript(
            [&](FileDialogs::Kind, const QString &, const QString &) { return m_docs->filePath("missing/list"); });
        // Has to be set before the click. It also makes the log line compulsory: QtTest fails the
        // test if no message matches the pattern.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Excel export failed: ")));
        screen->findChild<QPushButton *>(QStringLiteral("excelButton"))->click();
        QTRY_VERIFY(!isExportingToExcel(screen));
        // The two escapes are Unicode isolates that keep the Latin word in its own left-to-right
        // run inside the Arabic sentence; they are part of the text compared.
        QTRY_COMPARE(popupText(), QStringLiteral("تعذّر حفظ ملف \u2066Excel\u2069. تأكد من أن الملف غير مفتوح في برنامج "
                                                 "آخر وأن المجلد يقبل الحفظ فيه."));
    }

public slots:

    void openUrl(const QUrl &url) { m_opened = url; }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    QUrl m_opened;
};

// Builds the QApplication that the widgets and qApp need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestExcelExport)
#include "tst_excel_export.moc"

/*
 * Checks how the student details page turns one record into badges, dates and labelled values, and
 * how the result is drawn. student() builds a complete record in which a test changes only the
 * fields it is about, and texts() and value() read the page back through object names. Where label
 * text proves too little, tests render the widgets and examine the pixels, which requires the
 * screen to be shown and, for exact colours, its fade to be over. The last test follows the
 * options dialog through a Navigator. If CALVETRA_GRAB_DIR is set, the drawing tests also save
 * their pictures there, which has no effect on the result.
 */
#include "TestSupport.h"
#include "attendance/StudentAttendance.h"
#include "common/AppBar.h"
#include "common/Dialogs.h"
#include "common/Navigator.h"
#include "shell/Theme.h"
#include "common/BottomSheet.h"
#include "students/StudentCardDelegate.h"
#include "students/StudentDetails.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <ctime>
#include <memory>

using namespace calvetra;

namespace {

// Keeps the order of findChildren(), so comparing with a list checks the order of the labels as
// well as their text. Without a match the list is empty.
QStringList texts(const QWidget &screen, const QString &name)
{
    QStringList result;
    for (const QLabel *label : screen.findChildren<QLabel *>(name))
        result << label->text();
    return result;
}

QString value(const QWidget &screen, const QString &label)
{
    const auto *found = screen.findChild<QLabel *>(QStringLiteral("value:") + label);
    return found ? found->text() : QStringLiteral("<none>");
}

// The base record is an active evening student with one phone. Missing values come in three forms,
// the word "null", an empty string and an invalid QVariant, so the page has to cope with each of
// them.
Row student(const QVariantMap &changes)
{
    Row row{{QStringLiteral("stud_id"), qint64(7)},
            {QStringLiteral("stud_name"), QStringLiteral("علي حسن")},
            {QStringLiteral("class_id"), qint64(3)},
            {QStringLiteral("class"), QStringLiteral("A2")},
            {QStringLiteral("classType"), QStringLiteral("B")},
            {QStringLiteral("study"), QStringLiteral("مسائي")},
            {QStringLiteral("gender"), QStringLiteral("ذكر")},
            {QStringLiteral("code"), QStringLiteral("null")},
            {QStringLiteral("phone1"), QStringLiteral("07701234567")},
            {QStringLiteral("phone2"), QString()},
            {QStringLiteral("address"), QVariant()},
            {QStringLiteral("date"), QStringLiteral("2024-09-03 08:15:00")},
            {QStringLiteral("isFree"), qint64(0)},
            {QStringLiteral("isSingle"), qint64(1)},
            {QStringLiteral("isDeferred"), qint64(0)},
            {QStringLiteral("deferDate"), QStringLiteral("null")},
            {QStringLiteral("isLeft"), qint64(0)},
            {QStringLiteral("leftDate"), QStringLiteral("null")},
            {QStringLiteral("isGraduate"), qint64(0)},
            {QStringLiteral("graduateDate"), QStringLiteral("null")}};
    // insert() replaces the value of a key that is already there, so a change overrides the base
    // record and the other fields stay.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

} // namespace

class TestStudentDetails : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase()
    {
        // The registration stamp is UTC; the screen shows Baghdad's day (UTC+3).
        qputenv("TZ", "Asia/Baghdad");
        // qputenv() changes only the environment; this makes the C library read the zone again in
        // case it has already done so.
        tzset();
        Theme::apply(*qApp);
        Navigator::setAnimationsEnabled(false);
    }

    // The dialog hook below captures a local counter by reference and must not outlive its test.
    void cleanup() { setDialogHook({}); }

    // Each row lists the changed fields, the expected badges in order, the date lines under them,
    // whether the box of important dates exists, and the registration day.
    void sections_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QStringList>("badges");
        QTest::addColumn<QStringList>("statusDates");
        QTest::addColumn<bool>("importantDates");
        QTest::addColumn<QString>("registered");

        QTest::newRow("no flags") << QVariantMap{} << QStringList{"طالب نشط"} << QStringList{} << false << "03/09/2024";
        // The student who left comes first, before the postponement. The dates use a space in one
        // case and a "T" in the other, and both have to be read: 2025-02-10T09:00:00.000 shows as
        // 10/02/2025.
        QTest::newRow("postponed and left")
            << QVariantMap{{"isDeferred", 1},
                           {"deferDate", "2025-01-02 00:00:00.000"},
                           {"isLeft", 1},
                           {"leftDate", "2025-02-10T09:00:00.000"}}
            << QStringList{"منقطع عن الدراسة", "مؤجل الدراسة"}
            << QStringList{"التاريخ: 10/02/2025", "التاريخ: 02/01/2025"} << true << "03/09/2024";
        // The base record keeps "null" as deferDate, so the flag alone gives a badge with an
        // unspecified date and no box of important dates.
        QTest::newRow("postponed without a date") << QVariantMap{{"isDeferred", 1}} << QStringList{"مؤجل الدراسة"}
                                                  << QStringList{"التاريخ: غير محدد"} << false << "03/09/2024";
        // 22:30 UTC plus three hours is 01:30 on the following day, hence the 4th and not the 3rd.
        QTest::newRow("late evening stamp is the next local day")
            << QVariantMap{{"date", "2024-09-03 22:30:00"}} << QStringList{"طالب نشط"} << QStringList{} << false
            << "04/09/2024";
        // Text that is no date gives a message in the row rather than an empty value.
        QTest::newRow("unparsable date") << QVariantMap{{"date", "أمس"}} << QStringList{"طالب نشط"} << QStringList{}
                                         << false << "تاريخ غير صحيح";
    }

    void sections()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(QStringList, badges);
        QFETCH(QStringList, statusDates);
        QFETCH(bool, importantDates);
        QFETCH(QString, registered);
        StudentDetails screen(student(changes));
        screen.resize(500, 900);
        screen.show();
        QCOMPARE(texts(screen, QStringLiteral("statusBadge")), badges);
        // Each status is shown twice, as a badge and as a title, and both must agree in text and
        // order. An active student has a title too, but no date line.
        QCOMPARE(texts(screen, QStringLiteral("statusTitle")), badges);
        QCOMPARE(texts(screen, QStringLiteral("statusDate")), statusDates);
        // The box is not created at all without a usable date, so its mere presence is tested, not
        // its visibility.
        QCOMPARE(screen.findChild<QWidget *>(QStringLiteral("importantDates")) != nullptr, importantDates);
        QCOMPARE(value(screen, QStringLiteral("تاريخ التسجيل")), registered);
    }

    void rowsOfTheRecord()
    {
        StudentDetails screen(student({}));
        QCOMPARE(texts(screen, QStringLiteral("studentName")), QStringList{QStringLiteral("علي حسن")});
        QCOMPARE(texts(screen, QStringLiteral("studentNumber")), QStringList{QStringLiteral("رقم الطالب: 7")});
        QCOMPARE(value(screen, QStringLiteral("نوع الدراسة")), QStringLiteral("دراسة مسائية"));
        // isFree has three values: 0 reads as required, 1 as free and 2 as paid. The records
        // further down cover the other two.
        QCOMPARE(value(screen, QStringLiteral("حالة الدفع")), QStringLiteral("مطلوب"));
        QCOMPARE(value(screen, QStringLiteral("نوع الاشتراك")), QStringLiteral("اشتراك فردي"));
        QCOMPARE(value(screen, QStringLiteral("الهاتف الأول")), QStringLiteral("07701234567"));
        // An address that is missing keeps its row and says "unspecified", unlike the card code
        // and the phones, whose rows disappear.
        QCOMPARE(value(screen, QStringLiteral("العنوان")), QStringLiteral("غير محدد"));
        // No card, no second phone.
        QCOMPARE(value(screen, QStringLiteral("الكود")), QStringLiteral("<none>"));
        QCOMPARE(value(screen, QStringLiteral("الهاتف الثاني")), QStringLiteral("<none>"));
        // A phone stored as the word "null" or as blanks is no phone either.
        StudentDetails nullPhones(student({{QStringLiteral("phone1"), QStringLiteral("null")},
                                           {QStringLiteral("phone2"), QStringLiteral("  ")}}));
        QCOMPARE(value(nullPhones, QStringLiteral("الهاتف الأول")), QStringLiteral("<none>"));
        QCOMPARE(value(nullPhones, QStringLiteral("الهاتف الثاني")), QStringLiteral("<none>"));

        StudentDetails free(student({{QStringLiteral("isFree"), 1},
                                     {QStringLiteral("code"), QStringLiteral("C-9")},
                                     {QStringLiteral("isSingle"), 0},
                                     {QStringLiteral("stud_name"), QVariant()}}));
        QCOMPARE(value(free, QStringLiteral("حالة الدفع")), QStringLiteral("مجاني"));
        QCOMPARE(value(free, QStringLiteral("الكود")), QStringLiteral("C-9"));
        QCOMPARE(value(free, QStringLiteral("نوع الاشتراك")), QStringLiteral("اشتراك جماعي"));
        QCOMPARE(texts(free, QStringLiteral("studentName")), QStringList{QStringLiteral("اسم غير محدد")});
        // 5 is neither single (1) nor group (0), so the subscription falls back to "unspecified"
        // instead of being taken for one of them.
        StudentDetails paid(student({{QStringLiteral("isFree"), 2}, {QStringLiteral("isSingle"), 5}}));
        QCOMPARE(value(paid, QStringLiteral("حالة الدفع")), QStringLiteral("تم الدفع"));
        QCOMPARE(value(paid, QStringLiteral("نوع الاشتراك")), QStringLiteral("غير محدد"));
    }

    // A name that looks like markup is shown as the letters it is, on the page and in the sheet.
    void markupShowsAsText()
    {
        // As rich text this would turn into a picture and its letters would vanish. QLabel::text()
        // returns the source string either way, so the format and the size of the labels are
        // checked as well.
        const QString name = QStringLiteral("<img width=600 src=x>");
        const Row row = student({{QStringLiteral("stud_name"), name}, {QStringLiteral("address"), "<b>بغداد</b>"}});
        StudentDetails screen(row);
        screen.resize(500, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QCOMPARE(texts(screen, QStringLiteral("studentName")), QStringList{name});
        QCOMPARE(value(screen, QStringLiteral("العنوان")), QStringLiteral("<b>بغداد</b>"));

        QWidget host;
        host.resize(500, 700);
        host.show();
        BottomSheet *sheet = students::openInfoSheet(&host, row);
        // Called before the labels are read and the host is grabbed, so both see the sheet in its
        // finished state.
        students::finishInfoSheet(sheet);

        int shown = 0;
        // The sheet was opened on host, so its labels are found among the children of host.
        for (const QWidget *page : {static_cast<const QWidget *>(&screen), static_cast<const QWidget *>(&host)}) {
            for (const QLabel *label : page->findChildren<QLabel *>()) {
                if (!label->text().contains(QLatin1Char('<')))
                    continue;
                ++shown;
                // The default, AutoText, guesses from the content and would take these strings for
                // markup; only PlainText rules that out.
                QCOMPARE(label->textFormat(), Qt::PlainText);
                // A picture 600 wide would need that much room; the letters need far less.
                QVERIFY2(label->sizeHint().width() < 400, qPrintable(label->text()));
            }
        }
        // The count also keeps the loop from passing merely because no label matched.
        QCOMPARE(shown, 4); // the name twice on the page (header and row), the address, the sheet's name line
        if (const QString grabDir = qEnvironmentVariable("CALVETRA_GRAB_DIR"); !grabDir.isEmpty()) {
            QTest::qWait(1200); // the page fades in
            screen.grab().save(QDir(grabDir).filePath(QStringLiteral("markup_details.png")));
            host.grab().save(QDir(grabDir).filePath(QStringLiteral("markup_sheet.png")));
        }
    }

    void titleIsCentred_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::newRow("details") << "StudentDetails";
        QTest::newRow("attendance history") << "StudentAttendance";
    }

    void titleIsCentred()
    {
        QFETCH(QString, screenName);
        test::TestDocuments docs;
        std::unique_ptr<QWidget> screen;
        if (screenName == QLatin1String("StudentDetails"))
            screen = std::make_unique<StudentDetails>(student({}));
        else
            screen = std::make_unique<StudentAttendance>(QStringLiteral("7"));
        screen->resize(700, 600);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        auto *bar = screen->findChild<AppBar *>();
        auto *title = bar->findChild<QLabel *>(QStringLiteral("appBarTitle"));
        QVERIFY(title->alignment() & Qt::AlignHCenter);
        // The label covers the whole bar, so its text is centred on the bar itself and not on the
        // space left between the buttons.
        QCOMPARE(title->geometry(), bar->rect());
        // The ink of the title sits in the middle of the bar, whatever buttons stand at its ends.
        const QImage image = bar->grab().toImage();
        // Both limits start at the wrong end, so the first dark pixel sets them both. If there is
        // none, right stays at -1 and the check after the loop fails.
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y) {
            // Leaves out 60 pixels at each end so that the buttons there are not measured as part
            // of the title.
            for (int x = 60; x < image.width() - 60; ++x) {
                // qGray() runs from 0 for black to 255 for white; below 100 counts as ink, which
                // leaves out the pale edges of the letters.
                if (qGray(image.pixel(x, y)) < 100) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        }
        QVERIFY(right > left);
        // With an image 700 pixels wide and ink from 250 to 452, the middle is 351, one pixel from
        // 350 and within the 3 allowed.
        QVERIFY2(qAbs((left + right) / 2 - image.width() / 2) <= 3, qPrintable(QString::number((left + right) / 2)));
        if (const QString grabDir = qEnvironmentVariable("CALVETRA_GRAB_DIR"); !grabDir.isEmpty())
            screen->grab().save(QDir(grabDir).filePath(screenName + QStringLiteral("_title.png")));
    }

    void everySectionSitsInAWhiteBox()
    {
        // A student who left on a known date, because the box of important dates exists only then.
        StudentDetails screen(student({{"isLeft", 1}, {"leftDate", "2025-02-10 09:00:00"}}));
        screen.resize(500, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Drawn once the page has faded in.
        QWidget *content = screen.findChild<QWidget *>(QStringLiteral("detailsContent"));
        // The fade is a graphics effect on the content. While it is in place the colours are
        // blended and would not match pure white, so the test waits up to three seconds for it to
        // be removed.
        QTRY_VERIFY_WITH_TIMEOUT(!content->graphicsEffect(), 3000);
        QWidget *dates = screen.findChild<QWidget *>(QStringLiteral("importantDates"));
        QVERIFY(dates);
        QList<QWidget *> boxes = screen.findChildren<QWidget *>(QStringLiteral("detailsSection"));
        // The box of dates has an object name of its own, so it is not among the six and is added
        // separately.
        QCOMPARE(boxes.size(), 6);
        boxes << dates;
        // The whole page, also what lies below the visible part.
        const QImage page = content->grab().toImage();
        for (const QWidget *box : boxes) {
            // Inside the rounded corner, above the heading.
            const QPoint inside = box->mapTo(content, QPoint(box->width() / 2, 5));
            QCOMPARE(page.pixelColor(inside), QColor(Qt::white));
        }
        if (const QString grabDir = qEnvironmentVariable("CALVETRA_GRAB_DIR"); !grabDir.isEmpty())
            page.save(QDir(grabDir).filePath(QStringLiteral("student_details_dates.png")));
    }

    void optionsDialogComesBackAfterTheScreen()
    {
        QWidget window;
        window.resize(700, 800);
        auto *navigator = new Navigator(&window);
        navigator->resize(window.size());
        // Gives the navigator a first page: depth is 1 here, 2 with the details screen and 3 with
        // the screen opened from the dialog.
        navigator->replaceAll(new QWidget);
        window.show();
        auto *screen = new StudentDetails(student({}));
        // Receives only the screen and no navigator, so the one above has to exist already.
        SlideRightRoute(screen);

        int shown = 0;
        // The first dialog picks payment, which opens another screen; any later one is cancelled,
        // which ends the cycle instead of opening that screen again.
        setDialogHook([&shown](QDialog *dialog) {
            ++shown;
            const char *button = shown == 1 ? "optionPay" : "cancelOptions";
            dialog->findChild<QPushButton *>(QLatin1String(button))->click();
        });
        screen->findChild<QToolButton *>(QStringLiteral("optionsButton"))->click();
        // Can be checked without waiting, because the hook has already run inside click().
        QCOMPARE(shown, 1);
        QCOMPARE(navigator->depth(), 3);
        navigator->pop();
        // The dialog may come back only after the event loop has turned, so this polls instead of
        // comparing once.
        QTRY_COMPARE(shown, 2);
        // Cancelling closes the dialog alone; the details screen stays on top.
        QCOMPARE(navigator->depth(), 2);
    }
};

// Provides a main() with a QApplication. The moc file included after it holds the meta-object
// code, needed here because the test class is declared in a .cpp file.
QTEST_MAIN(TestStudentDetails)
#include "tst_student_details.moc"

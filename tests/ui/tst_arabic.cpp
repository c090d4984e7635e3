/*
 * Checks where Arabic text, dates, times and amounts end up on screen, and that the pickers and
 * Qt's own dialogs speak Arabic. Two kinds of measurement carry the position tests: widgets are
 * rendered into images whose differing or opaque pixels give the text's bounds, and plain strings
 * are laid out with QTextLayout and asked for the x of a cursor. Each _data slot supplies rows to
 * the slot of the same name, mostly one row per layout direction. The picker tests install a
 * dialog hook that reads and closes the dialog from inside, and cleanup() takes the hook away
 * again after each run.
 */
#include "common/BottomSheet.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/Pickers.h"
#include "courses/TimeField.h"
#include "shell/QtArabic.h"
#include "shell/Theme.h"
#include "subjects/SubjectForm.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextLayout>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

using namespace calvetra;

namespace {

// Arabic letters and spaces only: with no digits or Latin in it, the text is a single
// right-to-left run whose ink lies together.
const QString kArabic = QStringLiteral("مرحبا بكم في المعهد");

// The columns where a widget painted something, its own background left out.
QRect inkBounds(QWidget *widget)
{
    // The image starts fully transparent and the render flags leave out DrawWindowBackground, so a
    // pixel the widget did not paint keeps alpha 0 and can be told from ink.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        // The cast to QRgb holds because the format has 32 bits per pixel; premultiplying changes
        // the colours but not the alpha read here.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha runs from 0 to 255, so 64 is about a quarter: the faint rim of antialiased
            // letters is ignored. Uniting with a null rectangle gives the other one, so the first
            // pixel found starts the bounds, and an unpainted widget returns them empty.
            if (qAlpha(line[x]) > 64)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The shared widget a data row exercises. A new value needs a case in showArabic(), which
// otherwise returns nullptr, and a row in arabicSitsOnTheRight_data().
enum class Shared { MessagePopup, SheetLine, TimeCaption, FormField };

// Builds the shared widget on `host` showing kArabic and returns the part that shows it.
QWidget *showArabic(Shared kind, QWidget *host)
{
    switch (kind) {
    case Shared::MessagePopup:
        showMessage(kArabic, host);
        return MessagePopup::current()->findChild<QLabel *>(QStringLiteral("messageText"));
    case Shared::SheetLine: {
        auto *sheet = new BottomSheet(host);
        QLabel *line = sheet->addLine(kArabic);
        sheet->open();
        return line;
    }
    case Shared::TimeCaption: {
        auto *field = new TimeField(kArabic, QString(), host);
        // The host has no layout, so the size is set by hand. The field gets the full width of the
        // host: a caption in a field no wider than its text would show nothing about its side. A
        // child made after its parent was shown also stays hidden until its own show().
        field->setGeometry(0, 0, host->width(), 80);
        field->show();
        return field->findChild<QLabel *>();
    }
    case Shared::FormField: {
        auto *form = new SubjectForm(QString(), QStringLiteral("حفظ"), host);
        form->setGeometry(host->rect());
        form->show();
        QLineEdit *edit = form->title();
        // Only the text is measured: no frame, no background, no icon.
        for (QAction *action : edit->actions())
            edit->removeAction(action);
        edit->setFrame(false);
        edit->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        edit->setText(kArabic);
        return edit;
    }
    }
    // Reached only by a value without a case; the caller's QVERIFY(shown) turns it into a failure.
    return nullptr;
}

// Where a piece of the text is drawn on one line in that paragraph direction: inside the piece, away
// from its first edge where a cursor belongs to two runs.
qreal pieceX(const QString &text, Qt::LayoutDirection direction, const QString &piece)
{
    QTextLayout layout(text, QGuiApplication::font());
    QTextOption option;
    // The direction is given outright instead of being derived from the text's first strong
    // letter, so one string can be measured as part of either kind of line.
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough to keep the whole text on one line. The x values are compared with each other,
    // which means something only within the same line.
    line.setLineWidth(2000);
    layout.endLayout();
    const qsizetype at = text.indexOf(piece);
    // For "8:00" found at index 2 the cursor is 3, between the 8 and the colon. A single character
    // such as "$" has no inside, so its own index is used. The piece has to occur in the text, and
    // the first occurrence counts: a missing longer piece would give -1 + 1 = 0, the start of the
    // text.
    return line.cursorToX(int(piece.size() > 1 ? at + 1 : at));
}

// Where the start time and the end time are, in a line laid out in `direction`.
std::pair<qreal, qreal> timePositions(const QString &text, Qt::LayoutDirection direction)
{
    // The two pieces are fixed, so the text must come from a period of 8:00 to 9:30.
    return {pieceX(text, direction, QStringLiteral("8:00")), pieceX(text, direction, QStringLiteral("9:30"))};
}

} // namespace

// QtTest runs the private slots in the order they are declared. qtDialogsSpeakArabic() comes last
// and what it installs on the application is not taken back, so a test placed after it would start
// with that in effect.
class TestArabic : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase()
    {
        // Set before any widget exists: the pictures are taken after one processEvents(), which
        // does not wait for an animation to end.
        Navigator::setAnimationsEnabled(false);
        Theme::apply(*qApp);
    }

    // The hooks are lambdas that capture locals of their test by reference. One left in place
    // would write to variables that are gone when the next dialog opens.
    void cleanup() { setDialogHook(nullptr); }

    void arabicSitsOnTheRight_data()
    {
        QTest::addColumn<Shared>("kind");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        const std::pair<const char *, Shared> kinds[] = {{"message popup", Shared::MessagePopup},
                                                         {"bottom sheet line", Shared::SheetLine},
                                                         {"time field caption", Shared::TimeCaption},
                                                         {"form field", Shared::FormField}};
        // Four widgets in two directions make eight rows. Arabic has to sit at the right in both,
        // so the rows carry no expected side.
        for (const auto &[name, kind] : kinds) {
            QTest::addRow("%s, left to right", name) << kind << Qt::LeftToRight;
            QTest::addRow("%s, right to left", name) << kind << Qt::RightToLeft;
        }
    }

    void arabicSitsOnTheRight()
    {
        QFETCH(Shared, kind);
        QFETCH(Qt::LayoutDirection, direction);
        QWidget host;
        // Set before the widget is built, as children take their layout direction from the parent.
        host.setLayoutDirection(direction);
        host.resize(800, 600);
        host.show();
        QWidget *shown = showArabic(kind, &host);
        QVERIFY(shown);
        // Lets pending layout and show events run, so that the geometry measured below is the
        // final one.
        QCoreApplication::processEvents();
        const QRect ink = inkBounds(shown);
        QVERIFY(!ink.isEmpty());
        // QRect::right() is the last column inside the rectangle, hence the - 1: in a part 800
        // wide, ink ending at column 790 leaves 800 - 1 - 790 = 9 columns free.
        const int rightGap = shown->width() - 1 - ink.right();
        const int leftGap = ink.left();
        // Both conditions are needed. Ink at 600..790 of 800 passes with gaps of 9 and 600. A part
        // only as wide as its text has two small equal gaps and fails the second condition,
        // because its side cannot be told.
        QVERIFY2(
            rightGap < 24 && rightGap < leftGap,
            qPrintable(QStringLiteral("text at %1..%2 of %3").arg(ink.left()).arg(ink.right()).arg(shown->width())));
    }

    // A drop-down list's Arabic choice sits at the right of its field beside the arrow, a Latin one
    // at the left, on left-to-right screens as on right-to-left ones.
    void dropDownChoiceSitsOnItsSide_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("right");
        QTest::newRow("Arabic, left to right") << QStringLiteral("صباحي") << Qt::LeftToRight << true;
        QTest::newRow("Arabic, right to left") << QStringLiteral("صباحي") << Qt::RightToLeft << true;
        QTest::newRow("Latin, left to right") << QStringLiteral("A1") << Qt::LeftToRight << false;
    }

    void dropDownChoiceSitsOnItsSide()
    {
        QFETCH(QString, choice);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, right);
        QComboBox box;
        box.setLayoutDirection(direction);
        box.resize(300, 40);
        // The empty item gives a picture of the same box with everything but the text, which is
        // what the other picture is compared with.
        box.addItems({QString(), choice});
        // Both pictures come from the same box at the same size over the same white, so the choice
        // is the one thing that changes between them.
        auto shot = [&box](int index) {
            box.setCurrentIndex(index);
            QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            box.render(&image);
            return image;
        };
        const QImage empty = shot(0);
        const QImage shown = shot(1);
        // The text alone: where the two pictures differ, within the field and not the arrow.
        QStyleOptionComboBox option;
        // initFrom() copies the box's rectangle and layout direction, from which the style works
        // out on which side of the field the arrow is.
        option.initFrom(&box);
        const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
        QRect ink;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != empty.pixel(x, y))
                    ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(field.contains(ink), qPrintable(QStringLiteral("text outside its field")));
        // Both edges are inclusive columns here, so no - 1 is needed: ink ending at 265 in a field
        // ending at 270 leaves 5. Comparing strictly makes centred text fail for either side.
        const int rightGap = field.right() - ink.right();
        const int leftGap = ink.left() - field.left();
        QVERIFY2(right ? rightGap < leftGap : leftGap < rightGap,
                 qPrintable(QStringLiteral("text at %1..%2 of %3..%4")
                                .arg(ink.left())
                                .arg(ink.right())
                                .arg(field.left())
                                .arg(field.right())));
    }

    void lecturePeriodReadsFromTheRight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        // The rows use the text as lecturePeriod() builds it; lecturePeriodKeepsItsTexts() pins
        // its exact characters. Labels are put before it because Arabic letters next to times can
        // change the order in which those are drawn.
        const QString period = lecturePeriod(QStringLiteral("8:00 AM"), QStringLiteral("9:30 AM"));
        QTest::newRow("alone, left to right") << period << Qt::LeftToRight;
        QTest::newRow("alone, right to left") << period << Qt::RightToLeft;
        QTest::newRow("after an Arabic label") << QStringLiteral("وقت الدرس : ") + period << Qt::RightToLeft;
        QTest::newRow("in a left-to-right line") << QStringLiteral("الوقت ") + period << Qt::LeftToRight;
    }

    void lecturePeriodReadsFromTheRight()
    {
        QFETCH(QString, text);
        QFETCH(Qt::LayoutDirection, direction);
        const auto [start, end] = timePositions(text, direction);
        // A larger x is further right, so the start time is the first thing met when reading from
        // the right, in left-to-right lines too.
        QVERIFY2(start > end, qPrintable(QStringLiteral("start at %1, end at %2").arg(start).arg(end)));
    }

    // A date after Arabic words reads year first; the plain text does not (that is the fault).
    void datesAfterArabicWordsReadYearFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("yearFirst");
        const QString described = QStringLiteral("حذف حضور الطالب علي يوم 2026-12-15 الساعة 16:29:17");
        // After Arabic letters the digits count as Arabic numbers, which a hyphen does not join.
        // The three groups of the date are then set from right to left and 2026 lands rightmost.
        // This row proves that the measurement notices the difference that isolating makes.
        QTest::newRow("as stored") << described << false;
        QTest::newRow("dates isolated") << isolateDates(described) << true;
        QTest::newRow("with its time") << isolateDates(QStringLiteral("التاريخ: 2026-12-15 16:19:28")) << true;
    }

    void datesAfterArabicWordsReadYearFirst()
    {
        QFETCH(QString, text);
        QFETCH(bool, yearFirst);
        QTextLayout layout(text, QGuiApplication::font());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(2000);
        layout.endLayout();
        // Inside the digits, away from the ends where a cursor position belongs to two runs.
        const qreal year = line.cursorToX(text.indexOf(QStringLiteral("2026")) + 1);
        // The hyphen makes sure the day is found and no other 15; + 2 passes the hyphen and the 1,
        // to land between the two digits of the day.
        const qreal day = line.cursorToX(text.indexOf(QStringLiteral("-15")) + 2);
        // A smaller x is further left. The row with false requires the opposite order and is not
        // just left unchecked.
        QCOMPARE(year < day, yearFirst);
    }

    // Amounts with their currency, money in several currencies and times keep their order in any line:
    // "$ الارباح الكلية: 1,960" and "AM 3:38" were seen.
    void figuresReadInOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        // The two columns hold pieces of the text, named after the side on which each has to
        // appear.
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("left");
        const QString dollars = moneyText(1960, QStringLiteral("$"));
        const QString earnings = QStringLiteral("الارباح الكلية: ") + dollars;
        // The list names the dollars first, yet the rows using this text expect the dinars to the
        // right of the 900, whichever way the line runs.
        const QString both = moneyPerCurrency(
            QList<CurrencyAmount>{{QStringLiteral("$"), 900}, {QStringLiteral("د.ع"), 7230000}});
        QTest::newRow("dollars alone") << dollars << Qt::LeftToRight << "1,960" << "$";
        QTest::newRow("dollars after an Arabic label") << earnings << Qt::RightToLeft << "1,960" << "$";
        QTest::newRow("the label before its amount") << earnings << Qt::RightToLeft << "الارباح" << "$";
        QTest::newRow("dinars in a left-to-right line")
            << moneyText(25000, QStringLiteral("د.ع")) << Qt::LeftToRight << "25,000" << "د.ع";
        QTest::newRow("two currencies, left to right") << both << Qt::LeftToRight << "7,230,000" << "900";
        QTest::newRow("two currencies after a label")
            << QStringLiteral("أجمالي الارباح: ") + both << Qt::RightToLeft << "د.ع" << "900";
        // The colons tie the pieces to the seconds and the hour. Inside the isolate the time runs
        // left to right, so the hour has to be left of the seconds although the cell reads from
        // the right.
        QTest::newRow("a time in a right-to-left cell")
            << isolateLtr(timeOfDayText(QTime(3, 38, 8))) << Qt::RightToLeft << ":08" << "03:";
        QTest::newRow("date before time in a right-to-left cell")
            << isolateLtr(dateTimeText(QDateTime(QDate(2026, 12, 18), QTime(3, 38, 8)))) << Qt::RightToLeft
            << "03:38" << "2026";
    }

    void figuresReadInOrder()
    {
        QFETCH(QString, text);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, right);
        QFETCH(QString, left);
        const qreal rightX = pieceX(text, direction, right);
        const qreal leftX = pieceX(text, direction, left);
        QVERIFY2(rightX > leftX, qPrintable(QStringLiteral("%1 at %2, %3 at %4").arg(right).arg(rightX).arg(left).arg(leftX)));
    }

    void lecturePeriodKeepsItsTexts()
    {
        const QString period = lecturePeriod(QStringLiteral("8:00 AM"), QStringLiteral("9:30 AM"));
        QCOMPARE(period, QStringLiteral("\u2067\u20668:00 AM\u2069 ألى \u20669:30 AM\u2069\u2069"));
        // Text with nothing to isolate comes back as it was, without stray invisible characters
        // that would break comparisons.
        QCOMPARE(isolateAuto(QString()), QString());
        QCOMPARE(isolateDates(QStringLiteral("بلا تاريخ")), QStringLiteral("بلا تاريخ"));
        QVERIFY(!period.isRightToLeft()); // no strong letter outside the isolate: a label keeps its own side
        QCOMPARE(readingDirection(QStringLiteral("الاستاذ: John Smith")), Qt::RightToLeft);
        QCOMPARE(readingDirection(QStringLiteral("John Smith")), Qt::LeftToRight);
    }

    void datePickerSpeaksArabicWithWesternDigits()
    {
        QString month;
        QString year;
        QString day;
        QStringList buttons;
        // Starts as a day the test does not expect. If the hook were not called, this value and
        // the empty strings would fail the checks below.
        Qt::DayOfWeek firstDay = Qt::Monday;
        // The hook copies what it sees into the locals, and most checks follow after pickDate(): a
        // failing QCOMPARE in here returns from the lambda only.
        setDialogHook([&](QDialog *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("datePicker"));
            auto *calendar = dialog->findChild<QCalendarWidget *>(QStringLiteral("calendar"));
            QVERIFY(calendar);
            // Qt itself gives the calendar's month and year buttons these object names.
            month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"))->text();
            year = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"))->text();
            day = calendar->locale().dayName(Qt::Saturday, QLocale::ShortFormat);
            firstDay = calendar->firstDayOfWeek();
            for (QPushButton *button : dialog->findChild<QDialogButtonBox *>()->findChildren<QPushButton *>())
                buttons << button->text();
            dialog->reject();
        });
        QWidget parent;
        // A rejected dialog gives no date, not the initial one.
        QCOMPARE(pickDate(&parent, QDate(2024, 8, 5), QDate(2020, 1, 1), QDate(2030, 1, 1)), std::nullopt);
        QCOMPARE(month, QStringLiteral("أغسطس"));
        QCOMPARE(year, QStringLiteral("2024"));
        QCOMPARE(day, QStringLiteral("السبت"));
        QCOMPARE(firstDay, Qt::Saturday);
        // The order of the buttons in the box depends on the platform's style, so they are
        // compared sorted.
        buttons.sort();
        QCOMPARE(buttons, QStringList({QStringLiteral("الغاء"), QStringLiteral("موافق")}));
    }

    void timePickerSpeaksArabicAndGivesTheTime()
    {
        QString shown;
        setDialogHook([&shown](QDialog *dialog) {
            auto *edit = dialog->findChild<QTimeEdit *>(QStringLiteral("timeEdit"));
            QVERIFY(edit);
            // Read before setTime(), while the edit still shows the initial 8:00. The time set
            // next differs from it, so the result proves that the picker returns what was entered.
            shown = edit->text();
            edit->setTime(QTime(13, 5));
            dialog->accept();
        });
        QWidget parent;
        QCOMPARE(pickTime(&parent, QTime(8, 0)), std::optional<QTime>(QTime(13, 5)));
        QCOMPARE(shown, QStringLiteral("8:00 ص"));
    }

    void qtDialogsSpeakArabic()
    {
        QVERIFY(installQtArabic(*qApp));
        // Qt announces a new translation with LanguageChange events, and the layout direction can
        // follow the translation's language. They are delivered first, so that the checks below
        // see the settled state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCoreApplication::processEvents();
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QWidget screen;
        QCOMPARE(screen.layoutDirection(), Qt::LeftToRight);
        // Built after the translation is installed, as the standard buttons take their texts when
        // they are made. Only the script is checked: "Cancel" would fail, while any Arabic wording
        // passes.
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        const QString cancel = box.button(QDialogButtonBox::Cancel)->text();
        QVERIFY2(cancel.isRightToLeft(), qPrintable(cancel));
        QVERIFY(box.button(QDialogButtonBox::Save)->text().isRightToLeft());
    }
};

QTEST_MAIN(TestArabic)
#include "tst_arabic.moc"

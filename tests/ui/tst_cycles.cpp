/*
 * Drives the cycle screens as a user would and checks what they show and what reaches the
 * database. Before each test a new TestDocuments object is made, the database is opened and two
 * teachers and two subjects are inserted; tests add further rows with plain SQL. A Host supplies
 * the window and navigator, its open() pushes a screen and waits for lists to load, and the free
 * helpers click widgets by object name or card buttons by painted position. Picker dialogs are
 * answered through a hook that has to be set before the click that opens them. Results are read
 * from three places: the message popup, the texts a card delegate paints, and SQL counts.
 */
#include "TestSupport.h"
#include "common/BottomSheet.h"
#include "common/CardList.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "cycles/CycleCardDelegate.h"
#include "cycles/CyclesAdd.h"
#include "cycles/CyclesEdit.h"
#include "cycles/CyclesManagement.h"
#include "db/DatabaseManager.h"
#include "payments/CyclesDashboard.h"
#include "settings/Preferences.h"
#include "shell/Theme.h"
#include "subscriptions/SubscribeCardDelegate.h"
#include "subscriptions/SubscribeManagement.h"
#include "text/Formats.h"

#include <QAbstractItemModelTester>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

using namespace calvetra;

namespace {

// A window with a navigator, so screens open routes, sheets and messages as in the program.
struct Host
{
    // Has to stay declared above the navigator: members are initialised in declaration order, and
    // the navigator is built with a pointer to this window.
    QWidget window;
    Navigator *navigator;

    Host()
        : navigator(new Navigator(&window))
    {
        window.resize(760, 1000);
        navigator->resize(window.size());
        navigator->replaceAll(new QLabel(QStringLiteral("home")));
        window.show();
    }

    // Shows the screen and hands the same pointer back, so a test can open and use it in one line.
    // Forms are returned after one round of events; a ManageScreen is returned once it has stopped
    // loading, or as null if that takes longer than the default timeout of qWaitFor.
    template <typename Screen> Screen *open(Screen *screen)
    {
        SlideRightRoute(screen);
        QCoreApplication::processEvents();
        auto *list = qobject_cast<ManageScreen *>(screen);
        if (list && !QTest::qWaitFor([list] { return !list->isLoading(); }))
            return nullptr;
        return screen;
    }

    // Finds a screen that the program itself opened, such as the edit form behind a card button.
    // Null when the top widget is no Route or its screen is of another type, so check the result
    // before use.
    template <typename Screen> Screen *top() const
    {
        auto *route = qobject_cast<Route *>(navigator->top());
        return route ? qobject_cast<Screen *>(route->screen()) : nullptr;
    }
};

// Empty when no popup is showing, so a comparison with an expected message fails instead of
// reading through a null pointer.
QString lastMessage()
{
    return MessagePopup::current() ? MessagePopup::current()->text() : QString();
}

// The check returns from this helper alone: a missing widget is recorded as a failure, but the
// calling test carries on with its next line.
void click(QWidget *widget)
{
    QVERIFY2(widget, "widget not found");
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Searches the whole tree below the screen, not just direct children. Null when no object has that
// name or when the one that has it is not a T.
template <typename T = QWidget> T *child(QWidget *screen, const char *name)
{
    return screen->findChild<T *>(QLatin1String(name));
}

// Answers the next date picker with `date`.
void answerDate(const QDate &date)
{
    // Call this before the click that opens the picker. The name check makes the test fail if some
    // other dialog turns up, and accept() closes the picker as if the user had confirmed it.
    setDialogHook([date](QDialog *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("datePicker"));
        dialog->findChild<QCalendarWidget *>(QStringLiteral("calendar"))->setSelectedDate(date);
        dialog->accept();
    });
}

// Works as answerDate does, for the time picker.
void answerTime(const QTime &time)
{
    setDialogHook([time](QDialog *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("timePicker"));
        dialog->findChild<QTimeEdit *>(QStringLiteral("timeEdit"))->setTime(time);
        dialog->accept();
    });
}

// The label that shows a date is named after its row plus "Text": for "startDateRow" the label
// read is "startDateRowText".
QString shownDate(QWidget *form, const char *row)
{
    return form->findChild<QLabel *>(QString(QLatin1String(row) + QStringLiteral("Text")))->text();
}

// Reads QLineEdit fields only, which include the two time fields. The field must exist, since the
// result of the search is used unchecked.
QString text(QWidget *form, const char *name)
{
    return child<QLineEdit>(form, name)->text();
}

// The text painted after a caption on a card.
QString after(const QStringList &texts, const QString &caption)
{
    // Whole strings are compared, so looking for "مدفوع" does not stop at "غير مدفوع". The first
    // match counts. If the caption is absent or is the last text, the returned marker names it,
    // which makes the failed comparison readable.
    const qsizetype at = texts.indexOf(caption);
    return at >= 0 && at + 1 < texts.size() ? texts.at(at + 1) : QStringLiteral("<missing %1>").arg(caption);
}

// Card buttons are painted by the delegate and are not widgets, so there is nothing to find by
// name. The delegate is asked for its button rectangles on this card, and the mouse click goes to
// the list's viewport at the centre of the matching one.
void clickCard(CardListView *list, int row, const QString &button)
{
    const QModelIndex index = list->model()->index(row, 0);
    // Scroll first: visualRect gives viewport coordinates, which change with the scroll position
    // and must lie in view for the click to land.
    list->scrollTo(index);
    const QRect card = CardDelegate::cardRect(list->visualRect(index));
    auto *delegate = static_cast<CardDelegate *>(list->itemDelegate());
    for (const CardDelegate::Button &b : delegate->buttons(card, list->rowModel()->rowAt(row))) {
        if (b.id == button) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, b.rect.center());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button ") + button));
}

// Counts the rows of the whole table, so a test that expects 1 relies on starting with no cycles.
qint64 cycles()
{
    return test::scalar("SELECT COUNT(*) FROM cycles");
}

} // namespace

// Each private slot is one test, except the four set-up and clean-up slots and those ending in
// _data, which supply rows to the test of the same name. Tests refer to the seeded rows by id:
// teacher 1 is سامي and 2 is أحمد, subject 1 is فيزياء and 2 is رياضيات.
class TestCycles : public QObject
{
    Q_OBJECT

private slots:

    // Runs once, before the first test. With animations off, a click does not have to wait for a
    // route or sheet to finish moving.
    void initTestCase()
    {
        Navigator::setAnimationsEnabled(false);
        Theme::apply(*qApp);
    }

    // Runs before each test, and before each data row of a data-driven one. Keep the order:
    // documents, then database, then the seed rows, which need the tables. The order of the
    // inserted names also matters, because it decides their ids.
    void init()
    {
        m_docs = std::make_unique<test::TestDocuments>();
        DatabaseManager::instance().database();
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي'), ('أحمد')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء'), ('رياضيات')");
    }

    // Runs after failed tests too. Clearing the hook keeps one test's picker answer from reaching
    // the next. The Host is a local of the test function, so its window is already gone when the
    // documents are released.
    void cleanup()
    {
        setDialogHook({});
        m_docs.reset();
    }

    // Follows one chain of forms in a single window: what the first form remembers is the starting
    // state of those opened after it, so the steps cannot be reordered freely.
    void addFormRemembersDatesAndTimes()
    {
        Host host;
        auto *form = host.open(new CyclesAdd);
        // First use on an installation.
        QCOMPARE(text(form, "startTime"), QStringLiteral("08:00 AM"));
        QCOMPARE(text(form, "endTime"), QStringLiteral("05:00 PM"));
        QCOMPARE(shownDate(form, "startDateRow"), QStringLiteral("لم يتم الاختيار"));
        QCOMPARE(shownDate(form, "endDateRow"), QStringLiteral("لم يتم الاختيار"));
        QCOMPARE(text(form, "duration"), QString());
        QCOMPARE(text(form, "currency"), QStringLiteral("د.ع"));
        QCOMPARE(text(form, "percentage"), QStringLiteral("30"));
        QCOMPARE(child<QComboBox>(form, "teacher")->currentText(), QStringLiteral("أحمد")); // first by name

        answerDate(QDate(2024, 3, 1));
        click(child(form, "startDateRow"));
        answerDate(QDate(2024, 3, 31));
        click(child(form, "endDateRow"));
        QCOMPARE(shownDate(form, "endDateRow"), QStringLiteral("2024-03-31"));
        // The duration is the difference between the dates, not a count of both end days: 1 March
        // to 31 March gives 30.
        QCOMPARE(text(form, "duration"), QStringLiteral("30 يوم"));
        // Checked before anything is saved: picking a date is enough for it to be remembered.
        QCOMPARE(Preferences::value(Preferences::kStartDate), QStringLiteral("2024-03-01T00:00:00.000"));

        // A start after the end moves the end along.
        answerDate(QDate(2024, 4, 5));
        click(child(form, "startDateRow"));
        QCOMPARE(shownDate(form, "endDateRow"), QStringLiteral("2024-04-05"));
        QCOMPARE(text(form, "duration"), QStringLiteral("0 يوم"));

        answerTime(QTime(13, 5));
        click(child(form, "startTime"));
        // A picked time has no leading zero, while the untouched first-use default does. That is
        // why the saved row further down holds '1:05 PM' next to '05:00 PM'.
        QCOMPARE(text(form, "startTime"), QStringLiteral("1:05 PM"));

        // Days keep the order they were picked in.
        click(child(form, "dayChip2"));
        click(child(form, "dayChip0"));
        click(child(form, "dayChip4"));
        // The second click on the same chip takes the day out again, so chip 4 is missing from the
        // result while 2 and 0 stay in click order.
        click(child(form, "dayChip4"));
        QCOMPARE(form->chosenDays(), QStringList({QStringLiteral("الثلاثاء"), QStringLiteral("الأحد")}));

        // Arabic-Indic digits, to show that they are stored as the number 50000.
        child<QLineEdit>(form, "cost")->setText(QStringLiteral("٥٠٠٠٠"));
        click(child(form, "saveButton"));
        QCOMPARE(lastMessage(), QStringLiteral("تم الاضافة بنجاح"));
        QCOMPARE(cycles(), 1);
        // Screenshots are taken only when this environment variable is set. They are for looking
        // at; no check depends on them.
        if (qEnvironmentVariableIsSet("CALVETRA_GRAB"))
            host.window.grab().save(QStringLiteral("/tmp/cycles_add.png"));
        // Teacher 2 and subject 2 are stored although both were inserted second: the form
        // preselects by name, not by id. Days are joined with a comma and a space in picked order,
        // dates carry a midnight time, and a blank title is stored as empty text, which this
        // comparison would not match if it were NULL.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM cycles WHERE cost = 50000 AND percentage = 30 "
                              "AND currency = 'د.ع' AND teacher = 2 AND subject = 2 "
                              "AND startDate = '2024-04-05 00:00:00.000' AND endDate = '2024-04-05 00:00:00.000' "
                              "AND day = 'الثلاثاء, الأحد' AND time_start = '1:05 PM' AND time_end = '05:00 PM' "
                              "AND duration = '0 يوم' AND title = ''"),
                 1);

        // The next form starts where this one ended; the edit form never changes what is remembered.
        auto *next = host.open(new CyclesAdd);
        QCOMPARE(text(next, "startTime"), QStringLiteral("1:05 PM"));
        QCOMPARE(shownDate(next, "startDateRow"), QStringLiteral("2024-04-05"));
        QCOMPARE(text(next, "duration"), QStringLiteral("0 يوم"));
        auto *edit = host.open(
            new CyclesEdit("1", "", "12 يوم", "1000", "د.ع", "30", "1", "1", "null", "null", "null", QDate(), QDate()));
        // Times given as the text "null" fall back to the edit form's own 8:00 AM and 9:00 AM, not
        // to the remembered 1:05 PM.
        QCOMPARE(text(edit, "startTime"), QStringLiteral("8:00 AM"));
        QCOMPARE(text(edit, "endTime"), QStringLiteral("9:00 AM"));
        answerDate(QDate(2025, 1, 1));
        click(child(edit, "startDateRow"));
        answerTime(QTime(7, 0));
        click(child(edit, "startTime"));
        // The form was opened without dates and only the start has been picked, so there is no
        // span to work out and the given duration stays.
        QCOMPARE(text(edit, "duration"), QStringLiteral("12 يوم"));
        QCOMPARE(Preferences::value(Preferences::kStartDate), QStringLiteral("2024-04-05T00:00:00.000"));
        QCOMPARE(Preferences::value(Preferences::kStartTime), QStringLiteral("1:05 PM"));

        // A remembered date that is not a date counts as none.
        Preferences::setValue(Preferences::kStartDate, QStringLiteral("5/4/2024"));
        auto *third = host.open(new CyclesAdd);
        QCOMPARE(shownDate(third, "startDateRow"), QStringLiteral("لم يتم الاختيار"));
        // Only the bad start is dropped. The remembered end survives, and with one date missing
        // the duration is empty.
        QCOMPARE(shownDate(third, "endDateRow"), QStringLiteral("2024-04-05"));
        QCOMPARE(text(third, "duration"), QString());
    }

    // A storedCost of -1 marks input that must be refused; any value from 0 up is the amount
    // expected in the table.
    void numbersAreChecked_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("percentage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("storedCost");
        QTest::newRow("no cost") << "  "
                                 << "30"
                                 << "أدخل مبلغ الدورة اولاً" << -1.0;
        QTest::newRow("cost is text") << "خمسون"
                                      << "30"
                                      << "يرجى إدخال رقم صحيح" << -1.0;
        QTest::newRow("cost not finite") << "inf"
                                         << "30"
                                         << "يرجى إدخال رقم صحيح" << -1.0;
        QTest::newRow("no percentage") << "5000"
                                       << ""
                                       << "يرجى إدخال رقم صحيح" << -1.0;
        QTest::newRow("percentage is text") << "5000"
                                            << "30%"
                                            << "يرجى إدخال رقم صحيح" << -1.0;
        // Uses the Arabic decimal separator as well as the digits: the texts stand for 12500.5 and
        // 12.5.
        QTest::newRow("arabic digits") << "١٢٥٠٠٫٥"
                                       << "١٢٫٥"
                                       << "تم الاضافة بنجاح" << 12500.5;
    }

    // Sends each data row through the add form and then through the edit form, so both have to
    // accept and refuse the same input.
    void numbersAreChecked()
    {
        QFETCH(QString, cost);
        QFETCH(QString, percentage);
        QFETCH(QString, message);
        QFETCH(double, storedCost);
        Host host;
        auto *form = host.open(new CyclesAdd);
        child<QLineEdit>(form, "cost")->setText(cost);
        child<QLineEdit>(form, "percentage")->setText(percentage);
        click(child(form, "saveButton"));
        QCOMPARE(lastMessage(), message);
        QCOMPARE(cycles(), storedCost < 0 ? 0 : 1);
        if (storedCost >= 0) {
            // Amounts are multiplied by ten because scalar results are compared as whole numbers:
            // 12500.5 becomes 125005. The 125 below is 12.5 times ten and fits the one accepted
            // data row; another accepted row with a different percentage would need its own
            // column.
            QCOMPARE(test::scalar("SELECT cost * 10 FROM cycles"), qint64(storedCost * 10));
            QCOMPARE(test::scalar("SELECT percentage * 10 FROM cycles"), 125);
        }

        // The edit form checks the same way and keeps the row.
        test::exec("INSERT INTO cycles (cost, currency, percentage, teacher, subject) VALUES (7, 'د.ع', 30, 1, 1)");
        // The id is looked up because it varies: for accepted input the add form has already
        // stored a cycle before this one.
        const qint64 id = test::scalar("SELECT MAX(cycle_id) FROM cycles");
        auto *edit = host.open(new CyclesEdit(QString::number(id), "", "", cost, "د.ع", percentage, "1", "1", "", "",
                                              "", QDate(), QDate()));
        click(child(edit, "saveButton"));
        QCOMPARE(lastMessage(), storedCost < 0 ? message : QStringLiteral("تم التحديث بنجاح"));
        // Refused input must leave the inserted cost of 7 alone, which reads as 70 here.
        QCOMPARE(test::scalar(QStringLiteral("SELECT cost * 10 FROM cycles WHERE cycle_id = %1").arg(id)),
                 storedCost < 0 ? 70 : qint64(storedCost * 10));
    }

    void failedSavesSaySo()
    {
        Host host;
        // No teacher to choose: the store refuses the row.
        test::exec("DELETE FROM teachers");
        auto *form = host.open(new CyclesAdd);
        child<QLineEdit>(form, "cost")->setText(QStringLiteral("1000"));
        // Has to be registered before the click that causes the message. It also acts as a check,
        // since Qt Test fails the test if no such message arrives. Only the start is matched,
        // leaving the error text after it open.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^حدث خطأ أثناء الإضافة: ")));
        click(child(form, "saveButton"));
        QCOMPARE(lastMessage(), QStringLiteral("لم يتم حفظ بنجاح"));
        QCOMPARE(cycles(), 0);

        // The cycle is gone by the time the edit is saved.
        auto *edit =
            host.open(new CyclesEdit("99", "", "", "1000", "د.ع", "30", "1", "1", "", "", "", QDate(), QDate()));
        click(child(edit, "saveButton"));
        // Id 99 matches no row. In SQL an UPDATE that touches nothing still succeeds, so this
        // message cannot rest on a database error alone.
        QCOMPARE(lastMessage(), QStringLiteral("لم يتم حفظ التعديلات"));
    }

    // Uses two opposite cycles: one with students, payments and all fields filled, and a newer one
    // with no students and its dates, days and times missing in different ways (the text 'null',
    // empty text, NULL).
    void reportShowsTheFigures()
    {
        test::exec("INSERT INTO student (fullname, class, study, gender) VALUES "
                   "('علي', 2, 'صباحي', 'ذكر'), ('زينب', 2, 'صباحي', 'أنثى')");
        test::exec("INSERT INTO cycles (title, cost, currency, percentage, teacher, subject, date, startDate, "
                   "endDate, day, time_start, time_end, duration) VALUES "
                   "('مراجعة', 50000, 'د.ع', 30, 1, 1, '2024-01-01 10:00:00', '2024-03-01 00:00:00.000', "
                   "'2024-03-31 00:00:00.000', 'الأحد, الثلاثاء', '8:00 AM', '9:00 AM', '30 يوم'), "
                   "('', 1000, '$', 20, 2, 2, '2024-02-01 10:00:00', 'null', 'null', '', NULL, NULL, NULL)");
        test::exec("INSERT INTO subscribe (student, cycles) VALUES (1, 1), (2, 1)");
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year) VALUES "
                   "(1, 1, 20000, 'د.ع', 'نقدي', '2024'), (1, 1, 10000, 'د.ع', 'نقدي', '2024')");

        Host host;
        auto *screen = host.open(new CyclesManagement);
        // Keeps watching the model until the test ends, so the reload further down is checked for
        // consistent model signals too.
        QAbstractItemModelTester tester(screen->list()->model());
        QCOMPARE(screen->list()->model()->rowCount(), 2);
        // Newest first: the empty cycle, then the one with students.
        const Row empty = screen->list()->rowModel()->rowAt(0);
        QStringList texts = screen->delegate()->texts(empty);
        QVERIFY(texts.contains(QStringLiteral("البداية: \u2068null\u2069")));
        QCOMPARE(after(texts, QStringLiteral("الطلاب المسجلين")), QStringLiteral("0"));
        QVERIFY(
            texts.contains(QStringLiteral("يوم: غير محدد  /  من: \u2068غير محدد\u2069  الى: \u2068غير محدد\u2069")));
        QVERIFY(!texts.contains(QStringLiteral("العنوان: ")));

        const Row full = screen->list()->rowModel()->rowAt(1);
        texts = screen->delegate()->texts(full);
        // The number is the card's place in the list, not the cycle's id: the second card shows
        // "#2" but holds cycle 1.
        QCOMPARE(after(texts, QStringLiteral("#2")), QStringLiteral("المادة: فيزياء"));
        QCOMPARE(test::shownText(after(texts, QStringLiteral("التكلفة"))), QStringLiteral("50,000 د.ع"));
        QCOMPARE(after(texts, QStringLiteral("الطلاب المسجلين")), QStringLiteral("2"));
        // The stored percentage of 30 is the institute's share; the teacher gets the remaining 70.
        QCOMPARE(after(texts, QStringLiteral("نسبة الأستاذ")), QStringLiteral("70%"));
        QCOMPARE(after(texts, QStringLiteral("نسبة المعهد")), QStringLiteral("30%"));
        // Student 1 has paid 30,000 of 50,000 and is already counted as paid; student 2 has paid
        // nothing.
        QCOMPARE(after(texts, QStringLiteral("مدفوع")), QStringLiteral("1"));
        QCOMPARE(after(texts, QStringLiteral("غير مدفوع")), QStringLiteral("1"));
        QVERIFY(texts.contains(QStringLiteral("العنوان: مراجعة")));
        QVERIFY(texts.contains(QStringLiteral("البداية: \u20682024-03-01\u2069")));
        QVERIFY(!texts.contains(QStringLiteral("المبلغ المدفوع"))); // folded

        const int closedHeight = screen->list()->visualRect(screen->list()->model()->index(1, 0)).height();
        clickCard(screen->list(), 1, QStringLiteral("finance"));
        // The same copy of the row now yields more texts, so whether a section is open is kept
        // outside the row data.
        texts = screen->delegate()->texts(full);
        QCOMPARE(test::shownText(after(texts, QStringLiteral("المبلغ المدفوع"))), QStringLiteral("30,000 د.ع"));
        // Shares are taken from the money received: 30% of 30,000 is 9,000 and the other 21,000
        // goes to the teacher. The total below is the cost times two students, 100,000, and what
        // is still due is that less the 30,000 paid.
        QCOMPARE(test::shownText(after(texts, QStringLiteral("إيراد المعهد"))), QStringLiteral("9,000 د.ع"));
        QCOMPARE(test::shownText(after(texts, QStringLiteral("إيراد المعلم"))), QStringLiteral("21,000 د.ع"));
        QCOMPARE(test::shownText(after(texts, QStringLiteral("الإيراد الإجمالي"))), QStringLiteral("100,000 د.ع"));
        QCOMPARE(test::shownText(after(texts, QStringLiteral("الإيراد المطلوب"))), QStringLiteral("70,000 د.ع"));
        // Retried because the list may lay its rows out again only after events have run.
        QTRY_VERIFY(screen->list()->visualRect(screen->list()->model()->index(1, 0)).height() > closedHeight);
        if (qEnvironmentVariableIsSet("CALVETRA_GRAB"))
            host.window.grab().save(QStringLiteral("/tmp/cycles_management.png"));

        // A reload folds every section again.
        click(child(screen, "refreshButton"));
        // The row is fetched anew on each try, since the reload finishes some time after the
        // click.
        QTRY_VERIFY(!screen->delegate()
                         ->texts(screen->list()->rowModel()->rowAt(1))
                         .contains(QStringLiteral("المبلغ المدفوع")));

        // One teacher's cycles; one student's cycles with that student's figures alone.
        auto *teacher = host.open(new CyclesManagement(QStringLiteral("2")));
        QCOMPARE(teacher->rows().size(), 1);
        QCOMPARE(teacher->rows().first().value("cycle_id").toLongLong(), 2);
        // An empty first argument leaves the teacher open and the second selects the student.
        // Student 2 shares cycle 1 with another, yet the card then counts one registered and one
        // unpaid.
        auto *student = host.open(new CyclesManagement({}, QStringLiteral("2")));
        QCOMPARE(student->rows().size(), 1);
        texts = student->delegate()->texts(student->rows().first());
        QCOMPARE(after(texts, QStringLiteral("الطلاب المسجلين")), QStringLiteral("1"));
        QCOMPARE(after(texts, QStringLiteral("غير مدفوع")), QStringLiteral("1"));
    }

    void editOpensWithTheCycleAndReloadsOnReturn()
    {
        test::exec("INSERT INTO cycles (title, cost, currency, percentage, teacher, subject, startDate, endDate, "
                   "day, time_start, time_end, duration) VALUES ('مراجعة', 50000, 'د.ع', 30, 1, 2, "
                   "'2024-03-01 00:00:00.000', 'null', 'الخميس, الأحد', '10:00 AM', '1:30 PM', '30 يوم')");
        Host host;
        auto *screen = host.open(new CyclesManagement);
        clickCard(screen->list(), 0, QStringLiteral("edit"));
        auto *edit = host.top<CyclesEdit>();
        QVERIFY(edit);
        QCOMPARE(child<QComboBox>(edit, "teacher")->currentText(), QStringLiteral("سامي"));
        QCOMPARE(child<QComboBox>(edit, "subject")->currentText(), QStringLiteral("رياضيات"));
        QCOMPARE(edit->chosenDays(), QStringList({QStringLiteral("الخميس"), QStringLiteral("الأحد")}));
        // Checks the chip itself as well as the list of days: chip 4 is الخميس.
        QVERIFY(child<QToolButton>(edit, "dayChip4")->isChecked());
        QCOMPARE(text(edit, "startTime"), QStringLiteral("10:00 AM"));
        QCOMPARE(text(edit, "endTime"), QStringLiteral("1:30 PM"));
        QCOMPARE(text(edit, "cost"), QStringLiteral("50000"));
        QCOMPARE(shownDate(edit, "startDateRow"), QStringLiteral("2024-03-01"));
        // An end date stored as the text 'null' opens as not chosen, and the query after saving
        // expects the same 'null' back, so an untouched field survives an edit.
        QCOMPARE(shownDate(edit, "endDateRow"), QStringLiteral("لم يتم الاختيار"));

        child<QLineEdit>(edit, "cost")->setText(QStringLiteral("60000"));
        click(child(edit, "saveButton"));
        QCOMPARE(lastMessage(), QStringLiteral("تم التحديث بنجاح"));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM cycles WHERE cost = 60000 AND endDate = 'null' "
                              "AND day = 'الخميس, الأحد' AND time_start = '10:00 AM'"),
                 1);
        closeScreen(edit);
        // Nothing presses refresh here: closing the edit form has to make the list load again,
        // which takes a moment, hence the retry.
        QTRY_COMPARE(screen->rows().first().value("cost").toDouble(), 60000.0);
    }

    // The edit form shows the stored amounts as the user would type them.
    void editShowsAmountsAsTyped_data()
    {
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hundred thousand") << 100000.0 << "100000";
        // Qt's default number format would write this as 1e+06, which no user would type.
        QTest::newRow("a million") << 1e6 << "1000000";
        QTest::newRow("half") << 2500.5 << "2500.5";
        QTest::newRow("quarter") << 0.25 << "0.25";
    }

    void editShowsAmountsAsTyped()
    {
        QFETCH(double, cost);
        QFETCH(QString, shown);
        // Written in fixed notation with two decimals, so a million enters the SQL as 1000000.00
        // and every cost in the data rows fits exactly.
        test::exec(QStringLiteral("INSERT INTO cycles (cost, currency, percentage, teacher, subject) "
                                  "VALUES (%1, 'د.ع', 12.5, 1, 1)")
                       .arg(cost, 0, 'f', 2));
        Host host;
        auto *screen = host.open(new CyclesManagement);
        clickCard(screen->list(), 0, QStringLiteral("edit"));
        auto *edit = host.top<CyclesEdit>();
        QVERIFY(edit);
        QCOMPARE(text(edit, "cost"), shown);
        QCOMPARE(text(edit, "percentage"), QStringLiteral("12.5"));
        // Limited to one data row, as each row would otherwise overwrite the same picture.
        if (qEnvironmentVariableIsSet("CALVETRA_GRAB") && cost == 100000.0)
            host.window.grab().save(QStringLiteral("/tmp/cycles_edit_amount.png"));
    }

    // A free student owes nothing and reads as exempt on the cycle card, the cycle overview and the
    // subscription list; what the student paid is paid on all three.
    void freeStudentAgreesOnThreeScreens()
    {
        test::exec("INSERT INTO student (fullname, class, study, gender, isFree) VALUES "
                   "('علي', 2, 'صباحي', 'ذكر', 0), ('نور', 2, 'صباحي', 'أنثى', 1)");
        test::exec("INSERT INTO cycles (cost, currency, percentage, teacher, subject) "
                   "VALUES (40000, 'د.ع', 30, 1, 1)");
        test::exec("INSERT INTO subscribe (student, cycles) VALUES (1, 1), (2, 1)");
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year) "
                   "VALUES (2, 1, 5000, 'د.ع', 'نقداً', '2024')");
        Host host;

        // This local hides the cycles() helper for the rest of the test.
        auto *cycles = host.open(new CyclesManagement);
        // The finance section has to be opened first, because the amounts checked below are not
        // painted while it is folded.
        clickCard(cycles->list(), 0, QStringLiteral("finance"));
        const QStringList card = cycles->delegate()->texts(cycles->rows().first());
        QCOMPARE(after(card, QStringLiteral("الطلاب المسجلين")), QStringLiteral("2"));
        // The free student did pay 5,000 but is counted as exempt, not as paid, so the three
        // counts 0, 1 and 1 add up to the two registered.
        QCOMPARE(after(card, QStringLiteral("مدفوع")), QStringLiteral("0"));
        QCOMPARE(after(card, QStringLiteral("غير مدفوع")), QStringLiteral("1"));
        QCOMPARE(after(card, QStringLiteral("معفي")), QStringLiteral("1"));
        QCOMPARE(test::shownText(after(card, QStringLiteral("المبلغ المدفوع"))), QStringLiteral("5,000 د.ع"));
        QCOMPARE(test::shownText(after(card, QStringLiteral("الإيراد الإجمالي"))), QStringLiteral("40,000 د.ع"));
        // Only the paying student owes the 40,000. The free student's 5,000 shows up in the paid
        // sum but does not lower what is due from the other; plain subtraction would give 35,000.
        QCOMPARE(test::shownText(after(card, QStringLiteral("الإيراد المطلوب"))), QStringLiteral("40,000 د.ع"));
        if (qEnvironmentVariableIsSet("CALVETRA_GRAB"))
            host.window.grab().save(QStringLiteral("/tmp/free_cycle_card.png"));

        auto *overview = host.open(new CyclesDashboard(QStringLiteral("1")));
        const Row free = overview->list()->rowModel()->rowAt(1);
        QCOMPARE(free.value("student_name").toString(), QStringLiteral("نور"));
        QCOMPARE(TextMoney(free.value("amount_paid")), QStringLiteral("5,000"));
        // Nothing remains for the free student, although 5,000 is well short of the cost of
        // 40,000.
        QCOMPARE(TextMoney(free.value("amount_remaining")), QStringLiteral("0"));
        QCOMPARE(free.value("payment_status").toString(), QStringLiteral("معفي"));
        if (qEnvironmentVariableIsSet("CALVETRA_GRAB"))
            host.window.grab().save(QStringLiteral("/tmp/free_cycle_dashboard.png"));

        // The argument is the student's id here, while the overview above was opened with the
        // cycle's id.
        auto *subscriptions = host.open(new SubscribeManagement(QStringLiteral("2")));
        const QStringList line = subscriptions->delegate()->texts(subscriptions->rows().first());
        QVERIFY(line.contains(QStringLiteral("⏳ معفي")));
        QCOMPARE(test::shownText(after(line, QStringLiteral("المبلغ المدفوع:"))), QStringLiteral("5,000 د.ع"));
        QCOMPARE(test::shownText(after(line, QStringLiteral("✓ المبلغ المتبقي:"))), QStringLiteral("0 د.ع"));
        if (qEnvironmentVariableIsSet("CALVETRA_GRAB"))
            host.window.grab().save(QStringLiteral("/tmp/free_subscriptions.png"));
    }

    void deleteIsRefusedWhileStudentsAreSubscribed()
    {
        test::exec("INSERT INTO student (fullname, class, study, gender) VALUES ('علي', 2, 'صباحي', 'ذكر')");
        // The dates fix the card order, newest first: cycle 2 is row 0 and cycle 1, which gets the
        // subscriber, is row 1.
        test::exec("INSERT INTO cycles (cost, currency, percentage, teacher, subject, date) VALUES "
                   "(100, 'د.ع', 30, 1, 1, '2024-01-01 10:00:00'), (200, 'د.ع', 30, 2, 2, '2024-02-01 10:00:00')");
        test::exec("INSERT INTO subscribe (student, cycles) VALUES (1, 1)");
        Host host;
        auto *screen = host.open(new CyclesManagement);

        clickCard(screen->list(), 1, QStringLiteral("delete")); // the subscribed one
        BottomSheet *sheet = BottomSheet::openOn(screen);
        QVERIFY(sheet);
        QVERIFY(sheet->findChild<QLabel *>() != nullptr);
        click(sheet->findChild<QPushButton *>(QStringLiteral("deleteNow")));
        QCOMPARE(lastMessage(), QStringLiteral("لم يتم حذف بنجاح"));
        // After a refusal the same sheet stays open with its button enabled again, so the user can
        // retry or leave.
        QCOMPARE(BottomSheet::openOn(screen), sheet);
        QVERIFY(sheet->findChild<QPushButton *>(QStringLiteral("deleteNow"))->isEnabled());
        QCOMPARE(cycles(), 2);
        // Closed by hand, so that the sheet found after the next click is the one for the other
        // cycle.
        sheet->dismiss();

        clickCard(screen->list(), 0, QStringLiteral("delete"));
        click(BottomSheet::openOn(screen)->findChild<QPushButton *>(QStringLiteral("deleteNow")));
        QCOMPARE(lastMessage(), QStringLiteral("تم الحذف بنجاح"));
        QVERIFY(!BottomSheet::openOn(screen));
        QCOMPARE(cycles(), 1);
        // The table row is gone at once, but the list catches up only when its reload is done.
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
    }

private:
    // Held as a member because it must outlive init() and last until cleanup(), around the whole
    // test.
    std::unique_ptr<test::TestDocuments> m_docs;
};

// Creates the application object that widgets and the theme call in initTestCase need. As the
// Q_OBJECT class is defined in a .cpp, its generated moc code has to be included after it.
QTEST_MAIN(TestCycles)
#include "tst_cycles.moc"

/*
 * Runs the payment form, list, details, receipt check and cycle dashboard against a database that
 * init() seeds for each test. A test pushes a screen onto a Frame's navigator, works its child
 * widgets by object name, and then compares the popup text, the top screen and the rows in pay.
 * Ids are written out as numbers, so they depend on the order of the inserts in init(): students 1
 * and 2 are subscribed to cycle 1, and student 3 is not. Confirmation dialogs are answered through
 * setDialogHook(), which cleanup() clears.
 */
#include "TestSupport.h"
#include "TypeText.h"
#include "common/BottomSheet.h"
#include "common/CameraScannerPage.h"
#include "common/CardList.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "payments/CyclesDashboard.h"
#include "payments/Pay.h"
#include "payments/PayCheck.h"
#include "payments/PayDetails.h"
#include "payments/Pay_Add.h"
#include "payments/PaymentStatusCard.h"
#include "print/PrintOutcome.h"
#include "print/QrCode.h"
#include "settings/AppSettings.h"
#include "settings/Preferences.h"
#include "shell/Theme.h"
#include "text/ArabicNumberWords.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>
#include <ctime>

using namespace calvetra;

namespace {

// Gives an empty string when no popup is up, so a comparison fails with both texts printed and
// does not dereference null.
QString popupText()
{
    return MessagePopup::current() ? MessagePopup::current()->text() : QString();
}

// A shown window with the navigator screens are pushed on.
struct Frame
{
    // The navigator is made in the body, when window already exists to be its parent. The blank
    // widget is the bottom screen and counts in depth().
    Frame()
    {
        window.resize(900, 760);
        navigator = new Navigator(&window);
        navigator->resize(window.size());
        navigator->replaceAll(new QWidget);
        window.show();
    }

    // Screens sit inside a Route, hence the two casts. The result is null when the top is no Route
    // or holds another type of screen, so a test can poll this while screens are closing.
    template <typename Screen> Screen *top() const
    {
        auto *route = qobject_cast<Route *>(navigator->top());
        return route ? qobject_cast<Screen *>(route->screen()) : nullptr;
    }

    QWidget window;
    Navigator *navigator;
};

// A missing label reads as empty text, which then fails against the expected line.
QString label(QWidget *screen, const char *name)
{
    auto *found = screen->findChild<QLabel *>(QLatin1String(name));
    return found ? found->text() : QString();
}

// Counts the whole table, whatever the year, student or cycle, so a payment saved under the wrong
// one still shows up here.
qint64 payCount()
{
    return test::scalar("SELECT COUNT(*) FROM pay");
}

} // namespace

class TestPay : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase()
    {
        // qApp can be used here because QTEST_MAIN creates the application before it runs any
        // slot.
        Theme::apply(*qApp);
        Navigator::setAnimationsEnabled(false);
        // Payment stamps are stored in UTC and shown on the clock of Baghdad (UTC+3).
        qputenv("TZ", "Asia/Baghdad");
        // The C library may hold on to the zone it read earlier; tzset() makes it take up the new
        // TZ before any stamp is converted.
        tzset();
    }

    // Runs before every test and every data row. The order matters: settings are reset before they
    // are loaded, teachers and subjects come before the cycle that refers to them by id 1, and the
    // subscriptions come last because they refer to both students and the cycle.
    void init()
    {
        // A warning that mentions the model tester fails the test. Qt Test drops these patterns
        // after each test function, so they are set here and not once in initTestCase().
        QTest::failOnWarning(QRegularExpression("QAbstractItemModelTester"));
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        AppSettings::reset();
        AppSettings::loadFromRow({{"infoApp", "1"}, {"theYear", "2024-2025"}});
        DatabaseManager::instance().database();
        test::exec("INSERT INTO teachers (fullname) VALUES ('يوسف')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        // The third student has isFree set, which the dashboard shows as a state of its own. The
        // sections A, C and B differ, so a test can tell from the text which student is shown.
        test::exec("INSERT INTO student (fullname, class, classType, study, gender, isFree) VALUES "
                   "('زينب', 2, 'A', 'صباحي', 'أنثى', 0), ('علي', 2, 'C', 'صباحي', 'ذكر', 0), "
                   "('مريم', 2, 'B', 'صباحي', 'أنثى', 1)");
        test::exec("INSERT INTO cycles (title, cost, currency, percentage, teacher, subject, day, time_start, "
                   "time_end) VALUES ('دورة الصيف', 150000, 'د.ع', 30, 1, 1, 'الأحد', '8:00 AM', '10:00 AM')");
        test::exec("INSERT INTO subscribe (student, cycles) VALUES (1, 1), (2, 1)");
    }

    void cleanup()
    {
        // A hook may capture locals of its test by reference, and those are gone by now, so it
        // must not outlive the test.
        setDialogHook({});
        m_docs.reset();
        AppSettings::reset();
    }

    void payAddRefusesWhatIsNotANumberAndSavesAGoodAmount_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        // The number of pay rows expected afterwards, not the amount.
        QTest::addColumn<qint64>("stored");
        QTest::newRow("letters") << "abc"
                                 << "يرجى إدخال رقم صحيح" << qint64(0);
        // Written like a number, but beyond the largest double, about 1.8e308, so there is no
        // finite amount to store.
        QTest::newRow("infinity") << "1e999"
                                  << "يرجى إدخال رقم صحيح" << qint64(0);
        // An empty field gets the message for missing input, not the one for a malformed number.
        QTest::newRow("empty") << ""
                               << "يرجى ملئ كل الحقول المطلوبة" << qint64(0);
        QTest::newRow("zero") << "0"
                              << "يرجى إدخال رقم صحيح" << qint64(0);
        QTest::newRow("zero with decimals") << "0.00"
                                            << "يرجى إدخال رقم صحيح" << qint64(0);
        QTest::newRow("negative") << "-500"
                                  << "يرجى إدخال رقم صحيح" << qint64(0);
        QTest::newRow("amount") << "25000"
                                << "تم الحفظ بنجاح" << qint64(1);
        // The same as 25000.5, in Arabic-Indic digits with the Arabic decimal separator. Only the
        // saving is checked here, not the stored sum.
        QTest::newRow("arabic digits") << "٢٥٠٠٠٫٥"
                                       << "تم الحفظ بنجاح" << qint64(1);
    }

    void payAddRefusesWhatIsNotANumberAndSavesAGoodAmount()
    {
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(qint64, stored);
        Frame frame;
        auto *form = new Pay_Add;
        SlideRightRoute(form);
        // The first cycle and the first student by name are chosen.
        QCOMPARE(form->chosenCycle(), QStringLiteral("1"));
        QCOMPARE(form->chosenStudent(), QStringLiteral("1")); // زينب sorts first
        form->findChild<QLineEdit *>("amountField")->setText(amount);
        // The text is remembered as it is typed, before save() and even when it is no valid
        // amount.
        QCOMPARE(Preferences::value(Preferences::kLastMoney), amount);
        form->save();
        QCOMPARE(popupText(), message);
        QCOMPARE(payCount(), stored);
        // Checked for refusals and successes alike: a form left busy after a refusal could not be
        // corrected and saved again.
        QVERIFY(!form->isBusy());
        if (stored)
            QCOMPARE(test::scalar("SELECT COUNT(*) FROM pay WHERE year = '2024-2025' AND payment_method = 'نقداً'"), 1);
    }

    // A search starts with no choice: the payment never goes to a student the screen no longer shows.
    void payAddSearchClearsTheChoice()
    {
        Frame frame;
        // Set before the form is made, because the form fills its amount field from this value.
        Preferences::setValue(Preferences::kLastMoney, "7000");
        auto *form = new Pay_Add;
        SlideRightRoute(form);
        QCOMPARE(form->findChild<QLineEdit *>("amountField")->text(), QStringLiteral("7000"));
        auto *students = form->findChild<QComboBox *>("studentBox");
        auto *chosen = form->findChild<QLabel *>("chosenStudent");
        // Items carry the student id as a string, so looking up "2" does not depend on how the
        // names sort. findData() gives -1 when nothing matches, which would leave no choice.
        students->setCurrentIndex(students->findData("2"));
        QCOMPARE(form->chosenStudent(), QStringLiteral("2"));
        QVERIFY(chosen->text().contains(u"علي"_qs));
        QVERIFY(chosen->text().contains(u"C"_qs)); // the section
        auto *search = form->findChild<QLineEdit *>("searchField");
        search->setText("لا أحد");
        QCOMPARE(students->count(), 0);
        QCOMPARE(form->chosenStudent(), QString());
        QCOMPARE(chosen->text(), QStringLiteral("لم يتم اختيار طالب"));
        // The amount is already 7000, so the missing student is the only reason left to refuse.
        form->save();
        QCOMPARE(popupText(), QStringLiteral("اختر الطالب اولاً"));
        QCOMPARE(payCount(), 0);
        // Finding the same student again still asks for a choice; Down in the search makes it.
        search->clear();
        // Clearing the search fills the box again, but the earlier choice does not come back with
        // it.
        QCOMPARE(form->chosenStudent(), QString());
        QTest::keyClick(search, Qt::Key_Down);
        QCOMPARE(form->chosenStudent(), students->itemData(0).toString());
        // Item texts have the form "A1 / name"; section() with 1 takes everything after the first
        // separator, which leaves the name.
        QVERIFY(chosen->text().contains(students->itemText(0).section(QStringLiteral(" / "), 1)));
    }

    // A payment is taken in its cycle's currency, whether the cycle is chosen or given.
    void payAddTakesTheCycleCurrency()
    {
        // Becomes cycle 2, priced in dollars where cycle 1 is in dinars, so a currency that does
        // not follow the cycle shows at once.
        test::exec("INSERT INTO cycles (title, cost, currency, percentage, teacher, subject, date) VALUES "
                   "('English', 250, '$', 30, 1, 1, '2030-01-01 09:00:00')");
        Frame frame;
        auto *chosen = new Pay_Add;
        SlideRightRoute(chosen);
        auto *currency = chosen->findChild<QLineEdit *>("currencyField");
        QCOMPARE(chosen->chosenCycle(), QStringLiteral("2")); // the newest first
        QCOMPARE(currency->text(), QStringLiteral("$"));
        auto *cycles = chosen->findChild<QComboBox *>("cycleBox");
        // Changing the cycle on an open form has to change the currency too, not just the one set
        // at the start.
        cycles->setCurrentIndex(cycles->findData("1"));
        QCOMPARE(currency->text(), QStringLiteral("د.ع"));
        // The student comes first and the cycle second. Both are strings, so swapping them would
        // still compile.
        auto *given = new Pay_Add("1", "2");
        SlideRightRoute(given);
        QCOMPARE(given->findChild<QLineEdit *>("currencyField")->text(), QStringLiteral("$"));
    }

    void payAddSearchFindsVariantSpellings()
    {
        test::exec(u"INSERT INTO student (fullname, class, study, gender, phone1) VALUES "
                   "('فاطمة الزهراء', 2, 'صباحي', 'أنثى', '0770 555 1234')"_qs);
        Frame frame;
        auto *form = new Pay_Add;
        SlideRightRoute(form);
        auto *students = form->findChild<QComboBox *>("studentBox");
        // The three students from init() and the one added above.
        QCOMPARE(students->count(), 4);
        auto *search = form->findChild<QLineEdit *>("searchField");
        // Typed with a final ه where the stored name has ة; the search has to treat the two as the
        // same letter and find exactly one student.
        test::typeText(search, u"فاطمه"_qs);
        QCOMPARE(students->count(), 1);
        QCOMPARE(students->itemText(0), u"A1 / فاطمة الزهراء"_qs);
        search->clear();
        // Matches the 555 in the middle of the stored number, so digits are compared by value and
        // the match need not begin at the start.
        test::typeText(search, u"٥٥٥"_qs); // a phone typed in Arabic-Indic digits
        QCOMPARE(students->count(), 1);
        // A search leaves nothing chosen, so even a single match has to be picked before saving.
        students->setCurrentIndex(0);
        form->findChild<QLineEdit *>("amountField")->setText("5000");
        setDialogHook([](QDialog *dialog) { dialog->accept(); }); // not subscribed: go on
        form->save();
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM pay WHERE student = 4"), 1);
    }

    void failedSaveSaysSoAndLeavesTheFormReady()
    {
        Frame frame;
        setDialogHook([](QDialog *dialog) { dialog->accept(); }); // not subscribed: go on
        auto *form = new Pay_Add("1", "999");                     // no such cycle: the insert is refused
        SlideRightRoute(form);
        // With the student and the cycle both given, there is nothing to choose and both boxes
        // stay hidden.
        QVERIFY(!form->findChild<QComboBox *>("cycleBox")->isVisible());
        QVERIFY(!form->findChild<QComboBox *>("studentBox")->isVisible());
        form->findChild<QLineEdit *>("amountField")->setText("100");
        // Has to be set before save(). It also works as a check, since Qt Test fails the test when
        // an expected message never arrives.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^❌ Error inserting payment record: "));
        form->save();
        QCOMPARE(popupText(), QStringLiteral("لم يتم حفظ بنجاح"));
        // After a failed insert the form must be usable again, with its save button in view, so
        // the user can try once more.
        QVERIFY(!form->isBusy());
        QVERIFY(form->findChild<QPushButton *>("saveButton")->isVisible());
        QCOMPARE(payCount(), 0);
    }

    // A payment for a cycle the student is not subscribed to is asked about first.
    void payAddWarnsWithoutASubscription_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }

    void payAddWarnsWithoutASubscription()
    {
        QFETCH(bool, goOn);
        QStringList asked;
        // The hook answers the dialog in place of a user and notes its name, so the test can check
        // both that it was asked and how often.
        setDialogHook([&asked, goOn](QDialog *dialog) {
            asked << dialog->objectName();
            auto *confirm = qobject_cast<ConfirmationDialog *>(dialog);
            // This leaves only the lambda. A dialog of another type is recorded as a failure, but
            // the test itself runs on after save().
            QVERIFY(confirm);
            (goOn ? confirm->confirmButton() : confirm->cancelButton())->click();
        });
        Frame frame;
        auto *form = new Pay_Add("3", "1"); // مريم is not subscribed
        SlideRightRoute(form);
        form->findChild<QLineEdit *>("amountField")->setText("1000");
        // A marker popup. If the user cancels, save() must say nothing, and the dash is then still
        // the current text; without it, silence could not be told from a message shown earlier.
        showMessage(QStringLiteral("-"), form);
        form->save();
        QCOMPARE(asked, QStringList{QStringLiteral("notSubscribedDialog")});
        QCOMPARE(payCount(), goOn ? 1 : 0);
        QCOMPARE(popupText(), goOn ? QStringLiteral("تم الحفظ بنجاح") : QStringLiteral("-"));

        // A subscribed student is not asked.
        asked.clear();
        auto *subscribed = new Pay_Add("1", "1");
        SlideRightRoute(subscribed);
        subscribed->findChild<QLineEdit *>("amountField")->setText("1000");
        subscribed->save();
        QVERIFY(asked.isEmpty());
        // The payments add up within one data row: the confirmed one and this one make 2, and
        // after a cancel there is only this one.
        QCOMPARE(payCount(), goOn ? 2 : 1);
    }

    // The stored UTC stamp is shown on the computer's clock, in figures and in words alike.
    void detailsShowLocalTimeAndAgreeingWords_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("morning") << "2024-03-05 08:04:09"
                                 << "2024-03-05"
                                 << "11:04:09";
        // At UTC+3, 22:30 on 5 March becomes 01:30 on 6 March. The date must therefore come from
        // the converted stamp; the first ten characters of the stored text would give the day
        // before.
        QTest::newRow("late evening is the next day") << "2024-03-05 22:30:00"
                                                      << "2024-03-06"
                                                      << "01:30:00";
    }

    void detailsShowLocalTimeAndAgreeingWords()
    {
        QFETCH(QString, stored);
        QFETCH(QString, date);
        QFETCH(QString, time);
        const qint64 payId = *DatabaseManager::instance().insertPay(1, 1, 1500.5, "د.ع", "نقداً", "2024-2025");
        // Replaces the stamp the insert gave with a fixed one. No WHERE is needed, as the table
        // holds one payment. It has to come before getPaymentDetails(), whose result is what the
        // screen is built from.
        test::exec(QStringLiteral("UPDATE pay SET date = '%1'").arg(stored));
        Frame frame;
        auto *details = new PayDetails(*DatabaseManager::instance().getPaymentDetails(payId));
        SlideRightRoute(details);
        // 1500.5 is shown rounded up to 1,501, and the words on the next line are made from the
        // same 1501, so figures and words cannot disagree by one.
        QCOMPARE(test::shownText(label(details, "moneyLine")), QStringLiteral("المبلغ: 1,501 د.ع"));
        QCOMPARE(label(details, "wordsLine"), QStringLiteral("المبلغ كتابتاً: ") + ArabicNumberWords::convert("1501"));
        // Strips invisible format characters, such as direction marks, which would make an exact
        // comparison fail although the text looks right.
        QCOMPARE(label(details, "dateLine").remove(QRegularExpression("\\p{Cf}")), QStringLiteral("التاريخ: ") + date);
        QCOMPARE(label(details, "timeLine").remove(QRegularExpression("\\p{Cf}")), QStringLiteral("الوقت: ") + time);
    }

    void listShowsPaymentsAndOpensTheirDetails()
    {
        DatabaseManager &db = DatabaseManager::instance();
        db.insertPay(1, 1, 1500.75, "د.ع", "نقداً", "2024-2025");
        db.insertPay(2, 1, 2000, "د.ع", "فيزا", "2024-2025");
        // Backdates the first payment so that it is clearly the older one and lands in row 1,
        // below the second.
        test::exec("UPDATE pay SET date = '2024-03-05 08:04:09' WHERE pay_id = 1");
        Frame frame;
        auto *list = new Pay;
        SlideRightRoute(list);
        QAbstractItemModelTester tester(list->list()->model());
        QCOMPARE(list->list()->model()->rowCount(), 2);
        QCOMPARE(list->list()->rowModel()->rowAt(1).value("pay_id").toLongLong(), 1); // newest first
        // The picture is for looking at; nothing in the test depends on it.
        list->grab().save(QDir::temp().filePath("calvetra_pay_list.png"));

        // Sends the signal the list gives for a click on row 1, so this test does not depend on
        // where the card is drawn.
        emit list->list()->cardClicked(1);
        auto *details = frame.top<PayDetails>();
        QVERIFY(details);
        QCOMPARE(test::shownText(label(details, "moneyLine")), QStringLiteral("المبلغ: 1,501 د.ع"));
        QCOMPARE(label(details, "wordsLine"), QStringLiteral("المبلغ كتابتاً: ") + ArabicNumberWords::convert("1501"));

        // A successful delete closes the sheet and the details; the list reloads.
        details->findChild<QPushButton *>("deleteButton")->click();
        QVERIFY(BottomSheet::openOn(details));
        BottomSheet::openOn(details)->findChild<QPushButton *>("deleteNowButton")->click();
        QCOMPARE(popupText(), QStringLiteral("تم الحذف بنجاح"));
        // Polled, because the details may still be closing when click() returns. The comparison is
        // by pointer, so it has to be the same list screen and not a new one.
        QTRY_COMPARE(frame.top<Pay>(), list);
        QCOMPARE(list->list()->model()->rowCount(), 1);
        QCOMPARE(payCount(), 1);
    }

    // Deep in a long (paged) list, a payment deleted from its details: back on the list, nothing
    // has moved and the next payment, now in its place, is current.
    void listKeepsItsPlaceAfterADelete()
    {
        DatabaseManager &db = DatabaseManager::instance();
        for (int i = 0; i < 150; ++i)
            db.insertPay(1, 1, 100 + i, "د.ع", "نقداً", "2024-2025");
        Frame frame;
        auto *screen = new Pay;
        SlideRightRoute(screen);
        CardListView *list = screen->list();
        // The list reads its rows in pages, so row 100 has to be fetched before it can be scrolled
        // to. With 150 payments stored the loop is sure to end.
        while (list->rowModel()->rowCount() <= 100)
            list->rowModel()->readMore();
        const int row = 100;
        QScrollBar *bar = list->verticalScrollBar();
        // The row's place in the content, less 90, is the bar value that puts its top 90 px below
        // the top of the viewport.
        bar->setValue(list->visualRect(list->model()->index(row, 0)).top() + bar->value() - 90);
        const int scroll = bar->value();
        // Taken before the delete, while that payment is still one row further down.
        const qint64 next = list->rowModel()->rowAt(row + 1).value("pay_id").toLongLong();
        // A real click, unlike a bare cardClicked signal, also makes the card current, and the
        // list has to keep that place after the delete.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          CardDelegate::cardRect(list->visualRect(list->model()->index(row, 0))).center());
        auto *details = frame.top<PayDetails>();
        QVERIFY(details);

        details->findChild<QPushButton *>("deleteButton")->click();
        BottomSheet::openOn(details)->findChild<QPushButton *>("deleteNowButton")->click();
        QTRY_COMPARE(frame.top<Pay>(), screen);
        QCOMPARE(bar->value(), scroll);
        QCOMPARE(list->currentIndex().row(), row);
        QCOMPARE(list->rowModel()->rowAt(row).value("pay_id").toLongLong(), next);
        QCOMPARE(list->visualRect(list->model()->index(row, 0)).top(), 90);
    }

    void failedDeleteLeavesSheetAndDetailsOpen()
    {
        DatabaseManager &db = DatabaseManager::instance();
        const qint64 payId = *db.insertPay(1, 1, 500, "د.ع", "نقداً", "2024-2025");
        Frame frame;
        auto *details = new PayDetails(*db.getPaymentDetails(payId));
        SlideRightRoute(details);
        // The screen still holds the payment it was given, so its own delete finds no row and has
        // to report failure.
        db.deletePayById(payId); // gone behind the screen's back
        details->findChild<QPushButton *>("deleteButton")->click();
        auto *sheet = BottomSheet::openOn(details);
        QVERIFY(sheet);
        auto *button = sheet->findChild<QPushButton *>("deleteNowButton");
        button->click();
        QCOMPARE(popupText(), QStringLiteral("لم يتم حذف بنجاح"));
        // Compared by pointer: the sheet has to stay open, not close and come up again as a new
        // one.
        QCOMPARE(BottomSheet::openOn(details), sheet);
        QCOMPARE(frame.top<PayDetails>(), details);
        // The button has to be ready for another try after the failure.
        QVERIFY(button->isEnabled());
    }

    void printWithoutSettingsSaysSo()
    {
        const qint64 payId = *DatabaseManager::instance().insertPay(1, 1, 500, "د.ع", "نقداً", "2024-2025");
        // Settings are dropped only after the payment is stored, so the missing settings are the
        // one thing that stops the print.
        AppSettings::reset();
        Frame frame;
        auto *details = new PayDetails(*DatabaseManager::instance().getPaymentDetails(payId));
        SlideRightRoute(details);
        details->findChild<QPushButton *>("printButton")->click();
        // Polled, since the message may come after click() has returned.
        QTRY_COMPARE(popupText(), kSettingsMissingMessage);
        QCOMPARE(frame.top<PayDetails>(), details);
    }

    void payCheckFindsTheScannedPayment()
    {
        // Two payments, one of them deleted again, give one id that can be found and one that is a
        // proper number but leads nowhere.
        const qint64 kept = *DatabaseManager::instance().insertPay(1, 1, 500, "د.ع", "نقداً", "2024-2025");
        const qint64 gone = *DatabaseManager::instance().insertPay(2, 1, 700, "د.ع", "فيزا", "2024-2025");
        DatabaseManager::instance().deletePayById(gone);
        Frame frame;
        auto *check = new PayCheck;
        SlideRightRoute(check);

        // Not a number: nothing happens.
        showMessage(QStringLiteral("-"), check);
        // Text that is no number is dropped silently, so the marker popup from the line above must
        // still be the current one.
        check->checkCode("pay-7");
        QCOMPARE(popupText(), QStringLiteral("-"));
        QCOMPARE(frame.top<PayCheck>(), check);

        // A deleted payment's receipt.
        check->checkCode(QString::number(gone));
        QCOMPARE(popupText(), QStringLiteral("لم يتم تعرف على الهوية"));
        QCOMPARE(frame.top<PayCheck>(), check);

        // Through the camera page: the scanner closes and the details open on top of the check.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Permission is "));
        check->findChild<QPushButton *>("scanButton")->click();
        auto *scanner = frame.top<CameraScannerPage>();
        QVERIFY(scanner);
        // A made-up camera frame. The white fill leaves a light margin round the code, which a QR
        // reader needs to find it.
        QImage picture(480, 360, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so the picture is finished
        // before feedFrame() reads it.
        QPainter(&picture).drawImage(QPoint(120, 60), QrCode::encode(QString::number(kept)).toImage(6));
        scanner->feedFrame(picture);
        // Polled, because the details need not be open yet when feedFrame() returns.
        QTRY_VERIFY(frame.top<PayDetails>());
        QCOMPARE(frame.top<PayDetails>()->payment().value("pay_id").toLongLong(), kept);
        QCOMPARE(frame.navigator->depth(), 3); // frame, check, details
    }

    void dashboardShowsEachStudentsState()
    {
        // Subscribes the exempt student as well, so the dashboard has one row for each of the
        // three states: paid, not paid and exempt.
        test::exec("INSERT INTO subscribe (student, cycles) VALUES (3, 1)");
        // 50000 of the cycle's 150000. A part payment is enough for the first student to be shown
        // as paid.
        DatabaseManager::instance().insertPay(1, 1, 50000, "د.ع", "نقداً", "2024-2025");
        Frame frame;
        auto *dashboard = new CyclesDashboard("1");
        SlideRightRoute(dashboard);
        QAbstractItemModelTester tester(dashboard->list()->model());
        QCOMPARE(dashboard->findChild<QLabel *>("appBarTitle")->text(),
                 QStringLiteral("احصائية الشاملة حول الدورة: 3"));
        // A reference into the model and not a copy, so it is read before anything could reload
        // the dashboard.
        const Rows &rows = dashboard->list()->rowModel()->rows();
        QCOMPARE(rows.at(0).value("payment_status").toString(), QStringLiteral("دافع"));
        QCOMPARE(rows.at(1).value("payment_status").toString(), QStringLiteral("غير دافع"));
        QCOMPARE(rows.at(2).value("payment_status").toString(), QStringLiteral("معفي"));
        // The number on a card counts from 1, so the row at position 1 shows 2.
        QCOMPARE(rows.at(1).value("index").toString(), QStringLiteral("2"));
        // The second student has paid nothing and so has no last date; the text for "none" takes
        // its place.
        QCOMPARE(PaymentStatusCard::lastPaymentText(rows.at(1).value("last_payment_date")), QStringLiteral("لا يوجد"));
        QCOMPARE(PaymentStatusCard::statusColor("معفي"), QColor(0xFB, 0x8C, 0x00));
        QCOMPARE(PaymentStatusCard::statusColor("غير دافع"), QColor(0xE5, 0x39, 0x35));
        dashboard->grab().save(QDir::temp().filePath("calvetra_cycle_dashboard.png"));

        // A cycle without subscribers.
        test::exec("INSERT INTO cycles (title, cost, currency, percentage, teacher, subject) "
                   "VALUES ('فارغة', 10, 'د.ع', 10, 1, 1)");
        auto *empty = new CyclesDashboard("2");
        SlideRightRoute(empty);
        // The title carries the number of subscribers, which has to read 0 here and not be left
        // out.
        QCOMPARE(empty->findChild<QLabel *>("appBarTitle")->text(), QStringLiteral("احصائية الشاملة حول الدورة: 0"));
        QCOMPARE(empty->list()->model()->rowCount(), 0);

        // The payment shortcut opens the form for this cycle only.
        empty->findChild<QToolButton *>("payButton")->click();
        auto *form = frame.top<Pay_Add>();
        QVERIFY(form);
        QCOMPARE(form->chosenCycle(), QStringLiteral("2"));
        // The cycle is fixed by the dashboard it was opened from, so the form hides the part that
        // describes and changes it.
        QVERIFY(!form->findChild<QWidget *>("cycleDetails")->isVisible());
    }

private:
    // Made in init() and released in cleanup(), so each test works with documents of its own.
    std::unique_ptr<test::TestDocuments> m_docs;
};

QTEST_MAIN(TestPay)
#include "tst_pay.moc"

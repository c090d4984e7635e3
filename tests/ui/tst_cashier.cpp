/*
 * Drives the cashier and till screens through key events against a seeded database, then checks
 * stage, focus, messages and stored rows. init() fixes the day, the settings and the rows before a
 * test; the Desk it then builds pushes a Cashier on a navigator and sends keys to whatever holds
 * the focus, so a lost focus makes the test fail. A card or a typed name finds a student, Enter
 * opens the amount, and a second Enter saves and shows the receipt. Hooks answer for the printer
 * and the dialogs.
 */
#include "TestSupport.h"
#include "TypeText.h"
#include "app/Clock.h"
#include "common/BusyState.h"
#include "common/CardReaderListener.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/ScannerDecoder.h"
#include "common/ShowPDF.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "payments/Cashier.h"
#include "payments/CashierPrinter.h"
#include "payments/CashierTable.h"
#include "payments/Till.h"
#include "print/TillDocument.h"
#include "settings/AppSettings.h"
#include "settings/Preferences.h"
#include "shell/Theme.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>
#include <ctime>
#include <optional>

using namespace calvetra;

namespace {

const QDate kToday(2024, 3, 5);

QString popupText()
{
    return MessagePopup::current() ? MessagePopup::current()->text() : QString();
}

Row settingsRow(const QString &year = QStringLiteral("2024-2025"))
{
    return Row{{"infoApp", "1"},
               {"titleApp", "معهد النور"},
               {"subTitleApp", "ن-12"},
               {"theYear", year},
               {"theAddress", "بغداد"},
               {"thePhone", "07700000000"},
               {"logoApp", QString::fromLatin1(AppSettings::defaultLogo().toBase64())}};
}

// The window of the program: the cashier pushed on the navigator, its focus where a user's would be.
struct Desk
{
    // The order matters: the window is shown and made active before the cashier is pushed, because
    // Qt reports a focus widget only for the active window. The plain QWidget put in first is the
    // bottom screen, so with the cashier on top the navigator's depth is 2. Processing events lets
    // the focus settle before the first key.
    Desk()
    {
        window.resize(1200, 760);
        navigator = new Navigator(&window);
        navigator->resize(window.size());
        navigator->replaceAll(new QWidget);
        window.show();
        QApplication::setActiveWindow(&window);
        cashier = new Cashier;
        SlideRightRoute(cashier);
        QCoreApplication::processEvents();
    }

    QWidget *focus() const { return QApplication::focusWidget(); }

    // The reader types fast into whatever has the focus, then Enter.
    void swipe(const QString &code)
    {
        // The listener takes its time from `now`, not from the real clock, so the gap is 10 ms
        // however slow the machine is: on a new desk the first key of 100200 comes at 1010, the
        // sixth at 1060 and Enter at 1070.
        cashier->cardReader()->setClock([this] { return now; });
        for (const QChar ch : code) {
            now += 10;
            QTest::keyClick(focus(), ch.toLatin1());
        }
        now += 10;
        QTest::keyClick(focus(), Qt::Key_Return);
        // A person's keys come far apart.
        cashier->cardReader()->setClock([this] { return now += 1000; });
    }

    // After a swipe() each reading of the clock adds 1000 ms, so a Return pressed here is not
    // taken as the end of a card code.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focus(), key, modifiers);
    }

    QString amount() const { return cashier->findChild<QLineEdit *>("amountField")->text(); }

    QString cell(int row, int column) const
    {
        const QAbstractItemModel *model = cashier->cyclesView()->model();
        return test::shownText(model->index(row, column).data().toString());
    }

    QWidget window;
    Navigator *navigator;
    Cashier *cashier;
    qint64 now = 1000;
};

// init() seeds two payments, so 2 means that nothing was saved and 3 that one payment was.
qint64 payCount()
{
    return test::scalar("SELECT COUNT(*) FROM pay");
}

} // namespace

class TestCashier : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase()
    {
        Theme::apply(*qApp);
        // Without animations a push or pop is complete when the call returns, so the depth can be
        // checked straight after a key.
        Navigator::setAnimationsEnabled(false);
        // Local times have to be Baghdad's, three hours ahead of UTC, whatever the machine is set
        // to; tzset() makes the C library take up the changed variable before a test converts a
        // time.
        qputenv("TZ", "Asia/Baghdad");
        tzset();
    }

    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        m_clock = std::make_unique<test::FixedClock>(QDateTime(kToday, QTime(10, 0)));
        AppSettings::reset();
        AppSettings::loadFromRow(settingsRow());
        DatabaseManager::instance().database();
        // The rows refer to each other by id, and the ids follow from the order of insertion:
        // student 1 has card 100200, cycle 1 is the older one, and teacher 2 gives subject 2 in
        // cycle 2. Moving a row changes who teaches, subscribes and pays.
        test::exec("INSERT INTO teachers (fullname) VALUES ('يوسف'), ('سارة')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء'), ('English')");
        // Zainab (card 100200) owes nothing on the older cycle and 90,000 on the newer; Maryam is free.
        test::exec("INSERT INTO student (fullname, class, classType, study, gender, code, isFree) VALUES "
                   "('زينب علي', 3, 'B', 'صباحي', 'أنثى', '100200', 0), "
                   "('مريم حسن', 2, 'A', 'مسائي', 'أنثى', '100300', 1)");
        test::exec("INSERT INTO cycles (title, cost, currency, percentage, teacher, subject, date) VALUES "
                   "('دورة الشتاء', 50000, 'د.ع', 30, 1, 1, '2024-01-01 09:00:00'), "
                   "('دورة الربيع', 100000, 'د.ع', 30, 2, 2, '2024-02-01 09:00:00')");
        test::exec("INSERT INTO subscribe (student, cycles) VALUES (1, 1), (1, 2), (2, 2)");
        // What remains is the cost less the payments: 50,000 - 50,000 = 0 on cycle 1 and 100,000 -
        // 10,000 = 90,000 on cycle 2.
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year) VALUES "
                   "(1, 1, 50000, 'د.ع', 'نقداً', '2024-2025'), (1, 2, 10000, 'د.ع', 'نقداً', '2024-2025')");
    }

    void cleanup()
    {
        // The script refers to locals of a test that has already returned, so it must not stay set
        // for the next one.
        DefaultPrinter::setScript({});
        m_clock.reset();
        m_docs.reset();
        AppSettings::reset();
    }

    // The card, Enter, Enter: the payment of what remains on the owing cycle, and its receipt.
    void cardEnterEnterRecordsThePaymentAndShowsItsReceipt()
    {
        Desk desk;
        // Watches the model through the whole test, so an inconsistent row update is reported when
        // the payment changes the table as well.
        QAbstractItemModelTester tester(desk.cashier->cyclesView()->model());
        QCOMPARE(desk.focus()->objectName(), QStringLiteral("searchField"));

        desk.swipe("100200");
        QCOMPARE(desk.cashier->stage(), Cashier::Stage::Student);
        QCOMPARE(desk.cashier->findChild<QLabel *>("studentName")->text(), QStringLiteral("زينب علي"));
        QVERIFY(desk.cashier->findChild<QLabel *>("studentInfo")->text().contains(QStringLiteral("صباحي")));
        // Newest cycle first, and it is the one still owing, so it is selected.
        QCOMPARE(desk.cashier->cyclesView()->model()->rowCount(), 2);
        QCOMPARE(desk.cell(0, 0), QStringLiteral("دورة الربيع"));
        QCOMPARE(desk.cell(0, 1), QStringLiteral("سارة / English"));
        QCOMPARE(desk.cell(0, 4), QStringLiteral("90,000 د.ع"));
        QCOMPARE(desk.cell(1, 4), QStringLiteral("0 د.ع"));
        QCOMPARE(desk.cashier->cyclesView()->currentIndex().row(), 0);
        QCOMPARE(desk.focus(), static_cast<QWidget *>(desk.cashier->cyclesView()));

        desk.press(Qt::Key_Return);
        QCOMPARE(desk.cashier->stage(), Cashier::Stage::Amount);
        QCOMPARE(desk.amount(), QStringLiteral("90000"));
        QCOMPARE(desk.focus()->objectName(), QStringLiteral("amountField"));

        desk.press(Qt::Key_Return);
        QCOMPARE(desk.cashier->stage(), Cashier::Stage::Paid);
        QCOMPARE(popupText(), QStringLiteral("تم الحفظ بنجاح"));
        QCOMPARE(payCount(), 3);
        QVERIFY(desk.cashier->lastPayment());
        const qint64 payId = *desk.cashier->lastPayment();
        QCOMPARE(test::scalar(QStringLiteral("SELECT student FROM pay WHERE pay_id = %1").arg(payId)), qint64(1));
        QCOMPARE(test::scalar(QStringLiteral("SELECT cycles FROM pay WHERE pay_id = %1").arg(payId)), qint64(2));
        QCOMPARE(test::scalar(QStringLiteral("SELECT money FROM pay WHERE pay_id = %1").arg(payId)), qint64(90000));
        // The row now owes nothing; the receipt on screen carries the payment's number.
        QCOMPARE(desk.cell(0, 4), QStringLiteral("0 د.ع"));
        QVERIFY(desk.cashier->receipt().ok());
        QVERIFY(QFileInfo::exists(desk.cashier->receipt().filePath));
        // Decoding the pixmap in the label, not the file, shows that the barcode on the screen
        // carries the payment's id.
        const QPixmap shown = desk.cashier->findChild<QLabel *>("receiptImage")->pixmap();
        QVERIFY(!shown.isNull());
        QCOMPARE(decodeBarcode(shown.toImage()), QString::number(payId));
        QVERIFY(desk.cashier->isAncestorOf(desk.focus()));

        // Escape waits for the next card, with the focus in the search.
        desk.press(Qt::Key_Escape);
        QCOMPARE(desk.cashier->stage(), Cashier::Stage::Waiting);
        // Depth 2 shows that Escape cleared the student without closing the cashier itself.
        QCOMPARE(desk.navigator->depth(), 2);
        QCOMPARE(desk.focus()->objectName(), QStringLiteral("searchField"));
    }

    // The first two rows fail on the amount; in the third the amount is good and only the year is
    // missing from the settings.
    void failedSaveKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "abc"
                                 << "2024-2025"
                                 << "يرجى إدخال رقم صحيح";
        QTest::newRow("nothing") << ""
                                 << "2024-2025"
                                 << "يرجى ملئ كل الحقول المطلوبة";
        QTest::newRow("no academic year") << "5000"
                                          << ""
                                          << "أدخل معلومات المعهد (السنة) اولاً";
    }

    void failedSaveKeepsWhatWasTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, year);
        QFETCH(QString, message);
        AppSettings::loadFromRow(settingsRow(year));
        Desk desk;
        desk.swipe("100200");
        desk.press(Qt::Key_Return);
        auto *amount = desk.cashier->findChild<QLineEdit *>("amountField");
        amount->clear();
        test::typeText(amount, typed);
        // Without a year, a dialog says so and offers the institute's settings; declined here.
        QString asked;
        setDialogHook([&asked](QDialog *dialog) {
            asked = dialog->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text();
            dialog->reject();
        });
        desk.press(Qt::Key_Return);
        // The hook refers to `asked`, so it is taken away before the checks: a failing QCOMPARE
        // returns at once and would leave it pointing at a dead local.
        setDialogHook({});
        QCOMPARE(year.isEmpty() ? asked : popupText(), message);
        QCOMPARE(payCount(), 2);
        QCOMPARE(desk.cashier->stage(), Cashier::Stage::Amount);
        QCOMPARE(desk.amount(), typed);
        QCOMPARE(desk.focus(), static_cast<QWidget *>(amount));
    }

    void unknownCardSaysSoWithItsCode()
    {
        Desk desk;
        desk.swipe("777001");
        // The code sits between U+2066 and U+2069, the Unicode left-to-right isolate and its end,
        // which keep it in reading order inside the right-to-left sentence.
        QCOMPARE(popupText(), QStringLiteral("لا يوجد طالب بهذه البطاقة: \u2066777001\u2069"));
        QCOMPARE(desk.cashier->stage(), Cashier::Stage::Waiting);
        QVERIFY(desk.cashier->student().isEmpty());
        QCOMPARE(desk.focus()->objectName(), QStringLiteral("searchField"));
        QCOMPARE(payCount(), 2);
    }

    // A typed name and Enter find the student as a card does; a free student owes nothing.
    void nameSearchFindsAFreeStudentWhoseRowsReadExempt()
    {
        Desk desk;
        test::typeText(desk.focus(), QStringLiteral("مريم"));
        desk.press(Qt::Key_Return);
        QCOMPARE(desk.cashier->stage(), Cashier::Stage::Student);
        QCOMPARE(desk.cashier->student().value("fullname").toString(), QStringLiteral("مريم حسن"));
        QCOMPARE(desk.cashier->cyclesView()->model()->rowCount(), 1);
        QCOMPARE(desk.cell(0, 4), QStringLiteral("معفي"));
        desk.press(Qt::Key_Return);
        // With nothing owed there is no remainder to suggest, so the amount starts empty, where
        // the owing student's starts at 90000.
        QCOMPARE(desk.amount(), QString());
    }

    void ctrlPPrintsOnTheDefaultPrinterOrSaysThereIsNone_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("remembered"); // the receipt paper kept in the preferences
        QTest::addColumn<PaperSize>("paper");
        QTest::newRow("printed") << int(DefaultPrinter::Result::Printed) << "تم إرسال الفاتورة إلى الطابعة" << QString()
                                 << PaperSize::A4;
        QTest::newRow("printed on the roll chosen before")
            << int(DefaultPrinter::Result::Printed) << "تم إرسال الفاتورة إلى الطابعة"
            << "80mm" << PaperSize::Roll80;
        QTest::newRow("no printer") << int(DefaultPrinter::Result::NoPrinter)
                                    << "لا توجد طابعة افتراضية، اضغط \u2066F2\u2069 لمعاينة الفاتورة وطباعتها"
                                    << QString() << PaperSize::A4;
    }

    void ctrlPPrintsOnTheDefaultPrinterOrSaysThereIsNone()
    {
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QString, remembered);
        QFETCH(PaperSize, paper);
        // The preference is put in a known state for each row: removed when nothing is to be
        // remembered, so that a value left from elsewhere cannot choose the paper.
        if (remembered.isEmpty())
            Preferences::remove(Preferences::kReceiptPaper);
        else
            Preferences::setValue(Preferences::kReceiptPaper, remembered);
        int pages = 0;
        std::optional<PaperSize> printedOn;
        // Takes the printer's place: it notes the paper asked for and answers with the row's
        // result. The document is built only for Printed, so `pages` stays 0 when there is no
        // printer.
        DefaultPrinter::setScript([&](const DocumentBuilder &build, const QString &, PaperSize on) {
            printedOn = on;
            if (DefaultPrinter::Result(result) == DefaultPrinter::Result::Printed)
                pages = test::pageCount(build, on);
            return DefaultPrinter::Result(result);
        });
        Desk desk;
        desk.swipe("100200");
        desk.press(Qt::Key_Return);
        desk.press(Qt::Key_Return);
        desk.press(Qt::Key_P, Qt::ControlModifier);
        // The optional tells a print that was not asked for at all from one asked for on the wrong
        // paper.
        QCOMPARE(printedOn, std::optional<PaperSize>(paper));
        QCOMPARE(popupText(), message);
        QCOMPARE(pages, DefaultPrinter::Result(result) == DefaultPrinter::Result::Printed ? 1 : 0);
        QCOMPARE(desk.navigator->depth(), 2);

        // The preview is one key away, and back from it the focus is on the cashier again.
        desk.press(Qt::Key_F2);
        auto *route = qobject_cast<Route *>(desk.navigator->top());
        QVERIFY(route && qobject_cast<ShowPDF *>(route->screen()));
        desk.navigator->pop();
        QTRY_VERIFY(desk.cashier->isAncestorOf(desk.focus()));
    }

    // Today's payments in two currencies; a deleted one and yesterday's do not count.
    void tillTotalsEachCurrencyOfTheChosenDays()
    {
        // The rows hold UTC while the till is asked for local days. 01:00 on 5 March in Baghdad
        // becomes 2024-03-04 22:00:00, so comparing the stored date alone would put today's first
        // payment on the day before.
        auto stamp = [](const QDate &day, int hour) {
            return QDateTime(day, QTime(hour, 0)).toUTC().toString("yyyy-MM-dd HH:mm:ss");
        };
        test::exec("DELETE FROM pay");
        const QString rows = QStringLiteral("(1, 2, 20000, 'د.ع', 'نقداً', 'y', '%1'), (1, 2, 5000.5, 'د.ع', 'فيزا', "
                                            "'y', '%2'), (2, 2, 40, '$', 'نقداً', 'y', '%3'), (2, 2, 999, '$', "
                                            "'نقداً', 'y', '%4'), (1, 1, 7000, 'د.ع', 'نقداً', 'y', '%5')")
                                 .arg(stamp(kToday, 1), stamp(kToday, 23), stamp(kToday, 12), stamp(kToday, 13),
                                      stamp(kToday.addDays(-1), 22));
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year, date) VALUES " + rows);
        QVERIFY(DatabaseManager::instance().deletePayById(test::scalar("SELECT pay_id FROM pay WHERE money = 999")));

        auto *till = new Till;
        QAbstractItemModelTester tester(till->paymentsView()->model());
        // The desk supplies the navigator that SlideRightRoute() pushes on, so it has to exist
        // before the till is shown.
        Desk desk;
        SlideRightRoute(till);
        QCOMPARE(till->payments().size(), 3);
        QCOMPARE(till->payments().first().value("student").toString(), QStringLiteral("زينب علي"));
        // 20,000 + 5,000.5 = 25,000.5 is shown rounded up as 25,001, and the 40 dollars are
        // totalled apart from the dinars.
        QCOMPARE(test::shownText(till->findChild<QLabel *>("totalsLabel")->text()),
                 QStringLiteral("العدد: 3 — المجموع: 25,001 د.ع · 40 $"));

        till->showDays(kToday.addDays(-1), kToday);
        QCOMPARE(till->payments().size(), 4);
        // Yesterday's 7,000 joins in: 25,000.5 + 7,000 = 32,000.5. The total itself keeps the half
        // that the label rounds away.
        QCOMPARE(till->totals().last().value("total").toDouble(), 32000.5);

        till->print();
        // The preview is looked for only once the busy veil has gone, since the printing may still
        // be under way when print() returns.
        QTRY_VERIFY(!busyVeil(till));
        auto *route = qobject_cast<Route *>(desk.navigator->top());
        auto *preview = route ? qobject_cast<ShowPDF *>(route->screen()) : nullptr;
        QVERIFY(preview);
        QCOMPARE(preview->fileName(), kTillFile);
        QCOMPARE(preview->pageCount(), 1);
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
    std::unique_ptr<test::FixedClock> m_clock;
};

QTEST_MAIN(TestCashier)
#include "tst_cashier.moc"

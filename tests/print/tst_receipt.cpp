/*
 * Prints receipts from a fixed payment row and checks the outcome: its file names, the painted
 * page, the text on it and the QR code, which is decoded from the picture again. Settings and the
 * paper choice are shared by the whole program, so init puts them back before each test. Files go
 * to a temporary folder of the test's own, which also lets it see that nothing is written when the
 * settings are missing.
 */
#include "TestSupport.h"
#include "app/Paths.h"
#include "common/ScannerDecoder.h"
#include "print/Receipt.h"
#include "settings/AppSettings.h"
#include "settings/Preferences.h"
#include "text/ArabicNumberWords.h"
#include "text/Formats.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

using namespace calvetra;

namespace {
// The logo is given as Base64 text of its bytes, the form in which loadFromRow receives it here.
Row settingsRow()
{
    return Row{{"infoApp", "1"},
               {"titleApp", "معهد النور"},
               {"subTitleApp", "ن-12"},
               {"theYear", "2024-2025"},
               {"theAddress", "بغداد - الكرادة"},
               {"thePhone", "07700000000"},
               {"logoApp", QString::fromLatin1(AppSettings::defaultLogo().toBase64())}};
}

// The money has a fraction on purpose: 1500.75 must be printed as 1,501.
Row payment(qint64 payId, const QString &student)
{
    return Row{{"pay_id", payId},   {"student", student},       {"teacher", "أحمد كريم"},
               {"cost", 25000.0},   {"cycles_currency", "د.ع"}, {"money", 1500.75},
               {"currency", "د.ع"}, {"payment_method", "نقداً"}, {"date", "2024-03-05 08:04:09"}};
}

// The receipt's one page at 144 dpi and its text; false when it is not exactly one page.
bool paintReceipt(const PrintOutcome &outcome, QImage *page, QString *text = nullptr)
{
    PageImages pages(144);
    // A builder that reports failure counts as false too. The page and the text are filled in only
    // on success, and the text only when the caller asks for it.
    if (!outcome.build(pages, PaperSize::A4) || pages.pageCount() != 1)
        return false;
    *page = pages.pages().first();
    if (text)
        *text = test::pageText(pages, 0);
    return true;
}
} // namespace

class TestReceipt : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        // Must be set before the first receipt is printed, because the receipts are written to the
        // temporary folder.
        qputenv("TMPDIR", m_temp.path().toUtf8());
        // Keeps the paper chosen in these tests out of the preferences of whoever runs them.
        Preferences::useFile(m_temp.filePath(QStringLiteral("preferences.ini")));
        // The stored stamps are UTC; the receipt prints the time of Baghdad (UTC+3).
        qputenv("TZ", "Asia/Baghdad");
        // Makes the C library read TZ again; it may otherwise go on with the zone it already
        // knows.
        tzset();
    }

    void init()
    {
        AppSettings::reset();
        AppSettings::loadFromRow(settingsRow());
        // The roll test stores its paper here, and without this line the tests after it would
        // print on the roll too.
        Preferences::remove(Preferences::kReceiptPaper);
    }

    void qrCodeHoldsThePaymentNumber_data()
    {
        QTest::addColumn<qint64>("payId");
        QTest::newRow("first payment") << qint64(1);
        QTest::newRow("large number") << qint64(9876543);
    }

    void qrCodeHoldsThePaymentNumber()
    {
        QFETCH(qint64, payId);
        const PrintOutcome outcome = printReceipt(payment(payId, "زينب علي"));
        QVERIFY(outcome.ok());
        // The file on disk has the prefix "pay_", while the name in fileName goes without it.
        QCOMPARE(QFileInfo(outcome.filePath).fileName(), QStringLiteral("pay_زينب علي.pdf"));
        QCOMPARE(outcome.fileName, QStringLiteral("زينب علي.pdf"));

        QVERIFY(QFileInfo::exists(outcome.filePath));
        QImage page;
        QVERIFY(paintReceipt(outcome, &page));
        // Set the variable to a path to look at the page yourself. Each receipt saved this way
        // replaces the one before.
        if (!qEnvironmentVariableIsEmpty("CALVETRA_RECEIPT_PNG"))
            page.save(qEnvironmentVariable("CALVETRA_RECEIPT_PNG"));
        QCOMPARE(decodeBarcode(page), QString::number(payId));
    }

    // Chosen once, the 80 mm roll is the receipt's paper: 72 mm printed in the middle of the roll, a
    // page as long as the receipt, and a QR code a 203 dpi receipt printer's dots still read.
    void rollReceiptForEightyMillimetrePrinters()
    {
        // The choice has to be stored before printReceipt, which takes the paper from it.
        Preferences::setValue(Preferences::kReceiptPaper, paperName(PaperSize::Roll80));
        const PrintOutcome outcome = printReceipt(payment(4321, "زينب علي"));
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.paper, PaperSize::Roll80);
        QVERIFY(outcome.rollPaper);

        PageImages pages(203);
        QVERIFY(outcome.build(pages, PaperSize::Roll80));
        QCOMPARE(pages.pageCount(), 1);
        // Page sizes are in points of 1/72 inch, so 80 mm is about 226.8 points.
        QCOMPARE(qRound(pages.pagePointSize().width() / 72 * 25.4), 80);
        // The limits are about 141 and 247 mm: the page must follow the length of the receipt,
        // well short of an A4 sheet's 297 mm.
        QVERIFY2(pages.pagePointSize().height() > 400 && pages.pagePointSize().height() < 700,
                 qPrintable(QString::number(pages.pagePointSize().height())));
        const QImage page = pages.pages().first();
        if (!qEnvironmentVariableIsEmpty("CALVETRA_RECEIPT_PNG"))
            page.save(qEnvironmentVariable("CALVETRA_RECEIPT_PNG"));
        QCOMPARE(decodeBarcode(page), QStringLiteral("4321"));
        // Nothing in the 4 mm on either side the printer cannot reach.
        const int side = qFloor(4 / 25.4 * 203) - 1;
        // 4 mm at 203 dpi is 31.97 dots, rounded down to 31, less one for tolerance: 30. In each
        // line of dots, columns 0, 15 and 30 must be white, and so must the last column and the
        // one 30 before it.
        for (int y = 0; y < page.height(); ++y) {
            for (int x : {0, side / 2, side, page.width() - 1 - side, page.width() - 1})
                QVERIFY2(page.pixelColor(x, y) == Qt::white, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
        }
        const QString text = test::pageText(pages, 0);
        for (const char *expected : {"زينب", "1,501", "2024-03-05", "07700000000"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
    }

    // A name of far more than a line of letters still gives a one-page receipt, under a file name
    // the disk accepts.
    void longNameStillMakesTheReceipt()
    {
        // In UTF-8 these letters take two bytes each, so with the spaces the name has 284 bytes,
        // over the 255 that common file systems allow for a file name.
        const QString name = QStringLiteral("عبدالرحمن ").repeated(15).trimmed(); // 135 letters
        const PrintOutcome outcome = printReceipt(payment(12, name));
        QVERIFY(outcome.ok());
        QVERIFY(QFileInfo::exists(outcome.filePath));
        // Only the beginning and the ending are checked, since the name between them has to be
        // shortened.
        QVERIFY(QFileInfo(outcome.filePath).fileName().startsWith(QStringLiteral("pay_عبدالرحمن")));
        QVERIFY(outcome.fileName.endsWith(QStringLiteral(".pdf")));
        QImage page;
        QVERIFY(paintReceipt(outcome, &page));
        QCOMPARE(decodeBarcode(page), QStringLiteral("12"));
    }

    void linesOfThePayment()
    {
        const PrintOutcome outcome = printReceipt(payment(7, "زينب علي"));
        QVERIFY(outcome.ok());
        QImage page;
        QString text;
        QVERIFY(paintReceipt(outcome, &page, &text));
        // The stamp in local time, as every screen shows it.
        QVERIFY2(text.contains("2024-03-05"), qPrintable(text));
        // 08:04:09 UTC is 11:04:09 in Baghdad, and the milliseconds must not be printed.
        QVERIFY2(text.contains("11:04:09") && !text.contains("11:04:09.000"), qPrintable(text));
        QVERIFY(text.contains("1,501"));
        QVERIFY(text.contains("2024-2025"));
        QVERIFY(text.contains("07700000000"));
        // Text that is no number gives no words at all, rather than the word for zero.
        QCOMPARE(amountInWords(QStringLiteral("abc")), QString());
    }

    // Figures and words tell the same whole amount.
    void wordsFollowTheFigures_data()
    {
        QTest::addColumn<QVariant>("money");
        QTest::addColumn<QString>("whole");
        // A half goes up to 1501; rounding halves to the even number would give 1500.
        QTest::newRow("half up") << QVariant(1500.5) << "1501";
        QTest::newRow("three quarters") << QVariant(1500.75) << "1501";
        QTest::newRow("quarter") << QVariant(1500.25) << "1500";
        QTest::newRow("whole") << QVariant(qint64(25000)) << "25000";
    }

    void wordsFollowTheFigures()
    {
        QFETCH(QVariant, money);
        QFETCH(QString, whole);
        // The words are compared with those for the rounded number, so figures and words cannot
        // round differently.
        QCOMPARE(amountInWords(money), ArabicNumberWords::convert(whole));
        QCOMPARE(TextMoney(money).remove(QLatin1Char(',')), whole);
    }

    // 22:30 UTC is already the next day in Baghdad.
    void stampInLocalTime()
    {
        // 22:30 plus three hours is 01:30, and the date has to move on with the time.
        const ReceiptStamp late = receiptStamp(QStringLiteral("2024-03-05 22:30:00"));
        QCOMPARE(late.date, QStringLiteral("2024-03-06"));
        QCOMPARE(late.time, QStringLiteral("01:30:00"));
        const ReceiptStamp none = receiptStamp(QStringLiteral("null"));
        QVERIFY(none.date.isEmpty() && none.time.isEmpty());
    }

    void studentNameCannotLeaveTheTemporaryFolder()
    {
        // Used as it stands, this name would add folders to the path and step back out of one.
        const PrintOutcome outcome = printReceipt(payment(3, "a/../b"));
        QVERIFY(outcome.ok());
        const QFileInfo file(outcome.filePath);
        QVERIFY(file.exists());
        // Both paths are resolved first, because the temporary folder may itself be reached
        // through a symbolic link.
        QCOMPARE(file.absoluteDir().canonicalPath(), QDir(m_temp.path()).canonicalPath());
        QVERIFY(!outcome.fileName.contains('/'));
        QVERIFY(!outcome.fileName.contains(".."));
    }

    void nothingIsWrittenWithoutSettings()
    {
        // Takes away the settings that init has just loaded.
        AppSettings::reset();
        // Earlier tests have left receipts here, so the list is compared before and after instead
        // of being expected empty.
        const QStringList before = QDir(m_temp.path()).entryList(QDir::Files);
        const PrintOutcome outcome = printReceipt(payment(4, "سارة"));
        QCOMPARE(outcome.error, PrintError::SettingsMissing);
        QCOMPARE(outcome.message(), kSettingsMissingMessage);
        QCOMPARE(QDir(m_temp.path()).entryList(QDir::Files), before);
    }

private:
    QTemporaryDir m_temp;
};

QTEST_MAIN(TestReceipt)
#include "tst_receipt.moc"

/*
 * Drives the print preview window as a user would: showing a document, changing its paper,
 * printing, saving and leaving. init() prints a class list of 50 students, and the tests hand its
 * builder to a ShowPDF, often wrapped by recorded() so that each painting leaves its paper and
 * sheet size in m_paintings. The print and save dialogs are replaced by functions that answer at
 * once, since a real dialog would wait for a person. cleanup() undoes the shared settings and
 * dialogs after each test.
 */
#include "TestSupport.h"
#include "app/Paths.h"
#include "common/Navigator.h"
#include "common/ShowPDF.h"
#include "print/Receipt.h"
#include "print/printTable.h"
#include "settings/AppSettings.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolButton>
#include <QtTest>

using namespace calvetra;

namespace {
// One painting of the document: the paper asked for and the sheet the device was given, in points.
struct Painting
{
    PaperSize paper;
    // The full sheet with its margins, rounded to whole points: 595 x 842 for A4, 612 x 792 for
    // Letter.
    QSize sheet;
};
} // namespace

class TestShowPdf : public QObject
{
    Q_OBJECT

private slots:

    void init()
    {
        m_docs = std::make_unique<test::TestDocuments>();
        // Set before printTable runs, because the class list is written to the temporary folder.
        qputenv("TMPDIR", m_docs->path().toUtf8());
        // Without a title and a logo printTable reports SettingsMissing and gives no builder, so
        // these must be loaded first.
        AppSettings::loadFromRow(Row{{"infoApp", "1"},
                                     {"titleApp", "معهد النور"},
                                     {"subTitleApp", "ن-12"},
                                     {"theYear", "2024-2025"},
                                     {"logoApp", QString::fromLatin1(AppSettings::defaultLogo().toBase64())}});
        Rows rows;
        // 50 rows fill exactly two pages, 22 on the first and 28 on the second; the page counts
        // expected below rest on this number.
        for (int i = 1; i <= 50; ++i)
            rows.append(Row{{"stud_name", QStringLiteral("طالب %1").arg(i)}, {"phone1", "0770"}, {"code", "null"}});
        m_outcome = printTable(rows, "صباحي", "[A]", "A1");
        QVERIFY(m_outcome.ok());
    }

    void cleanup()
    {
        // The dialogs are set for the whole class, not for one preview. Some of the functions hold
        // references to a test's local variables, so none may remain after the test returns.
        ShowPDF::setPrintDialog({});
        ShowPDF::setSaveDialog({});
        AppSettings::reset();
        m_paintings.clear();
        m_docs.reset();
    }

    void showsTheDocument()
    {
        ShowPDF preview(m_outcome.fileName, recorded());
        QCOMPARE(preview.windowTitle(), QStringLiteral("Print - طباعة"));
        QCOMPARE(preview.fileName(), QStringLiteral("student_info.pdf"));
        QCOMPARE(preview.pageCount(), 2);
        // The constructor alone has painted the document, once; the check after show() relies on
        // this count.
        QCOMPARE(m_paintings.size(), 1);
        QCOMPARE(m_paintings.last().sheet, QSize(595, 842));
        QCOMPARE(preview.findChild<QLabel *>("status")->text(), QStringLiteral("عدد الصفحات : 2"));
        preview.resize(800, 600);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(m_paintings.size(), 1); // shown without painting again

        // The first page shows on screen: white paper with the dark ink of the table on it.
        auto *view = preview.findChild<QPrintPreviewWidget *>("pagesView");
        QVERIFY(view);
        const QImage shown = view->grab().toImage();
        // Every second pixel in both directions is read, a quarter of the picture. The white limit
        // of a sixteenth of all pixels is thus a quarter of those read: for 800 x 600, 30000 of
        // 120000.
        int white = 0;
        int ink = 0;
        for (int y = 0; y < shown.height(); y += 2) {
            for (int x = 0; x < shown.width(); x += 2) {
                const int gray = qGray(shown.pixel(x, y));
                white += gray > 250;
                ink += gray < 80;
            }
        }
        QVERIFY2(white > shown.width() * shown.height() / 16 && ink > 100, qPrintable(QString::number(ink)));
    }

    void switchesPaper()
    {
        ShowPDF preview(m_outcome.fileName, recorded());
        auto *paper = preview.findChild<QComboBox *>("paperSize");
        QVERIFY(paper);
        paper->setCurrentIndex(1);
        // setCurrentIndex does not send activated, which QComboBox keeps for a choice made by the
        // user, so the test sends it itself.
        emit paper->activated(1);
        QCOMPARE(preview.paperSize(), PaperSize::Letter);
        QCOMPARE(preview.pageCount(), 2);
        QCOMPARE(m_paintings.last().paper, PaperSize::Letter);
        QCOMPARE(m_paintings.last().sheet, QSize(612, 792));

        // A change made from code has to move the combo box too, which still stands on Letter
        // here.
        QVERIFY(preview.setPaperSize(PaperSize::A4));
        QCOMPARE(m_paintings.last().sheet, QSize(595, 842));
        QCOMPARE(paper->currentText(), QStringLiteral("A4"));
    }

    // A paper the document cannot be painted on leaves the pages shown as they were.
    void failedPaintingKeepsThePaper()
    {
        const DocumentBuilder build = m_outcome.build;
        ShowPDF preview(m_outcome.fileName, [build](QPagedPaintDevice &device, PaperSize paper) {
            // For Letter the && stops before the real builder is called, so the painting fails
            // with nothing drawn.
            return paper == PaperSize::A4 && build(device, paper);
        });
        auto *paper = preview.findChild<QComboBox *>("paperSize");
        paper->setCurrentIndex(1);
        emit paper->activated(1);
        QCOMPARE(preview.paperSize(), PaperSize::A4);
        // The box was moved to Letter by the choice, so the preview has to set it back to match
        // the pages it still shows.
        QCOMPARE(paper->currentText(), QStringLiteral("A4"));
        QCOMPARE(preview.pageCount(), 2);
        QCOMPARE(preview.findChild<QLabel *>("status")->text(), QStringLiteral("تعذر تجهيز الصفحات"));
    }

    // A receipt's preview offers the 80 mm roll beside the sheets, and the paper chosen there is the
    // receipt's paper from then on. Other documents have no roll.
    void receiptOffersTheRollAndRemembersIt()
    {
        ShowPDF table(m_outcome);
        QCOMPARE(table.findChild<QComboBox *>("paperSize")->count(), 2);

        const Row payment{{"pay_id", 9},
                          {"student", "زينب علي"},
                          {"money", 1000.0},
                          {"currency", "د.ع"},
                          {"date", "2024-03-05 08:04:09"}};
        const PrintOutcome receipt = printReceipt(payment);
        QVERIFY(receipt.ok());
        // The starting point of the test: with A4 remembered, the roll found further down can only
        // come from the choice made in the preview.
        QCOMPARE(receipt.paper, PaperSize::A4);
        ShowPDF preview(receipt);
        auto *paper = preview.findChild<QComboBox *>("paperSize");
        QCOMPARE(paper->count(), 3);
        QCOMPARE(paper->itemText(2), QStringLiteral("80mm"));
        paper->setCurrentIndex(2);
        emit paper->activated(2);
        QCOMPARE(preview.paperSize(), PaperSize::Roll80);
        QCOMPARE(preview.pageCount(), 1);
        QCOMPARE(receiptPaper(), PaperSize::Roll80);

        // The remembered paper arrives in the outcome of printReceipt itself, and the new preview
        // opens on it without a choice in its combo box.
        const PrintOutcome next = printReceipt(payment);
        QCOMPARE(next.paper, PaperSize::Roll80);
        ShowPDF again(next);
        QCOMPARE(again.paperSize(), PaperSize::Roll80);
        QCOMPARE(again.findChild<QComboBox *>("paperSize")->currentText(), QStringLiteral("80mm"));
    }

    void printsThroughTheDialog()
    {
        const QString printed = m_docs->filePath("printed.pdf");
        bool asked = false;
        // Stands in for the print dialog. Sending the output to a PDF file means no printer is
        // needed, and returning true counts as pressing Print.
        ShowPDF::setPrintDialog([&](QPrinter &printer, QWidget *) {
            asked = true;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            printer.setPageSize(QPageSize(QPageSize::Letter)); // chosen in the dialog
            return true;
        });
        ShowPDF preview(m_outcome.fileName, recorded());
        QVERIFY(preview.print());
        QVERIFY(asked);
        QVERIFY(test::isPdfFile(printed));
        // The document follows the paper chosen in the dialog.
        QCOMPARE(m_paintings.last().paper, PaperSize::Letter);
        QCOMPARE(m_paintings.last().sheet, QSize(612, 792));

        // A dialog that returns false was cancelled, and print() passes that on as false.
        ShowPDF::setPrintDialog([](QPrinter &, QWidget *) { return false; });
        QVERIFY(!preview.print());
    }

    void savesUnderItsName()
    {
        QString suggested;
        const QString chosen = m_docs->filePath("kept.pdf");
        ShowPDF::setSaveDialog([&](QWidget *, const QString &path) {
            suggested = path;
            return chosen;
        });
        ShowPDF preview(m_outcome.fileName, recorded());
        // Leaves the A4 the preview opened with, so that a save falling back to the first paper
        // would be noticed.
        QVERIFY(preview.setPaperSize(PaperSize::Letter));
        QVERIFY(preview.save());
        QCOMPARE(suggested, QDir(Paths::documentsDir()).filePath("student_info.pdf"));
        QVERIFY(test::isPdfFile(chosen));
        QCOMPARE(m_paintings.last().paper, PaperSize::Letter); // what is shown is what is saved
        QCOMPARE(preview.findChild<QLabel *>("status")->text(), QStringLiteral("تم حفظ الملف"));

        // An empty path means the dialog was cancelled.
        ShowPDF::setSaveDialog([](QWidget *, const QString &) { return QString(); });
        QVERIFY(!preview.save());
    }

    void leavesByItsArrowAndKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Key 0 stands for a click on the back button instead of a key press.
        QTest::newRow("back arrow") << 0 << 0;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    }

    void leavesByItsArrowAndKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // Screens then change without a transition.
        Navigator::setAnimationsEnabled(false);
        Navigator navigator;
        navigator.resize(900, 700);
        // The first screen, at depth 1; the preview goes on top of it and makes the depth 2.
        navigator.replaceAll(new QWidget);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowActive(&navigator));

        auto *preview = new ShowPDF(m_outcome);
        SlideRightRoute(preview);
        QCOMPARE(navigator.depth(), 2);
        auto *title = preview->findChild<QLabel *>(QStringLiteral("appBarTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Print - طباعة"));
        auto *back = preview->findChild<QToolButton *>(QStringLiteral("backButton"));
        QVERIFY(back);

        // The key goes to the pages view inside the preview, not to the preview itself, so the
        // shortcut has to work while the view would receive the typing.
        if (key == 0)
            QTest::mouseClick(back, Qt::LeftButton);
        else
            QTest::keyClick(preview->findChild<QPrintPreviewWidget *>(), Qt::Key(key),
                            Qt::KeyboardModifiers(modifiers));
        // Keeps running the event loop until the depth is right or the time is up, as the screen
        // need not be gone when the click or key returns.
        QTRY_COMPARE(navigator.depth(), 1);
        // On the first screen the keys have nowhere to go back to.
        QTest::keyClick(&navigator, Qt::Key_Escape);
        QCOMPARE(navigator.depth(), 1);
    }

    void nameFromDataIsMadeSafe()
    {
        ShowPDF::setSaveDialog([](QWidget *, const QString &path) {
            // A failing QCOMPARE executes a plain return, which does not compile in a function
            // returning QString; the inner lambda returns nothing and so can hold it.
            [&] { QCOMPARE(QFileInfo(path).dir(), QDir(Paths::documentsDir())); }();
            return QString();
        });
        // Joined as it is, this name would climb two folders up and then into another one.
        ShowPDF preview("../../علي/حسن.pdf", m_outcome.build);
        QVERIFY(!preview.save());
    }

private:
    // The document's builder, noting each painting in m_paintings.
    DocumentBuilder recorded()
    {
        // Holds this and looks up m_outcome.build at each painting, so a preview using it must not
        // outlive the test object.
        return [this](QPagedPaintDevice &device, PaperSize paper) {
            const bool painted = m_outcome.build(device, paper);
            // Noted whether or not the painting succeeded, and only after it, so the layout is the
            // one the builder left on the device.
            m_paintings.append({paper, device.pageLayout().fullRect(QPageLayout::Point).size().toSize()});
            return painted;
        };
    }

    // Made anew by init() and dropped by cleanup(), so files of one test are not met by the next.
    std::unique_ptr<test::TestDocuments> m_docs;
    PrintOutcome m_outcome;
    QList<Painting> m_paintings;
};

QTEST_MAIN(TestShowPdf)
#include "tst_show_pdf.moc"

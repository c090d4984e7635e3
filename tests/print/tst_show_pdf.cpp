#include "TestSupport.h"
#include "app/Paths.h"
#include "common/Navigator.h"
#include "common/ShowPDF.h"
#include "print/printTable.h"
#include "settings/AppSettings.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrinter>
#include <QToolButton>
#include <QtTest>

using namespace calvetra;

#if defined(__SANITIZE_ADDRESS__)
// QPdfView grabs a scroll gesture whose recognizer Qt 6.4 never frees (16 bytes per view).
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:QScroller::grabGesture\n";
}
#endif

class TestShowPdf : public QObject
{
    Q_OBJECT

private slots:

    void init()
    {
        m_docs = std::make_unique<test::TestDocuments>();
        qputenv("TMPDIR", m_docs->path().toUtf8());
        AppSettings::loadFromRow(Row{{"infoApp", "1"},
                                     {"titleApp", "معهد النور"},
                                     {"subTitleApp", "ن-12"},
                                     {"theYear", "2024-2025"},
                                     {"logoApp", QString::fromLatin1(AppSettings::defaultLogo().toBase64())}});
        Rows rows;
        for (int i = 1; i <= 50; ++i)
            rows.append(Row{{"stud_name", QStringLiteral("طالب %1").arg(i)}, {"phone1", "0770"}, {"code", "null"}});
        m_outcome = printTable(rows, "صباحي", "[A]", "A1");
        QVERIFY(m_outcome.ok());
    }

    void cleanup()
    {
        ShowPDF::setPrintDialog({});
        ShowPDF::setSaveDialog({});
        AppSettings::reset();
        m_docs.reset();
    }

    void showsTheWrittenDocument()
    {
        ShowPDF preview(m_outcome);
        QCOMPARE(preview.windowTitle(), QStringLiteral("Print - طباعة"));
        QCOMPARE(preview.fileName(), QStringLiteral("student_info.pdf"));
        QCOMPARE(preview.document()->status(), QPdfDocument::Status::Ready);
        QCOMPARE(preview.document()->pageCount(), 2);
        QCOMPARE(preview.document()->pagePointSize(0).toSize(), QSize(595, 842));
        QVERIFY(preview.findChild<QLabel *>("status")->text().contains("2"));
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));

        // The file in the temporary folder may be replaced by the next print; the preview keeps its copy.
        QVERIFY(QFile::remove(m_outcome.filePath));
        QCOMPARE(preview.document()->pageCount(), 2);
        QVERIFY(!preview.document()->render(1, QSize(60, 84)).isNull());
    }

    void switchesPaper()
    {
        ShowPDF preview(m_outcome);
        auto *paper = preview.findChild<QComboBox *>("paperSize");
        QVERIFY(paper);
        paper->setCurrentIndex(1);
        emit paper->activated(1);
        QCOMPARE(preview.paperSize(), PaperSize::Letter);
        QCOMPARE(preview.document()->pageCount(), 2);
        QCOMPARE(preview.document()->pagePointSize(0).toSize(), QSize(612, 792));

        QVERIFY(preview.setPaperSize(PaperSize::A4));
        QCOMPARE(preview.document()->pagePointSize(1).toSize(), QSize(595, 842));
        QCOMPARE(paper->currentText(), QStringLiteral("A4"));
    }

    void printsThroughTheDialog()
    {
        const QString printed = m_docs->filePath("printed.pdf");
        bool asked = false;
        ShowPDF::setPrintDialog([&](QPrinter &printer, QWidget *) {
            asked = true;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            printer.setPageSize(QPageSize(QPageSize::Letter)); // chosen in the dialog
            return true;
        });
        ShowPDF preview(m_outcome);
        QVERIFY(preview.print());
        QVERIFY(asked);
        QPdfDocument pdf;
        QCOMPARE(pdf.load(printed), QPdfDocument::Error::None);
        QCOMPARE(pdf.pageCount(), 2);
        QCOMPARE(pdf.pagePointSize(0).toSize(), QSize(612, 792));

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
        ShowPDF preview(m_outcome);
        QVERIFY(preview.setPaperSize(PaperSize::Letter));
        QVERIFY(preview.save());
        QCOMPARE(suggested, QDir(Paths::documentsDir()).filePath("student_info.pdf"));
        QPdfDocument pdf;
        QCOMPARE(pdf.load(chosen), QPdfDocument::Error::None);
        QCOMPARE(pdf.pagePointSize(0).toSize(), QSize(612, 792)); // what is shown is what is saved

        ShowPDF::setSaveDialog([](QWidget *, const QString &) { return QString(); });
        QVERIFY(!preview.save());
    }

    void leavesByItsArrowAndKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("back arrow") << 0 << 0;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    }

    void leavesByItsArrowAndKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Navigator::setAnimationsEnabled(false);
        Navigator navigator;
        navigator.resize(900, 700);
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

        if (key == 0)
            QTest::mouseClick(back, Qt::LeftButton);
        else
            QTest::keyClick(preview->findChild<QPdfView *>(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(navigator.depth(), 1);
        // On the first screen the keys have nowhere to go back to.
        QTest::keyClick(&navigator, Qt::Key_Escape);
        QCOMPARE(navigator.depth(), 1);
    }

    void nameFromDataIsMadeSafe()
    {
        ShowPDF::setSaveDialog([](QWidget *, const QString &path) {
            [&] { QCOMPARE(QFileInfo(path).dir(), QDir(Paths::documentsDir())); }();
            return QString();
        });
        ShowPDF preview(m_outcome.filePath, "../../علي/حسن.pdf", m_outcome.build);
        QVERIFY(!preview.save());
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
    PrintOutcome m_outcome;
};

QTEST_MAIN(TestShowPdf)
#include "tst_show_pdf.moc"

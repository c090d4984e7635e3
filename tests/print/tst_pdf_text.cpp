/*
 * Builds each kind of printed document from small fixed rows, writes it as a PDF and has pdftotext
 * read it back, to see that Arabic text can be searched and copied in its printed order. A
 * separate table test checks PdfTextMap::letters, which turns the joined glyph forms back into
 * plain letters. The reading test is skipped where pdftotext is not installed.
 */
#include "TestSupport.h"
#include "attendance/AttendancePrint.h"
#include "print/AuditLogDocument.h"
#include "print/PdfTextMap.h"
#include "print/Receipt.h"
#include "print/TillDocument.h"
#include "print/printTable.h"
#include "reports/ReportDocuments.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace calvetra;

namespace {

// Names that meet every joined form, the lam-alef and the name of God ligatures.
const QString kFirst = QStringLiteral("عبد الله طلال");
const QString kSecond = QStringLiteral("فاطمة الزهراء علاء");
const QString kThird = QStringLiteral("ضياء ظافر غفران شيماء");

// A missing phone or code appears both as the word "null" and as an empty string, so the class
// list meets either form.
Rows students()
{
    return {Row{{"stud_name", kFirst}, {"phone1", "07701234567"}, {"phone2", "null"}, {"code", "A-17"}},
            Row{{"stud_name", kSecond}, {"phone1", "07801234567"}, {"phone2", ""}, {"code", "null"}},
            Row{{"stud_name", kThird}, {"phone1", ""}, {"phone2", "07901234567"}, {"code", "B-2"}}};
}

// One row for each name, numbered from 1 as text; subject, day and time are the same in all three.
Rows attendance()
{
    Rows rows;
    int index = 0;
    for (const QString &name : {kFirst, kSecond, kThird}) {
        rows.append(Row{{"index", QString::number(++index)},
                        {"fullname", name},
                        {"subject", QStringLiteral("الكيمياء")},
                        {"date", "2025-01-15"},
                        {"time", "08:30:00"}});
    }
    return rows;
}

// Cost and paid money differ, so that 25,000 and 15,000 can be told apart in the printed text.
Row payment()
{
    return Row{{"pay_id", 4321},    {"student", kFirst},        {"teacher", QStringLiteral("أحمد كريم")},
               {"cost", 25000.0},   {"cycles_currency", "د.ع"}, {"money", 15000.0},
               {"currency", "د.ع"}, {"payment_method", "نقداً"}, {"date", "2024-03-05 08:04:09"}};
}

// The two payments are in different currencies, which is why the till gets a total for each and
// not one sum.
Rows tillPayments()
{
    return {Row{{"student", kFirst},
                {"title", QStringLiteral("رياضيات السادس")},
                {"money", 15000.0},
                {"currency", "د.ع"},
                {"payment_method", "نقداً"},
                {"date", "2024-03-05 08:04:09"}},
            Row{{"student", kSecond},
                {"title", QStringLiteral("كيمياء الخامس")},
                {"money", 40.0},
                {"currency", "$"},
                {"payment_method", "نقداً"},
                {"date", "2024-03-05 09:10:00"}}};
}

// pdftotext's text of the file, without the embedding marks it puts around right-to-left lines.
QString extractedText(const QString &tool, const QString &pdf)
{
    QProcess process;
    // The dash sends the text to standard output, so there is no second file to clean up.
    process.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // A tool that does not start, takes over 30 seconds or reports an error gives an empty string,
    // which the calling test treats as a failure.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    // Left inside a line, these invisible marks would break up a name, and the plain search for it
    // would miss.
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return QString::fromUtf8(process.readAllStandardOutput()).remove(marks);
}

} // namespace

class TestPdfText : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase()
    {
        // Every PDF is written into this folder, so a folder that could not be made stops the run
        // here.
        QVERIFY(m_temp.isValid());
        test::useZone("Asia/Baghdad");
    }

    void lettersOfPresentationForms_data()
    {
        QTest::addColumn<QString>("forms");
        QTest::addColumn<QString>("letters");
        // Four positional glyphs, an initial meem, a medial hah, a medial meem and a final dal,
        // must become the four ordinary letters.
        QTest::newRow("joined meem, hah") << QStringLiteral("\uFEE3\uFEA4\uFEE4\uFEAA") << QStringLiteral("محمد");
        // One character may turn into several: two here and four in the next row, so the result
        // can be longer than the input.
        QTest::newRow("lam-alef") << QStringLiteral("\uFEFB") << QStringLiteral("لا");
        QTest::newRow("name of God") << QStringLiteral("\uFDF2") << QStringLiteral("الله");
        // Unicode's own compatibility form of this sign begins with a space, which would split a
        // word; only the two marks are expected.
        QTest::newRow("shadda with fatha, no space") << QStringLiteral("\uFC60") << QStringLiteral("\u064E\u0651");
        // Text without joined forms must pass through unchanged. Full compatibility normalization
        // would turn the ellipsis into three dots.
        QTest::newRow("plain text kept") << QStringLiteral("A1 محمد 25,000 …") << QStringLiteral("A1 محمد 25,000 …");
    }

    void lettersOfPresentationForms()
    {
        QFETCH(QString, forms);
        QFETCH(QString, letters);
        QCOMPARE(PdfTextMap::letters(forms), letters);
    }

    // Every kind of document, written as the program writes it, reads back in pdftotext with its
    // Arabic names and its amounts, in the order they are printed.
    void everyDocumentReadsBackInOrder_data()
    {
        QTest::addColumn<DocumentBuilder>("build");
        QTest::addColumn<PaperSize>("paper");
        // The order of this list matters: each text is searched for only after the end of the one
        // before it.
        QTest::addColumn<QStringList>("texts");

        const InstituteHeader h = test::instituteHeader();
        // All three names are expected in the order of the rows, so a list that was sorted or
        // reversed would fail.
        QTest::newRow("class list") << classListDocument(students(), QStringLiteral("صباحي"), QStringLiteral("[A, B]"),
                                                         QStringLiteral("السادس الإعدادي"), h)
                                    << PaperSize::A4
                                    << QStringList{h.title, QStringLiteral("السادس الإعدادي"), kFirst, kSecond, kThird};
        QTest::newRow("attendance report")
            << attendanceReportDocument(attendance(), kFirst, QStringLiteral("الشهر الأخير"), h) << PaperSize::A4
            << QStringList{h.title, QStringLiteral("الشهر الأخير"), kFirst, QStringLiteral("الكيمياء"), kThird};
        QTest::newRow("attendance overview")
            << attendanceDocument(attendance(),
                                  AttendanceSheet{QStringLiteral("الحضور"),
                                                  3,
                                                  QStringLiteral("الكيمياء"),
                                                  QDate(2025, 1, 15),
                                                  {QStringLiteral("A")},
                                                  QStringLiteral("الخامس"),
                                                  QStringLiteral("صباحي"),
                                                  QStringLiteral("8:30 - 10:00")},
                                  h)
            << PaperSize::A4 << QStringList{h.title, QStringLiteral("الحضور"), kFirst, kSecond, kThird};
        // The expected 75.00 is the first student's 3 out of the 4 passed after the rows.
        QTest::newRow("attendance statistics")
            << statisticsDocument(
                   Rows{Row{{"stud_name", kFirst}, {"total", 3}}, Row{{"stud_name", kThird}, {"total", 1}}}, 4,
                   StatisticsHeading{QStringLiteral("8:30 - 10:00"), QStringLiteral("مسائي"), QStringLiteral("الخامس"),
                                     QStringLiteral("[A]"), QStringLiteral("الفيزياء"), "2025-01-01", "2025-01-20"},
                   h)
            << PaperSize::A4
            << QStringList{h.title, QStringLiteral("الفيزياء"), kFirst, QStringLiteral("75.00"), kThird};
        // The paid amount is looked for twice, first in figures and then as the word for fifteen
        // that begins its written form.
        QTest::newRow("receipt") << receiptDocument(payment(), h) << PaperSize::A4
                                 << QStringList{h.title,
                                                QStringLiteral("4321"),
                                                kFirst,
                                                QStringLiteral("أحمد كريم"),
                                                QStringLiteral("25,000"),
                                                QStringLiteral("15,000"),
                                                QStringLiteral("خمسة عشر"),
                                                QStringLiteral("الكرادة")};
        // The same builder is used as for A4; the paper is chosen only when the PDF is written.
        QTest::newRow("receipt on the 80 mm roll")
            << receiptDocument(payment(), h) << PaperSize::Roll80
            << QStringList{
                   h.title, QStringLiteral("4321"), kFirst, QStringLiteral("15,000"), QStringLiteral("خمسة عشر"),
                   h.phone};
        // The figure 15,000 must be found before the first student, and each course after the name
        // of its student.
        QTest::newRow("till") << tillDocument(tillPayments(),
                                              Rows{Row{{"currency", "د.ع"}, {"payments", 1}, {"total", 15000.0}},
                                                   Row{{"currency", "$"}, {"payments", 1}, {"total", 40.0}}},
                                              QDate(2024, 3, 5), QDate(2024, 3, 5), h)
                              << PaperSize::A4 << QStringList{h.title, QStringLiteral("15,000"),
                                                              kFirst,  QStringLiteral("رياضيات السادس"),
                                                              kSecond, QStringLiteral("كيمياء الخامس")};
        // Here the name stands inside a longer sentence, not in a cell of its own.
        QTest::newRow("log of changes")
            << auditLogDocument(Rows{Row{{"id", 7},
                                         {"time", "2024-03-05 08:04:09"},
                                         {"kind", "payment_add"},
                                         {"description", QString(QStringLiteral("دفعة للطالب ") + kFirst)}}},
                                QStringLiteral("كل العمليات"), h)
            << PaperSize::A4 << QStringList{h.title, QStringLiteral("سجل العمليات"), kFirst};
    }

    void everyDocumentReadsBackInOrder()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (tool.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed: the text of the documents is not checked");
        QFETCH(DocumentBuilder, build);
        QFETCH(PaperSize, paper);
        QFETCH(QStringList, texts);

        // The row's name becomes the file's name, so each document has its own PDF. A new row's
        // name must therefore be valid in a path, without a slash.
        const QString pdf = m_temp.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));
        QVERIFY(writePdf(pdf, build, paper));
        const QString text = extractedText(tool, pdf);
        QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
        // The search starts here for each text. One of 5 characters found at 10 moves the start to
        // 15, so a name printed only above that point no longer counts.
        qsizetype from = 0;
        for (const QString &expected : texts) {
            const qsizetype at = text.indexOf(expected, from);
            // The message carries the whole extracted text, since a wrong order cannot be told
            // from a missing text by the position alone.
            QVERIFY2(at >= 0,
                     qPrintable(
                         QStringLiteral("«%1» not found after position %2 in:\n%3").arg(expected).arg(from).arg(text)));
            from = at + expected.size();
        }
    }

private:
    QTemporaryDir m_temp;
};

// Laying out text needs Qt's fonts, and these need a GUI application object.
QTEST_MAIN(TestPdfText)
#include "tst_pdf_text.moc"

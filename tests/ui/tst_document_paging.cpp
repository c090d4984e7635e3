#include "TestSupport.h"
#include "attendance/AttendancePrint.h"
#include "print/printTable.h"
#include "reports/ReportDocuments.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace calvetra;

namespace {

// Each row carries a mark of its own that the page's text holds whole: "R7001", "R7002", …
QString mark(int row)
{
    return QStringLiteral("R%1").arg(7000 + row);
}

// A table document and how it is paged: its first page's rows, its further pages' rows, and a text
// that only its closing lines print (empty when they print no text).
struct Paged
{
    DocumentBuilder build;
    int first = 22;
    int further = 28;
    QString closing;
};

Paged paged(const DocumentBuilder &build, int first = 22, int further = 28, const QString &closing = {})
{
    return Paged{build, first, further, closing};
}

Paged document(const QString &kind, int count)
{
    Rows rows;
    for (int i = 1; i <= count; ++i) {
        const QString name = mark(i);
        rows.append(Row{{"stud_name", name},
                        {"fullname", name},
                        {"phone1", "0770123456"},
                        {"phone2", "null"},
                        {"code", QString::number(i)},
                        {"subject", QStringLiteral("رياضيات")},
                        {"date", "2024-03-05"},
                        {"time", "08:04:09"},
                        {"total", 3}});
    }
    if (kind == QLatin1String("class list"))
        return paged(classListDocument(rows, QStringLiteral("صباحي"), QStringLiteral("[A, B]"), QStringLiteral("A1"),
                                       test::instituteHeader()));
    if (kind == QLatin1String("attendance list")) {
        AttendanceSheet sheet{QStringLiteral("الحضور"), count + 5,          QStringLiteral("رياضيات"),
                              QDate(2024, 3, 5),        {"A", "B"},         QStringLiteral("الأول"),
                              QStringLiteral("صباحي"),  "8:00 AM - 9:00 AM"};
        return paged(attendanceDocument(rows, sheet, test::instituteHeader()));
    }
    if (kind == QLatin1String("attendance report"))
        return paged(attendanceReportDocument(rows, QStringLiteral("زينب علي"), QStringLiteral("الشهر الاول"),
                                              test::instituteHeader()));
    const StatisticsHeading heading{"8:00 AM - 9:00 AM",
                                    QStringLiteral("صباحي"),
                                    QStringLiteral("الأول"),
                                    "[A, B]",
                                    QStringLiteral("رياضيات"),
                                    "2024-03-01",
                                    "2024-03-31"};
    // Only the closing lines print the academic year in this document.
    return paged(statisticsDocument(rows, 4, heading, test::instituteHeader()), 25, 41, QStringLiteral("2024-2025"));
}

} // namespace

class TestDocumentPaging : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase() { QVERIFY(m_temp.isValid()); }

    // Every table document, for every number of rows from 1 to 70: each row is printed
    // once, in order; the first page carries rows (never only the header) and the closing lines; on
    // A4 each page holds exactly the rows the document puts on it.
    void pagesHoldTheirRows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("paper");
        for (const char *kind : {"class list", "attendance list", "attendance report", "statistics"})
            QTest::addRow("%s on A4", kind) << QString::fromLatin1(kind) << int(PaperSize::A4);
        // The shorter paper, for the document with the tightest first page.
        QTest::newRow("statistics on Letter") << QStringLiteral("statistics") << int(PaperSize::Letter);
    }

    void pagesHoldTheirRows()
    {
        QFETCH(QString, kind);
        QFETCH(int, paper);
        for (int count = 1; count <= 70; ++count) {
            const Paged paged = document(kind, count);
            PageImages painted;
            QVERIFY(paged.build(painted, PaperSize(paper)));
            QStringList pages;
            for (int page = 0; page < painted.pageCount(); ++page)
                pages << test::pageText(painted, page);

            // The page of each row: found on exactly one page, never before the row above it.
            QList<int> pageOf;
            for (int row = 1; row <= count; ++row) {
                QList<int> found;
                for (int page = 0; page < pages.size(); ++page)
                    if (pages[page].contains(mark(row)))
                        found << page;
                QVERIFY2(
                    found.size() == 1,
                    qPrintable(QStringLiteral("%1 rows: row %2 on pages %3").arg(count).arg(row).arg(found.size())));
                QVERIFY2(pageOf.isEmpty() || found.first() >= pageOf.last(), qPrintable(QString::number(count)));
                pageOf << found.first();
            }
            QCOMPARE(pageOf.first(), 0);
            QCOMPARE(pageOf.last(), pages.size() - 1); // no page without rows at the end
            if (!paged.closing.isEmpty()) {
                QVERIFY2(pages.first().contains(paged.closing), qPrintable(QString::number(count)));
                for (int page = 1; page < pages.size(); ++page)
                    QVERIFY(!pages[page].contains(paged.closing));
            }
            if (PaperSize(paper) == PaperSize::A4) {
                for (int row = 1; row <= count; ++row) {
                    const int expected = row <= paged.first ? 0 : 1 + (row - paged.first - 1) / paged.further;
                    QVERIFY2(pageOf[row - 1] == expected,
                             qPrintable(QStringLiteral("%1 rows: row %2 on page %3, not %4")
                                            .arg(count)
                                            .arg(row)
                                            .arg(pageOf[row - 1] + 1)
                                            .arg(expected + 1)));
                }
            }
        }
    }

    // A long institute title or student's name in a document's header is cut on its one line,
    // never wrapped onto more lines.
    void longHeaderTextsAreCut_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("statistics title") << "statistics";
        QTest::newRow("report's student") << "attendance report";
        QTest::newRow("class list title") << "class list";
    }

    void longHeaderTextsAreCut()
    {
        QFETCH(QString, kind);
        QStringList words;
        for (int i = 1; i <= 60; ++i)
            words << QStringLiteral("W%1").arg(100 + i);
        const QString longText = words.join(QLatin1Char(' '));
        Rows rows{Row{{"stud_name", mark(1)}, {"fullname", mark(1)}, {"total", 1}, {"date", "2024-03-05"}}};
        InstituteHeader institute = test::instituteHeader();
        DocumentBuilder build;
        if (kind == QLatin1String("statistics")) {
            institute.title = longText;
            build = statisticsDocument(rows, 4, StatisticsHeading{}, institute);
        } else if (kind == QLatin1String("class list")) {
            institute.title = longText;
            build = classListDocument(rows, QStringLiteral("صباحي"), "[A]", "A1", institute);
        } else {
            build = attendanceReportDocument(rows, longText, QStringLiteral("الشهر الاول"), institute);
        }
        const QString path = m_temp.filePath(QStringLiteral("long.pdf"));
        QVERIFY(writePdf(path, build));
        PageImages pages;
        QVERIFY(build(pages, PaperSize::A4));
        QCOMPARE(pages.pageCount(), 1);
        const QString text = test::pageText(pages, 0);
        QVERIFY2(text.contains(QStringLiteral("W101")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("W160")), qPrintable(text));
        QVERIFY(text.contains(mark(1)));
        if (const QString grabDir = qEnvironmentVariable("CALVETRA_GRAB_DIR"); !grabDir.isEmpty())
            QFile::copy(path, QDir(grabDir).filePath(kind + QStringLiteral("_long.pdf")));
    }

private:
    QTemporaryDir m_temp;
};

QTEST_MAIN(TestDocumentPaging)
#include "tst_document_paging.moc"

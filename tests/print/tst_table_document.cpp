/*
 * Checks the printed documents from their data to the finished page: how rows are split over
 * pages, what the header and cells say, and how text, logos and QR codes are drawn. Most tests
 * call printTable, then run the builder it returns on a PageImages device and examine the text or
 * the pixels of the pages. Others paint straight on a TableDocument through renderOnePage. The
 * settings are shared by the whole program, so init() loads the same full row before each test,
 * and a test that needs other values loads them itself.
 */
#include "TestSupport.h"
#include "app/Paths.h"
#include "common/ScannerDecoder.h"
#include "print/InstituteHeader.h"
#include "print/QrCode.h"
#include "print/printTable.h"
#include "settings/AppSettings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace calvetra;

namespace {
Row settingsRow(const QString &year)
{
    // A complete row, with the logo stored as Base64 text. Tests that need a gap or another logo
    // replace single keys in it.
    return Row{{"infoApp", "1"},
               {"titleApp", "معهد النور"},
               {"subTitleApp", "ن-12"},
               {"theYear", year},
               {"theAddress", "بغداد"},
               {"thePhone", "07700000000"},
               {"logoApp", QString::fromLatin1(AppSettings::defaultLogo().toBase64())}};
}

Rows students(int count)
{
    Rows rows;
    // The code of student i is 1000 + i, so a code found in a page's text tells which row was
    // printed there: 50 students run from 1001 to 1050.
    for (int i = 1; i <= count; ++i)
        rows.append(Row{{"stud_name", QStringLiteral("طالب رقم %1").arg(i)},
                        {"phone1", "0770123456"},
                        {"phone2", "0780654321"},
                        {"code", QString::number(1000 + i)}});
    return rows;
}

} // namespace

class TestTableDocument : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        qputenv("TMPDIR", m_temp.path().toUtf8());
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link, which gives one folder two spellings.
        QCOMPARE(QDir(Paths::tempDir()).canonicalPath(), QDir(m_temp.path()).canonicalPath());
    }

    void init()
    {
        AppSettings::reset();
        AppSettings::loadFromRow(settingsRow("2024-2025"));
        // A class list left by an earlier test would make the check that nothing was written fail.
        QFile::remove(classListPath());
    }

    void paging_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("perPage");
        QTest::newRow("one row") << 1 << QList<int>{1};
        QTest::newRow("22 rows") << 22 << QList<int>{22};
        QTest::newRow("23 rows") << 23 << QList<int>{22, 1};
        QTest::newRow("50 rows") << 50 << QList<int>{22, 28};
        // The first page takes 22 rows and a following page 28, so 51 rows leave one for a third
        // page.
        QTest::newRow("51 rows") << 51 << QList<int>{22, 28, 1};
    }

    void paging()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, perPage);

        QList<int> sizes;
        for (const RowRange &range : pageRanges(rows))
            sizes.append(range.count());
        QCOMPARE(sizes, perPage);

        const PrintOutcome outcome = printTable(students(rows), "صباحي", "[A, B]", "A1");
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.filePath, classListPath());
        QCOMPARE(outcome.fileName, QStringLiteral("student_info.pdf"));
        QVERIFY(test::isPdfFile(outcome.filePath));
#ifdef Q_OS_UNIX
        // The temporary folder is shared: names and phones are for the user alone.
        QCOMPARE(QFileInfo(outcome.filePath).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
#endif
        PageImages pages;
        QVERIFY(outcome.build(pages, PaperSize::A4));
        // The painted pages have to agree with the split that pageRanges computed above.
        QCOMPARE(pages.pageCount(), perPage.size());
        QCOMPARE(pages.pagePointSize().toSize(), QSize(595, 842));

        // The last page holds the last rows and no earlier one.
        const QString last = test::pageText(pages, pages.pageCount() - 1);
        QVERIFY(last.contains(QString::number(1000 + rows)));
        // The first code on the last page: for 50 rows with 28 on that page, 1050 - 28 + 1 = 1023.
        // The code before it, 1022, belongs to the page before.
        QVERIFY(last.contains(QString::number(1000 + rows - perPage.last() + 1)));
        // With a single page there is no earlier row to look for; the sum would give 1000, which
        // no student has.
        if (pages.pageCount() > 1)
            QVERIFY(!last.contains(QString::number(1000 + rows - perPage.last())));
    }

    void emptyValuesReadNone()
    {
        // Four kinds of missing value: the text "null", a key that is not there, an empty string
        // and an invalid QVariant. Each has to read as kNoneText.
        const Rows rows{Row{{"stud_name", "زينب"}, {"phone1", "0770"}, {"code", "null"}},
                        Row{{"stud_name", "علي"}, {"phone1", ""}, {"phone2", QVariant()}, {"code", "C-7"}}};
        const TableData table = classListTable(rows);
        QCOMPARE(table.headers, QStringList({"#", "اسم الطالب", "قم الهاتف الاول", "رقم الهاتف الثاني", "رقم الهوية"}));
        QCOMPARE(table.rows.at(0), QStringList({"1", "زينب", "0770", kNoneText, kNoneText}));
        QCOMPARE(table.rows.at(1), QStringList({"2", "علي", kNoneText, kNoneText, "C-7"}));
    }

    void headerCarriesYearInForce()
    {
        const auto firstPageText = [] {
            const PrintOutcome outcome = printTable(students(3), "مسائي", "[A]", "B2");
            PageImages pages;
            // A failed print or painting gives an empty text, so the checks that look for a year
            // fail instead of reading a page that is not there.
            return outcome.ok() && outcome.build(pages, PaperSize::A4) ? test::pageText(pages, 0) : QString();
        };
        QVERIFY(firstPageText().contains("2024-2025"));

        AppSettings::loadFromRow(settingsRow("2030-2031"));
        const QString text = firstPageText();
        // Comes before the check for the old year, which an empty text would pass.
        QVERIFY(text.contains("2030-2031"));
        QVERIFY(!text.contains("2024-2025"));
    }

    void missingSettingsWriteNothing_data()
    {
        QTest::addColumn<Row>("row");
        QTest::newRow("never saved") << Row();
        Row noTitle = settingsRow("2024");
        noTitle.insert("titleApp", "");
        QTest::newRow("no title") << noTitle;
        Row noLogo = settingsRow("2024");
        noLogo.insert("logoApp", "");
        QTest::newRow("no logo") << noLogo;
    }

    void missingSettingsWriteNothing()
    {
        QFETCH(Row, row);
        // init() has already loaded a full row, so without this the "never saved" case would still
        // find settings.
        AppSettings::reset();
        if (!row.isEmpty())
            AppSettings::loadFromRow(row);
        const PrintOutcome outcome = printTable(students(5), "صباحي", "[A]", "A1");
        QCOMPARE(outcome.error, PrintError::SettingsMissing);
        QCOMPARE(outcome.message(), QStringLiteral("يرجى حفظ معلومات المعهد اولاً"));
        // An outcome with an error carries an empty builder; calling it would throw
        // std::bad_function_call.
        QVERIFY(!outcome.build);
        QVERIFY(!QFile::exists(classListPath()));
    }

    void brokenStoredLogoPrintsTheBuiltInOne_data()
    {
        QTest::addColumn<QByteArray>("logo");
        QTest::addColumn<bool>("builtIn");
        QImage own(96, 96, QImage::Format_RGB32);
        own.fill(Qt::blue);
        QByteArray ownPng;
        QBuffer buffer(&ownPng);
        buffer.open(QIODevice::WriteOnly);
        own.save(&buffer, "PNG");
        QTest::newRow("the built-in logo") << AppSettings::defaultLogo() << true;
        // Not empty, so the logo counts as saved and printing goes ahead, but the bytes do not
        // decode to an image.
        QTest::newRow("stored bytes that are no picture") << QByteArray("PNG cut short") << true;
        QTest::newRow("a logo of its own") << ownPng << false;
    }

    void brokenStoredLogoPrintsTheBuiltInOne()
    {
        QFETCH(QByteArray, logo);
        QFETCH(bool, builtIn);
        Row row = settingsRow("2024-2025");
        row.insert("logoApp", QString::fromLatin1(logo.toBase64()));
        AppSettings::loadFromRow(row);
        const InstituteHeader header = InstituteHeader::fromSettings();
        // QImage compares the contents, so this tells whether the header holds the built-in
        // picture itself or another one.
        QCOMPARE(header.logo == QImage::fromData(AppSettings::defaultLogo()), builtIn);

        const PrintOutcome outcome = printTable(students(3), "صباحي", "[A]", "A1");
        QVERIFY(outcome.ok());
        const QImage page = renderFirstPage(outcome.build);
        // The header block sits under the top margin; the built-in badge is yellow.
        int yellow = 0;
        int blue = 0;
        // At 144 dpi a point is two pixels, so these rows cover the page from 56 to 140 points
        // below its top edge.
        for (int y = 2 * 56; y < 2 * 140; ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // A comparison adds 0 or 1, which makes this a count of matching pixels. The
                // limits leave room for the blended colours at the edges of a scaled picture.
                yellow += c.red() > 200 && c.green() > 150 && c.blue() < 100;
                blue += c.red() < 60 && c.green() < 60 && c.blue() > 200;
            }
        }
        QCOMPARE(yellow > 200, builtIn);
        QCOMPARE(blue > 200, !builtIn);
        // Pages are kept for viewing only if the variable names a folder. The data tag in the name
        // gives each row its own file.
        if (const QString grabDir = qEnvironmentVariable("CALVETRA_GRAB_DIR"); !grabDir.isEmpty())
            page.save(QDir(grabDir).filePath(QStringLiteral("logo_%1.png").arg(QTest::currentDataTag())));
    }

    void letterLayout()
    {
        const PrintOutcome outcome = printTable(students(50), "صباحي", "[A]", "A1");
        QVERIFY(outcome.ok());
        PageImages pages;
        QVERIFY(outcome.build(pages, PaperSize::Letter));
        // Letter is 50 points shorter than A4, yet 50 rows still have to fit on two pages.
        QCOMPARE(pages.pageCount(), 2);
        QCOMPARE(pages.pagePointSize().toSize(), QSize(612, 792));
    }

    void qrCodeReadsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("payment number") << "1042";
        QTest::newRow("arabic text") << "دفعة رقم 7";
    }

    void qrCodeReadsBack()
    {
        QFETCH(QString, text);
        const QrCode code = QrCode::encode(text);
        QVERIFY(!code.isNull());

        // Holds the code by reference, which works because the builder is only run inside this
        // test.
        const DocumentBuilder build = [&code](QPagedPaintDevice &device, PaperSize paper) {
            TableDocument doc(device, PageFormat::withMargins(paper, 30));
            doc.addText("فاتورة", TextStyle{18, true});
            doc.addQrCode(code, 160);
            return doc.finish();
        };
        PageImages pages(144);
        QVERIFY(build(pages, PaperSize::A4));
        QCOMPARE(pages.pageCount(), 1);
        // The decoder gets the whole page, heading included, and has to find the code on it.
        QCOMPARE(decodeBarcode(pages.pages().first()), text);
    }

    void runsKeepTheirStyles()
    {
        // Later documents mix colours and sizes on one line (a red list title beside the counts).
        const QImage page = renderOnePage([](TableDocument &doc) {
            doc.addLine(TextLine{{"قائمة الحضور", TextStyle{16, true, Qt::red}},
                                 {" / ", TextStyle{}},
                                 {"عدد الحضور : 12", TextStyle{12}}});
        });
        // The positions are summed here and divided by the pixel counts at the end, which gives
        // the average x of each colour.
        qreal redX = 0;
        qreal blackX = 0;
        int red = 0;
        int black = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // Blended edge pixels such as (255, 128, 128) fall in neither group, so only solid
                // ink is counted.
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                    redX += x;
                    ++red;
                } else if (c.red() < 80 && c.green() < 80 && c.blue() < 80) {
                    blackX += x;
                    ++black;
                }
            }
        }
        // These two checks also keep the divisions below from dividing by zero.
        QVERIFY(red > 50);
        QVERIFY(black > 50);
        QVERIFY(redX / red > blackX / black); // the first run reads first: on the right
    }

    void negativeNumbersKeepTheirSign()
    {
        // Right to left, "-15" would read "15-" without a left-to-right mark in front.
        const QImage page = renderOnePage([](TableDocument &doc) {
            doc.addText("-15", TextStyle{12});
            // addText and drawText both have to add the mark, so each is drawn once, far enough
            // apart to be looked at separately.
            doc.drawText("-15", TextStyle{12}, QRectF(200, 150, 200, 30));
        });
        QVERIFY(leftGlyphIsDash(page, QRect(0, 0, page.width(), 2 * 130)));
        // The text drawn at 150 to 180 points lies in pixel rows 300 to 360, inside this strip of
        // rows 280 to 379 and clear of the first one.
        QVERIFY(leftGlyphIsDash(page, QRect(0, 2 * 140, page.width(), 2 * 50)));
    }

    void qrCodeRejectsEmptyText() { QVERIFY(QrCode::encode(QString()).isNull()); }

private:
    // Paints one page at 144 dpi on white.
    static QImage renderOnePage(const std::function<void(TableDocument &)> &paint)
    {
        // The builder holds paint by reference; renderFirstPage runs it before returning, so the
        // reference is still good.
        return renderFirstPage([&paint](QPagedPaintDevice &device, PaperSize paper) {
            TableDocument doc(device, PageFormat::withMargins(paper, 40));
            paint(doc);
            return doc.finish();
        });
    }

    // The document's first page at 144 dpi on white.
    static QImage renderFirstPage(const DocumentBuilder &build)
    {
        PageImages pages(144);
        // A builder that fails gives a null image. Its width is 0, so the pixel loops over it find
        // no ink and the checks that expect some fail.
        return build(pages, PaperSize::A4) ? pages.pages().first() : QImage();
    }

    // The left-most glyph in the area (ink up to the first blank column) is a flat dash, not a digit.
    static bool leftGlyphIsDash(const QImage &page, const QRect &area)
    {
        // The two limits start crossed over, so the first ink pixel sets both; after that they
        // only move apart.
        int top = area.bottom();
        int bottom = area.top();
        bool inGlyph = false;
        // right() and bottom() of a QRect are the last column and row inside it, hence <= in both
        // loops.
        for (int x = area.left(); x <= area.right(); ++x) {
            bool ink = false;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                if (qGray(page.pixel(x, y)) < 128) {
                    ink = true;
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
            }
            // Blank columns before the first ink are passed over; the first one after it ends the
            // glyph, so the digits further right do not affect its height.
            if (inGlyph && !ink)
                break;
            inGlyph = inGlyph || ink;
        }
        // A span of 4 means at most 5 pixel rows. Text of 12 points is set at 24 pixels here, so a
        // digit is much taller than that. An area without ink gives false.
        return inGlyph && bottom - top <= 4;
    }

    // Worked out at each call, since the temporary folder changes when initTestCase() sets TMPDIR.
    QString classListPath() const { return QDir(Paths::tempDir()).filePath("student_info.pdf"); }

    QTemporaryDir m_temp;
};

// Painting text and images needs a GUI application object, which this main creates before the
// tests run.
QTEST_MAIN(TestTableDocument)
#include "tst_table_document.moc"

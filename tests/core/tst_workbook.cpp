/*
 * Writes small workbooks through xlsx::writeWorkbook and xlsx::Workbook, reads each file back with
 * test::readXlsx and compares cell types, number formats, sheet names and layout with what is
 * expected. The zone and the temporary folder are set once, before the other tests, because the
 * expected dates and the search for leftover files depend on them. The last test has LibreOffice
 * turn a workbook into CSV and is skipped where that program is not found.
 */
#include "TestSupport.h"
#include "XlsxReader.h"
#include "export/Workbook.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace calvetra;
using test::XlsxCell;
using xlsx::Kind;

// Qt Test runs the private slots in the order they are declared, initTestCase first, and runs
// cellTypes once for each row that cellTypes_data makes.
class TestWorkbook : public QObject
{
    Q_OBJECT

private slots:

    // 21:30 UTC is 00:30 of the next day in Baghdad (UTC+3, no summer time). The temporary files
    // go to a folder of the test's own, to see that none is left behind.
    void initTestCase()
    {
        // Without a fixed zone the expected moments below would change with the computer that runs
        // the test.
        test::useZone("Asia/Baghdad");
        // Qt takes the temporary folder from TMPDIR on Unix and from TMP or TEMP on Windows, so
        // all three are set.
        for (const char *name : {"TMPDIR", "TMP", "TEMP"})
            qputenv(name, m_temp.path().toLocal8Bit());
    }

    // Each row gives a column kind and a raw value, then what must be read back: the cell's type,
    // its content and its number format.
    void cellTypes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("shown"); // the text, or the number, or the local moment
        QTest::addColumn<QString>("format");
        // The enumerators are copied into ints because the value streamed into a row must have the
        // very type its column was declared with.
        const int text = XlsxCell::Text, number = XlsxCell::Number, empty = XlsxCell::Empty;
        // As a number, 07701234567 would come back as 7701234567.
        QTest::newRow("phone keeps its zero") << int(Kind::Text) << QVariant("07701234567") << text << "07701234567"
                                              << "@";
        // The text must stay a string; taken as a formula it would show 3.
        QTest::newRow("formula-looking text") << int(Kind::Text) << QVariant("=1+2") << text << "=1+2"
                                              << "@";
        // The column's kind decides here, not the type of the value: an integer in a text column
        // is written as the string 7701.
        QTest::newRow("number in a text column") << int(Kind::Text) << QVariant(qint64(7701)) << text << "7701"
                                                 << "@";
        QTest::newRow("arabic") << int(Kind::Text) << QVariant("أحمد علي") << text << "أحمد علي"
                                << "@";
        // A missing value leaves an empty cell that does not even carry the text format "@" of its
        // column.
        QTest::newRow("null") << int(Kind::Text) << QVariant() << empty << ""
                              << "";
        QTest::newRow("stored null word") << int(Kind::Text) << QVariant("null") << empty << ""
                                          << "";
        // Two spaces in a money column count as nothing, not as zero.
        QTest::newRow("blank") << int(Kind::Money) << QVariant("  ") << empty << ""
                               << "";
        // A whole amount gets a format without decimals, and 12.5 below gets one with two, so the
        // format follows the value and not just the column.
        QTest::newRow("whole amount") << int(Kind::Money) << QVariant(25000.0) << number << "25000"
                                      << "#,##0";
        QTest::newRow("amount as text") << int(Kind::Money) << QVariant("1500") << number << "1500"
                                        << "#,##0";
        QTest::newRow("fraction of an amount") << int(Kind::Money) << QVariant(12.5) << number << "12.5"
                                               << "#,##0.00";
        // A word that cannot be read as an amount is kept as text, with the text format, instead
        // of being dropped or turned into zero.
        QTest::newRow("not an amount") << int(Kind::Money) << QVariant("مجاناً") << text << "مجاناً"
                                       << "@";
        QTest::newRow("integer") << int(Kind::Integer) << QVariant(qint64(42)) << number << "42"
                                 << "0";
        QTest::newRow("percentage") << int(Kind::Number) << QVariant(87.5) << number << "87.5"
                                    << "General";
        // A stamp that ends at the seconds is read as UTC: 21:30 plus three hours is 00:30 on the
        // 16th.
        QTest::newRow("utc column stamp")
            << int(Kind::DateTime) << QVariant("2026-01-15 21:30:00") << number << "2026-01-16 00:30:00"
            << "yyyy-mm-dd hh:mm:ss";
        // With milliseconds at its end the stamp is taken as local already, so 10:00 stays 10:00
        // and does not become 13:00.
        QTest::newRow("local form text") << int(Kind::DateTime) << QVariant("2026-01-15 10:00:00.000") << number
                                         << "2026-01-15 10:00:00"
                                         << "yyyy-mm-dd hh:mm:ss";
        // A day without a time is not shifted, or midnight would turn into 03:00, and its format
        // leaves the hours out even in a DateTime column.
        QTest::newRow("a day alone") << int(Kind::DateTime) << QVariant("2026-01-15") << number << "2026-01-15 00:00:00"
                                     << "yyyy-mm-dd";
        // The stamp is moved to local time first and loses its time of day after that; cutting
        // first would give the 15th.
        QTest::newRow("date of a stamp") << int(Kind::Date) << QVariant("2026-01-15 21:30:00") << number
                                         << "2026-01-16 00:00:00"
                                         << "yyyy-mm-dd";
        QTest::newRow("no date") << int(Kind::Date) << QVariant("null") << empty << ""
                                 << "";
        QTest::newRow("unreadable date kept") << int(Kind::DateTime) << QVariant("غير محدد") << text << "غير محدد"
                                              << "@";
        // Spreadsheets keep a time as a fraction of a day, here 29109 / 86400 or about 0.337, and
        // day zero of that count is 1899-12-30, hence the date in the expected moment.
        QTest::newRow("time of day") << int(Kind::Time) << QVariant("08:05:09") << number << "1899-12-30 08:05:09"
                                     << "hh:mm:ss";
        QTest::newRow("12-hour time") << int(Kind::Time) << QVariant("1:05 PM") << number << "1899-12-30 13:05:00"
                                      << "hh:mm:ss";
    }

    // Puts the value into a workbook of one column and one row. Row 0 holds the heading, so the
    // value is read from row 1, column 0.
    void cellTypes()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(int, type);
        QFETCH(QString, shown);
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString path = dir.filePath("cells.xlsx");
        QString error;
        QVERIFY2(xlsx::writeWorkbook(path,
                                     {{QStringLiteral("s"),
                                       {{QStringLiteral("العمود"), Kind(kind), QStringLiteral("v")}},
                                       {{{QStringLiteral("v"), value}}}}},
                                     &error),
                 qPrintable(error));
        const QList<test::XlsxSheet> sheets = test::readXlsx(path);
        QCOMPARE(sheets.size(), 1);
        const XlsxCell &cell = sheets.first().cell(1, 0);
        QCOMPARE(int(cell.type), type);
        QCOMPARE(cell.format, format);
        // The expected format tells how to compare a number: with "yy" or "hh" in it the cell is
        // compared as a moment, otherwise as a plain number. An empty cell has only its type and
        // format to check.
        if (type == XlsxCell::Text)
            QCOMPARE(cell.text, shown);
        else if (type == XlsxCell::Number &&
                 (format.contains(QLatin1String("yy")) || format.contains(QLatin1String("hh"))))
            QCOMPARE(cell.moment().toString("yyyy-MM-dd HH:mm:ss"), shown);
        else if (type == XlsxCell::Number)
            QCOMPARE(cell.number, shown.toDouble());
    }

    void sheetLayout()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("layout.xlsx");
        // addRow names no sheet: rows go to the sheet added last, so both rows must come before
        // the next addSheet.
        xlsx::Workbook book;
        const QList<xlsx::Column> columns = {{QStringLiteral("الرقم"), Kind::Integer, QStringLiteral("id")},
                                             {QStringLiteral("الاسم"), Kind::Text, QStringLiteral("name")},
                                             {QStringLiteral("المبلغ"), Kind::Money, QStringLiteral("money")}};
        book.addSheet(QStringLiteral("الطلاب"), columns);
        book.addRow(Row{{"id", 1}, {"name", QStringLiteral("أحمد عبد الرحمن محمد الحسيني")}, {"money", 25000}});
        // A row can also be given by position. This one has two values for three columns, which
        // leaves the money out.
        book.addRow(QVariantList{2, QStringLiteral("علي")});
        // A name spreadsheets refuse, twice, and one too long.
        book.addSheet(QStringLiteral("a/b:c"), columns);
        book.addSheet(QStringLiteral("a/b:c"), columns);
        book.addSheet(QString(40, QLatin1Char('x')), columns);
        // Only the two data rows are counted, not the headings of the four sheets.
        QCOMPARE(book.rowsWritten(), 2);
        QString error;
        QVERIFY2(book.save(path, &error), qPrintable(error));

        const QList<test::XlsxSheet> sheets = test::readXlsx(path);
        QCOMPARE(sheets.size(), 4);
        const test::XlsxSheet &first = sheets.first();
        QCOMPARE(first.name, QStringLiteral("الطلاب"));
        QVERIFY(first.rightToLeft);
        QCOMPARE(first.frozenRows, 1);
        // The filter covers the heading and the data: three columns, and one heading plus two
        // rows.
        QCOMPARE(first.autoFilter, QStringLiteral("A1:C3"));
        QCOMPARE(first.rows.size(), 3);
        QCOMPARE(first.cell(0, 1).text, QStringLiteral("الاسم"));
        QCOMPARE(first.column(QStringLiteral("المبلغ")), 2);
        // The money of the short row is an empty cell, not a zero.
        QCOMPARE(int(first.cell(2, 2).type), int(XlsxCell::Empty));
        // The long name widens its column past the others.
        QVERIFY(first.widths.value(1) > first.widths.value(0) + 10);
        QVERIFY(first.widths.value(0) >= 6);
        // The slash and the colon each become an underscore. The second sheet then has the same
        // name and gets a number, as two sheets of one workbook may not share a name.
        QCOMPARE(sheets.at(1).name, QStringLiteral("a_b_c"));
        QCOMPARE(sheets.at(2).name, QStringLiteral("a_b_c (2)"));
        // Excel allows 31 characters in a sheet name, so the 40 are cut to 31.
        QCOMPARE(sheets.at(3).name, QString(31, QLatin1Char('x')));
        // A sheet without rows still has a filter, over its heading alone.
        QCOMPARE(sheets.at(3).autoFilter, QStringLiteral("A1:C1"));
    }

    // Saves once over an existing file and once into a folder that does not exist.
    void saveReplacesOnlyWhenMade()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.xlsx");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // The three old bytes are no workbook, so reading one sheet back shows that the file was
        // replaced.
        QVERIFY(xlsx::writeWorkbook(path, {{QStringLiteral("s"), {{QStringLiteral("t"), Kind::Text, "t"}}, {}}}));
        QCOMPARE(test::readXlsx(path).size(), 1);

        // A folder that is not there: refused with a reason, nothing left behind.
        QString error;
        const QString missing = dir.filePath("missing/list.xlsx");
        QVERIFY(!xlsx::writeWorkbook(missing, {{QStringLiteral("s"), {}, {}}}, &error));
        QVERIFY(error.contains(QLatin1String("missing")));
        QVERIFY(!QFile::exists(missing));
        // QDir::temp() follows the variables set in initTestCase, so files that other programs
        // leave in the system's folder do not count here.
        QCOMPARE(QDir::temp().entryList({"calvetra-export-*"}).size(), 0);
    }

    // What a person sees opening the workbook in LibreOffice.
    void opensInLibreOffice()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed; the workbook was checked from its XML only");
        QTemporaryDir dir;
        const QString path = dir.filePath("list.xlsx");
        QVERIFY(xlsx::writeWorkbook(path, {{QStringLiteral("الدفعات"),
                                            {{QStringLiteral("الطالب"), Kind::Text, "name"},
                                             {QStringLiteral("الهاتف"), Kind::Text, "phone"},
                                             {QStringLiteral("المبلغ"), Kind::Money, "money"},
                                             {QStringLiteral("العملة"), Kind::Text, "currency"},
                                             {QStringLiteral("التاريخ"), Kind::DateTime, "date"}},
                                            {{{"name", QStringLiteral("زينب حسن")},
                                              {"phone", "07701234567"},
                                              {"money", 25000},
                                              {"currency", QStringLiteral("د.ع")},
                                              {"date", "2026-01-15 21:30:00"}}}}}));
        QProcess convert;
        convert.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path()); // a profile of its own
        convert.setProcessEnvironment(env);
        // The filter options give what the lines below expect: UTF-8 text, commas between the
        // fields and quotes around a field that itself holds a comma.
        convert.start(soffice, {"--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir",
                                dir.path(), path});
        // The wait is long because LibreOffice has to set up a new profile before it converts.
        QVERIFY(convert.waitForFinished(120000));
        QFile csv(dir.filePath("list.csv"));
        // The exit code is not looked at: a failed conversion shows as a missing list.csv, and the
        // program's own error output then explains it.
        QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(convert.readAllStandardError()));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).trimmed(), QStringLiteral("الطالب,الهاتف,المبلغ,العملة,التاريخ"));
        // The phone keeps its zero, the amount is quoted for its comma, and the UTC stamp of the
        // 15th appears as the 16th in local time.
        QCOMPARE(lines.at(1).trimmed(), QStringLiteral("زينب حسن,07701234567,\"25,000\",د.ع,2026-01-16 00:30:00"));
    }

private:
    // Made together with the test object, so its path is there for initTestCase, and deleted with
    // it.
    QTemporaryDir m_temp;
};

// No window or font is needed here, so the test runs without a display.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"

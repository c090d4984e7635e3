/*
 * Pins the exact text that ArabicNumberWords::convert() returns for a number given as text. Qt
 * Test runs convert() once for each row that convert_data() adds, and the comparison is on the
 * whole string, so a changed space fails just as a wrong word does. The rows cover the grammar of
 * each scale, the longest input and the text that is refused.
 */
#include "text/ArabicNumberWords.h"

#include <QtTest>

using namespace calvetra;

class TestArabicWords : public QObject
{
    Q_OBJECT

private slots:

    void convert_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("words");
        // A dropped zero part leaves the space before it, hence the trailing spaces.
        QTest::newRow("0") << "0"
                           << "";
        QTest::newRow("7") << "7"
                           << "سبعة";
        QTest::newRow("13") << "13"
                            << "ثلاثة عشر";
        QTest::newRow("20") << "20"
                            << "عشرون";
        // The unit comes before the ten, joined by the Arabic "and": 21 reads "one and twenty".
        QTest::newRow("21") << "21"
                            << "واحد وعشرون";
        QTest::newRow("100") << "100"
                             << "مائة ";
        QTest::newRow("105") << "105"
                             << "مائة وخمسة";
        QTest::newRow("200") << "200"
                             << "مئتان ";
        QTest::newRow("1005") << "1005"
                              << "ألف وخمسة";
        // The zero hundreds are skipped without an extra space, so 1050 goes from the thousand
        // straight to fifty.
        QTest::newRow("1050") << "1050"
                              << "ألف وخمسون";
        QTest::newRow("1500") << "1500"
                              << "ألف وخمسمائة ";
        QTest::newRow("2000") << "2000"
                              << "ألفان ";
        // 3 to 10 thousand take the plural noun; from 11000 the singular with tanween is used.
        QTest::newRow("3000") << "3000"
                              << "ثلاثة آلاف ";
        QTest::newRow("10000") << "10000"
                               << "عشرة آلاف ";
        QTest::newRow("11000") << "11000"
                               << "أحد عشر ألفًا ";
        QTest::newRow("12000") << "12000"
                               << "اثنى عشر ألفًا ";
        QTest::newRow("25000") << "25000"
                               << "خمسة وعشرون ألفًا ";
        // 100 alone already ends in a space and the scale word brings its own, hence the two
        // spaces here.
        QTest::newRow("100000") << "100000"
                                << "مائة  ألف ";
        QTest::newRow("101000") << "101000"
                                << "مائة وواحد ألفًا ";
        QTest::newRow("1000000") << "1000000"
                                 << "مليون ";
        QTest::newRow("2500000") << "2500000"
                                 << "مليونان وخمسمائة  ألف ";
        QTest::newRow("1000000000") << "1000000000"
                                    << "مليار ";
        QTest::newRow("1000000000000") << "1000000000000"
                                       << "تريليون ";
        // Read in groups of three from the right: 12, 345, 678, 901, 234.
        QTest::newRow("14 digits") << "12345678901234"
                                   << "اثنى عشر تريليونًا وثلاثمائة وخمسة وأربعون مليارًا وستمائة وثمانية وسبعون "
                                      "مليونًا وتسعمائة وواحد ألفًا ومئتان وأربعة وثلاثون";
        // One digit past the longest accepted length gives an empty string.
        QTest::newRow("15 digits") << "100000000000000"
                                   << "";
        QTest::newRow("leading zeros") << "0500"
                                       << "خمسمائة ";
        QTest::newRow("negative") << "-1500"
                                  << "سالب ألف وخمسمائة ";
        QTest::newRow("negative one digit") << "-5"
                                            << "سالب خمسة";
        // The minus sign does not count towards the 14 digits.
        QTest::newRow("negative 14 digits") << "-10000000000000"
                                            << "سالب عشرة تريليونات ";
        QTest::newRow("negative zero") << "-0"
                                       << "";
        QTest::newRow("minus alone") << "-"
                                     << "";
        // Refused text gives the same empty string as zero, so the result alone cannot tell them
        // apart.
        QTest::newRow("abc") << "abc"
                             << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("decimal") << "12.5"
                                 << "";
        QTest::newRow("plus sign") << "+5"
                                   << "";
    }

    void convert()
    {
        QFETCH(QString, number);
        QFETCH(QString, words);
        QCOMPARE(ArabicNumberWords::convert(number), words);
    }
};

QTEST_GUILESS_MAIN(TestArabicWords)
#include "tst_arabic_words.moc"

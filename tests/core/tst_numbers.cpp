#include "text/Numbers.h"

#include <QtTest>

using namespace calvetra;

class TestNumbers : public QObject
{
    Q_OBJECT

private slots:
    void parseNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "25000" << true << 25000.0;
        QTest::newRow("decimal") << " 12.5 " << true << 12.5;
        QTest::newRow("arabic digits") << "٢٥٠٠٠" << true << 25000.0;
        QTest::newRow("arabic separator") << "١٢٫٥" << true << 12.5;
        QTest::newRow("negative") << "-3" << true << -3.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("infinite") << "inf" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
        QTest::newRow("huge") << "1e400" << false << 0.0;
    }

    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const std::optional<double> parsed = calvetra::parseNumber(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, value);
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"

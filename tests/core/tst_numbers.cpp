/*
 * Checks both directions between numbers and the text in an input field: parseNumber() reads what
 * was typed, and editableNumber() writes a stored value back. The second test feeds its text to
 * parseNumber() again, so the two functions have to agree on the same amount.
 */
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
        // Arabic-Indic digits and the Arabic decimal separator ٫ must read like their ASCII forms.
        QTest::newRow("arabic digits") << "٢٥٠٠٠" << true << 25000.0;
        QTest::newRow("arabic separator") << "١٢٫٥" << true << 12.5;
        QTest::newRow("negative") << "-3" << true << -3.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        // Qt's own text to double conversion accepts "inf" and "nan", so these need a refusal of
        // their own. 1e400 lies beyond the range of a double, which ends near 1.8e308.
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
        // Rows marked invalid carry 0.0 only to fill the column; an empty optional must not be
        // dereferenced.
        if (valid)
            QCOMPARE(*parsed, value);
    }

    // A stored amount goes back into a field as the user would type it.
    void editableNumber_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("hundred thousand") << QVariant(100000.0) << "100000";
        QTest::newRow("a million") << QVariant(1000000.0) << "1000000";
        QTest::newRow("1e6 typed as digits") << QVariant(1e6) << "1000000";
        QTest::newRow("half") << QVariant(2500.5) << "2500.5";
        QTest::newRow("quarter") << QVariant(0.25) << "0.25";
        // The shortest digits that read back as the same double are wanted, not its full binary
        // expansion.
        QTest::newRow("tenth, not 0.1000000000000000055") << QVariant(2500.1) << "2500.1";
        QTest::newRow("integer") << QVariant(qint64(30)) << "30";
        QTest::newRow("negative") << QVariant(-1e6) << "-1000000";
        // A number stored as text is rewritten without its exponent, while text that is no number,
        // such as "abc" below, comes back unchanged.
        QTest::newRow("exponent text") << QVariant(QStringLiteral("1e+05")) << "100000";
        QTest::newRow("absent") << QVariant() << "";
        QTest::newRow("null from the database") << QVariant(QMetaType::fromType<double>()) << "";
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << "abc";
    }

    void editableNumber()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        QCOMPARE(calvetra::editableNumber(stored), text);
        const std::optional<double> back = calvetra::parseNumber(text);
        // Skips the empty texts and "abc", which parse to nothing and have no amount to compare.
        if (back && !stored.isNull())
            QCOMPARE(*back, stored.toDouble()); // reads back as the same amount
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"

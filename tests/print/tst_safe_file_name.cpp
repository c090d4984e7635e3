/*
 * Checks how safeFileName turns any text into a name that can be stored as a single file.
 * names_data feeds names() pairs of input and exact output, and each result is then joined to a
 * folder to see that it stays there. longNames_data feeds longNames() names of more than 200 UTF-8
 * bytes, where the size, the start and the end are compared and the result is used to open a real
 * file.
 */
#include "text/SafeFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace calvetra;

class TestSafeFileName : public QObject
{
    Q_OBJECT

private slots:

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("arabic name kept") << "pay_علي حسن.pdf"
                                          << "pay_علي حسن.pdf";
        // A pair of dots becomes one underscore and so does each separator: "/", ".." and "/" give
        // the three underscores of "a___b".
        QTest::newRow("climbing") << "a/../b"
                                  << "a___b";
        QTest::newRow("windows climbing") << "..\\..\\Windows"
                                          << "____Windows";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "_etc_passwd";
        QTest::newRow("dot dot alone") << ".."
                                       << "_";
        QTest::newRow("dot alone") << "."
                                   << "_";
        QTest::newRow("empty") << ""
                               << "_";
        QTest::newRow("refused characters") << "a<b>c:d\"e|f?g*h"
                                            << "a_b_c_d_e_f_g_h";
        QTest::newRow("control characters") << QString("x\ny\tz") + QChar(0x7F) << "x_y_z_";
        // U+202E makes the text after it display right to left, so "fdp.exe" would be shown as
        // "exe.pdf".
        QTest::newRow("bidi override") << QString("pay_") + QChar(0x202E) + "fdp.exe"
                                       << "pay__fdp.exe";
        QTest::newRow("trailing dot and space") << "name. "
                                                << "name__";
        QTest::newRow("class title") << "B1/A_الأحد_الحضور.pdf"
                                     << "B1_A_الأحد_الحضور.pdf";
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        const QString result = safeFileName(name);
        QCOMPARE(result, safe);

        // Joined to a folder, the name stays a file right inside it.
        const QDir folder(QDir::tempPath());
        // QDir::filePath returns an absolute name unchanged, so a leading slash left in the result
        // would show up here as another folder.
        const QFileInfo joined(folder.filePath(result));
        QCOMPARE(joined.absolutePath(), folder.absolutePath());
        QCOMPARE(joined.fileName(), result);
    }

    // A name too long for a file system is cut at a whole character and keeps its extension.
    void longNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        const QString arabic = QString(130, QChar(0x0639)); // 130 letters, 260 bytes
        QTest::newRow("receipt of a long name") << "pay_" + arabic + ".pdf" << "pay_ععع"
                                                << "ع.pdf";
        // "a" takes 1 byte and ".pdf" 4, which leaves 195 of the 200; 48 emoji of 4 bytes fit, so
        // the result has 197 bytes.
        QTest::newRow("emoji at the cut") << QString("a") + QString::fromUtf8("😀").repeated(60) + ".pdf" << "a😀"
                                          << "😀.pdf";
        QTest::newRow("no extension") << QString(300, QLatin1Char('x')) << "xxx"
                                      << "xxx";
        // The 200th byte is the space, so a plain cut would leave the name ending in one; the
        // expected end has none.
        QTest::newRow("cut before a space") << QString(199, QLatin1Char('x')) + " y" + QString(50, QLatin1Char('z'))
                                            << "xxx"
                                            << "xxx";
    }

    void longNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const QString result = safeFileName(name);
        QVERIFY(result.toUtf8().size() <= 200);
        // The lower bound catches a cut that drops more of the name than it has to.
        QVERIFY(result.toUtf8().size() > 190);
        QVERIFY(result.startsWith(start));
        QVERIFY2(result.endsWith(end), qPrintable(result.right(8)));
        QVERIFY(!result.back().isHighSurrogate());
        QCOMPARE(QString::fromUtf8(result.toUtf8()), result); // whole characters only
        QFile file(QDir(m_temp.path()).filePath(result));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private:
    QTemporaryDir m_temp;
};

QTEST_GUILESS_MAIN(TestSafeFileName)
#include "tst_safe_file_name.moc"

/*
 * Checks that the images, sounds, animation and fonts listed here are compiled into the Qt
 * resources and open under these exact paths, one test row per path.
 */
#include <QFile>
#include <QtTest>

class TestAssets : public QObject
{
    Q_OBJECT

private slots:
    void compiledInUnderTheirPaths_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *path : {":/assets/images/icon.png", ":/assets/images/avatarm4-min.jpg",
                                 ":/assets/images/avatarm7-min.jpg", ":/sounds/Warrning.wav",
                                 ":/assets/images/Animation/card_Reader.json", ":/assets/fonts/Hacen Tunisia.ttf",
                                 ":/assets/fonts/Hacen Tunisia Bold.ttf", ":/assets/fonts/Cairo-Regular.ttf",
                                 ":/assets/fonts/Tajawal-Bold.ttf"})
            QTest::newRow(path) << QString::fromUtf8(path);
    }

    void compiledInUnderTheirPaths()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        // The size check also catches an entry that opens but holds 100 bytes or less.
        QVERIFY(file.size() > 100);
    }
};

QTEST_GUILESS_MAIN(TestAssets)
#include "tst_assets.moc"

#include "common/ScannerDecoder.h"
#include "print/QrCode.h"

#include <QPainter>
#include <QtTest>
#include <algorithm>

using namespace calvetra;

namespace {

// A camera-sized grey picture with nothing on it.
QImage desk()
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(90, 90, 90));
    return image;
}

// An EAN-13 barcode of thirteen digits (the last one the check digit), three pixels a bar.
QImage ean13(const QString &digits)
{
    const char *const odd[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
    const char *const firstDigitParity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                            "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    const auto digit = [&digits](int i) { return digits.at(i).digitValue(); };
    const auto inverted = [](QString bits) {
        for (QChar &bit : bits)
            bit = bit == u'0' ? u'1' : u'0';
        return bits;
    };
    QString bars = QStringLiteral("101");
    for (int i = 1; i <= 6; ++i) {
        QString pattern = QLatin1String(odd[digit(i)]);
        // Even parity is the right-hand pattern read backwards.
        if (firstDigitParity[digit(0)][i - 1] == 'G') {
            pattern = inverted(pattern);
            std::reverse(pattern.begin(), pattern.end());
        }
        bars += pattern;
    }
    bars += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        bars += inverted(QLatin1String(odd[digit(i)]));
    bars += QStringLiteral("101");

    constexpr int module = 3;
    constexpr int quiet = 12;
    QImage image((int(bars.size()) + 2 * quiet) * module, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < bars.size(); ++i)
        if (bars.at(i) == u'1')
            painter.fillRect((quiet + i) * module, 10, module, 100, Qt::black);
    return image;
}

// Only the dark modules, on a transparent picture, as a PDF page renders.
QImage onTransparent(const QString &text)
{
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QrCode::encode(text).paint(painter, QRectF(50, 50, 200, 200));
    return image;
}

// The code drawn into a picture whose width is no multiple of four, so its rows are padded.
QImage oddWidth(const QString &text)
{
    QImage image(333, 251, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).drawImage(QPoint(41, 17), QrCode::encode(text).toImage(4));
    return image;
}

} // namespace

class TestScannerDecoder : public QObject
{
    Q_OBJECT

private slots:

    void decodesCodes_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QString>("text");
        QTest::newRow("modules one pixel wide") << QrCode::encode("1042").toImage(1) << "1042";
        QTest::newRow("arabic text") << QrCode::encode("دفعة رقم 7").toImage(3) << "دفعة رقم 7";
        QTest::newRow("transparent page") << onTransparent("9876543") << "9876543";
        QTest::newRow("padded rows") << oddWidth("pay 9") << "pay 9";
        QTest::newRow("EAN-13 barcode") << ean13("4006381333931") << "4006381333931";
        QTest::newRow("no code") << desk() << QString();
        QTest::newRow("no picture") << QImage() << QString();
    }

    void decodesCodes()
    {
        QFETCH(QImage, image);
        QFETCH(QString, text);
        QCOMPARE(decodeBarcode(image), text);
    }
};

QTEST_MAIN(TestScannerDecoder)
#include "tst_scanner_decoder.moc"

#include "common/ScannerDecoder.h"

#include <QByteArray>
#include <QPainter>
#include <cstring>
#include <memory>
#include <zbar.h>

namespace calvetra {

namespace {

// Below this many pixels on its short side a picture is read again at twice the size: zbar's QR
// finder misses modules only a pixel or two wide.
constexpr int kSmallSide = 600;

struct ScannerFree
{
    void operator()(zbar::zbar_image_scanner_t *scanner) const { zbar::zbar_image_scanner_destroy(scanner); }
};

struct ImageFree
{
    void operator()(zbar::zbar_image_t *image) const { zbar::zbar_image_destroy(image); }
};

QImage grayOnWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_Grayscale8);
    // Transparent pixels read as black once the alpha is dropped; lay the picture on white first.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    return opaque.convertToFormat(QImage::Format_Grayscale8);
}

// The first symbol zbar finds in a Grayscale8 picture, as UTF-8 bytes; empty when there is none.
QByteArray scan(const QImage &gray)
{
    const std::unique_ptr<zbar::zbar_image_scanner_t, ScannerFree> scanner(zbar::zbar_image_scanner_create());
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    for (const zbar::zbar_symbol_type_t type :
         {zbar::ZBAR_QRCODE, zbar::ZBAR_EAN13, zbar::ZBAR_EAN8, zbar::ZBAR_UPCA, zbar::ZBAR_UPCE, zbar::ZBAR_CODE128,
          zbar::ZBAR_CODE39, zbar::ZBAR_CODE93, zbar::ZBAR_I25, zbar::ZBAR_CODABAR, zbar::ZBAR_DATABAR})
        zbar::zbar_image_scanner_set_config(scanner.get(), type, zbar::ZBAR_CFG_ENABLE, 1);

    // zbar takes rows without padding; a QImage pads each to four bytes.
    const int width = gray.width();
    const int height = gray.height();
    QByteArray tight;
    if (gray.bytesPerLine() == width) {
        tight = QByteArray::fromRawData(reinterpret_cast<const char *>(gray.constBits()), gray.sizeInBytes());
    } else {
        tight.resize(qsizetype(width) * height);
        for (int y = 0; y < height; ++y)
            std::memcpy(tight.data() + qsizetype(y) * width, gray.constScanLine(y), size_t(width));
    }

    const std::unique_ptr<zbar::zbar_image_t, ImageFree> picture(zbar::zbar_image_create());
    zbar::zbar_image_set_format(picture.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(picture.get(), unsigned(width), unsigned(height));
    // No cleanup handler: `tight` (or `gray`) holds the bytes and outlives the picture.
    zbar::zbar_image_set_data(picture.get(), tight.constData(), size_t(tight.size()), nullptr);
    if (zbar::zbar_scan_image(scanner.get(), picture.get()) <= 0)
        return {};
    const zbar::zbar_symbol_t *symbol = zbar::zbar_image_first_symbol(picture.get());
    if (!symbol)
        return {};
    return QByteArray(zbar::zbar_symbol_get_data(symbol), qsizetype(zbar::zbar_symbol_get_data_length(symbol)));
}

} // namespace

QString decodeBarcode(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage gray = grayOnWhite(image);
    QByteArray text = scan(gray);
    if (text.isEmpty() && qMin(gray.width(), gray.height()) < kSmallSide)
        text = scan(gray.scaled(gray.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return QString::fromUtf8(text);
}

} // namespace calvetra

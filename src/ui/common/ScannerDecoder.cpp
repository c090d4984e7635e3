#include "common/ScannerDecoder.h"

#include <QPainter>
#include <ZXing/ReadBarcode.h>

namespace calvetra {

QString decodeBarcode(const QImage &image)
{
    if (image.isNull())
        return {};
    QImage gray;
    if (image.hasAlphaChannel()) {
        // Transparent pixels read as black once the alpha is dropped; lay the picture on white first.
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
        painter.end();
        gray = opaque.convertToFormat(QImage::Format_Grayscale8);
    } else {
        gray = image.convertToFormat(QImage::Format_Grayscale8);
    }

    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return {};
    return QString::fromStdString(result.text());
}

} // namespace calvetra

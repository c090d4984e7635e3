#pragma once

#include <QImage>
#include <QString>

namespace calvetra {

// Reads the first QR code or barcode (any format ZXing knows) in a picture; an empty text when
// there is none. A transparent picture (a rendered PDF page) is read as if laid on white.
QString decodeBarcode(const QImage &image);

} // namespace calvetra

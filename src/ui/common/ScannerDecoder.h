#pragma once

#include <QImage>
#include <QString>

namespace calvetra {

// Reads the first QR code or barcode (EAN, UPC, Code 128, 39 or 93, interleaved 2 of 5, Codabar,
// DataBar) in a picture; an empty text when there is none. A transparent picture (a rendered PDF
// page) is read as if laid on white.
QString decodeBarcode(const QImage &image);

} // namespace calvetra

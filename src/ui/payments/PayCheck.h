#pragma once

#include <QWidget>

namespace calvetra {

// "تحقق من صحة فاتورة": reads a receipt's QR code with the camera and opens that payment's details.
class PayCheck : public QWidget
{
    Q_OBJECT

public:
    explicit PayCheck(QWidget *parent = nullptr);

    // Opens the camera scanner page; its code comes back to checkCode.
    void openScanner();

    // The text a receipt's QR code held: a payment number opens its details, a number of no
    // payment says so, anything else is ignored.
    void checkCode(const QString &code);
};

} // namespace calvetra

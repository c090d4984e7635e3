/*
 * Turns a scanned code into an open payment screen. openScanner shows the camera page and
 * remembers the scanned text; only when that page closes does checkCode parse the text, look the
 * payment up and open its details.
 */
#include "payments/PayCheck.h"

#include "common/AppBar.h"
#include "common/CameraScannerPage.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "db/DatabaseManager.h"
#include "payments/PayDetails.h"
#include "payments/PayPainting.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace calvetra {

PayCheck::PayCheck(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PayCheck"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(QStringLiteral("تحقق من صحة فاتورة"), this));
    layout->addStretch(1);
    auto *scan = new QPushButton(paypaint::icon(QStringLiteral("qr"), Qt::white),
                                 QStringLiteral("تفعيل الكاميرا لقراءة الباركود"), this);
    scan->setObjectName(QStringLiteral("scanButton"));
    scan->setProperty("raised", true);
    scan->setIconSize(QSize(36, 36));
    scan->setMinimumSize(360, 72);
    QFont font = scan->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    font.setBold(true);
    scan->setFont(font);
    scan->setCursor(Qt::PointingHandCursor);
    connect(scan, &QPushButton::clicked, this, &PayCheck::openScanner);
    layout->addWidget(scan, 0, Qt::AlignCenter);
    layout->addStretch(1);
}

void PayCheck::openScanner()
{
    auto *page = new CameraScannerPage;
    // Shared by the two handlers below, which outlive this call; a later scan overwrites an
    // earlier one.
    auto scanned = std::make_shared<QString>();
    connect(page, &CameraScannerPage::codeScanned, this, [scanned](const QString &code) { *scanned = code; });
    // The scanner's route goes first, so the details open on top of this screen, not of the scanner.
    QPointer<PayCheck> self(this);
    // The page is the context here, so it still gets closed if this screen has gone; self is then
    // null and the code is dropped. Closing without a scan leaves the text empty and opens
    // nothing.
    connect(page, &CameraScannerPage::closed, page, [self, page, scanned] {
        closeScreen(page);
        if (self && !scanned->isEmpty())
            self->checkCode(*scanned);
    });
    SlideRightRoute(page);
}

void PayCheck::checkCode(const QString &code)
{
    bool ok = false;
    // The whole trimmed text must be a number: " 42 " gives 42, while "42a" stops before the
    // database is asked.
    const qint64 payId = code.trimmed().toLongLong(&ok);
    if (!ok)
        return;
    const std::optional<Row> payment = DatabaseManager::instance().getPaymentDetails(payId);
    if (!payment) {
        showMessage(QStringLiteral("لم يتم تعرف على الهوية"), this);
        return;
    }
    SlideRightRoute(new PayDetails(*payment));
}

} // namespace calvetra

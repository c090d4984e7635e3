/*
 * Shows one payment as a column of text lines and lets the user delete it or print its receipt.
 * The screen works from m_payment, the copy made at construction, and does not read the row again.
 * Deleting goes from askDelete, which opens a confirmation sheet, to deletePay, which removes the
 * record and closes the screen on success. Printing hands a copy of the row to the preview.
 */
#include "payments/PayDetails.h"

#include "common/AppBar.h"
#include "common/BottomSheet.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "common/ShowPDF.h"
#include "db/DatabaseManager.h"
#include "payments/PayPainting.h"
#include "print/Receipt.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace calvetra {

namespace {
// A missing key or a null value gives empty text, so the line then shows its caption alone.
QString field(const Row &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}
} // namespace

QString PayDetails::shownDate(const QVariant &stored)
{
    // The calvetra:: prefix is needed: without it the name would find this member again and the
    // call would never end.
    return isolateLtr(calvetra::shownDate(stored));
}

QString PayDetails::shownTime(const QVariant &stored)
{
    return isolateLtr(calvetra::shownTime(stored));
}

PayDetails::PayDetails(const Row &payment, QWidget *parent)
    : QWidget(parent)
    , m_payment(payment)
{
    setObjectName(QStringLiteral("PayDetails"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("تفاصيل الدفع"), this);
    auto *remove = new QPushButton(paypaint::icon(QStringLiteral("delete"), QColor(0xC2, 0x18, 0x5B)),
                                   QStringLiteral("حذف عملية الدفع"), bar);
    remove->setObjectName(QStringLiteral("deleteButton"));
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(QStringLiteral("QPushButton { background: #FCE4EC; color: #C2185B; border: none;"
                                         " border-radius: 16px; padding: 6px 14px; }"));
    connect(remove, &QPushButton::clicked, this, &PayDetails::askDelete);
    bar->actionsLayout()->addWidget(remove);
    layout->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    // Lets the body follow the width of the window, so the wrapped lines reflow.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *lines = new QVBoxLayout(body);
    lines->setContentsMargins(24, 24, 24, 24);
    lines->setSpacing(10);
    // Each line gets an object name, so it can be found from outside, and selectable text, so the
    // user can copy a payment number or a name.
    auto addLine = [&](const char *name, const QString &text, bool bold = false) {
        auto *label = plainLabel(text, body);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 1.15);
        font.setBold(bold);
        label->setFont(font);
        lines->addWidget(label);
    };
    const QVariant date = payment.value(QStringLiteral("date"));
    addLine("payIdLine", QStringLiteral("رقم الدفع: ") + field(payment, "pay_id"), true);
    addLine("studentLine", QStringLiteral("الطالب: ") + field(payment, "student"));
    addLine("teacherLine", QStringLiteral("المدرس: ") + field(payment, "teacher"));
    // The cost and the amount paid each carry their own currency: cycles_currency here, currency
    // on the next line.
    addLine("costLine", QStringLiteral("التكلفة: ") +
                            moneyText(payment.value(QStringLiteral("cost")), field(payment, "cycles_currency")));
    addLine("moneyLine",
            QStringLiteral("المبلغ: ") + moneyText(payment.value(QStringLiteral("money")), field(payment, "currency")));
    addLine("wordsLine", QStringLiteral("المبلغ كتابتاً: ") + amountInWords(payment.value(QStringLiteral("money"))));
    addLine("methodLine", QStringLiteral("طريقة الدفع: ") + field(payment, "payment_method"));
    addLine("dateLine", QStringLiteral("التاريخ: ") + shownDate(date));
    addLine("timeLine", QStringLiteral("الوقت: ") + shownTime(date));
    auto *rule = new QFrame(body);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    lines->addWidget(rule);
    auto *print =
        new QPushButton(paypaint::icon(QStringLiteral("print"), Qt::white), QStringLiteral("طباعة فاتورة"), body);
    print->setObjectName(QStringLiteral("printButton"));
    print->setProperty("raised", true);
    print->setMinimumHeight(40);
    print->setCursor(Qt::PointingHandCursor);
    connect(print, &QPushButton::clicked, this, &PayDetails::printReceipt);
    lines->addWidget(print, 0, Qt::AlignHCenter);
    lines->addStretch(1);
    // The body already has its layout at this point; QScrollArea needs that before setWidget, or
    // the body would not show.
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
}

void PayDetails::askDelete()
{
    auto *sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("deleteSheet"));
    sheet->addLine(QStringLiteral("هل انت متاكد من عملية الحذف"));
    sheet->addDivider();
    sheet->addLine(QStringLiteral("العنوان : ") + field(m_payment, "student") + QStringLiteral(" - ") +
                   field(m_payment, "teacher"));
    sheet->addDivider();
    QPushButton *button = sheet->addButton(QStringLiteral("حذف الان"),
                                           paypaint::icon(QStringLiteral("delete"), QColor(0xE5, 0x39, 0x35)));
    button->setObjectName(QStringLiteral("deleteNowButton"));
    // The button is passed along so that deletePay can disable it during the delete and enable it
    // again after a failure.
    connect(button, &QPushButton::clicked, this, [this, button] { deletePay(button); });
    sheet->open();
}

void PayDetails::deletePay(QPushButton *button)
{
    // Drops a second request that arrives while the first is still running.
    if (m_deleting)
        return;
    m_deleting = true;
    button->setEnabled(false);
    // The flag is cleared as soon as the call returns, so the user can try again after a failure.
    const bool deleted =
        DatabaseManager::instance().deletePayById(m_payment.value(QStringLiteral("pay_id")).toLongLong());
    m_deleting = false;
    if (!deleted) {
        // Nothing was removed: the sheet and the details stay so the user sees what is still there.
        button->setEnabled(true);
        showMessage(QStringLiteral("لم يتم حذف بنجاح"), this);
        return;
    }
    showMessage(QStringLiteral("تم الحذف بنجاح"), this);
    // The sheet may already be gone, so a null result is allowed for.
    if (BottomSheet *sheet = BottomSheet::openOn(this))
        sheet->dismiss();
    // Comes last because it ends this screen. When Pay opened it, the closing route also makes Pay
    // reload its list.
    closeScreen(this);
}

void PayDetails::printReceipt()
{
    // The function owns a copy of the payment and does not refer to this screen. The prefix picks
    // the free printReceipt over the member of the same name.
    openPrintPreview(this, [payment = m_payment] { return calvetra::printReceipt(payment); });
}

} // namespace calvetra

/*
 * Paints one student's payment state as stacked boxes. paintCard works downwards, deriving each
 * row of boxes from the one above, and gives the last box the height that is left. statusColor and
 * lastPaymentText turn raw row values into a colour and a text, and have an answer for an unknown
 * status and a missing date.
 */
#include "payments/PaymentStatusCard.h"

#include "db/Rows.h"
#include "payments/PayPainting.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QPainter>

namespace calvetra {

namespace {
constexpr int kPad = 12;

QString value(const Row &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}
} // namespace

// The comparison is exact, so an empty or differently spelled status ends in red.
QColor PaymentStatusCard::statusColor(const QString &status)
{
    if (status == QStringLiteral("دافع"))
        return QColor(0x43, 0xA0, 0x47);
    if (status == QStringLiteral("معفي"))
        return QColor(0xFB, 0x8C, 0x00);
    return QColor(0xE5, 0x39, 0x35);
}

QString PaymentStatusCard::lastPaymentText(const QVariant &date)
{
    // Tested first because the code below would otherwise format a date that is not there.
    if (isNullText(date))
        return QStringLiteral("لا يوجد");
    return isolateLtr(shownDate(date)) + QStringLiteral(" - ") + convertToAgoFromDatabase(date.toString());
}

// In a rectangle 250 high, paintCard leaves the last box 130 - 3 * line pixels: with a line of 20
// that is 70, enough for its caption and text at 2 * 20 + 12 = 52. A line above 23 would make the
// two overlap, so a larger font needs a larger height.
int PaymentStatusCard::cardHeight(const Row &) const
{
    return 250;
}

void PaymentStatusCard::paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const
{
    using namespace paypaint;
    paintCardBackground(painter, rect, Qt::white, hovered);
    const QRect inner = rect.adjusted(kPad, kPad, -kPad, -kPad);
    const int line = painter->fontMetrics().height();
    const QColor grey(0x61, 0x61, 0x61);

    // Right to left: the position, the name, the state chip.
    const QRect number(inner.right() - 40, inner.top(), 40, 40);
    box(painter, number, QColor(0xE3, 0xF2, 0xFD));
    text(painter, number, value(row, "index"), Qt::AlignCenter, QColor(0x15, 0x65, 0xC0), 1.1, true);
    const QString status = value(row, "payment_status");
    const int chipWidth = painter->fontMetrics().horizontalAdvance(status) + 24;
    const QRect chip(inner.left(), inner.top() + 8, chipWidth, line + 4);
    box(painter, chip, statusColor(status), chip.height() / 2.0);
    text(painter, chip, status, Qt::AlignCenter, Qt::white, 0.9, true);
    // The name gets what the chip and the position leave, with gaps of 10 and 12 pixels. With the
    // chip's right edge at 70 and the position starting at 300, it starts at 80 and is 208 wide,
    // ending at 288.
    text(painter, QRect(chip.right() + 10, inner.top(), number.left() - chip.right() - 22, 40),
         value(row, "student_name"), Qt::AlignRight | Qt::AlignVCenter, Qt::black, 1.1, true);

    // Paid on the right, remaining on the left.
    int y = number.bottom() + 10;
    const QString currency = value(row, "currency");
    // Two equal halves with a gap: 400 pixels inside give 195 for each, the right one starting at
    // 204, so 9 pixels stay free between them.
    const int half = (inner.width() - 10) / 2;
    const QRect paid(inner.right() - half, y, half, 2 * line + 18);
    const QRect remaining(inner.left(), y, half, 2 * line + 18);
    box(painter, paid, QColor(0xE8, 0xF5, 0xE9));
    box(painter, remaining, QColor(0xFF, 0xEB, 0xEE));
    drawIcon(painter, QRect(paid.right() - 26, paid.top() + 8, 18, 18), QStringLiteral("money"),
             QColor(0x2E, 0x7D, 0x32));
    drawIcon(painter, QRect(remaining.right() - 26, remaining.top() + 8, 18, 18), QStringLiteral("pending"),
             QColor(0xC6, 0x28, 0x28));
    text(painter, paid.adjusted(8, 6, -32, 0), QStringLiteral("المبلغ المدفوع"), Qt::AlignRight | Qt::AlignTop, grey);
    text(painter, paid.adjusted(8, 0, -10, -6), moneyText(row.value(QStringLiteral("amount_paid")), currency),
         Qt::AlignRight | Qt::AlignBottom, QColor(0x2E, 0x7D, 0x32), 1.0, true);
    text(painter, remaining.adjusted(8, 6, -32, 0), QStringLiteral("المبلغ المتبقي"), Qt::AlignRight | Qt::AlignTop,
         grey);
    text(painter, remaining.adjusted(8, 0, -10, -6), moneyText(row.value(QStringLiteral("amount_remaining")), currency),
         Qt::AlignRight | Qt::AlignBottom, QColor(0xC6, 0x28, 0x28), 1.0, true);

    y = paid.bottom() + 8;
    const QRect count(inner.left(), y, inner.width(), line + 14);
    box(painter, count, QColor(0xE3, 0xF2, 0xFD));
    drawIcon(painter, QRect(count.right() - 26, count.center().y() - 9, 18, 18), QStringLiteral("receipt"),
             QColor(0x15, 0x65, 0xC0));
    text(painter, count.adjusted(8, 0, -32, 0), QStringLiteral("عدد الدفعات: ") + value(row, "payments_count"),
         Qt::AlignRight | Qt::AlignVCenter, QColor(0x15, 0x65, 0xC0));

    y = count.bottom() + 8;
    // This box takes the rest of the card, so taller rows above make it shorter rather than
    // pushing it over the edge.
    const QRect last(inner.left(), y, inner.width(), inner.bottom() - y);
    box(painter, last, QColor(0xF5, 0xF5, 0xF5));
    drawIcon(painter, QRect(last.right() - 26, last.top() + 8, 18, 18), QStringLiteral("clock"), grey);
    text(painter, last.adjusted(8, 6, -32, 0), QStringLiteral("تاريخ آخر دفع"), Qt::AlignRight | Qt::AlignTop, grey);
    text(painter, last.adjusted(8, 0, -10, -6), lastPaymentText(row.value(QStringLiteral("last_payment_date"))),
         Qt::AlignRight | Qt::AlignBottom, Qt::black);
}

} // namespace calvetra

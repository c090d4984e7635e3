/*
 * Paints one payment as a card from top to bottom, placing each band below the one before.
 * paintCard reads the row by key and keeps no state of its own; the other methods supply the
 * height, the method's colour and the date text. Band heights follow the painter's font height
 * while cardHeight is fixed, so the two must be kept in step.
 */
#include "payments/PaymentCard.h"

#include "payments/PayPainting.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QPainter>

namespace calvetra {

namespace {
constexpr int kPad = 14;

QString value(const Row &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}
} // namespace

QColor PaymentCard::methodColor(const QString &method)
{
    return method == QStringLiteral("فيزا") ? QColor(0x19, 0x76, 0xD2) : QColor(0xD3, 0x2F, 0x2F);
}

// The result is isolated as left-to-right text, so the digits and separators keep their order when
// Arabic surrounds them.
QString PaymentCard::whenText(const Row &row)
{
    return isolateLtr(shownDateTime(row.value(QStringLiteral("date"))));
}

// The same for any row. paintCard uses 7 * line + 58 pixels below the inner top; with a line of 20
// that is 198, and a rectangle 256 high leaves 256 - 20 = 236 inside the padding. A new band must
// fit into that remainder.
int PaymentCard::cardHeight(const Row &) const
{
    return 256;
}

void PaymentCard::paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const
{
    using namespace paypaint;
    paintCardBackground(painter, rect, Qt::white, hovered);
    const QRect inner = rect.adjusted(kPad, kPad - 4, -kPad, -kPad + 4);
    const int line = painter->fontMetrics().height();
    const QColor grey(0x75, 0x75, 0x75);

    // Teacher on the left, student on the right, a thin rule between them.
    const int half = inner.width() / 2;
    // Each half gives up 8 pixels beside the rule: with 400 pixels inside, the teacher covers 0 to
    // 191, the student 208 to 399, and the rule stands at 200.
    const QRect teacher(inner.left(), inner.top(), half - 8, 2 * line + 4);
    const QRect student(inner.left() + half + 8, inner.top(), half - 8, 2 * line + 4);
    drawIcon(painter, QRect(teacher.right() - 16, teacher.top() + 2, 16, 16), QStringLiteral("person"), grey);
    // The caption stops 20 pixels short of the right edge to leave room for the 16 pixel icon; the
    // name below it uses the full width.
    text(painter, teacher.adjusted(0, 0, -20, 0), QStringLiteral("الاستاذ:"), Qt::AlignRight | Qt::AlignTop, grey);
    text(painter, teacher, value(row, "teacher"), Qt::AlignRight | Qt::AlignBottom, Qt::black, 1.0, true);
    drawIcon(painter, QRect(student.right() - 16, student.top() + 2, 16, 16), QStringLiteral("school"), grey);
    text(painter, student.adjusted(0, 0, -20, 0), QStringLiteral("الطالب:"), Qt::AlignRight | Qt::AlignTop, grey);
    text(painter, student, value(row, "student"), Qt::AlignRight | Qt::AlignBottom, Qt::black, 1.0, true);
    painter->fillRect(QRect(inner.left() + half, teacher.top() + 4, 1, teacher.height() - 8), QColor(0xE0, 0xE0, 0xE0));

    int y = teacher.bottom() + 6;
    painter->fillRect(QRect(inner.left(), y, inner.width(), 1), QColor(0xE0, 0xE0, 0xE0));
    y += 4;
    text(painter, QRect(inner.left(), y, inner.width(), line + 4),
         QStringLiteral("عنوان الدورة: ") + value(row, "title"), Qt::AlignCenter, Qt::black);
    y += line + 8;
    painter->fillRect(QRect(inner.left(), y, inner.width(), 1), QColor(0xE0, 0xE0, 0xE0));
    y += 8;

    // The price against what was paid.
    const QRect shaded(inner.left(), y, inner.width(), 2 * line + 16);
    box(painter, shaded, QColor(0xF5, 0xF5, 0xF5));
    const QRect cost(shaded.left(), shaded.top() + 6, shaded.width() / 2, 2 * line + 4);
    const QRect paid(shaded.left() + shaded.width() / 2, shaded.top() + 6, shaded.width() / 2, 2 * line + 4);
    text(painter, cost, QStringLiteral("التكلفة"), Qt::AlignHCenter | Qt::AlignTop, grey);
    // The price and the paid amount are formatted with separate currencies, from cycles_currency
    // and currency, so a difference between the two shows on the card.
    text(painter, cost, moneyText(row.value(QStringLiteral("cost")), value(row, "cycles_currency")),
         Qt::AlignHCenter | Qt::AlignBottom, QColor(0xEF, 0x6C, 0x00), 1.0, true);
    text(painter, paid, QStringLiteral("المبلغ المدفوع"), Qt::AlignHCenter | Qt::AlignTop, grey);
    text(painter, paid, moneyText(row.value(QStringLiteral("money")), value(row, "currency")),
         Qt::AlignHCenter | Qt::AlignBottom, QColor(0x2E, 0x7D, 0x32), 1.0, true);
    y = shaded.bottom() + 10;

    // The method chip on the left; when it was paid on the right.
    const QString method = value(row, "payment_method");
    const QColor chipColor = methodColor(method);
    // The extra 48 pixels hold the icon and margins: the text area starts 30 in and ends 10 before
    // the edge, leaving 8 spare for the bold letters, since the width is measured in the painter's
    // current font. A method 40 wide gives a chip of 88.
    const int chipWidth = painter->fontMetrics().horizontalAdvance(method) + 48;
    const QRect chip(inner.left(), y + 4, chipWidth, line + 10);
    box(painter, chip, chipColor.lighter(185), chip.height() / 2.0);
    drawIcon(painter, QRect(chip.left() + 10, chip.center().y() - 8, 16, 16),
             method == QStringLiteral("فيزا") ? QStringLiteral("card") : QStringLiteral("wallet"), chipColor);
    text(painter, chip.adjusted(30, 0, -10, 0), method, Qt::AlignCenter, chipColor, 1.0, true);

    const QRect when(inner.left() + chipWidth + 12, y, inner.right() - inner.left() - chipWidth - 12, 2 * line + 4);
    const QString date = value(row, "date");
    drawIcon(painter, QRect(when.right() - 16, when.top() + 2, 16, 16), QStringLiteral("clock"), grey);
    text(painter, when.adjusted(0, 0, -22, 0), whenText(row), Qt::AlignRight | Qt::AlignTop, Qt::black);
    text(painter, when.adjusted(0, 0, -22, 0), convertToAgoFromDatabase(date), Qt::AlignRight | Qt::AlignBottom, grey,
         0.85, false, true);
}

} // namespace calvetra

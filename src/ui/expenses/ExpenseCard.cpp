/*
 * Lays out and paints an expense as a card: a header band of fixed height, a description box when
 * there is text for it, and a thin line at the bottom. cardHeight and paintCard both ask
 * hasDescription, so the reserved height and the drawn content agree. paintCard takes the button
 * places from buttons(), which keeps the icons on their clickable areas.
 */
#include "expenses/ExpenseCard.h"

#include "payments/PayPainting.h"
#include "text/Formats.h"

#include <QPainter>
#include <QTextOption>

namespace calvetra {

namespace {
constexpr int kPad = 12;
constexpr int kTop = 64;
constexpr int kDescription = 56;
constexpr int kButton = 34;
} // namespace

bool ExpenseCard::hasDescription(const Row &row)
{
    // Null, empty and whitespace-only descriptions all count as none.
    const QVariant value = row.value(QStringLiteral("description"));
    return !value.isNull() && !value.toString().trimmed().isEmpty();
}

int ExpenseCard::cardHeight(const Row &row) const
{
    // Gives 66 without a description and 64 + 56 + 8 + 2 = 130 with one. The last 2 pixels hold
    // the separator line.
    return kTop + (hasDescription(row) ? kDescription + 8 : 0) + 2;
}

QList<CardDelegate::Button> ExpenseCard::buttons(const QRect &rect, const Row &) const
{
    const int y = rect.top() + (kTop - kButton) / 2;
    const QRect remove(rect.left() + kPad, y, kButton, kButton);
    // QRect::right() is the last pixel inside: with the card at 0, delete covers 12 to 45 and edit
    // starts at 51.
    const QRect edit(remove.right() + 6, y, kButton, kButton);
    // paintCard reads this list by position, so edit must stay first and delete second.
    return {Button{QStringLiteral("edit"), edit}, Button{QStringLiteral("delete"), remove}};
}

void ExpenseCard::paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const
{
    using namespace paypaint;
    paintCardBackground(painter, rect, Qt::white, hovered);
    const int line = painter->fontMetrics().height();

    // Right to left: the amount badge, the category over how long ago; the buttons at the left end.
    const QString amount = TextMoney(row.value(QStringLiteral("amount"))) + QStringLiteral(" د.ع");
    const int badgeWidth = painter->fontMetrics().horizontalAdvance(amount) + 28;
    const QRect badge(rect.right() - kPad - badgeWidth, rect.top() + (kTop - 34) / 2, badgeWidth, 34);
    box(painter, badge, QColor(0x43, 0xA0, 0x47), 17);
    text(painter, badge, amount, Qt::AlignCenter, Qt::white, 1.0, true);

    const QList<Button> actions = buttons(rect, row);
    const QRect edit = actions.at(0).rect;
    const QRect remove = actions.at(1).rect;
    box(painter, edit, QColor(0xED, 0xE7, 0xF6), kButton / 2.0);
    drawIcon(painter, edit.adjusted(8, 8, -8, -8), QStringLiteral("edit"), QColor(0x67, 0x3A, 0xB7));
    box(painter, remove, QColor(0xFF, 0xEB, 0xEE), kButton / 2.0);
    drawIcon(painter, remove.adjusted(8, 8, -8, -8), QStringLiteral("delete"), QColor(0xE5, 0x39, 0x35));

    // The words get what is left between the edit button and the badge, less about 12 pixels on
    // each side, so a wide amount narrows them.
    const QRect words(edit.right() + 12, rect.top() + 8, badge.left() - edit.right() - 24, kTop - 16);
    text(painter, QRect(words.left(), words.top(), words.width(), line + 2),
         row.value(QStringLiteral("category")).toString(), Qt::AlignRight | Qt::AlignTop, Qt::black, 1.05, true);
    text(painter, QRect(words.left(), words.bottom() - line, words.width(), line + 2),
         convertToAgoFromDatabase(row.value(QStringLiteral("date")).toString()), Qt::AlignRight | Qt::AlignBottom,
         QColor(0x75, 0x75, 0x75), 0.85);

    if (hasDescription(row)) {
        const QRect area(rect.left() + kPad, rect.top() + kTop, rect.width() - 2 * kPad, kDescription);
        box(painter, area, QColor(0xF5, 0xF5, 0xF5));
        painter->save();
        painter->setPen(QColor(0x61, 0x61, 0x61));
        QTextOption option(Qt::AlignJustify);
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::WordWrap);
        // A description too long for the box is cut off here, as the card does not grow with it;
        // the restore below lifts the clip again.
        painter->setClipRect(area.adjusted(8, 6, -8, -6));
        painter->drawText(QRectF(area.adjusted(10, 6, -10, -6)), row.value(QStringLiteral("description")).toString(),
                          option);
        painter->restore();
    }
    painter->fillRect(QRect(rect.left() + kPad, rect.bottom() - 1, rect.width() - 2 * kPad, 1),
                      QColor(0xEE, 0xEE, 0xEE));
}

} // namespace calvetra

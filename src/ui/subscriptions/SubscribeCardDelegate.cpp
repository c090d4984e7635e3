/*
 * Turns one subscription row into a list of positioned boxes, lines and labels, and answers
 * painting, button areas and text queries from that list. The layout walks down the card with a
 * running y, while the cancel button hangs from the bottom edge. Painting and the button query
 * both go through this layout, so the drawn button and its clickable area share one rectangle. The
 * delegate keeps no fields of its own; it works from the row and rectangle passed in.
 */
#include "subscriptions/SubscribeCardDelegate.h"

#include "shell/Theme.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QPainter>

namespace calvetra {

namespace {

constexpr int kPad = 12;
constexpr int kLine = 24;
constexpr int kGap = 8;
constexpr int kAvatar = 48;
constexpr int kBadge = 28;
constexpr int kButton = 38;

const QColor kText(0x21, 0x21, 0x21);
const QColor kMuted(0x61, 0x61, 0x61);
const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kOrange(0xEF, 0x6C, 0x00);
const QColor kRed(0xC6, 0x28, 0x28);

QString text(const Row &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}

// A missing key yields an invalid QVariant and a database NULL a null one; in both cases there is
// no payment date to show.
bool hasLastPayment(const Row &row)
{
    const QVariant value = row.value(QStringLiteral("last_payment_date"));
    return value.isValid() && !value.isNull();
}

// The local day of a stamp, kept left to right on the card.
QString datePart(const QString &stamp)
{
    return isolateLtr(shownDate(stamp));
}

// The amount is handed to the formatter as the raw variant together with the row's own currency,
// so subscriptions in different currencies can stand in one list.
QString money(const Row &row, const char *key)
{
    return moneyText(row.value(QLatin1String(key)), text(row, "currency"));
}

QColor tint(const QColor &color, int alpha = 30)
{
    QColor c = color;
    c.setAlpha(alpha);
    return c;
}

} // namespace

// Every card keeps room for the last-payment line, so the list can use uniform heights however
// many subscriptions it holds.
int SubscribeCardDelegate::cardHeight(const Row &) const
{
    // With the constants above this is 12 + 72 + 8 + 48 + 8 + 28 + 8 + 96 + 16 + 38 + 12 = 346
    // pixels. The four lines are the three amounts and the last payment. A block added to layout()
    // needs its height added here too, or it runs into the button.
    return kPad + 3 * kLine + kGap + 2 * kLine + kGap + kBadge + kGap + 4 * kLine + 2 * kGap + kButton + kPad;
}

// Appends the pieces in painting order, so a box has to come before the labels that lie on it.
QList<CardPiece> SubscribeCardDelegate::layout(const QRect &rect, const Row &row, QList<Button> *buttons) const
{
    QList<CardPiece> pieces;
    const int left = rect.left() + kPad;
    const int width = rect.width() - 2 * kPad;
    int y = rect.top() + kPad;

    // Header: the round person mark and three lines beside it.
    const QRect avatar(left + width - kAvatar, y + 12, kAvatar, kAvatar);
    pieces << CardPiece::box(avatar, Theme::primaryWithAlpha(40), kAvatar / 2);
    pieces << CardPiece::label(avatar, text(row, "student").left(1), Theme::primary(), Qt::AlignHCenter, true, 1.3);
    const int textWidth = width - kAvatar - kGap;
    pieces << CardPiece::label(QRect(left, y, textWidth, kLine), text(row, "student"), kText, Qt::AlignRight, true,
                               1.15);
    pieces << CardPiece::label(QRect(left, y + kLine, textWidth, kLine), text(row, "teacher"), kMuted);
    pieces << CardPiece::label(QRect(left, y + 2 * kLine, textWidth, kLine), text(row, "course_title"), kMuted);
    y += 3 * kLine + kGap;

    // When.
    const QString stamp = text(row, "subscribe_date");
    pieces << CardPiece::box(QRect(left, y, width, 2 * kLine), QColor(0xF5, 0xF5, 0xF5));
    pieces << CardPiece::label(QRect(left + 10, y, width - 20, kLine), QStringLiteral("تاريخ الاشتراك:"), kMuted);
    // The date uses the same rectangle as its caption and is pushed to the left, which puts both
    // on one line.
    pieces << CardPiece::label(QRect(left + 10, y, width - 20, kLine), datePart(stamp), kText, Qt::AlignLeft, true);
    pieces << CardPiece::label(QRect(left + 10, y + kLine, width - 20, kLine), convertToAgoFromDatabase(stamp), kMuted,
                               Qt::AlignLeft);
    y += 2 * kLine + kGap;

    // What is paid.
    const QString status = text(row, "payment_status");
    // The status is compared as a whole text: only this wording gives the green badge, and
    // anything else, an empty status included, gets the orange one.
    const bool complete = status == QStringLiteral("مكتمل الدفع");
    const QColor statusColor = complete ? kGreen : kOrange;
    const QRect badge(left + width - 150, y, 150, kBadge);
    pieces << CardPiece::box(badge, tint(statusColor, 45), kBadge / 2);
    pieces << CardPiece::label(badge, (complete ? QStringLiteral("✓ ") : QStringLiteral("⏳ ")) + status, statusColor,
                               Qt::AlignHCenter, true);
    y += kBadge + kGap;

    // Judged by the amount and not by payment_status, so the badge and the amount line are
    // coloured independently. Only a value above 0 counts as owed; 0 or less shows green with the
    // check mark.
    const bool owes = row.value(QStringLiteral("amount_remaining")).toDouble() > 0;

    const struct
    {
        QString caption;
        const char *key;
        QColor color;
    } lines[] = {{QStringLiteral("تكلفة الكورس:"), "course_cost", kText},
                 {QStringLiteral("المبلغ المدفوع:"), "amount_paid", kText},
                 {QStringLiteral("المبلغ المتبقي:"), "amount_remaining", owes ? kRed : kGreen}};

    for (const auto &line : lines) {
        const QRect area(left, y, width, kLine);
        // QLatin1String compares the characters; comparing the bare pointers would test addresses.
        const bool remaining = QLatin1String(line.key) == QLatin1String("amount_remaining");
        const QString mark = remaining ? (owes ? QStringLiteral("⚠ ") : QStringLiteral("✓ ")) : QString();
        pieces << CardPiece::label(area, mark + line.caption, line.color);
        pieces << CardPiece::label(area, money(row, line.key), line.color, Qt::AlignLeft, true);
        y += kLine;
    }
    if (hasLastPayment(row)) {
        y += kGap / 2;
        pieces << CardPiece::line(QRect(left, y, width, 1), QColor(0xE0, 0xE0, 0xE0));
        y += kGap / 2;
        const QRect area(left, y, width, kLine);
        pieces << CardPiece::label(area, QStringLiteral("آخر دفعة:"), kMuted);
        pieces << CardPiece::label(area, datePart(text(row, "last_payment_date")), kText, Qt::AlignLeft);
    }

    // Placed from the bottom, so the button stays put with or without a last payment. On a 346
    // pixel card its top is 345 - 12 - 38 = 295, as QRect::bottom() is top + height - 1. The last
    // payment line ends at 288, which leaves 7 pixels.
    const QRect cancel(left, rect.bottom() - kPad - kButton, width, kButton);
    pieces << CardPiece::box(cancel, kRed, 10);
    pieces << CardPiece::label(cancel, QStringLiteral("إلغاء الاشتراك"), Qt::white, Qt::AlignHCenter, true);
    // Null when the caller only wants the pieces, as in painting.
    if (buttons)
        *buttons << Button{QStringLiteral("cancel"), cancel};
    return pieces;
}

void SubscribeCardDelegate::paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const
{
    paintCardBackground(painter, rect, Qt::white, hovered);
    paintPieces(painter, layout(rect, row));
}

QList<CardDelegate::Button> SubscribeCardDelegate::buttons(const QRect &rect, const Row &row) const
{
    QList<Button> result;
    layout(rect, row, &result);
    return result;
}

QStringList SubscribeCardDelegate::texts(const Row &row) const
{
    // The wording does not depend on the width, so 600 is merely a rectangle to lay the pieces out
    // in.
    return pieceTexts(layout(QRect(0, 0, 600, cardHeight(row)), row));
}

} // namespace calvetra

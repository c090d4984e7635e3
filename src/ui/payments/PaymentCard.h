#pragma once

#include "common/CardList.h"

namespace calvetra {

// One payment of the payments list (a payment row, list form): teacher and student, the cycle's
// title, the price against the amount paid, the method chip and when it was paid. Tapping the card
// opens its details; the list reloads when they close.
class PaymentCard : public CardDelegate
{
    Q_OBJECT

public:
    using CardDelegate::CardDelegate;

    int cardHeight(const Row &row) const override;
    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override;

    // When the payment was made, as the card shows it: its local date and time.
    static QString whenText(const Row &row);

    // Blue for "فيزا", red for any other method.
    static QColor methodColor(const QString &method);
};

} // namespace calvetra

#pragma once

#include "common/CardList.h"

namespace calvetra {

// One subscribed student's payment state in a cycle (a row of getCyclePayments with its position
// under "index"): paid, remaining, the number of payments and the last payment.
class PaymentStatusCard : public CardDelegate
{
    Q_OBJECT

public:
    using CardDelegate::CardDelegate;

    int cardHeight(const Row &row) const override;
    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override;

    // Green for "دافع", orange for "معفي", red for anything else.
    static QColor statusColor(const QString &status);

    // The last box's text: the date and how long ago, or "لا يوجد" for a student who never paid.
    static QString lastPaymentText(const QVariant &date);
};

} // namespace calvetra

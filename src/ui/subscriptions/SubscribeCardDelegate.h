#pragma once

#include "common/CardList.h"
#include "cycles/CardPieces.h"

namespace calvetra {

// The card of one subscription: who, with whom, since when, what is paid and what remains, and
// the button "cancel" that ends it.
class SubscribeCardDelegate : public CardDelegate
{
    Q_OBJECT

public:
    using CardDelegate::CardDelegate;

    int cardHeight(const Row &row) const override;
    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override;
    QList<Button> buttons(const QRect &rect, const Row &row) const override;

    // What the card shows, in painting order.
    QStringList texts(const Row &row) const;

private:
    QList<CardPiece> layout(const QRect &rect, const Row &row, QList<Button> *buttons = nullptr) const;
};

} // namespace calvetra

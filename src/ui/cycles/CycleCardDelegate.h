#pragma once

#include "common/CardList.h"
#include "cycles/CardPieces.h"

#include <QSet>

namespace calvetra {

// The card of one cycle in the financial report: subject and teacher, price and shares, schedule,
// counts, period, the three actions and the folding financial section. Rows carry their position
// in the list under "position". Buttons: "students", "edit", "delete", "finance".
class CycleCardDelegate : public CardDelegate
{
    Q_OBJECT

public:
    using CardDelegate::CardDelegate;

    bool isOpen(const Row &row) const;
    void setOpen(const Row &row, bool open);

    void closeAll() { m_open.clear(); }

    int cardHeight(const Row &row) const override;
    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override;
    QList<Button> buttons(const QRect &rect, const Row &row) const override;

    // What the card shows, in painting order.
    QStringList texts(const Row &row) const;

private:
    QList<CardPiece> layout(const QRect &rect, const Row &row, QList<Button> *buttons = nullptr) const;

    QSet<qint64> m_open;
};

} // namespace calvetra

#pragma once

#include "common/CardList.h"

namespace calvetra {

// One expense: the amount badge, the category and how long ago, edit and delete, and the
// description when there is one.
class ExpenseCard : public CardDelegate
{
    Q_OBJECT

public:
    using CardDelegate::CardDelegate;

    int cardHeight(const Row &row) const override;
    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override;
    // "edit" and "delete".
    QList<Button> buttons(const QRect &rect, const Row &row) const override;

    static bool hasDescription(const Row &row);
};

} // namespace calvetra

#pragma once

#include "db/Rows.h"

#include <QWidget>

class QPushButton;

namespace calvetra {

// "تفاصيل الدفع": one payment with its amount in words; deletes it (closing itself after a
// successful delete) and prints its receipt.
class PayDetails : public QWidget
{
    Q_OBJECT

public:
    explicit PayDetails(const Row &payment, QWidget *parent = nullptr);

    const Row &payment() const { return m_payment; }

    // "2024-3-5" and "8:4:9" of a stored stamp, in the computer's own zone.
    static QString shownDate(const QVariant &stored);
    static QString shownTime(const QVariant &stored);

private:
    void askDelete();
    void deletePay(QPushButton *button);
    void printReceipt();

    Row m_payment;
    bool m_deleting = false;
};

} // namespace calvetra

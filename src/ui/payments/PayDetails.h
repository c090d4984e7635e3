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

    // "2024-03-05" and "08:04:09" of a stored stamp in the computer's own zone, isolated for the
    // Arabic line they end.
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

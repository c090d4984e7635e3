#pragma once

#include <QString>

class QWidget;
#include <optional>

namespace calvetra {

// What a payment screen takes from its fields, all as text; a missing choice is "null".
struct PaymentFields
{
    QString studentId;
    QString cycleId;
    QString amount;
    QString currency;
    QString method;
};

// The message for fields that cannot make a payment (no student chosen, something else empty, an
// amount that is not a number above zero); empty when they can.
QString paymentFieldsProblem(const PaymentFields &fields);

// Whether the institute's academic year is set, which every payment records. When it is not, says
// so in a dialog that offers the institute's settings (opened on top of `screen`).
bool academicYearReady(QWidget *screen);

// The outcome of recording a payment: its id when a row was written, and the message to show.
struct PaymentAttempt
{
    std::optional<qint64> payId;
    QString message;

    bool saved() const { return payId.has_value(); }
};

// Records the payment with the academic year in force, after paymentFieldsProblem found nothing.
// Never throws: a failure is logged after "error=" and answered with its message.
PaymentAttempt recordPayment(const PaymentFields &fields);

} // namespace calvetra

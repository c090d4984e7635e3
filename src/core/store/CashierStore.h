#pragma once

#include "db/Rows.h"

#include <QString>

// The reads of the cashier screen and the till, on the shared connection. They only read, through
// the same money rules as the cycle report, so they sit beside the store rather than in it.
namespace calvetra::cashier {

// The students holding that card code as the cashier shows them (stud_id, fullname, class,
// classType, study, isFree), newest registration first. Errors reach the caller.
Rows studentsByCode(const QString &code);

// One row per cycle the student is subscribed to, newest cycle first: cycle_id, title, teacher,
// subject, cost, currency, free (1 for a free student), paid and remaining. Errors reach the caller.
Rows cycles(qint64 studId);

// The payments stamped from `fromUtc` (included) to `toUtc` (excluded), both database stamps:
// pay_id, student, title, teacher, money, currency, payment_method and date, newest first.
// Errors reach the caller.
Rows tillPayments(const QString &fromUtc, const QString &toUtc);

// The same payments summed per currency: currency, payments (their number) and total.
Rows tillTotals(const QString &fromUtc, const QString &toUtc);

} // namespace calvetra::cashier

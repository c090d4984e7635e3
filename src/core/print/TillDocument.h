#pragma once

#include "db/Rows.h"
#include "print/InstituteHeader.h"
#include "print/PrintOutcome.h"
#include "print/TableDocument.h"

#include <QDate>

namespace calvetra {

// The stamps that bound the local days first..last (both included): payments are stamped in UTC,
// so the computer's own midnight is moved to UTC.
struct TillSpan
{
    QString fromUtc;
    QString toUtc;
};

TillSpan tillSpan(const QDate &first, const QDate &last);

// "الصندوق ليوم 2024-03-05", or "من 2024-03-01 إلى 2024-03-05" for a range.
QString tillPeriodText(const QDate &first, const QDate &last);

// "العدد: 4 — المجموع: 75,000 د.ع · 40 $": the number of payments and their total per currency,
// from the totals rows (currency, payments, total). "لا توجد دفعات" without any.
QString tillTotalText(const Rows &totals);

// The local time of day a payment was stamped at, as the till lists it ("14:05"); a range of days
// puts the date before it ("2024-03-05 14:05"). Isolated, for right-to-left cells.
QString tillTimeText(const QVariant &stamp, bool withDate);

// The payments as a table: #, the student, the cycle, the amount, the currency, the method, the time.
TableData tillTable(const Rows &payments, bool withDate);

// The till's document: the institute header, the period, the totals per currency, then the payments.
DocumentBuilder tillDocument(const Rows &payments, const Rows &totals, const QDate &first, const QDate &last,
                             const InstituteHeader &header);

inline const QString kTillFile = QStringLiteral("till.pdf");

// Writes the till as till.pdf in the temporary folder; SettingsMissing without the institute's details.
PrintOutcome printTill(const Rows &payments, const Rows &totals, const QDate &first, const QDate &last);

} // namespace calvetra

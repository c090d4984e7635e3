#pragma once

#include "db/Rows.h"
#include "print/InstituteHeader.h"
#include "print/PrintOutcome.h"

namespace calvetra {

// The date and the time of a stored payment stamp as the receipt prints them: "2024-03-05" and
// "08:04:09", in the computer's own zone (the stamp is UTC), as every screen shows them. Empty texts
// for no stamp.
struct ReceiptStamp
{
    QString date;
    QString time;
};

ReceiptStamp receiptStamp(const QVariant &stored);

// An amount in Arabic words: the same whole amount its money text shows (1500.5 reads as 1501).
QString amountInWords(const QVariant &money);

// The one-page receipt of a payment row (keys pay_id, student, teacher, cost, cycles_currency,
// money, currency, payment_method, date) under the institute's details. Its QR code holds the
// pay_id as decimal text, so the payment check finds the payment again. On A4 or Letter it fills the
// sheet under a blue band; on the 80 mm roll it is laid out for the 72 mm a thermal printer prints,
// black on white, on a page as long as the receipt.
DocumentBuilder receiptDocument(const Row &payment, const InstituteHeader &header);

// The paper receipts are printed on: the last one chosen in a receipt's preview (the preference
// Preferences::kReceiptPaper), A4 at first.
PaperSize receiptPaper();

// Writes the receipt on receiptPaper() as "pay_" + student + ".pdf" in the temporary folder (made
// safe) and answers the outcome that opens the preview under student + ".pdf", with the roll among
// its papers. Without saved institute settings nothing is written and the outcome is
// PrintError::SettingsMissing.
PrintOutcome printReceipt(const Row &payment);

} // namespace calvetra

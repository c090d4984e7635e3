#pragma once

#include <QString>

namespace calvetra {

// A whole amount in Arabic words, as printed after "المبلغ كتابتاً: " on payments and receipts.
// No currency words, no fractions.
class ArabicNumberWords
{
public:
    // The words of a decimal text of up to 14 digits; "" for anything else (and for zero).
    // A negative amount reads "سالب " and the words of its absolute value. Results of four or
    // more digits usually end with a space where a trailing zero part was dropped.
    static QString convert(const QString &number);
};

} // namespace calvetra

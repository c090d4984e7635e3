#pragma once

#include <QString>

#include <stdexcept>

namespace calvetra {

// What the store refuses to keep, whoever typed or imported it. Forms check first with the
// *Problem functions and show their text; the store's writers refuse the same input regardless.

// A refusal with the Arabic text a form shows (what() holds the same text in UTF-8).
class InputRefused : public std::invalid_argument
{
public:
    explicit InputRefused(const QString &message)
        : std::invalid_argument(message.toStdString())
        , m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};

// The longest name kept, in characters: four-part Arabic names need about 40.
inline constexpr int kMaxNameLength = 100;

// The largest amount kept (a price, a payment, an expense): just under a million million, exact in
// a double and in every total of a decade of payments.
inline constexpr double kMaxAmount = 999'999'999'999.0;

// A name as it is stored: the bidirectional controls (U+200E, U+200F, U+061C, U+202A..U+202E,
// U+2066..U+2069) that would reorder it wherever it is shown are dropped, and white space at the
// ends trimmed.
QString storedName(const QString &name);

// Why the name cannot be kept once stored as storedName gives it, or "".
QString nameProblem(const QString &name);

// storedName(name), or InputRefused with nameProblem's text.
QString saneName(const QString &name);

// Why the amount cannot be kept (not a number, below zero, above kMaxAmount), or "".
QString amountProblem(double amount);

// The amount, or InputRefused with amountProblem's text.
double saneAmount(double amount);

} // namespace calvetra

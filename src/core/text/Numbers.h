#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace calvetra {

// Reads an amount typed by the user: Arabic-Indic digits become 0-9, the Arabic decimal separator
// "٫" becomes ".", surrounding spaces are ignored. Anything that is not a finite number gives
// nothing.
std::optional<double> parseNumber(const QString &text);

// A stored number put back into a field for editing, as the user would type it: plain digits, a
// point and decimals only when it has them (100000, 2500.5, 0.25), never an exponent or grouping.
// No value gives ""; a text that is not a number comes back unchanged.
QString editableNumber(const QVariant &value);

} // namespace calvetra

#pragma once

#include <QString>

#include <optional>

namespace calvetra {

// Reads an amount typed by the user: Arabic-Indic digits become 0-9, the Arabic decimal separator
// "٫" becomes ".", surrounding spaces are ignored. Anything that is not a finite number gives
// nothing.
std::optional<double> parseNumber(const QString &text);

} // namespace calvetra

#include "text/Numbers.h"

#include <cmath>

namespace calvetra {

std::optional<double> parseNumber(const QString &text)
{
    QString normal;
    normal.reserve(text.size());
    for (const QChar ch : text.trimmed()) {
        const char16_t code = ch.unicode();
        if (code >= u'٠' && code <= u'٩')
            normal.append(QChar(u'0' + (code - u'٠')));
        else if (code == u'٫')
            normal.append(QLatin1Char('.'));
        else
            normal.append(ch);
    }
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace calvetra

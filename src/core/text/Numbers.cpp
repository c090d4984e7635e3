#include "text/Numbers.h"

#include <QLocale>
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

QString editableNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    std::optional<double> number;
    // Text goes through parseNumber so that stored Arabic digits are read too.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        number = parseNumber(value.toString());
    } else {
        bool ok = false;
        const double read = value.toDouble(&ok);
        if (ok && std::isfinite(read))
            number = read;
    }
    if (!number)
        return value.toString();
    if (*number == 0)
        return QStringLiteral("0"); // no "-0"
    // The shortest text that reads back as the same number, in fixed notation.
    return QString::number(*number, 'f', QLocale::FloatingPointShortest);
}

} // namespace calvetra

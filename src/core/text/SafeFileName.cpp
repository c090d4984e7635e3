#include "text/SafeFileName.h"

namespace calvetra {

namespace {
bool refused(QChar c)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    // Bidirectional overrides would let a name show a different extension than it has.
    const bool bidiOverride =
        (c.unicode() >= 0x202A && c.unicode() <= 0x202E) || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069);
    return c.category() == QChar::Other_Control || bidiOverride || forbidden.contains(c);
}
} // namespace

QString safeFileName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name)
        safe.append(refused(c) ? QLatin1Char('_') : c);

    // ".." anywhere could still climb once the name is joined or split by another tool.
    while (safe.contains(QLatin1String("..")))
        safe.replace(QLatin1String(".."), QLatin1String("_"));

    // Windows drops trailing dots and spaces, so "a." and "a" would be the same file.
    for (qsizetype i = safe.size() - 1; i >= 0 && (safe[i] == QLatin1Char('.') || safe[i] == QLatin1Char(' ')); --i)
        safe[i] = QLatin1Char('_');

    if (safe.isEmpty())
        safe = QStringLiteral("_");
    return safe;
}

} // namespace calvetra

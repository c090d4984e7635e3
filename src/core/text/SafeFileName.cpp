#include "text/SafeFileName.h"

namespace calvetra {

namespace {
// File systems refuse names over 255 bytes; a long student's name would leave no file at all.
constexpr qsizetype kMostBytes = 200;
constexpr qsizetype kLongestExtension = 10;

bool refused(QChar c)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    // Bidirectional overrides would let a name show a different extension than it has.
    const bool bidiOverride =
        (c.unicode() >= 0x202A && c.unicode() <= 0x202E) || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069);
    return c.category() == QChar::Other_Control || bidiOverride || forbidden.contains(c);
}

// Cuts the name to kMostBytes of UTF-8 at a whole character, keeping a short extension.
QString shortened(const QString &name)
{
    if (name.toUtf8().size() <= kMostBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension =
        dot > 0 && name.size() - dot <= kLongestExtension ? name.mid(dot) : QString();
    QString stem = name.left(name.size() - extension.size());
    const qsizetype room = kMostBytes - extension.toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() > room) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    // The cut may leave a dot or a space at the end, which Windows would drop.
    while (!stem.isEmpty() && (stem.back() == QLatin1Char('.') || stem.back() == QLatin1Char(' ')))
        stem.chop(1);
    return (stem.isEmpty() ? QStringLiteral("_") : stem) + extension;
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
    return shortened(safe);
}

} // namespace calvetra

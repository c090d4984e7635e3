/*
 * Reads and writes text preferences through a QSettings object opened anew for each call, so a
 * path given to useFile applies from the next call on.
 */
#include "settings/Preferences.h"

#include <QSettings>

#include <memory>

namespace calvetra::Preferences {

namespace {
QString &filePath()
{
    static QString path;
    return path;
}

std::unique_ptr<QSettings> open()
{
    if (!filePath().isEmpty())
        return std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Calvetra"), QStringLiteral("Calvetra"));
}
} // namespace

QString value(const char *key)
{
    const QVariant stored = open()->value(QLatin1String(key));
    return stored.isValid() ? stored.toString() : QString();
}

void setValue(const char *key, const QString &value)
{
    // The temporary store is destroyed at the end of this statement, which writes the pending
    // change out.
    open()->setValue(QLatin1String(key), value);
}

void remove(const char *key)
{
    open()->remove(QLatin1String(key));
}

void useFile(const QString &path)
{
    filePath() = path;
}

} // namespace calvetra::Preferences

/*
 * Builds file locations from two process-wide overrides, read afresh on each call. A set database
 * file outranks the documents folder, and safetyDir follows whichever applies. No folder is
 * created here.
 */
#include "app/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace calvetra::Paths {

namespace {
QString &documentsOverride()
{
    static QString dir;
    return dir;
}

QString &databaseOverride()
{
    static QString file;
    return file;
}
} // namespace

QString documentsDir()
{
    if (!documentsOverride().isEmpty())
        return documentsOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void setDocumentsDir(const QString &dir)
{
    documentsOverride() = dir;
}

QString databaseDir()
{
    // With the file set to /x/a.db this gives /x, and safetyDir gives /x/safety.
    if (!databaseOverride().isEmpty())
        return QFileInfo(databaseOverride()).absolutePath();
    return QDir(documentsDir()).filePath(QStringLiteral("Calvetra/database"));
}

QString databaseFile()
{
    // A relative override resolves against the working directory at each call, so changing that
    // directory moves the database.
    if (!databaseOverride().isEmpty())
        return QFileInfo(databaseOverride()).absoluteFilePath();
    return QDir(databaseDir()).filePath(QStringLiteral("calvetra.db"));
}

void setDatabaseFile(const QString &file)
{
    databaseOverride() = file;
}

QString safetyDir()
{
    return QDir(databaseDir()).filePath(QStringLiteral("safety"));
}

QString tempDir()
{
    return QDir::tempPath();
}

} // namespace calvetra::Paths

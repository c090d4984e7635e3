#pragma once

#include <QString>

namespace calvetra {

// Where the program keeps its files. Tests and the admin tool point these elsewhere.
namespace Paths {

// The user's documents folder, or the folder set with setDocumentsDir.
QString documentsDir();
void setDocumentsDir(const QString &dir);

// Documents/Calvetra/database
QString databaseDir();

// Documents/Calvetra/database/calvetra.db, or the file set with setDatabaseFile.
QString databaseFile();
void setDatabaseFile(const QString &file);

// Documents/Calvetra/database/safety: copies kept before a restore or a wipe.
QString safetyDir();

// Folder for the printed documents and other short-lived files.
QString tempDir();

} // namespace Paths

} // namespace calvetra

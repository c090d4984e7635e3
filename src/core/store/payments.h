#pragma once

#include <QString>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace calvetra {

// The statement behind DatabaseManager::getAllPayments, on any connection: an export reads every
// payment of the list with it off the window's thread.
SQLite::Statement paymentsQuery(SQLite::Database &db, const QString &studentId, int limit, int offset);

} // namespace calvetra

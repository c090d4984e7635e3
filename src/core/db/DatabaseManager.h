#pragma once

#include "db/Rows.h"

#include <QString>

#include <memory>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace calvetra {

// The one access object of the program. It owns the single connection to the database file;
// every store operation starts by asking for it with database(). Operations whose failures
// reach the caller let SQLite::Exception through; the others log and return a neutral value.
class DatabaseManager
{
public:
    static constexpr int kSchemaVersion = 4;

    static DatabaseManager &instance();

    DatabaseManager(const DatabaseManager &) = delete;
    DatabaseManager &operator=(const DatabaseManager &) = delete;

    // The shared connection, opened (and created or upgraded) on first use.
    SQLite::Database &database();

    // Opens the file, creates or upgrades its schema in one transaction and returns the new
    // connection. Throws when the file cannot be read or upgraded; the file is then unchanged.
    std::unique_ptr<SQLite::Database> initDatabase();

    // Closes the shared connection if one is held; the next database() reopens the file.
    void close();
    bool isOpen() const;

    // Deletes the database file. Callers close() first. Never throws; logs what happened.
    void deleteDatabase();

    QString databasePath() const;

    // Turns every remaining row of the statement into a row map.
    static Rows _toList(SQLite::Statement &query);
    // Rows changed by the most recent statement on the connection.
    static int _changes(SQLite::Database &db);

    // --- Lookups (store/lookups.cpp) ---

    // "teacher", "subject", "student", "cycles" or "totalStudent" (params: study, class,
    // classTypes). Throws std::invalid_argument for an unknown type or missing parameters.
    Rows getData(const QString &type, const QVariantMap &params = {});

    // --- Institute settings (store/settings.cpp) ---

    // --- Students (store/students.cpp) ---

    // --- Teachers, subjects, courses (store/teaching.cpp) ---

    // --- Cycles and subscriptions (store/cycles.cpp) ---

    // --- Attendance (store/attendance.cpp) ---

    // --- Payments and expenses (store/payments.cpp) ---

    // --- Degrees (store/degrees.cpp) ---

    // --- Dashboards and reports (store/dashboard.cpp) ---

private:
    DatabaseManager();
    ~DatabaseManager();

    void _createTables(SQLite::Database &db);
    void _updateClassTitles(SQLite::Database &db);
    void upgrade(SQLite::Database &db, int fromVersion);
    void createIndexes(SQLite::Database &db);
    void addMissingLevels(SQLite::Database &db);

    std::unique_ptr<SQLite::Database> m_db;
};

} // namespace calvetra

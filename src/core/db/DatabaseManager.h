#pragma once

#include "db/Rows.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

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

    // A statement prepared once for the life of the connection, handed out reset and with its
    // bindings cleared. For the hot paths (a card read, a search keystroke).
    SQLite::Statement &cachedStatement(const char *sql);

    // Turns every remaining row of the statement into a row map.
    static Rows _toList(SQLite::Statement &query);
    // Rows changed by the most recent statement on the connection.
    static int _changes(SQLite::Database &db);

    // --- Lookups (store/lookups.cpp) ---

    // "teacher", "subject", "student", "cycles" or "totalStudent" (params: study, class,
    // classTypes). Throws std::invalid_argument for an unknown type or missing parameters.
    Rows getData(const QString &type, const QVariantMap &params = {});

    // ===== Institute settings (store/settings.cpp) =====

    // The first (and only) row of `setting`, or nothing when the table is empty. Errors reach
    // the caller.
    std::optional<Row> getFirstSetting();

    // Writes the settings JSON record as row 1: inserted the first time, replaced after that.
    // Returns the nine values written, or nothing (logged) when the record cannot be read or
    // the row cannot be written.
    std::optional<Row> saveSettings(const QString &json);

    // ===== end of settings =====


    // ===== Students and bulk import (store/students.cpp) =====

    // ===== end of students =====


    // ===== Teachers, subjects and courses (store/teaching.cpp) =====

    // ===== end of teaching =====


    // ===== Cycles and subscriptions (store/cycles.cpp) =====

    // ===== end of cycles =====


    // ===== Attendance (store/attendance.cpp) =====

    // ===== end of attendance =====


    // ===== Payments and expenses (store/payments.cpp) =====

    // ===== end of payments =====


    // ===== Degrees (store/degrees.cpp) =====

    // ===== end of degrees =====


    // ===== Dashboards and reports (store/dashboard.cpp) =====

    // ===== end of dashboard =====


    // ===== Backup, restore and wipe (store/backup.cpp) =====

    // ===== end of backup =====


private:
    DatabaseManager();
    ~DatabaseManager();

    void _createTables(SQLite::Database &db);
    void _updateClassTitles(SQLite::Database &db);
    void upgrade(SQLite::Database &db, int fromVersion);
    void createIndexes(SQLite::Database &db);
    void addMissingLevels(SQLite::Database &db);

    std::unique_ptr<SQLite::Database> m_db;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> m_statements;
};

} // namespace calvetra

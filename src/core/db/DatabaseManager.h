#pragma once

#include "db/Rows.h"

#include <QString>

#include <memory>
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

    // ===== end of settings =====


    // ===== Students and bulk import (store/students.cpp) =====

    // Inserts one student; stud_id and date take their defaults. Logs the error and returns
    // false when the insert fails.
    bool addStudent(const QString &fullname, int classId, const QString &classType, const QString &study,
                    const QString &phone1, const QString &phone2, const QString &address, const QString &gender,
                    const QString &code, int isFree, int isDeferred, const QString &deferDate, int isLeft,
                    const QString &leftDate, int isGraduate, const QString &graduateDate, int isSingle);

    // Rewrites every column but stud_id and date. False when no row has that id or the update
    // fails (logged).
    bool updateStudent(qint64 studId, const QString &fullname, int classId, const QString &classType,
                       const QString &study, const QString &phone1, const QString &phone2, const QString &address,
                       const QString &gender, const QString &code, int isFree, int isDeferred,
                       const QString &deferDate, int isLeft, const QString &leftDate, int isGraduate,
                       const QString &graduateDate, int isSingle);

    // Throws while attendance, pay, subscribe or degree_send rows still refer to the student.
    void deleteStudent(qint64 studId);

    // mode "search": value is a name fragment (empty: everyone), by name ascending.
    // mode "sort":   value is a level id; named classType and study; newest registration first.
    // mode "get":    value is a level id; named classType (a list of sections, as "[A, C]" or a
    //                QStringList), study, date (attendance day) and course: the students of those
    //                sections with no attendance row for that course on that day, as stud_id and
    //                stud_name, by name descending.
    // Throws std::invalid_argument for another mode or a missing named value.
    Rows getStudents(const QString &value, const QString &mode, const QVariantMap &named = {});

    // The students holding that card code, newest registration first. A no-card text (empty or
    // "null") lists every student without a card, NULL codes included.
    Rows getStudentByCode(const QString &code);

    // Students with isGraduate = 1 whose name contains the text, by name ascending.
    Rows Student_Graduating(const QString &search);

    // Moves every student of currentClassId to newClassId, whatever the section and shift.
    void changeStudentClass(int newClassId, int currentClassId);

    // Puts every student of the level in section "A".
    void mergeStudentClass(const QString &classId);

    // Every attendance row of the student, newest first.
    Rows getStudentAttendanceAll(const QString &studId);

    // Adds the entries (maps with name and gender) to one level, section and shift, all or none.
    // Answers {error: bool, msg: text}. parseImportText (store/StudentsImport.h) builds the entries.
    Row addExcel(int classId, const QString &classType, const Rows &entries, const QString &study);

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

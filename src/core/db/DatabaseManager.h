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

    // ===== end of students =====


    // ===== Teachers, subjects and courses (store/teaching.cpp) =====

    // Teachers by name. Database errors of these and the subject operations reach the caller.
    Rows getTeachers();
    // The new teacher's teach_id.
    qint64 insertTeacher(const QString &fullname, const QString &gender, const QString &phone,
                         const QString &address, const QString &specialty, const QString &qualifications);
    // Rows changed (0 when no teacher has the id).
    int updateTeacher(qint64 teachId, const QString &fullname, const QString &gender, const QString &phone,
                      const QString &address, const QString &specialty, const QString &qualifications);
    // Rows deleted; throws while a course or cycle still names the teacher.
    int deleteTeacher(qint64 teachId);

    // Subjects, newest first.
    Rows getAllSubjects();
    // The new subject's sub_id.
    qint64 addSubject(const QString &title);
    int updateSubject(qint64 subId, const QString &title);
    // Rows deleted; throws while a course or cycle still uses the subject.
    int deleteSubject(qint64 subId);

    // Course rows, newest first; `teacher` is the teacher's name, `teacher_id` the id. Filtered by
    // shift, sections and level only when study is given and classTypes is not empty. Never throws:
    // a failure is logged and gives an empty list.
    Rows fetchCourses(std::optional<qint64> classId = std::nullopt,
                      std::optional<QStringList> classTypes = std::nullopt,
                      std::optional<QString> study = std::nullopt);
    // The new course's cour_id. Throws on a missing subject, teacher or level.
    qint64 addCourse(qint64 subject, const QString &day, const QString &dateStart, const QString &dateEnd,
                     const QString &dateType, const QString &classT, qint64 classId, qint64 teacher);
    // Rows changed (0 when no course has the id). Throws like addCourse.
    int updateCourse(qint64 courId, qint64 subject, const QString &day, const QString &dateStart,
                     const QString &dateEnd, const QString &dateType, const QString &classT, qint64 classId,
                     qint64 teacher);
    // Rows deleted; throws while attendance or degrees refer to the course.
    int deleteCourse(qint64 courId);

    // ===== end of teaching =====


    // ===== Cycles and subscriptions (store/cycles.cpp) =====

    // The new cycle's cycle_id, or 0 when it was not saved (the reason is logged). Never throws.
    qint64 addCycle(const QString &title, const QString &duration, double cost, const QString &currency,
                    double percentage, qint64 teacher, qint64 subject, const QString &startDate,
                    const QString &endDate, const QString &day, const QString &timeStart, const QString &timeEnd);
    // Rows changed (0 when no cycle has the id). Throws on a database error.
    int updateCycle(qint64 cycleId, const QString &title, const QString &duration, double cost,
                    const QString &currency, double percentage, qint64 teacher, qint64 subject,
                    const QString &startDate, const QString &endDate, const QString &day, const QString &timeStart,
                    const QString &timeEnd);
    // Rows deleted; throws while subscriptions or payments refer to the cycle.
    int deleteCycle(qint64 cycleId);

    // One report row per cycle, newest first. An empty id means "not restricted": with a teacher id
    // only that teacher's cycles, with a student id only that student's cycles and figures.
    // Each payment counts once however often its student is subscribed. Never throws: a failure is
    // logged and gives an empty list.
    Rows fetchCycleFinancialReport(const QString &studentId = QString(), const QString &teacherId = QString());
    // One payment state row per student subscribed to the cycle, by stud_id. Throws on error.
    Rows getCyclePayments(qint64 cycleId);

    // One row per subscription, newest first; all of them, or one student's (empty id: all).
    Rows getAllSubscribes(const QString &studentId = QString());
    // The new subscribe_id. Throws when the student or cycle does not exist.
    qint64 addSubscribe(const QString &studentId, const QString &cycleId);
    // Rows deleted. The student's payments stay.
    int deleteSubscribe(qint64 subscribeId);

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

#pragma once

#include "db/DatabaseLock.h"
#include "db/Rows.h"

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

struct sqlite3;

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

class QTimer;

namespace calvetra {

// A statement of the cache, lent for one scope. It is reset and its bindings cleared when the scope
// ends, however it ends, so no caller can leave a read transaction open behind it.
class CachedStatement
{
public:
    explicit CachedStatement(SQLite::Statement &statement)
        : m_statement(&statement)
    {
    }

    CachedStatement(CachedStatement &&other) noexcept
        : m_statement(std::exchange(other.m_statement, nullptr))
    {
    }

    CachedStatement(const CachedStatement &) = delete;
    CachedStatement &operator=(const CachedStatement &) = delete;
    CachedStatement &operator=(CachedStatement &&) = delete;
    ~CachedStatement();

    SQLite::Statement &operator*() const { return *m_statement; }

    SQLite::Statement *operator->() const { return m_statement; }

private:
    SQLite::Statement *m_statement;
};

// The one access object of the program. It owns the single connection to the database file;
// every store operation starts by asking for it with database(). Operations whose failures
// reach the caller let SQLite::Exception through; the others log and return a neutral value.
class DatabaseManager
{
public:
    static constexpr int kSchemaVersion = 4;
    // How long every connection waits for another one's lock before it gives up.
    static constexpr int kBusyTimeoutMs = 5000;

    static DatabaseManager &instance();

    DatabaseManager(const DatabaseManager &) = delete;
    DatabaseManager &operator=(const DatabaseManager &) = delete;

    // The shared connection, opened (and created or upgraded) on first use.
    SQLite::Database &database();

    // Opens the file, creates or upgrades its schema in one transaction and returns the new
    // connection. Throws when the file cannot be read or upgraded; the file is then unchanged.
    std::unique_ptr<SQLite::Database> initDatabase();

    // The same for any file (the generator and the command-line tool work on files of their own).
    // Refuses (DatabaseRefused) a file written by a newer program and another program's database:
    // only a missing or empty file becomes a new institute.
    std::unique_ptr<SQLite::Database> openFile(const QString &path);

    // The program holds a lock on its database file from the first opening on, so that the
    // command-line tool can tell it is in use whatever path names the file.
    void setHoldsLock(bool holds) { m_holdsLock = holds; }

    // While the write-ahead log is in use, folds it into the file once no commit came for `ms`
    // milliseconds, so a copy of the file alone is complete. Needs a Qt event loop.
    void setCheckpointWhenIdle(int ms);
    // Folds the write-ahead log into the file now, as far as readers allow. True when all of it was.
    bool checkpoint();

    // Closes the shared connection if one is held; the next database() reopens the file.
    void close();
    bool isOpen() const;

    // Deletes the database file (its lock let go first). Callers close() first. Never throws; logs
    // what happened.
    void deleteDatabase();

    QString databasePath() const;

    // A statement prepared once for the life of the connection, lent until the end of the
    // caller's scope. For the hot paths (a card read, a search keystroke).
    CachedStatement cachedStatement(const char *sql);

    // Turns every remaining row of the statement into a row map.
    static Rows _toList(SQLite::Statement &query);
    // Rows changed by the most recent statement on the connection.
    static int _changes(SQLite::Database &db);

    // --- Lookups (store/lookups.cpp) ---

    // "teacher", "subject", "student" (stud_id, fullname, class_title, classType, study; params
    // stud_id: only that student), "cycles" or "totalStudent" (params: study, class, classTypes). Throws
    // std::invalid_argument for an unknown type or missing parameters.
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
                       const QString &gender, const QString &code, int isFree, int isDeferred, const QString &deferDate,
                       int isLeft, const QString &leftDate, int isGraduate, const QString &graduateDate, int isSingle);

    // Throws while attendance, pay, subscribe or degree_send rows still refer to the student.
    void deleteStudent(qint64 studId);

    // mode "search": value is a query (empty: everyone, by name ascending); see findStudentIds.
    // mode "sort":   value is a level id; named classType and study; newest registration first.
    // mode "get":    value is a level id; named classType (a list of sections, as "[A, C]" or a
    //                QStringList), study, date (attendance day) and course: the students of those
    //                sections with no attendance row for that course on that day, as stud_id and
    //                stud_name, by name descending.
    // "search" and "sort" return `limit` rows from `offset` (a negative limit: all of them).
    // Throws std::invalid_argument for another mode or a missing named value.
    Rows getStudents(const QString &value, const QString &mode, const QVariantMap &named = {}, int limit = -1,
                     int offset = 0);

    // How many students "search" or "sort" lists in all.
    qint64 countStudents(const QString &value, const QString &mode, const QVariantMap &named = {});

    // The students holding that card code, newest registration first. A no-card text (empty or
    // "null") lists every student without a card, NULL codes included.
    Rows getStudentByCode(const QString &code);

    // At most five stored students that a new or changed student would repeat: the same card code
    // (a real one, not the no-card text), or the same trimmed name in the same level and section.
    // exceptId leaves out the student being changed. stud_id, fullname, class_title, classType, code.
    Rows findStudentTwins(const QString &fullname, int classId, const QString &classType, const QString &code,
                          qint64 exceptId = 0);

    // Students with isGraduate = 1 that the text finds (see findStudentIds); everyone of them by
    // name ascending for an empty text.
    Rows Student_Graduating(const QString &search);

    // The ids of the students a typed query finds, whatever the hamza, ة/ه, ى/ي or diacritics
    // (text/NameSearch.h): every word of the query occurs in the name, anywhere and in any order; a
    // query of digits also finds phones and card codes containing them. By name ascending, then id.
    // An empty query finds everyone. Errors reach the caller.
    QList<qint64> findStudentIds(const QString &text);

    // Starts bringing the search up to date (reading every student when they changed) off the
    // window's thread, so that a screen offering the search opens at once and its first keystroke
    // finds the students read. Errors of the program's connection reach the caller.
    void refreshStudentSearch();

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

    // Teachers by name. Database errors of these and the subject operations reach the caller.
    Rows getTeachers();
    // The new teacher's teach_id.
    qint64 insertTeacher(const QString &fullname, const QString &gender, const QString &phone, const QString &address,
                         const QString &specialty, const QString &qualifications);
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
                    double percentage, qint64 teacher, qint64 subject, const QString &startDate, const QString &endDate,
                    const QString &day, const QString &timeStart, const QString &timeEnd);
    // Rows changed (0 when no cycle has the id). Throws on a database error.
    int updateCycle(qint64 cycleId, const QString &title, const QString &duration, double cost, const QString &currency,
                    double percentage, qint64 teacher, qint64 subject, const QString &startDate, const QString &endDate,
                    const QString &day, const QString &timeStart, const QString &timeEnd);
    // Rows deleted; throws while subscriptions or payments refer to the cycle.
    int deleteCycle(qint64 cycleId);

    // One report row per cycle, newest first. An empty id means "not restricted": with a teacher id
    // only that teacher's cycles, with a student id only that student's cycles and figures.
    // Each payment counts once however often its student is subscribed. total_paid is every payment
    // for the cycle (unsubscribed_paid of it from students not subscribed); free students
    // (exempt_students) owe nothing, so total_revenue and the remaining amount leave them out.
    // Never throws: a failure is logged and gives an empty list.
    Rows fetchCycleFinancialReport(const QString &studentId = QString(), const QString &teacherId = QString());
    // One payment state row per student subscribed to the cycle, by stud_id. A free student shows
    // what was paid, 0 remaining and "معفي". Throws on error.
    Rows getCyclePayments(qint64 cycleId);

    // One row per subscription, newest first; all of them, or one student's (empty id: all).
    // `limit` rows from `offset` (a negative limit: all of them).
    Rows getAllSubscribes(const QString &studentId = QString(), int limit = -1, int offset = 0);
    // The new subscribe_id, or 0 when the student is already subscribed to the cycle (nothing is
    // written). Throws when the student or cycle does not exist.
    qint64 addSubscribe(const QString &studentId, const QString &cycleId);
    // Whether the student has a subscription to the cycle. Throws on error.
    bool isSubscribed(const QString &studentId, const QString &cycleId);
    // Rows deleted. The student's payments stay.
    int deleteSubscribe(qint64 subscribeId);

    // ===== end of cycles =====

    // ===== Attendance (store/attendance.cpp) =====

    // Records a student present at a lecture today. `form` is "id" (code holds the stud_id) or
    // "card" (code is a card code). Answers exactly one of {id: "done"}, {state: "User not found"},
    // {state: "Already done"}, {error: true, msg: reason}; never throws.
    Row insertAttendance(int courseId, const QString &form, const QString &code, const QString &year);

    // True when the attendance row was deleted; a database error is logged and answers false.
    bool deleteAttendance(qint64 attendanceId);

    // The students of a level, sections and shift present at a lecture on a day (yyyy-MM-dd):
    // a_id, stud_id, fullname, gender, time; latest recording first. Logs and answers [] on error.
    Rows fetchAttendanceStudents(int classId, const QStringList &classTypes, int courseId, const QString &day,
                                 const QString &study);

    // The overview lists of a class. classTypes is the list text ("[A, B]"); mode is "الطلاب"
    // (all), "الحضور" (present) or "الغياب" (absent: no row for that lecture on that day); the
    // last two need course and date. Any other call answers []. Database errors are thrown.
    Rows getStudentAttendanceOverview(const QString &classTypes, int classId, const QString &study, const QString &mode,
                                      const QVariant &course = QVariant(), const QString &date = QString());

    // The lectures of a shift, sections and level (course rows), newest first; [] without
    // sections. Logs and answers [] on error.
    Rows fetchAttendanceCourses(int classId, const QStringList &classTypes, const QString &study);

    // ===== end of attendance =====

    // ===== Payments and expenses (store/payments.cpp) =====

    // Records one payment (a new row on every call); screens pass the academic year in force,
    // AppSettings::current().theYear. The new pay_id, or nothing when no row was written (logged),
    // as for an amount of 0 or below.
    std::optional<qint64> insertPay(qint64 studentId, qint64 cycleId, double money, const QString &currency,
                                    const QString &paymentMethod, const QString &year);
    // Every payment, or only the given student's when studentId is not empty; newest first.
    // Empty on a database error (logged).
    // `limit` rows from `offset` (a negative limit: all of them).
    Rows getAllPayments(const QString &studentId = QString(), int limit = -1, int offset = 0);
    // One payment for its details screen; nothing when there is no such payment or on error (logged).
    std::optional<Row> getPaymentDetails(qint64 payId);
    // True only when the payment was deleted; false when there was none or the delete failed (logged).
    bool deletePayById(qint64 payId);

    // Every expense, newest first. Database errors reach the caller.
    Rows getAllExpenses();
    // The values map holds some of "category", "amount" (a number) and "description". Any other key,
    // or an amount that is not a number, throws std::invalid_argument before anything is written.
    // Returns the new expense_id.
    qint64 insertExpense(const QVariantMap &values);
    // Same keys as insertExpense; returns the number of rows changed.
    int updateExpense(qint64 expenseId, const QVariantMap &values);
    // Returns the number of rows deleted.
    int deleteExpense(qint64 expenseId);

    // ===== end of payments =====

    // ===== Degrees (store/degrees.cpp) =====

    // The writing operations below answer a result record: {"error": bool, "msg": text}.

    // Degrees with their course's teacher (fullname), level (class_title) and subject (sub_title);
    // newest first. Database errors reach the caller.
    Rows fetchDegrees();
    QVariantMap insertDegree(qint64 courseId, const QString &title);
    // An id that matches no degree is an error.
    QVariantMap updateDegreeState(qint64 degreeId, int state);
    // Removes the degree and its sendings together, or neither.
    QVariantMap deleteDegreeById(qint64 degreeId);
    // The courses a degree can be given for: the level, one of the sections and the shift; newest
    // first (course rows as the course list has them). No sections, no courses. Errors reach the caller.
    Rows fetchDegreeCourses(qint64 classId, const QStringList &classTypes, const QString &study);
    // The students of the degree's class level with their phones and the sending recorded for each
    // number (ds_id_phoneN, toNumber_phoneN, date_phoneN); by name descending. Errors reach the caller.
    Rows fetchDegreeSendStudents(qint64 degreeId);
    QVariantMap insertDegreeSend(qint64 degreeId, qint64 studentId, const QString &number);

    // ===== end of degrees =====

    // ===== Dashboards and reports (store/dashboard.cpp) =====

    // One figure of the main dashboard by kind: "student", "atte", "teacher", "PayAll", "Earnings",
    // "degree_status", "freeStudent", "requiredEarnings", "cycles", "subscribe" or "expenses".
    // Any other kind throws std::invalid_argument("Invalid type: " + kind); database errors reach
    // the caller.
    Rows getDashboardData(const QString &kind);

    // The students of a level, shift and sections with how often each attended the lecture (total),
    // most present first. Logs and answers [] on a database error.
    Rows fetchAttendanceStats(int classId, const QStringList &classTypes, int lectureId, const QString &study);

    // The days on which any lecture of the level, sections and shift was attended. Logs and answers
    // 0 on a database error.
    int getTotalStudyDays(int classId, const QStringList &classTypes, const QString &study);

    // first_date and last_date of the lecture's attendance among those students (null when there
    // is none). Database errors reach the caller.
    std::optional<Row> getFirstAndLastAttendanceDate(int classId, const QStringList &classTypes,
                                                     const QString &lectureId, const QString &study);

    // One student's attendance at a lecture between two days (yyyy-MM-dd, both included), latest
    // recording first. Database errors reach the caller.
    Rows getStudentAttendanceInRange(const QString &lectureId, const QString &end, const QString &start,
                                     const QString &studentId);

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
    void lockFile(const QString &path);
    static int onCommit(void *self, sqlite3 *, const char *, int pages);

    std::unique_ptr<SQLite::Database> m_db;
    bool m_holdsLock = false;
    DatabaseLock m_lock;
    std::unique_ptr<QTimer> m_checkpointTimer;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> m_statements;
};

} // namespace calvetra

/*
 * Reads and writes the teachers, subjects and courses tables through the connection that
 * database() hands out. Each method prepares one statement, binds its values by position and runs
 * it. Inserts then ask the same connection for the new row id, and updates and deletes pass it to
 * _changes for their result. Course rows come out joined with the titles and names of their
 * subject, teacher and class. Only fetchCourses catches errors, logging them and giving an empty
 * list; elsewhere an SQLite exception reaches the caller.
 */
#include "db/DatabaseManager.h"
#include "store/InputRules.h"

#include <QDebug>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <stdexcept>

namespace calvetra {

namespace {

// Texts are bound as they are: an empty field is stored as the empty text, never as NULL.
void bindText(SQLite::Statement &query, int index, const QString &text)
{
    // The temporary UTF-8 string may end with this line because this form of bind has SQLite take
    // its own copy.
    query.bind(index, text.toStdString());
}

// The course row; the teacher's id rides along so an edit form can choose the right one of two
// teachers who share a name.
const char *const kCourseSelect =
    "SELECT courses.cour_id, subjects.sub_id AS subject, subjects.sub_title, courses.day, courses.classT, "
    "courses.date_start, courses.date_end, courses.date_type, courses.class, teachers.fullname AS teacher, "
    "teachers.teach_id AS teacher_id, classes.class_title, courses.date FROM courses "
    "INNER JOIN subjects ON subjects.sub_id = courses.subject "
    "INNER JOIN teachers ON teachers.teach_id = courses.teacher "
    "INNER JOIN classes ON classes.class_id = courses.class";

// Fills placeholders 1 to 8 for both the INSERT of addCourse and the UPDATE of updateCourse. The
// two statements must therefore name these eight columns in this same order, and any further
// placeholder must come after them, as the course id does at 9.
void bindCourse(SQLite::Statement &query, qint64 subject, const QString &day, const QString &dateStart,
                const QString &dateEnd, const QString &dateType, const QString &classT, qint64 classId, qint64 teacher)
{
    // The cast picks one bind overload: qint64 is long long, while int64_t is plain long on some
    // platforms, where the uncast call would be ambiguous.
    query.bind(1, static_cast<int64_t>(subject));
    bindText(query, 2, day);
    bindText(query, 3, dateStart);
    bindText(query, 4, dateEnd);
    bindText(query, 5, dateType);
    bindText(query, 6, classT);
    query.bind(7, static_cast<int64_t>(classId));
    query.bind(8, static_cast<int64_t>(teacher));
}

} // namespace

// --- Teachers ---

Rows DatabaseManager::getTeachers()
{
    SQLite::Database &db = database();
    SQLite::Statement query(db, "SELECT teach_id, fullname, gender, phone, address, specialty, qualifications, date "
                                "FROM teachers ORDER BY fullname ASC");
    return _toList(query);
}

// OR REPLACE means that a row clashing with a unique key of the table is removed and this one put
// in its place, with no error raised. The statement names no teach_id, so the caller learns it
// from the returned value.
qint64 DatabaseManager::insertTeacher(const QString &fullname, const QString &gender, const QString &phone,
                                      const QString &address, const QString &specialty, const QString &qualifications)
{
    SQLite::Database &db = database();
    SQLite::Statement insert(db, "INSERT OR REPLACE INTO teachers (fullname, gender, phone, address, specialty, "
                                 "qualifications) VALUES (?, ?, ?, ?, ?, ?)");
    // The name passes through saneName here and in updateTeacher, so both ways of writing a
    // teacher store the same form; the other fields are bound as given.
    bindText(insert, 1, saneName(fullname));
    bindText(insert, 2, gender);
    bindText(insert, 3, phone);
    bindText(insert, 4, address);
    bindText(insert, 5, specialty);
    bindText(insert, 6, qualifications);
    insert.exec();
    // The row id belongs to the connection, not the statement, so it must be read before another
    // insert runs on db.
    return db.getLastInsertRowid();
}

// Rewrites all six fields at once, so a caller must pass the unchanged ones too: an empty argument
// overwrites the stored text with an empty one. An id that matches no row is no error; the
// statement simply changes nothing.
int DatabaseManager::updateTeacher(qint64 teachId, const QString &fullname, const QString &gender, const QString &phone,
                                   const QString &address, const QString &specialty, const QString &qualifications)
{
    SQLite::Database &db = database();
    SQLite::Statement update(db, "UPDATE teachers SET fullname = ?, gender = ?, phone = ?, address = ?, "
                                 "specialty = ?, qualifications = ? WHERE teach_id = ?");
    bindText(update, 1, saneName(fullname));
    bindText(update, 2, gender);
    bindText(update, 3, phone);
    bindText(update, 4, address);
    bindText(update, 5, specialty);
    bindText(update, 6, qualifications);
    // The id is the last placeholder because WHERE follows the six assignments.
    update.bind(7, static_cast<int64_t>(teachId));
    update.exec();
    return _changes(db);
}

// The statement names only the teachers table. A course left without its teacher row would no
// longer be listed by fetchCourses, whose inner joins need a match on every side.
int DatabaseManager::deleteTeacher(qint64 teachId)
{
    SQLite::Database &db = database();
    SQLite::Statement remove(db, "DELETE FROM teachers WHERE teach_id = ?");
    remove.bind(1, static_cast<int64_t>(teachId));
    remove.exec();
    return _changes(db);
}

// --- Subjects ---

Rows DatabaseManager::getAllSubjects()
{
    SQLite::Database &db = database();
    // Newest first; subjects sharing the same date fall back to the higher id, which keeps their
    // order stable between calls.
    SQLite::Statement query(db, "SELECT sub_id, sub_title, date FROM subjects ORDER BY date DESC, sub_id DESC");
    return _toList(query);
}

// Follows the same replace rule as insertTeacher, with only the title supplied; the remaining
// columns take their defaults.
qint64 DatabaseManager::addSubject(const QString &title)
{
    SQLite::Database &db = database();
    SQLite::Statement insert(db, "INSERT OR REPLACE INTO subjects (sub_title) VALUES (?)");
    bindText(insert, 1, title);
    insert.exec();
    return db.getLastInsertRowid();
}

int DatabaseManager::updateSubject(qint64 subId, const QString &title)
{
    SQLite::Database &db = database();
    SQLite::Statement update(db, "UPDATE subjects SET sub_title = ? WHERE sub_id = ?");
    bindText(update, 1, title);
    update.bind(2, static_cast<int64_t>(subId));
    update.exec();
    return _changes(db);
}

// As with teachers, a course whose subject row is missing drops out of the joined course list.
int DatabaseManager::deleteSubject(qint64 subId)
{
    SQLite::Database &db = database();
    SQLite::Statement remove(db, "DELETE FROM subjects WHERE sub_id = ?");
    remove.bind(1, static_cast<int64_t>(subId));
    remove.exec();
    return _changes(db);
}

// --- Courses ---

Rows DatabaseManager::fetchCourses(std::optional<qint64> classId, std::optional<QStringList> classTypes,
                                   std::optional<QString> study)
{
    // The try also covers the argument check below, so a study without classTypes is logged and
    // gives an empty list instead of throwing to the caller.
    try {
        SQLite::Database &db = database();
        // The base text already holds the inner joins, so every clause added to it has to start
        // with a space.
        QString sql = QString::fromUtf8(kCourseSelect);
        QVariantList values;
        // Filtering depends on study: without it, classId and classTypes are ignored and all
        // joined courses are returned. With it, an empty classTypes list also adds no filter.
        if (study) {
            if (!classTypes)
                throw std::invalid_argument("classTypes is required when study is given");
            if (!classTypes->isEmpty()) {
                QStringList marks;
                // One placeholder per class type keeps the values out of the SQL text. For two
                // types the clause becomes "date_type = ? AND classT IN (?,?) AND class = ?" and
                // takes four values.
                for (qsizetype i = 0; i < classTypes->size(); ++i)
                    marks << QStringLiteral("?");
                sql += QStringLiteral(" WHERE date_type = ? AND classT IN (") + marks.join(QLatin1Char(',')) +
                       QStringLiteral(") AND class = ?");
                // The values must be queued in the order of the placeholders: the study, then each
                // class type, then the class id.
                values << *study;
                for (const QString &section : *classTypes)
                    values << section;
                // No level given: NULL matches no course.
                values << (classId ? QVariant(*classId) : QVariant());
            }
        }
        sql += QStringLiteral(" ORDER BY cour_id DESC;");
        SQLite::Statement query(db, sql.toStdString());
        bindAll(query, values);
        return _toList(query);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error fetching courses: ") + QString::fromUtf8(error.what());
        return {};
    }
}

// A plain INSERT, unlike those for teachers and subjects: a clash with a constraint raises an
// exception and leaves the existing row alone.
qint64 DatabaseManager::addCourse(qint64 subject, const QString &day, const QString &dateStart, const QString &dateEnd,
                                  const QString &dateType, const QString &classT, qint64 classId, qint64 teacher)
{
    SQLite::Database &db = database();
    SQLite::Statement insert(db, "INSERT INTO courses (subject, day, date_start, date_end, date_type, classT, class, "
                                 "teacher) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    bindCourse(insert, subject, day, dateStart, dateEnd, dateType, classT, classId, teacher);
    insert.exec();
    return db.getLastInsertRowid();
}

int DatabaseManager::updateCourse(qint64 courId, qint64 subject, const QString &day, const QString &dateStart,
                                  const QString &dateEnd, const QString &dateType, const QString &classT,
                                  qint64 classId, qint64 teacher)
{
    SQLite::Database &db = database();
    SQLite::Statement update(db, "UPDATE courses SET subject = ?, day = ?, date_start = ?, date_end = ?, "
                                 "date_type = ?, classT = ?, class = ?, teacher = ? WHERE cour_id = ?");
    bindCourse(update, subject, day, dateStart, dateEnd, dateType, classT, classId, teacher);
    // Comes after the eight values that bindCourse sets, matching the single placeholder in WHERE.
    update.bind(9, static_cast<int64_t>(courId));
    update.exec();
    return _changes(db);
}

int DatabaseManager::deleteCourse(qint64 courId)
{
    SQLite::Database &db = database();
    SQLite::Statement remove(db, "DELETE FROM courses WHERE cour_id = ?");
    remove.bind(1, static_cast<int64_t>(courId));
    remove.exec();
    return _changes(db);
}

} // namespace calvetra

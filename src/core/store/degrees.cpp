/*
 * Keeps degrees, which belong to a course, and the sendings that record which numbers a degree
 * went to. Reads return rows and let exceptions reach the caller, while writes catch
 * std::exception and answer with a map of error and msg. The two tables meet in the student list:
 * a number stored with a sending is later compared with the students' phones to show who has been
 * reached. Deleting a degree touches both tables and the audit trail, so it runs in one
 * transaction.
 */
#include "audit/AuditTrail.h"
#include "db/DatabaseManager.h"

#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace calvetra {

namespace {

// Carries the same two keys as errorRecord, so a caller can read msg without first checking which
// kind of answer it got.
QVariantMap okRecord()
{
    return {{QStringLiteral("error"), false}, {QStringLiteral("msg"), QString()}};
}

QVariantMap errorRecord(const QString &msg)
{
    return {{QStringLiteral("error"), true}, {QStringLiteral("msg"), msg}};
}

// what() returns raw bytes; reading them as UTF-8 keeps non-Latin text from SQLite or from
// toStdString() intact.
QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

Rows DatabaseManager::fetchDegrees()
{
    SQLite::Database &db = database();
    // Degrees of the same second keep the order they were created in, newest first.
    SQLite::Statement query(db, "SELECT degree.degree_id, degree.title, degree.date, teachers.fullname, degree.state, "
                                "classes.class_title, subjects.sub_title FROM degree "
                                "JOIN courses ON courses.cour_id = degree.course "
                                "JOIN teachers ON teachers.teach_id = courses.teacher "
                                "JOIN classes ON classes.class_id = courses.class "
                                "JOIN subjects ON subjects.sub_id = courses.subject "
                                "ORDER BY degree.date DESC, degree.degree_id DESC");
    return _toList(query);
}

// Names just the title and the course. The id, date and state that fetchDegrees reads come from
// the table's own defaults, so a change to those defaults changes what a new degree looks like.
QVariantMap DatabaseManager::insertDegree(qint64 courseId, const QString &title)
{
    try {
        SQLite::Database &db = database();
        SQLite::Statement query(db, "INSERT INTO degree (title, course) VALUES (?, ?)");
        bindAll(query, {title, courseId});
        query.exec();
        return okRecord();
    } catch (const std::exception &error) {
        return errorRecord(QStringLiteral("حدث خطأ أثناء الإدخال: ") + errorText(error));
    }
}

QVariantMap DatabaseManager::updateDegreeState(qint64 degreeId, int state)
{
    try {
        SQLite::Database &db = database();
        SQLite::Statement query(db, "UPDATE degree SET state = ? WHERE degree_id = ?");
        bindAll(query, {state, degreeId});
        query.exec();
        // An UPDATE that matches no row is not an error to SQLite and throws nothing, so an
        // unknown id has to be told from the change count. Setting a state the degree already has
        // still counts as a change and gives the ok record.
        if (_changes(db) == 0)
            return errorRecord(QStringLiteral("لم يتم العثور على درجة بهذا المعرف"));
        return okRecord();
    } catch (const std::exception &error) {
        return errorRecord(QStringLiteral("حدث خطأ أثناء تحديث الحالة: ") + errorText(error));
    }
}

QVariantMap DatabaseManager::deleteDegreeById(qint64 degreeId)
{
    try {
        SQLite::Database &db = database();
        // The sendings go with their degree, or nothing goes: the transaction rolls back when it
        // is left without commit.
        audit::RecordedWrite transaction(db);
        // Read before the deletes, since the title and subject cannot be looked up once the row is
        // gone. The LEFT JOINs keep the degree's own values even when its course or subject is not
        // found.
        QJsonObject before = audit::rowValues(
            db,
            "SELECT degree.degree_id, degree.title, degree.course, degree.state, degree.date, "
            "subjects.sub_title AS subject FROM degree LEFT JOIN courses ON courses.cour_id = degree.course "
            "LEFT JOIN subjects ON subjects.sub_id = courses.subject WHERE degree.degree_id = ?",
            degreeId);
        // Sendings refer to the degree, so they go first; in the other order they would point at a
        // missing row, which an enforced foreign key refuses.
        SQLite::Statement sendings(db, "DELETE FROM degree_send WHERE degree = ?");
        bindValue(sendings, 1, degreeId);
        // exec() returns the number of rows deleted, kept here because the audit record stores it
        // as "sendings": a degree sent to 12 numbers is recorded with 12.
        const int sent = sendings.exec();
        SQLite::Statement degree(db, "DELETE FROM degree WHERE degree_id = ?");
        bindValue(degree, 1, degreeId);
        // The trail gets an entry when a degree row was really removed. An id without a degree
        // appends nothing and still ends in the ok record.
        if (degree.exec() > 0) {
            before.insert(QStringLiteral("sendings"), sent);
            audit::append(db,
                          {audit::Kind::DegreeDeleted,
                           QStringLiteral("degree"),
                           degreeId,
                           QStringLiteral("حذف قائمة الدرجات %1").arg(before.value(QStringLiteral("title")).toString()),
                           before,
                           {}});
        }
        // Comes after the append, so the deletion and its audit entry become permanent together;
        // an exception from any step above skips it.
        transaction.commit();
        return okRecord();
    } catch (const std::exception &error) {
        return errorRecord(QStringLiteral("حدث خطأ أثناء حذف الدرجة: ") + errorText(error));
    }
}

Rows DatabaseManager::fetchDegreeCourses(qint64 classId, const QStringList &classTypes, const QString &study)
{
    SQLite::Database &db = database();
    // With every section cleared nothing matches; all courses of every level would be a wrong offer.
    if (classTypes.isEmpty())
        return {};
    // One placeholder per section, as SQLite cannot bind a list to a single one. Two sections give
    // "IN (?,?)", and the section texts themselves stay out of the SQL.
    QStringList marks;
    for (qsizetype i = 0; i < classTypes.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql =
        QStringLiteral("SELECT courses.cour_id, subjects.sub_id AS subject, subjects.sub_title, courses.day, "
                       "courses.classT, courses.date_start, courses.date_end, courses.date_type, courses.class, "
                       "teachers.fullname AS teacher, classes.class_title, courses.date FROM courses "
                       "JOIN subjects ON subjects.sub_id = courses.subject "
                       "JOIN teachers ON teachers.teach_id = courses.teacher "
                       "JOIN classes ON classes.class_id = courses.class "
                       "WHERE courses.date_type = ? AND courses.classT IN (") +
        marks.join(QLatin1Char(',')) + QStringLiteral(") AND courses.class = ? ORDER BY courses.cour_id DESC");
    SQLite::Statement query(db, sql.toStdString());
    // Values must follow the order of the placeholders: study, then the sections, then the class.
    // Sections A and B make four values: study, A, B, classId.
    QVariantList values{study};
    for (const QString &section : classTypes)
        values << section;
    values << classId;
    bindAll(query, values);
    return _toList(query);
}

Rows DatabaseManager::fetchDegreeSendStudents(qint64 degreeId)
{
    SQLite::Database &db = database();
    // Each phone meets at most one sending of the degree (the first recorded), so a number
    // confirmed twice never lists its student twice. A blank or "null" phone is no number: it
    // never meets a sending, or one such line would mark every other one as sent.
    SQLite::Statement query(db, "SELECT s.stud_id, s.fullname, s.phone1, s.phone2, "
                                "ds1.ds_id AS ds_id_phone1, ds1.toNumber AS toNumber_phone1, ds1.date AS date_phone1, "
                                "ds2.ds_id AS ds_id_phone2, ds2.toNumber AS toNumber_phone2, ds2.date AS date_phone2 "
                                "FROM student s "
                                "LEFT JOIN degree_send ds1 ON ds1.ds_id = (SELECT MIN(x.ds_id) FROM degree_send x "
                                "WHERE x.toNumber = s.phone1 AND x.degree = ? AND TRIM(s.phone1) NOT IN ('', 'null')) "
                                "LEFT JOIN degree_send ds2 ON ds2.ds_id = (SELECT MIN(y.ds_id) FROM degree_send y "
                                "WHERE y.toNumber = s.phone2 AND y.degree = ? AND TRIM(s.phone2) NOT IN ('', 'null')) "
                                "JOIN courses co ON s.class = co.class "
                                "JOIN degree d ON co.cour_id = d.course "
                                "WHERE d.degree_id = ? "
                                "ORDER BY COALESCE(s.fullname, '') DESC");
    // The same id fills three placeholders: one in each phone's subquery and one in the WHERE that
    // picks the degree. Students without a sending stay in the list with null ds_id columns
    // because of the LEFT JOINs.
    bindAll(query, {degreeId, degreeId, degreeId});
    return _toList(query);
}

// The number is stored as given, and fetchDegreeSendStudents compares it with phone1 and phone2
// for equality. It has to be written exactly as the student's phone is, or the student goes on
// showing as not sent.
QVariantMap DatabaseManager::insertDegreeSend(qint64 degreeId, qint64 studentId, const QString &number)
{
    try {
        SQLite::Database &db = database();
        SQLite::Statement query(db, "INSERT INTO degree_send (student, degree, toNumber) VALUES (?, ?, ?)");
        bindAll(query, {studentId, degreeId, number});
        query.exec();
        return okRecord();
    } catch (const std::exception &error) {
        return errorRecord(QStringLiteral("حدث خطأ أثناء الإدخال: ") + errorText(error));
    }
}

} // namespace calvetra

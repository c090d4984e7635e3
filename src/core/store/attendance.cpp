/*
 * Records, lists and deletes the attendance of students at lectures. insertAttendance finds the
 * student by id or card, looks for a row of the same day, lecture and year, and only then writes
 * one; the other methods read those rows back or delete them by a_id. Days are compared as text,
 * so callers have to pass them in the form insertAttendance stores. Database errors become an
 * error row, false or an empty list with a log line, except in getStudentAttendanceOverview, which
 * lets them through to its caller.
 */
#include "app/Clock.h"
#include "audit/AuditTrail.h"
#include "db/DatabaseManager.h"
#include "text/Formats.h"

#include <QDebug>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cstdio>
#include <optional>
#include <string>

namespace calvetra {

namespace {

// The values getStudentAttendanceOverview accepts as its mode, compared letter for letter.
const QString kModeAll = QStringLiteral("الطلاب");
const QString kModePresent = QStringLiteral("الحضور");
const QString kModeAbsent = QStringLiteral("الغياب");

void log(const QString &line)
{
    // noquote prints the text as it is, where qDebug would put quotes round a QString and escape
    // characters in it.
    qDebug().noquote() << line;
}

// "?,?,?" for an IN list of n values.
std::string marks(qsizetype n)
{
    std::string text;
    // Two bytes for each value are enough: three values give "?,?,?", five characters out of six
    // reserved.
    text.reserve(static_cast<size_t>(n) * 2);
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0)
            text += ',';
        text += '?';
    }
    return text;
}

// yyyy-MM-dd and HH:mm:ss, local; formatted by hand as this runs on every card read.
std::string dayText(const QDate &date)
{
    // Room for the worst case: three ints of up to 11 characters, two dashes and the closing zero
    // make 36. The padding gives each ordinary date one spelling, such as 2031-03-05, which the
    // equality tests in the queries rely on.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return text;
}

std::string timeText(const QTime &time)
{
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour(), time.minute(), time.second());
    return text;
}

Row stateResult(const char *state)
{
    // fromLatin1 reads one byte as one character, so a state must not hold Arabic text;
    // errorResult takes a QString for that.
    return {{QStringLiteral("state"), QString::fromLatin1(state)}};
}

Row errorResult(const QString &msg)
{
    return {{QStringLiteral("error"), true}, {QStringLiteral("msg"), msg}};
}

// "[A, B]" -> {"A", "B"}
QStringList sectionsOf(const QString &listText)
{
    // Brackets are dropped wherever they stand and empty parts are skipped, so "[A, , B]" gives A
    // and B, and "[]" gives an empty list. A comma always separates, so a section's own name
    // cannot contain one.
    QString text = listText;
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    QStringList sections;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString section = part.trimmed();
        if (!section.isEmpty())
            sections << section;
    }
    return sections;
}

// Moves the caller's index past the sections: two of them starting at 4 fill 4 and 5 and leave 6
// for the next bind.
void bindSections(SQLite::Statement &query, int &index, const QStringList &sections)
{
    for (const QString &section : sections)
        query.bind(index++, section.toStdString());
}

// Who was marked present at which lecture, by name as well, for the deletion's record.
const char *const kAttendanceValues =
    "SELECT attendance.a_id, attendance.date, attendance.time, attendance.year, attendance.user AS student, "
    "student.fullname AS student_name, attendance.course, subjects.sub_title AS subject FROM attendance "
    "LEFT JOIN student ON student.stud_id = attendance.user "
    "LEFT JOIN courses ON courses.cour_id = attendance.course "
    "LEFT JOIN subjects ON subjects.sub_id = courses.subject WHERE attendance.a_id = ?";

} // namespace

// The key of the returned row tells the outcome: "id" when attendance was written, "state" for an
// unknown card or a repeat, "error" for an unusable id or a database error.
Row DatabaseManager::insertAttendance(int courseId, const QString &form, const QString &code, const QString &year)
{
    // The clock is read once, so the day and the time belong together even when the call runs
    // across midnight.
    const QDateTime now = Clock::now();
    const std::string day = dayText(now.date());
    const std::string time = timeText(now.time());
    const std::string yearText = year.toStdString();

    try {
        // Stays empty when the code is no number or the form is neither "id" nor "card"; both
        // cases end in the "Invalid user ID" error below.
        std::optional<qint64> studentId;
        if (form == QLatin1String("id")) {
            // toLongLong clears ok for an empty text or one like "12a", so a partly numeric code
            // is not cut down to 12.
            bool ok = false;
            const qint64 id = code.toLongLong(&ok);
            if (ok)
                studentId = id;
        } else if (form == QLatin1String("card")) {
            // "null" and "" are how a student without a card is stored; they never name one.
            if (isNullText(code))
                return stateResult("User not found");
            auto find = cachedStatement("SELECT stud_id FROM student WHERE code = ?");
            find->bind(1, code.toStdString());
            if (!find->executeStep())
                return stateResult("User not found");
            studentId = find->getColumn(0).getInt64();
        }
        if (!studentId)
            return errorResult(QStringLiteral("Invalid user ID"));

        {
            // A repeat is the same student, day, lecture and year. The time is left out: a card
            // read at 09:00 and again at 09:05 gives "Already done" the second time, while another
            // lecture on that day gets a row of its own.
            auto check =
                cachedStatement("SELECT a_id FROM attendance WHERE user = ? AND date = ? AND course = ? AND year = ?");
            // qint64 is long long, but int64_t is long on 64-bit Linux, where the call would be
            // ambiguous between the bind overloads without the cast.
            check->bind(1, static_cast<int64_t>(*studentId));
            check->bind(2, day);
            check->bind(3, courseId);
            check->bind(4, yearText);
            if (check->executeStep())
                return stateResult("Already done");
        }

        auto insert = cachedStatement("INSERT INTO attendance (date, time, user, course, year) VALUES (?, ?, ?, ?, ?)");
        insert->bind(1, day);
        insert->bind(2, time);
        insert->bind(3, static_cast<int64_t>(*studentId));
        insert->bind(4, courseId);
        insert->bind(5, yearText);
        insert->exec();
        // The value is the fixed word "done", not the a_id of the new row.
        return {{QStringLiteral("id"), QStringLiteral("done")}};
    } catch (const std::exception &error) {
        return errorResult(QString::fromUtf8(error.what()));
    }
}

bool DatabaseManager::deleteAttendance(qint64 attendanceId)
{
    try {
        // A result of zero and an exception both come back as false; only the exception is logged.
        return audit::deleteRecorded(database(), attendanceId,
                                     {audit::Kind::AttendanceDeleted, QStringLiteral("attendance"), kAttendanceValues,
                                      "DELETE FROM attendance WHERE a_id = ?1", [](const QJsonObject &before) {
                                          // The keys read here are column aliases in
                                          // kAttendanceValues, so the two have to be renamed
                                          // together. Its LEFT JOINs keep the row when the student
                                          // or lecture is gone, and the missing name then shows as
                                          // empty text. Passing all three values to one arg() call
                                          // keeps a "%1" inside a name from being filled in.
                                          return QStringLiteral("حذف حضور الطالب %1 في محاضرة %2 يوم %3")
                                              .arg(before.value(QStringLiteral("student_name")).toString(),
                                                   before.value(QStringLiteral("subject")).toString(),
                                                   formatDateOnly(before.value(QStringLiteral("date")).toString()));
                                      }}) > 0;
    } catch (const std::exception &error) {
        log(QStringLiteral("Error deleting attendance: ") + QString::fromUtf8(error.what()));
        return false;
    }
}

Rows DatabaseManager::fetchAttendanceStudents(int classId, const QStringList &classTypes, int courseId,
                                              const QString &day, const QString &study)
{
    try {
        // Without sections there is nothing to match, so no query is built with an empty IN list.
        if (classTypes.isEmpty())
            return {};
        // Class, section and study are those of the student's row today, so a student moved to
        // another class leaves the lists of the old one. The inner join also drops attendance
        // whose student no longer exists. The highest a_id comes first.
        const std::string sql = "SELECT attendance.a_id AS a_id, student.stud_id AS stud_id, "
                                "student.fullname AS fullname, student.gender AS gender, attendance.time AS time "
                                "FROM attendance JOIN student ON student.stud_id = attendance.user "
                                "WHERE student.study = ? AND attendance.course = ? AND student.class = ? "
                                "AND student.classType IN (" +
                                marks(classTypes.size()) +
                                ") AND attendance.date = ? "
                                "ORDER BY attendance.a_id DESC";
        auto query = cachedStatement(sql.c_str());
        // Values are bound in the order of the question marks: study, lecture, class, the
        // sections, then the day. With two sections the day is number 6.
        int index = 1;
        query->bind(index++, study.toStdString());
        query->bind(index++, courseId);
        query->bind(index++, classId);
        bindSections(*query, index, classTypes);
        query->bind(index, day.toStdString());
        return _toList(*query);
    } catch (const std::exception &error) {
        // The caller sees the same empty list as when nobody attended; this log line is the only
        // difference.
        log(QStringLiteral("Error fetching attendance: ") + QString::fromUtf8(error.what()));
        return {};
    }
}

Rows DatabaseManager::getStudentAttendanceOverview(const QString &classTypes, int classId, const QString &study,
                                                   const QString &mode, const QVariant &course, const QString &date)
{
    SQLite::Database &db = database();
    const QStringList sections = sectionsOf(classTypes);
    // Tested ahead of the mode, so an empty section list gives no rows in any mode.
    if (sections.isEmpty())
        return {};
    const std::string in = marks(sections.size());

    // Lists the whole class, so the lecture and date arguments are not looked at and may be empty.
    if (mode == kModeAll) {
        SQLite::Statement query(db, "SELECT stud_id, fullname, gender FROM student "
                                    "WHERE classType IN (" +
                                        in + ") AND study = ? AND class = ? ORDER BY fullname ASC");
        int index = 1;
        bindSections(query, index, sections);
        query.bind(index++, study.toStdString());
        query.bind(index, classId);
        return _toList(query);
    }

    // Present and absent have a meaning only for one lecture on one day, so both values are
    // required from here on.
    if (isNullText(course) || date.isEmpty())
        return {};

    // The same rows and order as fetchAttendanceStudents, with the lecture arriving as a QVariant
    // and bound through bindValue.
    if (mode == kModePresent) {
        SQLite::Statement query(db, "SELECT attendance.a_id AS a_id, student.stud_id AS stud_id, "
                                    "student.fullname AS fullname, student.gender AS gender, "
                                    "attendance.time AS time "
                                    "FROM attendance JOIN student ON student.stud_id = attendance.user "
                                    "WHERE student.study = ? AND attendance.course = ? AND student.class = ? "
                                    "AND student.classType IN (" +
                                        in + ") AND attendance.date = ? ORDER BY attendance.a_id DESC");
        int index = 1;
        query.bind(index++, study.toStdString());
        bindValue(query, index++, course);
        query.bind(index++, classId);
        bindSections(query, index, sections);
        query.bind(index, date.toStdString());
        return _toList(query);
    }

    // The date and lecture tests belong in the ON clause: a student with no matching attendance
    // then keeps a row with a NULL a_id, which the WHERE picks out. Moved into the WHERE they
    // would reject exactly those rows. There is no attendance to name here, so the a_id column
    // holds the stud_id and must not be given to deleteAttendance.
    if (mode == kModeAbsent) {
        // Absent means absent from this lecture: a student present at another lecture that day
        // is still listed, so the list, the counter and the printed sheet tell the same story.
        SQLite::Statement query(db, "SELECT DISTINCT student.stud_id AS a_id, student.stud_id AS stud_id, "
                                    "student.fullname AS fullname, student.gender AS gender "
                                    "FROM student LEFT JOIN attendance ON attendance.user = student.stud_id "
                                    "AND attendance.date = ? AND attendance.course = ? "
                                    "WHERE student.classType IN (" +
                                        in +
                                        ") AND student.study = ? AND student.class = ? "
                                        "AND attendance.a_id IS NULL ORDER BY student.fullname DESC");
        // The join stands before the WHERE in the SQL, so the date and the lecture are numbers 1
        // and 2 here, unlike in the present list.
        int index = 1;
        query.bind(index++, date.toStdString());
        bindValue(query, index++, course);
        bindSections(query, index, sections);
        query.bind(index++, study.toStdString());
        query.bind(index, classId);
        return _toList(query);
    }

    // A mode that is none of the three gives an empty list, not an error.
    return {};
}

Rows DatabaseManager::fetchAttendanceCourses(int classId, const QStringList &classTypes, const QString &study)
{
    try {
        SQLite::Database &db = database();
        if (classTypes.isEmpty())
            return {};
        // Here the study is compared with the lecture's date_type and the sections with its
        // classT. The joins are inner ones, so a lecture whose subject, teacher or class row is
        // missing is left out.
        SQLite::Statement query(db, "SELECT courses.cour_id AS cour_id, subjects.sub_id AS subject, "
                                    "subjects.sub_title AS sub_title, courses.day AS day, courses.classT AS classT, "
                                    "courses.date_start AS date_start, courses.date_end AS date_end, "
                                    "courses.date_type AS date_type, courses.class AS class, "
                                    "teachers.fullname AS teacher, classes.class_title AS class_title, "
                                    "courses.date AS date FROM courses "
                                    "JOIN subjects ON subjects.sub_id = courses.subject "
                                    "JOIN teachers ON teachers.teach_id = courses.teacher "
                                    "JOIN classes ON classes.class_id = courses.class "
                                    "WHERE courses.date_type = ? AND courses.classT IN (" +
                                        marks(classTypes.size()) +
                                        ") AND courses.class = ? ORDER BY courses.cour_id DESC");
        // The study is number 1 and the sections follow from 2, so with three sections the class
        // is number 5.
        int index = 1;
        query.bind(index++, study.toStdString());
        bindSections(query, index, classTypes);
        query.bind(index, classId);
        return _toList(query);
    } catch (const std::exception &error) {
        log(QStringLiteral("Error fetching courses: ") + QString::fromUtf8(error.what()));
        return {};
    }
}

} // namespace calvetra

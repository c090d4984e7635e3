/*
 * Answers small read-only lookups chosen by a type name: lists of teachers, subjects, students and
 * cycles, and a count of students. Each branch builds its own statement and returns rows keyed by
 * column. Params matter to the student and totalStudent branches alone. Nothing is caught here, so
 * bad arguments and database errors both reach the caller as exceptions.
 */
#include "db/DatabaseManager.h"

#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <stdexcept>

namespace calvetra {

Rows DatabaseManager::getData(const QString &type, const QVariantMap &params)
{
    SQLite::Database &db = database();

    if (type == QLatin1String("teacher")) {
        SQLite::Statement query(db, "SELECT teach_id, fullname FROM teachers ORDER BY fullname ASC");
        return _toList(query);
    }
    if (type == QLatin1String("subject")) {
        SQLite::Statement query(db, "SELECT sub_id, sub_title FROM subjects ORDER BY sub_title ASC");
        return _toList(query);
    }
    if (type == QLatin1String("student")) {
        // With params stud_id: that one student, for a form opened for them.
        const bool one = params.contains(QStringLiteral("stud_id"));
        // The placeholder is in the SQL just when one student is asked for, and the bind below
        // follows the same flag. Binding index 1 in a statement without placeholders would throw.
        SQLite::Statement query(db, std::string("SELECT student.stud_id, student.fullname, classes.class_title, "
                                                "student.classType, student.study FROM student "
                                                "JOIN classes ON classes.class_id = student.class ") +
                                        (one ? "WHERE student.stud_id = ? " : "") + "ORDER BY student.fullname ASC");
        if (one)
            query.bind(1, static_cast<int64_t>(params.value(QStringLiteral("stud_id")).toLongLong()));
        return _toList(query);
    }
    if (type == QLatin1String("cycles")) {
        SQLite::Statement query(db, "SELECT cycles.cycle_id, cycles.cost, cycles.percentage, cycles.currency, "
                                    "teachers.fullname, subjects.sub_title AS subject, cycles.date, cycles.day, "
                                    "cycles.time_start, cycles.time_end FROM cycles "
                                    "JOIN teachers ON teachers.teach_id = cycles.teacher "
                                    "JOIN subjects ON subjects.sub_id = cycles.subject "
                                    "ORDER BY cycles.date DESC");
        return _toList(query);
    }
    if (type == QLatin1String("totalStudent")) {
        // Checks that the keys are present, not what they hold, so a missing filter raises an
        // error instead of quietly counting with an empty value.
        if (!params.contains(QStringLiteral("study")) || !params.contains(QStringLiteral("class")) ||
            !params.contains(QStringLiteral("classTypes")))
            throw std::invalid_argument("Missing required parameters for totalStudent");
        const QStringList sections = params.value(QStringLiteral("classTypes")).toStringList();
        // No sections means no students. The answer has the same shape as the query's, one row
        // with total, so callers need no special case.
        if (sections.isEmpty())
            return {Row{{QStringLiteral("total"), qint64(0)}}};
        QStringList marks;
        for (qsizetype i = 0; i < sections.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql = QStringLiteral("SELECT COUNT(*) AS total FROM student WHERE study = ? AND class = ? "
                                           "AND classType IN (") +
                            marks.join(QLatin1Char(',')) + QStringLiteral(")");
        SQLite::Statement query(db, sql.toStdString());
        // Study and class come first, then the sections, as in the SQL. Three sections give "IN
        // (?,?,?)" and five bound values.
        QVariantList values{params.value(QStringLiteral("study")).toString(),
                            params.value(QStringLiteral("class")).toLongLong()};
        for (const QString &section : sections)
            values << section;
        bindAll(query, values);
        return _toList(query);
    }
    // Reached when no branch above matched; the comparison is case-sensitive, so "Teacher" ends
    // here too.
    throw std::invalid_argument(QStringLiteral("Invalid type: %1").arg(type).toStdString());
}

} // namespace calvetra

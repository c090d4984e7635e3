#include "app/Clock.h"
#include "db/DatabaseManager.h"
#include "store/MoneyRules.h"

#include <QDebug>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <stdexcept>
#include <string>

namespace calvetra {

namespace {

void log(const QString &line)
{
    qDebug().noquote() << line;
}

// "?,?,?" for an IN list of n values.
std::string marks(qsizetype n)
{
    std::string text;
    for (qsizetype i = 0; i < n; ++i)
        text += i > 0 ? ",?" : "?";
    return text;
}

// An id typed as text: bound as an integer when it reads as one, so the indexes serve it;
// anything else stays text and matches no row.
QVariant idValue(const QString &id)
{
    bool ok = false;
    const qint64 number = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(number) : QVariant(id);
}

// Figures that are one statement without values.
const char *plainFigure(const QString &kind)
{
    if (kind == QLatin1String("student"))
        return "SELECT COUNT(stud_id) AS Student FROM student";
    if (kind == QLatin1String("teacher"))
        return "SELECT COUNT(*) AS Teachers FROM teachers";
    if (kind == QLatin1String("PayAll"))
        return "SELECT SUM(money) AS total FROM pay";
    if (kind == QLatin1String("freeStudent"))
        return "SELECT COUNT(stud_id) AS Student FROM student WHERE isFree = 1";
    if (kind == QLatin1String("cycles"))
        return "SELECT COUNT(cycle_id) AS total_cycles FROM cycles";
    if (kind == QLatin1String("subscribe"))
        // A student subscribed twice to one cycle (stored before that was refused) is one subscription.
        return "SELECT COUNT(*) AS total_Subscribe FROM (SELECT DISTINCT student, cycles FROM subscribe)";
    if (kind == QLatin1String("expenses"))
        return "SELECT SUM(amount) AS total_Expenses FROM expenses";
    return nullptr;
}

// Payments are summed per cycle and currency first, so the joins that follow touch a few hundred
// groups rather than every payment.
const char *const kEarningsSql = "WITH paid AS (SELECT cycles, currency, SUM(money) AS total, "
                                 "SUM(CASE WHEN substr(date, 1, 7) = ?1 THEN money ELSE 0 END) AS monthly, "
                                 "SUM(CASE WHEN substr(date, 1, 4) = ?2 THEN money ELSE 0 END) AS yearly "
                                 "FROM pay GROUP BY cycles, currency) "
                                 "SELECT paid.currency AS currency, t.teach_id AS teacher, t.fullname AS teacher_name, "
                                 "c.percentage AS percentage, s.sub_title AS subject_title, "
                                 "SUM(paid.total) AS TotalEarnings, SUM(paid.monthly) AS MonthlyEarnings, "
                                 "SUM(paid.yearly) AS YearlyEarnings, "
                                 "SUM(paid.total * c.percentage / 100.0) AS InstituteShare, "
                                 "SUM(paid.monthly * c.percentage / 100.0) AS MonthlyInstituteShare "
                                 "FROM paid JOIN cycles c ON c.cycle_id = paid.cycles "
                                 "JOIN teachers t ON t.teach_id = c.teacher "
                                 "JOIN subjects s ON s.sub_id = c.subject "
                                 "GROUP BY t.teach_id, paid.currency, c.percentage, s.sub_title "
                                 "ORDER BY t.teach_id, paid.currency, s.sub_title, c.percentage";

// Each teacher is owed what the cycle report calls its cycles' remaining revenue: every
// subscriber's debt by the shared money rules. Teachers who are owed nothing (or were overpaid)
// do not lower the total.
QString requiredSql()
{
    return QStringLiteral("WITH enrolled AS (") + QLatin1String(money::kSubscribers) +
           QStringLiteral("), paid AS (") + QLatin1String(money::kPaidPairs) +
           QStringLiteral(" GROUP BY cycles, student), owed AS (SELECT c.teacher AS teacher, SUM(") +
           QLatin1String(money::kOwed) +
           QStringLiteral(") AS amount FROM enrolled e JOIN cycles c ON c.cycle_id = e.cycles "
                          "LEFT JOIN paid p ON p.cycles = e.cycles AND p.student = e.student GROUP BY c.teacher) "
                          "SELECT SUM(amount) AS total_amount_required FROM owed WHERE amount > 0");
}

// A degree's pie counts students, not sendings: a student reached on both phones (or twice on one)
// is sent once, and sent plus not sent is the size of the class.
const char *const kDegreeSql =
    "WITH sizes AS (SELECT class, COUNT(*) AS students FROM student GROUP BY class), "
    "sent AS (SELECT ds.degree AS degree, COUNT(DISTINCT ds.student) AS students FROM degree_send ds "
    "JOIN degree d ON d.degree_id = ds.degree JOIN courses co ON co.cour_id = d.course "
    "JOIN student st ON st.stud_id = ds.student AND st.class = co.class GROUP BY ds.degree) "
    "SELECT d.degree_id AS degree_id, d.title AS title, d.state AS state, cl.class_title AS class_title, "
    "IFNULL(sent.students, 0) AS sent_count, "
    "IFNULL(sizes.students, 0) - IFNULL(sent.students, 0) AS not_sent_count "
    "FROM degree d JOIN courses co ON co.cour_id = d.course JOIN classes cl ON cl.class_id = co.class "
    "LEFT JOIN sizes ON sizes.class = co.class LEFT JOIN sent ON sent.degree = d.degree_id "
    "ORDER BY d.degree_id DESC";

} // namespace

Rows DatabaseManager::getDashboardData(const QString &kind)
{
    SQLite::Database &db = database();
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));

    if (const char *sql = plainFigure(kind)) {
        SQLite::Statement query(db, sql);
        return _toList(query);
    }
    if (kind == QLatin1String("atte")) {
        SQLite::Statement query(db, "SELECT COUNT(*) AS Attendance FROM attendance WHERE date = ?");
        query.bind(1, today.toStdString());
        return _toList(query);
    }
    if (kind == QLatin1String("requiredEarnings")) {
        SQLite::Statement query(db, requiredSql().toStdString());
        return _toList(query);
    }
    if (kind == QLatin1String("Earnings")) {
        SQLite::Statement query(db, kEarningsSql);
        query.bind(1, today.left(7).toStdString());
        query.bind(2, today.left(4).toStdString());
        return _toList(query);
    }
    if (kind == QLatin1String("degree_status")) {
        SQLite::Statement query(db, kDegreeSql);
        return _toList(query);
    }
    throw std::invalid_argument(QString(QStringLiteral("Invalid type: ") + kind).toStdString());
}

Rows DatabaseManager::fetchAttendanceStats(int classId, const QStringList &classTypes, int lectureId,
                                           const QString &study)
{
    try {
        SQLite::Database &db = database();
        if (classTypes.isEmpty())
            return {};
        SQLite::Statement query(db, "SELECT s.stud_id AS stud_id, s.fullname AS stud_name, s.study AS study, "
                                    "s.class AS class, cl.class_title AS class_title, s.classType AS classType, "
                                    "s.gender AS gender, COUNT(a.a_id) AS total "
                                    "FROM student s JOIN classes cl ON cl.class_id = s.class "
                                    "LEFT JOIN attendance a ON a.user = s.stud_id AND a.course = ? "
                                    "WHERE s.class = ? AND s.study = ? AND s.classType IN (" +
                                        marks(classTypes.size()) +
                                        ") GROUP BY s.stud_id ORDER BY total DESC, s.stud_id ASC");
        QVariantList values{lectureId, classId, study};
        for (const QString &section : classTypes)
            values << section;
        bindAll(query, values);
        return _toList(query);
    } catch (const std::exception &error) {
        log(QStringLiteral("Error fetching attendance stats: ") + QString::fromUtf8(error.what()));
        return {};
    }
}

int DatabaseManager::getTotalStudyDays(int classId, const QStringList &classTypes, const QString &study)
{
    try {
        SQLite::Database &db = database();
        if (classTypes.isEmpty())
            return 0;
        SQLite::Statement query(db, "SELECT COUNT(DISTINCT a.date) AS days FROM courses c "
                                    "JOIN attendance a ON a.course = c.cour_id "
                                    "WHERE c.class = ? AND c.classT IN (" +
                                        marks(classTypes.size()) + ") AND c.date_type = ?");
        QVariantList values{classId};
        for (const QString &section : classTypes)
            values << section;
        values << study;
        bindAll(query, values);
        if (!query.executeStep() || query.getColumn(0).isNull())
            return 0;
        return query.getColumn(0).getInt();
    } catch (const std::exception &error) {
        log(QStringLiteral("Error fetching total study days: ") + QString::fromUtf8(error.what()));
        return 0;
    }
}

std::optional<Row> DatabaseManager::getFirstAndLastAttendanceDate(int classId, const QStringList &classTypes,
                                                                  const QString &lectureId, const QString &study)
{
    SQLite::Database &db = database();
    SQLite::Statement query(db, "SELECT MIN(a.date) AS first_date, MAX(a.date) AS last_date FROM student s "
                                "JOIN attendance a ON a.user = s.stud_id AND a.course = ? "
                                "WHERE s.class = ? AND s.study = ? AND s.classType IN (" +
                                    marks(classTypes.size()) + ")");
    QVariantList values{idValue(lectureId), classId, study};
    for (const QString &section : classTypes)
        values << section;
    bindAll(query, values);
    const Rows rows = _toList(query);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

Rows DatabaseManager::getStudentAttendanceInRange(const QString &lectureId, const QString &end, const QString &start,
                                                  const QString &studentId)
{
    SQLite::Database &db = database();
    SQLite::Statement query(db, "SELECT a.user AS user, st.stud_id AS stud_id, st.fullname AS fullname, "
                                "st.gender AS gender, a.time AS time, sub.sub_title AS subject, a.date AS date "
                                "FROM attendance a JOIN student st ON st.stud_id = a.user "
                                "JOIN courses co ON co.cour_id = a.course "
                                "JOIN subjects sub ON sub.sub_id = co.subject "
                                "WHERE st.stud_id = ? AND a.course = ? AND a.date BETWEEN ? AND ? "
                                "ORDER BY a.a_id DESC");
    bindAll(query, {idValue(studentId), idValue(lectureId), start, end});
    return _toList(query);
}

} // namespace calvetra

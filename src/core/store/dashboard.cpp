#include "app/Clock.h"
#include "db/DatabaseManager.h"
#include "db/BareStatement.h"
#include "money/CycleLedger.h"
#include "money/HomeMoney.h"
#include "store/DashboardState.h"

#include <QDebug>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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
        return "SELECT currency, SUM(money) AS total FROM pay GROUP BY currency ORDER BY currency";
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

// A degree's pie counts students, not sendings: a student reached on both phones (or twice on one)
// is sent once, and sent plus not sent is the size of the class. The degrees come with the size of
// their class; who was sent is counted beside them (see degreeRows).
const char *const kDegreeSql =
    "WITH sizes AS (SELECT class, COUNT(*) AS students FROM student GROUP BY class) "
    "SELECT d.degree_id AS degree_id, d.title AS title, d.state AS state, cl.class_title AS class_title, "
    "IFNULL(sizes.students, 0) AS class_size "
    "FROM degree d JOIN courses co ON co.cour_id = d.course JOIN classes cl ON cl.class_id = co.class "
    "LEFT JOIN sizes ON sizes.class = co.class "
    "ORDER BY d.degree_id DESC";

// The students sent each degree: those of its lecture's class level among its sendings, each once.
// Joining every sending to its student in SQL looks the students up one at a time; here the levels
// are read once and the sendings walked in (degree, student) order.
std::unordered_map<int64_t, int64_t> sentStudents(sqlite3 *db)
{
    // A class level as SQL compares two of them: a whole number, or nothing that can equal one.
    auto levels = [db](const char *sql) {
        std::unordered_map<int64_t, int64_t> levels;
        BareStatement query(db, sql);
        while (query.step())
            if (query.whole(1))
                levels.emplace(query.integer(0), query.integer(1));
        return levels;
    };
    const std::unordered_map<int64_t, int64_t> studentLevel = levels("SELECT stud_id, class FROM student");
    const std::unordered_map<int64_t, int64_t> degreeLevel =
        levels("SELECT d.degree_id, co.class FROM degree d JOIN courses co ON co.cour_id = d.course");
    std::unordered_map<int64_t, int64_t> sent;
    BareStatement sendings(db, "SELECT degree, student FROM degree_send ORDER BY degree, student");
    std::optional<std::pair<int64_t, int64_t>> last;
    while (sendings.step()) {
        if (!sendings.whole(0) || !sendings.whole(1))
            continue;
        const std::pair<int64_t, int64_t> pair{sendings.integer(0), sendings.integer(1)};
        if (pair == last)
            continue;
        last = pair;
        const auto degree = degreeLevel.find(pair.first);
        const auto student = studentLevel.find(pair.second);
        if (degree != degreeLevel.end() && student != studentLevel.end() && degree->second == student->second)
            ++sent[pair.first];
    }
    return sent;
}

Rows degreeRows(SQLite::Database &db)
{
    const std::unordered_map<int64_t, int64_t> sent = sentStudents(db.getHandle());
    SQLite::Statement query(db, kDegreeSql);
    Rows rows = DatabaseManager::_toList(query);
    for (Row &row : rows) {
        const auto found = sent.find(row.value(QStringLiteral("degree_id")).toLongLong());
        const qint64 count = found == sent.end() ? 0 : found->second;
        row.insert(QStringLiteral("sent_count"), count);
        row.insert(QStringLiteral("not_sent_count"), row.take(QStringLiteral("class_size")).toLongLong() - count);
    }
    return rows;
}

} // namespace

Rows dashboardRows(SQLite::Database &db, const QString &kind, const QDate &today)
{
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));

    if (const char *sql = plainFigure(kind)) {
        SQLite::Statement query(db, sql);
        return DatabaseManager::_toList(query);
    }
    if (kind == QLatin1String("atte")) {
        // Each lecture's rows of the day lie together in the (course, date) index: the lectures are
        // stepped through it, one seek each, instead of keeping an index by date for this count.
        SQLite::Statement query(db, "WITH RECURSIVE lectures(course) AS (SELECT MIN(course) FROM attendance "
                                    "UNION ALL SELECT (SELECT MIN(course) FROM attendance WHERE course > "
                                    "lectures.course) FROM lectures WHERE lectures.course IS NOT NULL) "
                                    "SELECT COUNT(*) AS Attendance FROM lectures JOIN attendance a "
                                    "ON a.course = lectures.course AND a.date = ?");
        query.bind(1, day.toStdString());
        return DatabaseManager::_toList(query);
    }
    if (kind == QLatin1String("requiredEarnings") || kind == QLatin1String("Earnings")) {
        const std::shared_ptr<const Ledger> ledger = sumLedgerOn(db, today);
        return kind == QLatin1String("Earnings") ? earningsRows(db, *ledger) : owedRows(db, *ledger);
    }
    if (kind == QLatin1String("degree_status"))
        return degreeRows(db);
    throw std::invalid_argument(QString(QStringLiteral("Invalid type: ") + kind).toStdString());
}

Rows DatabaseManager::getDashboardData(const QString &kind)
{
    const bool money = kind == QLatin1String("PayAll") || kind == QLatin1String("Earnings") ||
                       kind == QLatin1String("requiredEarnings");
    if (!money)
        return dashboardRows(database(), kind, Clock::today());
    const std::shared_ptr<const Ledger> ledger =
        CycleLedger::shared().current(database(), databasePath(), Clock::today());
    if (kind == QLatin1String("PayAll"))
        return paidTotalRows(*ledger);
    return kind == QLatin1String("Earnings") ? earningsRows(database(), *ledger) : owedRows(database(), *ledger);
}

// The lecture's rows are counted per student first: they lie side by side in the (course, date,
// user) index, where looking each student up in the (user, course) index costs a page per student
// on a file that has not been read yet.
Rows DatabaseManager::fetchAttendanceStats(int classId, const QStringList &classTypes, int lectureId,
                                           const QString &study)
{
    try {
        SQLite::Database &db = database();
        if (classTypes.isEmpty())
            return {};
        SQLite::Statement query(db, "SELECT s.stud_id AS stud_id, s.fullname AS stud_name, s.study AS study, "
                                    "s.class AS class, cl.class_title AS class_title, s.classType AS classType, "
                                    "s.gender AS gender, IFNULL(a.total, 0) AS total "
                                    "FROM student s JOIN classes cl ON cl.class_id = s.class "
                                    "LEFT JOIN (SELECT user, COUNT(*) AS total FROM attendance WHERE course = ? "
                                    "GROUP BY user) a ON a.user = s.stud_id "
                                    "WHERE s.class = ? AND s.study = ? AND s.classType IN (" +
                                        marks(classTypes.size()) + ") ORDER BY total DESC, s.stud_id ASC");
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

// Counting distinct days over every row of ten years of the level's lectures sorts them all; each
// lecture's days come distinct from the index already, so only those are merged here.
int DatabaseManager::getTotalStudyDays(int classId, const QStringList &classTypes, const QString &study)
{
    try {
        SQLite::Database &db = database();
        if (classTypes.isEmpty())
            return 0;
        SQLite::Statement lectures(db, "SELECT cour_id FROM courses WHERE class = ? AND classT IN (" +
                                           marks(classTypes.size()) + ") AND date_type = ?");
        QVariantList values{classId};
        for (const QString &section : classTypes)
            values << section;
        values << study;
        bindAll(lectures, values);
        SQLite::Statement days(db, "SELECT DISTINCT date FROM attendance WHERE course = ? AND date IS NOT NULL");
        // A text and a blob of the same bytes are two days to SQL.
        std::unordered_set<std::string> seen;
        while (lectures.executeStep()) {
            days.bind(1, lectures.getColumn(0).getInt64());
            while (days.executeStep()) {
                const SQLite::Column day = days.getColumn(0);
                std::string key(1, day.getType() == SQLITE_BLOB ? 'b' : 't');
                key.append(static_cast<const char *>(day.getBlob()), static_cast<size_t>(day.getBytes()));
                seen.insert(std::move(key));
            }
            days.reset();
        }
        return static_cast<int>(seen.size());
    } catch (const std::exception &error) {
        log(QStringLiteral("Error fetching total study days: ") + QString::fromUtf8(error.what()));
        return 0;
    }
}

// The lecture's rows are walked in date order from each end up to the first one of those students;
// left to itself SQLite would look every student up instead.
std::optional<Row> DatabaseManager::getFirstAndLastAttendanceDate(int classId, const QStringList &classTypes,
                                                                  const QString &lectureId, const QString &study)
{
    SQLite::Database &db = database();
    std::string sections; // ?4, ?5, ...: the lecture (?1) is asked for twice
    for (qsizetype i = 0; i < classTypes.size(); ++i)
        sections += (i > 0 ? ",?" : "?") + std::to_string(4 + i);
    auto end = [](const char *order) {
        return std::string("(SELECT date FROM attendance INDEXED BY idx_attendance_course_date_user "
                           "WHERE course = ?1 AND date IS NOT NULL AND user IN students ORDER BY date ") +
               order + " LIMIT 1)";
    };
    SQLite::Statement query(db, "WITH students AS (SELECT stud_id FROM student "
                                "WHERE class = ?2 AND study = ?3 AND classType IN (" +
                                    sections + ")) SELECT " + end("ASC") + " AS first_date, " + end("DESC") +
                                    " AS last_date");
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

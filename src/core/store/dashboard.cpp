#include "app/Clock.h"
#include "db/DatabaseManager.h"
#include "store/DashboardCache.h"

#include <QDebug>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <limits>
#include <map>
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

// The smallest text above every text that begins with `prefix` (an ASCII date prefix).
std::string nextPrefix(std::string prefix)
{
    ++prefix.back();
    return prefix;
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
// groups rather than every payment. A date begins with the month (or year) exactly when it lies
// between it and the next prefix (?3, ?4: the last character one higher), comparing bytes as the
// column does; comparing costs far less than cutting a substring out of every payment.
const char *const kEarningsSql = "WITH paid AS (SELECT cycles, currency, SUM(money) AS total, "
                                 "SUM(CASE WHEN date >= ?1 AND date < ?3 THEN money ELSE 0 END) AS monthly, "
                                 "SUM(CASE WHEN date >= ?2 AND date < ?4 THEN money ELSE 0 END) AS yearly "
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
// subscriber's debt by the shared money rules (money::kSubscribers, kPaidPairs and kOwed: a distinct
// subscriber of an existing student and cycle owes the cycle's cost less what the student paid for
// it, a free one nothing). Teachers who are owed nothing (or were overpaid) do not lower the total.
//
// SQLite would look every subscriber up in the students and in the grouped payments one at a time,
// seconds on ten years of an institute; here the subscribers and the payments per (cycle, student)
// are walked side by side in that order, and the sums are taken as SQL's SUM takes them (nothing
// until a value comes).
Rows requiredRows(SQLite::Database &db)
{
    std::unordered_map<int64_t, bool> freeStudent; // every student, and whether free
    {
        SQLite::Statement query(db, "SELECT stud_id, CASE WHEN isFree = 1 THEN 1 ELSE 0 END FROM student");
        while (query.executeStep())
            freeStudent.emplace(query.getColumn(0).getInt64(), query.getColumn(1).getInt() == 1);
    }
    // Teachers in the order GROUP BY meets them: by id (any other value after, by its text).
    using Teacher = std::pair<int64_t, std::string>;

    struct Cycle
    {
        Teacher teacher;
        double cost;
    };

    std::unordered_map<int64_t, Cycle> cycles;
    {
        SQLite::Statement query(db, "SELECT cycle_id, teacher, cost FROM cycles");
        while (query.executeStep()) {
            const SQLite::Column teacher = query.getColumn(1);
            const bool whole = teacher.getType() == SQLITE_INTEGER;
            cycles.emplace(query.getColumn(0).getInt64(),
                           Cycle{{whole ? teacher.getInt64() : std::numeric_limits<int64_t>::max(),
                                  whole ? std::string() : teacher.getString()},
                                 query.getColumn(2).getDouble()});
        }
    }

    // Only whole-number ids can meet a student or a cycle.
    auto pairOf = [](SQLite::Statement &query, std::pair<int64_t, int64_t> *key) {
        if (query.getColumn(0).getType() != SQLITE_INTEGER || query.getColumn(1).getType() != SQLITE_INTEGER)
            return false;
        *key = {query.getColumn(0).getInt64(), query.getColumn(1).getInt64()};
        return true;
    };
    SQLite::Statement subscribers(db, "SELECT cycles, student FROM subscribe GROUP BY cycles, student "
                                      "ORDER BY cycles, student");
    SQLite::Statement paid(db, "SELECT cycles, student, SUM(money) FROM pay GROUP BY cycles, student "
                               "ORDER BY cycles, student");
    bool paidLeft = paid.executeStep();
    std::pair<int64_t, int64_t> paidKey;
    auto nextPaid = [&] {
        while (paidLeft && !pairOf(paid, &paidKey))
            paidLeft = paid.executeStep();
    };
    nextPaid();

    struct Owed
    {
        double amount = 0;
        bool any = false;
    };

    std::map<Teacher, Owed> owed;
    std::pair<int64_t, int64_t> key;
    while (subscribers.executeStep()) {
        if (!pairOf(subscribers, &key))
            continue;
        while (paidLeft && paidKey < key) {
            paidLeft = paid.executeStep();
            nextPaid();
        }
        const auto student = freeStudent.find(key.second);
        const auto cycle = cycles.find(key.first);
        if (student == freeStudent.end() || cycle == cycles.end())
            continue;
        Owed &teacher = owed[cycle->second.teacher];
        teacher.any = true;
        if (student->second)
            continue;
        double paidAmount = 0;
        if (paidLeft && paidKey == key && !paid.getColumn(2).isNull())
            paidAmount = paid.getColumn(2).getDouble();
        teacher.amount += cycle->second.cost - paidAmount;
    }

    QVariant total;
    double sum = 0;
    for (const auto &[teacher, amount] : owed) {
        if (amount.any && amount.amount > 0) {
            sum += amount.amount;
            total = sum;
        }
    }
    return {Row{{QStringLiteral("total_amount_required"), total}}};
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

// A class level as SQL compares two of them: a whole number, or nothing that can equal one.
std::optional<int64_t> level(const SQLite::Column &value)
{
    if (value.getType() != SQLITE_INTEGER)
        return std::nullopt;
    return value.getInt64();
}

// The students sent each degree: those of its lecture's class level among its sendings, each once.
// Joining every sending to its student in SQL looks the students up one at a time; here the levels
// are read once and the sendings walked in (degree, student) order.
std::unordered_map<int64_t, int64_t> sentStudents(SQLite::Database &db)
{
    std::unordered_map<int64_t, int64_t> studentLevel;
    {
        SQLite::Statement query(db, "SELECT stud_id, class FROM student");
        while (query.executeStep())
            if (const auto value = level(query.getColumn(1)))
                studentLevel.emplace(query.getColumn(0).getInt64(), *value);
    }
    std::unordered_map<int64_t, int64_t> degreeLevel;
    {
        SQLite::Statement query(db,
                                "SELECT d.degree_id, co.class FROM degree d JOIN courses co ON co.cour_id = d.course");
        while (query.executeStep())
            if (const auto value = level(query.getColumn(1)))
                degreeLevel.emplace(query.getColumn(0).getInt64(), *value);
    }
    std::unordered_map<int64_t, int64_t> sent;
    SQLite::Statement sendings(db, "SELECT degree, student FROM degree_send ORDER BY degree, student");
    std::optional<std::pair<int64_t, int64_t>> last;
    while (sendings.executeStep()) {
        if (sendings.getColumn(0).getType() != SQLITE_INTEGER || sendings.getColumn(1).getType() != SQLITE_INTEGER)
            continue;
        const std::pair<int64_t, int64_t> pair{sendings.getColumn(0).getInt64(), sendings.getColumn(1).getInt64()};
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
    const std::unordered_map<int64_t, int64_t> sent = sentStudents(db);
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
        SQLite::Statement query(db, "SELECT COUNT(*) AS Attendance FROM attendance WHERE date = ?");
        query.bind(1, day.toStdString());
        return DatabaseManager::_toList(query);
    }
    if (kind == QLatin1String("requiredEarnings"))
        return requiredRows(db);
    if (kind == QLatin1String("Earnings")) {
        SQLite::Statement query(db, kEarningsSql);
        const std::string month = day.left(7).toStdString();
        const std::string year = day.left(4).toStdString();
        query.bind(1, month);
        query.bind(2, year);
        query.bind(3, nextPrefix(month));
        query.bind(4, nextPrefix(year));
        return DatabaseManager::_toList(query);
    }
    if (kind == QLatin1String("degree_status"))
        return degreeRows(db);
    throw std::invalid_argument(QString(QStringLiteral("Invalid type: ") + kind).toStdString());
}

Rows DatabaseManager::getDashboardData(const QString &kind)
{
    return dashboardRows(database(), kind, Clock::today());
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

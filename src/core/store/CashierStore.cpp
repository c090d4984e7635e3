/*
 * Answers four queries on the connection DatabaseManager holds: students by card code, one
 * student's cycles with what is paid and left, and the payments of a time span, listed or summed.
 * Each function binds its arguments and hands the statement to DatabaseManager::_toList. The two
 * student lookups go through cachedStatement, while the two payment reads prepare a statement on
 * every call.
 */
#include "store/CashierStore.h"

#include "db/DatabaseManager.h"
#include "store/MoneyRules.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <string>

namespace calvetra::cashier {

namespace {

// A macro rather than a constant, so the literals join at compile time; the trailing space keeps
// the appended WHERE apart. The CASE turns a null or any value but 1 into 0, and the inner join
// leaves out a student whose class has no row.
#define CASHIER_STUDENT_SELECT                                                                                         \
    "SELECT student.stud_id, student.fullname, classes.class_title AS class, student.classType, student.study, "       \
    "CASE WHEN student.isFree = 1 THEN 1 ELSE 0 END AS isFree "                                                        \
    "FROM student INNER JOIN classes ON classes.class_id = student.class "

const char *const kByCodeSql = CASHIER_STUDENT_SELECT "WHERE student.code = ? "
                                                      "ORDER BY student.date DESC, student.stud_id DESC";

#undef CASHIER_STUDENT_SELECT

// Built once from the shared money rules, so the cashier's figures are the cycle report's.
const std::string &cyclesSql()
{
    // Both subqueries filter on the same numbered ?1, so one bind serves them. The left join on
    // paid keeps a cycle without payments, which IFNULL then shows as paid 0.
    static const std::string sql =
        std::string("WITH enrolled AS (") + money::kSubscribers + " WHERE s.student = ?1), paid AS (" +
        money::kPaidPairs +
        " WHERE student = ?1 GROUP BY cycles, student) "
        "SELECT c.cycle_id, c.title, t.fullname AS teacher, sub.sub_title AS subject, c.cost, c.currency, "
        "e.free, IFNULL(p.money, 0) AS paid, " +
        money::kOwed +
        " AS remaining "
        "FROM enrolled e JOIN cycles c ON c.cycle_id = e.cycles "
        "LEFT JOIN paid p ON p.cycles = e.cycles AND p.student = e.student "
        "LEFT JOIN teachers t ON t.teach_id = c.teacher "
        "LEFT JOIN subjects sub ON sub.sub_id = c.subject "
        "ORDER BY c.date DESC, c.cycle_id DESC";
    return sql;
}

// Payments of a span of stamps, walked through the date index.
const char *const kTillSql = "SELECT pay.pay_id, student.fullname AS student, cycles.title AS title, "
                             "teachers.fullname AS teacher, pay.money, pay.currency, pay.payment_method, pay.date "
                             "FROM pay "
                             "JOIN student ON student.stud_id = pay.student "
                             "JOIN cycles ON cycles.cycle_id = pay.cycles "
                             "LEFT JOIN teachers ON teachers.teach_id = cycles.teacher "
                             "WHERE pay.date >= ? AND pay.date < ? "
                             "ORDER BY pay.date DESC, pay.pay_id DESC";

// Currencies are never added together: each gets its own row. A span without payments gives no row
// at all, not a zero.
const char *const kTillTotalsSql = "SELECT currency, COUNT(*) AS payments, SUM(money) AS total FROM pay "
                                   "WHERE date >= ? AND date < ? GROUP BY currency ORDER BY currency";

} // namespace

Rows studentsByCode(const QString &code)
{
    auto query = DatabaseManager::instance().cachedStatement(kByCodeSql);
    // The string is a temporary, which is fine because bind copies a std::string.
    query->bind(1, code.toStdString());
    return DatabaseManager::_toList(*query);
}

Rows cycles(qint64 studId)
{
    auto query = DatabaseManager::instance().cachedStatement(cyclesSql().c_str());
    // The cast picks the int64_t overload, since qint64 may be a distinct type of the same width.
    query->bind(1, static_cast<int64_t>(studId));
    return DatabaseManager::_toList(*query);
}

Rows tillPayments(const QString &fromUtc, const QString &toUtc)
{
    SQLite::Statement query(DatabaseManager::instance().database(), kTillSql);
    // The order matters: the first placeholder is the included start, the second the excluded end,
    // so adjoining spans never share a payment.
    bindAll(query, {fromUtc, toUtc});
    return DatabaseManager::_toList(query);
}

Rows tillTotals(const QString &fromUtc, const QString &toUtc)
{
    SQLite::Statement query(DatabaseManager::instance().database(), kTillTotalsSql);
    bindAll(query, {fromUtc, toUtc});
    return DatabaseManager::_toList(query);
}

} // namespace calvetra::cashier

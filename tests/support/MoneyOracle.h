#pragma once

// The money figures as single SQL statements, by the shared money rules: what the ledger's home
// figures and its report of every cycle must answer. The tests and the bench's "bare" twins run
// them; figures are compared at a fixed precision, never bit for bit (SQLite versions sum reals
// in different ways).

#include "db/DatabaseManager.h"
#include "store/MoneyRules.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cmath>

namespace calvetra::oracle {

// Every payment's total per currency.
inline QString paidTotal()
{
    return QStringLiteral("SELECT currency, SUM(money) AS total FROM pay GROUP BY currency ORDER BY currency");
}

// The earnings per teacher, currency, share and subject; this month's and year's as of ?1 (a day
// as yyyy-MM-dd).
inline QString earnings()
{
    return QStringLiteral(
        "WITH bounds AS (SELECT substr(date(?1, 'start of month'), 1, 7) AS month, "
        "substr(date(?1, 'start of month', '+1 month'), 1, 7) AS next_month, substr(?1, 1, 4) AS year, "
        "substr(date(?1, 'start of year', '+1 year'), 1, 4) AS next_year), "
        "paid AS (SELECT cycles, currency, SUM(money) AS total, "
        "SUM(CASE WHEN date >= b.month AND date < b.next_month THEN money ELSE 0 END) AS monthly, "
        "SUM(CASE WHEN date >= b.year AND date < b.next_year THEN money ELSE 0 END) AS yearly "
        "FROM pay, bounds b GROUP BY cycles, currency) "
        "SELECT paid.currency AS currency, t.teach_id AS teacher, t.fullname AS teacher_name, "
        "c.percentage AS percentage, s.sub_title AS subject_title, "
        "SUM(paid.total) AS TotalEarnings, SUM(paid.monthly) AS MonthlyEarnings, "
        "SUM(paid.yearly) AS YearlyEarnings, SUM(paid.total * c.percentage / 100.0) AS InstituteShare, "
        "SUM(paid.monthly * c.percentage / 100.0) AS MonthlyInstituteShare "
        "FROM paid JOIN cycles c ON c.cycle_id = paid.cycles JOIN teachers t ON t.teach_id = c.teacher "
        "JOIN subjects s ON s.sub_id = c.subject GROUP BY t.teach_id, paid.currency, c.percentage, "
        "s.sub_title ORDER BY t.teach_id, paid.currency, s.sub_title, c.percentage");
}

// The distinct subscribers (enrolled) and each student's payments per cycle (paid), by the money
// rules; a WITH clause that goes on.
inline QString enrolledAndPaid()
{
    return QStringLiteral("WITH enrolled AS (") + QLatin1String(money::kSubscribers) + QStringLiteral("), paid AS (") +
           QLatin1String(money::kPaidPairs) + QStringLiteral(" GROUP BY cycles, student), ");
}

// The home screen's degree pies: each list with the students of its class sent it and not.
inline QString degreeStatus()
{
    return QStringLiteral(
        "WITH sizes AS (SELECT class, COUNT(*) AS students FROM student GROUP BY class), "
        "sent AS (SELECT ds.degree AS degree, COUNT(DISTINCT ds.student) AS students FROM degree_send ds "
        "JOIN degree d ON d.degree_id = ds.degree JOIN courses co ON co.cour_id = d.course "
        "JOIN student st ON st.stud_id = ds.student AND st.class = co.class GROUP BY ds.degree) "
        "SELECT d.degree_id AS degree_id, d.title AS title, d.state AS state, cl.class_title AS class_title, "
        "IFNULL(sent.students, 0) AS sent_count, "
        "IFNULL(sizes.students, 0) - IFNULL(sent.students, 0) AS not_sent_count "
        "FROM degree d JOIN courses co ON co.cour_id = d.course JOIN classes cl ON cl.class_id = co.class "
        "LEFT JOIN sizes ON sizes.class = co.class LEFT JOIN sent ON sent.degree = d.degree_id "
        "ORDER BY d.degree_id DESC");
}

// What the subscribers still owe per currency, over the teachers owed anything in it.
inline QString owed()
{
    return enrolledAndPaid() +
           QStringLiteral("owed AS (SELECT c.teacher AS teacher, c.currency AS currency, SUM(") +
           QLatin1String(money::kOwed) +
           QStringLiteral(") AS amount FROM enrolled e JOIN cycles c ON c.cycle_id = e.cycles "
                          "LEFT JOIN paid p ON p.cycles = e.cycles AND p.student = e.student "
                          "GROUP BY c.teacher, c.currency) "
                          "SELECT currency, SUM(amount) AS total_amount_required FROM owed WHERE amount > 0 "
                          "GROUP BY currency ORDER BY currency");
}

// The report of every cycle, newest first.
inline QString cyclesReport()
{
    return enrolledAndPaid() +
           QStringLiteral("taken AS (SELECT cycles, SUM(money) AS money FROM paid GROUP BY cycles), "
                          "figures AS (SELECT e.cycles AS cycles, COUNT(*) AS students, SUM(e.free) AS exempt, "
                          "SUM(1 - e.free) AS owing, "
                          "SUM(CASE WHEN e.free = 0 AND p.money > 0 THEN 1 ELSE 0 END) AS paying, "
                          "SUM(IFNULL(p.money, 0)) AS subscribed_paid, SUM(") +
           QLatin1String(money::kOwed) +
           QStringLiteral(") AS owed FROM enrolled e JOIN cycles c ON c.cycle_id = e.cycles "
                          "LEFT JOIN paid p ON p.cycles = e.cycles AND p.student = e.student GROUP BY e.cycles) "
                          "SELECT c.cycle_id, c.title, c.duration, c.startDate, c.endDate, c.cost, c.day, "
                          "c.time_start, c.time_end, c.currency, c.percentage AS institute_percentage, "
                          "100 - c.percentage AS teacher_percentage, IFNULL(tk.money, 0) AS total_paid, "
                          "c.percentage / 100.0 * IFNULL(tk.money, 0) AS institute_revenue, "
                          "(100 - c.percentage) / 100.0 * IFNULL(tk.money, 0) AS teacher_revenue, "
                          "c.cost * IFNULL(f.owing, 0) AS total_revenue, "
                          "IFNULL(f.owed, 0) AS remaining_or_required_revenue, t.fullname AS teacher_name, "
                          "sub.sub_title AS subject_title, c.date AS cycle_date, "
                          "IFNULL(f.students, 0) AS enrolled_students, IFNULL(f.paying, 0) AS paying_students, "
                          "IFNULL(f.owing, 0) - IFNULL(f.paying, 0) AS non_paying_students, "
                          "IFNULL(f.exempt, 0) AS exempt_students, "
                          "IFNULL(tk.money, 0) - IFNULL(f.subscribed_paid, 0) AS unsubscribed_paid, "
                          "sub.sub_id, t.teach_id FROM cycles c LEFT JOIN figures f ON f.cycles = c.cycle_id "
                          "LEFT JOIN taken tk ON tk.cycles = c.cycle_id LEFT JOIN teachers t ON c.teacher = t.teach_id "
                          "LEFT JOIN subjects sub ON c.subject = sub.sub_id ORDER BY c.date DESC, c.cycle_id DESC");
}

// The rows of an oracle statement; `today` binds ?1 where the statement has it.
inline Rows rowsOf(SQLite::Database &db, const QString &sql, const QDate &today = {})
{
    SQLite::Statement query(db, sql.toStdString());
    if (query.getBindParameterCount() > 0)
        bindValue(query, 1, today.toString(QStringLiteral("yyyy-MM-dd")));
    return DatabaseManager::_toList(query);
}

// Whether two values are the same figure: the same type (whole, real, text, none) and, for reals,
// the same to a millionth of their size.
inline bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return std::abs(x - y) <= 1e-6 * std::max({1.0, std::abs(x), std::abs(y)});
    }
    return a == b;
}

// Empty when the rows are the same figures in the same order; else where they first differ.
inline QString difference(const Rows &got, const Rows &want)
{
    if (got.size() != want.size())
        return QStringLiteral("%1 rows, expected %2").arg(got.size()).arg(want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        if (got[i].keys() != want[i].keys())
            return QStringLiteral("row %1 has columns %2, expected %3")
                .arg(i)
                .arg(got[i].keys().join(QLatin1Char(',')), want[i].keys().join(QLatin1Char(',')));
        for (auto it = want[i].cbegin(); it != want[i].cend(); ++it)
            if (!sameValue(got[i].value(it.key()), it.value()))
                return QStringLiteral("row %1, %2: %3 (%4), expected %5 (%6)")
                    .arg(i)
                    .arg(it.key(), got[i].value(it.key()).toString(), QString::fromLatin1(got[i].value(it.key()).typeName()),
                         it.value().toString(), QString::fromLatin1(it.value().typeName()));
    }
    return {};
}

} // namespace calvetra::oracle

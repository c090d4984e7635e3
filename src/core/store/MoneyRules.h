#pragma once

// The money rules that the cycle report, the cycle overview, the subscription list and the main
// dashboard share, written once so their figures can be laid side by side:
// - a student subscribed to a cycle more than once is one subscriber;
// - a free student (isFree = 1) owes nothing, whatever the cost, yet what the student did pay is
//   money taken in like any other payment;
// - a payment for a cycle the student is not subscribed to is money taken in for that cycle
//   (the report's total_paid, the dashboard's total) but pays off no one's debt.

namespace calvetra::money {

// One row per (cycles, student) subscribed, with `free` 1 for a free student. Append a WHERE on
// s.cycles / s.student to narrow it.
inline constexpr const char *kSubscribers =
    "SELECT DISTINCT s.cycles AS cycles, s.student AS student, "
    "CASE WHEN st.isFree = 1 THEN 1 ELSE 0 END AS free "
    "FROM subscribe s JOIN student st ON st.stud_id = s.student";

// Every student's payments per cycle: append an optional WHERE on cycles / student, then
// " GROUP BY cycles, student".
inline constexpr const char *kPaidPairs = "SELECT cycles, student, SUM(money) AS money FROM pay";

// What one subscriber still owes, over a subscriber row `e`, its cycle `c` and its summed
// payments `p` (absent when none).
inline constexpr const char *kOwed = "CASE WHEN e.free = 1 THEN 0 ELSE c.cost - IFNULL(p.money, 0) END";

} // namespace calvetra::money

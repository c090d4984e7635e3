#pragma once

#include "db/Rows.h"

#include <array>

namespace SQLite {
class Database;
}

namespace calvetra {

// The statements the report of every cycle steps through, in the order it runs them: the cycles'
// order, their rows, the students, the subscribers and the payments (the benchmark runs them bare).
extern const std::array<const char *, 5> kAllCyclesStatements;

// fetchCycleFinancialReport with neither a student nor a teacher: every cycle with its figures by the
// shared money rules, newest first. Database errors reach the caller.
Rows allCyclesReport(SQLite::Database &db);

} // namespace calvetra

#pragma once

#include "db/Rows.h"

namespace SQLite {
class Database;
}

namespace calvetra {

// fetchCycleFinancialReport with neither a student nor a teacher: every cycle with its figures from
// the ledger, newest first. Database errors reach the caller.
Rows allCyclesReport(SQLite::Database &db);

} // namespace calvetra

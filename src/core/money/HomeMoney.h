#pragma once

#include "db/Rows.h"

namespace SQLite {
class Database;
}

namespace calvetra {

struct Ledger;

// The home screen's money figures, all from the ledger. Amounts in different currencies are never
// added together; each per-currency list is in the currencies' byte order.

// Every payment's total per currency (currency, total).
Rows paidTotalRows(const Ledger &ledger);

// The earnings per teacher, currency, share and subject, all of them and the ledger's month's and
// year's (as "SELECT ... GROUP BY t.teach_id, currency, c.percentage, s.sub_title" would give them).
Rows earningsRows(SQLite::Database &db, const Ledger &ledger);

// What the subscribers still owe per currency, over the teachers who are owed anything in it
// (currency, total_amount_required).
Rows owedRows(SQLite::Database &db, const Ledger &ledger);

} // namespace calvetra

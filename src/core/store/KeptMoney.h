#pragma once

#include "store/DashboardMoney.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace SQLite {
class Database;
}

namespace calvetra {

// The home screen's money sums and the financial report's figures kept in the file between runs,
// so that each sums again only the cycles written since. Triggers in the file note those cycles
// whoever writes (this program, the admin tool, any SQLite tool); a file found without them keeps
// nothing.
void installKeptMoney(SQLite::Database &db);

// More cycles written than this cost more to sum again one by one than all together.
constexpr size_t kMostCyclesAgain = 300;

// One set's kept bytes (none when nothing is kept) and the cycles written since, as the caller's
// read transaction sees them. `set` names the table ("kept_money", "kept_report").
struct KeptFigures
{
    std::optional<QByteArray> bytes;
    std::vector<int64_t> cycles;
    bool otherWritten = false; // a write whose cycle is no whole number
};

KeptFigures readKept(sqlite3 *db, const std::string &set);

// The trigger statements that add to `into` the cycles an `event` (INSERT, UPDATE or DELETE) of a
// row of `table` touches: a payment's or subscription's cycle, a cycle itself, and every cycle a
// student is subscribed to, before and after the change. `schema` qualifies the subscriptions table
// ("" or "main.").
std::string noteWrittenCycles(const std::string &into, const std::string &schema, const std::string &table,
                              const std::string &event);

QByteArray packMoney(const DashboardMoney &money);
std::optional<DashboardMoney> unpackMoney(const QByteArray &bytes);

// The kept sums and the cycles written since, as the caller's read transaction sees them.
struct KeptMoney
{
    std::optional<DashboardMoney> money; // none when nothing is kept or it cannot be read
    std::vector<int64_t> cycles;         // written since the sums were kept
    bool otherWritten = false;           // a write whose cycle is no whole number: only a whole sum tells
};

KeptMoney readKeptMoney(sqlite3 *db);

// Keeps `money` and forgets the cycles noted as written, except those `stillOpen` names (a table of
// one column, `cycle`, of cycles written after the sums were taken). The caller holds no transaction.
void writeKeptMoney(SQLite::Database &db, const DashboardMoney &money, const char *stillOpen);

} // namespace calvetra

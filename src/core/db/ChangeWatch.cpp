/*
 * Counts one connection's writes per table and gathers the cycles whose money they touch, with
 * TEMP tables and triggers that SQLite keeps apart for each connection. stamp() installs them when
 * it finds none and then reads the counts; takeCycles() goes through stamp() first, so the table
 * it empties exists. Writes made before the first call of either go unnoticed.
 */
#include "db/ChangeWatch.h"

#include <QRandomGenerator>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>
#include <string>

namespace calvetra {

namespace {

const char *const kTables[] = {"student", "attendance",  "teachers", "pay",     "cycles",    "subjects",
                               "degree",  "degree_send", "courses",  "classes", "subscribe", "expenses"};

// The statements of a trigger that note the cycles a write of `table` touches, NEW and OLD alike.
std::string noteCycles(const std::string &table, const std::string &event)
{
    const std::string insert = "INSERT OR IGNORE INTO change_cycles (cycle) ";
    std::string noted;
    for (const std::string row : {"NEW", "OLD"}) {
        // SQLite has no NEW row in a DELETE trigger and no OLD row in an INSERT trigger, and
        // refuses to create one that names it. An UPDATE keeps both, so a payment moved from cycle
        // 3 to 5 notes 5 and 3.
        if ((row == "NEW" && event == "DELETE") || (row == "OLD" && event == "INSERT"))
            continue;
        if (table == "pay" || table == "subscribe")
            noted += insert + "VALUES (" + row + ".cycles); ";
        else if (table == "cycles" && event != "UPDATE")
            noted += insert + "VALUES (" + row + ".cycle_id); ";
        else if (table == "cycles")
            noted += insert + "SELECT " + row + ".cycle_id WHERE NEW.cost IS NOT OLD.cost OR "
                                                "NEW.cycle_id IS NOT OLD.cycle_id; ";
        else if (table == "student" && event != "UPDATE")
            noted += insert + "SELECT cycles FROM main.subscribe WHERE student = " + row + ".stud_id; ";
        else if (table == "student")
            // A rename or a move to another level changes no money.
            noted += insert + "SELECT cycles FROM main.subscribe WHERE student = " + row +
                     ".stud_id AND (NEW.isFree IS NOT OLD.isFree OR NEW.stud_id IS NOT OLD.stud_id); ";
    }
    // Empty for the other tables, whose triggers then only count.
    return noted;
}

void install(SQLite::Database &db, qint64 token)
{
    // A REPLACE that removes a row fires its delete triggers too, so a payment moved to another
    // cycle that way notes the cycle it left.
    db.exec("PRAGMA recursive_triggers = ON");
    db.exec("CREATE TEMP TABLE IF NOT EXISTS change_writes (name TEXT PRIMARY KEY, writes INTEGER NOT NULL)");
    // Untyped, so a cycle stored as text is noted (and later passed over) instead of failing the write.
    db.exec("CREATE TEMP TABLE IF NOT EXISTS change_cycles (cycle PRIMARY KEY)");
    SQLite::Statement insert(db, "INSERT OR REPLACE INTO temp.change_writes (name, writes) VALUES (?, ?)");
    insert.bind(1, "");
    insert.bind(2, static_cast<int64_t>(token));
    insert.exec();
    for (const std::string table : kTables) {
        insert.reset();
        insert.bind(1, table);
        // The row must exist beforehand, as the trigger's UPDATE counts nothing without it.
        insert.bind(2, 0);
        insert.exec();
        for (const std::string event : {"INSERT", "DELETE", "UPDATE"})
            db.exec("CREATE TEMP TRIGGER IF NOT EXISTS change_" + table + "_" + event + " AFTER " + event +
                    " ON main." + table + " BEGIN UPDATE change_writes SET writes = writes + 1 WHERE name = '" +
                    table + "'; " + noteCycles(table, event) + "END");
    }
}

} // namespace

ChangeStamp ChangeWatch::stamp(SQLite::Database &db)
{
    ChangeStamp stamp;
    bool installed = false;
    {
        SQLite::Statement probe(db, "SELECT 1 FROM sqlite_temp_master WHERE name = 'change_writes'");
        installed = probe.executeStep();
    }
    // The shift keeps the number from being negative and the last bit makes it odd, so it never
    // equals the 0 of a default ChangeStamp: a draw of 0 gives 1.
    if (!installed)
        install(db, qint64(QRandomGenerator::global()->generate64() >> 1) | 1);
    SQLite::Statement query(db, "SELECT name, writes FROM temp.change_writes");
    while (query.executeStep()) {
        const QString name = QString::fromUtf8(query.getColumn(0).getText());
        const qint64 writes = query.getColumn(1).getInt64();
        // The row without a name carries the token, not a count.
        if (name.isEmpty())
            stamp.token = writes;
        else
            stamp.writes.insert(name, writes);
    }
    stamp.dataVersion = db.execAndGet("PRAGMA data_version").getInt64();
    return stamp;
}

std::vector<int64_t> ChangeWatch::takeCycles(SQLite::Database &db, bool *other)
{
    stamp(db);
    std::vector<int64_t> cycles;
    {
        SQLite::Statement query(db, "SELECT cycle FROM temp.change_cycles");
        while (query.executeStep()) {
            // The flag is only ever set here, so the caller passes a valid pointer and clears it
            // beforehand. A cycle of 7 is returned, while 'abc' or NULL sets the flag.
            if (query.getColumn(0).getType() == SQLITE_INTEGER)
                cycles.push_back(query.getColumn(0).getInt64());
            else
                *other = true;
        }
    }
    // Reached only after a full read, so an error while reading forgets nothing.
    db.exec("DELETE FROM temp.change_cycles");
    return cycles;
}

} // namespace calvetra

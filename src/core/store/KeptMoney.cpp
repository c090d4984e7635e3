/*
 * Stores summed money as one binary row and remembers which cycles were written after it was
 * taken. installKeptMoney sets up, for each kept set, the one-row table, the table of noted cycles
 * and the triggers that fill it. readKeptMoney hands back the unpacked sums with the noted cycles,
 * and writeKeptMoney replaces the sums and clears the notes in one transaction. Kept sums hold for
 * a cycle as long as it is not among the notes.
 */
#include "store/KeptMoney.h"

#include "store/BareWalk.h"

#include <QDataStream>
#include <QIODevice>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

namespace calvetra {

namespace {

// Each set of kept figures: its table, its table of the cycles written since, and its triggers.
const char *const kKeptSets[] = {"kept_money", "kept_report"};
const char *const kWatchedTables[] = {"pay", "subscribe", "cycles", "student"};

// What an UPDATE of each table must change to move a kept figure: a student's name, level or phone,
// or a cycle's title or hours, notes nothing (moving every student to the next level would note
// every cycle).
std::string updated(const std::string &table)
{
    if (table == "student")
        return " OF stud_id, isFree";
    if (table == "cycles")
        return " OF cycle_id, cost";
    // For pay and subscribe a change to any column fires the trigger.
    return {};
}

const char *const kEvents[] = {"INSERT", "DELETE", "UPDATE"};
// Four watched tables times three events, counted per set. A table or event added above has to
// raise this too: a file already holding twelve triggers would otherwise be taken as complete and
// never get the new ones.
constexpr int kTriggers = 12;
// Raise it with each change to the layout packMoney writes, as unpackMoney refuses bytes of
// another version.
constexpr quint32 kPackVersion = 3; // 3: payments outside every cycle kept per currency

QDataStream &operator<<(QDataStream &out, const SqlSum &sum)
{
    // The order of the fields is the format, so operator>> has to read them in the same one.
    return out << sum.any << sum.approx << qint64(sum.whole) << sum.real;
}

QDataStream &operator>>(QDataStream &in, SqlSum &sum)
{
    qint64 whole = 0;
    in >> sum.any >> sum.approx >> whole >> sum.real;
    sum.whole = whole;
    return in;
}

} // namespace

std::string noteWrittenCycles(const std::string &into, const std::string &schema, const std::string &table,
                              const std::string &event)
{
    const std::string insert = "INSERT OR IGNORE INTO " + into + " (cycle) ";
    std::string noted;
    // An inserted row has only NEW and a deleted one only OLD. An update has both: a payment moved
    // from cycle 5 to cycle 7 notes 5 and 7, since both sums change.
    for (const std::string row : {"NEW", "OLD"}) {
        if ((row == "NEW" && event == "DELETE") || (row == "OLD" && event == "INSERT"))
            continue;
        if (table == "pay" || table == "subscribe")
            noted += insert + "VALUES (" + row + ".cycles); ";
        else if (table == "cycles")
            noted += insert + "VALUES (" + row + ".cycle_id); ";
        else if (table == "student")
            noted += insert + "SELECT cycles FROM " + schema + "subscribe WHERE student = " + row + ".stud_id; ";
    }
    return noted;
}

void installKeptMoney(SQLite::Database &db)
{
    for (const std::string set : kKeptSets) {
        db.exec("CREATE TABLE IF NOT EXISTS " + set + " (id INTEGER PRIMARY KEY CHECK (id = 1), sums BLOB NOT NULL)");
        // Untyped, so a cycle stored as text is noted too (and then only a whole sum serves).
        db.exec("CREATE TABLE IF NOT EXISTS " + set + "_cycles (cycle PRIMARY KEY)");
        // GLOB takes the underscores literally, where LIKE would let each match any character. The
        // watched tables must exist by now, or SQLite refuses the triggers below.
        int present = 0;
        {
            SQLite::Statement count(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name GLOB ?");
            count.bind(1, set + "_*");
            if (count.executeStep())
                present = count.getColumn(0).getInt();
        }
        if (present == kTriggers)
            continue;
        for (const char *table : kWatchedTables) {
            for (const char *event : kEvents) {
                const std::string noted = noteWrittenCycles(set + "_cycles", "", table, event);
                // For cycles this gives "UPDATE OF cycle_id, cost"; SQLite allows a column list
                // after UPDATE only.
                const std::string what = std::string(event) == "UPDATE" ? event + updated(table) : event;
                db.exec("CREATE TRIGGER IF NOT EXISTS " + set + "_" + table + "_" + event + " AFTER " + what + " ON " +
                        table + " BEGIN " + noted + "END");
            }
        }
        // Whatever was written while a trigger was missing went unnoted.
        db.exec("DELETE FROM " + set);
    }
}

QByteArray packMoney(const DashboardMoney &money)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixes how numbers and byte arrays are laid out, whichever Qt 6 runs; unpackMoney sets the
    // same version.
    out.setVersion(QDataStream::Qt_6_0);
    // A count goes ahead of each collection, which is how the reader knows where it ends.
    out << kPackVersion << quint64(money.otherPaid.size());
    for (const auto &[currency, sum] : money.otherPaid)
        out << QByteArray::fromStdString(currency) << sum;
    out << quint64(money.paid.size());
    for (const auto &[cycle, currencies] : money.paid) {
        out << qint64(cycle) << quint64(currencies.size());
        for (const DashboardMoney::Paid &paid : currencies)
            out << QByteArray::fromStdString(paid.currency) << paid.total << qint64(paid.rows);
    }
    out << quint64(money.owed.size());
    for (const auto &[cycle, owed] : money.owed)
        out << qint64(cycle) << owed.amount << owed.subscribed;
    return bytes;
}

std::optional<DashboardMoney> unpackMoney(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0;
    in >> version;
    // Empty bytes end here as well, because a failed read leaves the version at 0.
    if (version != kPackVersion)
        return std::nullopt;
    DashboardMoney money;
    quint64 others = 0;
    in >> others;
    // The status test ends the loop at the first short read, so a damaged count cannot keep it
    // running.
    for (quint64 i = 0; i < others && in.status() == QDataStream::Ok; ++i) {
        QByteArray currency;
        SqlSum sum;
        in >> currency >> sum;
        money.otherPaid[currency.toStdString()] = sum;
    }
    quint64 cycles = 0;
    in >> cycles;
    for (quint64 i = 0; i < cycles && in.status() == QDataStream::Ok; ++i) {
        qint64 cycle = 0;
        quint64 currencies = 0;
        in >> cycle >> currencies;
        std::vector<DashboardMoney::Paid> &paid = money.paid[cycle];
        for (quint64 c = 0; c < currencies && in.status() == QDataStream::Ok; ++c) {
            QByteArray currency;
            DashboardMoney::Paid one;
            qint64 rows = 0;
            in >> currency >> one.total >> rows;
            one.currency = currency.toStdString();
            one.rows = rows;
            paid.push_back(std::move(one));
        }
    }
    in >> cycles;
    for (quint64 i = 0; i < cycles && in.status() == QDataStream::Ok; ++i) {
        qint64 cycle = 0;
        DashboardMoney::Owed owed;
        in >> cycle >> owed.amount >> owed.subscribed;
        money.owed.emplace(cycle, owed);
    }
    // All or nothing: bytes that end early or leave a remainder give no sums at all.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return money;
}

KeptFigures readKept(sqlite3 *db, const std::string &set)
{
    KeptFigures kept;
    {
        // A file no copy of this program has opened yet keeps nothing.
        BareStatement tables(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                 "AND name IN ('" +
                                     set + "', '" + set + "_cycles')");
        // Both tables have to be there, since preparing a query on a missing one fails.
        if (!tables.step() || tables.integer(0) != 2)
            return kept;
    }
    {
        BareStatement sums(db, "SELECT sums FROM " + set + " WHERE id = 1");
        // SQLite lets a BLOB column hold text or numbers, and such a value counts as nothing kept.
        if (sums.step() && sums.type(0) == SQLITE_BLOB)
            kept.bytes = sums.variant(0).toByteArray();
    }
    BareStatement cycles(db, "SELECT cycle FROM " + set + "_cycles");
    while (cycles.step()) {
        if (cycles.whole(0))
            kept.cycles.push_back(cycles.integer(0));
        else
            kept.otherWritten = true;
    }
    return kept;
}

KeptMoney readKeptMoney(sqlite3 *db)
{
    KeptFigures figures = readKept(db, "kept_money");
    KeptMoney kept;
    // Bytes that cannot be unpacked leave money empty, while the noted cycles are still passed on.
    if (figures.bytes)
        kept.money = unpackMoney(*figures.bytes);
    kept.cycles = std::move(figures.cycles);
    kept.otherWritten = figures.otherWritten;
    return kept;
}

void writeKeptMoney(SQLite::Database &db, const DashboardMoney &money, const char *stillOpen)
{
    const QByteArray bytes = packMoney(money);
    // Takes the write lock at once, so no other connection can note a cycle between the two
    // statements. An exception before commit rolls both back.
    SQLite::Transaction write(db, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement insert(db, "INSERT OR REPLACE INTO kept_money (id, sums) VALUES (1, ?)");
    // The overload with a length binds a BLOB, the type readKept insists on.
    insert.bind(1, bytes.constData(), int(bytes.size()));
    insert.exec();
    // With 4, 7 and 9 noted and 7 in stillOpen, 4 and 9 go and 7 stays. IS also matches NULL to
    // NULL, which = would not.
    db.exec(std::string("DELETE FROM kept_money_cycles WHERE NOT EXISTS (SELECT 1 FROM ") + stillOpen +
            " AS open WHERE open.cycle IS kept_money_cycles.cycle)");
    write.commit();
}

} // namespace calvetra

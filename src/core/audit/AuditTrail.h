#pragma once

#include "db/Rows.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

namespace SQLite {
class Database;
}

namespace calvetra::audit {

// The program's own table of what was changed, kept in the institute's file beside its data. Rows
// are only ever appended; each one's hash covers the previous one's, so a row changed or removed by
// hand shows.
inline constexpr const char *kCreateTable = "CREATE TABLE IF NOT EXISTS audit_log ("
                                            "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                            "time TEXT NOT NULL, "
                                            "kind TEXT NOT NULL, "
                                            "table_name TEXT, "
                                            "row_id INTEGER, "
                                            "description TEXT NOT NULL, "
                                            "old_values TEXT, "
                                            "new_values TEXT, "
                                            "hash TEXT NOT NULL)";

enum class Kind {
    PaymentAdded,
    PaymentDeleted,
    ExpenseAdded,
    ExpenseChanged,
    ExpenseDeleted,
    CycleChanged,
    SubscriptionAdded,
    SubscriptionDeleted,
    AttendanceDeleted,
    StudentDeleted,
    StudentMoved,   // one student put in another level
    StudentsMoved,  // a whole level moved to another
    StudentsMerged, // a whole level put in section A
    StudentGraduated,
    DegreeDeleted,
    SettingsSaved,
    Imported,
    Restored,
    Wiped,
    BackupMade,
};

struct KindName
{
    Kind kind;
    QString key;   // what the file holds and what `calvetra-admin log --kind` takes
    QString label; // what the screen shows
};

// Every kind, in the order the screen offers them.
const QList<KindName> &kinds();
QString keyOf(Kind kind);
// The label of a stored key; the key itself when it is not one of ours.
QString labelOf(const QString &key);

struct Entry
{
    Kind kind;
    QString table; // empty: the record is not about one row
    std::optional<qint64> rowId;
    QString description;
    QJsonObject before; // empty: no values before (an addition)
    QJsonObject after;  // empty: no values after (a deletion)
};

// Appends a record inside the caller's transaction (see RecordedWrite), so the change and its record
// are committed together or not at all. Errors reach the caller.
void append(SQLite::Database &db, const Entry &entry);

// A row deleted together with its record, which keeps the values the row held.
struct Deletion
{
    Kind kind;
    QString table;
    const char *valuesSql; // the row's values for the record, by id (see rowValues)
    const char *deleteSql; // deletes the row, the id bound as ?1
    std::function<QString(const QJsonObject &before)> describe;
};

// Deletes the row and records it, all or nothing. Returns the rows deleted; none deleted, nothing
// recorded. Errors (a row other rows still refer to) reach the caller and leave both as they were.
int deleteRecorded(SQLite::Database &db, qint64 id, const Deletion &deletion);

// Records a row just inserted in the caller's transaction, with the values it holds (valuesSql as
// in Deletion).
void recordAdded(SQLite::Database &db, qint64 id, Kind kind, const QString &table, const char *valuesSql,
                 const std::function<QString(const QJsonObject &after)> &describe);

// The values of the first row the statement finds for the id (bound as ?1), by column name or alias;
// empty when there is none.
QJsonObject rowValues(SQLite::Database &db, const char *sql, qint64 id);

// A record's hash: SHA-256, in lowercase hex, of the compact JSON array
// [previous hash, id, time, kind, table_name, row_id, description, old_values, new_values]
// with the stored texts as they are and NULL as null. The first record's previous hash is "".
QString recordHash(const QString &previousHash, const Row &record);

// What the chain check found. `at` is the first record changed, or the first id removed.
struct ChainReport
{
    enum class Problem { None, Changed, Removed };

    Problem problem = Problem::None;
    qint64 records = 0;
    qint64 at = 0;
    qint64 removedTo = 0; // with Removed: the last id removed in that run

    bool intact() const { return problem == Problem::None; }

    // For the command-line tool.
    QString english() const;
    // For the log screen's warning.
    QString arabic() const;
};

// Walks the log from its first record. A file without a log has an intact, empty chain.
ChainReport verifyChain(SQLite::Database &db);

// The records the log screen and the command-line tool list, newest first.
struct Filter
{
    QString kind;   // a key; empty: every kind
    QDate day;      // a local day; invalid: every day
    QDate since;    // from this local day on; invalid: from the start
    QString search; // found in the description or the values
    int limit = -1;
    int offset = 0;
};

Rows read(SQLite::Database &db, const Filter &filter);

// The same two on the program's own database, opened when it is not. Errors reach the caller.
Rows readLog(const Filter &filter);
ChainReport checkLog();

// The values of a record as the screen shows them, in Arabic: "المبلغ: 5,000 ← 7,500" for a value
// that changed, "المبلغ: 5,000" for one only before or after; values of no interest to a reader
// (ids) are left out. Empty when there are none.
QString valuesSummary(const Row &record);

// One write and its record, all or nothing: BEGIN IMMEDIATE (so no other connection appends between
// the read of the last hash and the new record), or a savepoint inside a transaction the caller
// already holds. Rolled back when it goes out of scope without commit().
class RecordedWrite
{
public:
    explicit RecordedWrite(SQLite::Database &db);
    ~RecordedWrite();

    RecordedWrite(const RecordedWrite &) = delete;
    RecordedWrite &operator=(const RecordedWrite &) = delete;

    void commit();

private:
    SQLite::Database &m_db;
    bool m_nested = false;
    bool m_done = false;
};

} // namespace calvetra::audit

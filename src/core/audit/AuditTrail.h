#pragma once

#include "audit/AuditAnchor.h"
#include "db/Rows.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

namespace SQLite {
class Column;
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
    StudentFreeChanged, // the free status, which wipes or brings back what the student owes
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

// What a record's hash covers: the compact JSON array
// [previous hash, id, time, kind, table_name, row_id, description, old_values, new_values]
// with the stored texts as they are and NULL as null. The first record's previous hash is "".
QByteArray hashedText(const QString &previousHash, const Row &record);

// The hash of the records written before the log was anchored: SHA-256 of hashedText, in lowercase
// hex. Records are now written with keyedHash (AuditAnchor.h).
QString recordHash(const QString &previousHash, const Row &record);

// A stored value as records and rows are read: qint64, double, QString, or a null QVariant for NULL.
QVariant columnValue(const SQLite::Column &column);

// The stored record with this id, by column name; empty when there is none.
Row recordById(SQLite::Database &db, qint64 id);

// What the chain check found. `at` is the first record that does not verify, or the first id removed.
struct ChainReport
{
    enum class Problem {
        None,
        Changed,    // a record does not verify: changed, or written by hand
        Removed,    // ids handed out and missing
        Incomplete, // the last record this computer saw is not in the file (`known`)
    };

    Problem problem = Problem::None;
    qint64 records = 0;
    qint64 at = 0;
    qint64 removedTo = 0;  // with Removed: the last id removed in that run
    bool atEnd = false;    // with Removed: no record after them
    bool keyed = false;    // with Changed: the record carries a key, not this computer's
    qint64 known = 0;      // with Incomplete, also in `at`: the last record this computer saw
    AnchorState anchor = AnchorState::None;
    qint64 from = 0;       // the first record checked against this computer's key (0: none)
    qint64 foreign = 0;    // records before `from` keyed elsewhere, which this computer cannot check

    bool intact() const { return problem == Problem::None; }

    // For the command-line tool.
    QString english() const;
    // For the log screen's warning.
    QString arabic() const;
    // What the anchor says besides a problem (a log this computer did not know, records it cannot
    // check); empty when there is nothing to say.
    QString anchorEnglish() const { return anchorText(false); }
    QString anchorArabic() const { return anchorText(true); }

private:
    QString anchorText(bool arabic) const;
};

// Walks the log from its first record, checks it against this computer's anchor and moves the
// anchor on (see AuditAnchor.h). A file without a log, and no anchor for it, has an intact chain.
ChainReport verifyChain(SQLite::Database &db);

// A stored time as every screen and the command-line tool show it: local, "yyyy-MM-dd HH:mm:ss",
// Western digits. A column stamp is UTC (see localFromDatabase). Unreadable texts come back as they are.
QString localStamp(const QString &stored);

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

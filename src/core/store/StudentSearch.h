#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace calvetra {

// The students in search form (names, phone digits, card codes), kept in memory so a keystroke
// never reads the whole table. Nothing of it is written to the file: the connection's change watch
// (db/ChangeWatch.h) tells of its own writes to `student` and of everyone else's commits; either
// one, or a new connection, rebuilds the index at the next search.
class StudentSearchIndex
{
public:
    enum class Only { Everyone, Graduates };

    // Brings the index in line with the students of `db`. Cheap when nothing changed; takes what
    // prepare() read (waiting for it if need be). Throws on a database error.
    void refresh(SQLite::Database &db);

    // Starts reading the students of `db` into a new index on a connection of its own to `file`,
    // off the window's thread (db/OffThread.h), unless the index is current or being read already. Ten years of
    // students take half a second to read: a screen opens at once, and the first keystroke finds
    // them read. Throws on a database error of `db`.
    void prepare(SQLite::Database &db, const std::string &file);

    // The ids of the students the query finds, by name as the list orders them (then by id). An
    // empty query finds everyone.
    QList<qint64> find(const QString &query, Only only = Only::Everyone);

    // How often the index was read from the database (for tests of its freshness).
    int rebuilds() const { return m_rebuilds; }

private:
    struct Entry
    {
        qint64 id;
        QString name;
        QString phone1;
        QString phone2;
        QString code;
        bool graduate;
    };

    void rebuild(SQLite::Database &db);
    static std::vector<Entry> read(SQLite::Database &db);
    void take(std::vector<Entry> entries);

    std::vector<Entry> m_entries; // by name, then id
    qint64 m_token = 0;
    qint64 m_writes = -1;
    qint64 m_dataVersion = -1;
    int m_rebuilds = 0;

    // An index being read by prepare(), and the state of the connection when it started.
    QFuture<std::vector<Entry>> m_pending;
    bool m_hasPending = false;
    qint64 m_pendingToken = 0;
    qint64 m_pendingWrites = -1;
    qint64 m_pendingVersion = -1;

    // The answer to the last query, for the pages of one list.
    QString m_lastQuery;
    Only m_lastOnly = Only::Everyone;
    bool m_lastValid = false;
    QList<qint64> m_lastIds;
};

} // namespace calvetra

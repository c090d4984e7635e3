#pragma once

#include <QList>
#include <QString>

#include <vector>

namespace SQLite {
class Database;
}

namespace calvetra {

// The students in search form (names, phone digits, card codes), kept in memory so a keystroke
// never reads the whole table. Nothing of it is written to the file: a connection-local trigger
// counts this connection's writes to `student`, and PRAGMA data_version tells about everyone
// else's (the admin tool, another copy of the program, any SQLite tool); either one, or a new
// connection, rebuilds the index at the next search.
class StudentSearchIndex
{
public:
    enum class Only { Everyone, Graduates };

    // Brings the index in line with the students of `db`. Cheap when nothing changed. Throws on a
    // database error.
    void refresh(SQLite::Database &db);

    // The ids of the students the query finds: names that begin with it first, then by name as the
    // list orders them (then by id). An empty query finds everyone.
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

    std::vector<Entry> m_entries; // by name, then id
    qint64 m_token = 0;
    qint64 m_writes = -1;
    qint64 m_dataVersion = -1;
    int m_rebuilds = 0;

    // The answer to the last query, for the pages of one list.
    QString m_lastQuery;
    Only m_lastOnly = Only::Everyone;
    bool m_lastValid = false;
    QList<qint64> m_lastIds;
};

} // namespace calvetra

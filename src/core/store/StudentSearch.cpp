#include "store/StudentSearch.h"

#include "db/DatabaseManager.h"
#include "text/NameSearch.h"

#include <QRandomGenerator>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <string>

namespace calvetra {

namespace {

// Temporary objects live only in this connection: the file and every other reader or writer of
// it never see them.
const char *const kCreateState[] = {
    "CREATE TEMP TABLE IF NOT EXISTS student_search_state (token INTEGER NOT NULL, writes INTEGER NOT NULL)",
    "CREATE TEMP TRIGGER IF NOT EXISTS student_search_insert AFTER INSERT ON main.student "
    "BEGIN UPDATE student_search_state SET writes = writes + 1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS student_search_delete AFTER DELETE ON main.student "
    "BEGIN UPDATE student_search_state SET writes = writes + 1; END",
    "CREATE TEMP TRIGGER IF NOT EXISTS student_search_update "
    "AFTER UPDATE OF stud_id, fullname, phone1, phone2, code, isGraduate ON main.student "
    "BEGIN UPDATE student_search_state SET writes = writes + 1; END",
};

struct State
{
    qint64 token = 0;
    qint64 writes = 0;
};

// This connection's token and write count; installed on the first look at a connection.
State connectionState(SQLite::Database &db)
{
    State state;
    bool installed = false;
    {
        SQLite::Statement probe(db, "SELECT 1 FROM sqlite_temp_master WHERE name = 'student_search_state'");
        installed = probe.executeStep();
    }
    if (installed) {
        SQLite::Statement query(db, "SELECT token, writes FROM temp.student_search_state");
        if (query.executeStep()) {
            state.token = query.getColumn(0).getInt64();
            state.writes = query.getColumn(1).getInt64();
            return state;
        }
    }
    state.token = qint64(QRandomGenerator::global()->generate64() >> 1) | 1;
    for (const char *sql : kCreateState)
        db.exec(sql);
    SQLite::Statement insert(db, "INSERT INTO temp.student_search_state (token, writes) VALUES (?, 0)");
    insert.bind(1, static_cast<int64_t>(state.token));
    insert.exec();
    return state;
}

} // namespace

void StudentSearchIndex::refresh(SQLite::Database &db)
{
    if (m_pending.valid()) {
        try {
            take(m_pending.get());
            m_token = m_pendingToken;
            m_writes = m_pendingWrites;
            m_dataVersion = m_pendingVersion;
        } catch (const std::exception &) {
            // Read again below, on the program's own connection, where an error reaches the caller.
            m_token = 0;
        }
    }
    const State state = connectionState(db);
    const qint64 version = db.execAndGet("PRAGMA data_version").getInt64();
    if (state.token == m_token && state.writes == m_writes && version == m_dataVersion)
        return;
    rebuild(db);
    m_token = state.token;
    m_writes = state.writes;
    m_dataVersion = version;
}

void StudentSearchIndex::prepare(SQLite::Database &db, const std::string &file)
{
    if (m_pending.valid())
        return;
    const State state = connectionState(db);
    const qint64 version = db.execAndGet("PRAGMA data_version").getInt64();
    if (state.token == m_token && state.writes == m_writes && version == m_dataVersion)
        return;
    // Writes after this point move the state on, so the index read is taken and then read again.
    m_pendingToken = state.token;
    m_pendingWrites = state.writes;
    m_pendingVersion = version;
    m_pending = std::async(std::launch::async, [file] {
        SQLite::Database own(file, SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
        own.setBusyTimeout(DatabaseManager::kBusyTimeoutMs);
        return read(own);
    });
}

void StudentSearchIndex::rebuild(SQLite::Database &db)
{
    take(read(db));
}

void StudentSearchIndex::take(std::vector<Entry> entries)
{
    m_entries = std::move(entries);
    m_lastValid = false;
    ++m_rebuilds;
}

std::vector<StudentSearchIndex::Entry> StudentSearchIndex::read(SQLite::Database &db)
{
    // Read in the table's own order and sorted here: by the name's index, ten years of students
    // are as many lookups scattered over the file, seconds on a cold disk.
    struct Read
    {
        bool named; // NULL sorts first
        std::string name;
        Entry entry;
    };

    std::vector<Read> rows;
    SQLite::Statement query(db, "SELECT stud_id, fullname, phone1, phone2, code, isGraduate FROM student");
    auto text = [&query](int column) {
        const SQLite::Column value = query.getColumn(column);
        return QString::fromUtf8(value.getText(), value.getBytes());
    };
    while (query.executeStep()) {
        Read row;
        const SQLite::Column name = query.getColumn(1);
        row.named = !name.isNull();
        row.name.assign(name.getText(), size_t(name.getBytes()));
        row.entry.id = query.getColumn(0).getInt64();
        row.entry.name = searchForm(text(1));
        row.entry.phone1 = searchDigits(text(2));
        row.entry.phone2 = searchDigits(text(3));
        row.entry.code = searchForm(text(4)).remove(QLatin1Char(' '));
        row.entry.graduate = query.getColumn(5).getInt64() == 1;
        rows.push_back(std::move(row));
    }
    // ORDER BY fullname, stud_id: the name's bytes as SQLite compares them, then the id.
    std::sort(rows.begin(), rows.end(), [](const Read &a, const Read &b) {
        if (a.named != b.named)
            return !a.named;
        if (a.name != b.name)
            return a.name < b.name;
        return a.entry.id < b.entry.id;
    });
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    for (Read &row : rows)
        entries.push_back(std::move(row.entry));
    return entries;
}

QList<qint64> StudentSearchIndex::find(const QString &query, Only only)
{
    if (m_lastValid && query == m_lastQuery && only == m_lastOnly)
        return m_lastIds;
    const NameQuery wanted(query);
    // In the list's own order, so a name never moves while the query grows.
    QList<qint64> found;
    for (const Entry &entry : m_entries) {
        if (only == Only::Graduates && !entry.graduate)
            continue;
        if (wanted.matches(entry.name) || wanted.inNumber(entry.phone1) || wanted.inNumber(entry.phone2) ||
            wanted.inNumber(entry.code))
            found << entry.id;
    }
    m_lastQuery = query;
    m_lastOnly = only;
    m_lastIds = found;
    m_lastValid = true;
    return found;
}

} // namespace calvetra

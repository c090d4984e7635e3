#include "store/StudentSearch.h"

#include "db/BareStatement.h"
#include "db/ChangeWatch.h"
#include "db/DatabaseManager.h"
#include "db/FileLayout.h"
#include "text/NameSearch.h"

#include <QPromise>
#include <QThreadPool>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace calvetra {

namespace {

struct State
{
    qint64 token = 0;
    qint64 writes = 0;
    qint64 dataVersion = -1;
};

State connectionState(SQLite::Database &db)
{
    const ChangeStamp stamp = ChangeWatch::stamp(db);
    return {stamp.token, stamp.writes.value(QStringLiteral("student")), stamp.dataVersion};
}

} // namespace

void StudentSearchIndex::refresh(SQLite::Database &db)
{
    if (std::exchange(m_hasPending, false)) {
        try {
            take(m_pending.result());
            m_token = m_pendingToken;
            m_writes = m_pendingWrites;
            m_dataVersion = m_pendingVersion;
        } catch (...) {
            // Read again below, on the program's own connection, where an error reaches the caller.
            m_token = 0;
        }
        m_pending = {};
    }
    const State state = connectionState(db);
    if (state.token == m_token && state.writes == m_writes && state.dataVersion == m_dataVersion)
        return;
    rebuild(db);
    m_token = state.token;
    m_writes = state.writes;
    m_dataVersion = state.dataVersion;
}

void StudentSearchIndex::prepare(SQLite::Database &db, const std::string &file)
{
    if (m_hasPending)
        return;
    const State state = connectionState(db);
    if (state.token == m_token && state.writes == m_writes && state.dataVersion == m_dataVersion)
        return;
    // Writes after this point move the state on, so the index read is taken and then read again.
    m_pendingToken = state.token;
    m_pendingWrites = state.writes;
    m_pendingVersion = state.dataVersion;
    auto promise = std::make_shared<QPromise<std::vector<Entry>>>();
    m_pending = promise->future();
    m_hasPending = true;
    promise->start();
    offThreadPool().start([promise, file] {
        try {
            SQLite::Database own(file, SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
            own.setBusyTimeout(DatabaseManager::kBusyTimeoutMs);
            promise->addResult(read(own));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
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
    const HeldConnection held(db.getHandle());
    BareStatement query(db.getHandle(), "SELECT stud_id, fullname, phone1, phone2, code, isGraduate FROM student");
    auto text = [&query](int column) {
        const std::string_view value = query.text(column);
        return QString::fromUtf8(value.data(), qsizetype(value.size()));
    };
    while (query.step()) {
        Read row;
        row.named = query.type(1) != SQLITE_NULL;
        row.name = std::string(query.text(1));
        row.entry.id = query.integer(0);
        row.entry.name = searchForm(text(1));
        row.entry.phone1 = searchDigits(text(2));
        row.entry.phone2 = searchDigits(text(3));
        row.entry.code = searchForm(text(4)).remove(QLatin1Char(' '));
        row.entry.graduate = query.integer(5) == 1;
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

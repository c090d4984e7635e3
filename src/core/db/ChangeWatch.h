#pragma once

#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

namespace SQLite {
class Database;
}

namespace calvetra {

// What has changed in the file since an earlier look, as one connection can tell: its own writes
// are counted per table by TEMP triggers (which live in the connection, never in the file), and
// PRAGMA data_version moves with every commit of any other connection (the admin tool, another
// copy of the program, any SQLite tool). The token tells one connection from the next.
struct ChangeStamp
{
    qint64 token = 0;
    qint64 dataVersion = -1;
    QHash<QString, qint64> writes; // table → this connection's writes

    // Whether nothing but this connection's own writes came between the two looks.
    bool sameSource(const ChangeStamp &other) const
    {
        return token == other.token && dataVersion == other.dataVersion;
    }
};

namespace ChangeWatch {

// The connection's stamp; the watch is installed on the first look. Throws on a database error.
ChangeStamp stamp(SQLite::Database &db);

// The cycles whose money this connection's writes touched since the last call (a payment's or a
// subscription's cycle, a cycle's cost, a subscriber's exemption), which are then forgotten.
// `other` is set when a touched cycle is no whole number: only a whole sum tells its part.
std::vector<int64_t> takeCycles(SQLite::Database &db, bool *other);

} // namespace ChangeWatch

} // namespace calvetra

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace SQLite {
class Database;
}

namespace calvetra::audit {

// A payment or expense row that is not what the log last recorded for it.
struct MoneyDifference
{
    enum class Problem {
        Differs,   // the row's values are not the recorded ones (`fields` names them)
        NoRecord,  // a row newer than the log's start with no record at all
        Missing,   // recorded as added or changed, and not in the file
        Deleted,   // recorded as deleted, and still in the file
    };

    QString table;
    qint64 id = 0;
    Problem problem = Problem::Differs;
    qint64 record = 0;  // the record compared with
    QStringList fields; // with Differs: "money 1, recorded 25000"

    QString english() const;
};

struct MoneyReport
{
    QList<MoneyDifference> differences;
    qint64 compared = 0;
    // Rows from before the log began (or before it recorded that table): nothing to compare them with.
    qint64 older = 0;

    bool sound() const { return differences.isEmpty(); }
};

// Lays every row of `pay` and `expenses` beside the newest record the log holds for it. Reads only.
MoneyReport compareMoney(SQLite::Database &db);

} // namespace calvetra::audit

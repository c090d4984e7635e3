#pragma once

#include "db/ChangeWatch.h"
#include "db/Rows.h"
#include "money/CycleLedger.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace SQLite {
class Database;
}

namespace calvetra {

// The main dashboard's kinds in the order the page asks for them.
const QStringList &dashboardKinds();

// One kind's rows on any connection, as of `today` (the money kinds summed whole on it). Throws
// std::invalid_argument for an unknown kind; database errors reach the caller.
Rows dashboardRows(SQLite::Database &db, const QString &kind, const QDate &today);

// What the file looked like when the figures of a kind were computed.
struct DashboardStamp
{
    QString file;
    QDate today;
    ChangeStamp change;
};

// The kinds to compute again, and the ledger's plan when a money figure is among them.
struct DashboardRequest
{
    QString file;
    QDate today;
    QStringList kinds;
    DashboardStamp stamp;
    CycleLedger::Plan money;
    quint64 number = 0; // which plan of its state this is
};

// The answers of one computation: the kinds that came, the failure that stopped it, the ledger the
// money figures came from (none without them or after a failure).
struct DashboardAnswer
{
    QHash<QString, Rows> rows;
    QString error;
    std::shared_ptr<const Ledger> ledger;
};

// Runs what `request` asks on read-only connections of its own to its file, stopping at the first
// failure. Safe on any thread: it never touches the program's connection.
DashboardAnswer computeDashboard(const DashboardRequest &request);

// Every kind of `kinds`, the money summed whole.
DashboardAnswer computeDashboard(const QString &file, const QStringList &kinds, const QDate &today);

// The last figures of the main dashboard, so a return to the home screen computes again only the
// kinds whose tables this connection wrote since (db/ChangeWatch), and the money only for the cycles
// written. Another connection's commit, a new connection, another file or another day (today's
// attendance, this month's earnings) count as changes too. Used from the window's thread only.
class DashboardState
{
public:
    static DashboardState &shared();

    // Compares the file with the kept figures; `force` asks for every kind, the money summed whole.
    // Throws on a database error.
    DashboardRequest plan(SQLite::Database &db, const QString &file, const QDate &today, bool force = false);

    // Keeps what a computation for `request` answered; kinds it did not answer stay as they were.
    // The answer to a plan older than one already taken is dropped.
    void take(const DashboardRequest &request, const DashboardAnswer &answer);

    // The kept rows of each kind answered so far.
    const QHash<QString, Rows> &rows() const { return m_rows; }

    // Moves on whenever the kept rows change, so a page can tell it already shows them.
    quint64 generation() const { return m_generation; }

    void clear();

private:
    QHash<QString, Rows> m_rows;
    QHash<QString, DashboardStamp> m_stamps; // kind → the stamp its rows were computed at
    quint64 m_generation = 1;
    quint64 m_plans = 0;
    quint64 m_taken = 0;
};

} // namespace calvetra

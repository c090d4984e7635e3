#pragma once

#include "db/Rows.h"
#include "store/DashboardMoney.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <set>
#include <vector>

namespace SQLite {
class Database;
}

namespace calvetra {

// The main dashboard's kinds in the order the page asks for them.
const QStringList &dashboardKinds();

// One kind's rows on any connection, as of `today` (what getDashboardData answers on the shared one).
// Throws std::invalid_argument for an unknown kind; database errors reach the caller.
Rows dashboardRows(SQLite::Database &db, const QString &kind, const QDate &today);

// The answers of one computation: the kinds that came, the failure that stopped it, and the money
// sums the money figures were made of (none after a failure).
struct DashboardAnswer
{
    QHash<QString, Rows> rows;
    QString error;
    std::shared_ptr<const DashboardMoney> money;
    bool keptUsed = false; // the money started from the sums kept in the file
};

// What the file looked like when a plan was made: which connection, how often this connection
// wrote each table the dashboard reads, SQLite's count of everyone else's commits, and the day.
struct DashboardStamp
{
    QString file;
    qint64 token = 0;
    qint64 dataVersion = -1;
    QDate today;
    QHash<QString, qint64> writes; // table → writes
};

// The work a plan asks for: the kinds to recompute (none when the kept figures are current). The
// money figures start from the kept sums and sum again only the cycles written since, unless they
// are asked whole.
struct DashboardRequest
{
    QString file;
    QDate today;
    QStringList kinds;
    DashboardStamp stamp;
    std::shared_ptr<const DashboardMoney> money;
    std::vector<int64_t> cycles;
    bool moneyWhole = true;
    bool useKept = false; // money asked whole may start from the sums kept in the file
    quint64 plan = 0;     // which plan of its cache this is
};

// Runs what `request` asks on read-only connections of its own to its file, each stopping at its
// first failure. Money summed whole is walked in two halves of the cycles on two connections beside
// each other. Safe on any thread: it never touches the shared connection.
DashboardAnswer computeDashboard(const DashboardRequest &request);

// Every kind of `kinds`, whole.
DashboardAnswer computeDashboard(const QString &file, const QStringList &kinds, const QDate &today);

// The last figures of the main dashboard, kept so a return to the home screen recomputes only what
// changed. Connection-local triggers count the shared connection's writes per table, since
// PRAGMA data_version does not move for a connection's own commits, and note the cycles whose
// payments, subscriptions, cost or subscribers changed, so the money figures sum only those again.
// data_version tells about every other connection (the admin tool, any SQLite tool), and then every
// kind is computed again, whole. A new connection, another file or another day (today's attendance,
// this month's earnings) also count as changes. Used from the window's thread only.
class DashboardCache
{
public:
    static DashboardCache &shared();

    // Compares the file with the kept figures. `force` asks for every kind. Throws on a database error.
    DashboardRequest plan(SQLite::Database &db, const QString &file, const QDate &today, bool force = false);

    // Keeps what a computation for `request` answered; kinds it did not answer stay as they were.
    void take(const DashboardRequest &request, const DashboardAnswer &answer);

    // Keeps the money sums summed whole for `request` in the file for the next run, on the shared
    // connection `db` to it, once its answer was taken and while no other plan came since. The sums
    // are about a megabyte on a ten-year file: the page calls this after showing the figures.
    void keep(SQLite::Database &db, const DashboardRequest &request);

    // The kept rows of each kind answered so far.
    const QHash<QString, Rows> &rows() const { return m_rows; }

    // Moves on whenever the kept rows change, so a page can tell it already shows them.
    quint64 generation() const { return m_generation; }

    void clear();

private:
    std::vector<int64_t> writtenCycles(SQLite::Database &db);

    QHash<QString, Rows> m_rows;
    std::shared_ptr<const DashboardMoney> m_money;
    std::set<int64_t> m_cycles;              // written since the kept money sums, not yet summed again
    QHash<QString, DashboardStamp> m_stamps; // kind → the stamp its rows were computed at
    quint64 m_generation = 1;
    quint64 m_plans = 0;
    quint64 m_moneyPlan = 0; // the plan whose answer the money sums came from
};

} // namespace calvetra

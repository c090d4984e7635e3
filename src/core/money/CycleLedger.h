#pragma once

#include "db/ChangeWatch.h"
#include "money/SqlNumber.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace calvetra {

// One cycle's money by the rules of store/MoneyRules.h, kept by the cycle value of its payments and
// subscriptions (only whole numbers can meet a cycle).
struct CycleFigures
{
    // The payments in one currency: all of them, and those dated in the ledger's month and year
    // (SUM(CASE WHEN in the month THEN money ELSE 0 END): the others add a whole zero).
    struct Paid
    {
        std::string currency;
        SqlSum total, monthly, yearly;
    };

    std::vector<Paid> paid; // by currency, in byte order
    SqlSum taken;           // every payment, summed per student first
    // Over the distinct subscribers who are students, of a cycle that exists:
    int64_t students = 0;
    int64_t exempt = 0;  // free students: they owe nothing
    int64_t owing = 0;   // the others
    int64_t paying = 0;  // owing subscribers who paid more than nothing
    SqlSum subscribersPaid;
    SqlSum owed; // the cost less what each owing subscriber paid
};

// Every cycle's money, and the payments of no cycle, as of one state of the file.
struct Ledger
{
    QDate day; // the month and year of CycleFigures::Paid are this day's
    std::map<int64_t, CycleFigures> cycles;
    std::map<std::string, SqlSum> paidOutside; // payments whose cycle is no whole number, by currency
};

// Sums every cycle's money in one read of the file at `path`, on read-only connections of its own:
// the payments and the subscribers are walked once in index order, two halves of the cycles beside
// each other. Both halves read the same commit; when another commit came between their starts, the
// sum runs again in one. `beside`, when given, runs on the second half's connection once its half is
// summed. Throws on a database error.
std::shared_ptr<const Ledger> sumLedger(const QString &path, const QDate &day,
                                        const std::function<void(SQLite::Database &)> &beside = {});

// The same in one walk through `db` (in its open transaction, or one of its own).
std::shared_ptr<const Ledger> sumLedgerOn(SQLite::Database &db, const QDate &day);

// The same ledger with only `cycles` summed again, read through `db`.
std::shared_ptr<const Ledger> sumCyclesAgain(SQLite::Database &db, const Ledger &ledger,
                                             const std::vector<int64_t> &cycles);

// The one ledger of the program: the home screen's money figures and the report of every cycle
// read it. It is summed whole on first use, and again whole after a write by any other connection
// (PRAGMA data_version), so no outside write can leave a figure stale; after the program's own
// writes only the cycles they touched are summed again. Used from the window's thread; the sums a
// plan asks for may run on any thread.
class CycleLedger
{
public:
    static CycleLedger &shared();

    // What brings the ledger up to date with the program's connection `db` to `path`.
    struct Plan
    {
        QString path;
        QDate day;
        ChangeStamp stamp;
        std::shared_ptr<const Ledger> base; // summed again for `cycles`; none: summed whole
        std::vector<int64_t> cycles;
        quint64 number = 0;
    };

    // Throws on a database error.
    Plan plan(SQLite::Database &db, const QString &path, const QDate &day, bool whole = false);

    // Runs a plan (on any thread, on connections of its own): `beside` as for sumLedger.
    static std::shared_ptr<const Ledger> run(const Plan &plan,
                                             const std::function<void(SQLite::Database &)> &beside = {});

    // Keeps what a plan gave.
    void take(const Plan &plan, std::shared_ptr<const Ledger> ledger);

    // Plans, runs and takes at once. Throws on a database error.
    std::shared_ptr<const Ledger> current(SQLite::Database &db, const QString &path, const QDate &day);

    void clear();

private:
    std::shared_ptr<const Ledger> m_ledger;
    QString m_path;
    ChangeStamp m_stamp;
    std::set<int64_t> m_cycles; // written since the ledger, not yet summed again
    bool m_otherWritten = false;
    quint64 m_plans = 0;
    quint64 m_taken = 0; // the plan the ledger came from
};

} // namespace calvetra

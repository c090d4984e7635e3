#include "money/CycleLedger.h"

#include "db/BareStatement.h"
#include "db/DatabaseManager.h"

#include <QHash>
#include <SQLiteCpp/Database.h>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

namespace calvetra {

namespace {

// More cycles written than this cost more to sum again one by one than all together.
constexpr size_t kMostCyclesAgain = 300;

// The month and year of a day as text, and the texts just past them: a date lies in the month when
// it compares between the two, as text; a date that is no text lies in none.
struct Period
{
    std::string month, nextMonth, year, nextYear;

    explicit Period(const QDate &day)
    {
        const std::string text = day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        month = text.substr(0, 7);
        year = text.substr(0, 4);
        nextMonth = month;
        ++nextMonth.back();
        nextYear = year;
        ++nextYear.back();
    }
};

bool within(const Field &date, const std::string &from, const std::string &before)
{
    if (date.type() != SQLITE_TEXT)
        return false;
    const std::string_view text = date.text();
    return text >= from && text < before;
}

// A payment's student as GROUP BY tells students apart: by type, then value.
struct StudentKey
{
    int type = SQLITE_NULL;
    int64_t whole = 0;
    std::string other;

    explicit StudentKey(const Field &field)
        : type(field.type())
    {
        if (type == SQLITE_INTEGER) {
            whole = field.whole();
        } else if (type == SQLITE_FLOAT) {
            const double real = field.real();
            std::memcpy(&whole, &real, sizeof whole);
        } else if (type != SQLITE_NULL) {
            other = field.bytes();
        }
    }

    bool operator==(const StudentKey &key) const
    {
        return type == key.type && whole == key.whole && other == key.other;
    }
};

// Whether each student exists and is free: every student read at once for a whole sum (a table of
// bits for the ids AUTOINCREMENT hands out, a hash for any other), one at a time for a few cycles.
class Students
{
public:
    enum Kind { None, Owing, Free };

    Students(sqlite3 *db, bool all)
        : m_one(db, "SELECT CASE WHEN isFree = 1 THEN 1 ELSE 0 END FROM student WHERE stud_id = ?1")
        , m_all(all)
    {
        if (!all)
            return;
        constexpr int64_t kTableLimit = int64_t(1) << 24;
        BareStatement row(db, "SELECT stud_id, CASE WHEN isFree = 1 THEN 1 ELSE 0 END FROM student "
                              "ORDER BY stud_id DESC");
        bool highest = true;
        while (row.step()) {
            const int64_t id = row.integer(0);
            const bool free = row.integer(1) == 1;
            if (highest && id >= 0 && id < kTableLimit) {
                m_known.assign(size_t(id) + 1, false);
                m_free.assign(size_t(id) + 1, false);
            }
            highest = false;
            if (inTable(id)) {
                m_known[size_t(id)] = true;
                m_free[size_t(id)] = free;
            } else {
                m_others.insert(id, free ? Free : Owing);
            }
        }
    }

    Kind find(int64_t id)
    {
        if (!m_all) {
            m_one.restart(id);
            if (!m_one.step())
                return None;
            return m_one.integer(0) == 1 ? Free : Owing;
        }
        if (!inTable(id))
            return m_others.value(id, None);
        return !m_known[size_t(id)] ? None : m_free[size_t(id)] ? Free : Owing;
    }

private:
    bool inTable(int64_t id) const { return id >= 0 && id < int64_t(m_known.size()); }

    BareStatement m_one;
    bool m_all;
    std::vector<bool> m_known, m_free; // bits, so 100,000 students stay in the cache
    QHash<qint64, Kind> m_others;
};

// Every cycle's cost as arithmetic reads it.
std::unordered_map<int64_t, SqlNumber> costs(sqlite3 *db)
{
    std::unordered_map<int64_t, SqlNumber> costs;
    BareStatement row(db, "SELECT cycle_id, cost FROM cycles");
    while (row.step())
        costs.emplace(row.integer(0), SqlNumber::of(row.field(1)));
    return costs;
}

// The payments in (cycle, student) order, summed one (cycle, student) pair at a time. Every row is
// added to its cycle's sums per currency as it passes, each pair's sum to its cycle's takings.
class Payments
{
public:
    Payments(BareStatement &rows, const Period &period, Ledger *ledger)
        : m_rows(rows)
        , m_period(period)
        , m_ledger(ledger)
    {
        step();
    }

    // Sums the next pair of a whole cycle; false when every payment is summed.
    bool next()
    {
        while (m_left && !m_cycle.isWhole()) {
            m_ledger->paidOutside[std::string(m_currency.text())].add(SqlNumber::of(m_money));
            step();
        }
        if (!m_left)
            return false;
        const int64_t cycle = m_cycle.whole();
        const StudentKey student(m_student);
        CycleFigures &figures = m_ledger->cycles[cycle];
        SqlSum sum;
        do {
            const SqlNumber money = SqlNumber::of(m_money);
            sum.add(money);
            addPaid(figures, money);
            step();
        } while (m_left && m_cycle.isWhole() && m_cycle.whole() == cycle && StudentKey(m_student) == student);
        m_pairCycle = cycle;
        m_wholeStudent = student.type == SQLITE_INTEGER;
        m_pairStudent = student.whole;
        m_pairMoney = sum.value();
        figures.taken.add(m_pairMoney);
        return true;
    }

    // Whether the pair is (cycle, student); a pair of another kind of student is no subscriber.
    bool is(int64_t cycle, int64_t student) const
    {
        return m_wholeStudent && m_pairCycle == cycle && m_pairStudent == student;
    }

    // Whether the pair comes before (cycle, student), or can never be a subscriber.
    bool before(int64_t cycle, int64_t student) const
    {
        return !m_wholeStudent || m_pairCycle < cycle || (m_pairCycle == cycle && m_pairStudent < student);
    }

    const SqlNumber &money() const { return m_pairMoney; }

private:
    void step()
    {
        m_left = m_rows.step();
        if (m_left) {
            m_cycle = m_rows.field(0);
            m_student = m_rows.field(1);
            m_currency = m_rows.field(2);
            m_date = m_rows.field(3);
            m_money = m_rows.field(4);
        }
    }

    void addPaid(CycleFigures &figures, const SqlNumber &money)
    {
        const std::string_view currency = m_currency.text();
        auto place = figures.paid.begin();
        while (place != figures.paid.end() && place->currency < currency)
            ++place;
        if (place == figures.paid.end() || place->currency != currency)
            place = figures.paid.insert(place, {std::string(currency), {}, {}, {}});
        place->total.add(money);
        place->monthly.add(within(m_date, m_period.month, m_period.nextMonth) ? money : SqlNumber::ofWhole(0));
        place->yearly.add(within(m_date, m_period.year, m_period.nextYear) ? money : SqlNumber::ofWhole(0));
    }

    BareStatement &m_rows;
    const Period &m_period;
    Ledger *m_ledger;
    bool m_left = false;
    Field m_cycle, m_student, m_currency, m_date, m_money;
    int64_t m_pairCycle = 0;
    bool m_wholeStudent = false;
    int64_t m_pairStudent = 0;
    SqlNumber m_pairMoney;
};

// Walks the payments and the distinct subscribers of the cycles `where` names (bound to ?1) side
// by side, in the order of their indexes, into `ledger`.
void walk(sqlite3 *db, const std::string &where, std::optional<int64_t> bound, Students &students,
          const std::unordered_map<int64_t, SqlNumber> &costs, const Period &period, Ledger *ledger)
{
    BareStatement payRows(db, "SELECT cycles, student, currency, date, money FROM pay" + where +
                                  " ORDER BY cycles, student");
    BareStatement subscriberRows(db, "SELECT cycles, student FROM subscribe" + where + " ORDER BY cycles, student");
    payRows.restart(bound);
    subscriberRows.restart(bound);
    Payments paid(payRows, period, ledger);
    bool pairLeft = paid.next();
    bool any = false;
    int64_t lastCycle = 0, lastStudent = 0;
    while (subscriberRows.step()) {
        const Field cycleField = subscriberRows.field(0);
        const Field studentField = subscriberRows.field(1);
        if (!cycleField.isWhole() || !studentField.isWhole())
            continue;
        const int64_t cycle = cycleField.whole();
        const int64_t student = studentField.whole();
        if (any && cycle == lastCycle && student == lastStudent)
            continue; // subscribed twice is one subscriber
        any = true;
        lastCycle = cycle;
        lastStudent = student;
        const auto cost = costs.find(cycle);
        if (cost == costs.end())
            continue;
        const Students::Kind kind = students.find(student);
        if (kind == Students::None)
            continue;
        while (pairLeft && paid.before(cycle, student))
            pairLeft = paid.next();
        const SqlNumber money = pairLeft && paid.is(cycle, student) ? paid.money() : SqlNumber();
        const bool free = kind == Students::Free;
        CycleFigures &figures = ledger->cycles[cycle];
        ++figures.students;
        if (free)
            ++figures.exempt;
        else
            ++figures.owing;
        if (!free && money.positive())
            ++figures.paying;
        figures.subscribersPaid.add(money.orZero());
        figures.owed.add(free ? SqlNumber::ofWhole(0) : cost->second - money.orZero());
    }
    while (pairLeft)
        pairLeft = paid.next();
}

void walkAll(sqlite3 *db, const std::string &where, std::optional<int64_t> bound, Ledger *ledger)
{
    const HeldConnection held(db);
    Students students(db, true);
    walk(db, where, bound, students, costs(db), Period(ledger->day), ledger);
}

// The cycle that parts the cycles into two halves; none when there are too few to part.
std::optional<int64_t> middleCycle(sqlite3 *db)
{
    BareStatement middle(db, "SELECT cycle_id FROM cycles ORDER BY cycle_id "
                             "LIMIT 1 OFFSET (SELECT COUNT(*) FROM cycles) / 2");
    if (!middle.step() || !middle.whole(0) || middle.integer(0) <= 1)
        return std::nullopt;
    return middle.integer(0);
}

qint64 dataVersion(SQLite::Database &db)
{
    return db.execAndGet("PRAGMA data_version").getInt64();
}

std::unique_ptr<SQLite::Database> readOnly(const QString &path)
{
    auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
    db->setBusyTimeout(DatabaseManager::kBusyTimeoutMs);
    return db;
}

bool sameMonth(const QDate &a, const QDate &b)
{
    return a.year() == b.year() && a.month() == b.month();
}

} // namespace

std::shared_ptr<const Ledger> sumLedger(const QString &path, const QDate &day,
                                        const std::function<void(SQLite::Database &)> &beside)
{
    // A commit between the two halves' starts is seen on the first half's connection, which began
    // first: its count of other commits moves. The sum then runs again in one read.
    for (int attempt = 0;; ++attempt) {
        auto ledger = std::make_shared<Ledger>();
        ledger->day = day;
        const auto first = readOnly(path);
        first->exec("BEGIN");
        const std::optional<int64_t> middle = middleCycle(first->getHandle());
        const qint64 version = dataVersion(*first);
        if (!middle || attempt > 0) {
            walkAll(first->getHandle(), "", std::nullopt, ledger.get());
            if (beside)
                beside(*first);
            first->exec("COMMIT");
            return ledger;
        }
        Ledger second;
        second.day = day;
        std::exception_ptr laneError;
        {
            const std::jthread lane([&] {
                try {
                    const auto own = readOnly(path);
                    own->exec("BEGIN");
                    walkAll(own->getHandle(), " WHERE cycles >= ?1", middle, &second);
                    if (beside)
                        beside(*own);
                    own->exec("COMMIT");
                } catch (...) {
                    laneError = std::current_exception();
                }
            });
            walkAll(first->getHandle(), " WHERE cycles < ?1", middle, ledger.get());
        }
        if (laneError)
            std::rethrow_exception(laneError);
        first->exec("COMMIT");
        if (dataVersion(*first) != version)
            continue;
        ledger->cycles.merge(second.cycles);
        for (const auto &[currency, sum] : second.paidOutside)
            ledger->paidOutside[currency].add(sum);
        return ledger;
    }
}

std::shared_ptr<const Ledger> sumLedgerOn(SQLite::Database &db, const QDate &day)
{
    auto ledger = std::make_shared<Ledger>();
    ledger->day = day;
    const bool own = sqlite3_get_autocommit(db.getHandle()) != 0;
    if (own)
        db.exec("BEGIN");
    try {
        walkAll(db.getHandle(), "", std::nullopt, ledger.get());
    } catch (...) {
        if (own)
            db.exec("ROLLBACK");
        throw;
    }
    if (own)
        db.exec("COMMIT");
    return ledger;
}

std::shared_ptr<const Ledger> sumCyclesAgain(SQLite::Database &db, const Ledger &ledger,
                                             const std::vector<int64_t> &cycles)
{
    auto again = std::make_shared<Ledger>(ledger);
    sqlite3 *handle = db.getHandle();
    const HeldConnection held(handle);
    Students students(handle, false);
    const auto prices = costs(handle);
    const Period period(ledger.day);
    for (const int64_t cycle : cycles) {
        again->cycles.erase(cycle);
        walk(handle, " WHERE cycles = ?1", cycle, students, prices, period, again.get());
    }
    return again;
}

CycleLedger &CycleLedger::shared()
{
    static CycleLedger ledger;
    return ledger;
}

CycleLedger::Plan CycleLedger::plan(SQLite::Database &db, const QString &path, const QDate &day, bool whole)
{
    Plan plan;
    plan.path = path;
    plan.day = day;
    plan.stamp = ChangeWatch::stamp(db);
    bool other = false;
    for (const int64_t cycle : ChangeWatch::takeCycles(db, &other))
        m_cycles.insert(cycle);
    m_otherWritten = m_otherWritten || other;
    plan.cycles.assign(m_cycles.cbegin(), m_cycles.cend());
    const bool usable = !whole && m_ledger && m_path == path && m_stamp.sameSource(plan.stamp) && !m_otherWritten &&
                        sameMonth(m_ledger->day, day) && m_cycles.size() <= kMostCyclesAgain;
    if (usable)
        plan.base = m_ledger;
    plan.number = ++m_plans;
    return plan;
}

std::shared_ptr<const Ledger> CycleLedger::run(const Plan &plan, const std::function<void(SQLite::Database &)> &beside)
{
    if (!plan.base)
        return sumLedger(plan.path, plan.day, beside);
    const auto db = readOnly(plan.path);
    db->exec("BEGIN");
    auto ledger = plan.cycles.empty() ? plan.base : sumCyclesAgain(*db, *plan.base, plan.cycles);
    if (beside)
        beside(*db);
    db->exec("COMMIT");
    return ledger;
}

void CycleLedger::take(const Plan &plan, std::shared_ptr<const Ledger> ledger)
{
    // An older plan's answer that comes late would bring back cycles summed since.
    if (plan.number < m_taken || !ledger)
        return;
    m_taken = plan.number;
    m_ledger = std::move(ledger);
    m_path = plan.path;
    m_stamp = plan.stamp;
    for (const int64_t cycle : plan.cycles)
        m_cycles.erase(cycle);
    if (!plan.base && plan.number == m_plans)
        m_otherWritten = false;
}

std::shared_ptr<const Ledger> CycleLedger::current(SQLite::Database &db, const QString &path, const QDate &day)
{
    const Plan planned = plan(db, path, day);
    std::shared_ptr<const Ledger> ledger;
    if (!sqlite3_get_autocommit(db.getHandle())) {
        // Inside a transaction its own writes count, and are kept only once committed: the
        // ledger of the file stays as it was, the written cycles noted.
        return planned.base ? sumCyclesAgain(db, *planned.base, planned.cycles) : sumLedgerOn(db, day);
    }
    if (planned.base)
        ledger = planned.cycles.empty() ? planned.base : sumCyclesAgain(db, *planned.base, planned.cycles);
    else if (!path.isEmpty())
        ledger = sumLedger(path, day);
    else
        ledger = sumLedgerOn(db, day);
    take(planned, ledger);
    return ledger;
}

void CycleLedger::clear()
{
    m_ledger.reset();
    m_path.clear();
    m_cycles.clear();
    m_otherWritten = false;
}

} // namespace calvetra

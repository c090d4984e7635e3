#include "store/DashboardMoney.h"

#include "store/BareWalk.h"

#include <QString>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace calvetra {

namespace {

// Adds the column to a SUM as SQL would: NULL adds nothing, whole numbers stay whole.
void addTo(SqlSum *sum, const BareStatement &statement, int column)
{
    switch (statement.type(column)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        sum->addWhole(statement.integer(column));
        break;
    default:
        sum->addReal(statement.real(column));
        break;
    }
}

// `where` narrows a walk to one cycle (?1) or, empty, leaves every cycle in it.
std::string narrowed(const char *select, const char *where, const char *order)
{
    return std::string(select) + where + order;
}

const char *const kOneCycle = " WHERE cycles = ?1";

// --- Payments per cycle and currency ---

// Walks the payments in (cycle, currency) order, as GROUP BY cycles, currency adds them.
void walkPaid(BareStatement &payments, const std::string &month, const std::string &nextMonth, const std::string &year,
              const std::string &nextYear, DashboardMoney *money)
{
    std::vector<DashboardMoney::Paid> *cycle = nullptr;
    int64_t cycleId = 0;
    while (payments.step()) {
        if (!payments.whole(0)) {
            addTo(&money->otherPaid, payments, 3);
            continue;
        }
        const int64_t id = payments.integer(0);
        if (!cycle || id != cycleId) {
            cycle = &money->paid[id];
            cycle->clear();
            cycleId = id;
        }
        const std::string_view currency = payments.text(1);
        if (cycle->empty() || cycle->back().currency != currency)
            cycle->push_back({std::string(currency), {}, {}, {}});
        DashboardMoney::Paid &paid = cycle->back();
        addTo(&paid.total, payments, 3);
        // A date is in the month when it lies between the month and the next one, compared as text;
        // anything but text compares below both.
        const bool text = payments.type(2) == SQLITE_TEXT;
        const std::string_view date = text ? payments.text(2) : std::string_view();
        if (text && date >= month && date < nextMonth)
            addTo(&paid.monthly, payments, 3);
        else
            paid.monthly.addWhole(0);
        if (text && date >= year && date < nextYear)
            addTo(&paid.yearly, payments, 3);
        else
            paid.yearly.addWhole(0);
    }
}

const char *const kPaidSelect = "SELECT cycles, currency, date, money FROM pay";
const char *const kPaidOrder = " ORDER BY cycles, currency";

struct Period
{
    std::string month, nextMonth, year, nextYear;

    explicit Period(const QDate &today)
    {
        const std::string day = today.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        month = day.substr(0, 7);
        year = day.substr(0, 4);
        nextMonth = month;
        ++nextMonth.back();
        nextYear = year;
        ++nextYear.back();
    }
};

// --- What subscribers owe per cycle ---

// The distinct (cycle, student) pairs of whole numbers a statement walks in that order, with the
// sum of its third column when it has one.
class Pairs
{
public:
    Pairs(BareStatement &statement, bool summed)
        : m_statement(statement)
        , m_summed(summed)
    {
        m_more = next(&m_pending);
    }

    // The next pair; false at the end.
    bool take(std::pair<int64_t, int64_t> *key, SqlSum *sum)
    {
        if (!m_more)
            return false;
        *key = m_pending;
        *sum = SqlSum();
        if (m_summed)
            addTo(sum, m_statement, 2);
        std::pair<int64_t, int64_t> following;
        while ((m_more = next(&following)) && following == *key)
            if (m_summed)
                addTo(sum, m_statement, 2);
        m_pending = following;
        return true;
    }

private:
    bool next(std::pair<int64_t, int64_t> *key)
    {
        while (m_statement.step()) {
            if (!m_statement.whole(0) || !m_statement.whole(1))
                continue;
            *key = {m_statement.integer(0), m_statement.integer(1)};
            return true;
        }
        return false;
    }

    BareStatement &m_statement;
    bool m_summed;
    bool m_more = false;
    std::pair<int64_t, int64_t> m_pending;
};

// Walks the subscribers and the payments per (cycle, student) side by side. `student` answers
// whether a student exists and is free, `cost` a cycle's cost when it exists.
template <typename StudentLookup, typename CostLookup>
void walkOwed(BareStatement &subscribers, BareStatement &payments, StudentLookup student, CostLookup cost,
              DashboardMoney *money)
{
    Pairs subscribed(subscribers, false);
    Pairs paid(payments, true);
    std::pair<int64_t, int64_t> key, paidKey;
    SqlSum ignored, paidSum;
    bool paidLeft = paid.take(&paidKey, &paidSum);
    while (subscribed.take(&key, &ignored)) {
        while (paidLeft && paidKey < key)
            paidLeft = paid.take(&paidKey, &paidSum);
        const std::optional<bool> free = student(key.second);
        const std::optional<double> price = cost(key.first);
        if (!free || !price)
            continue;
        DashboardMoney::Owed &owed = money->owed[key.first];
        owed.subscribed = true;
        if (*free)
            continue;
        const double paidAmount = paidLeft && paidKey == key && !paidSum.isNull() ? paidSum.toDouble() : 0;
        owed.amount += *price - paidAmount;
    }
}

const char *const kSubscribersSelect = "SELECT cycles, student FROM subscribe";
const char *const kPaidPairsSelect = "SELECT cycles, student, money FROM pay";
const char *const kPairOrder = " ORDER BY cycles, student";

// --- Values in the order SQL sorts them ---

// NULL, then numbers by value, then texts by their bytes, then the rest.
struct SortValue
{
    int rank = 0;
    double number = 0;
    std::string text;

    static SortValue of(const BareStatement &statement, int column)
    {
        SortValue value;
        switch (statement.type(column)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            value.rank = 1;
            value.number = statement.real(column);
            break;
        case SQLITE_TEXT:
            value.rank = 2;
            value.text = std::string(statement.text(column));
            break;
        default:
            value.rank = 3;
            value.text = std::string(statement.text(column));
            break;
        }
        return value;
    }

    friend bool operator<(const SortValue &a, const SortValue &b)
    {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.rank == 1)
            return a.number < b.number;
        return a.text < b.text;
    }
};

// x * percentage / 100.0 as SQL evaluates it.
std::optional<double> share(const SqlSum &amount, const BareStatement &cycle, int percentageColumn)
{
    if (amount.isNull() || cycle.type(percentageColumn) == SQLITE_NULL)
        return std::nullopt;
    if (!amount.approx && cycle.whole(percentageColumn)) {
        int64_t product = 0;
        if (!__builtin_mul_overflow(amount.whole, cycle.integer(percentageColumn), &product))
            return double(product) / 100.0;
    }
    return amount.toDouble() * cycle.real(percentageColumn) / 100.0;
}

} // namespace

void SqlSum::addWhole(int64_t value)
{
    any = true;
    real += double(value);
    if (!approx && __builtin_add_overflow(whole, value, &whole))
        approx = true;
}

void SqlSum::addReal(double value)
{
    any = true;
    real += value;
    approx = true;
}

void SqlSum::add(const SqlSum &value)
{
    if (value.isNull())
        return;
    if (value.approx)
        addReal(value.real);
    else
        addWhole(value.whole);
}

QVariant SqlSum::value() const
{
    if (!any)
        return QVariant();
    return approx ? QVariant(real) : QVariant(qint64(whole));
}

void sumAllPaid(sqlite3 *db, const QDate &today, DashboardMoney *money)
{
    const Period period(today);
    BareStatement payments(db, narrowed(kPaidSelect, "", kPaidOrder));
    money->paid.clear();
    money->otherPaid = SqlSum();
    walkPaid(payments, period.month, period.nextMonth, period.year, period.nextYear, money);
    money->paidDay = today;
}

void sumPaidAgain(sqlite3 *db, const std::vector<int64_t> &cycles, DashboardMoney *money)
{
    const Period period(money->paidDay);
    BareStatement payments(db, narrowed(kPaidSelect, kOneCycle, kPaidOrder));
    for (const int64_t cycle : cycles) {
        money->paid.erase(cycle);
        payments.restart(cycle);
        walkPaid(payments, period.month, period.nextMonth, period.year, period.nextYear, money);
    }
}

void sumAllOwed(sqlite3 *db, DashboardMoney *money)
{
    std::vector<std::pair<int64_t, bool>> students; // every student, and whether free
    {
        BareStatement query(db, "SELECT stud_id, CASE WHEN isFree = 1 THEN 1 ELSE 0 END FROM student");
        while (query.step())
            students.emplace_back(query.integer(0), query.integer(1) == 1);
    }
    const IdMap<bool> freeStudent(std::move(students));
    std::unordered_map<int64_t, double> costs;
    {
        BareStatement cycles(db, "SELECT cycle_id, cost FROM cycles");
        while (cycles.step())
            costs.emplace(cycles.integer(0), cycles.real(1));
    }
    BareStatement subscribers(db, narrowed(kSubscribersSelect, "", kPairOrder));
    BareStatement payments(db, narrowed(kPaidPairsSelect, "", kPairOrder));
    money->owed.clear();
    walkOwed(
        subscribers, payments,
        [&](int64_t id) -> std::optional<bool> {
            const bool *free = freeStudent.find(id);
            return free ? std::optional<bool>(*free) : std::nullopt;
        },
        [&](int64_t id) -> std::optional<double> {
            const auto found = costs.find(id);
            return found == costs.end() ? std::nullopt : std::optional<double>(found->second);
        },
        money);
    money->owedKnown = true;
}

void sumOwedAgain(sqlite3 *db, const std::vector<int64_t> &cycles, DashboardMoney *money)
{
    BareStatement student(db, "SELECT CASE WHEN isFree = 1 THEN 1 ELSE 0 END FROM student WHERE stud_id = ?1");
    BareStatement cost(db, "SELECT cost FROM cycles WHERE cycle_id = ?1");
    BareStatement subscribers(db, narrowed(kSubscribersSelect, kOneCycle, kPairOrder));
    BareStatement payments(db, narrowed(kPaidPairsSelect, kOneCycle, kPairOrder));
    for (const int64_t cycle : cycles) {
        money->owed.erase(cycle);
        cost.restart(cycle);
        if (!cost.step())
            continue;
        const double price = cost.real(0);
        subscribers.restart(cycle);
        payments.restart(cycle);
        walkOwed(
            subscribers, payments,
            [&](int64_t id) -> std::optional<bool> {
                student.restart(id);
                if (!student.step())
                    return std::nullopt;
                return student.integer(0) == 1;
            },
            [&](int64_t) -> std::optional<double> { return price; }, money);
    }
}

Rows paidTotalRows(const DashboardMoney &money)
{
    SqlSum total;
    for (const auto &[cycle, currencies] : money.paid)
        for (const DashboardMoney::Paid &paid : currencies)
            total.add(paid.total);
    total.add(money.otherPaid);
    return {Row{{QStringLiteral("total"), total.value()}}};
}

Rows earningsRows(sqlite3 *db, const DashboardMoney &money)
{
    struct Key
    {
        int64_t teacher;
        std::string currency;
        SortValue subject;
        SortValue percentage;

        bool operator<(const Key &other) const
        {
            if (teacher != other.teacher)
                return teacher < other.teacher;
            if (currency != other.currency)
                return currency < other.currency;
            if (subject < other.subject || other.subject < subject)
                return subject < other.subject;
            return percentage < other.percentage;
        }
    };

    struct Group
    {
        QVariant teacherName, percentage, subject;
        SqlSum total, monthly, yearly, share, monthlyShare;
    };

    // The groups of GROUP BY teacher, currency, share and subject, sorted as ORDER BY sorts them.
    std::map<Key, Group> groups;
    BareStatement cycles(db, "SELECT c.cycle_id, t.teach_id, t.fullname, c.percentage, s.sub_title FROM cycles c "
                             "JOIN teachers t ON t.teach_id = c.teacher JOIN subjects s ON s.sub_id = c.subject "
                             "ORDER BY c.cycle_id");
    while (cycles.step()) {
        const auto paid = money.paid.find(cycles.integer(0));
        if (paid == money.paid.end())
            continue;
        for (const DashboardMoney::Paid &currency : paid->second) {
            Group &group =
                groups[Key{cycles.integer(1), currency.currency, SortValue::of(cycles, 4), SortValue::of(cycles, 3)}];
            group.teacherName = cycles.variant(2);
            group.percentage = cycles.variant(3);
            group.subject = cycles.variant(4);
            group.total.add(currency.total);
            group.monthly.add(currency.monthly);
            group.yearly.add(currency.yearly);
            if (const auto value = share(currency.total, cycles, 3))
                group.share.addReal(*value);
            if (const auto value = share(currency.monthly, cycles, 3))
                group.monthlyShare.addReal(*value);
        }
    }

    Rows rows;
    rows.reserve(qsizetype(groups.size()));
    for (const auto &[key, group] : groups) {
        rows.append(Row{
            {QStringLiteral("currency"), QString::fromUtf8(key.currency.data(), qsizetype(key.currency.size()))},
            {QStringLiteral("teacher"), qint64(key.teacher)},
            {QStringLiteral("teacher_name"), group.teacherName},
            {QStringLiteral("percentage"), group.percentage},
            {QStringLiteral("subject_title"), group.subject},
            {QStringLiteral("TotalEarnings"), group.total.value()},
            {QStringLiteral("MonthlyEarnings"), group.monthly.value()},
            {QStringLiteral("YearlyEarnings"), group.yearly.value()},
            {QStringLiteral("InstituteShare"), group.share.value()},
            {QStringLiteral("MonthlyInstituteShare"), group.monthlyShare.value()},
        });
    }
    return rows;
}

Rows owedRows(sqlite3 *db, const DashboardMoney &money)
{
    // Teachers in the order GROUP BY meets them: by id (any other value after, by its text).
    using Teacher = std::pair<int64_t, std::string>;
    std::unordered_map<int64_t, Teacher> teacherOf;
    {
        BareStatement cycles(db, "SELECT cycle_id, teacher FROM cycles");
        while (cycles.step()) {
            const bool whole = cycles.whole(1);
            teacherOf.emplace(cycles.integer(0),
                              Teacher{whole ? cycles.integer(1) : std::numeric_limits<int64_t>::max(),
                                      whole ? std::string() : std::string(cycles.text(1))});
        }
    }
    std::map<Teacher, DashboardMoney::Owed> owed;
    for (const auto &[cycle, amount] : money.owed) {
        const auto teacher = teacherOf.find(cycle);
        if (teacher == teacherOf.end() || !amount.subscribed)
            continue;
        DashboardMoney::Owed &sum = owed[teacher->second];
        sum.subscribed = true;
        sum.amount += amount.amount;
    }
    // Teachers who are owed nothing (or were overpaid) do not lower the total.
    QVariant total;
    double sum = 0;
    for (const auto &[teacher, amount] : owed) {
        if (amount.subscribed && amount.amount > 0) {
            sum += amount.amount;
            total = sum;
        }
    }
    return {Row{{QStringLiteral("total_amount_required"), total}}};
}

} // namespace calvetra

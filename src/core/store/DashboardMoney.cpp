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

// Adds a value to a SUM as SQL would: NULL adds nothing, whole numbers stay whole.
void addTo(SqlSum *sum, const Field &value)
{
    switch (value.type()) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        sum->addWhole(value.whole());
        break;
    default:
        sum->addReal(value.real());
        break;
    }
}

// This month and year as text, and the texts just past them: a date lies in the month when it
// compares between the two, as text; anything but text compares below both.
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

// Whether a row's cycle lies at or past `before` in index order: NULL first, then numbers by value,
// then texts and blobs.
bool pastSpan(const Field &cycle, const std::optional<int64_t> &before)
{
    if (!before)
        return false;
    switch (cycle.type()) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return cycle.whole() >= *before;
    case SQLITE_FLOAT:
        return cycle.real() >= double(*before);
    default:
        return true;
    }
}

// Both read in (cycle, student) order, the payments through the one index that also holds their
// currency and amount, so a single walk over them serves the sums and the debts.
const char *const kPaymentsSelect = "SELECT cycles, student, currency, money FROM pay";
const char *const kPaymentsOrder = " ORDER BY cycles, student, currency";
const char *const kSubscribersSelect = "SELECT cycles, student FROM subscribe";
const char *const kSubscribersOrder = " ORDER BY cycles, student";

std::string spanned(const char *select, const char *where, const char *order)
{
    return std::string(select) + where + order;
}

const char *const kFrom = " WHERE cycles >= ?1";
const char *const kOneCycle = " WHERE cycles = ?1";

// A payment row's values.
struct PaymentRow
{
    Field cycle, student, currency, money;

    void load(const BareStatement &rows)
    {
        cycle = rows.field(0);
        student = rows.field(1);
        currency = rows.field(2);
        money = rows.field(3);
    }
};

// The payments of a span: each row is added to its cycle's sums in its currency as it passes, and
// the rows of each (cycle, student) pair of whole numbers are summed again for the debts.
class PaymentWalk
{
public:
    PaymentWalk(BareStatement &rows, const CycleSpan &span, bool countOthers, DashboardMoney *money)
        : m_rows(rows)
        , m_before(span.before)
        , m_countOthers(countOthers)
        , m_money(money)
    {
        m_more = advance();
    }

    // The next pair of whole numbers and what it paid; false when the span has no more.
    bool take(std::pair<int64_t, int64_t> *key, SqlSum *sum)
    {
        if (!m_more)
            return false;
        *key = pair();
        *sum = SqlSum();
        do {
            addTo(sum, m_row.money);
            m_more = advance();
        } while (m_more && pair() == *key);
        return true;
    }

    // Adds the payments no subscriber asked for.
    void finish()
    {
        while (m_more)
            m_more = advance();
    }

private:
    std::pair<int64_t, int64_t> pair() const { return {m_row.cycle.whole(), m_row.student.whole()}; }

    // Steps to the next row whose cycle and student are whole numbers, adding every row it meets
    // to the sums; false past the span.
    bool advance()
    {
        while (m_rows.step()) {
            m_row.load(m_rows);
            if (pastSpan(m_row.cycle, m_before))
                return false;
            if (!m_row.cycle.isWhole()) {
                if (m_countOthers)
                    addTo(&m_money->otherPaid[std::string(m_row.currency.text())], m_row.money);
                continue;
            }
            addPaid();
            if (m_row.student.isWhole())
                return true;
        }
        return false;
    }

    void addPaid()
    {
        const int64_t id = m_row.cycle.whole();
        if (!m_cycle || id != m_cycleId) {
            m_cycle = &m_money->paid[id];
            m_cycleId = id;
        }
        const std::string_view currency = m_row.currency.text();
        auto place = m_cycle->begin();
        while (place != m_cycle->end() && place->currency < currency)
            ++place;
        if (place == m_cycle->end() || place->currency != currency)
            place = m_cycle->insert(place, {std::string(currency), {}, 0});
        addTo(&place->total, m_row.money);
        ++place->rows;
    }

    BareStatement &m_rows;
    PaymentRow m_row;
    std::optional<int64_t> m_before;
    bool m_countOthers;
    DashboardMoney *m_money;
    bool m_more = false;
    std::vector<DashboardMoney::Paid> *m_cycle = nullptr;
    int64_t m_cycleId = 0;
};

// The distinct (cycle, student) pairs of whole numbers among a span's subscribers, in that order.
class Subscribers
{
public:
    Subscribers(BareStatement &rows, const CycleSpan &span)
        : m_rows(rows)
        , m_before(span.before)
    {
    }

    bool take(std::pair<int64_t, int64_t> *key)
    {
        while (m_rows.step()) {
            m_cycle = m_rows.field(0);
            if (pastSpan(m_cycle, m_before))
                return false;
            if (!m_cycle.isWhole())
                continue;
            m_student = m_rows.field(1);
            if (!m_student.isWhole())
                continue;
            const std::pair<int64_t, int64_t> pair{m_cycle.whole(), m_student.whole()};
            if (m_any && pair == m_last)
                continue; // subscribed twice is one subscriber
            m_any = true;
            m_last = pair;
            *key = pair;
            return true;
        }
        return false;
    }

private:
    BareStatement &m_rows;
    Field m_cycle, m_student;
    std::optional<int64_t> m_before;
    bool m_any = false;
    std::pair<int64_t, int64_t> m_last;
};

// Walks the subscribers and the payments per (cycle, student) side by side, then the payments
// left. `student` answers whether a student exists and is free, `cost` a cycle's cost when it exists.
template <typename StudentLookup, typename CostLookup>
void walkMoney(Subscribers &subscribed, PaymentWalk &paid, StudentLookup student, CostLookup cost,
               DashboardMoney *money)
{
    std::pair<int64_t, int64_t> key, paidKey;
    SqlSum paidSum;
    bool paidLeft = paid.take(&paidKey, &paidSum);
    while (subscribed.take(&key)) {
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
    paid.finish();
}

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

// One cycle's payments in one currency dated in this year, and those of them in this month.
struct InPeriod
{
    SqlSum monthly, yearly;
    int64_t monthRows = 0, yearRows = 0;
};

// Only the year's payments are read, through the index that holds their date, cycle, currency and
// amount; a payment whose cycle is no whole number is in no cycle's earnings.
std::map<std::pair<int64_t, std::string>, InPeriod> sumPeriod(sqlite3 *db, const Period &period)
{
    std::map<std::pair<int64_t, std::string>, InPeriod> sums;
    BareStatement rows(db, "SELECT cycles, currency, date, money FROM pay WHERE date >= ?1 AND date < ?2");
    rows.bindText(1, period.year);
    rows.bindText(2, period.nextYear);
    while (rows.step()) {
        const Field cycle = rows.field(0);
        if (!cycle.isWhole())
            continue;
        const Field money = rows.field(3);
        InPeriod &sum = sums[{cycle.whole(), std::string(rows.field(1).text())}];
        ++sum.yearRows;
        addTo(&sum.yearly, money);
        const std::string_view date = rows.field(2).text();
        if (date >= period.month && date < period.nextMonth) {
            ++sum.monthRows;
            addTo(&sum.monthly, money);
        }
    }
    return sums;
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

void sumMoney(sqlite3 *db, const CycleSpan &span, DashboardMoney *money)
{
    const HeldConnection held(db);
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
    const char *where = span.from ? kFrom : "";
    BareStatement payments(db, spanned(kPaymentsSelect, where, kPaymentsOrder));
    BareStatement subscribers(db, spanned(kSubscribersSelect, where, kSubscribersOrder));
    payments.restart(span.from);
    subscribers.restart(span.from);
    PaymentWalk paid(payments, span, true, money);
    Subscribers subscribed(subscribers, span);
    walkMoney(
        subscribed, paid,
        [&](int64_t id) -> std::optional<bool> {
            const bool *free = freeStudent.find(id);
            return free ? std::optional<bool>(*free) : std::nullopt;
        },
        [&](int64_t id) -> std::optional<double> {
            const auto found = costs.find(id);
            return found == costs.end() ? std::nullopt : std::optional<double>(found->second);
        },
        money);
}

void sumMoneyAgain(sqlite3 *db, const std::vector<int64_t> &cycles, DashboardMoney *money)
{
    const HeldConnection held(db);
    BareStatement student(db, "SELECT CASE WHEN isFree = 1 THEN 1 ELSE 0 END FROM student WHERE stud_id = ?1");
    BareStatement cost(db, "SELECT cost FROM cycles WHERE cycle_id = ?1");
    BareStatement payments(db, spanned(kPaymentsSelect, kOneCycle, kPaymentsOrder));
    BareStatement subscribers(db, spanned(kSubscribersSelect, kOneCycle, kSubscribersOrder));
    for (const int64_t cycle : cycles) {
        money->paid.erase(cycle);
        money->owed.erase(cycle);
        cost.restart(cycle);
        const std::optional<double> price = cost.step() ? std::optional<double>(cost.real(0)) : std::nullopt;
        payments.restart(cycle);
        subscribers.restart(cycle);
        // The payments of no cycle are summed whole only.
        PaymentWalk paid(payments, {}, false, money);
        Subscribers subscribed(subscribers, {});
        walkMoney(
            subscribed, paid,
            [&](int64_t id) -> std::optional<bool> {
                student.restart(id);
                if (!student.step())
                    return std::nullopt;
                return student.integer(0) == 1;
            },
            [&](int64_t) { return price; }, money);
    }
}

void addMoney(DashboardMoney *money, DashboardMoney &&part)
{
    for (const auto &[currency, sum] : part.otherPaid)
        money->otherPaid[currency].add(sum);
    money->paid.merge(part.paid);
    money->owed.merge(part.owed);
}

std::optional<int64_t> middleCycle(sqlite3 *db)
{
    BareStatement middle(db, "SELECT cycle_id FROM cycles ORDER BY cycle_id "
                             "LIMIT 1 OFFSET (SELECT COUNT(*) FROM cycles) / 2");
    if (!middle.step() || !middle.whole(0))
        return std::nullopt;
    return middle.integer(0);
}

namespace {

QString currencyText(const std::string &currency)
{
    return QString::fromUtf8(currency.data(), qsizetype(currency.size()));
}

} // namespace

Rows paidTotalRows(const DashboardMoney &money)
{
    std::map<std::string, SqlSum> totals = money.otherPaid;
    for (const auto &[cycle, currencies] : money.paid)
        for (const DashboardMoney::Paid &paid : currencies)
            totals[paid.currency].add(paid.total);
    Rows rows;
    for (const auto &[currency, total] : totals)
        rows.append(
            Row{{QStringLiteral("currency"), currencyText(currency)}, {QStringLiteral("total"), total.value()}});
    return rows;
}

Rows earningsRows(sqlite3 *db, const DashboardMoney &money, const QDate &today)
{
    const std::map<std::pair<int64_t, std::string>, InPeriod> periods = sumPeriod(db, Period(today));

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
            // SUM(CASE WHEN the date is in the month THEN money ELSE 0 END): the cycle's other
            // payments add a whole zero.
            const auto found = periods.find({cycles.integer(0), currency.currency});
            const InPeriod period = found == periods.end() ? InPeriod() : found->second;
            SqlSum monthly, yearly;
            if (currency.rows > period.monthRows)
                monthly.addWhole(0);
            monthly.add(period.monthly);
            if (currency.rows > period.yearRows)
                yearly.addWhole(0);
            yearly.add(period.yearly);
            group.total.add(currency.total);
            group.monthly.add(monthly);
            group.yearly.add(yearly);
            if (const auto value = share(currency.total, cycles, 3))
                group.share.addReal(*value);
            if (const auto value = share(monthly, cycles, 3))
                group.monthlyShare.addReal(*value);
        }
    }

    Rows rows;
    rows.reserve(qsizetype(groups.size()));
    for (const auto &[key, group] : groups) {
        rows.append(Row{
            {QStringLiteral("currency"), currencyText(key.currency)},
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
    // Teachers in the order GROUP BY meets them: by id (any other value after, by its text); each
    // cycle's debt is in the currency of its price.
    using Teacher = std::pair<int64_t, std::string>;

    struct CycleOf
    {
        Teacher teacher;
        std::string currency;
    };

    std::unordered_map<int64_t, CycleOf> cycleOf;
    {
        BareStatement cycles(db, "SELECT cycle_id, teacher, currency FROM cycles");
        while (cycles.step()) {
            const bool whole = cycles.whole(1);
            cycleOf.emplace(cycles.integer(0),
                            CycleOf{Teacher{whole ? cycles.integer(1) : std::numeric_limits<int64_t>::max(),
                                            whole ? std::string() : std::string(cycles.text(1))},
                                    std::string(cycles.text(2))});
        }
    }
    std::map<std::pair<std::string, Teacher>, DashboardMoney::Owed> owed;
    for (const auto &[cycle, amount] : money.owed) {
        const auto found = cycleOf.find(cycle);
        if (found == cycleOf.end() || !amount.subscribed)
            continue;
        DashboardMoney::Owed &sum = owed[{found->second.currency, found->second.teacher}];
        sum.subscribed = true;
        sum.amount += amount.amount;
    }
    // Teachers who are owed nothing (or were overpaid) in a currency do not lower its total.
    std::map<std::string, double> totals;
    for (const auto &[key, amount] : owed)
        if (amount.subscribed && amount.amount > 0)
            totals[key.first] += amount.amount;
    Rows rows;
    for (const auto &[currency, total] : totals)
        rows.append(Row{{QStringLiteral("currency"), currencyText(currency)},
                        {QStringLiteral("total_amount_required"), total}});
    return rows;
}

} // namespace calvetra

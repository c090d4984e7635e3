/*
 * Turns an already summed ledger into the rows the home screen shows. The payment totals come from
 * the ledger alone, while earnings and debts also read the cycles table through `db` and look up
 * each cycle's figures by its id. Amounts are gathered in ordered maps, whose keys both keep
 * currencies apart and fix the order of the rows. Nothing here writes to the ledger or the
 * database, but reading a sum whose whole numbers overflowed throws.
 */
#include "money/HomeMoney.h"

#include "db/BareStatement.h"
#include "money/CycleLedger.h"

#include <SQLiteCpp/Database.h>
#include <limits>
#include <map>
#include <unordered_map>

namespace calvetra {

namespace {

QString currencyText(const std::string &currency)
{
    return QString::fromUtf8(currency.data(), qsizetype(currency.size()));
}

// A value in the order SQL sorts them: NULL, then numbers by value, then texts by their bytes, then
// the rest.
struct SortValue
{
    // Ranks order the kinds before any value is compared: 0 for NULL, 1 for numbers, 2 for text, 3
    // for the rest. The default is therefore NULL.
    int rank = 0;
    double number = 0;
    std::string text;

    static SortValue of(const Field &field)
    {
        SortValue value;
        switch (field.type()) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            value.rank = 1;
            // Whole and real numbers share one rank and one representation, so 30 and 30.0 compare
            // equal and fall in one group.
            value.number = field.real();
            break;
        case SQLITE_TEXT:
            value.rank = 2;
            value.text = std::string(field.text());
            break;
        default:
            value.rank = 3;
            value.text = field.bytes();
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

// x * percentage / 100.0
SqlNumber share(const SqlNumber &amount, const SqlNumber &percentage)
{
    // NULL on either side gives NULL; otherwise the result is real even when both inputs are
    // whole: 250 at 30 gives 7500, then 75.0.
    const SqlNumber product = amount * percentage;
    return product.isNull() ? product : SqlNumber::ofReal(product.toReal() / 100.0);
}

} // namespace

Rows paidTotalRows(const Ledger &ledger)
{
    // Starts from a copy of the payments that belong to no whole-numbered cycle, so they count in
    // the totals too. Sums are merged as sums, not as values, which keeps whole totals whole and
    // carries an overflow along.
    std::map<std::string, SqlSum> totals = ledger.paidOutside;
    for (const auto &[cycle, figures] : ledger.cycles)
        for (const CycleFigures::Paid &paid : figures.paid)
            totals[paid.currency].add(paid.total);
    Rows rows;
    for (const auto &[currency, total] : totals)
        rows.append(Row{{QStringLiteral("currency"), currencyText(currency)},
                        {QStringLiteral("total"), total.value().toVariant()}});
    return rows;
}

Rows earningsRows(SQLite::Database &db, const Ledger &ledger)
{
    struct Key
    {
        int64_t teacher;
        std::string currency;
        SortValue subject;
        SortValue percentage;

        // Compares teacher, currency, subject, then percentage, which is also the order of the
        // finished rows.
        bool operator<(const Key &other) const
        {
            if (teacher != other.teacher)
                return teacher < other.teacher;
            if (currency != other.currency)
                return currency < other.currency;
            // Two subjects are equal when neither is less than the other; only then does the
            // percentage decide.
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
    const HeldConnection held(db.getHandle());
    // The inner joins drop cycles without a matching teacher or subject, so the earnings can add
    // up to less than the totals of paidTotalRows.
    BareStatement cycles(db.getHandle(),
                         "SELECT c.cycle_id, t.teach_id, t.fullname, c.percentage, s.sub_title FROM cycles c "
                         "JOIN teachers t ON t.teach_id = c.teacher JOIN subjects s ON s.sub_id = c.subject");
    while (cycles.step()) {
        const auto found = ledger.cycles.find(cycles.integer(0));
        if (found == ledger.cycles.end())
            continue;
        const SqlNumber percentage = SqlNumber::of(cycles.field(3));
        for (const CycleFigures::Paid &paid : found->second.paid) {
            Group &group = groups[Key{cycles.integer(1), paid.currency, SortValue::of(cycles.field(4)),
                                      SortValue::of(cycles.field(3))}];
            // Cycles of one group overwrite these, so the last one read is shown. The key holds
            // the teacher's id, not the name, and treats 30 and 30.0 as the same percentage.
            group.teacherName = cycles.variant(2);
            group.percentage = cycles.variant(3);
            group.subject = cycles.variant(4);
            const SqlNumber total = paid.total.value();
            const SqlNumber monthly = paid.monthly.value();
            group.total.add(total);
            group.monthly.add(monthly);
            group.yearly.add(paid.yearly.value());
            // The share is taken of each cycle's total and then added up: cycles of 100 and 50 at
            // 30 percent give 30.0 + 15.0 = 45.0.
            group.share.add(share(total, percentage));
            group.monthlyShare.add(share(monthly, percentage));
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
            {QStringLiteral("TotalEarnings"), group.total.value().toVariant()},
            {QStringLiteral("MonthlyEarnings"), group.monthly.value().toVariant()},
            {QStringLiteral("YearlyEarnings"), group.yearly.value().toVariant()},
            {QStringLiteral("InstituteShare"), group.share.value().toVariant()},
            {QStringLiteral("MonthlyInstituteShare"), group.monthlyShare.value().toVariant()},
        });
    }
    return rows;
}

Rows owedRows(SQLite::Database &db, const Ledger &ledger)
{
    // Teachers in the order GROUP BY meets them: by id (any other value after, by its text); each
    // cycle's debt is in the currency of its price.
    using Teacher = std::pair<int64_t, std::string>;
    struct Owed
    {
        double amount = 0;
        bool subscribed = false;
    };

    // Currency comes first in the key, so one teacher has a separate balance in each currency.
    std::map<std::pair<std::string, Teacher>, Owed> owed;
    {
        const HeldConnection held(db.getHandle());
        BareStatement cycles(db.getHandle(), "SELECT cycle_id, teacher, currency FROM cycles");
        while (cycles.step()) {
            const auto found = ledger.cycles.find(cycles.integer(0));
            // A cycle without counted subscribers has no debt to add, even if payments were made
            // to it.
            if (found == ledger.cycles.end() || found->second.students == 0)
                continue;
            const bool whole = cycles.whole(1);
            // Any teacher value that is not whole takes the largest id, which sorts it last, and
            // its text tells such values apart. Whole ids leave the text empty.
            const Teacher teacher{whole ? cycles.integer(1) : std::numeric_limits<int64_t>::max(),
                                  whole ? std::string() : std::string(cycles.text(1))};
            Owed &sum = owed[{std::string(cycles.text(2)), teacher}];
            sum.subscribed = true;
            // Cycles of one teacher in one currency offset each other here: 100 owed in one and 30
            // overpaid in another leave 70.
            sum.amount += found->second.owed.value().toReal();
        }
    }
    // Teachers who are owed nothing (or were overpaid) in a currency do not lower its total.
    std::map<std::string, double> totals;
    // Balances are filtered only after all of a teacher's cycles are in. With one teacher at 100
    // and another at -40, the total is 100, not 60; a currency with no positive balance gets no
    // row.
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

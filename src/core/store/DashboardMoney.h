#pragma once

#include "db/Rows.h"

#include <QDate>
#include <QVariant>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace calvetra {

// A sum as SQL's SUM takes it: nothing until a value comes, whole while every value is whole.
struct SqlSum
{
    bool any = false;
    bool approx = false;
    int64_t whole = 0;
    double real = 0;

    void addWhole(int64_t value);
    void addReal(double value);
    void add(const SqlSum &value); // one SUM's result as the next SUM's input

    bool isNull() const { return !any; }

    double toDouble() const { return approx ? real : double(whole); }

    QVariant value() const;
};

// What the home screen's two money figures are made of, cycle by cycle, so that a payment or a
// subscription computes its own cycle again and not the whole file. Keyed by the cycle value of the
// payments and subscriptions (only whole numbers can meet a cycle).
struct DashboardMoney
{
    // The payments of one cycle in one currency. They hold for any day: this month's and this
    // year's are read through the payments' dates when the figures are made.
    struct Paid
    {
        std::string currency;
        SqlSum total;
        int64_t rows = 0;
    };

    // What a cycle's subscribers still owe: each distinct subscriber of an existing student owes
    // the cost less what they paid for it, a free one nothing.
    struct Owed
    {
        double amount = 0;
        bool subscribed = false;
    };

    // Payments whose cycle is no whole number, by currency: in the totals, in no cycle.
    std::map<std::string, SqlSum> otherPaid;
    std::map<int64_t, std::vector<Paid>> paid; // by cycle, its currencies in byte order
    std::map<int64_t, Owed> owed;              // by cycle
};

// The cycles one walk covers, in the order of their ids: from `from` when set, up to (not
// including) `before` when set. The payments of no cycle belong to the span without a start.
struct CycleSpan
{
    std::optional<int64_t> from;
    std::optional<int64_t> before;
};

// Sums the payments and the debts of every cycle in `span` into `money`, which holds nothing of
// those cycles yet.
void sumMoney(sqlite3 *db, const CycleSpan &span, DashboardMoney *money);

// Sums only these cycles again; the rest stay as they were.
void sumMoneyAgain(sqlite3 *db, const std::vector<int64_t> &cycles, DashboardMoney *money);

// Adds the sums of a span that `money` does not cover.
void addMoney(DashboardMoney *money, DashboardMoney &&part);

// The cycle that parts the cycles into two halves for two walks beside each other; none when
// there are too few to part.
std::optional<int64_t> middleCycle(sqlite3 *db);

// The figures as the page reads them: every payment's total per currency (currency, total), the
// earnings per teacher, currency, share and subject (this month's and this year's as of `today`, read
// from the file), and the total owed per currency of the cycles' prices to teachers who are owed
// anything in it (currency, total_amount_required). Amounts in different currencies are never added
// together; each per-currency list is in the currencies' byte order.
Rows paidTotalRows(const DashboardMoney &money);
Rows earningsRows(sqlite3 *db, const DashboardMoney &money, const QDate &today);
Rows owedRows(sqlite3 *db, const DashboardMoney &money);

} // namespace calvetra

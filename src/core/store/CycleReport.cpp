/*
 * Lists every cycle with its stored columns and its money and enrolment figures, by walking one
 * query and looking each cycle up in a ledger obtained beforehand. Values are placed by position,
 * so the query's columns, kStored, kFigureNames and the figures array have to change together.
 */
#include "store/CycleReport.h"

#include "app/Clock.h"
#include "db/BareStatement.h"
#include "money/CycleLedger.h"

#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <numeric>

namespace calvetra {

namespace {

// What each row shows of the cycle, its teacher and its subject as stored (the first kStored), then
// the operands of its money figures: the cost as arithmetic reads it and the institute's and the
// teacher's share.
const char *const kCyclesSql =
    "SELECT c.cycle_id, c.title, c.duration, c.startDate, c.endDate, c.cost, c.day, c.time_start, c.time_end, "
    "c.currency, c.percentage AS institute_percentage, 100 - c.percentage AS teacher_percentage, "
    "t.fullname AS teacher_name, sub.sub_title AS subject_title, c.date AS cycle_date, sub.sub_id, t.teach_id, "
    "c.cost * 1, c.percentage / 100.0, (100 - c.percentage) / 100.0 "
    "FROM cycles c LEFT JOIN teachers t ON c.teacher = t.teach_id LEFT JOIN subjects sub ON c.subject = sub.sub_id "
    "ORDER BY c.date DESC, c.cycle_id DESC";
// Columns 0 to 16 are shown as they are; 17, 18 and 19 are only operands, read below as kStored,
// kStored + 1 and kStored + 2.
constexpr int kStored = 17;

// Same order as the figures array in allCyclesReport, since a value finds its name by index alone.
const char *const kFigureNames[] = {"total_paid",          "institute_revenue", "teacher_revenue",
                                    "total_revenue",       "remaining_or_required_revenue",
                                    "enrolled_students",   "paying_students",   "non_paying_students",
                                    "exempt_students",     "unsubscribed_paid"};
constexpr int kFigures = int(std::size(kFigureNames));

} // namespace

Rows allCyclesReport(SQLite::Database &db)
{
    // Held to the end of the function, because the figures used for each row are references into
    // this ledger.
    const std::shared_ptr<const Ledger> ledger =
        CycleLedger::shared().current(db, QString::fromUtf8(sqlite3_db_filename(db.getHandle(), "main")),
                                      Clock::today());
    const HeldConnection held(db.getHandle());
    BareStatement row(db.getHandle(), kCyclesSql);

    // The columns in the map's order, so each is appended.
    QStringList names;
    for (int c = 0; c < kStored; ++c)
        names << row.name(c);
    for (const char *name : kFigureNames)
        names << QString::fromLatin1(name);
    // Holds column indexes sorted by name, worked out once for all rows. It starts 5, 9, 14, 0:
    // cost, currency, cycle_date, cycle_id.
    std::vector<int> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return names[a] < names[b]; });

    static const CycleFigures kNone;
    Rows rows;
    std::vector<QVariant> values(size_t(names.size()));
    while (row.step()) {
        for (int c = 0; c < kStored; ++c)
            values[size_t(c)] = row.variant(c);
        // A cycle the ledger doesn't know, or whose id is not whole, still gets its row, with the
        // default figures.
        const auto found = row.whole(0) ? ledger->cycles.find(row.integer(0)) : ledger->cycles.end();
        const CycleFigures &f = found == ledger->cycles.end() ? kNone : found->second;
        const SqlNumber cost = SqlNumber::of(row.field(kStored));
        const SqlNumber taken = f.taken.value().orZero();
        // With 30 percent, cost 500, 2000 taken and 4 owing of whom 3 paid, the shares are 600 and
        // 1400, total_revenue is 500 * 4 = 2000 and one is non-paying. If subscribers paid 1800 of
        // it, unsubscribed_paid is 200.
        const QVariant figures[kFigures] = {
            taken.toVariant(),
            (SqlNumber::of(row.field(kStored + 1)) * taken).toVariant(),
            (SqlNumber::of(row.field(kStored + 2)) * taken).toVariant(),
            (cost * SqlNumber::ofWhole(f.owing)).toVariant(),
            f.owed.value().orZero().toVariant(),
            qint64(f.students),
            qint64(f.paying),
            qint64(f.owing - f.paying),
            qint64(f.exempt),
            (taken - f.subscribersPaid.value().orZero()).toVariant(),
        };
        // Fills the 10 slots after the 17 stored ones, so the reused buffer carries nothing over
        // from the previous row.
        std::copy(std::begin(figures), std::end(figures), values.begin() + kStored);
        Row &out = rows.emplace_back();
        for (const int c : order)
            out.insert(out.cend(), names[c], values[size_t(c)]);
    }
    return rows;
}

} // namespace calvetra

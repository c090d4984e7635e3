#include "store/CycleReport.h"

#include "db/DatabaseManager.h"
#include "store/BareWalk.h"
#include "store/KeptMoney.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace calvetra {

namespace {

// The cycles newest first. Only the ids are sorted; the rows are read in the table's order and put in
// their place, which spares sorting ten thousand wide rows.
const char *const kOrderSql = "SELECT cycle_id FROM cycles ORDER BY date DESC, cycle_id DESC";

// What each row shows of the cycle, its teacher and its subject as stored (the first kStoredColumns),
// then the operands of its money figures: the cost as arithmetic reads it and the institute's and the
// teacher's share.
const char *const kCyclesSql =
    "SELECT c.cycle_id, c.title, c.duration, c.startDate, c.endDate, c.cost, c.day, c.time_start, c.time_end, "
    "c.currency, c.percentage AS institute_percentage, 100 - c.percentage AS teacher_percentage, "
    "t.fullname AS teacher_name, sub.sub_title AS subject_title, c.date AS cycle_date, sub.sub_id, t.teach_id, "
    "c.cost * 1, c.percentage / 100.0, (100 - c.percentage) / 100.0 "
    "FROM cycles c LEFT JOIN teachers t ON c.teacher = t.teach_id LEFT JOIN subjects sub ON c.subject = sub.sub_id";
constexpr int kStoredColumns = 17;

// Every student, and whether free, as money::kSubscribers reads it; the highest id first.
const char *const kStudentsSql =
    "SELECT stud_id, CASE WHEN isFree = 1 THEN 1 ELSE 0 END FROM student ORDER BY stud_id DESC";

// Both walked in (cycle, student) order through their indexes, so a subscriber meets the pair's
// payments without a lookup.
const char *const kSubscribersSql = "SELECT cycles, student FROM subscribe ORDER BY cycles, student";
const char *const kPaymentsSql = "SELECT cycles, student, money FROM pay ORDER BY cycles, student";

// What one lane works out: the rows of its cycles and their subscribers and payments, the whole
// table's or those before or from ?1.
struct Lane
{
    std::string cycles;
    std::string subscribers;
    std::string payments;
    std::optional<int64_t> bound;

    static Lane all() { return {kCyclesSql, kSubscribersSql, kPaymentsSql, std::nullopt}; }

    static Lane part(const char *where, int64_t bound)
    {
        const std::string cycles = std::string(" WHERE c.cycle_id ") + where + " ?1";
        const std::string others = std::string(" WHERE cycles ") + where + " ?1 ORDER BY cycles, student";
        return {kCyclesSql + cycles, std::string("SELECT cycles, student FROM subscribe") + others,
                std::string("SELECT cycles, student, money FROM pay") + others, bound};
    }
};

// A statement stepped through the C API: a million payments are read, and every value SQLiteCpp
// hands out takes a shared hold on its statement.
class Cursor
{
public:
    Cursor(SQLite::Database &db, const std::string &sql, std::optional<int64_t> bound = std::nullopt)
        : m_db(db.getHandle())
    {
        const int rc = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &m_stmt, nullptr);
        if (rc != SQLITE_OK)
            throw SQLite::Exception(m_db, rc);
        if (bound)
            sqlite3_bind_int64(m_stmt, 1, *bound);
    }

    ~Cursor() { sqlite3_finalize(m_stmt); }

    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    // Starts again with ?1 bound to `bound`.
    void restart(int64_t bound)
    {
        sqlite3_reset(m_stmt);
        sqlite3_bind_int64(m_stmt, 1, bound);
    }

    bool next()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw SQLite::Exception(m_db, rc);
        return false;
    }

    Field operator[](int column) const { return Field(sqlite3_column_value(m_stmt, column)); }

    QString name(int column) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, column)); }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// A number as SQL holds it, with SQLite's arithmetic: whole numbers stay whole unless they overflow,
// a real makes the result real, NULL stays NULL. The figures keep the types the SQL gave them.
struct Number
{
    enum class Kind { Null, Whole, Real };

    Kind kind = Kind::Null;
    int64_t whole = 0;
    double real = 0;

    static Number ofWhole(int64_t value) { return {Kind::Whole, value, 0}; }

    static Number ofReal(double value) { return {Kind::Real, 0, value}; }

    // A column read as arithmetic reads it (a stray text counts as its leading number, as a real).
    static Number of(const Field &field)
    {
        switch (field.type()) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return ofWhole(field.whole());
        default:
            return ofReal(field.real());
        }
    }

    bool isNull() const { return kind == Kind::Null; }

    double toReal() const { return kind == Kind::Whole ? static_cast<double>(whole) : real; }

    bool positive() const { return kind == Kind::Whole ? whole > 0 : kind == Kind::Real && real > 0; }

    // IFNULL(x, 0)
    Number orZero() const { return isNull() ? ofWhole(0) : *this; }

    QVariant toVariant() const
    {
        switch (kind) {
        case Kind::Whole:
            return static_cast<qint64>(whole);
        case Kind::Real:
            return real;
        default:
            return {};
        }
    }
};

enum class Operation { Minus, Times };

Number apply(Operation operation, const Number &a, const Number &b)
{
    if (a.isNull() || b.isNull())
        return {};
    const bool minus = operation == Operation::Minus;
    int64_t result = 0;
    if (a.kind == Number::Kind::Whole && b.kind == Number::Kind::Whole &&
        !(minus ? __builtin_sub_overflow(a.whole, b.whole, &result)
                : __builtin_mul_overflow(a.whole, b.whole, &result)))
        return Number::ofWhole(result);
    return Number::ofReal(minus ? a.toReal() - b.toReal() : a.toReal() * b.toReal());
}

Number minus(const Number &a, const Number &b)
{
    return apply(Operation::Minus, a, b);
}

Number times(const Number &a, const Number &b)
{
    return apply(Operation::Times, a, b);
}

// SQL's SUM as SQLite takes it: NULL until a value comes, whole while every value is whole, real
// (summed in order) once one is not; a whole sum that overflows is an error.
class Sum
{
public:
    void add(const Number &value)
    {
        if (value.isNull())
            return;
        ++m_count;
        if (value.kind == Number::Kind::Whole) {
            m_real += static_cast<double>(value.whole);
            if (!m_approx && __builtin_add_overflow(m_whole, value.whole, &m_whole))
                m_approx = m_overflow = true;
        } else {
            m_real += value.real;
            m_approx = true;
        }
    }

    Number value() const
    {
        if (m_count == 0)
            return {};
        if (m_overflow)
            throw std::overflow_error("integer overflow");
        return m_approx ? Number::ofReal(m_real) : Number::ofWhole(m_whole);
    }

private:
    int64_t m_count = 0;
    int64_t m_whole = 0;
    double m_real = 0;
    bool m_approx = false;
    bool m_overflow = false;
};

// One cycle's figures. The counts and sums over subscribers exist only when the cycle has one. Kept in
// the file byte for byte: a change here changes kKeptVersion.
struct Figures
{
    Sum taken; // every payment for the cycle, summed per student first
    int64_t students = 0;
    int64_t exempt = 0;
    int64_t owing = 0;
    int64_t paying = 0;
    Sum subscribedPaid;
    Sum owed;
};

struct Cycle
{
    int64_t id = 0;
    Number cost;
    Number instituteShare;
    Number teacherShare;
    Figures figures;
};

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

    bool matches(const Field &field) const
    {
        if (type == SQLITE_INTEGER)
            return field.is(whole);
        return *this == StudentKey(field);
    }
};

using CycleIndex = QHash<qint64, Cycle *>;

// Every student, and whether free, looked up once per subscriber: by place in a table for the ids
// AUTOINCREMENT hands out (a few hundred thousand lookups stay in the cache), by hash for any other.
class Students
{
public:
    enum Kind { None, Owing, Free };

    explicit Students(SQLite::Database &db)
    {
        constexpr int64_t kTableLimit = int64_t(1) << 24;
        Cursor row(db, kStudentsSql);
        bool highest = true;
        while (row.next()) {
            const int64_t id = row[0].whole();
            const bool free = row[1].whole() == 1;
            if (highest && id >= 0 && id < kTableLimit) {
                m_known.assign(static_cast<size_t>(id) + 1, false);
                m_free.assign(static_cast<size_t>(id) + 1, false);
            }
            highest = false;
            if (inTable(id)) {
                m_known[static_cast<size_t>(id)] = true;
                m_free[static_cast<size_t>(id)] = free;
            } else {
                m_others.insert(id, free ? Free : Owing);
            }
        }
    }

    Kind find(int64_t id) const
    {
        if (!inTable(id))
            return m_others.value(id, None);
        const auto place = static_cast<size_t>(id);
        return !m_known[place] ? None : m_free[place] ? Free : Owing;
    }

private:
    bool inTable(int64_t id) const { return id >= 0 && id < static_cast<int64_t>(m_known.size()); }

    // Bits, so the table of 100,000 students stays in the cache.
    std::vector<bool> m_known;
    std::vector<bool> m_free;
    QHash<qint64, Kind> m_others;
};

// One student at a time, for the few cycles summed again.
class StudentLookup
{
public:
    explicit StudentLookup(SQLite::Database &db)
        : m_row(db, "SELECT CASE WHEN isFree = 1 THEN 1 ELSE 0 END FROM student WHERE stud_id = ?1")
    {
    }

    Students::Kind find(int64_t id) const
    {
        m_row.restart(id);
        if (!m_row.next())
            return Students::None;
        return m_row[0].whole() == 1 ? Students::Free : Students::Owing;
    }

private:
    mutable Cursor m_row;
};

// The payments summed per (cycle, student), one pair at a time in that order; each cycle's takings
// add up its pairs' sums as they close. Payments for a cycle that is not listed change no row.
class PaidPairs
{
public:
    PaidPairs(SQLite::Database &db, const CycleIndex &cycles, const Lane &lane)
        : m_row(db, lane.payments, lane.bound)
        , m_cycles(cycles)
    {
        step();
    }

    // Sums the next pair; false when every payment is summed.
    bool next()
    {
        while (m_left && m_cycleId.type() != SQLITE_INTEGER)
            step(); // a cycle id is a whole number; nothing else meets one
        if (!m_left)
            return false;
        const int64_t cycle = m_cycleId.whole();
        const StudentKey student(m_studentId);
        Sum sum;
        do {
            sum.add(Number::of(m_amount));
            step();
        } while (m_left && m_cycleId.is(cycle) && student.matches(m_studentId));
        if (!m_started || cycle != m_cycle) {
            const auto found = m_cycles.constFind(cycle);
            m_figures = found == m_cycles.cend() ? nullptr : &found.value()->figures;
        }
        m_started = true;
        m_cycle = cycle;
        m_wholePair = student.type == SQLITE_INTEGER;
        m_student = student.whole;
        m_money = sum.value();
        if (m_figures)
            m_figures->taken.add(m_money);
        return true;
    }

    // Whether the pair is (cycleId, studentId); a pair of another kind of student is no subscriber.
    bool is(int64_t cycleId, int64_t studentId) const
    {
        return m_wholePair && m_cycle == cycleId && m_student == studentId;
    }

    // Whether the pair comes before (cycleId, studentId), or can never be a subscriber.
    bool before(int64_t cycleId, int64_t studentId) const
    {
        return !m_wholePair || m_cycle < cycleId || (m_cycle == cycleId && m_student < studentId);
    }

    const Number &money() const { return m_money; }

private:
    // Each value of the row is fetched once: a million rows are read.
    void step()
    {
        m_left = m_row.next();
        if (m_left) {
            m_cycleId = m_row[0];
            m_studentId = m_row[1];
            m_amount = m_row[2];
        }
    }

    Cursor m_row;
    const CycleIndex &m_cycles;
    bool m_left = false;
    Field m_cycleId{nullptr};
    Field m_studentId{nullptr};
    Field m_amount{nullptr};
    bool m_started = false;
    int64_t m_cycle = 0;
    Figures *m_figures = nullptr;
    bool m_wholePair = false;
    int64_t m_student = 0;
    Number m_money;
};

// The distinct subscribers of listed cycles who are students, side by side with the paid pairs, then
// whatever payments are left for the takings. Only the figures of the lane's cycles are written.
template <typename StudentKinds>
void addSubscribers(SQLite::Database &db, const CycleIndex &cycles, const StudentKinds &students, const Lane &lane)
{
    PaidPairs paid(db, cycles, lane);
    bool pairLeft = paid.next();
    Cursor row(db, lane.subscribers, lane.bound);
    bool any = false;
    int64_t lastCycle = 0, lastStudent = 0;
    Cycle *cycle = nullptr;
    while (row.next()) {
        const Field cycleField = row[0];
        const Field studentField = row[1];
        if (cycleField.type() != SQLITE_INTEGER || studentField.type() != SQLITE_INTEGER)
            continue;
        const int64_t cycleId = cycleField.whole();
        const int64_t studentId = studentField.whole();
        if (any && cycleId == lastCycle && studentId == lastStudent)
            continue; // subscribed twice is one subscriber
        if (!any || cycleId != lastCycle)
            cycle = cycles.value(cycleId);
        any = true;
        lastCycle = cycleId;
        lastStudent = studentId;

        const Students::Kind student = students.find(studentId);
        if (!cycle || student == Students::None)
            continue;
        while (pairLeft && paid.before(cycleId, studentId))
            pairLeft = paid.next();
        const Number money = pairLeft && paid.is(cycleId, studentId) ? paid.money() : Number();
        const bool free = student == Students::Free;

        Figures &figures = cycle->figures;
        ++figures.students;
        if (free)
            ++figures.exempt;
        else
            ++figures.owing;
        if (!free && money.positive())
            ++figures.paying;
        figures.subscribedPaid.add(money.orZero());
        figures.owed.add(free ? Number::ofWhole(0) : minus(cycle->cost, money.orZero()));
    }
    while (pairLeft)
        pairLeft = paid.next();
}

// Reads the stored columns of a lane's cycles into their rows; answers where those cycles are.
std::vector<std::ptrdiff_t> readStored(SQLite::Database &db, std::vector<Cycle> &cycles, const CycleIndex &byId,
                                       Row *rows, const Lane &lane)
{
    std::vector<std::ptrdiff_t> mine;
    {
        Cursor row(db, lane.cycles, lane.bound);
        QStringList names;
        for (int c = 0; c < kStoredColumns; ++c)
            names << row.name(c);
        // The stored columns in the map's order, so each is appended.
        std::vector<int> order(kStoredColumns);
        for (int c = 0; c < kStoredColumns; ++c)
            order[c] = c;
        std::sort(order.begin(), order.end(), [&](int a, int b) { return names[a] < names[b]; });
        QSet<QString> texts;
        while (row.next()) {
            Cycle *cycle = byId.value(row[0].whole());
            if (!cycle)
                continue; // not in the snapshot the order came from; cannot happen in one transaction
            mine.push_back(std::distance(cycles.data(), cycle));
            Row &stored = rows[mine.back()];
            for (const int c : order)
                stored.insert(stored.cend(), names[c], row[c].toVariant(texts));
            cycle->cost = Number::of(row[kStoredColumns]);
            cycle->instituteShare = Number::of(row[kStoredColumns + 1]);
            cycle->teacherShare = Number::of(row[kStoredColumns + 2]);
        }
    }
    return mine;
}

// Writes the figures of the cycles at `mine` into their rows.
void writeFigures(const std::vector<Cycle> &cycles, const std::vector<std::ptrdiff_t> &mine, Row *rows)
{
    static const QString kTotalPaid = QStringLiteral("total_paid");
    static const QString kInstituteRevenue = QStringLiteral("institute_revenue");
    static const QString kTeacherRevenue = QStringLiteral("teacher_revenue");
    static const QString kTotalRevenue = QStringLiteral("total_revenue");
    static const QString kRemaining = QStringLiteral("remaining_or_required_revenue");
    static const QString kEnrolled = QStringLiteral("enrolled_students");
    static const QString kPaying = QStringLiteral("paying_students");
    static const QString kNonPaying = QStringLiteral("non_paying_students");
    static const QString kExempt = QStringLiteral("exempt_students");
    static const QString kUnsubscribed = QStringLiteral("unsubscribed_paid");
    for (const std::ptrdiff_t i : mine) {
        const Cycle &cycle = cycles[static_cast<size_t>(i)];
        const Figures &f = cycle.figures;
        const Number taken = f.taken.value().orZero();
        Row &row = rows[i];
        row.insert(kTotalPaid, taken.toVariant());
        row.insert(kInstituteRevenue, times(cycle.instituteShare, taken).toVariant());
        row.insert(kTeacherRevenue, times(cycle.teacherShare, taken).toVariant());
        row.insert(kTotalRevenue, times(cycle.cost, Number::ofWhole(f.owing)).toVariant());
        row.insert(kRemaining, f.owed.value().orZero().toVariant());
        row.insert(kEnrolled, static_cast<qint64>(f.students));
        row.insert(kPaying, static_cast<qint64>(f.paying));
        row.insert(kNonPaying, static_cast<qint64>(f.owing - f.paying));
        row.insert(kExempt, static_cast<qint64>(f.exempt));
        row.insert(kUnsubscribed, minus(taken, f.subscribedPaid.value().orZero()).toVariant());
    }
}

// Works out one lane's rows: the stored columns of its cycles, then their figures from its
// subscribers and payments. Lanes share only what they read, and each writes its own cycles' rows.
void workOutLane(SQLite::Database &db, std::vector<Cycle> &cycles, const CycleIndex &byId, Row *rows, const Lane &lane)
{
    const std::vector<std::ptrdiff_t> mine = readStored(db, cycles, byId, rows, lane);
    addSubscribers(db, byId, Students(db), lane);
    writeFigures(cycles, mine, rows);
}

// --- The figures kept in the file between reports ---

constexpr quint32 kKeptVersion = 1;

struct KeptCycle
{
    int64_t id;
    Figures figures;
};

static_assert(std::is_trivially_copyable_v<KeptCycle>);

QByteArray packFigures(const std::vector<Cycle> &cycles)
{
    const quint32 header[2] = {kKeptVersion, quint32(sizeof(KeptCycle))};
    QByteArray bytes(reinterpret_cast<const char *>(header), sizeof header);
    bytes.reserve(qsizetype(sizeof header + cycles.size() * sizeof(KeptCycle)));
    for (const Cycle &cycle : cycles) {
        const KeptCycle kept{cycle.id, cycle.figures};
        bytes.append(reinterpret_cast<const char *>(&kept), sizeof kept);
    }
    return bytes;
}

std::optional<std::unordered_map<int64_t, Figures>> unpackFigures(const QByteArray &bytes)
{
    quint32 header[2] = {};
    if (bytes.size() < qsizetype(sizeof header))
        return std::nullopt;
    std::memcpy(header, bytes.constData(), sizeof header);
    const qsizetype body = bytes.size() - qsizetype(sizeof header);
    if (header[0] != kKeptVersion || header[1] != sizeof(KeptCycle) || body % qsizetype(sizeof(KeptCycle)) != 0)
        return std::nullopt;
    std::unordered_map<int64_t, Figures> figures;
    figures.reserve(size_t(body / qsizetype(sizeof(KeptCycle))));
    for (qsizetype at = sizeof header; at < bytes.size(); at += qsizetype(sizeof(KeptCycle))) {
        KeptCycle kept;
        std::memcpy(&kept, bytes.constData() + at, sizeof kept);
        figures.emplace(kept.id, kept.figures);
    }
    return figures;
}

// Keeps every cycle's figures and forgets the cycles noted as written, in the caller's read
// transaction: a commit by anyone since it began makes the write fail, and nothing is kept.
void keepFigures(SQLite::Database &db, const std::vector<Cycle> &cycles)
{
    const QByteArray bytes = packFigures(cycles);
    // A writer holding the file is not waited for: the next report only sums more again.
    db.setBusyTimeout(0);
    try {
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO kept_report (id, sums) VALUES (1, ?)");
        insert.bind(1, bytes.constData(), int(bytes.size()));
        insert.exec();
        db.exec("DELETE FROM kept_report_cycles");
    } catch (const std::exception &) {
        // The figures shown are right; a file without the kept tables keeps nothing.
    }
    db.setBusyTimeout(DatabaseManager::kBusyTimeoutMs);
}

// The rows from the figures kept in the file, the cycles written since summed again one by one;
// false (and nothing written) when none are kept or too many cycles were written.
bool fromKept(SQLite::Database &db, std::vector<Cycle> &cycles, const CycleIndex &byId, Row *rows, bool keep)
{
    const KeptFigures kept = readKept(db.getHandle(), "kept_report");
    if (!kept.bytes || kept.otherWritten || kept.cycles.size() > kMostCyclesAgain)
        return false;
    const std::optional<std::unordered_map<int64_t, Figures>> figures = unpackFigures(*kept.bytes);
    if (!figures)
        return false;
    std::set<int64_t> again(kept.cycles.cbegin(), kept.cycles.cend());
    for (const Cycle &cycle : cycles)
        if (!figures->count(cycle.id))
            again.insert(cycle.id);
    if (again.size() > kMostCyclesAgain)
        return false; // before any cycle took a kept figure: the whole walk adds to none
    for (Cycle &cycle : cycles)
        if (!again.count(cycle.id))
            cycle.figures = figures->at(cycle.id);
    const std::vector<std::ptrdiff_t> mine = readStored(db, cycles, byId, rows, Lane::all());
    if (!again.empty()) {
        const StudentLookup students(db);
        for (const int64_t id : again) {
            if (Cycle *cycle = byId.value(id)) {
                cycle->figures = Figures();
                addSubscribers(db, byId, students, Lane::part("=", id));
            }
        }
    }
    writeFigures(cycles, mine, rows);
    if (keep && !kept.cycles.empty())
        keepFigures(db, cycles);
    return true;
}

} // namespace

const std::array<const char *, 5> kAllCyclesStatements{kOrderSql, kCyclesSql, kStudentsSql, kSubscribersSql,
                                                       kPaymentsSql};

// SQLite would look every subscriber up in the students and in the grouped payments one at a time;
// here each table is read once, in index order where two are walked side by side. One read
// transaction holds the statements to one state of the file, as a single statement would be.
Rows allCyclesReport(SQLite::Database &db)
{
    // Every value is read under the connection's own (recursive) mutex, taken once here rather than
    // once per value.
    const HeldConnection held(db.getHandle());

    const bool ownTransaction = sqlite3_get_autocommit(db.getHandle()) != 0;
    if (ownTransaction)
        db.exec("BEGIN");

    struct End
    {
        SQLite::Database &db;
        bool own;

        ~End()
        {
            // The kept figures are all this transaction may write: if they cannot be committed,
            // they are dropped rather than left pending on the program's connection.
            if (own && !sqlite3_get_autocommit(db.getHandle()) &&
                sqlite3_exec(db.getHandle(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                sqlite3_exec(db.getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
    } end{db, ownTransaction};

    std::vector<Cycle> cycles;
    CycleIndex byId;
    {
        Cursor row(db, kOrderSql);
        while (row.next())
            cycles.emplace_back().id = row[0].whole();
        byId.reserve(static_cast<qsizetype>(cycles.size()));
        for (Cycle &cycle : cycles)
            byId.insert(cycle.id, &cycle);
    }
    Rows rows(static_cast<qsizetype>(cycles.size()));
    Row *const out = rows.data();
    // Figures are kept only from the program's own read transaction; inside a caller's, the noted
    // cycles include its writes and the kept figures still serve.
    if (fromKept(db, cycles, byId, out, ownTransaction))
        return rows;
    // The cycles from the middle id on are worked out beside, on a read-only connection of its own.
    // Nothing commits between the two reads' starts: the file is this program's alone, and its own
    // writes wait for the connection's mutex held here. Inside a caller's transaction the other
    // connection could not see its writes, so the work stays in one lane.
    const char *file = sqlite3_db_filename(db.getHandle(), "main");
    if (!ownTransaction || !file || !*file || cycles.size() < 2) {
        workOutLane(db, cycles, byId, out, Lane::all());
        if (ownTransaction)
            keepFigures(db, cycles);
        return rows;
    }
    std::vector<int64_t> ids;
    ids.reserve(cycles.size());
    for (const Cycle &cycle : cycles)
        ids.push_back(cycle.id);
    std::nth_element(ids.begin(), ids.begin() + std::ptrdiff_t(ids.size() / 2), ids.end());
    const int64_t middle = ids[ids.size() / 2];
    std::exception_ptr laneError;
    {
        const std::jthread lane([&, path = std::string(file)] {
            try {
                SQLite::Database own(path, SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
                own.setBusyTimeout(DatabaseManager::kBusyTimeoutMs);
                own.exec("BEGIN");
                workOutLane(own, cycles, byId, out, Lane::part(">=", middle));
                own.exec("COMMIT");
            } catch (...) {
                laneError = std::current_exception();
            }
        });
        workOutLane(db, cycles, byId, out, Lane::part("<", middle));
    }
    if (laneError)
        std::rethrow_exception(laneError);
    keepFigures(db, cycles);
    return rows;
}

} // namespace calvetra

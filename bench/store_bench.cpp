// The store operations and printed documents on a generated institute (CALVETRA_BENCH_SIZE, "stress"
// by default). Every id, code and lecture used is picked from the file, so the same suite runs on
// the tiny institute of the ctest run.
//
// Three operations are paired with the same SQL run bare through the SQLite C API (prepared once,
// bound, stepped): the card read, the whole main dashboard and the report of all cycles. The two
// sides run interleaved in one loop, the order alternating, so the load of the machine weighs on
// both alike; `<name>` reports the store side, `<name>_bare` the bare side, and both carry the
// medians of the two and their ratio as counters.
//
// Everything a benchmark writes (attendance rows, imported students) is removed again outside the
// timed part, so repeated runs see the same file.

#include "BenchInstitute.h"
#include "MoneyOracle.h"
#include "app/Clock.h"
#include "attendance/AttendancePrint.h"
#include "db/BareStatement.h"
#include "db/DatabaseManager.h"
#include "money/CycleLedger.h"
#include "print/Receipt.h"
#include "print/printTable.h"
#include "reports/ReportDocuments.h"
#include "settings/AppSettings.h"
#include "state/Attendance_Provider.h"
#include "store/DashboardState.h"
#include "store/StudentSearch.h"
#include "store/StudentsImport.h"
#include "text/NameSearch.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace calvetra;

namespace {

using SteadyClock = std::chrono::steady_clock;

DatabaseManager &store()
{
    return DatabaseManager::instance();
}

SQLite::Database &connection()
{
    return store().database();
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// ---------------------------------------------------------------------------------------------
// What the benchmarks work on, picked from the file once.

struct Picks
{
    QString today;
    QString year;
    // The lecture with the most card holders among its students, and its class.
    int lecture = 0;
    int classId = 0;
    QString section;
    QString shift;
    QString levelTitle;
    std::vector<QString> codes; // card codes held by one student only, of that class
    std::vector<qint64> ids;    // the class's students
    QString lastLectureDay;     // the last day the lecture was attended
    qint64 attendingId = 0;     // the student attending the lecture most often
    qint64 studentId = 0;       // the class's student with the most subscriptions
    qint64 teacherId = 0;       // the teacher with the most cycles
    qint64 cycleId = 0;         // the cycle with the most subscriptions
    qint64 degreeId = 0;        // the degree of the largest level
    qint64 payId = 0;           // the newest payment
    QString searchText;         // the first three letters of a name in the middle of the list
    QString typedName;          // that name's first and last words as staff type them (no hamza)
    qint64 lastAttendanceId = 0;
    qint64 lastStudentId = 0;
};

Picks g_picks;

qint64 scalar(const char *sql, const std::vector<QVariant> &values = {})
{
    SQLite::Statement query(connection(), sql);
    for (size_t i = 0; i < values.size(); ++i)
        bindValue(query, static_cast<int>(i + 1), values[i]);
    if (!query.executeStep() || query.getColumn(0).isNull())
        return 0;
    return query.getColumn(0).getInt64();
}

QString text(const char *sql, const std::vector<QVariant> &values = {})
{
    SQLite::Statement query(connection(), sql);
    for (size_t i = 0; i < values.size(); ++i)
        bindValue(query, static_cast<int>(i + 1), values[i]);
    if (!query.executeStep() || query.getColumn(0).isNull())
        return {};
    return QString::fromStdString(query.getColumn(0).getString());
}

// Attendance rows and students added by an interrupted run, then by each benchmark, go again, and
// the id counters go back with them, so the next run gives its rows the same ids.
void removeAddedRows()
{
    SQLite::Statement attendance(connection(), "DELETE FROM attendance WHERE a_id > ?");
    attendance.bind(1, static_cast<int64_t>(g_picks.lastAttendanceId));
    attendance.exec();
    SQLite::Statement students(connection(), "DELETE FROM student WHERE stud_id > ?");
    students.bind(1, static_cast<int64_t>(g_picks.lastStudentId));
    students.exec();
    SQLite::Statement counter(connection(), "UPDATE sqlite_sequence SET seq = ? WHERE name = ?");
    for (const auto &[table, last] :
         {std::pair{"attendance", g_picks.lastAttendanceId}, std::pair{"student", g_picks.lastStudentId}}) {
        counter.bind(1, static_cast<int64_t>(last));
        counter.bind(2, table);
        counter.exec();
        counter.reset();
    }
}

void pick()
{
    Picks &p = g_picks;
    p.today = bench::now().date().toString(QStringLiteral("yyyy-MM-dd"));

    // The generated history ends the day before: rows of today come from an interrupted run.
    SQLite::Statement stale(connection(), "DELETE FROM attendance WHERE date >= ?");
    stale.bind(1, utf8(p.today));
    stale.exec();
    p.lastAttendanceId = scalar("SELECT IFNULL(MAX(a_id), 0) FROM attendance");
    p.lastStudentId = scalar("SELECT IFNULL(MAX(stud_id), 0) FROM student");
    removeAddedRows(); // puts the id counters back after an interrupted run
    p.year = text("SELECT year FROM attendance ORDER BY a_id DESC LIMIT 1");

    {
        SQLite::Statement query(
            connection(), "SELECT c.cour_id, c.class, c.classT, c.date_type, COUNT(*) AS holders FROM courses c "
                          "JOIN student s ON s.class = c.class AND s.classType = c.classT AND s.study = c.date_type "
                          "WHERE s.code IS NOT NULL AND s.code NOT IN ('', 'null') "
                          "GROUP BY c.cour_id ORDER BY holders DESC, c.cour_id LIMIT 1");
        if (!query.executeStep())
            throw std::runtime_error("no lecture with card holders in the institute");
        p.lecture = query.getColumn(0).getInt();
        p.classId = query.getColumn(1).getInt();
        p.section = QString::fromStdString(query.getColumn(2).getString());
        p.shift = QString::fromStdString(query.getColumn(3).getString());
    }
    p.levelTitle = text("SELECT class_title FROM classes WHERE class_id = ?", {p.classId});
    {
        SQLite::Statement query(connection(), "SELECT s.stud_id, s.code FROM student s "
                                              "WHERE s.class = ? AND s.classType = ? AND s.study = ? "
                                              "ORDER BY s.stud_id");
        bindAll(query, {p.classId, p.section, p.shift});
        SQLite::Statement holders(connection(), "SELECT COUNT(*) FROM student WHERE code = ?");
        while (query.executeStep()) {
            p.ids.push_back(query.getColumn(0).getInt64());
            const QString code = QString::fromStdString(query.getColumn(1).getString());
            if (isNullText(code))
                continue;
            holders.bind(1, utf8(code));
            holders.executeStep();
            if (holders.getColumn(0).getInt64() == 1)
                p.codes.push_back(code);
            holders.reset();
        }
    }
    p.attendingId = scalar(
        "SELECT user FROM attendance WHERE course = ? GROUP BY user ORDER BY COUNT(*) DESC, user LIMIT 1", {p.lecture});
    p.lastLectureDay = text("SELECT MAX(date) FROM attendance WHERE course = ?", {p.lecture});
    p.studentId = scalar("SELECT s.student FROM subscribe s JOIN student st ON st.stud_id = s.student "
                         "WHERE st.class = ? GROUP BY s.student ORDER BY COUNT(*) DESC, s.student LIMIT 1",
                         {p.classId});
    if (p.studentId == 0)
        p.studentId = scalar("SELECT student FROM subscribe GROUP BY student ORDER BY COUNT(*) DESC LIMIT 1");
    p.teacherId = scalar("SELECT teacher FROM cycles GROUP BY teacher ORDER BY COUNT(*) DESC, teacher LIMIT 1");
    p.cycleId = scalar("SELECT cycles FROM subscribe GROUP BY cycles ORDER BY COUNT(*) DESC, cycles LIMIT 1");
    p.degreeId = scalar("SELECT d.degree_id FROM degree d JOIN courses co ON co.cour_id = d.course "
                        "ORDER BY (SELECT COUNT(*) FROM student s WHERE s.class = co.class) DESC, d.degree_id "
                        "LIMIT 1");
    p.payId = scalar("SELECT MAX(pay_id) FROM pay");
    const qint64 students = scalar("SELECT COUNT(*) FROM student");
    const QString middle = text("SELECT fullname FROM student ORDER BY fullname LIMIT 1 OFFSET ?", {students / 2});
    p.searchText = middle.left(3);
    const QStringList words = searchForm(middle).split(QLatin1Char(' '));
    p.typedName = words.size() > 1 ? words.first() + QLatin1Char(' ') + words.last() : words.first();

    bench::note(QStringLiteral("lecture"), QStringLiteral("%1 (level %2, section %3, %4): %5 students, %6 cards")
                                               .arg(p.lecture)
                                               .arg(p.classId)
                                               .arg(p.section, p.shift)
                                               .arg(p.ids.size())
                                               .arg(p.codes.size()));
    bench::note(QStringLiteral("search"), p.searchText);
    bench::note(QStringLiteral("typed name"), p.typedName);
}

// The institute details every document header needs, held in memory only (the file is not written).
void loadInstituteSettings()
{
    AppSettings::loadFromRow({{QStringLiteral("infoApp"), QStringLiteral("1")},
                              {QStringLiteral("titleApp"), QStringLiteral("معهد النور")},
                              {QStringLiteral("subTitleApp"), QStringLiteral("للدورات التعليمية")},
                              {QStringLiteral("theYear"), g_picks.year},
                              {QStringLiteral("theAddress"), QStringLiteral("بغداد")},
                              {QStringLiteral("thePhone"), QStringLiteral("07700000000")},
                              {QStringLiteral("logoApp"), QString::fromLatin1(AppSettings::defaultLogo().toBase64())}});
}

// ---------------------------------------------------------------------------------------------
// Bare statements through the C API.

// Steps every row, reading every column as its stored type; the number of rows.
int runAll(BareStatement &statement)
{
    int rows = 0;
    statement.restart();
    while (statement.step()) {
        for (int c = 0; c < statement.columns(); ++c) {
            switch (statement.type(c)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(statement.integer(c));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(statement.real(c));
                break;
            case SQLITE_NULL:
                break;
            default:
                benchmark::DoNotOptimize(statement.text(c));
            }
        }
        ++rows;
    }
    statement.restart();
    return rows;
}

// The first column of the first row (as an integer), or -1 without a row.
sqlite3_int64 firstOf(BareStatement &statement)
{
    statement.restart();
    const sqlite3_int64 value = statement.step() ? statement.integer(0) : -1;
    statement.restart();
    return value;
}

sqlite3 *handle()
{
    return connection().getHandle();
}

// ---------------------------------------------------------------------------------------------
// Paired runs: the store side and the bare side interleaved in one loop.

enum class Side { Store, Bare };

// One iteration is untimed preparation (prepare(), e.g. a new round), then the store side and the
// bare side, in alternating order. Each side returns the rows it produced.
void pairedRun(benchmark::State &state, Side reported, const std::function<void()> &prepare,
               const std::function<int()> &storeSide, const std::function<int()> &bareSide)
{
    std::vector<double> storeTimes, bareTimes;
    int rows = 0;
    bool bareFirst = false;
    for (auto _ : state) {
        if (prepare)
            prepare();
        double storeTime = 0, bareTime = 0;
        auto timeStore = [&] {
            const auto start = SteadyClock::now();
            rows = storeSide();
            storeTime = secondsSince(start);
        };
        auto timeBare = [&] {
            const auto start = SteadyClock::now();
            bareSide();
            bareTime = secondsSince(start);
        };
        if (bareFirst) {
            timeBare();
            timeStore();
        } else {
            timeStore();
            timeBare();
        }
        bareFirst = !bareFirst;
        storeTimes.push_back(storeTime);
        bareTimes.push_back(bareTime);
        state.SetIterationTime(reported == Side::Store ? storeTime : bareTime);
    }
    const double storeMedian = median(storeTimes);
    const double bareMedian = median(bareTimes);
    state.counters["store_ms"] = storeMedian * 1e3;
    state.counters["bare_ms"] = bareMedian * 1e3;
    state.counters["ratio"] = bareMedian > 0 ? storeMedian / bareMedian : 0;
    state.counters["rows"] = rows;
}

// --- The card read ---

const char *const kFindSql = "SELECT stud_id FROM student WHERE code = ?";
const char *const kCheckSql = "SELECT a_id FROM attendance WHERE user = ? AND date = ? AND course = ? AND year = ?";
const char *const kInsertSql = "INSERT INTO attendance (date, time, user, course, year) VALUES (?, ?, ?, ?, ?)";
// fetchAttendanceStudents with one section.
const char *const kPresentSql =
    "SELECT attendance.a_id AS a_id, student.stud_id AS stud_id, student.fullname AS fullname, "
    "student.gender AS gender, attendance.time AS time FROM attendance JOIN student ON student.stud_id = "
    "attendance.user WHERE student.study = ? AND attendance.course = ? AND student.class = ? "
    "AND student.classType IN (?) AND attendance.date = ? ORDER BY attendance.a_id DESC";

int storeCardRead(const QString &code)
{
    const Picks &p = g_picks;
    const Row result = store().insertAttendance(p.lecture, QStringLiteral("card"), code, p.year);
    if (result.value(QStringLiteral("id")) != QStringLiteral("done"))
        throw std::runtime_error(
            "card read not recorded: " + utf8(code) + " " +
            utf8(result.value(QStringLiteral("state")).toString() + result.value(QStringLiteral("msg")).toString()));
    return static_cast<int>(
        store().fetchAttendanceStudents(p.classId, {p.section}, p.lecture, p.today, p.shift).size());
}

class BareCardRead
{
public:
    BareCardRead()
        : m_find(handle(), kFindSql)
        , m_check(handle(), kCheckSql)
        , m_insert(handle(), kInsertSql)
        , m_present(handle(), kPresentSql)
        , m_today(utf8(g_picks.today))
        , m_time(utf8(bench::now().time().toString(QStringLiteral("HH:mm:ss"))))
        , m_year(utf8(g_picks.year))
        , m_section(utf8(g_picks.section))
        , m_shift(utf8(g_picks.shift))
    {
    }

    int operator()(const QString &code)
    {
        const Picks &p = g_picks;
        const sqlite3_int64 id = firstOf(m_find.bind(1, utf8(code)));
        if (id < 0)
            throw std::runtime_error("bare card read: no such code");
        if (firstOf(m_check.bind(1, int64_t(id)).bind(2, m_today).bind(3, int64_t(p.lecture)).bind(4, m_year)) >= 0)
            throw std::runtime_error("bare card read: already recorded");
        runAll(m_insert.bind(1, m_today).bind(2, m_time).bind(3, int64_t(id)).bind(4, int64_t(p.lecture)).bind(5, m_year));
        return runAll(m_present.bind(1, m_shift)
                          .bind(2, int64_t(p.lecture))
                          .bind(3, int64_t(p.classId))
                          .bind(4, m_section)
                          .bind(5, m_today));
    }

private:
    BareStatement m_find, m_check, m_insert, m_present;
    std::string m_today, m_time, m_year, m_section, m_shift;
};

// The card read as the attendance screen makes it: through its state holder, set to the lecture.
class HolderCardRead
{
public:
    HolderCardRead()
    {
        const Picks &p = g_picks;
        m_holder.refreshGet(QStringLiteral("ClassTypesSave"), QStringList{p.section});
        m_holder.refreshGet(QStringLiteral("Study"), p.shift);
        m_holder.refreshGet(QStringLiteral("class"), QString::number(p.classId));
        for (int i = 0; i < m_holder.courses().size(); ++i) {
            if (m_holder.courses()[i].value(QStringLiteral("cour_id")).toInt() == p.lecture)
                m_holder.refreshGetCourses(i);
        }
        if (!m_holder.isReady())
            throw std::runtime_error("attendance screen not ready for the lecture");
    }

    int operator()(const QString &code)
    {
        if (!m_holder.qr_check(code).recorded())
            throw std::runtime_error("card read not recorded");
        return static_cast<int>(m_holder.presentRows().size());
    }

private:
    Attendance_Provider m_holder;
};

// Each iteration reads the next two cards of the class, one through the store (or the screen's
// state holder) and one bare, so both see a present list of the same length; when the cards run
// out, the reads are removed (untimed) and the list grows from empty again.
void cardRead(benchmark::State &state, Side reported, bool throughHolder = false)
{
    const std::vector<QString> &codes = g_picks.codes;
    if (codes.size() < 2) {
        state.SkipWithError("fewer than two card holders in the class");
        return;
    }
    BareCardRead bare;
    std::optional<HolderCardRead> holder;
    if (throughHolder)
        holder.emplace();
    // The pair of cards of this iteration: codes[next] and codes[next + 1].
    size_t next = 0;
    bool first = true;
    auto prepare = [&] {
        if (!first)
            next += 2;
        first = false;
        if (next + 1 >= codes.size()) {
            removeAddedRows();
            next = 0;
        }
    };
    pairedRun(
        state, reported, prepare, [&] { return holder ? (*holder)(codes[next]) : storeCardRead(codes[next]); },
        [&] { return bare(codes[next + 1]); });
    removeAddedRows();
}

// A student recorded by id from the manual list (no reload).
void manualRecord(benchmark::State &state)
{
    const Picks &p = g_picks;
    size_t next = 0;
    for (auto _ : state) {
        if (next == p.ids.size()) {
            removeAddedRows();
            next = 0;
        }
        const auto start = SteadyClock::now();
        const Row result =
            store().insertAttendance(p.lecture, QStringLiteral("id"), QString::number(p.ids[next++]), p.year);
        state.SetIterationTime(secondsSince(start));
        if (result.value(QStringLiteral("id")) != QStringLiteral("done"))
            throw std::runtime_error("manual recording not done");
    }
    removeAddedRows();
}

// --- The main dashboard ---

// The kinds in the order the dashboard page loads them.
const QStringList kDashboardKinds{QStringLiteral("student"),     QStringLiteral("atte"),
                                  QStringLiteral("teacher"),     QStringLiteral("PayAll"),
                                  QStringLiteral("Earnings"),    QStringLiteral("degree_status"),
                                  QStringLiteral("freeStudent"), QStringLiteral("requiredEarnings"),
                                  QStringLiteral("cycles"),      QStringLiteral("subscribe"),
                                  QStringLiteral("expenses")};

// The same figures as single statements: the counts as getDashboardData runs them, the money and the
// degree pies as the oracles the tests check the program against.
std::vector<std::string> bareDashboardSql()
{
    const QString statements[] = {
        QStringLiteral("SELECT COUNT(stud_id) AS Student FROM student"),
        QStringLiteral("SELECT COUNT(*) AS Attendance FROM attendance WHERE date = ?1"),
        QStringLiteral("SELECT COUNT(*) AS Teachers FROM teachers"),
        oracle::paidTotal(),
        oracle::earnings(),
        oracle::degreeStatus(),
        QStringLiteral("SELECT COUNT(stud_id) AS Student FROM student WHERE isFree = 1"),
        oracle::owed(),
        QStringLiteral("SELECT COUNT(cycle_id) AS total_cycles FROM cycles"),
        QStringLiteral("SELECT COUNT(*) AS total_Subscribe FROM (SELECT DISTINCT student, cycles FROM subscribe)"),
        QStringLiteral("SELECT SUM(amount) AS total_Expenses FROM expenses"),
    };
    std::vector<std::string> sql;
    for (const QString &statement : statements)
        sql.push_back(utf8(statement));
    return sql;
}

// Every figure as the home screen computes it: whole, on connections of its own beside each other.
int storeDashboard()
{
    const DashboardAnswer answer = computeDashboard(store().databasePath(), dashboardKinds(), Clock::today());
    if (!answer.error.isEmpty())
        throw std::runtime_error(answer.error.toStdString());
    int rows = 0;
    for (const Rows &kind : answer.rows)
        rows += static_cast<int>(kind.size());
    return rows;
}

class BareDashboard
{
public:
    BareDashboard()
    {
        // ?1 is today wherever a statement asks for it.
        for (const std::string &sql : bareDashboardSql()) {
            m_statements.push_back(std::make_unique<BareStatement>(handle(), sql));
            if (sql.find("?1") != std::string::npos)
                m_statements.back()->bind(1, utf8(g_picks.today));
        }
    }

    int operator()()
    {
        int rows = 0;
        for (auto &statement : m_statements)
            rows += runAll(*statement);
        return rows;
    }

private:
    std::vector<std::unique_ptr<BareStatement>> m_statements;
};

void dashboardAll(benchmark::State &state, Side reported)
{
    BareDashboard bare;
    pairedRun(state, reported, {}, storeDashboard, [&] { return bare(); });
}

// --- The financial report of all cycles ---

// The report of every cycle read from the ledger, beside the oracle statement the tests check it
// against.
class BareAllCycles
{
public:
    BareAllCycles()
        : m_statement(handle(), utf8(oracle::cyclesReport()))
    {
    }

    int operator()() { return runAll(m_statement); }

private:
    BareStatement m_statement;
};

// `whole` forgets the ledger before each report, so every cycle is summed again.
void reportAllCycles(benchmark::State &state, Side reported, bool whole = false)
{
    BareAllCycles bare;
    std::function<void()> prepare;
    if (whole)
        prepare = [] { CycleLedger::shared().clear(); };
    pairedRun(
        state, reported, prepare, [] { return static_cast<int>(store().fetchCycleFinancialReport().size()); },
        [&] { return bare(); });
}

// The bare twins answer as many rows as the store: a twin that drifted from the store would compare
// other work.
void checkTwins()
{
    BareDashboard dashboard;
    BareAllCycles report;
    const int dashboardRows = storeDashboard();
    const int reportRows = static_cast<int>(store().fetchCycleFinancialReport().size());
    if (dashboard() != dashboardRows || report() != reportRows)
        throw std::runtime_error("a bare statement no longer answers what the store answers");
}

// Times `refresh` after each of a run of payments, each taken back after it; `refresh` runs once
// before and after.
void afterOnePayment(benchmark::State &state, const std::function<void()> &refresh)
{
    SQLite::Database &db = store().database();
    refresh();
    for (auto _ : state) {
        db.exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year, date) "
                "SELECT student, cycles, 5000, 'د.ع', 'نقداً', '2025-2026', '2026-07-01 10:00:00' "
                "FROM subscribe ORDER BY subscribe_id LIMIT 1");
        const int64_t recorded = db.getLastInsertRowid();
        const auto start = std::chrono::steady_clock::now();
        refresh();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        SQLite::Statement remove(db, "DELETE FROM pay WHERE pay_id = ?");
        remove.bind(1, static_cast<int64_t>(recorded));
        remove.exec();
    }
    refresh();
}

// ---------------------------------------------------------------------------------------------
// Plain store operations: each iteration one call, its rows counted.

void timedRows(benchmark::State &state, const std::function<qsizetype()> &operation)
{
    qsizetype rows = 0;
    for (auto _ : state)
        rows = operation();
    state.counters["rows"] = static_cast<double>(rows);
}

QString snakeName(const QString &kind)
{
    QString name;
    for (const QChar c : kind) {
        if (c.isUpper() && !name.isEmpty() && name.back() != QLatin1Char('_'))
            name += QLatin1Char('_');
        name += c.toLower();
    }
    return name;
}

// The statistics screen of one lecture: its rows, the study days and the first and last day.
qsizetype attendanceStatistics()
{
    const Picks &p = g_picks;
    const Rows rows = store().fetchAttendanceStats(p.classId, {p.section}, p.lecture, p.shift);
    benchmark::DoNotOptimize(store().getTotalStudyDays(p.classId, {p.section}, p.shift));
    benchmark::DoNotOptimize(
        store().getFirstAndLastAttendanceDate(p.classId, {p.section}, QString::number(p.lecture), p.shift));
    return rows.size();
}

QString sectionsText()
{
    return QStringLiteral("[") + g_picks.section + QStringLiteral("]");
}

// --- Import of pasted names ---

QString pastedNames(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("طالب مستورد رقم %1\n").arg(i);
    return text;
}

void import2000Names(benchmark::State &state)
{
    const QString text = pastedNames(2000);
    const Picks &p = g_picks;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        const Row result = store().addExcel(p.classId, p.section, parseImportText(text), p.shift);
        state.SetIterationTime(secondsSince(start));
        if (result.value(QStringLiteral("error")).toBool())
            throw std::runtime_error(utf8(result.value(QStringLiteral("msg")).toString()));
        removeAddedRows();
    }
    state.counters["rows"] = 2000;
}

// --- Changes with their record in the log ---

// The payments, expenses and log records a benchmark adds go again when it ends, with their id
// counters, so the next run sees the same file and the same chain.
class AddedRecords
{
public:
    AddedRecords() = default;
    AddedRecords(const AddedRecords &) = delete;
    AddedRecords &operator=(const AddedRecords &) = delete;

    ~AddedRecords()
    {
        for (const Kept &kept : m_kept) {
            SQLite::Statement remove(connection(),
                                     std::string("DELETE FROM ") + kept.table + " WHERE " + kept.key + " > ?");
            remove.bind(1, static_cast<int64_t>(kept.last));
            remove.exec();
            if (kept.last == 0) {
                SQLite::Statement counter(connection(), "DELETE FROM sqlite_sequence WHERE name = ?");
                counter.bind(1, kept.table);
                counter.exec();
            } else {
                SQLite::Statement counter(connection(), "UPDATE sqlite_sequence SET seq = ? WHERE name = ?");
                counter.bind(1, static_cast<int64_t>(kept.last));
                counter.bind(2, kept.table);
                counter.exec();
            }
        }
    }

private:
    struct Kept
    {
        const char *table;
        const char *key;
        qint64 last;
    };

    static qint64 highest(const char *table)
    {
        SQLite::Statement query(connection(), "SELECT seq FROM sqlite_sequence WHERE name = ?");
        query.bind(1, table);
        return query.executeStep() ? query.getColumn(0).getInt64() : 0;
    }

    const Kept m_kept[3] = {{"pay", "pay_id", highest("pay")},
                            {"expenses", "expense_id", highest("expenses")},
                            {"audit_log", "id", highest("audit_log")}};
};

void paymentRecorded(benchmark::State &state)
{
    const Picks &p = g_picks;
    AddedRecords added;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        const std::optional<qint64> id =
            store().insertPay(p.studentId, p.cycleId, 25000, QStringLiteral("د.ع"), QStringLiteral("نقداً"), p.year);
        state.SetIterationTime(secondsSince(start));
        if (!id)
            throw std::runtime_error("payment not recorded");
    }
}

void expenseRecorded(benchmark::State &state)
{
    AddedRecords added;
    for (auto _ : state) {
        const auto start = SteadyClock::now();
        store().insertExpense({{QStringLiteral("category"), QStringLiteral("قرطاسية")},
                               {QStringLiteral("amount"), 15000},
                               {QStringLiteral("description"), QStringLiteral("أقلام وأوراق")}});
        state.SetIterationTime(secondsSince(start));
    }
}

// A payment deleted with its record; the payment is made outside the timed part, by hand.
void deletionRecorded(benchmark::State &state)
{
    const Picks &p = g_picks;
    AddedRecords added;
    SQLite::Statement insert(connection(), "INSERT INTO pay (student, cycles, money, currency, payment_method, year) "
                                           "VALUES (?, ?, 25000, 'د.ع', 'نقداً', ?)");
    for (auto _ : state) {
        insert.bind(1, static_cast<int64_t>(p.studentId));
        insert.bind(2, static_cast<int64_t>(p.cycleId));
        insert.bind(3, utf8(p.year));
        insert.exec();
        insert.reset();
        const qint64 payId = connection().getLastInsertRowid();
        const auto start = SteadyClock::now();
        const bool deleted = store().deletePayById(payId);
        state.SetIterationTime(secondsSince(start));
        if (!deleted)
            throw std::runtime_error("payment not deleted");
    }
}

// --- Documents ---

void document(benchmark::State &state, const std::function<PrintOutcome()> &print)
{
    for (auto _ : state) {
        const PrintOutcome outcome = print();
        if (!outcome.ok() || QFileInfo(outcome.filePath).size() == 0) {
            state.SkipWithError("the document was not written");
            return;
        }
    }
}

Rows classListRows(int count)
{
    Rows rows = store().getStudents(QString(), QStringLiteral("search"));
    if (rows.size() > count)
        rows.resize(count);
    return rows;
}

// Attendance rows as the student report reads them (getStudentAttendanceInRange's columns).
Rows reportRows(int count)
{
    SQLite::Statement query(connection(), "SELECT a.user AS user, st.stud_id AS stud_id, st.fullname AS fullname, "
                                          "st.gender AS gender, a.time AS time, sub.sub_title AS subject, "
                                          "a.date AS date FROM attendance a "
                                          "JOIN student st ON st.stud_id = a.user "
                                          "JOIN courses co ON co.cour_id = a.course "
                                          "JOIN subjects sub ON sub.sub_id = co.subject "
                                          "ORDER BY a.a_id DESC LIMIT ?");
    query.bind(1, count);
    return DatabaseManager::_toList(query);
}

// ---------------------------------------------------------------------------------------------

benchmark::internal::Benchmark *wall(benchmark::internal::Benchmark *b)
{
    return b->UseRealTime()->Unit(benchmark::kMillisecond);
}

benchmark::internal::Benchmark *manual(benchmark::internal::Benchmark *b)
{
    return b->UseManualTime()->Unit(benchmark::kMillisecond);
}

void registerAll()
{
    using benchmark::RegisterBenchmark;
    using benchmark::State;
    const Picks &p = g_picks;

    manual(RegisterBenchmark("card_read", [](State &s) { cardRead(s, Side::Store); }));
    manual(RegisterBenchmark("card_read_bare", [](State &s) { cardRead(s, Side::Bare); }));
    manual(RegisterBenchmark("card_read_holder", [](State &s) { cardRead(s, Side::Store, true); }));
    manual(RegisterBenchmark("manual_record", manualRecord));

    wall(RegisterBenchmark("students_search", [&p](State &s) {
        timedRows(s, [&] { return store().getStudents(p.searchText, QStringLiteral("search")).size(); });
    }));
    // Reading every student into the search index, as after a write by another program.
    wall(RegisterBenchmark("students_search_index", [](State &s) {
        timedRows(s, [] {
            StudentSearchIndex index;
            index.refresh(connection());
            return index.find(QString()).size();
        });
    }));
    // What one keystroke in the student list asks of the store: the count and the first page. Two
    // queries take turns so that no answer comes from the last one.
    wall(RegisterBenchmark("students_search_name", [&p](State &s) {
        const QString queries[] = {p.typedName, p.typedName.section(QLatin1Char(' '), 0, 0)};
        int turn = 0;
        timedRows(s, [&] {
            const QString &query = queries[turn++ % 2];
            const qint64 total = store().countStudents(query, QStringLiteral("search"));
            store().getStudents(query, QStringLiteral("search"), {}, 60, 0);
            return qsizetype(total);
        });
    }));
    wall(RegisterBenchmark("students_all", [](State &s) {
        timedRows(s, [] { return store().getStudents(QString(), QStringLiteral("search")).size(); });
    }));
    wall(RegisterBenchmark("students_sort", [&p](State &s) {
        const QVariantMap named{{QStringLiteral("classType"), p.section}, {QStringLiteral("study"), p.shift}};
        timedRows(
            s, [&] { return store().getStudents(QString::number(p.classId), QStringLiteral("sort"), named).size(); });
    }));
    wall(RegisterBenchmark("students_absent_today", [&p](State &s) {
        const QVariantMap named{{QStringLiteral("classType"), QStringList{p.section}},
                                {QStringLiteral("study"), p.shift},
                                {QStringLiteral("date"), p.today},
                                {QStringLiteral("course"), p.lecture}};
        timedRows(s,
                  [&] { return store().getStudents(QString::number(p.classId), QStringLiteral("get"), named).size(); });
    }));
    wall(RegisterBenchmark("students_total", [&p](State &s) {
        const QVariantMap params{{QStringLiteral("study"), p.shift},
                                 {QStringLiteral("class"), p.classId},
                                 {QStringLiteral("classTypes"), QStringList{p.section}}};
        timedRows(s, [&] { return store().getData(QStringLiteral("totalStudent"), params).size(); });
    }));
    wall(
        RegisterBenchmark("courses_all", [](State &s) { timedRows(s, [] { return store().fetchCourses().size(); }); }));
    wall(RegisterBenchmark("courses_of_class", [&p](State &s) {
        timedRows(s, [&] { return store().fetchCourses(p.classId, QStringList{p.section}, p.shift).size(); });
    }));

    manual(RegisterBenchmark("report_all_cycles", [](State &s) { reportAllCycles(s, Side::Store); }));
    manual(RegisterBenchmark("report_all_cycles_bare", [](State &s) { reportAllCycles(s, Side::Bare); }));
    manual(RegisterBenchmark("report_all_cycles_whole", [](State &s) { reportAllCycles(s, Side::Store, true); }));
    // The report after one payment: its cycle summed again in the ledger.
    manual(RegisterBenchmark("report_after_payment",
                             [](State &s) { afterOnePayment(s, [] { store().fetchCycleFinancialReport(); }); }));
    wall(RegisterBenchmark("report_one_teacher", [&p](State &s) {
        timedRows(s, [&] { return store().fetchCycleFinancialReport(QString(), QString::number(p.teacherId)).size(); });
    }));
    wall(RegisterBenchmark("report_one_student", [&p](State &s) {
        timedRows(s, [&] { return store().fetchCycleFinancialReport(QString::number(p.studentId)).size(); });
    }));
    wall(RegisterBenchmark("cycle_payments", [&p](State &s) {
        timedRows(s, [&] { return store().getCyclePayments(p.cycleId).size(); });
    }));
    wall(RegisterBenchmark("subscribes_all",
                           [](State &s) { timedRows(s, [] { return store().getAllSubscribes().size(); }); }));
    wall(RegisterBenchmark("payments_all",
                           [](State &s) { timedRows(s, [] { return store().getAllPayments().size(); }); }));
    wall(RegisterBenchmark("payments_one_student", [&p](State &s) {
        timedRows(s, [&] { return store().getAllPayments(QString::number(p.studentId)).size(); });
    }));

    for (const QString &kind : kDashboardKinds) {
        const std::string name = "dashboard_" + utf8(snakeName(kind));
        wall(RegisterBenchmark(
            name.c_str(), [kind](State &s) { timedRows(s, [&] { return store().getDashboardData(kind).size(); }); }));
    }
    manual(RegisterBenchmark("dashboard_all", [](State &s) { dashboardAll(s, Side::Store); }));
    manual(RegisterBenchmark("dashboard_all_bare", [](State &s) { dashboardAll(s, Side::Bare); }));
    // What the home screen waits for: every figure, on connections of its own off the window's thread.
    wall(RegisterBenchmark("dashboard_page", [](State &s) {
        timedRows(s, [] {
            const DashboardAnswer answer = computeDashboard(store().databasePath(), dashboardKinds(), Clock::today());
            if (!answer.error.isEmpty())
                throw std::runtime_error(answer.error.toStdString());
            qsizetype rows = 0;
            for (const Rows &kind : answer.rows)
                rows += kind.size();
            return rows;
        });
    }));

    // The figures kept from the last visit brought up to date after one payment: what the home screen
    // computes when it is shown again (the page's painting apart).
    manual(RegisterBenchmark("dashboard_after_payment", [](State &s) {
        DashboardState &cache = DashboardState::shared();
        SQLite::Database &db = store().database();
        afterOnePayment(s, [&] {
            const DashboardRequest request = cache.plan(db, store().databasePath(), Clock::today());
            const DashboardAnswer answer = computeDashboard(request);
            if (!answer.error.isEmpty())
                throw std::runtime_error(answer.error.toStdString());
            cache.take(request, answer);
        });
    }));

    wall(RegisterBenchmark("attendance_statistics", [](State &s) { timedRows(s, attendanceStatistics); }));

    const struct
    {
        const char *name;
        QString mode;
    } overviews[] = {{"overview_all", QStringLiteral("الطلاب")},
                     {"overview_present", QStringLiteral("الحضور")},
                     {"overview_absent", QStringLiteral("الغياب")}};

    for (const auto &overview : overviews) {
        const QString mode = overview.mode;
        wall(RegisterBenchmark(overview.name, [&p, mode](State &s) {
            timedRows(s, [&] {
                return store()
                    .getStudentAttendanceOverview(sectionsText(), p.classId, p.shift, mode, p.lecture, p.lastLectureDay)
                    .size();
            });
        }));
    }
    wall(RegisterBenchmark("attendance_in_range", [&p](State &s) {
        // The whole generated history (five years).
        const QString start = bench::lastDay().addYears(-5).toString(QStringLiteral("yyyy-MM-dd"));
        const QString end = bench::lastDay().toString(QStringLiteral("yyyy-MM-dd"));
        const QString student = QString::number(p.attendingId);
        timedRows(s, [&] {
            return store().getStudentAttendanceInRange(QString::number(p.lecture), end, start, student).size();
        });
    }));
    wall(RegisterBenchmark("degree_send_students", [&p](State &s) {
        timedRows(s, [&] { return store().fetchDegreeSendStudents(p.degreeId).size(); });
    }));

    manual(RegisterBenchmark("import_2000_names", import2000Names));

    manual(RegisterBenchmark("payment_recorded", paymentRecorded));
    manual(RegisterBenchmark("expense_recorded", expenseRecorded));
    manual(RegisterBenchmark("payment_deleted_recorded", deletionRecorded));

    wall(RegisterBenchmark("pdf_class_list_1000", [&p](State &s) {
        const Rows rows = classListRows(1000);
        s.counters["rows"] = static_cast<double>(rows.size());
        document(s, [&] { return printTable(rows, p.shift, sectionsText(), p.levelTitle); });
    }));
    wall(RegisterBenchmark("pdf_report_500", [](State &s) {
        const Rows rows = reportRows(500);
        s.counters["rows"] = static_cast<double>(rows.size());
        document(s,
                 [&] { return printAttendanceReport(rows, QStringLiteral("طالب"), QStringLiteral("السنة الأخيرة")); });
    }));
    wall(RegisterBenchmark("pdf_receipt", [&p](State &s) {
        const std::optional<Row> payment = store().getPaymentDetails(p.payId);
        if (!payment) {
            s.SkipWithError("no payment to print");
            return;
        }
        document(s, [&] { return printReceipt(*payment); });
    }));
}

} // namespace

int main(int argc, char **argv)
{
    // The documents paint text with the program's fonts, which need a GUI application.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    bench::openInstitute();
    SQLite::Database &db = connection();
    bench::note(QStringLiteral("journal"),
                QStringLiteral("%1, synchronous %2")
                    .arg(QString::fromStdString(db.execAndGet("PRAGMA journal_mode").getString()))
                    .arg(db.execAndGet("PRAGMA synchronous").getInt()));
    pick();
    loadInstituteSettings();
    checkTwins();
    registerAll();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    removeAddedRows();
    bench::note(QStringLiteral("peak_memory_mb"), QString::number(bench::peakMemoryMb(), 'f', 1));
    store().close();
    return 0;
}

// The card read, the program's most frequent event, on a large institute: 20,000 students and
// 3,000,000 attendance rows. Measures the whole read through the store (code lookup, duplicate
// check, insert, reload of the present list), the same through the state holder, and the same
// SQL statements run bare through the SQLite C API, then prints the ratios of the medians.
//
// The institute file is generated once (deterministically) under CALVETRA_BENCH_DIR, or the
// system temporary folder, and reused while it holds the expected rows.

#include "app/Clock.h"
#include "app/Paths.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "settings/AppSettings.h"
#include "state/Attendance_Provider.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <time.h>
#include <vector>

using namespace calvetra;

namespace {

constexpr int kStudents = 20000;
constexpr qint64 kAttendanceRows = 3000000;
constexpr int kLevels = 15; // levels 2 to 16 of the numbered list
constexpr int kSections = 5;
constexpr int kLecturesPerGroup = 3;
constexpr int kGroups = kLevels * 2 * kSections;
const char *const kYear = "2024-2025";
const QDate kLastDay(2025, 6, 30);                        // the generated history ends here
const QDateTime kNow(QDate(2025, 7, 1), QTime(10, 0, 0)); // the card reads happen here
const char *const kToday = "2025-07-01";
const char *const kShifts[] = {"صباحي", "مسائي"};
const char *const kSectionLetters[] = {"A", "B", "C", "D", "E"};

// The card-read statements, word for word as the store runs them (one section chosen).
const char *const kFindSql = "SELECT stud_id FROM student WHERE code = ?";
const char *const kCheckSql = "SELECT a_id FROM attendance WHERE user = ? AND date = ? AND course = ? AND year = ?";
const char *const kInsertSql = "INSERT INTO attendance (date, time, user, course, year) VALUES (?, ?, ?, ?, ?)";
const char *const kPresentSql =
    "SELECT attendance.a_id AS a_id, student.stud_id AS stud_id, student.fullname AS fullname, "
    "student.gender AS gender, attendance.time AS time FROM attendance JOIN student ON student.stud_id = "
    "attendance.user WHERE student.study = ? AND attendance.course = ? AND student.class = ? "
    "AND student.classType IN (?) AND attendance.date = ? ORDER BY attendance.a_id DESC";

// The class whose lecture takes the measured card reads: level 9, morning, section C (133
// students); the next one (section D) takes the bare reads paired with them.
constexpr int kBenchGroup = (9 - 2) * 2 * kSections + 0 * kSections + 2;

struct Group
{
    int level;
    const char *shift;
    const char *section;
};

Group groupOf(int index)
{
    return {2 + index / (2 * kSections), kShifts[(index / kSections) % 2], kSectionLetters[index % kSections]};
}

// Students are dealt to the groups in turn, so student s is in group s % kGroups.
int groupOfStudent(int studentIndex)
{
    return studentIndex % kGroups;
}

std::string codeOf(int studentIndex)
{
    char text[40];
    std::snprintf(text, sizeof text, "C%07d", 1000003 + studentIndex * 7);
    return text;
}

// A small deterministic generator (xorshift64*).
struct Random
{
    quint64 state = 0x9E3779B97F4A7C15ULL;

    quint64 next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    }

    int below(int n) { return static_cast<int>(next() % static_cast<quint64>(n)); }
};

const char *const kAttendanceIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_attendance_user_course_date ON attendance (user, course, date)",
    "CREATE INDEX IF NOT EXISTS idx_attendance_course_date ON attendance (course, date)",
    "CREATE INDEX IF NOT EXISTS idx_attendance_date_user ON attendance (date, user)",
};

qint64 count(SQLite::Database &db, const char *sql)
{
    return db.execAndGet(sql).getInt64();
}

// The lecture of a group on a given day: the groups have three lectures taken in turn.
int lectureOf(int group, int dayNumber)
{
    return 1 + group * kLecturesPerGroup + dayNumber % kLecturesPerGroup;
}

void generate(SQLite::Database &db)
{
    QElapsedTimer timer;
    timer.start();
    db.exec("PRAGMA synchronous = OFF");
    db.exec("PRAGMA cache_size = -262144");
    {
        SQLite::Transaction transaction(db);
        db.exec("DROP INDEX IF EXISTS idx_attendance_user_course_date");
        db.exec("DROP INDEX IF EXISTS idx_attendance_course_date");
        db.exec("DROP INDEX IF EXISTS idx_attendance_date_user");
        db.exec("DELETE FROM attendance");
        db.exec("DELETE FROM courses");
        db.exec("DELETE FROM student");
        db.exec("DELETE FROM teachers");
        db.exec("DELETE FROM subjects");
        db.exec("DELETE FROM sqlite_sequence WHERE name IN ('attendance', 'courses', 'student', 'teachers', "
                "'subjects')");

        SQLite::Statement teacher(db, "INSERT INTO teachers (teach_id, fullname) VALUES (?, ?)");
        SQLite::Statement subject(db, "INSERT INTO subjects (sub_id, sub_title) VALUES (?, ?)");
        for (int i = 1; i <= 20; ++i) {
            teacher.bind(1, i);
            teacher.bind(2, "مدرس " + std::to_string(i));
            teacher.exec();
            teacher.reset();
            subject.bind(1, i);
            subject.bind(2, "مادة " + std::to_string(i));
            subject.exec();
            subject.reset();
        }

        const char *const days[] = {"الأحد", "الاثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة", "السبت"};
        SQLite::Statement course(db, "INSERT INTO courses (cour_id, subject, day, date_start, date_end, date_type, "
                                     "classT, teacher, class) VALUES (?, ?, ?, '8:00 AM', '9:00 AM', ?, ?, ?, ?)");
        for (int g = 0; g < kGroups; ++g) {
            const Group group = groupOf(g);
            for (int k = 0; k < kLecturesPerGroup; ++k) {
                const int id = 1 + g * kLecturesPerGroup + k;
                course.bind(1, id);
                course.bind(2, 1 + id % 20);
                course.bind(3, days[id % 7]);
                course.bind(4, group.shift);
                course.bind(5, group.section);
                course.bind(6, 1 + (id * 7) % 20);
                course.bind(7, group.level);
                course.exec();
                course.reset();
            }
        }

        SQLite::Statement student(db, "INSERT INTO student (stud_id, fullname, class, classType, study, gender, "
                                      "code) VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (int s = 0; s < kStudents; ++s) {
            const Group group = groupOf(groupOfStudent(s));
            student.bind(1, s + 1);
            student.bind(2, "طالب رقم " + std::to_string(s + 1));
            student.bind(3, group.level);
            student.bind(4, group.section);
            student.bind(5, group.shift);
            student.bind(6, s % 2 ? "ذكر" : "أنثى");
            student.bind(7, codeOf(s));
            student.exec();
            student.reset();
        }

        // Day by day, oldest first, each group at its lecture of the day; three students in
        // four come. The first day is chosen so that the history ends on kLastDay.
        const qint64 perDay = kStudents * 3 / 4;
        const int dayCount = static_cast<int>((kAttendanceRows + perDay - 1) / perDay);
        Random random;
        SQLite::Statement insert(db, "INSERT INTO attendance (date, time, user, course, year) VALUES (?, ?, ?, ?, ?)");
        qint64 written = 0;
        for (int d = 0; d < dayCount && written < kAttendanceRows; ++d) {
            const QDate day = kLastDay.addDays(d - dayCount + 1);
            const std::string dayText = day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
            for (int s = 0; s < kStudents && written < kAttendanceRows; ++s) {
                if (random.below(4) == 0)
                    continue;
                char time[40];
                std::snprintf(time, sizeof time, "%02d:%02d:%02d", 8 + random.below(10), random.below(60),
                              random.below(60));
                insert.bind(1, dayText);
                insert.bind(2, time);
                insert.bind(3, s + 1);
                insert.bind(4, lectureOf(groupOfStudent(s), d));
                insert.bind(5, kYear);
                insert.exec();
                insert.reset();
                ++written;
            }
        }
        for (const char *sql : kAttendanceIndexes)
            db.exec(sql);
        transaction.commit();
    }
    db.exec("PRAGMA synchronous = FULL");
    std::printf("generated %lld attendance rows in %.1f s\n",
                static_cast<long long>(count(db, "SELECT COUNT(*) FROM attendance")),
                static_cast<double>(timer.elapsed()) / 1000.0);
}

// A lecture and its students that card reads go to.
struct Target
{
    Group group;
    int lecture;
    std::vector<std::string> codes;
};

Target targetOf(int groupIndex)
{
    Target t;
    t.group = groupOf(groupIndex);
    t.lecture = 1 + groupIndex * kLecturesPerGroup; // has history on every third day
    for (int s = 0; s < kStudents; ++s) {
        if (groupOfStudent(s) == groupIndex)
            t.codes.push_back(codeOf(s));
    }
    return t;
}

// Two classes of the same size: the measured reads go to the first, the bare reads they are
// paired with to the second, so both see a present list of the same length.
const Target &measured()
{
    static const Target t = targetOf(kBenchGroup);
    return t;
}

const Target &paired()
{
    static const Target t = targetOf(kBenchGroup + 1);
    return t;
}

void clearToday()
{
    SQLite::Database &db = DatabaseManager::instance().database();
    SQLite::Statement clear(db, "DELETE FROM attendance WHERE date = ?");
    clear.bind(1, kToday);
    clear.exec();
}

void printPlans(SQLite::Database &db)
{
    for (const char *sql : {kFindSql, kCheckSql, kInsertSql, kPresentSql}) {
        SQLite::Statement plan(db, std::string("EXPLAIN QUERY PLAN ") + sql);
        std::printf("plan of: %.70s...\n", sql);
        while (plan.executeStep())
            std::printf("    %s\n", plan.getColumn(3).getText());
    }
}

double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// CALVETRA_BENCH_JOURNAL=wal runs the reads with a write-ahead log and synchronous = NORMAL
// (commits without a disk flush) instead of the file's rollback journal with full flushes.
bool walMode()
{
    return qgetenv("CALVETRA_BENCH_JOURNAL") == "wal";
}

void check(sqlite3 *db, int rc, int expected)
{
    if (rc != expected)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// One card read through the store: the recording, then the reload of the present list.
class StoreRead
{
public:
    explicit StoreRead(const Target &t)
        : m_target(t)
        , m_sections{QString::fromUtf8(t.group.section)}
        , m_shift(QString::fromUtf8(t.group.shift))
        , m_today(QString::fromLatin1(kToday))
        , m_year(QString::fromLatin1(kYear))
    {
    }

    void operator()(const std::string &code)
    {
        DatabaseManager &db = DatabaseManager::instance();
        const Row result =
            db.insertAttendance(m_target.lecture, QStringLiteral("card"), QString::fromStdString(code), m_year);
        if (!result.contains(QStringLiteral("id")))
            throw std::runtime_error("card read not recorded");
        const Rows rows =
            db.fetchAttendanceStudents(m_target.group.level, m_sections, m_target.lecture, m_today, m_shift);
        benchmark::DoNotOptimize(rows.size());
    }

private:
    const Target &m_target;
    QStringList m_sections;
    QString m_shift;
    QString m_today;
    QString m_year;
};

// One card read as the attendance screen makes it: Attendance_Provider::qr_check.
class HolderRead
{
public:
    explicit HolderRead(const Target &t)
    {
        AppSettings::loadFromRow({{QStringLiteral("infoApp"), QStringLiteral("1")},
                                  {QStringLiteral("theYear"), QString::fromLatin1(kYear)}});
        m_holder.refreshGet(QStringLiteral("ClassTypesSave"), QStringList{QString::fromUtf8(t.group.section)});
        m_holder.refreshGet(QStringLiteral("Study"), QString::fromUtf8(t.group.shift));
        m_holder.refreshGet(QStringLiteral("class"), QString::number(t.group.level));
        for (int i = 0; i < m_holder.courses().size(); ++i) {
            if (m_holder.courses()[i].value(QStringLiteral("cour_id")).toInt() == t.lecture)
                m_holder.refreshGetCourses(i);
        }
        if (!m_holder.isReady())
            throw std::runtime_error("attendance setup not ready");
    }

    void operator()(const std::string &code)
    {
        if (!m_holder.qr_check(QString::fromStdString(code)).recorded())
            throw std::runtime_error("card read not recorded");
    }

private:
    Attendance_Provider m_holder;
};

// The same four statements on the same connection, prepared once and stepped through the C API.
class BareRead
{
public:
    explicit BareRead(const Target &t)
        : m_target(t)
        , m_db(DatabaseManager::instance().database().getHandle())
    {
        check(m_db, sqlite3_prepare_v2(m_db, kFindSql, -1, &m_find, nullptr), SQLITE_OK);
        check(m_db, sqlite3_prepare_v2(m_db, kCheckSql, -1, &m_check, nullptr), SQLITE_OK);
        check(m_db, sqlite3_prepare_v2(m_db, kInsertSql, -1, &m_insert, nullptr), SQLITE_OK);
        check(m_db, sqlite3_prepare_v2(m_db, kPresentSql, -1, &m_present, nullptr), SQLITE_OK);
    }

    ~BareRead()
    {
        sqlite3_finalize(m_find);
        sqlite3_finalize(m_check);
        sqlite3_finalize(m_insert);
        sqlite3_finalize(m_present);
    }

    BareRead(const BareRead &) = delete;
    BareRead &operator=(const BareRead &) = delete;

    void operator()(const std::string &code)
    {
        sqlite3_bind_text(m_find, 1, code.c_str(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
        check(m_db, sqlite3_step(m_find), SQLITE_ROW);
        const sqlite3_int64 id = sqlite3_column_int64(m_find, 0);
        sqlite3_reset(m_find);

        sqlite3_bind_int64(m_check, 1, id);
        sqlite3_bind_text(m_check, 2, kToday, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(m_check, 3, m_target.lecture);
        sqlite3_bind_text(m_check, 4, kYear, -1, SQLITE_TRANSIENT);
        check(m_db, sqlite3_step(m_check), SQLITE_DONE);
        sqlite3_reset(m_check);

        sqlite3_bind_text(m_insert, 1, kToday, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_insert, 2, "10:00:00", -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(m_insert, 3, id);
        sqlite3_bind_int(m_insert, 4, m_target.lecture);
        sqlite3_bind_text(m_insert, 5, kYear, -1, SQLITE_TRANSIENT);
        check(m_db, sqlite3_step(m_insert), SQLITE_DONE);
        sqlite3_reset(m_insert);

        benchmark::DoNotOptimize(present());
    }

    // Steps the present list, touching every column of every row.
    int present()
    {
        sqlite3_bind_text(m_present, 1, m_target.group.shift, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(m_present, 2, m_target.lecture);
        sqlite3_bind_int(m_present, 3, m_target.group.level);
        sqlite3_bind_text(m_present, 4, m_target.group.section, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_present, 5, kToday, -1, SQLITE_TRANSIENT);
        int rows = 0;
        while (sqlite3_step(m_present) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(m_present, 0));
            benchmark::DoNotOptimize(sqlite3_column_int64(m_present, 1));
            benchmark::DoNotOptimize(sqlite3_column_text(m_present, 2));
            benchmark::DoNotOptimize(sqlite3_column_text(m_present, 3));
            benchmark::DoNotOptimize(sqlite3_column_text(m_present, 4));
            ++rows;
        }
        sqlite3_reset(m_present);
        return rows;
    }

private:
    const Target &m_target;
    sqlite3 *m_db;
    sqlite3_stmt *m_find = nullptr;
    sqlite3_stmt *m_check = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    sqlite3_stmt *m_present = nullptr;
};

struct Sample
{
    double wall = 0; // microseconds
    double cpu = 0;  // microseconds of this thread
};

double threadCpuMicros()
{
    timespec at{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return static_cast<double>(at.tv_sec) * 1e6 + static_cast<double>(at.tv_nsec) / 1e3;
}

template <typename Read> Sample timed(Read &read, const std::string &code)
{
    const double cpu = threadCpuMicros();
    const auto start = std::chrono::steady_clock::now();
    read(code);
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double, std::micro>(end - start).count(), threadCpuMicros() - cpu};
}

struct Summary
{
    std::string name;
    double wall = 0;
    double bareWall = 0;
    double cpu = 0;
    double bareCpu = 0;
};

std::vector<Summary> g_summaries;

// One card read per iteration through `read` for the measured class, paired with a bare read
// for the other class right before or after it (the order alternates), so that the load of the
// machine weighs on both alike. When every student is present, today's rows are removed
// (untimed) and the round starts again: the present list grows from empty to the whole class.
template <typename Read> void pairedReads(benchmark::State &state, const char *name)
{
    Read read(measured());
    BareRead bare(paired());
    const size_t classSize = std::min(measured().codes.size(), paired().codes.size());
    clearToday();
    std::vector<double> wall, bareWall, cpu, bareCpu;
    size_t next = 0;
    bool bareFirst = false;
    for (auto _ : state) {
        if (next == classSize) {
            clearToday();
            next = 0;
        }
        Sample mine;
        Sample other;
        if (bareFirst) {
            other = timed(bare, paired().codes[next]);
            mine = timed(read, measured().codes[next]);
        } else {
            mine = timed(read, measured().codes[next]);
            other = timed(bare, paired().codes[next]);
        }
        bareFirst = !bareFirst;
        state.SetIterationTime(mine.wall / 1e6);
        wall.push_back(mine.wall);
        cpu.push_back(mine.cpu);
        bareWall.push_back(other.wall);
        bareCpu.push_back(other.cpu);
        ++next;
    }
    clearToday();
    const Summary summary{name, median(wall), median(bareWall), median(cpu), median(bareCpu)};
    state.counters["median_us"] = summary.wall;
    state.counters["bare_median_us"] = summary.bareWall;
    state.counters["ratio"] = summary.wall / summary.bareWall;
    state.counters["cpu_ratio"] = summary.cpu / summary.bareCpu;
    g_summaries.push_back(summary);
}

// The reload alone, on a present list of half the class: rows as the store hands them over
// against the same statement stepped bare.
void fillHalfTheClass()
{
    clearToday();
    for (size_t i = 0; i < measured().codes.size() / 2; ++i) {
        const Row result = DatabaseManager::instance().insertAttendance(measured().lecture, QStringLiteral("card"),
                                                                        QString::fromStdString(measured().codes[i]),
                                                                        QString::fromLatin1(kYear));
        benchmark::DoNotOptimize(result.size());
    }
}

void BM_PresentListStore(benchmark::State &state)
{
    fillHalfTheClass();
    const Target &t = measured();
    const QStringList sections{QString::fromUtf8(t.group.section)};
    const QString shift = QString::fromUtf8(t.group.shift);
    const QString today = QString::fromLatin1(kToday);
    for (auto _ : state) {
        const Rows rows =
            DatabaseManager::instance().fetchAttendanceStudents(t.group.level, sections, t.lecture, today, shift);
        benchmark::DoNotOptimize(rows.size());
    }
    clearToday();
}

void BM_PresentListBare(benchmark::State &state)
{
    fillHalfTheClass();
    BareRead bare(measured());
    for (auto _ : state)
        benchmark::DoNotOptimize(bare.present());
    clearToday();
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray dirFromEnv = qgetenv("CALVETRA_BENCH_DIR");
    const QString dir = dirFromEnv.isEmpty() ? QDir::temp().filePath(QStringLiteral("calvetra_attendance_bench"))
                                             : QString::fromLocal8Bit(dirFromEnv);
    QDir().mkpath(dir);
    Paths::setDocumentsDir(dir);
    listOffline::setDataClassSchool(listOffline::dataClassSchoolLevel());
    Clock::setFixed(kNow);

    SQLite::Database &db = DatabaseManager::instance().database();
    if (count(db, "SELECT COUNT(*) FROM attendance") < kAttendanceRows ||
        count(db, "SELECT COUNT(*) FROM student") != kStudents)
        generate(db);
    clearToday();
    std::printf("file: %s\n", qPrintable(Paths::databaseFile()));
    std::printf("students %lld, attendance rows %lld; lectures %d and %d, %zu and %zu students\n",
                static_cast<long long>(count(db, "SELECT COUNT(*) FROM student")),
                static_cast<long long>(count(db, "SELECT COUNT(*) FROM attendance")), measured().lecture,
                paired().lecture, measured().codes.size(), paired().codes.size());
    printPlans(db);
    if (walMode()) {
        db.exec("PRAGMA journal_mode = WAL");
        db.exec("PRAGMA synchronous = NORMAL");
    }
    std::printf("journal_mode %s, synchronous %d\n", db.execAndGet("PRAGMA journal_mode").getText(),
                db.execAndGet("PRAGMA synchronous").getInt());

    // Flushed commits cost milliseconds each: fewer reads then.
    const int reads = walMode() ? 4000 : 400;
    benchmark::RegisterBenchmark("BM_PresentListBare", BM_PresentListBare)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_PresentListStore", BM_PresentListStore)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_CardReadStore",
                                 [](benchmark::State &state) { pairedReads<StoreRead>(state, "store"); })
        ->UseManualTime()
        ->Iterations(reads)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_CardReadHolder",
                                 [](benchmark::State &state) { pairedReads<HolderRead>(state, "holder"); })
        ->UseManualTime()
        ->Iterations(reads)
        ->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nmedian of one card read (wall / thread cpu, microseconds):\n");
    for (const Summary &s : g_summaries)
        std::printf("  %-6s %8.1f / %8.1f   bare %8.1f / %8.1f   ratio %.2f / %.2f\n", s.name.c_str(), s.wall, s.cpu,
                    s.bareWall, s.bareCpu, s.wall / s.bareWall, s.cpu / s.bareCpu);

    if (walMode())
        db.exec("PRAGMA journal_mode = DELETE");
    DatabaseManager::instance().close();
    return 0;
}

#include "store/DashboardCache.h"

#include "db/DatabaseManager.h"
#include "store/KeptMoney.h"

#include <QRandomGenerator>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <utility>

namespace calvetra {

namespace {

// The tables each kind reads.
const QHash<QString, QStringList> &tablesOfKind()
{
    static const QHash<QString, QStringList> tables{
        {QStringLiteral("student"), {QStringLiteral("student")}},
        {QStringLiteral("atte"), {QStringLiteral("attendance")}},
        {QStringLiteral("teacher"), {QStringLiteral("teachers")}},
        {QStringLiteral("PayAll"), {QStringLiteral("pay")}},
        {QStringLiteral("Earnings"),
         {QStringLiteral("pay"), QStringLiteral("cycles"), QStringLiteral("teachers"), QStringLiteral("subjects")}},
        {QStringLiteral("degree_status"),
         {QStringLiteral("degree"), QStringLiteral("degree_send"), QStringLiteral("courses"), QStringLiteral("student"),
          QStringLiteral("classes")}},
        {QStringLiteral("freeStudent"), {QStringLiteral("student")}},
        {QStringLiteral("requiredEarnings"),
         {QStringLiteral("subscribe"), QStringLiteral("student"), QStringLiteral("pay"), QStringLiteral("cycles")}},
        {QStringLiteral("cycles"), {QStringLiteral("cycles")}},
        {QStringLiteral("subscribe"), {QStringLiteral("subscribe")}},
        {QStringLiteral("expenses"), {QStringLiteral("expenses")}},
    };
    return tables;
}

bool readsToday(const QString &kind)
{
    return kind == QLatin1String("atte") || kind == QLatin1String("Earnings");
}

const char *const kTrackedTables[] = {"student", "attendance",  "teachers", "pay",     "cycles",    "subjects",
                                      "degree",  "degree_send", "courses",  "classes", "subscribe", "expenses"};

// The row named '' holds the connection's token; the others count writes per table.
void installWatch(SQLite::Database &db, qint64 token)
{
    db.exec("CREATE TEMP TABLE IF NOT EXISTS dashboard_writes (name TEXT PRIMARY KEY, writes INTEGER NOT NULL)");
    // Untyped, so a cycle stored as text is noted (and later passed over) instead of failing the write.
    db.exec("CREATE TEMP TABLE IF NOT EXISTS dashboard_cycles (cycle PRIMARY KEY)");
    SQLite::Statement insert(db, "INSERT OR REPLACE INTO temp.dashboard_writes (name, writes) VALUES (?, ?)");
    insert.bind(1, "");
    insert.bind(2, static_cast<int64_t>(token));
    insert.exec();
    for (const char *table : kTrackedTables) {
        insert.reset();
        insert.bind(1, table);
        insert.bind(2, 0);
        insert.exec();
        for (const char *event : {"INSERT", "DELETE", "UPDATE"}) {
            const std::string name = std::string("dashboard_") + table + "_" + event;
            const std::string noted = noteWrittenCycles("dashboard_cycles", "main.", table, event);
            db.exec("CREATE TEMP TRIGGER IF NOT EXISTS " + name + " AFTER " + event + " ON main." + table +
                    " BEGIN UPDATE dashboard_writes SET writes = writes + 1 WHERE name = '" + table + "'; " + noted +
                    "END");
        }
    }
}

// The shared connection's token and writes per table; the watch is installed on the first look.
void readWatch(SQLite::Database &db, DashboardStamp *stamp)
{
    bool installed = false;
    {
        SQLite::Statement probe(db, "SELECT 1 FROM sqlite_temp_master WHERE name = 'dashboard_writes'");
        installed = probe.executeStep();
    }
    if (!installed)
        installWatch(db, qint64(QRandomGenerator::global()->generate64() >> 1) | 1);
    SQLite::Statement query(db, "SELECT name, writes FROM temp.dashboard_writes");
    while (query.executeStep()) {
        const QString name = QString::fromUtf8(query.getColumn(0).getText());
        const qint64 writes = query.getColumn(1).getInt64();
        if (name.isEmpty())
            stamp->token = writes;
        else
            stamp->writes.insert(name, writes);
    }
}

const QString kPaidTotal = QStringLiteral("PayAll");
const QString kEarnings = QStringLiteral("Earnings");
const QString kOwed = QStringLiteral("requiredEarnings");


bool isMoney(const QString &kind)
{
    return kind == kPaidTotal || kind == kEarnings || kind == kOwed;
}

// Runs `work` on a read-only connection of its own to `file`, in one read transaction so all it
// reads sees the same commits.
DashboardAnswer onOwnConnection(const QString &file,
                                const std::function<void(SQLite::Database &, DashboardAnswer &)> &work)
{
    DashboardAnswer answer;
    try {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
        db.setBusyTimeout(DatabaseManager::kBusyTimeoutMs);
        db.exec("BEGIN");
        work(db, answer);
        db.exec("COMMIT");
    } catch (const std::exception &error) {
        answer.error = QString::fromUtf8(error.what());
    }
    return answer;
}

// The kinds that are one statement or one walk of their own, in order.
void plainKinds(SQLite::Database &db, const QStringList &kinds, const QDate &today, DashboardAnswer &answer)
{
    for (const QString &kind : kinds)
        if (!isMoney(kind))
            answer.rows.insert(kind, dashboardRows(db, kind, today));
}

bool current(const DashboardStamp &kept, const DashboardStamp &now, const QString &kind)
{
    if (kept.file != now.file || kept.token != now.token || kept.dataVersion != now.dataVersion)
        return false;
    if (readsToday(kind) && kept.today != now.today)
        return false;
    for (const QString &table : tablesOfKind().value(kind))
        if (kept.writes.value(table, -1) != now.writes.value(table, -2))
            return false;
    return true;
}

} // namespace

const QStringList &dashboardKinds()
{
    static const QStringList kinds{QStringLiteral("student"),     QStringLiteral("atte"),
                                   QStringLiteral("teacher"),     QStringLiteral("PayAll"),
                                   QStringLiteral("Earnings"),    QStringLiteral("degree_status"),
                                   QStringLiteral("freeStudent"), QStringLiteral("requiredEarnings"),
                                   QStringLiteral("cycles"),      QStringLiteral("subscribe"),
                                   QStringLiteral("expenses")};
    return kinds;
}

DashboardAnswer computeDashboard(const DashboardRequest &request)
{
    const bool moneyAsked = std::any_of(request.kinds.cbegin(), request.kinds.cend(), isMoney);
    const bool whole = moneyAsked && (request.moneyWhole || !request.money);
    auto money = std::make_shared<DashboardMoney>();
    if (moneyAsked && !whole)
        *money = *request.money;

    // Money summed whole is walked in two halves beside each other: the second half goes with the
    // counts of students and subscriptions, the first with the rest, so the wait is about half.
    QStringList second;
    if (whole)
        for (const QString &kind : request.kinds)
            if (kind == QLatin1String("student") || kind == QLatin1String("freeStudent") ||
                kind == QLatin1String("subscribe"))
                second << kind;
    QStringList first = request.kinds;
    for (const QString &kind : std::as_const(second))
        first.removeAll(kind);

    DashboardMoney secondHalf;
    DashboardAnswer other;
    DashboardAnswer answer = onOwnConnection(request.file, [&](SQLite::Database &db, DashboardAnswer &found) {
        sqlite3 *handle = db.getHandle();
        std::optional<int64_t> middle;
        std::jthread lane;
        // On opening, the sums kept in the file serve when few cycles were written since.
        std::optional<KeptMoney> kept;
        if (whole && request.useKept) {
            kept = readKeptMoney(handle);
            if (!kept->money || kept->otherWritten || kept->cycles.size() > kMostCyclesAgain)
                kept.reset();
        }
        if (whole) {
            if (!kept)
                middle = middleCycle(handle);
            lane = std::jthread([&] {
                other = onOwnConnection(request.file, [&](SQLite::Database &own, DashboardAnswer &half) {
                    if (middle)
                        sumMoney(own.getHandle(), {middle, std::nullopt}, &secondHalf);
                    plainKinds(own, second, request.today, half);
                });
            });
            if (kept) {
                *money = std::move(*kept->money);
                sumMoneyAgain(handle, kept->cycles, money.get());
                found.keptUsed = true;
            } else {
                sumMoney(handle, {std::nullopt, middle}, money.get());
            }
        } else if (moneyAsked) {
            sumMoneyAgain(handle, request.cycles, money.get());
        }
        plainKinds(db, first, request.today, found);
        if (!moneyAsked)
            return;
        if (lane.joinable())
            lane.join();
        if (!other.error.isEmpty())
            return; // half the sums are no figure
        addMoney(money.get(), std::move(secondHalf));
        for (const QString &kind : request.kinds) {
            if (kind == kPaidTotal)
                found.rows.insert(kind, paidTotalRows(*money));
            else if (kind == kEarnings)
                found.rows.insert(kind, earningsRows(handle, *money, request.today));
            else if (kind == kOwed)
                found.rows.insert(kind, owedRows(handle, *money));
        }
    });
    for (auto it = other.rows.cbegin(); it != other.rows.cend(); ++it)
        answer.rows.insert(it.key(), it.value());
    if (answer.error.isEmpty())
        answer.error = other.error;
    if (answer.error.isEmpty() && moneyAsked)
        answer.money = std::move(money);
    return answer;
}

DashboardAnswer computeDashboard(const QString &file, const QStringList &kinds, const QDate &today)
{
    DashboardRequest request;
    request.file = file;
    request.today = today;
    request.kinds = kinds;
    return computeDashboard(request);
}

DashboardCache &DashboardCache::shared()
{
    static DashboardCache cache;
    return cache;
}

std::vector<int64_t> DashboardCache::writtenCycles(SQLite::Database &db)
{
    std::vector<int64_t> cycles;
    {
        SQLite::Statement query(db, "SELECT cycle FROM temp.dashboard_cycles");
        while (query.executeStep()) {
            if (query.getColumn(0).getType() == SQLITE_INTEGER)
                cycles.push_back(query.getColumn(0).getInt64());
            else
                m_money.reset(); // a payment outside every cycle: only a whole sum tells its part
        }
    }
    db.exec("DELETE FROM temp.dashboard_cycles");
    return cycles;
}

DashboardRequest DashboardCache::plan(SQLite::Database &db, const QString &file, const QDate &today, bool force)
{
    DashboardRequest request;
    request.file = file;
    request.today = today;
    request.stamp.file = file;
    request.stamp.today = today;
    readWatch(db, &request.stamp);
    request.stamp.dataVersion = db.execAndGet("PRAGMA data_version").getInt64();
    for (const int64_t cycle : writtenCycles(db))
        m_cycles.insert(cycle);
    for (const QString &kind : dashboardKinds()) {
        const auto kept = m_stamps.constFind(kind);
        if (force || kept == m_stamps.cend() || !current(*kept, request.stamp, kind))
            request.kinds << kind;
    }

    // The kept money sums serve while only this connection wrote, the file is the same and the
    // cycles written are few.
    auto sameFile = [&](const QString &kind) {
        const auto kept = m_stamps.constFind(kind);
        return kept != m_stamps.cend() && kept->file == request.stamp.file && kept->token == request.stamp.token &&
               kept->dataVersion == request.stamp.dataVersion;
    };
    const bool usable = !force && m_money && m_cycles.size() <= kMostCyclesAgain;
    request.money = m_money;
    request.cycles.assign(m_cycles.cbegin(), m_cycles.cend());
    request.moneyWhole = !(usable && sameFile(kPaidTotal) && sameFile(kEarnings) && sameFile(kOwed));
    request.useKept = request.moneyWhole && !force;
    request.plan = ++m_plans;
    return request;
}

void DashboardCache::take(const DashboardRequest &request, const DashboardAnswer &answer)
{
    for (auto it = answer.rows.cbegin(); it != answer.rows.cend(); ++it) {
        m_rows.insert(it.key(), it.value());
        m_stamps.insert(it.key(), request.stamp);
    }
    if (!answer.error.isEmpty()) {
        // Half made sums are no base for the next: the money is summed whole again.
        m_money.reset();
    } else if (answer.money) {
        // Every sum of the written cycles was taken again, whichever money figure asked for it.
        m_money = answer.money;
        for (const int64_t cycle : request.cycles)
            m_cycles.erase(cycle);
        m_moneyPlan = request.plan;
    }
    ++m_generation;
}

void DashboardCache::keep(SQLite::Database &db, const DashboardRequest &request)
{
    // After another plan, the cycles written since this one are no longer noted on the connection.
    if (!request.moneyWhole || !m_money || request.plan != m_plans || m_moneyPlan != m_plans)
        return;
    try {
        // Only on the connection that made the plan (a restore opens another, whose count of commits
        // means nothing here). Sums that miss another connection's commit since the plan would hide
        // it from the next run; inside a transaction of the caller, nothing is written.
        DashboardStamp now;
        readWatch(db, &now);
        if (now.token != request.stamp.token ||
            db.execAndGet("PRAGMA data_version").getInt64() != request.stamp.dataVersion ||
            !sqlite3_get_autocommit(db.getHandle()))
            return;
        // The cycles this connection wrote since the plan are in no kept sum yet.
        writeKeptMoney(db, *m_money, "temp.dashboard_cycles");
    } catch (const std::exception &) {
        // The figures shown are right; the next opening only sums more again.
    }
}

void DashboardCache::clear()
{
    m_rows.clear();
    m_stamps.clear();
    m_money.reset();
    m_cycles.clear();
    ++m_generation;
}

} // namespace calvetra

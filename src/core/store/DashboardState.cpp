/*
 * Works out which home screen figures are out of date, reads those again and keeps their rows with
 * the stamp they were planned at. The path is plan(), computeDashboard(), take(): plan() compares
 * stamps and numbers the request, computeDashboard() works from the request alone and touches none
 * of the kept state, and take() stores what came back. The money kinds also pass through the
 * shared CycleLedger, which is planned, updated and cleared in step with this state.
 */
#include "store/DashboardState.h"

#include "db/DatabaseManager.h"
#include "money/HomeMoney.h"

#include <SQLiteCpp/Database.h>
#include <algorithm>

namespace calvetra {

namespace {

// The tables each kind reads.
const QHash<QString, QStringList> &tablesOfKind()
{
    // Every kind in dashboardKinds() needs an entry here: for a kind without one, current() has no
    // table to compare and misses every write.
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

const QString kPaidTotal = QStringLiteral("PayAll");
const QString kEarnings = QStringLiteral("Earnings");
const QString kOwed = QStringLiteral("requiredEarnings");

bool isMoney(const QString &kind)
{
    return kind == kPaidTotal || kind == kEarnings || kind == kOwed;
}

bool readsToday(const QString &kind)
{
    return kind == QLatin1String("atte") || kind == kEarnings;
}

bool current(const DashboardStamp &kept, const DashboardStamp &now, const QString &kind)
{
    if (kept.file != now.file || !kept.change.sameSource(now.change))
        return false;
    // This month's earnings come from the ledger's month: a day of the same month changes nothing.
    if (kind == kEarnings && (kept.today.year() != now.today.year() || kept.today.month() != now.today.month()))
        return false;
    // Earnings was settled by the month check above, so from 3 May to 4 May it stays current while
    // the attendance goes stale.
    if (readsToday(kind) && kind != kEarnings && kept.today != now.today)
        return false;
    // The defaults differ on purpose: a table missing from both stamps compares -1 with -2, so the
    // kind is computed again rather than taken as unchanged.
    for (const QString &table : tablesOfKind().value(kind))
        if (kept.change.writes.value(table, -1) != now.change.writes.value(table, -2))
            return false;
    return true;
}

std::unique_ptr<SQLite::Database> readOnly(const QString &file)
{
    // NOMUTEX drops SQLite's own locking of the connection, so two threads must not use it at the
    // same time. READONLY makes a missing file an error instead of creating it.
    auto db = std::make_unique<SQLite::Database>(file.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
    db->setBusyTimeout(DatabaseManager::kBusyTimeoutMs);
    return db;
}

void moneyRows(SQLite::Database &db, const Ledger &ledger, const QStringList &kinds, QHash<QString, Rows> *rows)
{
    for (const QString &kind : kinds) {
        if (kind == kPaidTotal)
            rows->insert(kind, paidTotalRows(ledger));
        else if (kind == kEarnings)
            rows->insert(kind, earningsRows(db, ledger));
        else if (kind == kOwed)
            rows->insert(kind, owedRows(db, ledger));
    }
}

} // namespace

const QStringList &dashboardKinds()
{
    static const QStringList kinds{QStringLiteral("student"),     QStringLiteral("atte"),
                                   QStringLiteral("teacher"),     kPaidTotal,
                                   kEarnings,                     QStringLiteral("degree_status"),
                                   QStringLiteral("freeStudent"), kOwed,
                                   QStringLiteral("cycles"),      QStringLiteral("subscribe"),
                                   QStringLiteral("expenses")};
    return kinds;
}

DashboardAnswer computeDashboard(const DashboardRequest &request)
{
    DashboardAnswer answer;
    QStringList plain = request.kinds;
    plain.removeIf(isMoney);
    // The other figures are read beside the money, on the connection of its second half.
    QHash<QString, Rows> beside;
    // Captures locals by reference, so CycleLedger::run() must be done with it before it returns;
    // clearing first lets a repeated call start from nothing.
    auto others = [&](SQLite::Database &db) {
        beside.clear();
        for (const QString &kind : std::as_const(plain))
            beside.insert(kind, dashboardRows(db, kind, request.today));
    };
    try {
        if (std::any_of(request.kinds.cbegin(), request.kinds.cend(), isMoney)) {
            answer.ledger = CycleLedger::run(request.money, others);
            const auto db = readOnly(request.file);
            db->exec("BEGIN");
            moneyRows(*db, *answer.ledger, request.kinds, &answer.rows);
            db->exec("COMMIT");
        } else {
            const auto db = readOnly(request.file);
            // One transaction lets all the plain figures see the same state of the file; if a read
            // throws, closing the connection ends it.
            db->exec("BEGIN");
            others(*db);
            db->exec("COMMIT");
        }
    } catch (const std::exception &error) {
        answer.error = QString::fromUtf8(error.what());
        answer.ledger.reset();
    }
    // Runs after a failure too, so figures read before the error are still answered, while the
    // ledger is dropped.
    for (auto it = beside.cbegin(); it != beside.cend(); ++it)
        answer.rows.insert(it.key(), it.value());
    return answer;
}

DashboardAnswer computeDashboard(const QString &file, const QStringList &kinds, const QDate &today)
{
    DashboardRequest request;
    request.file = file;
    request.today = today;
    request.kinds = kinds;
    request.money.path = file;
    request.money.day = today;
    return computeDashboard(request);
}

DashboardState &DashboardState::shared()
{
    static DashboardState figures;
    return figures;
}

DashboardRequest DashboardState::plan(SQLite::Database &db, const QString &file, const QDate &today, bool force)
{
    DashboardRequest request;
    request.file = file;
    request.today = today;
    // Stamped before anything is computed: a write that lands in between makes the next stamp
    // differ, so the kind is read once more instead of the change being missed.
    request.stamp = {file, today, ChangeWatch::stamp(db)};
    for (const QString &kind : dashboardKinds()) {
        const auto kept = m_stamps.constFind(kind);
        if (force || kept == m_stamps.cend() || !current(*kept, request.stamp, kind))
            request.kinds << kind;
    }
    if (std::any_of(request.kinds.cbegin(), request.kinds.cend(), isMoney))
        request.money = CycleLedger::shared().plan(db, file, today, force);
    request.number = ++m_plans;
    return request;
}

void DashboardState::take(const DashboardRequest &request, const DashboardAnswer &answer)
{
    // Answers may arrive out of order: once plan 2 is taken, the answer to plan 1 is dropped.
    if (request.number < m_taken)
        return;
    m_taken = request.number;
    // A kind without an answer keeps its old stamp, or none, so the next plan() asks for it again.
    for (auto it = answer.rows.cbegin(); it != answer.rows.cend(); ++it) {
        m_rows.insert(it.key(), it.value());
        m_stamps.insert(it.key(), request.stamp);
    }
    if (answer.ledger)
        CycleLedger::shared().take(request.money, answer.ledger);
    ++m_generation;
}

void DashboardState::clear()
{
    m_rows.clear();
    m_stamps.clear();
    m_taken = m_plans;
    CycleLedger::shared().clear();
    // Counts on instead of starting over, so a page that remembers an earlier number cannot
    // mistake the emptied rows for the ones it shows.
    ++m_generation;
}

} // namespace calvetra

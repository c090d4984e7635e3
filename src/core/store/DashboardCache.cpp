#include "store/DashboardCache.h"

#include "db/DatabaseManager.h"

#include <QRandomGenerator>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <string>
#include <thread>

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
            db.exec("CREATE TEMP TRIGGER IF NOT EXISTS " + name + " AFTER " + event + " ON main." + table +
                    " BEGIN UPDATE dashboard_writes SET writes = writes + 1 WHERE name = '" + table + "'; END");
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

// The kinds in order on a read-only connection of its own, in one read transaction so they all
// see the same commits.
DashboardAnswer computeOn(const QString &file, const QStringList &kinds, const QDate &today)
{
    DashboardAnswer answer;
    try {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        db.setBusyTimeout(DatabaseManager::kBusyTimeoutMs);
        db.exec("BEGIN");
        for (const QString &kind : kinds)
            answer.rows.insert(kind, dashboardRows(db, kind, today));
        db.exec("COMMIT");
    } catch (const std::exception &error) {
        answer.error = QString::fromUtf8(error.what());
    }
    return answer;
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

DashboardAnswer computeDashboard(const QString &file, const QStringList &kinds, const QDate &today)
{
    // The money owed takes longest: on a second connection beside the others, the wait is the longer
    // of the two instead of their sum.
    const QString owed = QStringLiteral("requiredEarnings");
    if (kinds.size() < 2 || !kinds.contains(owed))
        return computeOn(file, kinds, today);
    QStringList rest = kinds;
    rest.removeAll(owed);
    DashboardAnswer second;
    std::thread lane([&] { second = computeOn(file, {owed}, today); });
    DashboardAnswer answer = computeOn(file, rest, today);
    lane.join();
    if (second.rows.contains(owed))
        answer.rows.insert(owed, second.rows.value(owed));
    if (answer.error.isEmpty())
        answer.error = second.error;
    return answer;
}

DashboardCache &DashboardCache::shared()
{
    static DashboardCache cache;
    return cache;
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
    for (const QString &kind : dashboardKinds()) {
        const auto kept = m_stamps.constFind(kind);
        if (force || kept == m_stamps.cend() || !current(*kept, request.stamp, kind))
            request.kinds << kind;
    }
    return request;
}

void DashboardCache::take(const DashboardRequest &request, const DashboardAnswer &answer)
{
    for (auto it = answer.rows.cbegin(); it != answer.rows.cend(); ++it) {
        m_rows.insert(it.key(), it.value());
        m_stamps.insert(it.key(), request.stamp);
    }
    ++m_generation;
}

void DashboardCache::clear()
{
    m_rows.clear();
    m_stamps.clear();
    ++m_generation;
}

} // namespace calvetra

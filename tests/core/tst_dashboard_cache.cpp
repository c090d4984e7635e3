#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "store/DashboardCache.h"
#include "store/KeptMoney.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

using namespace calvetra;

namespace {

DatabaseManager &store()
{
    return DatabaseManager::instance();
}

// Plans on the shared connection, computes what the plan asks for and keeps it (the money sums in
// the file too), as the page does.
QStringList refresh(const QDate &today)
{
    DashboardCache &cache = DashboardCache::shared();
    const DashboardRequest request = cache.plan(store().database(), store().databasePath(), today);
    if (!request.kinds.isEmpty()) {
        const DashboardAnswer answer = computeDashboard(request);
        if (!answer.error.isEmpty())
            qWarning().noquote() << answer.error;
        cache.take(request, answer);
        cache.keep(store().database(), request);
    }
    return request.kinds;
}

// What the next run of the program shows on opening, on a connection of its own, and whether its
// money started from the sums kept in the file.
QHash<QString, Rows> opened(const QDate &today, bool *keptUsed)
{
    SQLite::Database db(store().databasePath().toStdString(), SQLite::OPEN_READWRITE);
    DashboardCache cache;
    const DashboardRequest request = cache.plan(db, store().databasePath(), today);
    const DashboardAnswer answer = computeDashboard(request);
    *keptUsed = answer.keptUsed;
    cache.take(request, answer);
    return cache.rows();
}

// Today's figures straight from the store, kind by kind.
QHash<QString, Rows> fresh()
{
    QHash<QString, Rows> rows;
    for (const QString &kind : dashboardKinds())
        rows.insert(kind, store().getDashboardData(kind));
    return rows;
}

} // namespace

class TestDashboardCache : public QObject
{
    Q_OBJECT

private slots:

    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        m_clock = std::make_unique<test::FixedClock>(QDateTime(QDate(2025, 1, 15), QTime(10, 0)));
        store().database();
        DashboardCache::shared().clear();
    }

    void cleanup()
    {
        m_clock.reset();
        m_docs.reset();
    }

    void keptFiguresEqualAFreshComputationAfterEachWrite_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("secondConnection");
        QTest::addColumn<QStringList>("mustRecompute");

        const QString kPay = QStringLiteral("INSERT INTO pay (student, cycles, money, currency, payment_method, year, "
                                            "date) VALUES (3, 1, 5000, 'د.ع', 'نقدي', '2025', '2025-01-15 09:00:00')");
        QTest::newRow("new student")
            << QStringLiteral(
                   "INSERT INTO student (fullname, class, study, gender, isFree) VALUES ('سجى', 3, 'صباحي', 'أنثى', 1)")
            << false << QStringList{"student", "freeStudent", "degree_status", "requiredEarnings"};
        QTest::newRow("student renamed and moved")
            << QStringLiteral("UPDATE student SET fullname = 'زهراء', class = 4 WHERE stud_id = 2") << false
            << QStringList{"student", "freeStudent"};
        QTest::newRow("student made free") << QStringLiteral("UPDATE student SET isFree = 1 WHERE stud_id = 2") << false
                                           << QStringList{"freeStudent", "requiredEarnings"};
        QTest::newRow("payment") << kPay << false << QStringList{"PayAll", "Earnings", "requiredEarnings"};
        QTest::newRow("payment deleted") << QStringLiteral("DELETE FROM pay WHERE pay_id = 1") << false
                                         << QStringList{"PayAll", "Earnings", "requiredEarnings"};
        QTest::newRow("subscription") << QStringLiteral("INSERT INTO subscribe (student, cycles) VALUES (1, 3)")
                                      << false << QStringList{"subscribe", "requiredEarnings"};
        QTest::newRow("expense") << QStringLiteral("INSERT INTO expenses (category, amount) VALUES ('ايجار', 500)")
                                 << false << QStringList{"expenses"};
        QTest::newRow("attendance today") << QStringLiteral("INSERT INTO attendance (date, time, year, user, course) "
                                                            "VALUES ('2025-01-15', '09:00:00', '2025', 2, 1)")
                                          << false << QStringList{"atte"};
        QTest::newRow("degree sending")
            << QStringLiteral("INSERT INTO degree_send (student, degree, toNumber) VALUES (2, 1, '0771')") << false
            << QStringList{"degree_status"};
        QTest::newRow("cycle cost") << QStringLiteral("UPDATE cycles SET cost = 60000 WHERE cycle_id = 1") << false
                                    << QStringList{"cycles", "Earnings", "requiredEarnings"};
        QTest::newRow("payment moved to another cycle")
            << QStringLiteral("UPDATE pay SET cycles = 3, money = 41.25 WHERE pay_id = 2") << false
            << QStringList{"PayAll", "Earnings", "requiredEarnings"};
        QTest::newRow("student deleted")
            << QStringLiteral("DELETE FROM pay WHERE student = 3; DELETE FROM subscribe WHERE student = 3; "
                              "DELETE FROM student WHERE stud_id = 3")
            << false << QStringList{"student", "requiredEarnings"};
        QTest::newRow("subscription deleted") << QStringLiteral("DELETE FROM subscribe WHERE student = 2") << false
                                              << QStringList{"subscribe", "requiredEarnings"};
        QTest::newRow("cycle deleted") << QStringLiteral(
                                              "DELETE FROM pay WHERE cycles = 2; DELETE FROM cycles WHERE cycle_id = 2")
                                       << false << QStringList{"cycles", "Earnings", "requiredEarnings"};
        QTest::newRow("teacher renamed") << QStringLiteral(
                                                "UPDATE teachers SET fullname = 'سامي علي' WHERE teach_id = 1")
                                         << false << QStringList{"teacher", "Earnings"};
        QTest::newRow("payment by a second connection") << kPay << true << dashboardKinds();
        QTest::newRow("teacher by a second connection")
            << QStringLiteral("INSERT INTO teachers (fullname) VALUES ('ليث')") << true << dashboardKinds();
    }

    void keptFiguresEqualAFreshComputationAfterEachWrite()
    {
        QFETCH(QString, write);
        QFETCH(bool, secondConnection);
        QFETCH(QStringList, mustRecompute);
        const QDate today(2025, 1, 15);
        test::fillDashboardInstitute();
        QCOMPARE(refresh(today), dashboardKinds());
        QVERIFY(refresh(today).isEmpty());

        if (secondConnection) {
            SQLite::Database other(m_docs->databaseFile().toStdString(), SQLite::OPEN_READWRITE);
            other.exec(write.toStdString());
        } else {
            test::exec(write);
        }
        // The next run starts from the sums kept before the write and sums its cycles again.
        bool keptUsed = false;
        QCOMPARE(opened(today, &keptUsed), fresh());
        QVERIFY(keptUsed);

        const QStringList recomputed = refresh(today);
        for (const QString &kind : mustRecompute)
            QVERIFY2(recomputed.contains(kind), qPrintable(kind));
        QCOMPARE(DashboardCache::shared().rows(), fresh());
        QVERIFY(refresh(today).isEmpty());
        QCOMPARE(opened(today, &keptUsed), fresh());
        QVERIFY(keptUsed);
    }

    // Sums kept in one month serve in any other; a cycle that is no number, or a file whose
    // triggers went missing, makes them unusable.
    void keptSumsServeOnlyWhileTheyCanBeTrusted()
    {
        test::fillDashboardInstitute();
        refresh(QDate(2025, 1, 15));
        bool keptUsed = false;
        for (const QDate day : {QDate(2025, 2, 1), QDate(2024, 12, 20)}) {
            m_clock->set(QDateTime(day, QTime(8, 0)));
            QCOMPARE(opened(day, &keptUsed), fresh());
            QVERIFY(keptUsed);
        }

        m_clock->set(QDateTime(QDate(2025, 1, 15), QTime(10, 0)));
        test::exec("PRAGMA foreign_keys = OFF");
        test::exec("UPDATE pay SET cycles = 'x' WHERE pay_id = 1");
        test::exec("PRAGMA foreign_keys = ON");
        QCOMPARE(opened(QDate(2025, 1, 15), &keptUsed), fresh());
        QVERIFY(!keptUsed);
        refresh(QDate(2025, 1, 15));

        // Kept late, after another plan took the cycles written since, the sums would forget them.
        DashboardCache &cache = DashboardCache::shared();
        cache.clear();
        const DashboardRequest late = cache.plan(store().database(), store().databasePath(), QDate(2025, 1, 15));
        cache.take(late, computeDashboard(late));
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year, date) "
                   "VALUES (3, 1, 700, 'د.ع', 'نقدي', '2025', '2025-01-15 09:00:00')");
        cache.plan(store().database(), store().databasePath(), QDate(2025, 1, 15));
        cache.keep(store().database(), late);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM kept_money_cycles WHERE cycle = 1"), 1);
        QCOMPARE(opened(QDate(2025, 1, 15), &keptUsed), fresh());
        QVERIFY(keptUsed);

        // Nor on another connection than the plan's, as after a restore.
        cache.clear();
        const DashboardRequest planned = cache.plan(store().database(), store().databasePath(), QDate(2025, 1, 15));
        cache.take(planned, computeDashboard(planned));
        test::exec("DELETE FROM kept_money");
        SQLite::Database another(store().databasePath().toStdString(), SQLite::OPEN_READWRITE);
        cache.keep(another, planned);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM kept_money"), 0);
        cache.keep(store().database(), planned);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM kept_money"), 1);

        test::exec("DROP TRIGGER kept_money_pay_INSERT");
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year, date) "
                   "VALUES (3, 1, 5000, 'د.ع', 'نقدي', '2025', '2025-01-15 09:00:00')");
        store().close();
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM kept_money"), 0);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'kept_money_pay_INSERT'"), 1);
        QCOMPARE(opened(QDate(2025, 1, 15), &keptUsed), fresh());
        QVERIFY(!keptUsed);
    }

    void writesOutsideTheFiguresChangeNothing()
    {
        const QDate today(2025, 1, 15);
        test::fillDashboardInstitute();
        refresh(today);
        test::exec("INSERT INTO setting (infoApp, titleApp, subTitleApp, descriptionApp, logoApp, theYear, "
                   "theAddress, thePhone) VALUES (1, 'معهد', '', '', '', '2025', '', '')");
        QVERIFY(refresh(today).isEmpty());
        // A rolled back write leaves the count where it was, and the figures with it.
        test::exec("BEGIN");
        test::exec("INSERT INTO expenses (category, amount) VALUES ('ايجار', 500)");
        test::exec("ROLLBACK");
        QVERIFY(refresh(today).isEmpty());
    }

    void anotherDayRecomputesTheFiguresOfToday()
    {
        test::fillDashboardInstitute();
        refresh(QDate(2025, 1, 15));
        m_clock->set(QDateTime(QDate(2025, 1, 16), QTime(8, 0)));
        QCOMPARE(refresh(QDate(2025, 1, 16)), (QStringList{"atte", "Earnings"}));
        QCOMPARE(DashboardCache::shared().rows(), fresh());
        QCOMPARE(DashboardCache::shared().rows().value("atte").first().value("Attendance").toInt(), 0);
    }

    void anotherConnectionOrFileRecomputesEverything()
    {
        const QDate today(2025, 1, 15);
        test::fillDashboardInstitute();
        refresh(today);
        store().close();
        QCOMPARE(refresh(today), dashboardKinds());

        m_docs.reset();
        m_docs = std::make_unique<test::TestDocuments>();
        QCOMPARE(refresh(today), dashboardKinds());
        QCOMPARE(DashboardCache::shared().rows(), fresh());
        QCOMPARE(DashboardCache::shared().rows().value("student").first().value("Student").toInt(), 0);
    }

    // The money figures sum again only the cycles written since; an answer that never came back
    // (the page was left) leaves them noted for the next one.
    void writtenCyclesAreSummedAgainUntilAnAnswerIsKept()
    {
        const QDate today(2025, 1, 15);
        test::fillDashboardInstitute();
        refresh(today);
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year, date) "
                   "VALUES (3, 1, 5000, 'د.ع', 'نقدي', '2025', '2025-01-15 09:00:00')");
        DashboardCache &cache = DashboardCache::shared();
        const DashboardRequest dropped = cache.plan(store().database(), store().databasePath(), today);
        QVERIFY(!dropped.moneyWhole);
        QCOMPARE(dropped.cycles, (std::vector<int64_t>{1}));

        test::exec("INSERT INTO subscribe (student, cycles) VALUES (2, 3)");
        const DashboardRequest request = cache.plan(store().database(), store().databasePath(), today);
        QCOMPARE(request.cycles, (std::vector<int64_t>{1, 3}));
        cache.take(request, computeDashboard(request));
        QCOMPARE(cache.rows(), fresh());
        QVERIFY(cache.plan(store().database(), store().databasePath(), today).cycles.empty());

        // Another month takes its earnings from the same sums.
        m_clock->set(QDateTime(QDate(2025, 2, 1), QTime(8, 0)));
        const DashboardRequest nextMonth = cache.plan(store().database(), store().databasePath(), QDate(2025, 2, 1));
        QVERIFY(!nextMonth.moneyWhole);
        cache.take(nextMonth, computeDashboard(nextMonth));
        QCOMPARE(cache.rows(), fresh());
    }

    void aFailureKeepsWhatCameBefore()
    {
        const DashboardAnswer answer =
            computeDashboard(store().databasePath(), {QStringLiteral("student"), QStringLiteral("nothing")}, {});
        QVERIFY(answer.rows.contains("student"));
        QCOMPARE(answer.error, QStringLiteral("Invalid type: nothing"));
        QVERIFY(!computeDashboard(m_docs->filePath("missing.db"), dashboardKinds(), {}).error.isEmpty());

        // A file without the kept tables keeps nothing, and reading it is no failure.
        SQLite::Database bare(m_docs->filePath("bare.db").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        const KeptMoney kept = readKeptMoney(bare.getHandle());
        QVERIFY(!kept.money);
        QVERIFY(kept.cycles.empty() && !kept.otherWritten);
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
    std::unique_ptr<test::FixedClock> m_clock;
};

QTEST_MAIN(TestDashboardCache)
#include "tst_dashboard_cache.moc"

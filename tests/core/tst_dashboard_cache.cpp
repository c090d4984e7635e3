#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "store/DashboardCache.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

using namespace calvetra;

namespace {

DatabaseManager &store()
{
    return DatabaseManager::instance();
}

// Plans on the shared connection, computes what the plan asks for and keeps it, as the page does.
QStringList refresh(const QDate &today)
{
    DashboardCache &cache = DashboardCache::shared();
    const DashboardRequest request = cache.plan(store().database(), store().databasePath(), today);
    if (!request.kinds.isEmpty()) {
        const DashboardAnswer answer = computeDashboard(request);
        if (!answer.error.isEmpty())
            qWarning().noquote() << answer.error;
        cache.take(request, answer);
    }
    return request.kinds;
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
        const QStringList recomputed = refresh(today);
        for (const QString &kind : mustRecompute)
            QVERIFY2(recomputed.contains(kind), qPrintable(kind));
        QCOMPARE(DashboardCache::shared().rows(), fresh());
        QVERIFY(refresh(today).isEmpty());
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

        // Another month sums the payments whole; the debts still start from what was kept.
        const DashboardRequest nextMonth = cache.plan(store().database(), store().databasePath(), QDate(2025, 2, 1));
        QVERIFY(nextMonth.moneyWhole);
    }

    void aFailureKeepsWhatCameBefore()
    {
        const DashboardAnswer answer =
            computeDashboard(store().databasePath(), {QStringLiteral("student"), QStringLiteral("nothing")}, {});
        QVERIFY(answer.rows.contains("student"));
        QCOMPARE(answer.error, QStringLiteral("Invalid type: nothing"));
        QVERIFY(!computeDashboard(m_docs->filePath("missing.db"), dashboardKinds(), {}).error.isEmpty());
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
    std::unique_ptr<test::FixedClock> m_clock;
};

QTEST_MAIN(TestDashboardCache)
#include "tst_dashboard_cache.moc"

#include "TestSupport.h"
#include "app/Paths.h"
#include "audit/AuditTrail.h"
#include "backup/BackupService.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "settings/AppSettings.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <functional>

using namespace calvetra;

namespace {

const QString kYear = QStringLiteral("2024-2025");

DatabaseManager &store()
{
    return DatabaseManager::instance();
}

struct Operation
{
    std::function<void()> run;
    // 1 when the file holds what the operation should leave (checked after it).
    QString check;
};

// Each operation on the fixture below, named as the table rows name them.
QHash<QString, Operation> operations()
{
    return {
        {"add payment", {[] { store().insertPay(1, 1, 25000, "د.ع", "نقداً", kYear); }, "SELECT COUNT(*) = 2 FROM pay"}},
        {"delete payment", {[] { store().deletePayById(1); }, "SELECT COUNT(*) = 0 FROM pay"}},
        {"add expense",
         {[] {
              store().insertExpense({{"category", "كهرباء"}, {"amount", 5000}});
          },
          "SELECT COUNT(*) = 2 FROM expenses"}},
        {"change expense",
         {[] {
              store().updateExpense(1, {{"amount", 7500}});
          },
          "SELECT amount = 7500 FROM expenses WHERE expense_id = 1"}},
        {"delete expense", {[] { store().deleteExpense(1); }, "SELECT COUNT(*) = 0 FROM expenses"}},
        {"change cycle cost",
         {[] {
              store().updateCycle(1, "دورة الصيف", "30 يوم", 175000, "د.ع", 30, 1, 1, "2024-06-01", "2024-07-01",
                                  "الأحد", "8:00 AM", "10:00 AM");
          },
          "SELECT cost = 175000 FROM cycles WHERE cycle_id = 1"}},
        {"add subscription", {[] { store().addSubscribe("2", "1"); }, "SELECT COUNT(*) = 2 FROM subscribe"}},
        {"delete subscription", {[] { store().deleteSubscribe(1); }, "SELECT COUNT(*) = 0 FROM subscribe"}},
        {"delete attendance", {[] { store().deleteAttendance(1); }, "SELECT COUNT(*) = 0 FROM attendance"}},
        {"delete student", {[] { store().deleteStudent(3); }, "SELECT COUNT(*) = 0 FROM student WHERE stud_id = 3"}},
        {"move student",
         {[] { store().updateStudent(2, "علي", 3, "C", "صباحي", "", "", "", "ذكر", "", 0, 0, "", 0, "", 0, "", 1); },
          "SELECT class = 3 FROM student WHERE stud_id = 2"}},
        {"graduate student",
         {[] {
              store().updateStudent(2, "علي", 2, "C", "صباحي", "", "", "", "ذكر", "", 0, 0, "", 0, "", 1, "2024-06-30",
                                    1);
          },
          "SELECT isGraduate = 1 FROM student WHERE stud_id = 2"}},
        {"move level", {[] { store().changeStudentClass(4, 2); }, "SELECT COUNT(*) = 0 FROM student WHERE class = 2"}},
        {"merge sections",
         {[] { store().mergeStudentClass("2"); }, "SELECT COUNT(*) = 0 FROM student WHERE classType <> 'A'"}},
        {"delete degree", {[] { store().deleteDegreeById(1); }, "SELECT COUNT(*) = 0 FROM degree"}},
        {"save settings",
         {[] { store().saveSettings(R"({"titleApp": "معهد النور", "theYear": "2024-2025"})"); },
          "SELECT titleApp = 'معهد النور' FROM setting"}},
        {"import",
         {[] {
              store().addExcel(2, "B", {{{"name", "سارة"}, {"gender", "أنثى"}}}, "صباحي");
          },
          "SELECT COUNT(*) = 1 FROM student WHERE fullname = 'سارة'"}},
        // Changes that go wrong or are refused; the query checks that nothing changed.
        {"refused student delete",
         {[] { store().deleteStudent(1); }, "SELECT COUNT(*) = 1 FROM student WHERE stud_id = 1"}},
        {"missing payment", {[] { store().deletePayById(99); }, "SELECT COUNT(*) = 1 FROM pay"}},
        {"missing expense", {[] { store().deleteExpense(99); }, "SELECT COUNT(*) = 1 FROM expenses"}},
        {"payment of nothing",
         {[] { store().insertPay(1, 1, 0, "د.ع", "نقداً", kYear); }, "SELECT COUNT(*) = 1 FROM pay"}},
        {"missing attendance", {[] { store().deleteAttendance(99); }, "SELECT COUNT(*) = 1 FROM attendance"}},
        {"same subscription twice", {[] { store().addSubscribe("1", "1"); }, "SELECT COUNT(*) = 1 FROM subscribe"}},
    };
}

// Runs the operation; the operations that let errors through may throw.
void attempt(const QString &name)
{
    try {
        operations().value(name).run();
    } catch (const std::exception &) {
    }
}

qint64 records()
{
    return test::scalar("SELECT COUNT(*) FROM audit_log");
}

Row newest()
{
    audit::Filter filter;
    filter.limit = 1;
    const Rows rows = audit::readLog(filter);
    return rows.isEmpty() ? Row() : rows.first();
}

} // namespace

class TestAudit : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestDocuments> m_docs;

private slots:

    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        AppSettings::reset();
        test::exec("INSERT INTO teachers (fullname) VALUES ('يوسف')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        test::exec("INSERT INTO student (fullname, class, classType, study, gender) VALUES "
                   "('زينب', 2, 'A', 'صباحي', 'أنثى'), ('علي', 2, 'C', 'صباحي', 'ذكر'), "
                   "('مريم', 2, 'B', 'صباحي', 'أنثى')");
        test::exec("INSERT INTO cycles (title, cost, currency, percentage, teacher, subject, startDate, endDate) "
                   "VALUES ('دورة الصيف', 150000, 'د.ع', 30, 1, 1, '2024-06-01', '2024-07-01')");
        test::exec("INSERT INTO courses (subject, day, date_type, classT, teacher, class) "
                   "VALUES (1, 'الأحد', 'صباحي', 'A', 1, 2)");
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year) "
                   "VALUES (1, 1, 50000, 'د.ع', 'نقداً', '2024-2025')");
        test::exec("INSERT INTO subscribe (student, cycles) VALUES (1, 1)");
        test::exec("INSERT INTO attendance (date, time, year, user, course) "
                   "VALUES ('2024-06-02', '08:05:00', '2024-2025', 1, 1)");
        test::exec("INSERT INTO expenses (category, amount) VALUES ('إيجار', 300000)");
        test::exec("INSERT INTO degree (title, course) VALUES ('امتحان شهري', 1)");
        test::exec("INSERT INTO degree_send (student, degree, toNumber) VALUES (1, 1, '0770')");
    }

    void cleanup()
    {
        m_docs.reset();
        AppSettings::reset();
    }

    void eachChangeCommitsWithItsRecord_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("described");
        QTest::newRow("payment added") << "add payment"
                                       << "payment-added"
                                       << "دفعة 25,000 د.ع من الطالب زينب عن دورة الصيف";
        QTest::newRow("payment deleted") << "delete payment"
                                         << "payment-deleted"
                                         << "50,000 د.ع للطالب زينب";
        QTest::newRow("expense added") << "add expense"
                                       << "expense-added"
                                       << "كهرباء";
        QTest::newRow("expense changed") << "change expense"
                                         << "expense-changed"
                                         << "7,500";
        QTest::newRow("expense deleted") << "delete expense"
                                         << "expense-deleted"
                                         << "إيجار";
        QTest::newRow("cycle changed") << "change cycle cost"
                                       << "cycle-changed"
                                       << "دورة الصيف";
        QTest::newRow("subscription added") << "add subscription"
                                            << "subscription-added"
                                            << "علي";
        QTest::newRow("subscription deleted") << "delete subscription"
                                              << "subscription-deleted"
                                              << "زينب";
        QTest::newRow("attendance deleted") << "delete attendance"
                                            << "attendance-deleted"
                                            << "زينب في محاضرة فيزياء";
        QTest::newRow("student deleted") << "delete student"
                                         << "student-deleted"
                                         << "مريم";
        QTest::newRow("student moved") << "move student"
                                       << "student-moved"
                                       << "علي";
        QTest::newRow("student graduated") << "graduate student"
                                           << "student-graduated"
                                           << "علي";
        QTest::newRow("level moved") << "move level"
                                     << "students-moved"
                                     << "تحويل 3 طالب";
        QTest::newRow("sections merged") << "merge sections"
                                         << "students-merged"
                                         << "2 طالب";
        QTest::newRow("degree deleted") << "delete degree"
                                        << "degree-deleted"
                                        << "امتحان شهري";
        QTest::newRow("settings saved") << "save settings"
                                        << "settings-saved"
                                        << "معهد النور";
        QTest::newRow("import") << "import"
                                << "import"
                                << "استيراد 1 طالب";
    }

    void eachChangeCommitsWithItsRecord()
    {
        QFETCH(QString, operation);
        QFETCH(QString, kind);
        QFETCH(QString, described);
        operations().value(operation).run();
        QCOMPARE(test::scalar(operations().value(operation).check), 1);
        QCOMPARE(records(), 1);
        const Row record = newest();
        QCOMPARE(record.value("kind").toString(), kind);
        QVERIFY2(record.value("description").toString().contains(described),
                 qPrintable(record.value("description").toString()));
        // Deletions keep what was there, additions what was written, changes both.
        const bool before = !record.value("old_values").isNull();
        const bool after = !record.value("new_values").isNull();
        QVERIFY(before || after);
        if (kind.endsWith("-deleted"))
            QVERIFY(before && !after);
        if (kind.endsWith("-added"))
            QVERIFY(!before && after);
        if (kind.endsWith("-changed"))
            QVERIFY(before && after);
        QVERIFY(audit::checkLog().intact());
    }

    void aFailedOrRefusedChangeWritesNothing_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *name : {"refused student delete", "missing payment", "missing expense", "payment of nothing",
                                 "missing attendance", "same subscription twice"})
            QTest::newRow(name) << name;
    }

    void aFailedOrRefusedChangeWritesNothing()
    {
        QFETCH(QString, operation);
        attempt(operation);
        QCOMPARE(test::scalar(operations().value(operation).check), 1);
        QCOMPARE(records(), 0);
    }

    void aChangeWhoseRecordCannotBeWrittenIsUndone_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("unchanged");
        QTest::newRow("payment added") << "add payment"
                                       << "SELECT COUNT(*) = 1 FROM pay";
        QTest::newRow("expense changed") << "change expense"
                                         << "SELECT amount = 300000 FROM expenses";
        QTest::newRow("attendance deleted") << "delete attendance"
                                            << "SELECT COUNT(*) = 1 FROM attendance";
    }

    void aChangeWhoseRecordCannotBeWrittenIsUndone()
    {
        QFETCH(QString, operation);
        QFETCH(QString, unchanged);
        test::exec("CREATE TEMP TRIGGER refuse_records BEFORE INSERT ON audit_log "
                   "BEGIN SELECT RAISE(ABORT, 'no room for the record'); END");
        attempt(operation);
        QCOMPARE(test::scalar(unchanged), 1);
        QCOMPARE(records(), 0);
    }

    void aCardReadWritesNoRecord()
    {
        test::exec("UPDATE student SET code = 'C-1' WHERE stud_id = 2");
        QCOMPARE(store().insertAttendance(1, "card", "C-1", kYear).value("id").toString(), QStringLiteral("done"));
        QCOMPARE(records(), 0);
    }

    void titleOnlyCycleEditIsNotRecorded()
    {
        QCOMPARE(store().updateCycle(1, "دورة الصيف المكثفة", "30 يوم", 150000, "د.ع", 30, 1, 1, "2024-06-01",
                                     "2024-07-01", "الأحد", "8:00 AM", "10:00 AM"),
                 1);
        QCOMPARE(records(), 0);
    }

    void recordValuesAndChain()
    {
        store().updateExpense(1, {{"amount", 7500}});
        const Row record = newest();
        const QJsonObject before = QJsonDocument::fromJson(record.value("old_values").toByteArray()).object();
        const QJsonObject after = QJsonDocument::fromJson(record.value("new_values").toByteArray()).object();
        QCOMPARE(before.value("amount").toDouble(), 300000.0);
        QCOMPARE(after.value("amount").toDouble(), 7500.0);
        QCOMPARE(record.value("table_name").toString(), QStringLiteral("expenses"));
        QCOMPARE(record.value("row_id").toLongLong(), 1);
        QCOMPARE(audit::valuesSummary(record), QStringLiteral("الفئة: \u2068إيجار\u2069  ·  المبلغ: 300,000 ← 7,500"));
        // The first record chains to nothing, the next to it.
        QCOMPARE(record.value("hash").toString(), audit::recordHash(QString(), record));
        store().deleteExpense(1);
        QCOMPARE(newest().value("hash").toString(), audit::recordHash(record.value("hash").toString(), newest()));
    }

    void chainShowsTheFirstRecordChangedOrRemovedByHand_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<bool>("appendAfter");
        QTest::addColumn<int>("problem");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<qint64>("removedTo");
        const int changed = int(audit::ChainReport::Problem::Changed);
        const int removed = int(audit::ChainReport::Problem::Removed);
        QTest::newRow("description") << "UPDATE audit_log SET description = 'لا شيء' WHERE id = 2" << false << changed
                                     << qint64(2) << qint64(0);
        QTest::newRow("amount") << "UPDATE audit_log SET new_values = replace(new_values, '5002', '52') WHERE id = 3"
                                << false << changed << qint64(3) << qint64(0);
        QTest::newRow("time") << "UPDATE audit_log SET time = '2020-01-01 00:00:00' WHERE id = 4" << true << changed
                              << qint64(4) << qint64(0);
        QTest::newRow("middle deleted") << "DELETE FROM audit_log WHERE id = 2" << false << removed << qint64(2)
                                        << qint64(2);
        QTest::newRow("first deleted") << "DELETE FROM audit_log WHERE id = 1" << false << removed << qint64(1)
                                       << qint64(1);
        QTest::newRow("newest deleted") << "DELETE FROM audit_log WHERE id >= 3" << false << removed << qint64(3)
                                        << qint64(4);
        QTest::newRow("newest deleted, then more recorded")
            << "DELETE FROM audit_log WHERE id = 4" << true << removed << qint64(4) << qint64(4);
        QTest::newRow("all deleted") << "DELETE FROM audit_log" << false << removed << qint64(1) << qint64(4);
    }

    void chainShowsTheFirstRecordChangedOrRemovedByHand()
    {
        QFETCH(QString, tamper);
        QFETCH(bool, appendAfter);
        QFETCH(int, problem);
        QFETCH(qint64, at);
        QFETCH(qint64, removedTo);
        for (int amount = 5000; amount < 5004; ++amount)
            store().insertExpense({{"category", "قرطاسية"}, {"amount", amount}});
        const audit::ChainReport sound = audit::checkLog();
        QVERIFY(sound.intact());
        QCOMPARE(sound.records, 4);

        // By hand, through a connection of its own, as sqlite3 would.
        {
            SQLite::Database other(Paths::databaseFile().toStdString(), SQLite::OPEN_READWRITE);
            other.exec(tamper.toStdString());
        }
        if (appendAfter)
            store().deleteExpense(1);
        const audit::ChainReport report = audit::checkLog();
        QCOMPARE(int(report.problem), problem);
        QCOMPARE(report.at, at);
        if (problem == int(audit::ChainReport::Problem::Removed))
            QCOMPARE(report.removedTo, removedTo);
        QVERIFY(report.english().contains(QString::number(at)));
        QVERIFY(report.arabic().contains(QString::number(at)));
    }

    void wipeStartsANewLogInTheNewFile()
    {
        store().deleteExpense(1);
        BackupService service;
        const BackupOutcome outcome = service.wipe();
        QVERIFY(outcome.ok());
        QCOMPARE(records(), 1);
        const Row record = newest();
        QCOMPARE(record.value("kind").toString(), QStringLiteral("wipe"));
        QCOMPARE(record.value("id").toLongLong(), 1);
        QVERIFY(record.value("description").toString().contains(QFileInfo(outcome.path).fileName()));
        QVERIFY(audit::checkLog().intact());
    }

    void restoreIsRecordedAfterTheRestoredLog()
    {
        store().deleteExpense(1);
        const QString copy = m_docs->filePath("copy.db");
        BackupService service;
        QVERIFY(service.backupTo(copy).ok());
        store().deletePayById(1);
        QCOMPARE(records(), 3); // the deletion, the backup, the deletion

        const BackupOutcome outcome = service.restore(copy);
        QVERIFY(outcome.ok());
        audit::Filter all;
        const Rows log = audit::readLog(all);
        QStringList kinds;
        for (const Row &record : log)
            kinds << record.value("kind").toString();
        // The copy held the first deletion only; its log goes on with the restore.
        QCOMPARE(kinds, QStringList({"restore", "expense-deleted"}));
        const QString description = log.first().value("description").toString();
        QVERIFY(description.contains("copy.db"));
        QVERIFY(description.contains(QFileInfo(outcome.path).fileName()));
        QVERIFY(audit::checkLog().intact());
    }

    void readFiltersByKindDayAndText()
    {
        test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        store().insertExpense({{"category", "كهرباء"}, {"amount", 5000}});
        clock.set(QDateTime(QDate(2024, 3, 6), QTime(23, 30)));
        store().insertExpense({{"category", "ماء"}, {"amount", 2000}});
        store().deletePayById(1);

        auto ids = [](const audit::Filter &filter) {
            QList<qint64> found;
            for (const Row &record : audit::readLog(filter))
                found << record.value("id").toLongLong();
            return found;
        };
        audit::Filter filter;
        QCOMPARE(ids(filter), QList<qint64>({3, 2, 1}));
        filter.kind = "expense-added";
        QCOMPARE(ids(filter), QList<qint64>({2, 1}));
        filter.day = QDate(2024, 3, 6); // a local day, late in the evening included
        QCOMPARE(ids(filter), QList<qint64>({2}));
        filter = {};
        filter.search = "كهرباء";
        QCOMPARE(ids(filter), QList<qint64>({1}));
        filter.search = "50,000"; // in the description
        QCOMPARE(ids(filter), QList<qint64>({3}));
        filter = {};
        filter.since = QDate(2024, 3, 6);
        QCOMPARE(ids(filter), QList<qint64>({3, 2}));
        filter.search = "100%"; // a wildcard of LIKE is a letter here
        QCOMPARE(ids(filter), QList<qint64>());
    }
};

QTEST_GUILESS_MAIN(TestAudit)
#include "tst_audit.moc"

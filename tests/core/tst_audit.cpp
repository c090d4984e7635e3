/*
 * Exercises the log of changes in audit_log: a logged operation must leave one chained record
 * beside its change, a refused or failing one none. The operations sit in a table keyed by name,
 * each with a query that checks its effect, and data-driven tests fetch them by that name. Later
 * tests edit the file through a second SQLite connection and expect the check of the log to name
 * the damage, helped by an anchor kept in the preferences, outside the database. The rest compares
 * money rows with the log and follows it through wipe, restore and filtered reading.
 */
#include "TestSupport.h"
#include "app/Paths.h"
#include "audit/AuditTrail.h"
#include "audit/MoneyCheck.h"
#include "backup/BackupService.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "settings/AppSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <functional>

using namespace calvetra;

namespace {

// The year of the fixture's payment and attendance rows; payments and card reads made by the tests
// carry it too.
const QString kYear = QStringLiteral("2024-2025");

// One instance serves the whole program, so a test that moves the database file has to close it
// first, as movedFileStartsANewAnchor() does.
DatabaseManager &store()
{
    return DatabaseManager::instance();
}

// Pairs a call with the query that proves its effect, so several tests can share an operation and
// differ only in what they expect of the log.
struct Operation
{
    // Captures nothing and drops the call's return value; store() is looked up when it runs, so
    // building the table touches no database.
    std::function<void()> run;
    // 1 when the file holds what the operation should leave (checked after it).
    QString check;
};

// Each operation on the fixture below, named as the table rows name them.
QHash<QString, Operation> operations()
{
    // Ids count the rows that init() inserts: student 1 is زينب, 2 علي and 3 مريم, the single
    // payment, cycle or expense is 1, and 99 exists nowhere. A comparison in SQLite yields 1 or 0,
    // so a check is one scalar: COUNT(*) = 2 gives 1 once the new payment has joined the
    // fixture's.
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
              // Against the fixture the cost goes from 150000 to 175000.
              // titleOnlyCycleEditIsNotRecorded() passes the same duration, days and hours at the
              // old cost and gets no record, so the one written here is owed to the cost.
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
              // The level stays 2 while the graduation flag and its date are set, so the record
              // must be of kind student-graduated and not student-moved.
              store().updateStudent(2, "علي", 2, "C", "صباحي", "", "", "", "ذكر", "", 0, 0, "", 0, "", 1, "2024-06-30",
                                    1);
          },
          "SELECT isGraduate = 1 FROM student WHERE stud_id = 2"}},
        {"make student free",
         {[] { store().updateStudent(2, "علي", 2, "C", "صباحي", "", "", "", "ذكر", "", 1, 0, "", 0, "", 0, "", 1); },
          "SELECT isFree = 1 FROM student WHERE stud_id = 2"}},
        {"change cycle teacher",
         {[] {
              // The second teacher goes in by plain SQL, past the store, so it adds no record and
              // the expected count of one still holds. It gets id 2 after the fixture's teacher.
              test::exec("INSERT INTO teachers (fullname) VALUES ('سلمى')");
              // The cost stays at the fixture's 150000, so only the teacher can be the reason for
              // the record.
              store().updateCycle(1, "دورة الصيف", "30 يوم", 150000, "د.ع", 30, 2, 1, "2024-06-01", "2024-07-01",
                                  "الأحد", "8:00 AM", "10:00 AM");
          },
          "SELECT teacher = 2 FROM cycles WHERE cycle_id = 1"}},
        {"move level", {[] { store().changeStudentClass(4, 2); }, "SELECT COUNT(*) = 0 FROM student WHERE class = 2"}},
        {"merge sections",
         {[] { store().mergeStudentClass("2"); }, "SELECT COUNT(*) = 0 FROM student WHERE classType <> 'A'"}},
        {"delete degree", {[] { store().deleteDegreeById(1); }, "SELECT COUNT(*) = 0 FROM degree"}},
        {"save settings",
         {[] { store().saveSettings(R"({"titleApp": "معهد النور", "theYear": "2024-2025"})"); },
          "SELECT titleApp = 'معهد النور' FROM setting"}},
        {"import",
         {[] {
              // One entry in the list makes one student, and the import as a whole makes one
              // record that states the count.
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
    // The callers judge by the file and the log alone, so a refusal that comes as an exception
    // counts the same as one that comes as a return value.
    try {
        // A name that is not a key gives a default Operation, whose empty function throws
        // std::bad_function_call; that is caught here as well, so the rows must spell the names
        // exactly.
        operations().value(name).run();
    } catch (const std::exception &) {
    }
}

// Zero after init(), whose plain SQL writes no record, so a test can compare this with the number
// of logged operations it ran.
qint64 records()
{
    return test::scalar("SELECT COUNT(*) FROM audit_log");
}

// Relies on readLog() giving the newest record first, so a limit of one is enough. An empty log
// gives an empty Row.
Row newest()
{
    audit::Filter filter;
    filter.limit = 1;
    const Rows rows = audit::readLog(filter);
    return rows.isEmpty() ? Row() : rows.first();
}

} // namespace

// Qt Test calls init() before each data row and cleanup() after it, so no row sees another's
// records and ids start again at 1. The _data functions run before init(), so they hold plain
// literals and must not touch the database.
class TestAudit : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestDocuments> m_docs;

private slots:

    // Builds a small school with a row for the operations to change. Plain SQL keeps the log
    // empty, and the order matters: later inserts refer to teacher, subject, student, cycle and
    // course by the id 1 that earlier ones received.
    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        AppSettings::reset();
        test::exec("INSERT INTO teachers (fullname) VALUES ('يوسف')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        // Three students of level 2 in sections A, C and B: moving the level touches all three,
        // merging sections only the two outside A. The first gets a payment, a subscription and a
        // sent degree below, the third nothing, which is why one deletion is refused and the other
        // goes through.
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
        // The row holds only ids, while the record of its deletion has to name the student and the
        // subject of the course.
        test::exec("INSERT INTO attendance (date, time, year, user, course) "
                   "VALUES ('2024-06-02', '08:05:00', '2024-2025', 1, 1)");
        test::exec("INSERT INTO expenses (category, amount) VALUES ('إيجار', 300000)");
        test::exec("INSERT INTO degree (title, course) VALUES ('امتحان شهري', 1)");
        // Points at the degree that "delete degree" removes, so that case runs with a dependent
        // row present.
        test::exec("INSERT INTO degree_send (student, degree, toNumber) VALUES (1, 1, '0770')");
    }

    // Called after a failed row too, so the next one starts from init() whatever happened.
    void cleanup()
    {
        m_docs.reset();
        AppSettings::reset();
    }

    // A row gives the operation's key, the kind its record must carry and a piece of text its
    // description must contain. Amounts are written as the log shows them, with a thousands
    // separator: 25000 becomes 25,000.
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
        QTest::newRow("student made free") << "make student free"
                                           << "student-free"
                                           << "أصبح الطالب علي مجانياً";
        // Shares its kind with the change of cost, since the log has one kind for both fields.
        QTest::newRow("cycle teacher changed") << "change cycle teacher"
                                               << "cycle-changed"
                                               << "دورة الصيف";
        // Moving a level is one record with a count, not one for each student; the fixture has
        // three in level 2.
        QTest::newRow("level moved") << "move level"
                                     << "students-moved"
                                     << "تحويل 3 طالب";
        // Counts the students whose section really changes: one of the three is in A already.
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

    // Runs the operation, proves through its check that the change is in the file, then examines
    // the single record left with it. The suffix of the kind decides which of the old and new
    // values must be there.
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
        // Kinds without one of the three suffixes below, such as student-moved or import, must
        // still hold at least one side.
        QVERIFY(before || after);
        if (kind.endsWith("-deleted"))
            QVERIFY(before && !after);
        if (kind.endsWith("-added"))
            QVERIFY(!before && after);
        if (kind.endsWith("-changed"))
            QVERIFY(before && after);
        QVERIFY(audit::checkLog().intact());
    }

    // The row name doubles as the operation's key, so each name is written once.
    void aFailedOrRefusedChangeWritesNothing_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *name : {"refused student delete", "missing payment", "missing expense", "payment of nothing",
                                 "missing attendance", "same subscription twice"})
            QTest::newRow(name) << name;
    }

    // For these operations the check asks that the old state still stands; the second comparison
    // makes sure the log does not tell of a change that never happened.
    void aFailedOrRefusedChangeWritesNothing()
    {
        QFETCH(QString, operation);
        attempt(operation);
        QCOMPARE(test::scalar(operations().value(operation).check), 1);
        QCOMPARE(records(), 0);
    }

    // The second column describes the state before the operation, the opposite of the operation's
    // own check: it wants one payment where the check wants two.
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
        // The trigger makes the insert of the record fail after the store has been asked for the
        // change. ABORT takes back only the failing statement, so the row is unchanged only if the
        // store gives up its own change too. A TEMP trigger belongs to the connection that made it
        // and leaves nothing in the database file.
        test::exec("CREATE TEMP TRIGGER refuse_records BEFORE INSERT ON audit_log "
                   "BEGIN SELECT RAISE(ABORT, 'no room for the record'); END");
        attempt(operation);
        QCOMPARE(test::scalar(unchanged), 1);
        QCOMPARE(records(), 0);
    }

    // Attendance taken by card is not logged, while deleting attendance is. The student needs a
    // code before a card can match, and it is set by plain SQL.
    void aCardReadWritesNoRecord()
    {
        test::exec("UPDATE student SET code = 'C-1' WHERE stud_id = 2");
        // The id field of the answer carries the word done here, not a number.
        QCOMPARE(store().insertAttendance(1, "card", "C-1", kYear).value("id").toString(), QStringLiteral("done"));
        QCOMPARE(records(), 0);
    }

    // The call returns 1, so the edit was accepted, yet no record follows: with cost and teacher
    // as they were, a new title is not logged.
    void titleOnlyCycleEditIsNotRecorded()
    {
        QCOMPARE(store().updateCycle(1, "دورة الصيف المكثفة", "30 يوم", 150000, "د.ع", 30, 1, 1, "2024-06-01",
                                     "2024-07-01", "الأحد", "8:00 AM", "10:00 AM"),
                 1);
        QCOMPARE(records(), 0);
    }

    // Looks inside two consecutive records: the stored values and their summary in the first, then
    // the link by which the second hangs on it.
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
        // The category was not part of the update but the summary shows it, so a record holds more
        // of the row than the changed field. The two invisible characters isolate the direction of
        // the name and keep it from reordering the text around it; the amount reads old, arrow,
        // new.
        QCOMPARE(audit::valuesSummary(record), QStringLiteral("الفئة: \u2068إيجار\u2069  ·  المبلغ: 300,000 ← 7,500"));
        // The first record chains to nothing, the next to it, both keyed with this computer's secret.
        QCOMPARE(record.value("hash").toString(), audit::keyedHash(audit::secret(), QString(), record));
        store().deleteExpense(1);
        // Here record still holds the first record, read before the deletion, so its hash is the
        // link the second one must be keyed with.
        QCOMPARE(newest().value("hash").toString(),
                 audit::keyedHash(audit::secret(), record.value("hash").toString(), newest()));
    }

    // Each tampering named as `check` and the log screen name it. `rehash`: the hashes from that
    // record on recomputed afterwards with the plain formula, as anyone reading the code could.
    void chainShowsTheFirstRecordChangedOrRemovedByHand_data()
    {
        // Records 1 to 4 exist when the tampering happens. The at column is the record the report
        // must name, and removedTo the last of a removed run, left at 0 and not compared for other
        // problems.
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<qint64>("rehash");
        QTest::addColumn<bool>("appendAfter");
        QTest::addColumn<int>("problem");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<qint64>("removedTo");
        const int changed = int(audit::ChainReport::Problem::Changed);
        const int removed = int(audit::ChainReport::Problem::Removed);
        const int incomplete = int(audit::ChainReport::Problem::Incomplete);
        const qint64 none = 0;
        QTest::newRow("description") << "UPDATE audit_log SET description = 'لا شيء' WHERE id = 2" << none << false
                                     << changed << qint64(2) << qint64(0);
        // Record 3 holds the third amount, 5002, so the replacement hits its JSON while its hash
        // stays as it was.
        QTest::newRow("amount") << "UPDATE audit_log SET new_values = replace(new_values, '5002', '52') WHERE id = 3"
                                << none << false << changed << qint64(3) << qint64(0);
        // Recomputing the hashes of 3 and 4 makes the chain agree with itself, but the plain
        // formula takes no secret, so the result differs from the keyed hash and record 3 is still
        // named.
        QTest::newRow("amount, hashes recomputed")
            << "UPDATE audit_log SET new_values = replace(new_values, '5002', '52') WHERE id = 3" << qint64(3) << false
            << changed << qint64(3) << qint64(0);
        // Goes in with an empty hash and then gets a plain one chained to record 4, because the
        // recomputing starts at its own number 5.
        QTest::newRow("forged record") << "INSERT INTO audit_log (id, time, kind, table_name, row_id, description, "
                                          "hash) VALUES (5, '2024-01-01 10:00:00', 'expense-deleted', 'expenses', 1, "
                                          "'حذف مصروف', '')"
                                       << qint64(5) << false << changed << qint64(5) << qint64(0);
        // The altered record is the newest at first; one more is logged on top of it, and the
        // report must still point at 4.
        QTest::newRow("time") << "UPDATE audit_log SET time = '2020-01-01 00:00:00' WHERE id = 4" << none << true
                              << changed << qint64(4) << qint64(0);
        // The numbers left are 1, 3 and 4, so the removed run goes from 2 to 2.
        QTest::newRow("middle deleted") << "DELETE FROM audit_log WHERE id = 2" << none << false << removed
                                        << qint64(2) << qint64(2);
        QTest::newRow("first deleted") << "DELETE FROM audit_log WHERE id = 1" << none << false << removed
                                       << qint64(1) << qint64(1);
        // No later record shows a gap here, but sqlite_sequence keeps the highest number an
        // AUTOINCREMENT table has given out, still 4, so the end of the run 3 to 4 is known.
        QTest::newRow("newest deleted") << "DELETE FROM audit_log WHERE id >= 3" << none << false << removed
                                        << qint64(3) << qint64(4);
        // With the counter still at 4 the next record takes number 5, which leaves a gap at 4.
        QTest::newRow("newest deleted, then more recorded")
            << "DELETE FROM audit_log WHERE id = 4" << none << true << removed << qint64(4) << qint64(4);
        QTest::newRow("all deleted") << "DELETE FROM audit_log" << none << false << removed << qint64(1) << qint64(4);
        // With the counter set back the file looks like a whole log of three records. The anchor
        // outside it knows of a fourth, so the answer is Incomplete and not Removed.
        QTest::newRow("newest deleted, counter lowered")
            << "DELETE FROM audit_log WHERE id = 4; UPDATE sqlite_sequence SET seq = 3 WHERE name = 'audit_log'"
            << none << false << incomplete << qint64(4) << qint64(0);
        // The next record takes number 4 again, so the numbering shows no loss; the new record
        // must not pass for the one that was there.
        QTest::newRow("newest deleted, counter lowered, then more recorded")
            << "DELETE FROM audit_log WHERE id = 4; UPDATE sqlite_sequence SET seq = 3 WHERE name = 'audit_log'"
            << none << true << incomplete << qint64(4) << qint64(0);
        // Everything is gone, yet the report says 4 and not 1: for an incomplete log it names the
        // last number known, not the first one lost.
        QTest::newRow("all deleted with the counter")
            << "DELETE FROM audit_log; DELETE FROM sqlite_sequence WHERE name = 'audit_log'" << none << false
            << incomplete << qint64(4) << qint64(0);
        QTest::newRow("all deleted with the counter, then more recorded")
            << "DELETE FROM audit_log; DELETE FROM sqlite_sequence WHERE name = 'audit_log'" << none << true
            << incomplete << qint64(4) << qint64(0);
        // Dropping the table also takes its row out of sqlite_sequence, so neither the records nor
        // the counter is left to read.
        QTest::newRow("log dropped") << "DROP TABLE audit_log" << none << false << incomplete << qint64(4)
                                     << qint64(0);
    }

    // Logs four changes, confirms that the log is sound, tampers with the file, lets the store log
    // one more change where the row asks for it, and checks again. The sound check comes first so
    // that a later problem can only stem from the tampering.
    void chainShowsTheFirstRecordChangedOrRemovedByHand()
    {
        QFETCH(QString, tamper);
        QFETCH(qint64, rehash);
        QFETCH(bool, appendAfter);
        QFETCH(int, problem);
        QFETCH(qint64, at);
        QFETCH(qint64, removedTo);
        // The amounts 5000 to 5003 become records 1 to 4, so a row can address a record by its
        // number or by its amount.
        for (int amount = 5000; amount < 5004; ++amount)
            store().insertExpense({{"category", "قرطاسية"}, {"amount", amount}});
        const audit::ChainReport sound = audit::checkLog();
        QVERIFY(sound.intact());
        QCOMPARE(sound.records, 4);
        QCOMPARE(sound.anchor, audit::AnchorState::Anchored);

        // By hand, through a connection of its own, as sqlite3 would.
        {
            // The block ends this connection before the store writes or checks again. Statements
            // declared after the connection are destroyed before it, as SQLite needs.
            SQLite::Database other(Paths::databaseFile().toStdString(), SQLite::OPEN_READWRITE);
            other.exec(tamper.toStdString());
            QString previous;
            // A statement is prepared as soon as it is constructed, which would throw once
            // audit_log has been dropped. Rows without recomputing therefore prepare a harmless
            // query that names no table and is never stepped.
            SQLite::Statement ids(other, rehash > 0 ? "SELECT id, hash FROM audit_log ORDER BY id" : "SELECT 1, ''");
            while (rehash > 0 && ids.executeStep()) {
                const qint64 id = ids.getColumn(0).getInt64();
                QString hash = QString::fromUtf8(ids.getColumn(1).getText());
                // Earlier records keep their hash and only pass it on. With rehash at 3, record 3
                // is chained to the stored hash of 2, and record 4 to the new hash of 3.
                if (id >= rehash) {
                    hash = audit::recordHash(previous, audit::recordById(other, id));
                    SQLite::Statement update(other, "UPDATE audit_log SET hash = ? WHERE id = ?");
                    update.bind(1, hash.toStdString());
                    update.bind(2, static_cast<int64_t>(id));
                    update.exec();
                }
                previous = hash;
            }
        }
        // Deletes the fixture's expense, which the four inserts left alone, so there is one more
        // change to log on top of the tampering.
        if (appendAfter)
            store().deleteExpense(1);
        const audit::ChainReport report = audit::checkLog();
        QCOMPARE(int(report.problem), problem);
        QCOMPARE(report.at, at);
        if (problem == int(audit::ChainReport::Problem::Removed))
            QCOMPARE(report.removedTo, removedTo);
        QVERIFY(report.english().contains(QString::number(at)));
        QVERIFY(report.arabic().contains(QString::number(at)));
        // Records missing at the end, however they went, are said so in the program's words.
        if (report.problem == audit::ChainReport::Problem::Incomplete || report.atEnd)
            QVERIFY(report.arabic().contains(QStringLiteral("سجل العمليات غير مكتمل")));
        // A check tells it again: the anchor never follows a tampered log.
        QCOMPARE(int(audit::checkLog().problem), problem);
    }

    // A kill between the commit and the anchor leaves the file one record ahead: the records this
    // computer keyed are taken in, and the anchor catches up.
    void fileAheadOfItsAnchorIsSound()
    {
        store().insertExpense({{"category", "قرطاسية"}, {"amount", 5000}});
        QSettings preferences(m_docs->filePath("preferences.ini"), QSettings::IniFormat);
        QString anchorKey;
        // The secret lives in the same group as the anchor and has to be passed over; the anchor's
        // own key is searched for, not spelled out.
        for (const QString &key : preferences.allKeys()) {
            if (key.startsWith("logAnchor/") && key != "logAnchor/secret")
                anchorKey = key;
        }
        QVERIFY(!anchorKey.isEmpty());
        // The anchor as it stood after record 1, to be put back once record 2 has moved it on.
        const QString anchorBefore = preferences.value(anchorKey).toString();
        store().deleteExpense(1);
        preferences.setValue(anchorKey, anchorBefore);
        // Writes the old anchor out before the check runs; the sync() after the check picks up
        // what that stored.
        preferences.sync();

        QVERIFY(audit::checkLog().intact());
        preferences.sync();
        QVERIFY(preferences.value(anchorKey).toString() != anchorBefore);
        // Caught up: the newest record is now the anchor, and removing it shows.
        {
            SQLite::Database other(Paths::databaseFile().toStdString(), SQLite::OPEN_READWRITE);
            // Record 1 and a counter of 1 agree with each other, so the file alone looks whole.
            // The check can fail only because the anchor had moved on to record 2.
            other.exec("DELETE FROM audit_log WHERE id = 2; UPDATE sqlite_sequence SET seq = 1 WHERE name = 'audit_log'");
        }
        QCOMPARE(audit::checkLog().problem, audit::ChainReport::Problem::Incomplete);
    }

    // The same file at another place (another computer, a copy put back by hand) has no anchor
    // there: it says so once, starts one, and from then on is held to it.
    void movedFileStartsANewAnchor()
    {
        store().insertExpense({{"category", "قرطاسية"}, {"amount", 5000}});
        store().deleteExpense(1);
        const QString moved = m_docs->filePath("moved.db");
        // Closing comes before the rename, since an open database file cannot be renamed on every
        // platform, and the new path is set before the next check so that it opens the moved file.
        store().close();
        QVERIFY(QFile::rename(Paths::databaseFile(), moved));
        Paths::setDatabaseFile(moved);

        const audit::ChainReport first = audit::checkLog();
        QVERIFY(first.intact());
        QCOMPARE(first.anchor, audit::AnchorState::Started);
        QVERIFY(first.anchorArabic().contains(QStringLiteral("لا يمكن التحقق من سجل العمليات")));
        QVERIFY(first.anchorEnglish().contains("cannot be checked against this computer's anchor"));

        const audit::ChainReport again = audit::checkLog();
        QVERIFY(again.intact());
        QCOMPARE(again.anchor, audit::AnchorState::Anchored);
        // Two records came with the file, so the new anchor vouches for those from number 3 on;
        // the text shown to the user says the same.
        QCOMPARE(again.from, qint64(3));
        QVERIFY(again.anchorArabic().contains(QStringLiteral("قبل رقم 3")));

        store().deletePayById(1);
        {
            // The payment's deletion became record 3. Removing it and setting the counter back to
            // 2 leaves a file that agrees with itself, so the new anchor is what catches it.
            SQLite::Database other(moved.toStdString(), SQLite::OPEN_READWRITE);
            other.exec("DELETE FROM audit_log WHERE id = 3; UPDATE sqlite_sequence SET seq = 2 WHERE name = 'audit_log'");
        }
        const audit::ChainReport cut = audit::checkLog();
        QCOMPARE(cut.problem, audit::ChainReport::Problem::Incomplete);
        QCOMPARE(cut.known, qint64(3));
    }

    // Makes five records: payments 2 and 3 added, payment 3 deleted, expense 1 changed, expense 2
    // added. The money rows must first match what these say, and then each kind of disagreement is
    // made by hand.
    void moneyRowsAreWhatTheLogLastRecorded()
    {
        // The dereferenced result is the pay_id of the new row: 2 here and 3 on the next line,
        // after the fixture's payment 1.
        const qint64 changed = *store().insertPay(1, 1, 30000, "د.ع", "نقداً", kYear);
        const qint64 gone = *store().insertPay(1, 1, 10000, "د.ع", "نقداً", kYear);
        store().deletePayById(gone);
        store().updateExpense(1, {{"amount", 7500}}); // older than the log, recorded since
        store().insertExpense({{"category", "ماء"}, {"amount", 2000}});
        SQLite::Database &db = store().database();
        const audit::MoneyReport sound = audit::compareMoney(db);
        QVERIFY(sound.sound());
        // The rows in the file that the log knows are payment 2 and expenses 1 and 2.
        QCOMPARE(sound.compared, 3);
        QCOMPARE(sound.older, 1); // the fixture's payment

        test::exec(QStringLiteral("UPDATE pay SET money = 1 WHERE pay_id = %1").arg(changed));
        // Puts the deleted payment back under its old id, so the file holds a row whose last
        // record is a deletion.
        test::exec(QStringLiteral("INSERT INTO pay (pay_id, student, cycles, money, currency, payment_method, year) "
                                  "VALUES (%1, 1, 1, 10000, 'د.ع', 'نقداً', '2024-2025')")
                       .arg(gone));
        // No id is given, so it becomes payment 4. Unlike the fixture's payment it does not count
        // as older than the log and is reported.
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year) "
                   "VALUES (1, 1, 99, 'د.ع', 'نقداً', '2024-2025')");
        // This is the amount the fixture began with, but the log last recorded 7500, so the old
        // value is a difference too.
        test::exec("UPDATE expenses SET amount = 300000 WHERE expense_id = 1");
        test::exec("DELETE FROM expenses WHERE expense_id = 2");
        QStringList found;
        for (const audit::MoneyDifference &difference : audit::compareMoney(db).differences)
            found << difference.english();
        // Payments come before expenses and each table goes by row id, so the order of the list is
        // part of what is compared.
        QCOMPARE(found, QStringList({"pay row 2 differs from record 1: money 1, recorded 30000",
                                     "pay row 3 was deleted by record 3 but is still in the file",
                                     "pay row 4 has no record in the log",
                                     "expenses row 1 differs from record 4: amount 300000, recorded 7500",
                                     "expenses row 2 is in record 5 but not in the file"}));
    }

    // The deletion logged first must not appear afterwards: the new file's log has one record,
    // numbered 1, which tells of the wipe and names the file in outcome.path.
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

    // Restoring replaces the log along with the data, so the record of the restore must be written
    // after the copy is in place, or it would be lost with the old file.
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

    // One record is made on 5 March and two on 6 March at 23:30, and the filters are then tried
    // alone and together.
    void readFiltersByKindDayAndText()
    {
        test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        store().insertExpense({{"category", "كهرباء"}, {"amount", 5000}});
        clock.set(QDateTime(QDate(2024, 3, 6), QTime(23, 30)));
        store().insertExpense({{"category", "ماء"}, {"amount", 2000}});
        store().deletePayById(1);

        // Reduces a filtered read to its ids in the order given, so both the selection and the
        // newest-first order are compared.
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
        // The kind set above still applies, so criteria narrow each other: the payment deletion of
        // the same day, record 3, stays out.
        filter.day = QDate(2024, 3, 6); // a local day, late in the evening included
        QCOMPARE(ids(filter), QList<qint64>({2}));
        // Starts from an empty filter, or the kind and day set before would go on narrowing the
        // search.
        filter = {};
        filter.search = "كهرباء";
        QCOMPARE(ids(filter), QList<qint64>({1}));
        filter.search = "50,000"; // in the description
        QCOMPARE(ids(filter), QList<qint64>({3}));
        filter = {};
        // The day itself is included, so both records of 6 March are found.
        filter.since = QDate(2024, 3, 6);
        QCOMPARE(ids(filter), QList<qint64>({3, 2}));
        filter.search = "100%"; // a wildcard of LIKE is a letter here
        QCOMPARE(ids(filter), QList<qint64>());
    }
};

// Runs the tests with a QCoreApplication and no GUI. The .moc file is included after it because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestAudit)
#include "tst_audit.moc"

/*
 * Runs the audit log screen and its printed table against a database that init() fills afresh
 * before each test. The setup writes one payment and one expense, then changes the expense and
 * deletes the payment a day later, so four records over two days are there to be filtered, checked
 * and printed. Each test builds its own screen after that and reads the result from the row model
 * behind the list, reaching the filters and the warning by object name.
 */
#include "TestSupport.h"
#include "TypeText.h"
#include "app/Paths.h"
#include "audit/AuditLog.h"
#include "audit/AuditTrail.h"
#include "common/CardList.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "print/AuditLogDocument.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <SQLiteCpp/Database.h>

using namespace calvetra;

class TestAuditLog : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestDocuments> m_docs;

    // Reads the kinds in the model's row order, so one comparison checks both what a filter let
    // through and how the rows are sorted.
    static QStringList kindsShown(const AuditLog &screen)
    {
        QStringList kinds;
        for (const Row &row : screen.list()->rowModel()->rows())
            kinds << row.value("kind").toString();
        return kinds;
    }

private slots:

    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        DatabaseManager &store = DatabaseManager::instance();
        test::exec("INSERT INTO teachers (fullname) VALUES ('يوسف')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        test::exec("INSERT INTO student (fullname, class, classType, study, gender) VALUES "
                   "('زينب', 2, 'A', 'صباحي', 'أنثى')");
        test::exec("INSERT INTO cycles (title, cost, currency, percentage, teacher, subject) "
                   "VALUES ('دورة الصيف', 150000, 'د.ع', 30, 1, 1)");
        // The clock decides the day each record falls on: 5 March gets payment-added and
        // expense-added, 6 March gets expense-changed and payment-deleted. The order of these
        // calls gives the records ids 1 to 4, which the tests rely on.
        test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        const qint64 payId = *store.insertPay(1, 1, 25000, "د.ع", "نقداً", "2024-2025");
        const qint64 expenseId = store.insertExpense({{"category", "كهرباء"}, {"amount", 5000}});
        clock.set(QDateTime(QDate(2024, 3, 6), QTime(9, 0)));
        store.updateExpense(expenseId, {{"amount", 7500}});
        store.deletePayById(payId);
    }

    // Frees the old documents before the next init(). Without this, make_unique would build the
    // new ones first and the old destructor would run after them.
    void cleanup() { m_docs.reset(); }

    void filtersNarrowTheList()
    {
        AuditLog screen;
        // Stays attached to the model and checks its change signals while the filters below are
        // worked.
        QAbstractItemModelTester tester(screen.list()->rowModel());
        QCOMPARE(kindsShown(screen),
                 QStringList({"payment-deleted", "expense-changed", "expense-added", "payment-added"}));
        // The screen is not shown in this test, so isVisible() would be false in any case;
        // isVisibleTo() tells whether the label itself is hidden.
        QVERIFY(!screen.findChild<QLabel *>("chainWarning")->isVisibleTo(&screen));

        auto *kind = screen.findChild<QComboBox *>("kindFilter");
        // Chosen by the item's data, so the wording of the entry does not matter.
        kind->setCurrentIndex(kind->findData(QStringLiteral("expense-changed")));
        QCOMPARE(kindsShown(screen), QStringList({"expense-changed"}));
        // The values before and after are on the card.
        const Row changed = screen.list()->rowModel()->rowAt(0);
        QVERIFY(changed.value("old_values").toString().contains("5000"));
        QVERIFY(changed.value("new_values").toString().contains("7500"));

        // Entry 0 lifts the kind filter, so the day filter is tested alone: two of the four
        // records are from 5 March.
        kind->setCurrentIndex(0);
        screen.findChild<QDateEdit *>("dayEdit")->setDate(QDate(2024, 3, 5));
        screen.findChild<QCheckBox *>("dayFilter")->setChecked(true);
        QCOMPARE(kindsShown(screen), QStringList({"expense-added", "payment-added"}));

        screen.findChild<QCheckBox *>("dayFilter")->setChecked(false);
        // With the day filter off, the search covers both days. The two payment records match the
        // student's name, the expense records do not. The list may follow the typing with a delay,
        // hence the retrying compare.
        test::typeText(screen.findChild<QLineEdit *>("searchField"), QStringLiteral("زينب"));
        QTRY_COMPARE(kindsShown(screen), QStringList({"payment-deleted", "payment-added"}));
    }

    void warnsWhenARecordWasChangedByHand()
    {
        {
            // A second connection changes the record behind the store's back. The block closes it
            // before the screen reads the log.
            SQLite::Database other(Paths::databaseFile().toStdString(), SQLite::OPEN_READWRITE);
            other.exec("UPDATE audit_log SET description = 'دفعة أخرى' WHERE id = 1");
        }
        AuditLog screen;
        auto *warning = screen.findChild<QLabel *>("chainWarning");
        QVERIFY(warning->isVisibleTo(&screen));
        QCOMPARE(warning->textFormat(), Qt::PlainText);
        QVERIFY(warning->text().contains("رقم 1"));
        // The records are all still listed, the changed one as it now reads.
        QCOMPARE(screen.list()->rowModel()->rowCount(), 4);
    }

    // One local time, in one format, in the record's header, its values and the printed table; the day
    // filter keeps Western digits under an Arabic locale.
    void oneLocalTimeInWesternDigits()
    {
        const QByteArray zone = qgetenv("TZ");
        const QLocale locale;
        // Baghdad is three hours ahead of UTC, so the stored 07:00 must read 10:00.
        test::useZone("Asia/Baghdad");
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Iraq));
        const Row record{{"id", 9},
                         {"time", "2024-03-05 07:00:00"},
                         {"kind", "payment-added"},
                         {"description", "دفعة"},
                         {"new_values", R"({"money":25000,"date":"2024-03-05 07:00:00"})"}};
        QCOMPARE(audit::localStamp(record.value("time").toString()), QStringLiteral("2024-03-05 10:00:00"));
        QVERIFY(audit::valuesSummary(record).contains("2024-03-05 10:00:00"));
        QVERIFY(auditLogTable({record}).rows.first().at(1).contains("2024-03-05 10:00:00"));
        {
            // Widgets take the default locale when they are created, so the screen has to be built
            // after the locale was set.
            AuditLog screen;
            auto *day = screen.findChild<QDateEdit *>("dayEdit");
            day->setDate(QDate(2024, 3, 6));
            QCOMPARE(day->text(), QStringLiteral("2024-03-06"));
        }
        QLocale::setDefault(locale);
        // An unset TZ and an empty one both read as empty, and both become UTC here.
        test::useZone(zone.isEmpty() ? "UTC" : zone.constData());
    }

    void printedTableHoldsTheRecordsShown()
    {
        AuditLog screen;
        const TableData table = auditLogTable(screen.list()->rowModel()->rows());
        QCOMPARE(table.rows.size(), 4);
        // The table keeps the order of the rows it is given, newest first, so its first row is
        // record 4, the deleted payment.
        QCOMPARE(table.rows.first().at(0), QStringLiteral("4"));
        QCOMPARE(table.rows.first().at(2), QStringLiteral("حذف دفعة"));
        QVERIFY(table.rows.first().at(3).contains("زينب"));
        const PrintOutcome outcome = printAuditLog(screen.list()->rowModel()->rows(), QStringLiteral("العملية : الكل"));
        QVERIFY(outcome.ok());
        QVERIFY(QFileInfo(outcome.filePath).size() > 0);
    }
};

QTEST_MAIN(TestAuditLog)
#include "tst_audit_log.moc"

/*
 * Checks how expenses are stored, changed, listed and deleted through DatabaseManager, on a
 * database made anew for each run. Valid maps go through the whole cycle with the list read back
 * after each step; maps with wrong keys or amounts must be refused before they change a row. Bad
 * input shows up as std::invalid_argument, a failure in SQLite as SQLite::Exception, and an id
 * that matches nothing as a count of zero.
 */
#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"

#include <QtTest>
#include <SQLiteCpp/Exception.h>
#include <limits>
#include <stdexcept>

using namespace calvetra;

namespace {

// Amount and description are QVariant so that a test can pass an int, a double or a null value
// unchanged.
QVariantMap expense(const QString &category, const QVariant &amount, const QVariant &description)
{
    return {{"category", category}, {"amount", amount}, {"description", description}};
}

// Keeps the order of the rows, so comparing the result with a list of ids checks the sorting as
// well as the content.
QList<qint64> expenseIds(const Rows &rows)
{
    QList<qint64> ids;
    for (const Row &row : rows)
        ids << row.value("expense_id").toLongLong();
    return ids;
}

} // namespace

class TestExpenses : public QObject
{
    Q_OBJECT

private slots:

    // Qt Test calls this before each test function and also before each data row of
    // refusedValues(), so a row of values never meets what an earlier one left behind.
    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        DatabaseManager::instance().database();
    }

    void cleanup() { m_docs.reset(); }

    void addEditDeleteKeepsTheOrder()
    {
        DatabaseManager &db = DatabaseManager::instance();
        const qint64 rent = db.insertExpense(expense("إيجار", 500000.0, "شهر آذار"));
        const qint64 ink = db.insertExpense(expense("حبر", 15000, QVariant()));
        // Zero is a valid amount, and an empty description is accepted like a missing one.
        const qint64 paper = db.insertExpense(expense("ورق", 0.0, ""));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM expenses"), 3);
        // The three inserts run so close together that their own stamps could not prove an order
        // by date. Setting the dates by hand puts rent a month before the other two.
        test::exec(QStringLiteral("UPDATE expenses SET date = '2024-01-10 10:00:00' WHERE expense_id = %1").arg(rent));
        // ink and paper in the same second: the later one comes first.
        test::exec(QStringLiteral("UPDATE expenses SET date = '2024-02-10 10:00:00' WHERE expense_id IN (%1, %2)")
                       .arg(ink)
                       .arg(paper));

        Rows rows = db.getAllExpenses();
        QCOMPARE(expenseIds(rows), QList<qint64>({paper, ink, rent}));
        // The exact set of keys: a column added to or dropped from the result fails here.
        QCOMPARE(QSet<QString>(rows[0].keyBegin(), rows[0].keyEnd()),
                 QSet<QString>({"expense_id", "category", "amount", "description", "date"}));
        // The amount went in as an int and must come back as a double.
        QCOMPARE(rows[1].value("amount").typeId(), QMetaType::Double);
        QCOMPARE(rows[1].value("amount").toDouble(), 15000.0);
        QVERIFY(rows[1].value("description").isNull());
        QCOMPARE(rows[2].value("description").toString(), QStringLiteral("شهر آذار"));

        // Editing changes the values but neither the date nor the place in the list.
        QCOMPARE(db.updateExpense(rent, expense("إيجار المبنى", 450000.5, "")), 1);
        rows = db.getAllExpenses();
        QCOMPARE(expenseIds(rows), QList<qint64>({paper, ink, rent}));
        QCOMPARE(rows[2].value("category").toString(), QStringLiteral("إيجار المبنى"));
        QCOMPARE(rows[2].value("amount").toDouble(), 450000.5);
        QCOMPARE(rows[2].value("description").toString(), QString(""));
        QCOMPARE(rows[2].value("date").toString(), QStringLiteral("2024-01-10 10:00:00"));

        // A map with fewer keys changes only those columns.
        QCOMPARE(db.updateExpense(ink, {{"amount", 17500}}), 1);
        // The map held just an amount, so the category written at the insert is still there. Index
        // 1 is ink in the order checked above.
        QCOMPARE(db.getAllExpenses()[1].value("category").toString(), QStringLiteral("حبر"));

        // The return value is the number of rows changed: 1 here, and 0 when the same id is
        // deleted a second time.
        QCOMPARE(db.deleteExpense(ink), 1);
        QCOMPARE(expenseIds(db.getAllExpenses()), QList<qint64>({paper, rent}));

        // Ids that match nothing change nothing.
        QCOMPARE(db.deleteExpense(ink), 0);
        // An update of a deleted id does not bring the row back, so the count below stays at 2.
        QCOMPARE(db.updateExpense(ink, expense("x", 1.0, "")), 0);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM expenses"), 2);
    }

    void refusedValues_data()
    {
        QTest::addColumn<QVariantMap>("values");
        // The table does have a date column, but a caller may not write it; the same holds for
        // expense_id in the next row.
        QTest::newRow("unknown column") << QVariantMap{{"category", "a"}, {"amount", 1.0}, {"date", "2020-01-01"}};
        QTest::newRow("the key") << QVariantMap{{"expense_id", 1}, {"category", "a"}, {"amount", 1.0}};
        // A column name cannot be bound as a parameter the way a value can, so a key has to be one
        // of the accepted names before it may enter a statement.
        QTest::newRow("SQL in a key") << QVariantMap{
            {"category", "a"}, {"amount", 1.0}, {"description) VALUES ('x', 1, 'y'); --", "z"}};
        // SQLite ignores case in column names; the check on the keys does not.
        QTest::newRow("other case") << QVariantMap{{"Category", "a"}, {"amount", 1.0}};
        QTest::newRow("no values") << QVariantMap{};
        QTest::newRow("amount as text") << QVariantMap{{"category", "a"}, {"amount", "abc"}};
        // Text is refused even when it reads as a number: the type of the value decides, not
        // whether it could be converted.
        QTest::newRow("amount as digits text") << QVariantMap{{"category", "a"}, {"amount", "1500"}};
        QTest::newRow("amount missing value") << QVariantMap{{"category", "a"}, {"amount", QVariant()}};
        QTest::newRow("amount infinite") << QVariantMap{{"category", "a"},
                                                        {"amount", std::numeric_limits<double>::infinity()}};
    }

    void refusedValues()
    {
        QFETCH(QVariantMap, values);
        DatabaseManager &db = DatabaseManager::instance();
        // A valid row is needed first, so that the update names an existing id and the refusal can
        // only come from the values.
        const qint64 id = db.insertExpense(expense("كهرباء", 30000.0, "مولدة"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, db.insertExpense(values));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, db.updateExpense(id, values));
        // The count shows that the refused insert left no row, and the fields below that the
        // refused update touched nothing.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM expenses"), 1);
        const Row row = db.getAllExpenses().first();
        QCOMPARE(row.value("category").toString(), QStringLiteral("كهرباء"));
        QCOMPARE(row.value("amount").toDouble(), 30000.0);
        QCOMPARE(row.value("description").toString(), QStringLiteral("مولدة"));
    }

    void databaseErrorsReachTheCaller()
    {
        DatabaseManager &db = DatabaseManager::instance();
        // category is required
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, db.insertExpense({{"amount", 1.0}}));
        test::exec("DROP TABLE expenses");
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, db.getAllExpenses());
        // A missing table throws, unlike an unknown id, which gives 0.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, db.deleteExpense(1));
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
};

QTEST_GUILESS_MAIN(TestExpenses)
#include "tst_expenses.moc"

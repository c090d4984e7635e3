/*
 * Drives the expenses screen through its add, edit and delete dialogs and compares the popup text,
 * the list model and the expenses table afterwards. init() builds new test documents, a window and
 * the screen before a test, and cleanup() takes them down again. The dialogs are answered through
 * one shared hook, so a script object has to exist before the call that opens the dialog. Its
 * destructor clears the hook, which is why scripts sit in blocks of their own.
 */
#include "TestSupport.h"
#include "common/CardList.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "db/DatabaseManager.h"
#include "expenses/ExpenseCard.h"
#include "expenses/ExpensesManage.h"
#include "shell/Theme.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace calvetra;

namespace {

// With no popup on screen this gives a null string, so a comparison with an expected message fails
// instead of crashing.
QString popupText()
{
    return MessagePopup::current() ? MessagePopup::current()->text() : QString();
}

struct Entry
{
    QString category;
    QString amount;
    QString description;
};

// Answers the next expense dialog: fills it and presses "حفظ" (or closes it without saving when
// entry is empty), and remembers what it showed.
struct DialogScript
{
    // The hook keeps a pointer to this object, so a script must stay where it was built and
    // outlive the dialog it answers.
    DialogScript(std::optional<Entry> entry)
    {
        setDialogHook([this, entry](QDialog *dialog) {
            title = dialog->findChild<QLabel *>("dialogTitle")->text();
            auto *category = dialog->findChild<QLineEdit *>("categoryField");
            auto *amount = dialog->findChild<QLineEdit *>("amountField");
            auto *description = dialog->findChild<QPlainTextEdit *>("descriptionField");
            // The fields are read before they are overwritten, so `shown` holds what the screen
            // filled in, not what the script enters.
            shown = Entry{category->text(), amount->text(), description->toPlainText()};
            if (!entry) {
                dialog->reject();
                return;
            }
            category->setText(entry->category);
            amount->setText(entry->amount);
            description->setPlainText(entry->description);
            dialog->findChild<QPushButton *>("saveButton")->click();
        });
    }

    // Clearing the hook matters here because the lambda would otherwise point to a destroyed
    // script.
    ~DialogScript() { setDialogHook({}); }

    QString title;
    Entry shown;
};

// Answers the delete question.
struct DeleteScript
{
    // True presses the confirm button and false the cancel button, so both outcomes run through
    // the dialog's own buttons.
    explicit DeleteScript(bool confirm)
    {
        setDialogHook([confirm](QDialog *dialog) {
            dialog->findChild<QPushButton *>(confirm ? "confirmButton" : "cancelButton")->click();
        });
    }

    ~DeleteScript() { setDialogHook({}); }
};

// Asks the table itself, so a list that was not reloaded cannot hide a wrong number of stored
// rows.
qint64 count()
{
    return test::scalar("SELECT COUNT(*) FROM expenses");
}

} // namespace

class TestExpenses : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase()
    {
        Theme::apply(*qApp);
        Navigator::setAnimationsEnabled(false);
    }

    void init()
    {
        m_docs = std::make_unique<test::TestDocuments>();
        DatabaseManager::instance().database();
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 700);
        auto *navigator = new Navigator(m_window.get());
        navigator->resize(m_window->size());
        // The navigator gets an empty base page first, and the expenses screen is then pushed over
        // it.
        navigator->replaceAll(new QWidget);
        m_window->show();
        m_screen = new ExpensesManage;
        SlideRightRoute(m_screen);
        // Watches the list's model while the test runs and reports a test failure when its signals
        // and row counts contradict each other.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_screen->list()->model());
    }

    void cleanup()
    {
        // The tester goes before the window because the model it watches belongs to the screen
        // inside that window. The documents go last, after the widgets working on them.
        m_tester.reset();
        m_window.reset();
        m_docs.reset();
    }

    void addEditDelete()
    {
        {
            DialogScript script(Entry{"كهرباء", "150000", "فاتورة شهر آذار"});
            m_screen->findChild<QToolButton *>("addButton")->click();
            QCOMPARE(script.title, QStringLiteral("إضافة مصروف"));
        }
        QCOMPARE(popupText(), QStringLiteral("تم ألاضافة بنجاح"));
        QCOMPARE(m_screen->list()->model()->rowCount(), 1);
        const Row row = m_screen->list()->rowModel()->rowAt(0);
        QCOMPARE(row.value("category").toString(), QStringLiteral("كهرباء"));
        QCOMPARE(row.value("amount").toDouble(), 150000.0);
        const qint64 id = row.value("expense_id").toLongLong();

        {
            // The new amount is typed in Arabic-Indic digits and must be stored as 200000. The
            // description is three spaces, which must count as no description.
            DialogScript script(Entry{"كهرباء", "٢٠٠٠٠٠", "   "});
            m_screen->_showExpenseDialog(id, "كهرباء", "150000", "فاتورة شهر آذار");
            QCOMPARE(script.title, QStringLiteral("تعديل مصروف"));
            QCOMPARE(script.shown.amount, QStringLiteral("150000"));
        }
        QCOMPARE(popupText(), QStringLiteral("تم التعديل بنجاح"));
        QCOMPARE(test::scalar(QStringLiteral("SELECT amount FROM expenses WHERE expense_id = %1").arg(id)), 200000);
        QVERIFY(!ExpenseCard::hasDescription(m_screen->list()->rowModel()->rowAt(0)));
        m_screen->grab().save(QDir::temp().filePath("calvetra_expenses.png"));

        {
            // Cancelling comes first: the row has to survive it, so the confirmed delete below
            // still has something to remove.
            DeleteScript answer(false);
            m_screen->_deleteExpense(id);
        }
        QCOMPARE(count(), 1);
        {
            DeleteScript answer(true);
            m_screen->_deleteExpense(id);
        }
        QCOMPARE(popupText(), QStringLiteral("تم الحذف بنجاح"));
        QCOMPARE(count(), 0);
        QCOMPARE(m_screen->list()->model()->rowCount(), 0);
    }

    void refusesAnAmountThatIsNotANumber_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("letters") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("not finite") << "inf";
    }

    void refusesAnAmountThatIsNotANumber()
    {
        QFETCH(QString, amount);
        {
            // The block ends this script before `again` is made. Were it destroyed later, its
            // destructor would clear the hook that `again` had set.
            DialogScript script(Entry{"قرطاسية", amount, ""});
            m_screen->_showExpenseDialog();
        }
        QCOMPARE(popupText(), QStringLiteral("يرجى إدخال رقم صحيح"));
        QCOMPARE(count(), 0);
        // What was typed waits in the next add dialog.
        DialogScript again(std::nullopt);
        m_screen->_showExpenseDialog();
        QCOMPARE(again.shown.category, QStringLiteral("قرطاسية"));
        QCOMPARE(again.shown.amount, amount);
    }

    // The edit dialog shows the stored amount as the user would type it.
    void editShowsTheAmountAsTyped_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hundred thousand") << 100000.0 << "100000";
        // QString::number() with its default format would give "1e+06" here, which is not what a
        // user types.
        QTest::newRow("a million") << 1e6 << "1000000";
        QTest::newRow("half") << 2500.5 << "2500.5";
        QTest::newRow("quarter") << 0.25 << "0.25";
    }

    void editShowsTheAmountAsTyped()
    {
        QFETCH(double, amount);
        QFETCH(QString, shown);
        // The row goes straight into the database, so the list does not know it until getData()
        // runs.
        DatabaseManager::instance().insertExpense({{"category", "ايجار"}, {"amount", amount}});
        m_screen->getData();
        DialogScript script(std::nullopt);
        // Sends the signal of a card's edit button for row 0, so the amount travels from the
        // stored row through the screen's own handler into the dialog.
        emit m_screen->list()->buttonClicked(QStringLiteral("edit"), 0);
        QCOMPARE(script.title, QStringLiteral("تعديل مصروف"));
        QCOMPARE(script.shown.amount, shown);
    }

    // An expense deleted behind the list's back: editing or deleting it fails and the list reloads.
    void vanishedExpenseIsAFailure()
    {
        const qint64 id = DatabaseManager::instance().insertExpense({{"category", "ايجار"}, {"amount", 90000}});
        m_screen->getData();
        QCOMPARE(m_screen->list()->model()->rowCount(), 1);
        // From here the list still shows one row while the table is empty. A row count of 0 after
        // the failed edit therefore proves a reload.
        test::exec("DELETE FROM expenses");
        {
            DialogScript script(Entry{"ايجار", "95000", ""});
            m_screen->_showExpenseDialog(id, "ايجار", "90000", "");
        }
        QCOMPARE(popupText(), QStringLiteral("لم يتم حفظ التعديلات"));
        QCOMPARE(m_screen->list()->model()->rowCount(), 0);
        QCOMPARE(count(), 0);

        DatabaseManager::instance().insertExpense({{"category", "ماء"}, {"amount", 100}});
        m_screen->getData();
        test::exec("DELETE FROM expenses");
        {
            DeleteScript answer(true);
            // The id is read from the outdated list row, as it would be when the user presses
            // delete on a card that is still shown.
            m_screen->_deleteExpense(m_screen->list()->rowModel()->rowAt(0).value("expense_id").toLongLong());
        }
        QCOMPARE(popupText(), QStringLiteral("لم يتم حذف بنجاح"));
        QCOMPARE(m_screen->list()->model()->rowCount(), 0);
    }

    void closedEditLeavesItsValuesForTheNextAdd()
    {
        {
            DialogScript script(std::nullopt);
            // No expense 5 exists in this test. That does not matter because the dialog is closed
            // without saving.
            m_screen->_showExpenseDialog(5, "ايجار", "90000", "الطابق الاول");
        }
        // The script enters the same values it expects to see, but `shown` is taken before the
        // fields are set, so the checks below do test the carried-over text.
        DialogScript script(Entry{"ايجار", "90000", "الطابق الاول"});
        m_screen->_showExpenseDialog();
        QCOMPARE(script.title, QStringLiteral("إضافة مصروف"));
        QCOMPARE(script.shown.category, QStringLiteral("ايجار"));
        QCOMPARE(script.shown.description, QStringLiteral("الطابق الاول"));
        // One row in a table that was empty shows that the save inserted a new expense and did not
        // try to update id 5.
        QCOMPARE(count(), 1);
    }

private:
    // Members are destroyed in reverse order, so tester, window and documents go in the same
    // sequence as in cleanup().
    std::unique_ptr<test::TestDocuments> m_docs;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    // Owned by the widget tree under m_window, so it is valid between init() and cleanup() and
    // must not be deleted here.
    ExpensesManage *m_screen = nullptr;
};

QTEST_MAIN(TestExpenses)
#include "tst_expenses.moc"

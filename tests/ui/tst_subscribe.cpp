/*
 * Drives the subscription form and the subscription list as a user would, through mouse clicks and
 * combo and search input, and checks both the text on screen and the rows left in the database.
 * Before each test init() seeds teachers, subjects, students and cycles, and cleanup() releases
 * the documents afterwards. A test then builds a Host, opens a screen on its navigator, clicks
 * through the helpers and reads the outcome with lastMessage() and subscriptions(). The ids
 * written in the tests depend on the order of the seed inserts.
 */
#include "TestSupport.h"
#include "TypeText.h"
#include "common/BottomSheet.h"
#include "common/CardList.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "db/DatabaseManager.h"
#include "shell/Theme.h"
#include "subscriptions/SubscribeAdd.h"
#include "subscriptions/SubscribeCardDelegate.h"
#include "subscriptions/SubscribeManagement.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace calvetra;

namespace {

struct Host
{
    // Must stay declared before navigator: members are initialised in declaration order, and the
    // navigator is built with this window's address.
    QWidget window;
    Navigator *navigator;

    Host()
        : navigator(new Navigator(&window))
    {
        window.resize(760, 1000);
        navigator->resize(window.size());
        navigator->replaceAll(new QLabel(QStringLiteral("home")));
        window.show();
    }

    // Pushes the screen and hands it back with its own type, so callers need no cast. For a
    // ManageScreen it also waits until loading ends, because rows read earlier would be
    // incomplete; the result is null if the wait times out. Other screens are returned after one
    // pass of the event loop.
    template <typename Screen> Screen *open(Screen *screen)
    {
        SlideRightRoute(screen);
        QCoreApplication::processEvents();
        auto *list = qobject_cast<ManageScreen *>(screen);
        if (list && !QTest::qWaitFor([list] { return !list->isLoading(); }))
            return nullptr;
        return screen;
    }

    // Null when the top entry is not a Route or when its screen is of another type, so a caller
    // can check which screen is showing.
    template <typename Screen> Screen *top() const
    {
        auto *route = qobject_cast<Route *>(navigator->top());
        return route ? qobject_cast<Screen *>(route->screen()) : nullptr;
    }
};

// With no popup the result is an empty string, so a comparison fails with readable output instead
// of dereferencing null.
QString lastMessage()
{
    return MessagePopup::current() ? MessagePopup::current()->text() : QString();
}

void click(QWidget *widget)
{
    // QVERIFY2 returns from this helper only: the test is marked as failed, but the caller goes on
    // to its next line.
    QVERIFY2(widget, "widget not found");
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Card texts form a flat list in which a value directly follows its caption. A caption that is
// absent or last yields a "<missing ...>" marker, which names the caption in the failure output.
QString after(const QStringList &texts, const QString &caption)
{
    const qsizetype at = texts.indexOf(caption);
    return at >= 0 && at + 1 < texts.size() ? texts.at(at + 1) : QStringLiteral("<missing %1>").arg(caption);
}

// Card buttons are rectangles supplied by the delegate, not child widgets, so the click is sent to
// the viewport at the centre of the matching rectangle. The list's delegate must be a
// CardDelegate, as the cast is unchecked.
void clickCard(CardListView *list, int row, const QString &button)
{
    const QModelIndex index = list->model()->index(row, 0);
    // Scroll first: visualRect() is relative to the viewport, so the card has to be in view before
    // its position is taken.
    list->scrollTo(index);
    const QRect card = CardDelegate::cardRect(list->visualRect(index));
    auto *delegate = static_cast<CardDelegate *>(list->itemDelegate());
    for (const CardDelegate::Button &b : delegate->buttons(card, list->rowModel()->rowAt(row))) {
        if (b.id == button) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, b.rect.center());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button ") + button));
}

QStringList items(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The condition is pasted into the SQL as it stands and read as Latin-1, so keep it to ASCII. The
// default 1=1 counts the whole table.
qint64 subscriptions(const char *where = "1=1")
{
    return test::scalar(QStringLiteral("SELECT COUNT(*) FROM subscribe WHERE ") + QLatin1String(where));
}

} // namespace

class TestSubscribe : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase()
    {
        Navigator::setAnimationsEnabled(false);
        Theme::apply(*qApp);
    }

    // Qt Test runs this before each test function. Tests use literal ids that count from 1 in
    // insertion order: student 2 is زينب, and cycle 1 is the one costing 50,000. Add new seed rows
    // at the end.
    void init()
    {
        m_docs = std::make_unique<test::TestDocuments>();
        DatabaseManager::instance().database();
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي'), ('هدى')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء'), ('رياضيات')");
        test::exec("INSERT INTO student (fullname, class, study, gender, isFree) VALUES "
                   "('Ali Hassan', 2, 'صباحي', 'ذكر', 0), ('زينب', 2, 'صباحي', 'أنثى', 0), "
                   "('نور', 2, 'صباحي', 'أنثى', 1)");
        // The second cycle has no title, costs 0 and has the later date, which covers listing
        // without a title, the fully paid state without a payment, and the ordering by date.
        test::exec("INSERT INTO cycles (title, cost, currency, percentage, teacher, subject, date) VALUES "
                   "('مراجعة', 50000, 'د.ع', 30, 1, 1, '2024-01-01 10:00:00'), "
                   "(NULL, 0, 'د.ع', 20, 2, 2, '2024-02-01 10:00:00')");
    }

    // Runs after a failed test too, so the documents of one test are not carried into the next.
    void cleanup() { m_docs.reset(); }

    void subscribingFromAStudent()
    {
        Host host;
        auto *form = host.open(new SubscribeAdd(QStringLiteral("2")));
        auto *cycles = form->findChild<QComboBox *>(QStringLiteral("cycleCombo"));
        auto *students = form->findChild<QComboBox *>(QStringLiteral("studentBox"));
        QVERIFY(cycles->isVisible());
        QVERIFY(!students->isVisible()); // the student is given
        QCOMPARE(items(cycles), QStringList({QStringLiteral("هدى / رياضيات"), QStringLiteral("سامي / فيزياء")}));
        QCOMPARE(form->chosenCycle(), QStringLiteral("2")); // the newest cycle comes first

        // The details follow the chosen cycle.
        cycles->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user, so the signal is sent by hand.
        emit cycles->activated(1);
        auto *details = form->findChild<QLabel *>(QStringLiteral("cycleDetails"));
        QVERIFY(details->isVisible());
        QVERIFY(details->text().contains(QStringLiteral("التكلفة: 50,000 د.ع")));
        QVERIFY(details->text().contains(QStringLiteral("النسبة: 30%")));
        if (qEnvironmentVariableIsSet("CALVETRA_GRAB"))
            host.window.grab().save(QStringLiteral("/tmp/subscribe_add.png"));

        // A double press saves once: the button is held through the second press.
        auto *save = form->findChild<QPushButton *>(QStringLiteral("saveButton"));
        click(save);
        QCOMPARE(lastMessage(), QStringLiteral("تم الاضافة بنجاح"));
        QVERIFY(!save->isEnabled());
        // Overwrites the success text with a marker. If the second click did anything, saving or
        // refusing, its message would replace the "-".
        showMessage(QStringLiteral("-"), form);
        click(save);
        QCOMPARE(lastMessage(), QStringLiteral("-"));
        QCOMPARE(subscriptions("student = 2 AND cycles = 1"), 1);

        // Pressed again later, the same pair is refused.
        QTRY_VERIFY(save->isEnabled());
        click(save);
        QCOMPARE(lastMessage(), kAlreadySubscribed);
        QCOMPARE(subscriptions("student = 2 AND cycles = 1"), 1);
        if (qEnvironmentVariableIsSet("CALVETRA_GRAB"))
            host.window.grab().save(QStringLiteral("/tmp/subscribe_refused.png"));

        // A pair stored twice before is refused too, and both of its rows stay listed.
        test::exec("INSERT INTO subscribe (student, cycles) VALUES (2, 2), (2, 2)");
        // Index 0 is cycle 2, the pair just inserted twice. The refusal leaves 1 + 2 = 3 rows in
        // the table.
        cycles->setCurrentIndex(0);
        emit cycles->activated(0);
        QTRY_VERIFY(save->isEnabled());
        click(save);
        QCOMPARE(lastMessage(), kAlreadySubscribed);
        QCOMPARE(subscriptions(), 3);

        auto *list = host.open(new SubscribeManagement(QStringLiteral("2")));
        // Checks the model's consistency now and on each later change while it is in scope.
        QAbstractItemModelTester tester(list->list()->model());
        QCOMPARE(list->list()->model()->rowCount(), 3);
        // The last row is the cycle 1 subscription saved through the form; the other two belong to
        // cycle 2, which costs 0.
        const QStringList texts = list->delegate()->texts(list->rows().last());
        QCOMPARE(texts.at(1), QStringLiteral("زينب"));
        QCOMPARE(test::shownText(after(texts, QStringLiteral("تكلفة الكورس:"))), QStringLiteral("50,000 د.ع"));
        QVERIFY(texts.contains(QStringLiteral("⏳ غير دافع")));
    }

    void subscribingFromACycleWithSearch()
    {
        Host host;
        auto *form = host.open(new SubscribeAdd({}, QStringLiteral("1")));
        QVERIFY(!form->findChild<QComboBox *>(QStringLiteral("cycleCombo"))->isVisible());
        auto *students = form->findChild<QComboBox *>(QStringLiteral("studentBox"));
        QCOMPARE(students->count(), 3);

        // Lower-case Latin search finds capitals; a filtered-out choice shows no selection.
        auto *search = form->findChild<QLineEdit *>(QStringLiteral("searchField"));
        search->setText(QStringLiteral("ali"));
        QCOMPARE(students->count(), 1);
        QVERIFY(students->itemText(0).endsWith(QStringLiteral(" / Ali Hassan")));
        search->setText(QStringLiteral("زين"));
        QCOMPARE(students->count(), 1);
        students->setCurrentIndex(0);
        // The filtered list has one entry at index 0, yet the choice is student 2: the id comes
        // from the entry, not from its position.
        QCOMPARE(form->chosenStudent(), QStringLiteral("2"));
        // A new search clears the choice, even when it finds the chosen student again.
        search->setText(QStringLiteral("نور"));
        QCOMPARE(students->currentIndex(), -1);
        QCOMPARE(form->chosenStudent(), QString());
        search->clear();
        QCOMPARE(students->count(), 3);
        QCOMPARE(students->currentIndex(), -1);
        auto *save = form->findChild<QWidget *>(QStringLiteral("saveButton"));
        click(save);
        QCOMPARE(lastMessage(), QStringLiteral("اختر الطالب اولاً"));
        QCOMPARE(subscriptions(), 0);

        // Looked up by the id stored with the entry, so the test does not depend on the order of
        // the students.
        students->setCurrentIndex(students->findData(QStringLiteral("2")));
        QTRY_VERIFY(save->isEnabled());
        click(save);
        QCOMPARE(lastMessage(), QStringLiteral("تم الاضافة بنجاح"));
        QCOMPARE(subscriptions("student = 2 AND cycles = 1"), 1);
    }

    void subscribeSearchFindsVariantSpellings()
    {
        test::exec(u"INSERT INTO student (fullname, class, study, gender) VALUES ('مصطفى كريم', 2, 'صباحي', 'ذكر')"_qs);
        Host host;
        auto *form = host.open(new SubscribeAdd({}, QStringLiteral("1")));
        auto *students = form->findChild<QComboBox *>(QStringLiteral("studentBox"));
        // The typed word ends in ي while the stored name ends in ى, so a plain substring match
        // would find nothing.
        test::typeText(form->findChild<QLineEdit *>(QStringLiteral("searchField")), u"مصطفي"_qs);
        QCOMPARE(students->count(), 1);
        QVERIFY(students->itemText(0).endsWith(u" / مصطفى كريم"_qs));
        students->setCurrentIndex(0);
        // Three students are seeded, so the one added here gets id 4.
        QCOMPARE(form->chosenStudent(), QStringLiteral("4"));
    }

    // Nothing to choose: the form says what is missing and stores nothing.
    void emptyChoicesSaySo()
    {
        // Has to come before the form is opened, so that the form finds no cycle to offer.
        test::exec("DELETE FROM cycles");
        Host host;
        auto *form = host.open(new SubscribeAdd(QStringLiteral("2")));
        click(form->findChild<QWidget *>(QStringLiteral("saveButton")));
        QCOMPARE(lastMessage(), QStringLiteral("يرجى ملئ كل الحقول المطلوبة"));
        QCOMPARE(subscriptions(), 0);
    }

    void listShowsPaymentStateAndCancels()
    {
        // The list shows the latest date first, so the rows appear in reverse: row 0 is the exempt
        // student 3, row 1 is student 2 on the free cycle, and row 2 is student 1, whose payment
        // covers 50,000 - 50,000 = 0 remaining.
        test::exec("INSERT INTO subscribe (student, cycles, date) VALUES (1, 1, '2024-01-02 10:00:00'), "
                   "(2, 2, '2024-01-03 10:00:00'), (3, 1, '2024-01-04 10:00:00')");
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year, date) VALUES "
                   "(1, 1, 50000, 'د.ع', 'نقدي', '2024', '2024-01-05 10:00:00')");
        Host host;
        auto *screen = host.open(new SubscribeManagement);
        QCOMPARE(screen->list()->model()->rowCount(), 3);
        const auto texts = [screen](int row) { return screen->delegate()->texts(screen->rows().at(row)); };
        QVERIFY(texts(0).contains(QStringLiteral("⏳ معفي")));
        QVERIFY(texts(1).contains(QStringLiteral("✓ مكتمل الدفع"))); // cost 0
        QCOMPARE(test::shownText(after(texts(2), QStringLiteral("✓ المبلغ المتبقي:"))), QStringLiteral("0 د.ع"));
        // The date is wrapped in U+2066 and U+2069, the Unicode isolates that keep it left to
        // right inside Arabic text, and the comparison includes them. The time of day is dropped.
        QCOMPARE(after(texts(2), QStringLiteral("آخر دفعة:")), QStringLiteral("\u20662024-01-05\u2069"));
        QCOMPARE(after(texts(2), QStringLiteral("تاريخ الاشتراك:")), QStringLiteral("\u20662024-01-02\u2069"));
        QVERIFY(!texts(0).contains(QStringLiteral("آخر دفعة:")));
        if (qEnvironmentVariableIsSet("CALVETRA_GRAB"))
            host.window.grab().save(QStringLiteral("/tmp/subscribe_management.png"));

        // Cancelling the paid subscription keeps the payment.
        clickCard(screen->list(), 2, QStringLiteral("cancel"));
        click(BottomSheet::openOn(screen)->findChild<QPushButton *>(QStringLiteral("deleteNow")));
        QCOMPARE(lastMessage(), QStringLiteral("تم الحذف بنجاح"));
        QVERIFY(!BottomSheet::openOn(screen));
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM pay"), 1);

        // Gone by the time it is confirmed: the failure text, the sheet stays.
        clickCard(screen->list(), 0, QStringLiteral("cancel"));
        // Deletes the rows behind the open sheet, so the confirmed cancel finds nothing to remove.
        test::exec("DELETE FROM subscribe");
        click(BottomSheet::openOn(screen)->findChild<QPushButton *>(QStringLiteral("deleteNow")));
        QCOMPARE(lastMessage(), QStringLiteral("لم يتم حذف بنجاح"));
        QVERIFY(BottomSheet::openOn(screen));

        // The add button opens the form for the screen's student; the list reloads on return.
        BottomSheet::openOn(screen)->dismiss();
        click(screen->findChild<QWidget *>(QStringLiteral("addSubscribeButton")));
        auto *form = host.top<SubscribeAdd>();
        QVERIFY(form);
        click(form->findChild<QWidget *>(QStringLiteral("saveButton")));
        closeScreen(form);
        // The table was emptied above, so the single row is the one just saved with the form's
        // initial choices.
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
    }

private:
    // Held for the length of one test: created in init(), released in cleanup().
    std::unique_ptr<test::TestDocuments> m_docs;
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it for the
// test slots to be found.
QTEST_MAIN(TestSubscribe)
#include "tst_subscribe.moc"

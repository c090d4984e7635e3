/*
 * Walks through the degree screens as a user would: adding a degree, sending it to students over
 * WhatsApp, switching its state, deleting it, and being told when a write is refused. A test
 * builds an Institute, which fills a test database and puts a Navigator in a window; screens are
 * pushed onto it and their widgets found by object name. Opened links land in a LinkCatcher, and
 * dialogs are answered by a hook that has to be set before the click that opens them. cleanup()
 * removes the handlers and hooks, since they are global and would act on the next test.
 */
#include "TestSupport.h"
#include "common/BottomSheet.h"
#include "common/CardList.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/Seams.h"
#include "db/DatabaseManager.h"
#include "degrees/Degree.h"
#include "degrees/DegreeAdd.h"
#include "degrees/DegreeSend.h"
#include "levels/listOffline.h"
#include "shell/Theme.h"
#include "state/Degree_Provider.h"
#include "state/Providers.h"
#include "text/WhatsAppLink.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrlQuery>
#include <QtTest>

using namespace calvetra;

namespace {

// Stands in for the WhatsApp application.
class LinkCatcher : public QObject
{
    Q_OBJECT

public:
    // Links in the order they were opened. The catcher lives as long as the test object, so init()
    // empties the list before each test.
    QList<QUrl> urls;

public slots:

    // Called by its name, the string "open" given to setUrlHandler, so it must stay a slot with
    // one QUrl parameter. A rename would still compile, but links would no longer arrive.
    void open(const QUrl &url) { urls.append(url); }
};

// Empty when no popup is showing, so a comparison with an expected message fails cleanly instead
// of reading a null popup.
QString popupText()
{
    return MessagePopup::current() ? MessagePopup::current()->text() : QString();
}

void click(QWidget *widget)
{
    // A failed check here leaves only this helper: the test is marked as failed, but the calling
    // function carries on with its next line.
    QVERIFY(widget);
    QVERIFY(widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Saves a picture of a widget when CALVETRA_SHOTS names a folder (to look at the screens).
void shot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("CALVETRA_SHOTS");
    if (folder.isEmpty())
        return;
    // Reached only when pictures are wanted, so ordinary runs do not pay for the wait.
    QTest::qWait(700); // let fades finish
    widget->window()->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A level with one morning lecture of section A, and its students: one with a number that keeps
// its leading zero, one whose second number carries spaces and "&x=1", one without numbers.
struct Institute
{
    // The members are built before this body runs, so docs is already in place when the database
    // is opened here.
    Institute()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        // The provider is shared by the whole program and would otherwise carry the lists and
        // choices of the previous test into this one.
        providers::degree().reset();
        DatabaseManager::instance().database();
        // The order of the inserts fixes the ids that the tests write out as numbers: teacher,
        // subject and lecture are 1, the students 1, 2 and 3 in the order given.
        test::exec("INSERT INTO teachers (fullname) VALUES ('يوسف كريم')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        test::exec("INSERT INTO courses (subject, day, date_start, date_end, date_type, classT, teacher, class) VALUES "
                   "(1, 'الأحد', '8:00 AM', '9:00 AM', 'صباحي', 'A', 1, 2)");
        // The first two students are in level 2 but differ in shift and section; the third is in
        // level 3 and must not appear in the sending list of this lecture.
        test::exec("INSERT INTO student (fullname, class, study, classType, gender, phone1, phone2) VALUES "
                   "('زينب علي', 2, 'صباحي', 'A', 'أنثى', '07701234567', '0780 12&x=1'), "
                   "('حسن جاسم', 2, 'مسائي', 'B', 'ذكر', '', NULL), "
                   "('مريم', 3, 'صباحي', 'A', 'أنثى', '07711111111', '')");
        window.resize(1000, 720);
        navigator = new Navigator(&window);
        // No layout manages the navigator, so it is given the window's size by hand. The window is
        // then shown because the isVisible() checks need a visible parent.
        navigator->resize(window.size());
        window.show();
    }

    void addDegree(const QString &title, int state = 0)
    {
        DatabaseManager::instance().insertDegree(1, title);
        // There is no WHERE, so every degree in the table becomes complete, including ones added
        // earlier by the same test.
        if (state == 1)
            test::exec("UPDATE degree SET state = 1");
    }

    // Null when nothing is open or when the top screen is of another type, so a test can also use
    // it to prove that a screen has been closed.
    template <class T> T *top() const
    {
        auto *route = qobject_cast<Route *>(navigator->top());
        return route ? qobject_cast<T *>(route->screen()) : nullptr;
    }

    // Searches the top route alone, so a widget of the same name on a screen further down is not
    // picked up by mistake.
    template <class T> T *inTop(const QString &name) const
    {
        return navigator->top() ? navigator->top()->findChild<T *>(name) : nullptr;
    }

    // The sending screen of the first degree, opened from the degree list.
    DegreeSend *openFirstDegree()
    {
        // Opens a new list and clicks its first card, so addDegree() has to come first: with no
        // rows the result is null.
        SlideRightRoute(new Degree);
        auto *list = inTop<CardListView>(QStringLiteral("degreeList"));
        if (!list || list->model()->rowCount() == 0)
            return nullptr;
        // An item view takes its mouse events on the viewport, and visualRect() is given in the
        // viewport's coordinates, so the two fit together.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        return top<DegreeSend>();
    }

    test::TestDocuments docs;
    QWidget window;
    Navigator *navigator;
};

CardListView *sendList(DegreeSend *screen)
{
    return screen->findChild<CardListView *>(QStringLiteral("sendList"));
}

// Finds a student by name, so the tests do not rely on the sort order. Gives -1 when the name is
// not listed.
int rowOf(CardListView *list, const QString &name)
{
    const Rows &rows = list->rowModel()->rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).value(QStringLiteral("fullname")).toString() == name)
            return i;
    }
    return -1;
}

// The ids of the buttons a card offers ("whatsapp1", "whatsapp2"), and a click on one of them.
QStringList cardButtons(CardListView *list, int row)
{
    // The card buttons are drawn by the delegate and are not widgets, so findChild cannot reach
    // them; the delegate is asked for their places instead. The cast needs the list to use a
    // CardDelegate.
    auto *delegate = static_cast<CardDelegate *>(list->itemDelegate());
    const QRect card = CardDelegate::cardRect(list->visualRect(list->model()->index(row, 0)));
    QStringList ids;
    // The answer depends on the row's data: a number that is missing or already sent to has no
    // entry, so an empty list means that the card offers nothing to click.
    for (const CardDelegate::Button &button : delegate->buttons(card, list->rowModel()->rowAt(row)))
        ids << button.id;
    return ids;
}

bool clickCardButton(CardListView *list, int row, const QString &id)
{
    auto *delegate = static_cast<CardDelegate *>(list->itemDelegate());
    const QRect card = CardDelegate::cardRect(list->visualRect(list->model()->index(row, 0)));
    for (const CardDelegate::Button &button : delegate->buttons(card, list->rowModel()->rowAt(row))) {
        if (button.id == id) {
            // The rectangle was worked out from visualRect(), so its centre is already a viewport
            // position. The function returns right after the click, which may have reloaded the
            // list.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.rect.center());
            return true;
        }
    }
    // False when the card does not offer this button. Callers wrap the call in QVERIFY, so a
    // missing button is not taken for a click without effect.
    return false;
}

} // namespace

class TestDegreeScreens : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase()
    {
        // Without animations a screen is fully opened or closed when the call returns, so the
        // tests can look at the top screen right after a click.
        Navigator::setAnimationsEnabled(false);
        Theme::apply(*qApp);
    }

    void init()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("whatsapp"), &m_catcher, "open");
        m_catcher.urls.clear();
        // The machine has the WhatsApp application unless a test says otherwise.
        UrlOpener::setHandlesScript([](const QString &scheme) { return scheme == QLatin1String("whatsapp"); });
    }

    void cleanup()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("whatsapp"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // The empty script takes back the answer a test gave about installed applications.
        UrlOpener::setHandlesScript({});
        // Hooks may hold references to local variables of the test that set them, such as a
        // counter, so none may outlive that test.
        setDialogHook({});
    }

    // A new user's road: a degree for a lecture, its students with their numbers, a chat opened and
    // confirmed, the degree completed, then deleted with its sendings.
    void degreeFromCreationToDeletion()
    {
        Institute institute;
        SlideRightRoute(new Degree);
        // This pointer is used to the end of the test: the list screen stays open underneath the
        // form and the sending screen.
        auto *degrees = institute.inTop<CardListView>(QStringLiteral("degreeList"));
        // Stays attached while a degree is added and removed, so the signals sent for those
        // changes are checked as well as the rows.
        QAbstractItemModelTester tester(degrees->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(institute.inTop<QLabel>(QStringLiteral("emptyText"))->isVisible());

        click(institute.inTop<QPushButton>(QStringLiteral("addDegreeButton")));
        auto *form = institute.top<DegreeAdd>();
        QVERIFY(form);
        // A lecture belongs to a level, so it cannot be picked before a level is chosen.
        QVERIFY(!institute.inTop<QPushButton>(QStringLiteral("pickCourseButton"))->isEnabled());
        auto *level = institute.inTop<QComboBox>(QStringLiteral("classBox"));
        // The item data holds the level as text, so it is looked up as "2" and not as a number.
        const int index = level->findData(QStringLiteral("2"));
        level->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which stands for a choice made by the user,
        // so it is sent by hand for the form to react.
        emit level->activated(index);
        click(institute.inTop<QPushButton>(QStringLiteral("pickCourseButton")));
        BottomSheet *sheet = BottomSheet::openOn(form);
        QVERIFY(sheet);
        const QList<QPushButton *> tiles = sheet->findChildren<QPushButton *>(QStringLiteral("courseTile"));
        QCOMPARE(tiles.size(), 1);
        // Each time is wrapped in a left-to-right isolate (U+2066 to U+2069) and the pair in a
        // right-to-left one (U+2067). This keeps "8:00 AM" in one piece and the start before the
        // end in Arabic reading order.
        QVERIFY(tiles.first()->text().startsWith(
            QStringLiteral("فيزياء\nيوسف كريم\n\u2067\u20668:00 AM\u2069 ألى \u20669:00 AM\u2069\u2069")));
        shot(form, QStringLiteral("1-course-sheet"));
        click(tiles.first());
        // One click on a tile both chooses the lecture and closes the sheet.
        QVERIFY(!BottomSheet::openOn(form));
        QVERIFY(institute.inTop<QWidget>(QStringLiteral("coursePanel"))->isVisible());
        QCOMPARE(institute.inTop<QLabel>(QStringLiteral("courseSubject"))->text(), QStringLiteral("فيزياء"));
        institute.inTop<QLineEdit>(QStringLiteral("titleField"))->setText(QStringLiteral("اختبار الفصل الأول"));
        click(institute.inTop<QPushButton>(QStringLiteral("addButton")));
        QCOMPARE(popupText(), QStringLiteral("تم الاضافة بنجاح"));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree WHERE course = 1 AND state = 0"), 1);
        shot(form, QStringLiteral("2-degree-add"));

        // After the form closes, the list underneath must already hold the new degree; no refresh
        // is clicked here.
        closeScreen(form);
        QCOMPARE(degrees->model()->rowCount(), 1);
        QCOMPARE(degrees->rowModel()->rowAt(0).value("title").toString(), QStringLiteral("اختبار الفصل الأول"));
        shot(degrees, QStringLiteral("3-degree-list"));

        QTest::mouseClick(degrees->viewport(), Qt::LeftButton, {},
                          degrees->visualRect(degrees->model()->index(0, 0)).center());
        auto *send = institute.top<DegreeSend>();
        QVERIFY(send);
        CardListView *students = sendList(send);
        QAbstractItemModelTester sendTester(students->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Every student of the level, whatever the shift and section; by name descending.
        QCOMPARE(students->model()->rowCount(), 2);
        // Level 2 has two students. The third, in level 3, is left out although she shares the
        // lecture's shift and section.
        QCOMPARE(students->rowModel()->rowAt(0).value("fullname").toString(), QStringLiteral("زينب علي"));
        // No numbers: both buttons disabled.
        QCOMPARE(cardButtons(students, rowOf(students, QStringLiteral("حسن جاسم"))), QStringList());

        // From here to the end of the test, every dialog that passes through the hook is confirmed
        // as soon as it opens.
        setDialogHook(
            [](QDialog *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click(); });
        const int zainab = rowOf(students, QStringLiteral("زينب علي"));
        QVERIFY(clickCardButton(students, zainab, QStringLiteral("whatsapp1")));
        QCOMPARE(m_catcher.urls, QList<QUrl>{whatsAppChatLink(QStringLiteral("07701234567"))});
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree_send WHERE toNumber = '07701234567' AND student = 1"), 1);
        // The row is looked up again, because recording the sending may have reloaded the list.
        // The first number is done, so only the second button is left.
        QCOMPARE(cardButtons(students, rowOf(students, QStringLiteral("زينب علي"))), QStringList{"whatsapp2"});
        shot(send, QStringLiteral("4-degree-send"));

        auto *state = institute.inTop<QPushButton>(QStringLiteral("stateButton"));
        QCOMPARE(state->text(), QStringLiteral("غير مكتملة"));
        click(state);
        QCOMPARE(state->text(), QStringLiteral("مكتملة"));
        QCOMPARE(test::scalar("SELECT state FROM degree"), 1);
        shot(send, QStringLiteral("5-degree-complete"));

        click(institute.inTop<QToolButton>(QStringLiteral("deleteDegreeButton")));
        // The sending screen has closed itself, so send and the widgets found in it must not be
        // used after this point.
        QCOMPARE(institute.top<DegreeSend>(), nullptr);
        QVERIFY(institute.top<Degree>());
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree"), 0);
        // The sending recorded above has to go together with its degree, or it would be left
        // pointing to a degree that no longer exists.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree_send"), 0);
        QCOMPARE(degrees->model()->rowCount(), 0);
        QVERIFY(institute.inTop<QLabel>(QStringLiteral("emptyText"))->isVisible());
    }

    void addChecksTheFormInOrder_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("pickCourse");
        // What happens between picking the lecture and pressing the add button; empty for nothing.
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("message");
        // A lecture is picked in both title rows, so the title is the only thing missing. A title
        // of blanks counts as none.
        QTest::newRow("no title") << "" << true << ""
                                  << "أدخل العنوان اولاً";
        QTest::newRow("spaces only") << "   " << true << ""
                                     << "أدخل العنوان اولاً";
        QTest::newRow("no lecture") << "اختبار" << false << ""
                                    << "اختر المحاضرة اولاً";
        QTest::newRow("sections cleared") << "اختبار" << true << "clear sections"
                                          << "حدد البيانات اولاً";
        QTest::newRow("another level") << "اختبار" << true << "level 3"
                                       << "حدد البيانات اولاً";
        // The form is complete here and passes its own checks; it is the insert that fails, hence
        // the message about saving.
        QTest::newRow("lecture gone") << "اختبار" << true << "delete course"
                                      << "لم يتم حفظ بنجاح";
    }

    void addChecksTheFormInOrder()
    {
        QFETCH(QString, title);
        QFETCH(bool, pickCourse);
        QFETCH(QString, after);
        QFETCH(QString, message);
        Institute institute;
        SlideRightRoute(new DegreeAdd);
        auto *level = institute.inTop<QComboBox>(QStringLiteral("classBox"));
        const int index = level->findData(QStringLiteral("2"));
        level->setCurrentIndex(index);
        emit level->activated(index);
        // Picks the first lecture of the level through the provider, which has the same effect on
        // the form as using the sheet.
        if (pickCourse)
            providers::degree().refreshGetCourses(0);
        if (after == QLatin1String("clear sections")) {
            // Section A is ticked at first, so one click clears it and leaves no section chosen,
            // which the button shows as "[]".
            setDialogHook([](QDialog *dialog) {
                dialog->findChild<QCheckBox *>(QStringLiteral("sectionA"))->click();
                dialog->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
            });
            click(institute.inTop<QPushButton>(QStringLiteral("sectionsButton")));
            QCOMPARE(institute.inTop<QPushButton>(QStringLiteral("sectionsButton"))->text(), QStringLiteral("[]"));
        } else if (after == QLatin1String("level 3")) {
            const int other = level->findData(QStringLiteral("3"));
            level->setCurrentIndex(other);
            emit level->activated(other);
            // Changing the level drops the lecture picked for the old one, so its panel
            // disappears.
            QVERIFY(!institute.inTop<QWidget>(QStringLiteral("coursePanel"))->isVisible());
        } else if (after == QLatin1String("delete course")) {
            // Deleted without the form's knowledge: it still shows the lecture, but the row has
            // gone from the table.
            test::exec("DELETE FROM courses");
        }
        institute.inTop<QLineEdit>(QStringLiteral("titleField"))->setText(title);
        click(institute.inTop<QPushButton>(QStringLiteral("addButton")));
        QCOMPARE(popupText(), message);
        // Holds for each data row: whichever check stops the form, no degree is written.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree"), 0);
    }

    // The link holds "+964" and the number exactly as stored, as the one value of "phone".
    void whatsAppOpensTheChatOfTheNumber_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("encoded");
        // The plus sign is written as %2B, because a bare "+" in a query is often read as a space.
        // The number's leading zero stays after 964.
        QTest::newRow("leading zero") << "whatsapp1"
                                      << "07701234567"
                                      << "whatsapp://send?phone=%2B96407701234567";
        // A space becomes %20, "&" becomes %26 and "=" becomes %3D, so "0780 12&x=1" ends as
        // 0780%2012%26x%3D1.
        QTest::newRow("spaces and &x=1") << "whatsapp2"
                                         << "0780 12&x=1"
                                         << "whatsapp://send?phone=%2B9640780%2012%26x%3D1";
    }

    void whatsAppOpensTheChatOfTheNumber()
    {
        QFETCH(QString, button);
        QFETCH(QString, number);
        QFETCH(QString, encoded);
        Institute institute;
        institute.addDegree(QStringLiteral("شهر"));
        DegreeSend *send = institute.openFirstDegree();
        QVERIFY(send);
        int asked = 0;
        // This hook answers with cancel, and counting the calls shows that the question is asked
        // exactly once for each click.
        setDialogHook([&asked](QDialog *dialog) {
            ++asked;
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text(),
                     QStringLiteral("هل انت متأكد من اكتمال ارسال الرسالة الى الرقم ؟"));
            dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        });
        CardListView *list = sendList(send);
        const int row = rowOf(list, QStringLiteral("زينب علي"));
        QVERIFY(clickCardButton(list, row, button));

        QCOMPARE(m_catcher.urls.size(), 1);
        const QUrl url = m_catcher.urls.first();
        QCOMPARE(url.toString(QUrl::FullyEncoded), encoded);
        const QUrlQuery query(url);
        // One item in the query proves that "&x=1" stayed inside the phone value; unescaped, it
        // would have become a second parameter named x.
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 1);
        QCOMPARE(query.queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded), QStringLiteral("+964") + number);
        // Cancelled: asked once, nothing recorded, the button still offered.
        QCOMPARE(asked, 1);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree_send"), 0);
        QVERIFY(cardButtons(list, row).contains(button));
    }

    // A number changed after its sending is a new number: sendable again, no verified mark.
    void sentNumberMatchesTheCurrentNumberOnly()
    {
        Institute institute;
        institute.addDegree(QStringLiteral("شهر"));
        // A sending written directly to the table, before the screen opens, so the list finds it
        // on its first load.
        test::exec("INSERT INTO degree_send (student, degree, toNumber) VALUES (1, 1, '07701234567')");
        DegreeSend *send = institute.openFirstDegree();
        CardListView *list = sendList(send);
        QCOMPARE(cardButtons(list, rowOf(list, QStringLiteral("زينب علي"))), QStringList{"whatsapp2"});
        // The sending still holds the old number, which now matches neither phone of the student.
        // The list sees the change once it is refreshed.
        test::exec("UPDATE student SET phone1 = '07700000000' WHERE stud_id = 1");
        click(institute.inTop<QToolButton>(QStringLiteral("refreshButton")));
        QCOMPARE(cardButtons(list, rowOf(list, QStringLiteral("زينب علي"))), (QStringList{"whatsapp1", "whatsapp2"}));
    }

    // A phone stored as "null" or blanks is no number: not offered, and an old sending to "null"
    // marks nobody. Confirming one number marks that number only.
    void nullPhonesAreNotOffered()
    {
        Institute institute;
        // These two become students 4 and 5, after the three of the Institute; the sending below
        // refers to number 4.
        test::exec("INSERT INTO student (fullname, class, study, classType, gender, phone1, phone2) VALUES "
                   "('سارة', 2, 'صباحي', 'A', 'أنثى', 'null', '07722222222'), "
                   "('ليث', 2, 'صباحي', 'A', 'ذكر', 'null', ' ')");
        institute.addDegree(QStringLiteral("شهر"));
        // Compared as plain text, this sending would match the phone 'null' of student 4 and mark
        // her first number as sent.
        test::exec("INSERT INTO degree_send (student, degree, toNumber) VALUES (4, 1, 'null')");
        DegreeSend *send = institute.openFirstDegree();
        CardListView *list = sendList(send);
        const QString sara = QStringLiteral("سارة");
        const QString laith = QStringLiteral("ليث");
        QCOMPARE(cardButtons(list, rowOf(list, sara)), QStringList{"whatsapp2"});
        QCOMPARE(cardButtons(list, rowOf(list, laith)), QStringList());
        QCOMPARE(cardButtons(list, rowOf(list, QStringLiteral("حسن جاسم"))), QStringList());
        // ds_id_phone1 is where a row would carry the sending that matches its first phone, so it
        // must be null for every student listed.
        for (const Row &row : list->rowModel()->rows())
            QVERIFY(row.value(QStringLiteral("ds_id_phone1")).isNull());

        setDialogHook([](QDialog *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click(); });
        QVERIFY(clickCardButton(list, rowOf(list, sara), QStringLiteral("whatsapp2")));
        QCOMPARE(m_catcher.urls.size(), 1);
        QVERIFY(m_catcher.urls.first().toString().contains(QStringLiteral("07722222222")));
        // No button is left: her first phone is no number and the second has just been sent to.
        // The next check shows that another student's buttons are untouched.
        QCOMPARE(cardButtons(list, rowOf(list, sara)), QStringList());
        QCOMPARE(cardButtons(list, rowOf(list, QStringLiteral("زينب علي"))), (QStringList{"whatsapp1", "whatsapp2"}));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree_send WHERE toNumber = '07722222222'"), 1);
    }

    void withoutTheApplicationTheBrowserOpensTheChatOrNothingIsAsked_data()
    {
        QTest::addColumn<bool>("browserOpens");
        QTest::newRow("browser") << true;
        QTest::newRow("nothing opens") << false;
    }

    void withoutTheApplicationTheBrowserOpensTheChatOrNothingIsAsked()
    {
        QFETCH(bool, browserOpens);
        // Both steps are needed to act as a machine without WhatsApp: the handler set in init()
        // goes, and the opener is told that no scheme is handled.
        QDesktopServices::unsetUrlHandler(QStringLiteral("whatsapp"));
        UrlOpener::setHandlesScript([](const QString &) { return false; });
        // A handler without the slot makes the opener answer false.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_catcher, browserOpens ? "open" : "noSuchSlot");
        // The web link takes digits alone: blanks and the dash are dropped and the leading 0 gives
        // way to 964, so "0770 123-4567" becomes 9647701234567. The chat link, in contrast, keeps
        // the number as stored.
        QCOMPARE(whatsAppWebLink(QStringLiteral("0770 123-4567")).toString(), QStringLiteral("https://wa.me/9647701234567"));
        Institute institute;
        institute.addDegree(QStringLiteral("شهر"));
        DegreeSend *send = institute.openFirstDegree();
        int asked = 0;
        setDialogHook([&asked](QDialog *dialog) {
            ++asked;
            dialog->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
        });
        CardListView *list = sendList(send);
        QVERIFY(clickCardButton(list, rowOf(list, QStringLiteral("زينب علي")), QStringLiteral("whatsapp1")));
        if (browserOpens) {
            QCOMPARE(m_catcher.urls.size(), 1);
            QCOMPARE(m_catcher.urls.first().host(), QStringLiteral("wa.me"));
        } else {
            QCOMPARE(popupText(), QStringLiteral("تعذر فتح واتساب"));
        }
        // The question whether the message was sent makes sense only after something has opened.
        // When nothing opens, no dialog appears and no sending is recorded, even though the hook
        // would confirm it.
        QCOMPARE(asked, browserOpens ? 1 : 0);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree_send"), browserOpens ? 1 : 0);
    }

    void stateButtonSwitchesBothWays_data()
    {
        QTest::addColumn<int>("from");
        QTest::newRow("incomplete to complete") << 0;
        QTest::newRow("complete to incomplete") << 1;
    }

    void stateButtonSwitchesBothWays()
    {
        QFETCH(int, from);
        Institute institute;
        institute.addDegree(QStringLiteral("شهر"), from);
        institute.openFirstDegree();
        auto *state = institute.inTop<QPushButton>(QStringLiteral("stateButton"));
        // Indexed by the stored state: 0 is incomplete, 1 is complete. So 1 - from gives the other
        // state for both data rows.
        const QStringList texts = {QStringLiteral("غير مكتملة"), QStringLiteral("مكتملة")};
        QCOMPARE(state->text(), texts.at(from));
        click(state);
        QCOMPARE(state->text(), texts.at(1 - from));
        QCOMPARE(test::scalar("SELECT state FROM degree"), 1 - from);
        // The provider's own list must change together with the table, or the degree list would go
        // on showing the old state.
        QCOMPARE(providers::degree().dataDegree().first().value("state").toInt(), 1 - from);
        click(state);
        QCOMPARE(state->text(), texts.at(from));
        QCOMPARE(test::scalar("SELECT state FROM degree"), from);
    }

    void failuresAreReported_data()
    {
        // Goes into the CREATE TRIGGER statement as it stands, and so decides which single kind of
        // write is refused.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("state") << "BEFORE UPDATE ON degree"
                               << "state"
                               << "لم يتم حفظ بنجاح";
        QTest::newRow("delete") << "BEFORE DELETE ON degree"
                                << "delete"
                                << "لم يتم حذف بنجاح";
        QTest::newRow("sending") << "BEFORE INSERT ON degree_send"
                                 << "send"
                                 << "لم يتم حفظ بنجاح";
    }

    // A refused write says so, keeps the screen and shows nothing as done.
    void failuresAreReported()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, action);
        QFETCH(QString, message);
        Institute institute;
        institute.addDegree(QStringLiteral("شهر"));
        DegreeSend *send = institute.openFirstDegree();
        QVERIFY(send);
        // Created only after the degree is stored and its screen is open, so the preparation is
        // not refused. RAISE(ABORT) makes the statement fail and undoes what it had changed.
        test::exec(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(trigger));
        QDialog *open = nullptr;
        setDialogHook([&open](QDialog *dialog) {
            dialog->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
            // A dialog that was not accepted after the click on confirm is either still visible or
            // has the result Rejected, which is also the value before any answer. In both cases it
            // is remembered in open.
            if (dialog->isVisible() || dialog->result() == QDialog::Rejected)
                open = dialog;
        });
        auto *state = institute.inTop<QPushButton>(QStringLiteral("stateButton"));
        if (action == QLatin1String("state")) {
            click(state);
        } else if (action == QLatin1String("delete")) {
            click(institute.inTop<QToolButton>(QStringLiteral("deleteDegreeButton")));
        } else {
            CardListView *list = sendList(send);
            QVERIFY(clickCardButton(list, rowOf(list, QStringLiteral("زينب علي")), QStringLiteral("whatsapp1")));
            QVERIFY(open); // the confirmation stays for another try
        }
        QCOMPARE(popupText(), message);
        // The very same screen object must still be on top, so a refused delete may not close it.
        QCOMPARE(institute.top<DegreeSend>(), send);
        QCOMPARE(state->text(), QStringLiteral("غير مكتملة"));
        // One incomplete degree covers two cases at once: the refused update left the state at 0,
        // and the refused delete left the row in place.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree WHERE state = 0"), 1);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree_send"), 0);
    }

private:
    // A member and not a local, because the URL handlers keep pointing to it from init() until
    // cleanup() removes them.
    LinkCatcher m_catcher;
};

// Both LinkCatcher and the test class carry Q_OBJECT in this source file, so the moc output is
// included after them.
QTEST_MAIN(TestDegreeScreens)
#include "tst_degree.moc"

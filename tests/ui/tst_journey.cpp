/*
 * Plays one long user session on a new file, from the settings and the first students through
 * attendance, payment and receipt to the dashboard, a degree and a backup. Program starts the main
 * window and offers helpers that open a screen, wait for it and go back. The steps run in a fixed
 * order and share the database and m_levelId, so later ones rely on rows stored by earlier ones. A
 * step has to end on the home screen at navigator depth 1. Input is mostly sent as mouse and key
 * events, and dialogs are answered through a shared hook.
 */
#include "TestSupport.h"
#include "TypeText.h"
#include "attendance/Attendance_Manage.h"
#include "common/BottomSheet.h"
#include "common/CardList.h"
#include "common/CardReaderListener.h"
#include "common/Dialogs.h"
#include "common/ManageScreen.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/Seams.h"
#include "dashboard/ClipRRectBuilder.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "payments/PayDetails.h"
#include "payments/PaymentCard.h"
#include "payments/Till.h"
#include "print/InstituteHeader.h"
#include "print/PageImages.h"
#include "print/Receipt.h"
#include "settings/AppSettings.h"
#include "settings/Preferences.h"
#include "shell/HomeScreen.h"
#include "shell/MyApp.h"
#include "shell/MyHomePageWindows.h"
#include "shell/Theme.h"
#include "state/Attendance_Provider.h"
#include "state/Providers.h"
#include "students/Student_Manage.h"
#include "text/Bidi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <functional>

using namespace calvetra;

namespace {

QString popupText()
{
    return MessagePopup::current() ? MessagePopup::current()->text() : QString();
}

// A failed check leaves this helper but not its caller, which carries on with its next line. The
// loop in firstHourOnANewFile() notices the failure once the step returns.
void click(QWidget *widget)
{
    QVERIFY2(widget, "widget not found");
    QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
    QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName()));
    // As the user scrolls a long form down to its button.
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        // The walk continues to the top-level widget, so a button inside nested scroll areas is
        // brought into view in all of them.
        if (auto *area = qobject_cast<QScrollArea *>(parent))
            area->ensureWidgetVisible(widget);
    }
    // isVisible() stays true for a widget that is scrolled out of view. The visible region is what
    // tells whether a click can reach it.
    QTRY_VERIFY2(!widget->visibleRegion().isEmpty(), qPrintable(widget->objectName()));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Picks the entry of a drop-down as the user does (the screens listen to activated()).
void choose(QComboBox *box, int index)
{
    QVERIFY(box);
    // findData(), findText() and entryEndingWith() answer -1 when nothing matches, and that is
    // stopped here with the box named in the failure.
    QVERIFY2(index >= 0, qPrintable(box->objectName()));
    // setCurrentIndex() does not emit activated(), so the signal is sent by hand afterwards, when
    // the box already holds the new entry.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Gives the first entry whose text ends with `text`, whatever stands before it. A null box or no
// match gives -1, which choose() refuses.
int entryEndingWith(QComboBox *box, const QString &text)
{
    for (int i = 0; box && i < box->count(); ++i) {
        if (box->itemText(i).endsWith(text))
            return i;
    }
    return -1;
}

// A card reader: characters released 10 ms apart, then Enter.
void presentCard(QWidget *target, CardReaderListener *reader, const QString &code)
{
    // The clock is static, so time runs on from one card to the next. On the first call "C77" is
    // released at 1010, 1020 and 1030, and Enter follows at 1040. Using this clock instead of real
    // time keeps the gaps at 10 ms on a slow machine too.
    static qint64 clock = 1000;
    reader->setClock([] { return clock; });
    for (const QChar ch : code) {
        clock += 10;
        // The character travels as the event's text while the key code stays unknown, and no key
        // press is sent before the release.
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    clock += 10;
    QTest::sendKeyEvent(QTest::Release, target, Qt::Key_Return, QString(), Qt::NoModifier);
}

void clickCard(CardListView *list, int row)
{
    QVERIFY(list && row < list->model()->rowCount());
    // Scrolling comes first because visualRect() of a row outside the view lies outside the
    // viewport, where a click would miss it. The click goes to the viewport, the widget in which
    // an item view receives its mouse events.
    list->scrollTo(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}

// Saves a picture of the window when CALVETRA_SHOTS names a folder (to look at the screens).
void shot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("CALVETRA_SHOTS");
    if (!folder.isEmpty())
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The ways a user can leave a screen. The journey mixes them so that all three are tried on real
// screens.
enum class Back { Escape, AltLeft, Arrow };

// The program as it runs once the splash screen has handed over, on a file of its own.
struct Program
{
    // Declared before the window, so it is built first and destroyed last. The window is gone
    // before the documents it works on.
    test::TestDocuments docs;
    MyApp window;

    Program()
    {
        // As the program starts: the level list first, then the look, then the file.
        listOffline::setDataClassSchool(
            listOffline::listForPreference(Preferences::value(Preferences::kSelectedLevelType)));
        Theme::apply(*qApp);
        DatabaseManager::instance().database();
        window.setUpWindow();
        PageTransition(new MyHomePageWindows);
        // Objects handed to deleteLater() are destroyed now instead of in a later turn of the
        // event loop, so findChild() cannot meet a screen that is on its way out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The journey sends shortcuts to the focus widget, and Qt has one only while a window of
        // the program is active.
        window.activateWindow();
    }

    Navigator *navigator() const { return window.navigator(); }

    HomeScreen *home() const { return window.findChild<HomeScreen *>(); }

    // Null when the top page is not a Route, and topScreen() then answers null as well.
    Route *topRoute() const { return qobject_cast<Route *>(navigator()->top()); }

    QWidget *topScreen() const { return topRoute() ? topRoute()->screen() : nullptr; }

    template <typename T = QWidget> T *inTop(const QString &name) const
    {
        // Looks in the top page alone, because names such as "backButton" are used on more than
        // one screen of the stack.
        return navigator()->top()->findChild<T *>(name);
    }

    // The page the home screen shows.
    QWidget *currentPage() const
    {
        return home()->findChild<QStackedWidget *>(QStringLiteral("homePages"))->currentWidget();
    }

    // A page of the home screen by its rail entry.
    QWidget *homePage(int index)
    {
        // The journey uses entry 0 for the dashboard, 1 for attendance, 2 for the admin menu and 3
        // for the backup page. The answer is null when the click did not select the entry.
        QTest::mouseClick(home()->findChild<QWidget *>(QStringLiteral("railItem%1").arg(index)), Qt::LeftButton);
        return home()->selectedIndex() == index ? currentPage() : nullptr;
    }

    // An entry of the admin menu, pushed over the home screen.
    template <typename T = QWidget> T *openAdmin(int order)
    {
        // The admin buttons are on page 2, so that page is brought up first whatever page the step
        // before left open.
        homePage(2);
        QTest::mouseClick(home()->findChild<QWidget *>(QStringLiteral("adminButton%1").arg(order)), Qt::LeftButton);
        auto *screen = qobject_cast<T *>(topScreen());
        auto *list = qobject_cast<ManageScreen *>(screen);
        // A ManageScreen may still be loading when it appears, and a row count read then would be
        // too early. If loading does not end within the wait, the answer is null. Other screens
        // are returned at once, so their callers wait for the rows themselves.
        if (list && !QTest::qWaitFor([list] { return !list->isLoading(); }))
            return nullptr;
        return screen;
    }

    // Pushes what `button` opens and answers the screen it opened.
    template <typename T = QWidget> T *open(QWidget *button)
    {
        // Taken before the click, so that exactly one more page on the stack counts as opened.
        // Null comes back for a missing button, for a page that does not arrive in time, or for a
        // screen of another type than T.
        const int depth = navigator()->depth();
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        // A document is built behind the busy state before its preview comes.
        const bool pushed = QTest::qWaitFor([this, depth] { return navigator()->depth() == depth + 1; });
        return pushed ? qobject_cast<T *>(topScreen()) : nullptr;
    }

    // Leaves the top screen as a user would and checks that the screen it came from is back, and
    // that the message shown on the screen left went with it.
    void goBack(Back how, QWidget *cameFrom)
    {
        // Events still waiting are handled first, so the depth and the focus widget read below are
        // settled.
        QCoreApplication::processEvents();
        const int depth = navigator()->depth();
        QVERIFY(depth > 1);
        // A key press goes to the widget with the focus, as on a real keyboard, and has to find
        // its way up to the navigator from there. Without a focus widget the top page gets it.
        QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : navigator()->top();
        switch (how) {
        case Back::Escape:
            QTest::keyClick(keys, Qt::Key_Escape);
            break;
        case Back::AltLeft:
            QTest::keyClick(keys, Qt::Key_Left, Qt::AltModifier);
            break;
        case Back::Arrow:
            QTest::mouseClick(inTop(QStringLiteral("backButton")), Qt::LeftButton);
            break;
        }
        QTRY_COMPARE(navigator()->depth(), depth - 1);
        // At depth 1 the home screen is on top and cameFrom is one of its pages, so it is looked
        // for inside the home screen. Higher up, cameFrom is itself the screen of the top route.
        // Going from depth 3 to 2 takes the second way, from 2 to 1 the first.
        if (depth - 1 == 1)
            QTRY_VERIFY(home()->isVisible() && home()->isAncestorOf(cameFrom) && cameFrom->isVisible());
        else
            QTRY_COMPARE(topScreen(), cameFrom);
        QTRY_VERIFY(!MessagePopup::current());
    }
};

// The message the user sees after pressing `button`, and that it leaves the button in sight.
void expectMessage(QWidget *button, const QString &text)
{
    // Also guards the lines below: without a popup the text is null, the comparison fails and the
    // function returns before `popup` is used.
    QCOMPARE(popupText(), text);
    MessagePopup *popup = MessagePopup::current();
    // The popup's geometry is given in its parent's coordinates, so the button's rectangle is
    // mapped there before the two are compared.
    const QRect buttonRect(button->mapTo(popup->parentWidget(), QPoint(0, 0)), button->size());
    QVERIFY2(!popup->geometry().intersects(buttonRect), "the message covers the button");
}

} // namespace

class TestJourney : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase()
    {
        Navigator::setAnimationsEnabled(false);
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        // A zone three hours ahead of UTC makes stored and shown times differ, which
        // previewReceipt() depends on.
        test::useZone("Asia/Baghdad");
    }

    void cleanup()
    {
        // These settings belong to the whole process and would outlive the test. makeBackup() for
        // one leaves its file dialog script in place, and it is removed here.
        setDialogHook({});
        FileDialogs::setScript({});
        AppSettings::reset();
        providers::attendance().reset();
    }

    // What a new user does in the first hour on a new file, going back after every screen.
    void firstHourOnANewFile()
    {
        Program program;
        QVERIFY(QTest::qWaitForWindowExposed(&program.window));
        QCOMPARE(program.navigator()->depth(), 1);

        // Being exposed is not enough: the Escape and Alt+Left steps need an active window for the
        // keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(&program.window));

        // Each step starts where the one before left the user: on the home screen.
        const std::function<void()> steps[] = {
            [&] { saveSettings(program); },
            [&] { addAndFindStudents(program); },
            [&] { addTeacherSubjectAndCourse(program); },
            [&] { recordAttendance(program); },
            [&] { addCycleSubscriptionAndPayment(program); },
            [&] { previewReceipt(program); },
            [&] { readDashboard(program); },
            [&] { addDegree(program); },
            [&] { makeBackup(program); },
        };
        for (const auto &step : steps) {
            step();
            // A failed check inside a step ends that step alone. Stopping here keeps the following
            // steps from running on rows that were not stored.
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(program.navigator()->depth(), 1);
        }
    }

private:
    void saveSettings(Program &program)
    {
        // The icon is looked up inside the widget named "myApp". open() then waits until the
        // settings screen has been pushed over the home screen.
        auto *info = program.open(program.window.findChild<QWidget *>(QStringLiteral("myApp"))
                                      ->findChild<QWidget *>(QStringLiteral("titleBarIcon")));
        QVERIFY(info);
        const QList<std::pair<const char *, QString>> values = {
            {"titleApp", QStringLiteral("معهد النور")},      {"subTitleApp", QStringLiteral("NUR")},
            {"descriptionApp", QStringLiteral("معهد لغات")}, {"theYear", QStringLiteral("2025-2026")},
            {"theAddress", QStringLiteral("بغداد")},         {"thePhone", QStringLiteral("07700000000")}};
        // The first of each pair is the object name of the input field, so a renamed field would
        // give a null pointer on this line.
        for (const auto &[name, value] : values)
            info->findChild<QLineEdit *>(QLatin1String(name))->setText(value);
        auto *save = info->findChild<QPushButton *>(QStringLiteral("saveButton"));
        click(save);
        expectMessage(save, QStringLiteral("تم الحفظ بنجاح"));
        program.goBack(Back::Escape, program.currentPage());
    }

    // Two students, the second with a card; both found in the list, the card checked.
    void addAndFindStudents(Program &program)
    {
        auto *students = program.openAdmin<Student_Manage>(3);
        QVERIFY(students);
        auto *form = program.open(students->findChild<QWidget *>(QStringLiteral("addButton")));
        QVERIFY(form);
        auto *level = form->findChild<QComboBox *>(QStringLiteral("levelBox"));
        choose(level, 0);
        // Kept for the course, the attendance and the degree, which must use the same level as the
        // students to find them.
        m_levelId = level->currentData().toString();
        auto *save = form->findChild<QPushButton *>(QStringLiteral("saveButton"));

        form->findChild<QLineEdit *>(QStringLiteral("nameField"))->setText(QStringLiteral("علي حسن"));
        click(save);
        expectMessage(save, QStringLiteral("تم اضافة طالب جديد بنجاح"));
        // click() refuses a disabled button, so the second save has to wait until the form has
        // released it again.
        QTRY_VERIFY(save->isEnabled());
        // The form stays open after a save. The second student gets just a new name and a card,
        // and the level chosen above is not picked again.
        form->findChild<QLineEdit *>(QStringLiteral("nameField"))->setText(QStringLiteral("سارة أحمد"));
        click(form->findChild<QPushButton *>(QStringLiteral("cardButton")));
        // The card button is pressed before the characters come, and the reader is found by its
        // type inside the form.
        presentCard(form, form->findChild<CardReaderListener *>(), QStringLiteral("C77"));
        click(save);
        expectMessage(save, QStringLiteral("تم اضافة طالب جديد بنجاح"));
        shot(&program.window, QStringLiteral("student-saved"));
        program.goBack(Back::Escape, students);

        QTRY_COMPARE(students->rows().size(), 2);
        click(students->findChild<QToolButton *>(QStringLiteral("searchAction")));
        test::typeText(students->findChild<QLineEdit *>(QStringLiteral("searchField")), QStringLiteral("سارة"));
        // The list held two rows before the search, so one row shows that typing filtered it, and
        // the name below shows that the right one stayed.
        QTRY_COMPARE(students->rows().size(), 1);
        QCOMPARE(students->rows().first().value(QStringLiteral("stud_name")).toString(), QStringLiteral("سارة أحمد"));

        // The card check names the holder of a known card, and shows the code of an unknown one.
        auto *menu = students->findChild<QToolButton *>(QStringLiteral("studentMenuButton"));
        // The action is triggered directly, without opening the menu, so no popup has to be closed
        // afterwards.
        for (QAction *action : menu->menu()->actions()) {
            if (action->objectName() == QLatin1String("CardTest"))
                action->trigger();
        }
        QWidget *check = program.topScreen();
        QCOMPARE(check->objectName(), QStringLiteral("CardTest"));
        auto *details = check->findChild<QLabel *>(QStringLiteral("cardDetails"));
        click(check->findChild<QPushButton *>(QStringLiteral("cardButton")));
        presentCard(check, check->findChild<CardReaderListener *>(), QStringLiteral("C77"));
        QVERIFY(details->isVisible());
        // The expected name goes through isolateAuto() too, so that both sides carry the same
        // direction marks.
        QVERIFY(details->text().contains(QStringLiteral("الاسم : ") + isolateAuto(QStringLiteral("سارة أحمد"))));
        click(check->findChild<QPushButton *>(QStringLiteral("cardButton")));
        // No student was given this card, so the label shows the bare code and the popup reports
        // it as unknown.
        presentCard(check, check->findChild<CardReaderListener *>(), QStringLiteral("Z9"));
        QCOMPARE(details->text(), QStringLiteral("رقم البطاقة : Z9"));
        QCOMPARE(popupText(), unknownCardMessage(QStringLiteral("Z9")));
        shot(&program.window, QStringLiteral("card-check-unknown"));
        // The card check lies over the student list, which lies over the home screen, so two ways
        // back take the depth from 3 to 1.
        program.goBack(Back::AltLeft, students);
        program.goBack(Back::Arrow, program.currentPage());
    }

    void addTeacherSubjectAndCourse(Program &program)
    {
        // One round of the loop below: which admin entry to open, what to type, which message
        // follows, and which column of the new row to check. A null `field` marks the course,
        // whose form is filled from drop-downs.
        struct Register
        {
            int admin;
            const char *field;
            QString value;
            QString saved;
            const char *column;
        };

        // The order matters. The course comes last because its row is expected to name the teacher
        // stored by the first entry.
        const QList<Register> registers = {
            {2, "nameField", QStringLiteral("يوسف كريم"), QStringLiteral("تم اضافة استاذ جديد بنجاح"), "fullname"},
            {5, "titleField", QStringLiteral("فيزياء"), QStringLiteral("تم اضافة مادة جديدة بنجاح"), "sub_title"},
            {9, nullptr, QString(), QStringLiteral("تم اضافة كورس جديد بنجاح"), "teacher"},
        };
        for (const Register &entry : registers) {
            auto *list = program.openAdmin<ManageScreen>(entry.admin);
            QVERIFY(list);
            // The list has to be empty first, so the single row found after the save is certainly
            // the new one.
            QCOMPARE(list->list()->model()->rowCount(), 0);
            QVERIFY(list->findChild<QLabel *>(QStringLiteral("emptyText"))->isVisible());
            QWidget *form = program.open(list->findChild<QWidget *>(QStringLiteral("addButton")));
            QVERIFY(form);
            if (entry.field) {
                form->findChild<QLineEdit *>(QLatin1String(entry.field))->setText(entry.value);
            } else {
                auto *level = form->findChild<QComboBox *>(QStringLiteral("levelBox"));
                // If the level were missing here, findData() would give -1 and choose() would
                // report it.
                choose(level, level->findData(m_levelId));
                choose(form->findChild<QComboBox *>(QStringLiteral("studyBox")), 0);
                choose(form->findChild<QComboBox *>(QStringLiteral("sectionBox")), 0);
            }
            auto *save = form->findChild<QPushButton *>(QStringLiteral("saveButton"));
            click(save);
            expectMessage(save, entry.saved);
            program.goBack(Back::Escape, list);
            QTRY_COMPARE(list->list()->model()->rowCount(), 1);
            // For the course there is no typed value to compare. The test picks no teacher in that
            // form, yet the row must name the one added in the first round.
            QCOMPARE(list->list()->rowModel()->rowAt(0).value(QLatin1String(entry.column)).toString(),
                     entry.field ? entry.value : QStringLiteral("يوسف كريم"));
            program.goBack(Back::AltLeft, program.currentPage());
        }
    }

    // The card of the second student at the reader, the first student by hand.
    void recordAttendance(Program &program)
    {
        auto *page = qobject_cast<Attendance_Manage *>(program.homePage(1));
        QVERIFY(page);
        // The choices fold away to nothing when closed.
        if (page->findChild<QWidget *>(QStringLiteral("choicePanel"))->maximumHeight() == 0)
            click(page->findChild<QWidget *>(QStringLiteral("panelButton")));
        auto *study = page->findChild<QComboBox *>(QStringLiteral("studyBox"));
        choose(study, study->findText(QStringLiteral("صباحي")));
        auto *level = page->findChild<QComboBox *>(QStringLiteral("classBox"));
        choose(level, level->findData(m_levelId));
        // The hook is set before the click because the dialog is answered while that click is
        // being handled. It ticks section A and confirms, and is cleared right after so that a
        // later dialog does not get this answer.
        setDialogHook([](QDialog *dialog) {
            dialog->findChild<QCheckBox *>(QStringLiteral("section_A"))->setChecked(true);
            dialog->findChild<QPushButton *>(QStringLiteral("confirmSections"))->click();
        });
        click(page->findChild<QWidget *>(QStringLiteral("sectionsButton")));
        setDialogHook({});
        click(page->findChild<QWidget *>(QStringLiteral("lectureButton")));
        // The lecture list is a sheet on the page and not a QDialog, so the hook does not see it
        // and it is fetched from the page.
        BottomSheet *lectures = BottomSheet::openOn(page);
        QVERIFY(lectures);
        click(lectures->findChild<QPushButton *>(QStringLiteral("lecture_0")));

        auto *capture = page->findChild<QPushButton *>(QStringLiteral("captureButton"));
        click(capture);
        // The reader is asked for after the capture button was pressed, and presentCard() needs
        // one that is not null.
        QVERIFY(page->cardReader());
        presentCard(page, page->cardReader(), QStringLiteral("C77"));
        QCOMPARE(popupText(), QStringLiteral("تم تسجيل الحضور بنجاح"));
        auto *present = page->findChild<CardListView *>(QStringLiteral("presentList"));
        QTRY_COMPARE(present->model()->rowCount(), 1);
        // The second card comes without pressing the button again, so an accepted card must not
        // have ended the capture.
        presentCard(page, page->cardReader(), QStringLiteral("Z9"));
        QCOMPARE(popupText(), unknownCardMessage(QStringLiteral("Z9")));
        shot(&program.window, QStringLiteral("attendance-unknown-card"));
        click(capture);

        QWidget *byHand = program.open(page->findChild<QWidget *>(QStringLiteral("addButton")));
        QVERIFY(byHand);
        auto *absent = byHand->findChild<CardListView *>(QStringLiteral("absentList"));
        // Two students exist and one has been recorded by card, so exactly one is left to choose
        // from.
        QTRY_COMPARE(absent->model()->rowCount(), 1);
        QCOMPARE(absent->rowModel()->rowAt(0).value(QStringLiteral("stud_name")).toString(), QStringLiteral("علي حسن"));
        clickCard(absent, 0);
        auto *record = byHand->findChild<QPushButton *>(QStringLiteral("recordButton"));
        click(record);
        expectMessage(record, QStringLiteral("تم تسجيل الحضور بنجاح"));
        program.goBack(Back::Escape, page);
        // The page was open underneath while the other form stored the record. It has to pick up
        // the second student by itself after the return.
        QTRY_COMPARE(present->model()->rowCount(), 2);
        QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("presentButton"))->text(),
                 QStringLiteral("أجمالي الحضور : 2"));
    }

    void addCycleSubscriptionAndPayment(Program &program)
    {
        auto *cycles = program.openAdmin<ManageScreen>(6);
        QVERIFY(cycles);
        QWidget *cycleForm = program.open(cycles->findChild<QWidget *>(QStringLiteral("addButton")));
        QVERIFY(cycleForm);
        // The same sum is paid in full further down, and the dashboard later looks for it in its
        // money figure.
        cycleForm->findChild<QLineEdit *>(QStringLiteral("cost"))->setText(QStringLiteral("50000"));
        auto *save = cycleForm->findChild<QPushButton *>(QStringLiteral("saveButton"));
        click(save);
        expectMessage(save, QStringLiteral("تم الاضافة بنجاح"));
        program.goBack(Back::Escape, cycles);
        QTRY_COMPARE(cycles->list()->model()->rowCount(), 1);
        program.goBack(Back::Escape, program.currentPage());

        auto *subscriptions = program.openAdmin<ManageScreen>(7);
        QVERIFY(subscriptions);
        QWidget *subscribe = program.open(subscriptions->findChild<QWidget *>(QStringLiteral("addSubscribeButton")));
        QVERIFY(subscribe);
        auto *student = subscribe->findChild<QComboBox *>(QStringLiteral("studentBox"));
        // The student is found by the end of the entry's text, so anything the box puts before the
        // name does not disturb the choice.
        choose(student, entryEndingWith(student, QStringLiteral("سارة أحمد")));
        save = subscribe->findChild<QPushButton *>(QStringLiteral("saveButton"));
        click(save);
        expectMessage(save, QStringLiteral("تم الاضافة بنجاح"));
        program.goBack(Back::AltLeft, subscriptions);
        QTRY_COMPARE(subscriptions->list()->model()->rowCount(), 1);

        QWidget *pay = program.open(subscriptions->findChild<QWidget *>(QStringLiteral("addPayButton")));
        QVERIFY(pay);
        auto *payer = pay->findChild<QComboBox *>(QStringLiteral("studentBox"));
        choose(payer, entryEndingWith(payer, QStringLiteral("سارة أحمد")));
        auto *amount = pay->findChild<QLineEdit *>(QStringLiteral("amountField"));
        amount->setText(QStringLiteral("50000"));
        save = pay->findChild<QPushButton *>(QStringLiteral("saveButton"));

        // A search after the choice hides the student: the save is refused, nothing is stored.
        auto *search = pay->findChild<QLineEdit *>(QStringLiteral("searchField"));
        test::typeText(search, QStringLiteral("فاطمه"));
        click(save);
        expectMessage(save, QStringLiteral("اختر الطالب اولاً"));
        // Read from the table, because a refused save that still wrote a row would not show in the
        // message.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM pay"), 0);
        // Empties the search but does not bring the choice back for this test, so the student is
        // chosen again before the final save.
        search->clear();

        // Escape on the open student list closes only the list; the form and its amount stay.
        payer->setFocus();
        payer->showPopup();
        // The popup receives Escape itself, as it does for a user while the list is open.
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // The offscreen platform does not hand activation back from a closed popup by itself.
        program.window.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&program.window));
        QCoreApplication::processEvents(); // the user's next key comes in a later turn of the loop
        // The route of the form still being on top proves that the Escape did not travel on and
        // close the form too.
        QCOMPARE(program.navigator()->top(), static_cast<QWidget *>(Route::of(pay)));
        QCOMPARE(amount->text(), QStringLiteral("50000"));

        // Leaving with the typed amount asks first; staying keeps everything.
        QStringList asked;
        // Notes the name of the dialog that appears and rejects it, which stands for the user
        // choosing to stay.
        setDialogHook([&asked](QDialog *dialog) {
            asked << dialog->objectName();
            dialog->reject();
        });
        // goBack() cannot be used here because it waits for the depth to fall, and this time the
        // screen has to stay.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        setDialogHook({});
        // Comparing the whole list also catches a question that is asked twice or not at all.
        QCOMPARE(asked, QStringList{QStringLiteral("leaveUnsavedDialog")});
        QCOMPARE(program.navigator()->top(), static_cast<QWidget *>(Route::of(pay)));

        choose(payer, entryEndingWith(payer, QStringLiteral("سارة أحمد")));
        click(save);
        expectMessage(save, QStringLiteral("تم الحفظ بنجاح"));
        shot(&program.window, QStringLiteral("payment-saved"));
        program.goBack(Back::Arrow, subscriptions);
        // Together with the count of 0 above, this shows that one payment was stored and that it
        // came from the second save.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM pay WHERE money = 50000"), 1);
        program.goBack(Back::Escape, program.currentPage());
    }

    // The payment's details, its receipt in the print preview, and back out of both. Its stored UTC
    // stamp reads as one local time everywhere: the list, the details, the receipt and the till.
    void previewReceipt(Program &program)
    {
        // A fixed stamp makes the result independent of the day the test runs. Baghdad is three
        // hours ahead, so 00:38:08 UTC must read as 03:38:08 on the same date.
        test::exec("UPDATE pay SET date = '2026-12-18 00:38:08'");
        QWidget *payments = program.openAdmin(8);
        QVERIFY(payments);
        auto *list = payments->findChild<CardListView *>();
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QCOMPARE(test::shownText(PaymentCard::whenText(list->rowModel()->rowAt(0))),
                 QStringLiteral("2026-12-18 03:38:08"));
        clickCard(list, 0);
        // clickCard() does not wait for a new screen as open() does, so the details have to be on
        // top as soon as the click returns.
        auto *details = qobject_cast<PayDetails *>(program.topScreen());
        QVERIFY(details);
        QCOMPARE(test::shownText(details->findChild<QLabel *>(QStringLiteral("dateLine"))->text()),
                 QStringLiteral("التاريخ: 2026-12-18"));
        QCOMPARE(test::shownText(details->findChild<QLabel *>(QStringLiteral("timeLine"))->text()),
                 QStringLiteral("الوقت: 03:38:08"));
        PageImages receipt;
        // receiptDocument() gives a function that draws the receipt. It is run here on page
        // images, so the text of the first page can be read back without a printer.
        QVERIFY(receiptDocument(details->payment(), InstituteHeader::fromSettings())(receipt, PaperSize::A4));
        const QString printed = test::pageText(receipt, 0);
        QVERIFY2(printed.contains(QStringLiteral("2026-12-18")) && printed.contains(QStringLiteral("03:38:08")),
                 qPrintable(printed));
        {
            Till till;
            // Both ends are the same day, so the till covers 18 December alone and must still find
            // the payment.
            till.showDays(QDate(2026, 12, 18), QDate(2026, 12, 18));
            QCOMPARE(till.paymentsView()->model()->rowCount(), 1);
            // Column 4 shows hours and minutes, so 03:38:08 appears there as 03:38.
            QCOMPARE(test::shownText(till.paymentsView()->model()->index(0, 4).data().toString()),
                     QStringLiteral("03:38"));
        }
        // Building the preview takes a moment, which open() covers by waiting for the depth to
        // grow by one.
        auto *preview = program.open(details->findChild<QWidget *>(QStringLiteral("printButton")));
        QVERIFY(preview);
        QCOMPARE(preview->objectName(), QStringLiteral("ShowPDF"));
        QCOMPARE(preview->findChild<QLabel *>(QStringLiteral("appBarTitle"))->text(), QStringLiteral("Print - طباعة"));
        QVERIFY(preview->findChild<QWidget *>(QStringLiteral("backButton"))->isVisible());
        shot(&program.window, QStringLiteral("receipt-preview"));
        // Home, payments, details and preview are stacked four deep here, and the three ways back
        // undo them one at a time.
        program.goBack(Back::Escape, details);
        program.goBack(Back::AltLeft, payments);
        program.goBack(Back::Arrow, program.currentPage());
    }

    void readDashboard(Program &program)
    {
        QWidget *dashboard = program.homePage(0);
        QVERIFY(dashboard);
        click(dashboard->findChild<QToolButton *>(QStringLiteral("refreshButton")));
        // These figures add up what the earlier steps stored: two students, one teacher, one cycle
        // and one subscription. A step that adds more rows has to change them.
        const QList<std::pair<const char *, QString>> figures = {{"studentsTile", QStringLiteral("2")},
                                                                 {"teachersTile", QStringLiteral("1")},
                                                                 {"cyclesTile", QStringLiteral("1")},
                                                                 {"subscriptionsTile", QStringLiteral("1")}};
        for (const auto &figure : figures)
            QTRY_COMPARE(dashboard->findChild<ClipRRectBuilder *>(QLatin1String(figure.first))->value(), figure.second);
        // The tile may hold more than the number, so it is searched for the paid 50000 written
        // with its thousands separator.
        QVERIFY(dashboard->findChild<ClipRRectBuilder *>(QStringLiteral("moneyTile"))
                    ->value()
                    .contains(QStringLiteral("50,000")));
    }

    void addDegree(Program &program)
    {
        QWidget *degrees = program.openAdmin(12);
        QVERIFY(degrees);
        QWidget *form = program.open(degrees->findChild<QWidget *>(QStringLiteral("addDegreeButton")));
        QVERIFY(form);
        auto *level = form->findChild<QComboBox *>(QStringLiteral("classBox"));
        // The course was stored under this level, so the sheet opened below has a course to offer.
        choose(level, level->findData(m_levelId));
        click(form->findChild<QWidget *>(QStringLiteral("pickCourseButton")));
        BottomSheet *courses = BottomSheet::openOn(form);
        QVERIFY(courses);
        // One course exists at this point, so the first tile found is the one wanted.
        click(courses->findChild<QPushButton *>(QStringLiteral("courseTile")));
        form->findChild<QLineEdit *>(QStringLiteral("titleField"))->setText(QStringLiteral("اختبار الشهر الأول"));
        auto *add = form->findChild<QPushButton *>(QStringLiteral("addButton"));
        click(add);
        expectMessage(add, QStringLiteral("تم الاضافة بنجاح"));
        program.goBack(Back::Escape, degrees);
        auto *list = degrees->findChild<CardListView *>(QStringLiteral("degreeList"));
        // The list is waited for after the return, since it has to reload to show the degree
        // stored by the form above it.
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->rowModel()->rowAt(0).value(QStringLiteral("title")).toString(),
                 QStringLiteral("اختبار الشهر الأول"));
        program.goBack(Back::Escape, program.currentPage());
    }

    void makeBackup(Program &program)
    {
        QWidget *backup = program.homePage(3);
        QVERIFY(backup);
        const QString copy = program.docs.filePath(QStringLiteral("copy.db"));
        // The path is captured by value because the script stays set after this function returns,
        // until cleanup() removes it. Whatever kind of file dialog asks, the answer is the same
        // path.
        FileDialogs::setScript([copy](FileDialogs::Kind, const QString &, const QString &) { return copy; });
        click(backup->findChild<QWidget *>(QStringLiteral("backupButton")));
        // The result is reported in a notice label of the window and not in a popup, so
        // expectMessage() does not fit here.
        QTRY_COMPARE(program.window.findChild<QLabel *>(QStringLiteral("noticeText"))->text(),
                     QStringLiteral("تم إنشاء نسخة احتياطية بنجاح"));
        // The notice alone could be wrong, so the copy is looked for on disk as well.
        QVERIFY(QFile::exists(copy));
        QCOMPARE(program.navigator()->depth(), 1);
    }

    // The level of the students, chosen again for the course, the attendance and the degree.
    QString m_levelId;
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestJourney)
#include "tst_journey.moc"

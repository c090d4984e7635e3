/*
 * Drives the teacher, subject and course screens as a user would, with clicks and typed text, then
 * checks the popup shown, the rows left in the database and the state of the widgets. Each test
 * gets new documents and a new window from init(), seeds rows through DatabaseManager or raw SQL,
 * pushes a screen with Frame::open() and works on it through the small helpers below. Time pickers
 * are answered by a hook that has to be set before the click that opens them. Popup and dialog
 * hook are reached through global functions, so cleanup() takes the hook away again between tests.
 */
#include "TestSupport.h"
#include "common/BottomSheet.h"
#include "common/CardList.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "courses/CourseAdd.h"
#include "courses/CourseEdit.h"
#include "courses/CourseForm.h"
#include "courses/CourseManage.h"
#include "courses/TimeField.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "shell/Theme.h"
#include "subjects/SubjectAdd.h"
#include "subjects/SubjectEdit.h"
#include "subjects/SubjectManage.h"
#include "teachers/TeacherAdd.h"
#include "teachers/TeacherEdit.h"
#include "teachers/TeacherManage.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>
#include <memory>

using namespace calvetra;

namespace {

// A shown window with a navigator, as the program pushes screens.
struct Frame
{
    // The window has no layout, so the navigator is sized by hand. The plain widget is the bottom
    // screen on which the tested ones are pushed, and the window is shown because mouse clicks and
    // isVisible() need visible widgets.
    Frame()
    {
        window.resize(900, 760);
        navigator = new Navigator(&window);
        navigator->resize(window.size());
        navigator->replaceAll(new QWidget);
        window.show();
    }

    // Pushes `screen` and hands it back with its own type, so a test can call its accessors
    // directly. Forms come back at once; a list screen is waited for until its rows are loaded,
    // and nullptr means loading did not end within the default timeout of qWaitFor().
    template <typename Screen> Screen *open(Screen *screen)
    {
        SlideRightRoute(screen);
        // The cast gives null for a form, which skips the wait.
        auto *list = qobject_cast<ManageScreen *>(screen);
        if (list && !QTest::qWaitFor([list] { return !list->isLoading(); }))
            return nullptr;
        return screen;
    }

    QWidget window;
    // Child of `window`, which deletes it.
    Navigator *navigator;
};

// Gives an empty string when no popup is up, so a missing message fails the comparison instead of
// crashing.
QString popupText()
{
    return MessagePopup::current() ? MessagePopup::current()->text() : QString();
}

// Finds the button by object name. A failed QVERIFY2 leaves this helper but not the calling test,
// which runs on to its next check with the failure already recorded.
void click(QWidget *screen, const char *name)
{
    auto *button = screen->findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Gives null when the screen has no such line edit; one caller relies on this to tell forms with a
// title from those without.
QLineEdit *field(QWidget *screen, const char *name)
{
    return screen->findChild<QLineEdit *>(QLatin1String(name));
}

// Clicks the button `id` of card `row` where the card paints it.
void clickCardButton(CardListView *list, int row, const QString &id)
{
    // Scrolling comes first, since visualRect() is in viewport coordinates and a card out of view
    // could not be hit by the click.
    list->scrollTo(list->model()->index(row, 0));
    const QRect card = CardDelegate::cardRect(list->visualRect(list->model()->index(row, 0)));
    auto *delegate = static_cast<CardDelegate *>(list->itemDelegate());
    // The button rectangles come from the delegate itself, so the helper follows its layout
    // without fixed coordinates. hitTest() must then name the same button at that point, which
    // ties what is painted to what reacts.
    for (const CardDelegate::Button &button : delegate->buttons(card, list->rowModel()->rowAt(row))) {
        if (button.id == id) {
            QCOMPARE(list->hitTest(button.rect.center()), id);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.rect.center());
            return;
        }
    }
    QFAIL("no such button");
}

// Adds a male teacher with the remaining details left empty and returns the row id, which courses
// refer to.
qint64 teacher(const QString &name)
{
    return DatabaseManager::instance().insertTeacher(name, QStringLiteral("ذكر"), {}, {}, {}, {});
}

// Answers the next time picker with `chosen`, noting the time it opened at.
void answerPicker(const QTime &chosen, QTime *openedAt = nullptr)
{
    // The hook runs when the dialog opens, so this must be called before clickTime(). An invalid
    // `chosen`, such as QTime(), cancels the picker. `openedAt` is kept as a pointer and written
    // later, so the variable has to outlive the picker.
    setDialogHook([chosen, openedAt](QDialog *dialog) {
        auto *edit = dialog->findChild<QTimeEdit *>(QStringLiteral("timeEdit"));
        QVERIFY(edit);
        if (openedAt)
            *openedAt = edit->time();
        if (chosen.isValid()) {
            edit->setTime(chosen);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

// Clicks the line edit inside the time field, which opens the picker.
void clickTime(TimeField *time)
{
    QTest::mouseClick(time->field(), Qt::LeftButton);
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, with init() and cleanup() around each run.
// deleteAndExpect() is no slot, so it is not taken for a test.
class TestTeachingScreens : public QObject
{
    Q_OBJECT

private slots:

    // Runs once before the tests; both settings are static and stay in force for the whole run.
    void initTestCase()
    {
        Navigator::setAnimationsEnabled(false);
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
    }

    // The documents come before the window, because the screens opened in it read the database.
    // Starting from empty tables is what lets the tests compare exact row counts.
    void init()
    {
        m_docs = std::make_unique<test::TestDocuments>();
        m_frame = std::make_unique<Frame>();
    }

    // Undoes init() in reverse: the hook goes first, as it may hold a pointer to a local of the
    // finished test, then the screens, and the documents last, so no screen outlives the data it
    // works on.
    void cleanup()
    {
        setDialogHook({});
        m_frame.reset();
        m_docs.reset();
    }

    void teacherAddKeepsTheOtherFields()
    {
        auto *screen = m_frame->open(new TeacherAdd);
        field(screen, "nameField")->setText(QStringLiteral("سارة حسن"));
        field(screen, "phoneField")->setText(QStringLiteral("07701234567"));
        field(screen, "addressField")->setText(QStringLiteral("بغداد"));
        field(screen, "specialtyField")->setText(QStringLiteral("فيزياء"));
        field(screen, "qualificationsField")->setText(QStringLiteral("2015"));
        screen->findChild<QComboBox *>(QStringLiteral("genderBox"))->setCurrentIndex(1);
        click(screen, "saveButton");

        QCOMPARE(popupText(), QStringLiteral("تم اضافة استاذ جديد بنجاح"));
        // After a save the name alone is cleared here, while phone, qualifications and gender stay
        // for the next entry.
        QVERIFY(field(screen, "nameField")->text().isEmpty());
        QCOMPARE(field(screen, "phoneField")->text(), QStringLiteral("07701234567"));
        QCOMPARE(field(screen, "qualificationsField")->text(), QStringLiteral("2015"));
        QCOMPARE(screen->findChild<QComboBox *>(QStringLiteral("genderBox"))->currentText(), QStringLiteral("أنثى"));
        const Rows rows = DatabaseManager::instance().getTeachers();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("fullname")).toString(), QStringLiteral("سارة حسن"));
        QCOMPARE(rows[0].value(QStringLiteral("gender")).toString(), QStringLiteral("أنثى"));
        QCOMPARE(rows[0].value(QStringLiteral("specialty")).toString(), QStringLiteral("فيزياء"));

        // The next teacher needs only a name, once the button is back from the first save.
        field(screen, "nameField")->setText(QStringLiteral("مريم"));
        QTRY_VERIFY(screen->findChild<QPushButton *>(QStringLiteral("saveButton"))->isEnabled());
        click(screen, "saveButton");
        QCOMPARE(DatabaseManager::instance().getTeachers().size(), 2);
    }

    void namesAreRequired_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("message");
        QTest::newRow("teacher add") << "TeacherAdd" << QStringLiteral("أدخل اسم الاستاذ اولاً");
        QTest::newRow("teacher edit") << "TeacherEdit" << QStringLiteral("أدخل اسم الاستاذ اولاً");
        QTest::newRow("subject add") << "SubjectAdd" << QStringLiteral("أدخل اسم الكلية اولاً");
        QTest::newRow("subject edit") << "SubjectEdit" << QStringLiteral("أدخل اسم المادة اولاً");
    }

    void namesAreRequired()
    {
        QFETCH(QString, screen);
        QFETCH(QString, message);
        // One teacher and one subject exist in each run, whichever screen is tested. Counts still
        // at 1 then show that nothing was inserted, and the unchanged names show that nothing was
        // updated.
        const qint64 teachId = teacher(QStringLiteral("أحمد"));
        const qint64 subId = DatabaseManager::instance().addSubject(QStringLiteral("رياضيات"));
        QWidget *form = nullptr;
        if (screen == QLatin1String("TeacherAdd"))
            form = m_frame->open(new TeacherAdd);
        else if (screen == QLatin1String("TeacherEdit"))
            form = m_frame->open(new TeacherEdit(QString::number(teachId), QStringLiteral("أحمد"),
                                                 QStringLiteral("ذكر"), {}, {}, {}, {}));
        else if (screen == QLatin1String("SubjectAdd"))
            form = m_frame->open(new SubjectAdd);
        else
            form = m_frame->open(new SubjectEdit(QString::number(subId), QStringLiteral("رياضيات")));
        // Teacher forms call the input nameField, subject forms titleField.
        QLineEdit *name = form->findChild<QLineEdit *>(QStringLiteral("nameField"));
        if (!name)
            name = form->findChild<QLineEdit *>(QStringLiteral("titleField"));
        // Matters for the edit forms, which open with the stored name filled in.
        name->clear();
        click(form, "saveButton");
        QCOMPARE(popupText(), message);
        QCOMPARE(test::scalar("SELECT count(*) FROM teachers"), 1);
        QCOMPARE(test::scalar("SELECT count(*) FROM subjects"), 1);
        QCOMPARE(DatabaseManager::instance().getTeachers()[0].value(QStringLiteral("fullname")).toString(),
                 QStringLiteral("أحمد"));
        QCOMPARE(DatabaseManager::instance().getAllSubjects()[0].value(QStringLiteral("sub_title")).toString(),
                 QStringLiteral("رياضيات"));

        // A teacher's name of spaces is no name (it would be stored empty); a subject's title is
        // taken as typed.
        const bool teacherScreen = screen.startsWith(QLatin1String("Teacher"));
        name->setText(QStringLiteral("   "));
        click(form, "saveButton");
        // Teacher screens must repeat the refusal; subject screens must show something else,
        // because their save goes through.
        QCOMPARE(popupText() == message, teacherScreen);
        // Counts blank names in both tables. A teacher screen must leave 0. A subject screen
        // leaves 1 either way: SubjectAdd inserts a second row of spaces, SubjectEdit turns the
        // existing row into one.
        const qint64 spaces = test::scalar("SELECT (SELECT count(*) FROM teachers WHERE trim(fullname) = '') + "
                                           "(SELECT count(*) FROM subjects WHERE sub_title = '   ')");
        QCOMPARE(spaces, teacherScreen ? 0 : 1);
    }

    void failedSavesSayTheyFailed()
    {
        // A teacher that is gone meanwhile: the update changes nothing.
        auto *teacherEdit = m_frame->open(
            new TeacherEdit(QStringLiteral("99"), QStringLiteral("أحمد"), QStringLiteral("ذكر"), {}, {}, {}, {}));
        click(teacherEdit, "saveButton");
        QCOMPARE(popupText(), QStringLiteral("لم يتم حفظ التعديلات"));

        // No teacher or subject to choose: the course is refused with the reason.
        auto *courseAdd = m_frame->open(new CourseAdd);
        // Without a level the form would stop earlier with its own message, and the missing
        // teacher and subject would not be reached.
        courseAdd->form()->selectLevel(QStringLiteral("2"));
        click(courseAdd, "saveButton");
        QVERIFY2(popupText().startsWith(QStringLiteral("لم يتم حفظ بنجاح\n ")), qPrintable(popupText()));
        // The text must be longer than the fixed prefix, so a refusal with an empty reason fails
        // too.
        QVERIFY(popupText().size() > QStringLiteral("لم يتم حفظ بنجاح\n ").size());
        QCOMPARE(test::scalar("SELECT count(*) FROM courses"), 0);
    }

    void failedSubjectAndCourseSavesSayTheyFailed_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("refusal"); // when the trigger fires; none: the row is gone meanwhile
        QTest::addColumn<QString>("message");
        const QString notSaved = QStringLiteral("لم يتم حفظ التعديلات");
        // Adding shows the database's own text after the prefix, here the word raised by the
        // trigger; the edit forms show one fixed message for both kinds of failure.
        QTest::newRow("subject add refused") << "SubjectAdd" << "BEFORE INSERT ON subjects"
                                             << QStringLiteral("لم يتم حفظ بنجاح\n refused");
        QTest::newRow("subject edit refused") << "SubjectEdit" << "BEFORE UPDATE ON subjects" << notSaved;
        QTest::newRow("subject gone meanwhile") << "SubjectEdit" << "" << notSaved;
        QTest::newRow("course edit refused") << "CourseEdit" << "BEFORE UPDATE ON courses" << notSaved;
        QTest::newRow("course gone meanwhile") << "CourseEdit" << "" << notSaved;
    }

    void failedSubjectAndCourseSavesSayTheyFailed()
    {
        QFETCH(QString, screen);
        QFETCH(QString, refusal);
        QFETCH(QString, message);
        const qint64 teachId = teacher(QStringLiteral("أحمد"));
        auto &db = DatabaseManager::instance();
        const qint64 subId = db.addSubject(QStringLiteral("رياضيات"));
        const qint64 courId = db.addCourse(subId, QStringLiteral("الأحد"), QStringLiteral("8:00 AM"),
                                           QStringLiteral("9:00 AM"), QStringLiteral("صباحي"), QStringLiteral("A"), 2,
                                           teachId);
        QWidget *form = nullptr;
        if (screen == QLatin1String("SubjectAdd"))
            form = m_frame->open(new SubjectAdd);
        else if (screen == QLatin1String("SubjectEdit"))
            form = m_frame->open(new SubjectEdit(QString::number(subId), QStringLiteral("رياضيات")));
        else
            form = m_frame->open(new CourseEdit(QString::number(courId), QString::number(subId),
                                                QStringLiteral("الأحد"), QStringLiteral("8:00 AM"),
                                                QStringLiteral("9:00 AM"), QStringLiteral("صباحي"),
                                                QStringLiteral("A"), QString::number(teachId), QStringLiteral("2")));
        // Null for CourseEdit, which has no title; the title checks further down are then skipped.
        QLineEdit *title = field(form, "titleField");
        if (title)
            title->setText(QStringLiteral("فيزياء"));
        // Runs after the form is open, so the form still holds the id of a row that has vanished.
        // Courses are deleted before subjects because a subject in use cannot be deleted. For
        // CourseEdit the subject stays, leaving the course as the missing row.
        if (refusal.isEmpty()) {
            test::exec("DELETE FROM courses");
            if (screen != QLatin1String("CourseEdit"))
                test::exec("DELETE FROM subjects");
        } else {
            // Made after the seeding, which it would otherwise refuse. For the first row it reads
            // CREATE TRIGGER refuse BEFORE INSERT ON subjects BEGIN SELECT RAISE(ABORT,
            // 'refused'); END, so SQLite undoes the statement and reports "refused" as the error.
            test::exec(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(refusal));
        }

        click(form, "saveButton");
        QCOMPARE(popupText(), message);
        // The form stays as it was, ready to try again.
        QVERIFY(form->findChild<QPushButton *>(QStringLiteral("saveButton"))->isVisible());
        if (title)
            QCOMPARE(title->text(), QStringLiteral("فيزياء"));
        QCOMPARE(test::scalar("SELECT count(*) FROM subjects WHERE sub_title = 'فيزياء'"), 0);
    }

    void usedRowsAreNotDeleted()
    {
        const qint64 teachId = teacher(QStringLiteral("أحمد"));
        auto &db = DatabaseManager::instance();
        const qint64 subId = db.addSubject(QStringLiteral("رياضيات"));
        const qint64 courId =
            db.addCourse(subId, QStringLiteral("الأحد"), QStringLiteral("8:00 AM"), QStringLiteral("9:00 AM"),
                         QStringLiteral("صباحي"), QStringLiteral("A"), 2, teachId);
        // Completes the chain of references: the degree holds the course, and the course holds
        // both subject and teacher, so none of the three can be deleted.
        test::exec(QStringLiteral("INSERT INTO degree (title, course) VALUES ('شهري', %1)").arg(courId));

        auto *teachers = m_frame->open(new TeacherManage);
        // Watches the model for inconsistent signals and indexes while rows are removed further
        // down.
        QAbstractItemModelTester tester(teachers->list()->model());
        deleteAndExpect(teachers, teachers->list(), TeacherManage::kDelete, QStringLiteral("لم يتم حذف بنجاح"));
        auto *subjects = m_frame->open(new SubjectManage);
        deleteAndExpect(subjects, subjects->list(), SubjectManage::kDelete, QStringLiteral("لم يتم حذف بنجاح"));
        auto *courses = m_frame->open(new CourseManage);
        deleteAndExpect(courses, courses->list(), CourseManage::kDelete, QStringLiteral("لم يتم حذف بنجاح"));
        QCOMPARE(test::scalar("SELECT count(*) FROM teachers"), 1);
        QCOMPARE(test::scalar("SELECT count(*) FROM subjects"), 1);
        QCOMPARE(test::scalar("SELECT count(*) FROM courses"), 1);

        // Once nothing refers to them, they go, and the lists follow.
        test::exec(QStringLiteral("DELETE FROM degree"));
        // Deletion follows the chain from its free end: with the degree gone the course can go,
        // and that frees the subject and the teacher. It is also the order in which the screens
        // are stacked, so closing the top one uncovers the next list to click.
        deleteAndExpect(courses, courses->list(), CourseManage::kDelete, QStringLiteral("تم الحذف بنجاح"));
        // Polls, since the list may catch up only after the popup is already shown.
        QTRY_COMPARE(courses->list()->model()->rowCount(), 0);
        closeScreen(courses);
        deleteAndExpect(subjects, subjects->list(), SubjectManage::kDelete, QStringLiteral("تم الحذف بنجاح"));
        closeScreen(subjects);
        deleteAndExpect(teachers, teachers->list(), TeacherManage::kDelete, QStringLiteral("تم الحذف بنجاح"));
        QTRY_COMPARE(teachers->list()->model()->rowCount(), 0);
        QCOMPARE(test::scalar("SELECT count(*) FROM teachers") + test::scalar("SELECT count(*) FROM subjects"), 0);
    }

    void timesRoundTripThroughTheForm_data()
    {
        QTest::addColumn<QTime>("chosen");
        QTest::addColumn<QString>("text");
        // The rows sit around the turns of the 12-hour clock: hour 0 is written as 12 AM, hour 12
        // stays 12 but becomes PM, and from 13 on 12 is taken off, so 15:15 gives 3:15 PM.
        QTest::newRow("afternoon") << QTime(15, 15) << QStringLiteral("3:15 PM");
        QTest::newRow("after midnight") << QTime(0, 5) << QStringLiteral("12:05 AM");
        QTest::newRow("noon") << QTime(12, 30) << QStringLiteral("12:30 PM");
        QTest::newRow("one") << QTime(13, 0) << QStringLiteral("1:00 PM");
    }

    void timesRoundTripThroughTheForm()
    {
        QFETCH(QTime, chosen);
        QFETCH(QString, text);
        // A course needs a teacher and a subject to choose, or the save below would be refused.
        teacher(QStringLiteral("أحمد"));
        DatabaseManager::instance().addSubject(QStringLiteral("رياضيات"));
        auto *add = m_frame->open(new CourseAdd);
        CourseForm *form = add->form();
        QCOMPARE(form->startField()->field()->text(), QStringLiteral("8:00 AM"));
        QCOMPARE(form->endField()->field()->text(), QStringLiteral("9:00 AM"));

        // Before a level is chosen nothing is saved.
        click(add, "saveButton");
        QCOMPARE(popupText(), QStringLiteral("اختر المرحلة اولاً"));

        QTime openedAt;
        answerPicker(chosen, &openedAt);
        clickTime(form->startField());
        // The picker starts from the text in the field, here the default 8:00 AM.
        QCOMPARE(openedAt, QTime(8, 0));
        QCOMPARE(form->startField()->field()->text(), text);
        // Cancelling changes nothing.
        answerPicker(QTime());
        clickTime(form->startField());
        QCOMPARE(form->startField()->field()->text(), text);

        // The box is searched by its data, the level id as a string, not by the label shown.
        form->levelBox()->setCurrentIndex(form->levelBox()->findData(QStringLiteral("3")));
        click(add, "saveButton");
        QCOMPARE(popupText(), QStringLiteral("تم اضافة كورس جديد بنجاح"));
        const Rows rows = DatabaseManager::instance().fetchCourses();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("date_start")).toString(), text);
        QCOMPARE(rows[0].value(QStringLiteral("date_end")).toString(), QStringLiteral("9:00 AM"));

        // The edit form opens the picker at the stored time.
        auto *manage = m_frame->open(new CourseManage);
        clickCardButton(manage->list(), 0, CourseManage::kEdit);
        // The list screen creates the edit form itself, so the test has to look for it in the
        // navigator's top screen.
        auto *edit = qobject_cast<CourseEdit *>(m_frame->navigator->top()->findChild<CourseEdit *>());
        QVERIFY(edit);
        QCOMPARE(edit->form()->startField()->field()->text(), text);
        // `openedAt` still holds 8:00 from the first picker, as the cancelled one noted nothing.
        // None of the rows uses 8:00, so a picker that fails to open cannot pass the comparison
        // below.
        answerPicker(QTime(), &openedAt);
        clickTime(edit->form()->startField());
        QCOMPARE(openedAt, chosen);
    }

    void editFormOpensOnTheCourse()
    {
        // Two teachers share a name; the course belongs to the second one.
        const qint64 first = teacher(QStringLiteral("علي حسين"));
        const qint64 second = teacher(QStringLiteral("علي حسين"));
        auto &db = DatabaseManager::instance();
        // A subject added ahead of the right one, so a form that merely selected its first entry
        // would fail.
        db.addSubject(QStringLiteral("كيمياء"));
        const qint64 subId = db.addSubject(QStringLiteral("فيزياء"));
        db.addCourse(subId, QStringLiteral("الخميس"), QStringLiteral("2:30 PM"), QStringLiteral("4:00 PM"),
                     QStringLiteral("مسائي"), QStringLiteral("C"), 5, second);
        QVERIFY(first != second);

        auto *manage = m_frame->open(new CourseManage);
        QAbstractItemModelTester tester(manage->list()->model());
        clickCardButton(manage->list(), 0, CourseManage::kEdit);
        auto *edit = m_frame->navigator->top()->findChild<CourseEdit *>();
        QVERIFY(edit);
        CourseForm *form = edit->form();
        // Both namesakes must be listed separately, and the id, not the name, decides which one is
        // selected.
        QCOMPARE(form->teacherBox()->count(), 2);
        QCOMPARE(form->teacherId(), QString::number(second));
        QCOMPARE(form->subjectId(), QString::number(subId));
        QCOMPARE(form->levelId(), QStringLiteral("5"));
        QCOMPARE(form->studyBox()->currentText(), QStringLiteral("مسائي"));
        QCOMPARE(form->sectionBox()->currentText(), QStringLiteral("C"));
        QCOMPARE(form->dayBox()->currentText(), QStringLiteral("الخميس"));
        QCOMPARE(form->endField()->field()->text(), QStringLiteral("4:00 PM"));

        // Saving untouched keeps the teacher; a changed day is written.
        form->dayBox()->setCurrentIndex(CourseForm::days().indexOf(QStringLiteral("السبت")));
        click(edit, "saveButton");
        QCOMPARE(popupText(), QStringLiteral("تم تعديل بنجاح"));
        QCOMPARE(test::scalar("SELECT teacher FROM courses"), second);
        // Changing the day must leave the start time exactly as stored.
        QCOMPARE(test::scalar("SELECT count(*) FROM courses WHERE day = 'السبت' AND date_start = '2:30 PM'"), 1);

        // The list reloads on return.
        closeScreen(edit);
        QTRY_COMPARE(manage->list()->rowModel()->rowAt(0).value(QStringLiteral("day")).toString(), QStringLiteral("السبت"));
    }

    // The stored start is written out in words, which cannot be read as a clock time. The field
    // shows nothing for it, yet saving must not replace the stored text with an empty one; that
    // happens only once a time is picked.
    void unreadableTimeOpensWithNoTime()
    {
        const qint64 teachId = teacher(QStringLiteral("أحمد"));
        const qint64 subId = DatabaseManager::instance().addSubject(QStringLiteral("رياضيات"));
        const qint64 courId = DatabaseManager::instance().addCourse(
            subId, QStringLiteral("الأحد"), QStringLiteral("الثامنة صباحاً"), QStringLiteral("9:00 AM"),
            QStringLiteral("صباحي"), QStringLiteral("A"), 2, teachId);
        auto *edit = m_frame->open(new CourseEdit(QString::number(courId), QString::number(subId),
                                                  QStringLiteral("الأحد"), QStringLiteral("الثامنة صباحاً"),
                                                  QStringLiteral("9:00 AM"), QStringLiteral("صباحي"),
                                                  QStringLiteral("A"), QString::number(teachId), QStringLiteral("2")));
        QVERIFY(edit->form()->startField()->field()->text().isEmpty());
        QVERIFY(!edit->form()->startField()->time());
        click(edit, "saveButton");
        QCOMPARE(popupText(), QStringLiteral("تم تعديل بنجاح"));
        QCOMPARE(test::scalar("SELECT count(*) FROM courses WHERE date_start = 'الثامنة صباحاً'"), 1);

        // Picking a time ends the special case: 10:00 is now written as 10:00 AM over the old
        // words.
        answerPicker(QTime(10, 0));
        clickTime(edit->form()->startField());
        click(edit, "saveButton");
        QCOMPARE(test::scalar("SELECT count(*) FROM courses WHERE date_start = '10:00 AM'"), 1);
    }

private:
    // Deletes the first card through the confirmation sheet and checks the outcome, so the row
    // meant must be at the top of the list. `screen` has to be the one in front to receive the
    // clicks.
    void deleteAndExpect(QWidget *screen, CardListView *list, const QString &button, const QString &message)
    {
        clickCardButton(list, 0, button);
        BottomSheet *sheet = BottomSheet::openOn(screen);
        QVERIFY(sheet);
        auto *now = sheet->findChild<QPushButton *>(QStringLiteral("deleteNow"));
        QVERIFY(now);
        QTest::mouseClick(now, Qt::LeftButton);
        QCOMPARE(popupText(), message);
        if (message == QStringLiteral("تم الحذف بنجاح")) {
            QVERIFY(!BottomSheet::openOn(screen));
        } else {
            // After a refusal the same sheet must still be open with its button usable for another
            // try. It is dismissed here so that a later call on the same screen starts from a
            // fresh sheet.
            QCOMPARE(BottomSheet::openOn(screen), sheet);
            QVERIFY(now->isEnabled());
            sheet->dismiss();
        }
    }

    std::unique_ptr<test::TestDocuments> m_docs;
    // Declared after m_docs, so even without cleanup() the window would be destroyed before the
    // documents.
    std::unique_ptr<Frame> m_frame;
};

// Creates the QApplication that widgets need and runs the class. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTeachingScreens)
#include "tst_teaching.moc"

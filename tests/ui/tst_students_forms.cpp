/*
 * Fills in and saves the student forms, the class change screen and the bulk import, then reads
 * the result back from the popup, the widgets and the database. Input goes through the widgets,
 * card presses are played as timed key releases, and dialogs are answered by a hook that has to be
 * set before the click that opens one. Much of it is about failure: SQL triggers make a save fail,
 * and the tests then check that nothing was stored and that the user can try again.
 */
#include "TestSupport.h"
#include "common/CardList.h"
#include "common/CardReaderListener.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "shell/Theme.h"
#include "students/ClassStudentChange.h"
#include "students/Import_Excel_Data.h"
#include "students/StudentAdd.h"
#include "students/StudentEdit.h"
#include "students/Student_Manage.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace calvetra;

namespace {

QString popupText()
{
    return MessagePopup::current() ? MessagePopup::current()->text() : QString();
}

// Ends the whole run when a widget is missing, since QVERIFY returns without a value and cannot be
// used in a function that returns a pointer. Callers can therefore use the result without a null
// check.
template <typename T> T *child(QWidget *screen, const char *name)
{
    T *widget = screen->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("missing widget %s", name);
    return widget;
}

// Picks by the visible text. A text the box does not have gives -1 from findText, and
// setCurrentIndex(-1) clears the choice, so a misspelt text shows up later as a box with nothing
// chosen.
void select(QWidget *screen, const char *box, const QString &text)
{
    auto *combo = child<QComboBox>(screen, box);
    combo->setCurrentIndex(combo->findText(text));
}

// Presents a card: key releases `gapMs` apart, then Enter.
void presentCard(QWidget *target, CardReaderListener *reader, const QString &code, int gapMs)
{
    // Static, so that the hook without captures can read it and time goes on rising from one card
    // to the next. On a first call with 7731 and a gap of 12 the keys come at 1012, 1024, 1036 and
    // 1048 and Return at 1060.
    static qint64 clock = 1000;
    reader->setClock([] { return clock; });
    for (const QChar ch : code) {
        clock += gapMs;
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    clock += gapMs;
    QTest::sendKeyEvent(QTest::Release, target, Qt::Key_Return, QString(), Qt::NoModifier);
}

// Answers the next date picker with `date` (or cancels it when invalid).
void answerDatePicker(const QDate &date)
{
    // The date is captured by copy because the hook runs after this function has returned. It
    // stays set until it is replaced, so one call can answer several pickers, as in
    // statusControlsSitBesideTheirTexts, which opens three.
    setDialogHook([date](QDialog *dialog) {
        auto *calendar = dialog->findChild<QCalendarWidget *>(QStringLiteral("calendar"));
        QVERIFY(calendar);
        if (!date.isValid())
            return dialog->reject();
        calendar->setSelectedDate(date);
        dialog->accept();
    });
}

// Reads through the application's own search, so a part of the name is enough: مريم finds مريم
// جواد. The first match is taken, and no match gives an empty Row. The row has the keys
// StudentEdit works with and can be handed to it directly.
Row storedStudent(const QString &name)
{
    const Rows rows = DatabaseManager::instance().getStudents(name, QStringLiteral("search"));
    return rows.isEmpty() ? Row() : rows.first();
}

struct Window
{
    // The blank screen lies below the form, so a screen that closes itself after saving has
    // something to uncover. Showing the window makes the isVisible checks meaningful.
    Window()
    {
        window.resize(900, 800);
        navigator = new Navigator(&window);
        navigator->resize(900, 800);
        navigator->replaceAll(new QWidget);
        window.show();
    }

    QWidget window;
    Navigator *navigator;
};

} // namespace

class TestStudentForms : public QObject
{
    Q_OBJECT

private slots:

    // Fixes the list of levels the tests pick from. It ties the text رابع ابتدائي to class 5,
    // which formSavesEveryFieldAndReadsItBack expects, and holds the levels 3, 5 and 7 looked up
    // by data elsewhere.
    void initTestCase()
    {
        Navigator::setAnimationsEnabled(false);
        Theme::apply(*qApp);
        listOffline::setDataClassSchool(listOffline::listForPreference(QStringLiteral("original")));
    }

    void init()
    {
        m_docs = std::make_unique<test::TestDocuments>();
        setDialogHook({});
    }

    // The hook is cleared as well because several hooks refer to local variables of the test that
    // has just ended, so none may be called after it.
    void cleanup()
    {
        setDialogHook({});
        m_docs.reset();
    }

    // With name and level both missing, the name is asked for first; once it is filled in, the
    // level is. Neither attempt may store a row.
    void saveAsksForNameThenLevel()
    {
        Window w;
        auto *form = new StudentAdd;
        SlideRightRoute(form);
        child<QLineEdit>(form, "nameField")->setText(QString());
        child<QPushButton>(form, "saveButton")->click();
        QCOMPARE(popupText(), QStringLiteral("أدخل اسم الطالب اولاً"));
        child<QLineEdit>(form, "nameField")->setText(QStringLiteral("سارة"));
        child<QPushButton>(form, "saveButton")->click();
        QCOMPARE(popupText(), QStringLiteral("أختر الصف اولاً"));
        QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM student")), 0);
    }

    // Both presses of a double click reach the form after the first save has run; the second
    // finds the button still held and registers nobody.
    void doublePressRegistersOnce()
    {
        Window w;
        auto *form = new StudentAdd;
        SlideRightRoute(form);
        child<QLineEdit>(form, "nameField")->setText(QStringLiteral("سارة"));
        select(form, "levelBox", QStringLiteral("رابع ابتدائي"));
        auto *save = child<QPushButton>(form, "saveButton");
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM student")), 1);
        // Pressed again on purpose later, the same student is registered again once confirmed.
        QString asked;
        setDialogHook([&asked](QDialog *dialog) {
            asked = dialog->objectName();
            dialog->accept();
        });
        QTRY_VERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(asked, QStringLiteral("studentTwinDialog"));
        QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM student")), 2);
    }

    // A student who repeats a stored one (card code, or name, level and section) is stored only
    // once the user confirms, and the question names the other student.
    void repeatedStudentIsConfirmed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("asked"); // the start of the question, or nothing
        // Name and section differ from the stored student, so nothing but the card can cause the
        // question.
        QTest::newRow("same card") << "سارة علي"
                                   << "B"
                                   << "C77"
                                   << "البطاقة نفسها";
        // The spaces around the name must not hide the match with the stored نور حسن.
        QTest::newRow("same name, level and section") << " نور حسن "
                                                      << "A"
                                                      << "null"
                                                      << "يوجد طالب";
        QTest::newRow("same name, other section") << "نور حسن"
                                                  << "B"
                                                  << "null"
                                                  << "";
        // The stored ليلى has the text null as her code, and the new student has no card either.
        // Two missing cards must not count as the same card.
        QTest::newRow("no card on either") << "سارة علي"
                                           << "B"
                                           << "null"
                                           << "";
    }

    // Plays the save twice when a question is expected, first refusing and then confirming.
    // Refusing leaves the 2 students inserted here, confirming makes it 3. When no question is
    // expected, the student is stored at once and one pass is enough.
    void repeatedStudentIsConfirmed()
    {
        QFETCH(QString, name);
        QFETCH(QString, section);
        QFETCH(QString, code);
        QFETCH(QString, asked);
        test::exec("INSERT INTO student (fullname, class, classType, study, gender, code) VALUES "
                   "('نور حسن', 5, 'A', 'صباحي', 'أنثى', 'C77'), ('ليلى', 5, 'A', 'صباحي', 'أنثى', 'null')");
        for (const bool confirm : {false, true}) {
            Window w;
            auto *form = new StudentAdd;
            SlideRightRoute(form);
            child<QLineEdit>(form, "nameField")->setText(name);
            select(form, "levelBox", QStringLiteral("رابع ابتدائي"));
            select(form, "sectionBox", section);
            if (!isNullText(code)) {
                child<QPushButton>(form, "cardButton")->click();
                // The keys go to the name field, not to the form, and the listener must still
                // catch them. A line edit inserts text on key press, and only releases are sent,
                // so the name stays as it was set.
                presentCard(child<QLineEdit>(form, "nameField"), form->findChild<CardReaderListener *>(), code, 10);
                QCOMPARE(form->code(), code);
            }
            QString question;
            setDialogHook([&question, confirm](QDialog *dialog) {
                question = dialog->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text();
                confirm ? dialog->accept() : dialog->reject();
            });
            child<QPushButton>(form, "saveButton")->click();
            setDialogHook({});
            QVERIFY2(asked.isEmpty() ? question.isEmpty() : question.startsWith(asked), qPrintable(question));
            if (!asked.isEmpty())
                QVERIFY(question.contains(QStringLiteral("نور حسن")));
            // For the same card case this gives 0 on the first pass and 1 on the second; a save
            // without a question gives 1 at once.
            const qint64 stored = asked.isEmpty() || confirm ? 1 : 0;
            QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM student")), 2 + stored);
            if (asked.isEmpty())
                break;
            test::exec("DELETE FROM student WHERE stud_id > 2");
        }
    }

    // Goes from the add form to the database and on to the edit form, so a field lost on either
    // way shows up. The edit form is built from the row that was read back, not from the values
    // typed.
    void formSavesEveryFieldAndReadsItBack()
    {
        Window w;
        auto *form = new StudentAdd;
        SlideRightRoute(form);
        child<QLineEdit>(form, "nameField")->setText(QStringLiteral("مريم جواد"));
        select(form, "shiftBox", QStringLiteral("مسائي"));
        select(form, "sectionBox", QStringLiteral("C"));
        select(form, "levelBox", QStringLiteral("رابع ابتدائي"));
        select(form, "genderBox", QStringLiteral("أنثى"));
        select(form, "feeBox", QStringLiteral("تم الدفع"));
        child<QLineEdit>(form, "phone1Field")->setText(QStringLiteral("07701234567"));
        child<QLineEdit>(form, "phone2Field")->setText(QStringLiteral("07807654321"));
        child<QLineEdit>(form, "addressField")->setText(QStringLiteral("بغداد - المنصور"));
        child<QCheckBox>(form, "singleCheck")->setChecked(false);
        QCOMPARE(child<QCheckBox>(form, "singleCheck")->text(), QStringLiteral("اشتراك جماعي"));
        child<QCheckBox>(form, "deferCheck")->setChecked(true);
        answerDatePicker(QDate(2025, 3, 9));
        child<QToolButton>(form, "deferDateButton")->click();
        QCOMPARE(child<QLabel>(form, "deferDateText")->text(), QStringLiteral("2025-03-09"));
        // A date chosen and then unticked is gone.
        child<QCheckBox>(form, "leftCheck")->setChecked(true);
        answerDatePicker(QDate(2025, 4, 1));
        child<QToolButton>(form, "leftDateButton")->click();
        child<QCheckBox>(form, "leftCheck")->setChecked(false);
        // Ticked without choosing a date, which the form accepts: the flag is stored as 1 and the
        // date reads back as the text null.
        child<QCheckBox>(form, "graduateCheck")->setChecked(true);
        child<QPushButton>(form, "cardButton")->click();
        presentCard(form, form->findChild<CardReaderListener *>(), QStringLiteral("0099AB"), 15);
        QCOMPARE(child<QPushButton>(form, "cardButton")->text(), QStringLiteral("احذف واعادة قراءة البطاقة"));
        child<QPushButton>(form, "saveButton")->click();
        QCOMPARE(popupText(), QStringLiteral("تم اضافة طالب جديد بنجاح"));

        Row row = storedStudent(QStringLiteral("مريم"));
        // The level text is stored as class 5 and the paid fee as isFree 2. A chosen day comes
        // back with a time of midnight, while a date that was unticked or not chosen comes back as
        // the text null.
        const QVariantMap expected{{"stud_name", "مريم جواد"},
                                   {"study", "مسائي"},
                                   {"classType", "C"},
                                   {"class_id", 5},
                                   {"gender", "أنثى"},
                                   {"isFree", 2},
                                   {"phone1", "07701234567"},
                                   {"phone2", "07807654321"},
                                   {"address", "بغداد - المنصور"},
                                   {"code", "0099AB"},
                                   {"isSingle", 0},
                                   {"isDeferred", 1},
                                   {"deferDate", "2025-03-09 00:00:00.000"},
                                   {"isLeft", 0},
                                   {"leftDate", "null"},
                                   {"isGraduate", 1},
                                   {"graduateDate", "null"}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(row.value(it.key()).toString(), it.value().toString());

        // The edit form shows every stored value and writes the changes.
        auto *edit = new StudentEdit(row);
        SlideRightRoute(edit);
        QCOMPARE(child<QLineEdit>(edit, "nameField")->text(), QStringLiteral("مريم جواد"));
        QCOMPARE(child<QComboBox>(edit, "shiftBox")->currentText(), QStringLiteral("مسائي"));
        QCOMPARE(child<QComboBox>(edit, "sectionBox")->currentText(), QStringLiteral("C"));
        QCOMPARE(child<QComboBox>(edit, "levelBox")->currentText(), QStringLiteral("رابع ابتدائي"));
        QCOMPARE(child<QComboBox>(edit, "genderBox")->currentText(), QStringLiteral("أنثى"));
        QCOMPARE(child<QComboBox>(edit, "feeBox")->currentText(), QStringLiteral("تم الدفع"));
        QCOMPARE(child<QLineEdit>(edit, "addressField")->text(), QStringLiteral("بغداد - المنصور"));
        QVERIFY(!child<QCheckBox>(edit, "singleCheck")->isChecked());
        QVERIFY(child<QCheckBox>(edit, "deferCheck")->isChecked());
        QCOMPARE(child<QLabel>(edit, "deferDateText")->text(), QStringLiteral("2025-03-09"));
        QVERIFY(!child<QCheckBox>(edit, "leftCheck")->isChecked());
        QVERIFY(child<QCheckBox>(edit, "graduateCheck")->isChecked());
        // A graduation without a date shows the prompt to choose one, not the stored text null.
        QCOMPARE(child<QLabel>(edit, "graduateDateText")->text(), QStringLiteral("اضغط لاختيار التاريخ"));
        QCOMPARE(edit->code(), QStringLiteral("0099AB"));

        select(edit, "shiftBox", QStringLiteral("صباحي"));
        select(edit, "sectionBox", QStringLiteral("E"));
        // Unticking clears both parts of the postponement, the flag and the date. The card code is
        // not touched in the form and must come through the save unchanged.
        child<QCheckBox>(edit, "deferCheck")->setChecked(false);
        child<QPushButton>(edit, "saveButton")->click();
        QCOMPARE(popupText(), QStringLiteral("تم تعديل بنجاح"));
        row = storedStudent(QStringLiteral("مريم"));
        QCOMPARE(row.value("study").toString(), QStringLiteral("صباحي"));
        QCOMPARE(row.value("classType").toString(), QStringLiteral("E"));
        QCOMPARE(row.value("isDeferred").toInt(), 0);
        QCOMPARE(row.value("deferDate").toString(), QStringLiteral("null"));
        QCOMPARE(row.value("code").toString(), QStringLiteral("0099AB"));
    }

    void failedSavesKeepTheForm_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("refusal"); // when the trigger fires; none: the student is gone meanwhile
        QTest::addColumn<QString>("message");
        QTest::newRow("add refused") << false << "BEFORE INSERT ON student" << QStringLiteral("لم يتم حفظ بنجاح");
        QTest::newRow("edit refused") << true << "BEFORE UPDATE ON student" << QStringLiteral("لم يتم حفظ التعديلات");
        QTest::newRow("edit of a student gone meanwhile") << true << "" << QStringLiteral("لم يتم حفظ التعديلات");
    }

    void failedSavesKeepTheForm()
    {
        QFETCH(bool, edit);
        QFETCH(QString, refusal);
        QFETCH(QString, message);
        test::exec(QStringLiteral("INSERT INTO student (fullname, class, study, classType, gender) VALUES ('سارة', 3, "
                                  "'صباحي', 'A', 'أنثى')"));
        const Row stored = storedStudent(QStringLiteral("سارة"));
        // Two kinds of failure are made here. With the trigger, RAISE(ABORT) makes the statement
        // itself fail. With the student deleted, the UPDATE is valid SQL that simply matches no
        // row, so the save must look at more than SQL errors to report it.
        if (refusal.isEmpty())
            test::exec(QStringLiteral("DELETE FROM student"));
        else
            test::exec(
                QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(refusal));
        Window w;
        // The cast gives the conditional the common type StudentForm; the StudentAdd pointer in
        // the other branch then converts to it by itself.
        StudentForm *form = edit ? static_cast<StudentForm *>(new StudentEdit(stored)) : new StudentAdd;
        SlideRightRoute(form);
        child<QLineEdit>(form, "nameField")->setText(QStringLiteral("مريم"));
        select(form, "levelBox", QStringLiteral("رابع ابتدائي"));

        child<QPushButton>(form, "saveButton")->click();
        QCOMPARE(popupText(), message);
        QVERIFY(child<QPushButton>(form, "saveButton")->isVisible());
        QCOMPARE(child<QLineEdit>(form, "nameField")->text(), QStringLiteral("مريم"));
        QCOMPARE(child<QComboBox>(form, "levelBox")->currentText(), QStringLiteral("رابع ابتدائي"));
        QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM student WHERE fullname = 'مريم'")), 0);
    }

    void classChangesThatFailSayTheyFailed_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::newRow("transfer") << false;
        QTest::newRow("merge") << true;
    }

    // One student at level 5 in section B serves both operations: a transfer would change the
    // level to 7, a merge the section to A. Checking class 5 and section B at the end catches
    // either.
    void classChangesThatFailSayTheyFailed()
    {
        QFETCH(bool, merge);
        test::exec(QStringLiteral("INSERT INTO student (fullname, class, classType, study, gender) "
                                  "VALUES ('سارة', 5, 'B', 'صباحي', 'أنثى')"));
        test::exec(
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON student BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        Window w;
        auto *screen = new ClassStudentChange;
        SlideRightRoute(screen);
        // Starts at -1 to tell a hook that did not run from Rejected, which is 0.
        int result = -1;
        // Clicking confirm tries the change while the dialog is open. Reading the result right
        // afterwards shows whether the dialog accepted itself, which it must not do when the
        // change fails.
        setDialogHook([&result](QDialog *dialog) {
            static_cast<ConfirmationDialog *>(dialog)->confirmButton()->click();
            result = dialog->result();
        });
        const char *buttonName = merge ? "mergeButton" : "transferButton";
        if (merge) {
            child<QComboBox>(screen, "operationBox")->setCurrentIndex(1);
            auto *level = child<QComboBox>(screen, "mergeBox");
            level->setCurrentIndex(level->findData(QStringLiteral("5")));
        } else {
            auto *current = child<QComboBox>(screen, "currentBox");
            current->setCurrentIndex(current->findData(QStringLiteral("5")));
            auto *target = child<QComboBox>(screen, "targetBox");
            target->setCurrentIndex(target->findData(QStringLiteral("7")));
        }
        child<QPushButton>(screen, buttonName)->click();

        QCOMPARE(popupText(), QStringLiteral("لم يتم حفظ التعديلات"));
        // The dialog was left open, and the button is back for another try.
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(child<QPushButton>(screen, buttonName)->isVisible());
        QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM student WHERE class = 5 AND classType = 'B'")), 1);
    }

    void importedStudentOpensWithEmptyFields()
    {
        DatabaseManager::instance().addExcel(3, QStringLiteral("A"), {Row{{"name", "نور"}, {"gender", "ذكر"}}},
                                             QStringLiteral("صباحي"));
        test::exec(QStringLiteral("UPDATE student SET isLeft = NULL, isGraduate = NULL"));
        Window w;
        auto *edit = new StudentEdit(storedStudent(QStringLiteral("نور")));
        SlideRightRoute(edit);
        for (const char *name : {"phone1Field", "phone2Field", "addressField"})
            QCOMPARE(child<QLineEdit>(edit, name)->text(), QString());
        QVERIFY(!child<QCheckBox>(edit, "leftCheck")->isChecked());
        QVERIFY(!child<QCheckBox>(edit, "graduateCheck")->isChecked());
        QCOMPARE(child<QPushButton>(edit, "cardButton")->text(), QStringLiteral("قراءة البطاقة"));
        child<QPushButton>(edit, "saveButton")->click();
        QCOMPARE(popupText(), QStringLiteral("تم تعديل بنجاح"));
        const Row row = storedStudent(QStringLiteral("نور"));
        // Saving an untouched form must not write the text null into the code or phone, which read
        // back empty; an absent date, by contrast, does read back as the text null.
        QCOMPARE(row.value("code").toString(), QString());
        QCOMPARE(row.value("phone1").toString(), QString());
        QCOMPARE(row.value("leftDate").toString(), QStringLiteral("null"));
    }

    // A stored value outside the form's choices is kept; no stored value is asked for, never saved empty.
    void editMeetsValuesOutsideItsChoices_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("chosen"); // what the user picks when asked; empty when not asked
        // An empty QVariant becomes SQL NULL in the test, QVariant("") an empty text, and
        // QVariant("null") the word itself. The three count as no value, so the user has to
        // choose.
        QTest::newRow("no section") << "classType"
                                    << "sectionBox" << QVariant() << "B";
        QTest::newRow("blank section") << "classType"
                                       << "sectionBox" << QVariant("") << "C";
        // F is kept although it is not one of the form's own choices: the box shows it and the
        // save writes it back unchanged.
        QTest::newRow("section of the import") << "classType"
                                               << "sectionBox" << QVariant("F") << "";
        QTest::newRow("blank shift") << "study"
                                     << "shiftBox" << QVariant("") << "مسائي";
        QTest::newRow("other gender text") << "gender"
                                           << "genderBox" << QVariant("ذ") << "";
        QTest::newRow("no gender") << "gender"
                                   << "genderBox" << QVariant("null") << "أنثى";
    }

    void editMeetsValuesOutsideItsChoices()
    {
        QFETCH(QString, column);
        QFETCH(QString, box);
        QFETCH(QVariant, stored);
        QFETCH(QString, chosen);
        DatabaseManager::instance().addExcel(3, QStringLiteral("A"), {Row{{"name", "نور"}, {"gender", "ذكر"}}},
                                             QStringLiteral("صباحي"));
        test::exec(QStringLiteral("UPDATE student SET %1 = %2")
                       .arg(column, stored.isNull() ? QStringLiteral("NULL") : "'" + stored.toString() + "'"));
        Window w;
        auto *edit = new StudentEdit(storedStudent(QStringLiteral("نور")));
        SlideRightRoute(edit);
        auto *combo = child<QComboBox>(edit, box.toLatin1().constData());

        // Saves without touching anything. A stored value, even an unlisted one, goes through and
        // the test ends there; a missing one stops the save until the user picks something.
        child<QPushButton>(edit, "saveButton")->click();
        if (chosen.isEmpty()) {
            QCOMPARE(combo->currentText(), stored.toString());
            QCOMPARE(popupText(), QStringLiteral("تم تعديل بنجاح"));
            QCOMPARE(storedStudent(QStringLiteral("نور")).value(column).toString(), stored.toString());
            return;
        }
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(popupText(), QStringLiteral("حدد البيانات اولاً"));
        QCOMPARE(storedStudent(QStringLiteral("نور")).value(column).toString(), stored.toString()); // untouched
        select(edit, box.toLatin1().constData(), chosen);
        child<QPushButton>(edit, "saveButton")->click();
        QCOMPARE(popupText(), QStringLiteral("تم تعديل بنجاح"));
        QCOMPARE(storedStudent(QStringLiteral("نور")).value(column).toString(), chosen);
    }

    // The gap between keys is what tells a reader from a person: gaps of 10 to 15 ms are taken as
    // a card in these tests and 400 ms is not. Even fast keys are ignored while the form is not
    // waiting.
    void cardReaderFillsTheCode_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<QString>("code");
        QTest::newRow("reader") << true << 12 << "7731";
        QTest::newRow("by hand") << true << 400 << "null";
        QTest::newRow("not waiting") << false << 12 << "null";
    }

    void cardReaderFillsTheCode()
    {
        QFETCH(bool, waiting);
        QFETCH(int, gapMs);
        QFETCH(QString, code);
        Window w;
        auto *form = new StudentAdd;
        SlideRightRoute(form);
        auto *button = child<QPushButton>(form, "cardButton");
        if (waiting)
            button->click();
        QCOMPARE(child<QWidget>(form, "cardWaiting")->isVisible(), waiting);
        presentCard(child<QLineEdit>(form, "nameField"), form->findChild<CardReaderListener *>(),
                    QStringLiteral("7731"), gapMs);
        QCOMPARE(form->code(), code);
        // Slow typing leaves the form waiting for a real card, a card ends the waiting, and a form
        // that was not waiting does not start.
        QCOMPARE(form->isWaitingForCard(), waiting && code == QLatin1String("null"));
        QCOMPARE(button->text(), code == QLatin1String("null") ? QStringLiteral("قراءة البطاقة")
                                                               : QStringLiteral("احذف واعادة قراءة البطاقة"));
    }

    // The trigger refuses one name out of three, so the import fails although the other two are
    // valid. None of them may stay stored, and the screen must stay open so that the same list can
    // be saved again.
    void importIsAllOrNothing()
    {
        test::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON student WHEN NEW.fullname = 'مرفوض' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        Window w;
        auto *screen = new Import_Excel_Data;
        SlideRightRoute(screen);
        const int depth = w.navigator->depth();
        // Spaces, a tab, Windows line ends and blank lines are mixed in, and 3 names must remain.
        // The query at the end checks that علي حسن was stored without the surrounding blanks.
        child<QPlainTextEdit>(screen, "namesField")
            ->setPlainText(QStringLiteral("  علي حسن\t\r\n\r\nمرفوض\n\nزهراء\n"));
        QCOMPARE(child<QLabel>(screen, "countText")->text(), QStringLiteral("عدد الطلاب: 3"));
        child<QToolButton>(screen, "processButton")->click();
        QVERIFY(screen->isProcessed());
        auto *save = child<QPushButton>(screen, "saveButton");
        // Saving needs two things besides the names: the tick, which enables the button, and a
        // chosen class, which is asked for on saving.
        QVERIFY(!save->isEnabled());
        child<QCheckBox>(screen, "confirmCheck")->setChecked(true);
        save->click();
        QCOMPARE(popupText(), QStringLiteral("حدد البيانات اولاً"));

        setDialogHook([](QDialog *dialog) {
            child<QComboBox>(dialog, "sectionBox")->setCurrentIndex(1);
            auto *level = child<QComboBox>(dialog, "levelBox");
            level->setCurrentIndex(level->findData(QStringLiteral("3")));
            child<QComboBox>(dialog, "shiftBox")->setCurrentIndex(0);
            child<QPushButton>(dialog, "doneButton")->click();
        });
        child<QPushButton>(screen, "chooseButton")->click();
        save->click();
        QVERIFY(popupText().startsWith(QStringLiteral("حدث خطأ أثناء الإضافة: ")));
        QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM student")), 0);
        QCOMPARE(w.navigator->depth(), depth);

        // With the cause gone, the same button works without entering anything again; the screen
        // then closes, which takes the depth down by one.
        test::exec(QStringLiteral("DROP TRIGGER refuse"));
        save->click();
        QCOMPARE(popupText(), QStringLiteral("تم اضافة كل الطلاب بنجاح"));
        QTRY_COMPARE(w.navigator->depth(), depth - 1);
        QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM student WHERE class = 3 AND classType = 'B' "
                                             "AND study = 'صباحي'")),
                 3);
        QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM student WHERE fullname = 'علي حسن'")), 1);
    }

    // Tapping changes the tapped entry alone; the other keeps ذكر, the gender both start with.
    void tappingAnEntrySwitchesItsGender()
    {
        Window w;
        auto *screen = new Import_Excel_Data;
        SlideRightRoute(screen);
        child<QPlainTextEdit>(screen, "namesField")->setPlainText(QStringLiteral("أ\nب"));
        child<QToolButton>(screen, "processButton")->click();
        auto *list = screen->findChild<CardListView *>();
        emit list->cardClicked(1);
        QCOMPARE(screen->entries().at(1).value("gender").toString(), QStringLiteral("أنثى"));
        QCOMPARE(screen->entries().at(0).value("gender").toString(), QStringLiteral("ذكر"));
        // Back to editing: a changed text starts every gender afresh.
        child<QToolButton>(screen, "processButton")->click();
        child<QPlainTextEdit>(screen, "namesField")->setPlainText(QStringLiteral("أ\nب\nج"));
        QCOMPARE(screen->entries().at(1).value("gender").toString(), QStringLiteral("ذكر"));
    }

    void statusControlsSitBesideTheirTexts_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("800") << 800;
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }

    void statusControlsSitBesideTheirTexts()
    {
        QFETCH(int, width);
        Window w;
        w.window.resize(width, 800);
        w.navigator->resize(width, 800);
        auto *form = new StudentAdd;
        SlideRightRoute(form);
        answerDatePicker(QDate(2024, 3, 5));
        // The gap between two widgets, in window coordinates, whichever comes first.
        auto gap = [form](QWidget *a, QWidget *b) {
            const QRect ra(a->mapTo(form, QPoint()), a->size());
            const QRect rb(b->mapTo(form, QPoint()), b->size());
            // One of the two differences is the distance and the other is negative, so the larger
            // one is taken; overlapping widgets give a negative result. With a from 100 to 119 and
            // b from 150 to 249 it is the larger of -149 and 31.
            return std::max(ra.left() - rb.right(), rb.left() - ra.right());
        };
        for (const char *key : {"defer", "left", "graduate"}) {
            // Joins key and part, so defer and DateText give deferDateText. The returned
            // QByteArray lives until the end of the calling statement, which keeps constData valid
            // for the lookup.
            auto name = [key](const char *part) { return QByteArray(key).append(part); };
            auto *section = child<QWidget>(form, name("Section").constData());
            auto *check = child<QCheckBox>(section, name("Check").constData());
            auto *button = child<QToolButton>(section, name("DateButton").constData());
            check->setChecked(true);
            button->click();
            // Lets pending layout work finish, so the positions measured below are the final ones.
            QCoreApplication::processEvents();
            auto *dateText = child<QLabel>(section, name("DateText").constData());
            QCOMPARE(dateText->text(), QStringLiteral("2024-03-05"));
            QLabel *title = nullptr;
            // The title is not looked up by name; it is taken from the section's direct child
            // labels as the last one with text.
            for (QLabel *label : section->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
                if (!label->text().isEmpty())
                    title = label;
            }
            QVERIFY(title);
            QVERIFY2(gap(check, title) < 60, qPrintable(QString::number(gap(check, title))));
            // The date is painted next to its button, not across the form.
            const int textEnd = dateText->fontMetrics().horizontalAdvance(dateText->text());
            // The label can be wider than its text, so its own right edge says little and the
            // text's width is used instead. A label at 100 with 70 pixels of text ends at 169 as a
            // QRect, and a button at 200 is then 31 away, within the limit of 80.
            const QRect dateRect(dateText->mapTo(form, QPoint()), QSize(textEnd, dateText->height()));
            const QRect buttonRect(button->mapTo(form, QPoint()), button->size());
            QVERIFY2(buttonRect.left() - dateRect.right() < 80,
                     qPrintable(QStringLiteral("%1 %2").arg(dateRect.right()).arg(buttonRect.left())));
        }
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
};

QTEST_MAIN(TestStudentForms)
#include "tst_students_forms.moc"

/*
 * Drives the student screens as a user would, by clicking widgets found by object name, typing
 * into fields and emitting list signals, then checks the rows shown, the popup text and the stored
 * data. Students are inserted with SQL first, a Window is then built, and the screen under test is
 * pushed onto its navigator, so it meets the data when it opens. Documents, app settings and the
 * dialog hook outlive a single screen, so init puts them back before the next test or data row.
 */
#include "TestSupport.h"
#include "TypeText.h"
#include "common/BottomSheet.h"
#include "common/BusyState.h"
#include "common/CardList.h"
#include "common/CardReaderListener.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/ShowPDF.h"
#include "levels/listOffline.h"
#include "print/PrintOutcome.h"
#include "settings/AppSettings.h"
#include "shell/Theme.h"
#include "students/CardTest.h"
#include "students/ClassStudentChange.h"
#include "students/GraduatingStudents.h"
#include "students/StudentCardDelegate.h"
#include "students/StudentEdit.h"
#include "students/Student_Manage.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>
#include <ctime>

using namespace calvetra;

namespace {

// Gives an empty string when there is no popup. A popup that exists but is hidden still gives its
// text, so a test that needs silence has to look at visibility as well, as printEntry does.
QString popupText()
{
    return MessagePopup::current() ? MessagePopup::current()->text() : QString();
}

// name, level, section, shift, gender, code (NULL when empty), deferred (NULL when -1), date
void addStudent(const QString &name, int level = 2, const QString &section = QStringLiteral("A"),
                const QString &shift = QStringLiteral("صباحي"), const QString &code = QString(), int deferred = 0,
                const QString &date = QStringLiteral("2025-01-01 08:00:00"))
{
    // The first two arg calls fill %1 and %2, and the last fills %3 to %7 in a single pass. A code
    // of C77 goes in quoted as 'C77', while a null QString, which {} also makes, becomes a bare
    // NULL, as does a negative deferred.
    test::exec(QStringLiteral("INSERT INTO student (fullname, class, classType, study, gender, code, isDeferred, date) "
                              "VALUES ('%1', %2, '%3', '%4', 'ذكر', %5, %6, '%7')")
                   .arg(name)
                   .arg(level)
                   .arg(section, shift,
                        code.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + code + QLatin1Char('\''),
                        deferred < 0 ? QStringLiteral("NULL") : QString::number(deferred), date));
}

QStringList names(const Rows &rows)
{
    QStringList list;
    for (const Row &row : rows)
        list << row.value(QStringLiteral("stud_name")).toString();
    return list;
}

// QComboBox emits activated for a choice made by the user, not for setCurrentIndex, so the signal
// is emitted by hand. A failed QVERIFY leaves this helper only; the calling test runs on.
void choose(QComboBox *box, int index)
{
    QVERIFY(box);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void triggerMenu(QWidget *screen, const QString &value)
{
    auto *button = screen->findChild<QToolButton *>(QStringLiteral("studentMenuButton"));
    QVERIFY(button && button->menu());
    for (QAction *action : button->menu()->actions()) {
        if (action->objectName() == value)
            return action->trigger();
    }
    QFAIL("menu entry not found");
}

// A shown window holding the navigator every screen is pushed on.
struct Window
{
    // Puts a blank screen at the bottom of the stack before a test pushes its own. The window has
    // to be shown because isVisible is true only when the parents are shown too, and several tests
    // check it.
    Window()
    {
        window.resize(900, 700);
        navigator = new Navigator(&window);
        navigator->resize(900, 700);
        navigator->replaceAll(new QWidget);
        window.show();
    }

    template <typename Screen, typename... Args> Screen *open(Args &&...args)
    {
        auto *screen = new Screen(std::forward<Args>(args)...);
        SlideRightRoute(screen);
        return screen;
    }

    QWidget window;
    Navigator *navigator;
};

} // namespace

class TestStudents : public QObject
{
    Q_OBJECT

private slots:

    // With animations off, a pushed screen can be read from the navigator right after the click
    // that opened it. The level list is fixed because the tests look up levels such as 2, 5 and 7
    // by their data.
    void initTestCase()
    {
        Navigator::setAnimationsEnabled(false);
        Theme::apply(*qApp);
        listOffline::setDataClassSchool(listOffline::listForPreference(QStringLiteral("original")));
    }

    // New documents give a student table whose ids start at 1 again, which
    // refusedDeleteKeepsTheStudent depends on. Settings loaded by one printEntry row would
    // otherwise reach the settings missing row, and a hook left by classChangeAndMerge would still
    // refer to that test's local counter.
    void init()
    {
        m_docs = std::make_unique<test::TestDocuments>();
        AppSettings::reset();
        setDialogHook({});
    }

    // Destroys the old documents before init makes the next ones; the assignment there alone would
    // build the new object while the old one still existed.
    void cleanup() { m_docs.reset(); }

    void searchAndClear()
    {
        addStudent(QStringLiteral("علي كريم"));
        addStudent(QStringLiteral("زينب حسن"));
        addStudent(QStringLiteral("أحمد علي"));
        Window w;
        auto *screen = w.open<Student_Manage>();
        QAbstractItemModelTester tester(screen->list()->rowModel());
        QCOMPARE(screen->rows().size(), 3);
        // Added last but listed first: the list follows the names, not the order of insertion.
        QCOMPARE(names(screen->rows()).first(), QStringLiteral("أحمد علي"));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("appBarTitle"))->text(), QStringLiteral(" الطلاب : 3"));

        screen->findChild<QToolButton *>(QStringLiteral("searchAction"))->click();
        auto *field = screen->findChild<QLineEdit *>(QStringLiteral("searchField"));
        QVERIFY(field->isVisible());
        field->setText(QStringLiteral("علي"));
        // By name, wherever the text sits in it.
        QCOMPARE(names(screen->rows()), QStringList({QStringLiteral("أحمد علي"), QStringLiteral("علي كريم")}));
        QCOMPARE(screen->list()->rowModel()->rowCount(), 2);
        // Erasing by hand keeps the last result.
        field->setText(QString());
        QCOMPARE(screen->rows().size(), 2);
        screen->findChild<QToolButton *>(QStringLiteral("searchClear"))->click();
        QCOMPARE(screen->rows().size(), 3);
        QCOMPARE(screen->mode(), QStringLiteral("show"));
    }

    void searchFindsVariantSpellings_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("hamza") << u"احمد"_qs << QStringList{u"أحمد محمد علي"_qs};
        QTest::newRow("taa marbuta") << u"فاطمه"_qs << QStringList{u"فاطمة حسن"_qs};
        QTest::newRow("hamza below") << u"ابراهيم"_qs << QStringList{u"إبراهيم خليل"_qs};
        // The stored name has محمد between the two typed words, so the words must match separately
        // and not as one run of text.
        QTest::newRow("first and last name") << u"احمد علي"_qs << QStringList{u"أحمد محمد علي"_qs};
        QTest::newRow("alef maqsura, any order") << u"كريم مصطفي"_qs << QStringList{u"مصطفى كريم"_qs};
    }

    void searchFindsVariantSpellings()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        for (const QString &name : {u"أحمد محمد علي"_qs, u"فاطمة حسن"_qs, u"إبراهيم خليل"_qs, u"مصطفى كريم"_qs})
            addStudent(name);
        Window w;
        auto *screen = w.open<Student_Manage>();
        screen->findChild<QToolButton *>(QStringLiteral("searchAction"))->click();
        test::typeText(screen->findChild<QLineEdit *>(QStringLiteral("searchField")), typed);
        QCOMPARE(names(screen->rows()), expected);
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("emptyText"))->isHidden());
    }

    // Both students match the typed name in one spelling or the other, but only the first is a
    // graduate. The search must therefore add to the screen's graduate condition and not replace
    // it.
    void graduatesSearchFindsVariantSpellings()
    {
        addStudent(u"إبراهيم خليل"_qs, 5);
        addStudent(u"ابراهيم علي"_qs, 5);
        test::exec(u"UPDATE student SET isGraduate = 1 WHERE fullname = 'إبراهيم خليل'"_qs);
        Window w;
        auto *screen = w.open<GraduatingStudents>();
        screen->findChild<QToolButton *>(QStringLiteral("searchAction"))->click();
        test::typeText(screen->findChild<QLineEdit *>(QStringLiteral("searchField")), u"ابراهيم"_qs);
        QCOMPARE(names(screen->rows()), QStringList{u"إبراهيم خليل"_qs});
    }

    // The five students vary in level, section and shift, so that the filter steps have something
    // to leave out. A section without a level gives an empty list and a message, not the students
    // of that section.
    void filterNeedsALevel()
    {
        addStudent(QStringLiteral("قديم"), 2, QStringLiteral("A"), QStringLiteral("صباحي"), {}, 0,
                   QStringLiteral("2024-01-01 08:00:00"));
        addStudent(QStringLiteral("جديد"), 2, QStringLiteral("A"), QStringLiteral("صباحي"), {}, 0,
                   QStringLiteral("2025-06-01 08:00:00"));
        addStudent(QStringLiteral("مسائي"), 2, QStringLiteral("A"), QStringLiteral("مسائي"));
        addStudent(QStringLiteral("شعبة ب"), 2, QStringLiteral("B"));
        addStudent(QStringLiteral("صف اخر"), 3);
        Window w;
        auto *screen = w.open<Student_Manage>();
        screen->findChild<QToolButton *>(QStringLiteral("filterAction"))->click();
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("filterPanel"))->isVisible());

        choose(screen->findChild<QComboBox *>(QStringLiteral("sectionBox")), 0);
        QVERIFY(screen->rows().isEmpty());
        auto *empty = screen->findChild<QLabel *>(QStringLiteral("emptyText"));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("لايوجد طالب في هذا الصف"));

        auto *level = screen->findChild<QComboBox *>(QStringLiteral("levelBox"));
        // The level is looked up by item data, since its position in the box need not match its
        // number. The shift box is untouched, yet the evening student is left out, so morning is
        // in force. Of the five, level 2 drops one, section A one and morning one, which leaves
        // two.
        choose(level, level->findData(QStringLiteral("2")));
        QCOMPARE(names(screen->rows()), QStringList({QStringLiteral("جديد"), QStringLiteral("قديم")}));
        choose(screen->findChild<QComboBox *>(QStringLiteral("shiftBox")), 1);
        QCOMPARE(names(screen->rows()), QStringList({QStringLiteral("مسائي")}));

        screen->findChild<QToolButton *>(QStringLiteral("filterClear"))->click();
        QCOMPARE(screen->rows().size(), 5);
    }

    // An empty message marks the case that should succeed. In the no rows case the chosen level is
    // 5 while the only student is at level 2; the settings missing case has a level and a student,
    // so nothing but the settings can stop it.
    void printEntry_data()
    {
        QTest::addColumn<bool>("chooseLevel");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QString>("message");
        QTest::newRow("no rows") << true << 5 << true << QStringLiteral("لا توجد بيانات لطباعتها");
        QTest::newRow("no level") << false << 2 << true << QStringLiteral("أختر المرحلة والدراسة وكلاس اولاً ثم اطبع");
        QTest::newRow("settings missing") << true << 2 << false << kSettingsMissingMessage;
        QTest::newRow("pdf") << true << 2 << true << QString();
    }

    void printEntry()
    {
        QFETCH(bool, chooseLevel);
        QFETCH(int, level);
        QFETCH(bool, settings);
        QFETCH(QString, message);
        addStudent(QStringLiteral("طالب اول"));
        if (settings) {
            AppSettings::loadFromRow(
                {{QStringLiteral("infoApp"), QStringLiteral("1")},
                 {QStringLiteral("titleApp"), QStringLiteral("معهد النور")},
                 {QStringLiteral("subTitleApp"), QStringLiteral("NUR")},
                 {QStringLiteral("logoApp"), QString::fromLatin1(AppSettings::defaultLogo().toBase64())},
                 {QStringLiteral("theYear"), QStringLiteral("2025-2026")}});
        }
        Window w;
        auto *screen = w.open<Student_Manage>();
        if (chooseLevel) {
            auto *box = screen->findChild<QComboBox *>(QStringLiteral("levelBox"));
            choose(box, box->findData(QString::number(level)));
        }
        const int depth = w.navigator->depth();
        triggerMenu(screen, QStringLiteral("print"));
        // Printing may still be at work when the menu action returns. QTRY_VERIFY runs the event
        // loop until the busy veil is gone, and only then is the outcome read.
        QTRY_VERIFY(!busyVeil(screen));
        if (message.isEmpty()) {
            QVERIFY2(w.navigator->depth() == depth + 1, qPrintable(popupText()));
            auto *preview = qobject_cast<Route *>(w.navigator->top())->screen();
            QVERIFY(qobject_cast<ShowPDF *>(preview));
            QVERIFY(popupText().isEmpty() || !MessagePopup::current()->isVisible());
        } else {
            QCOMPARE(popupText(), message);
            QCOMPARE(w.navigator->depth(), depth);
        }
    }

    void postponedCardIsShadedAndCardlessShowsNoBadgeOrCode()
    {
        // The leading أ and ب fix the name order, so the postponed student is row 0 and the other
        // row 1.
        addStudent(QStringLiteral("أ مؤجل"), 2, QStringLiteral("A"), QStringLiteral("صباحي"), QStringLiteral("C77"), 1);
        addStudent(QStringLiteral("ب عادي"), 2, QStringLiteral("A"), QStringLiteral("صباحي"), {}, -1);
        Window w;
        auto *screen = w.open<Student_Manage>();
        CardListView *list = screen->list();
        QCOMPARE(screen->rows().size(), 2);
        const QImage image = list->viewport()->grab().toImage();
        // Samples one point inside the card: a card at (10, 5) is read at (18, 67). The point must
        // land on background and not on text or a border. List coordinates are used as image
        // pixels, which agree at a device pixel ratio of 1.
        auto backgroundAt = [&](int row) {
            const QRect card = CardDelegate::cardRect(list->visualRect(list->rowModel()->index(row)));
            return image.pixelColor(card.left() + 8, card.top() + 62);
        };
        QCOMPARE(backgroundAt(0), StudentCardDelegate::backgroundFor(screen->rows().at(0)));
        QCOMPARE(backgroundAt(1), QColor(Qt::white));
        // Without this, both cards could be white and the two checks above would still pass.
        QVERIFY(backgroundAt(0) != backgroundAt(1));

        // The bulk-imported student (NULL code) shows no card line in the sheet.
        screen->openCardSheet(1);
        BottomSheet *sheet = BottomSheet::openOn(screen);
        QVERIFY(sheet);
        QStringList lines;
        for (QLabel *label : sheet->findChildren<QLabel *>())
            lines << label->text();
        QVERIFY(!lines.join(QLatin1Char('|')).contains(QStringLiteral("رقم البطاقة")));
        sheet->dismiss();
        screen->openCardSheet(0);
        lines.clear();
        for (QLabel *label : BottomSheet::openOn(screen)->findChildren<QLabel *>())
            lines << label->text();
        QVERIFY(lines.contains(QStringLiteral("رقم البطاقة : C77")));
    }

    void refusedDeleteKeepsTheStudent()
    {
        addStudent(QStringLiteral("دافع"));
        addStudent(QStringLiteral("حر"));
        // Teacher, subject, cycle and payment are inserted in the order in which they refer to
        // each other, and each takes id 1 in the fresh tables. The payment's student 1 is دافع,
        // the first one added.
        test::exec(QStringLiteral("INSERT INTO teachers (fullname) VALUES ('مدرس')"));
        test::exec(QStringLiteral("INSERT INTO subjects (sub_title) VALUES ('رياضيات')"));
        test::exec(QStringLiteral("INSERT INTO cycles (cost, currency, percentage, teacher, subject) "
                                  "VALUES (1000, 'IQD', 10, 1, 1)"));
        test::exec(QStringLiteral("INSERT INTO pay (student, cycles, money, currency, payment_method, year) "
                                  "VALUES (1, 1, 500, 'IQD', 'نقدي', '2025')"));
        Window w;
        auto *screen = w.open<Student_Manage>();
        QCOMPARE(names(screen->rows()), QStringList({QStringLiteral("حر"), QStringLiteral("دافع")}));

        // Row 1 is دافع, because the list is in name order and not in id order.
        emit screen->list()->buttonClicked(QStringLiteral("delete"), 1);
        BottomSheet *sheet = BottomSheet::openOn(screen);
        QVERIFY(sheet);
        sheet->findChild<QPushButton *>(QStringLiteral("deleteNow"))->click();
        QCOMPARE(popupText(), QStringLiteral("لم يتم حذف بنجاح"));
        QCOMPARE(BottomSheet::openOn(screen), sheet);
        QCOMPARE(screen->rows().size(), 2);
        QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM student")), 2);
        sheet->dismiss();

        emit screen->list()->buttonClicked(QStringLiteral("delete"), 0);
        BottomSheet::openOn(screen)->findChild<QPushButton *>(QStringLiteral("deleteNow"))->click();
        QCOMPARE(popupText(), QStringLiteral("تم الحذف بنجاح"));
        QCOMPARE(names(screen->rows()), QStringList({QStringLiteral("دافع")}));
        QTRY_VERIFY(BottomSheet::openOn(screen) == nullptr);
    }

    // The second student is at the same level but not a graduate, so the list starts with one row
    // and is empty once the first is unticked.
    void graduateLeavesTheListWhenUnticked()
    {
        addStudent(QStringLiteral("خريج"), 5);
        addStudent(QStringLiteral("طالب"), 5);
        test::exec(QStringLiteral("UPDATE student SET isGraduate = 1 WHERE fullname = 'خريج'"));
        Window w;
        auto *screen = w.open<GraduatingStudents>();
        QCOMPARE(names(screen->rows()), QStringList({QStringLiteral("خريج")}));
        emit screen->list()->buttonClicked(QStringLiteral("edit"), 0);
        auto *edit = qobject_cast<StudentEdit *>(qobject_cast<Route *>(w.navigator->top())->screen());
        QVERIFY(edit);
        edit->findChild<QCheckBox *>(QStringLiteral("graduateCheck"))->setChecked(false);
        edit->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        QCOMPARE(popupText(), QStringLiteral("تم تعديل بنجاح"));
        closeScreen(edit);
        QTRY_VERIFY(screen->rows().isEmpty());
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("emptyText"))->isVisible());
    }

    // Transfer moves a level's students to another level and keeps section and shift; merge then
    // puts the sections of one level into A. The student at level 6 belongs to neither step and
    // must stay unchanged.
    void classChangeAndMerge()
    {
        addStudent(QStringLiteral("ب"), 5, QStringLiteral("B"));
        addStudent(QStringLiteral("ه"), 5, QStringLiteral("E"), QStringLiteral("مسائي"));
        addStudent(QStringLiteral("و"), 6, QStringLiteral("C"));
        Window w;
        auto *screen = w.open<ClassStudentChange>();
        // Counts the confirmations, which shows that a missing or equal target is turned down
        // before the user is asked: 0 after both attempts, 1 after the valid one.
        int dialogs = 0;
        // The cast is unchecked, so only a ConfirmationDialog may open while this hook is set.
        setDialogHook([&](QDialog *dialog) {
            ++dialogs;
            static_cast<ConfirmationDialog *>(dialog)->confirmButton()->click();
        });
        auto *current = screen->findChild<QComboBox *>(QStringLiteral("currentBox"));
        auto *target = screen->findChild<QComboBox *>(QStringLiteral("targetBox"));
        auto *transfer = screen->findChild<QPushButton *>(QStringLiteral("transferButton"));
        current->setCurrentIndex(current->findData(QStringLiteral("5")));
        transfer->click();
        QCOMPARE(popupText(), QStringLiteral("أختر الصفوف اولاً"));
        target->setCurrentIndex(target->findData(QStringLiteral("5")));
        transfer->click();
        QCOMPARE(popupText(), QStringLiteral("لايجوز اختيار نفس الصف"));
        QCOMPARE(dialogs, 0);
        target->setCurrentIndex(target->findData(QStringLiteral("7")));
        transfer->click();
        QCOMPARE(dialogs, 1);
        QCOMPARE(popupText(), QStringLiteral("تم التحويل بنجاح"));
        QCOMPARE(test::scalar(QStringLiteral(
                     "SELECT COUNT(*) FROM student WHERE class = 7 AND "
                     "((classType = 'B' AND study = 'صباحي') OR (classType = 'E' AND study = 'مسائي'))")),
                 2);

        screen->findChild<QComboBox *>(QStringLiteral("operationBox"))->setCurrentIndex(1);
        auto *merge = screen->findChild<QComboBox *>(QStringLiteral("mergeBox"));
        merge->setCurrentIndex(merge->findData(QStringLiteral("7")));
        screen->findChild<QPushButton *>(QStringLiteral("mergeButton"))->click();
        QCOMPARE(popupText(), QStringLiteral("تم الدمج بنجاح"));
        QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM student WHERE class = 7 AND classType = 'A'")), 2);
        QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM student WHERE classType = 'C'")), 1);
    }

    // Two students hold the card K1, and the one with the later date is shown.
    void cardTestShowsTheNewestHolder()
    {
        addStudent(QStringLiteral("قديم"), 2, QStringLiteral("A"), QStringLiteral("صباحي"), QStringLiteral("K1"), 0,
                   QStringLiteral("2024-01-01 08:00:00"));
        addStudent(QStringLiteral("جديد"), 2, QStringLiteral("A"), QStringLiteral("صباحي"), QStringLiteral("K1"), 0,
                   QStringLiteral("2025-01-01 22:30:00"));
        // The stamp is UTC; the card check shows Baghdad's clock (UTC+3).
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Asia/Baghdad");
        tzset();
        // A failed check returns from the test early, so the zone is restored by a scope guard.
        // The old value is captured by copy; an empty one counts as not set, and TZ is then
        // removed.
        const auto restoreZone = qScopeGuard([zone] {
            if (zone.isEmpty())
                qunsetenv("TZ");
            else
                qputenv("TZ", zone);
            tzset();
        });
        Window w;
        auto *screen = w.open<CardTest>();
        auto *reader = screen->findChild<CardReaderListener *>();
        QVERIFY(reader);
        // A clock of the test's own makes the time between keys exact, whatever the speed of the
        // machine.
        qint64 clock = 1000;
        reader->setClock([&] { return clock; });
        // Plays the card reader through key releases only, with the character in the event's text,
        // and ends with Return. The first K1 arrives at 1010 and 1020 and Return at 1030; the
        // second continues from there.
        auto type = [&](const QString &code) {
            for (const QChar ch : code) {
                clock += 10;
                QTest::sendKeyEvent(QTest::Release, screen, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            }
            clock += 10;
            QTest::sendKeyEvent(QTest::Release, screen, Qt::Key_Return, QString(), Qt::NoModifier);
        };
        type(QStringLiteral("K1"));
        QVERIFY(screen->foundRows().isEmpty()); // not waiting yet
        screen->findChild<QPushButton *>(QStringLiteral("cardButton"))->click();
        type(QStringLiteral("K1"));
        QVERIFY(!screen->isWaitingForCard());
        const QString details = screen->findChild<QLabel *>(QStringLiteral("cardDetails"))->text();
        // U+2068 and U+2069 isolate the value, so that its direction does not reorder the Arabic
        // label around it.
        QVERIFY(details.contains(QStringLiteral("الاسم : \u2068جديد\u2069")));
        QVERIFY(details.contains(QStringLiteral("رقم البطاقة : \u2068K1\u2069")));
        QVERIFY(details.contains(QStringLiteral("الهاتف الاول : \n")));
        // 22:30 UTC plus three hours is 01:30 on the next day, so the date changes as well as the
        // hour.
        QVERIFY(details.contains(QStringLiteral("تاريخ الاضافة : \u20682025-01-02 01:30:00\u2069")));

        // An unknown card: its code is shown, with a message that names it, and no student.
        screen->findChild<QPushButton *>(QStringLiteral("cardButton"))->click();
        type(QStringLiteral("X9"));
        QVERIFY(screen->foundRows().isEmpty());
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("cardDetails"))->text(),
                 QStringLiteral("رقم البطاقة : X9"));
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("cardDetails"))->isVisible());
        QCOMPARE(popupText(), unknownCardMessage(QStringLiteral("X9")));
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
};

QTEST_MAIN(TestStudents)
#include "tst_students.moc"

/*
 * Drives the main window, the start-up database check and the About screen with simulated clicks
 * and checks what a user would see. Most tests build a Shell, which puts the home page on the
 * window's Navigator, then find widgets by object name and read the outcome from navigator depth,
 * window geometry or label text. Dialogs are answered by a hook that has to be installed with
 * setDialogHook before the action that raises them; cleanup() takes it away again. A few tests do
 * without the Shell because they need the splash phase, a closed database or a freely resizable
 * host. main() is written by hand because the offscreen screen must be configured before
 * QApplication exists.
 */
#include "TestSupport.h"
#include "app/Paths.h"
#include "common/Dialogs.h"
#include "common/Navigator.h"
#include "db/DatabaseManager.h"
#include "settings/Preferences.h"
#include "shell/About.h"
#include "shell/AboutDetails.h"
#include "shell/AdminPanel.h"
#include "shell/HomeScreen.h"
#include "shell/InfoApp.h"
#include "shell/MyApp.h"
#include "shell/MyHomePageWindows.h"
#include "shell/ParagraphText.h"
#include "shell/PlaceholderScreen.h"
#include "shell/StartupDatabase.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <SQLiteCpp/Database.h>

using namespace calvetra;

namespace {

// Compared letter for letter with the dialog's message, so a change of wording in the program has
// to be repeated here.
const QString kQuestion = QStringLiteral("هل أنت متأكد أنك تريد الخروج من التطبيق؟");

// The window as the program shows it once the splash screen has handed over.
struct Shell
{
    // Declared before the window so that it is set up first and destroyed last; the window never
    // outlives its test documents.
    test::TestDocuments docs;
    MyApp window;

    Shell()
    {
        window.setUpWindow();
        // The tests count on the home page being the only route after this: depth() is 2 after one
        // push and 1 again after the pop.
        PageTransition(new MyHomePageWindows);
        // deleteLater() only posts an event, and no event loop is running here to handle it.
        // Without this, a replaced page could still turn up in findChild() beside the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Navigator *navigator() const { return window.navigator(); }

    HomeScreen *home() const { return window.findChild<HomeScreen *>(); }

    // Searches the topmost route only, because pages below it can hold widgets of the same name,
    // such as maximizeButton. Without a name the type alone decides.
    template <typename T> T *inTop(const QString &name = {}) const { return navigator()->top()->findChild<T *>(name); }
};

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY2 returns from this helper only. On a null widget the failure is recorded and the click
// is skipped, but the calling test carries on with its next statement.
void click(QWidget *widget)
{
    QVERIFY2(widget, "widget not found");
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Receives the links the About screen opens.
class LinkCatcher : public QObject
{
    Q_OBJECT

public:
    // Kept in the order of opening, which the About test compares.
    QList<QUrl> urls;

public slots:

    // Called through the meta-object by the name "open" given to setUrlHandler, so a rename here
    // must be made there as well.
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the test of the same name, and that test runs once for each row.
class TestShell : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase()
    {
        // Lets the tests look at depth() and top() right after a click, without waiting for a
        // transition.
        Navigator::setAnimationsEnabled(false);
        // Fixed here because the About test expects this exact number behind the "V".
        QCoreApplication::setApplicationVersion(QStringLiteral("2.4.1"));
    }

    // Runs after each test and each data row, also when one has failed. The hooks capture local
    // variables by reference, so a hook left installed would refer to variables that no longer
    // exist.
    void cleanup() { setDialogHook({}); }

    // Crosses two ways of closing with two answers: the way must not matter, only the answer. The
    // answer column holds the object name of the button to press.
    void exitQuestion_data()
    {
        QTest::addColumn<bool>("viaTitleBar");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("title bar, no") << true << "exitNo" << true;
        QTest::newRow("title bar, yes") << true << "exitYes" << false;
        QTest::newRow("system close, no") << false << "exitNo" << true;
        QTest::newRow("system close, yes") << false << "exitYes" << false;
    }

    void exitQuestion()
    {
        QFETCH(bool, viaTitleBar);
        QFETCH(QString, answer);
        QFETCH(bool, staysOpen);
        Shell shell;
        QStringList asked;
        // Plays the user: notes the question, then presses the button of this row. Each dialog
        // adds one entry, so comparing the whole list also catches a question asked twice.
        setDialogHook([&](QDialog *dialog) {
            asked << dialog->findChild<QLabel *>(QStringLiteral("dialogMessage"))->text();
            click(dialog->findChild<QPushButton *>(answer));
        });

        if (viaTitleBar)
            click(shell.window.findChild<QWidget *>(QStringLiteral("myApp"))
                      ->findChild<QWidget *>(QStringLiteral("closeButton")));
        else
            shell.window.close();

        QCOMPARE(asked, QStringList{kQuestion});
        QCOMPARE(shell.window.isVisible(), staysOpen);
        if (staysOpen) {
            // Still answering: a later request asks again.
            shell.window.close();
            QCOMPARE(asked.size(), 2);
        }
    }

    // The test body compares the file column with "garbage"; any other text selects the version 1
    // database.
    void databaseThatCannotOpenStopsStartUp_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("what");
        QTest::newRow("not a database") << "garbage" << "ملف قاعدة البيانات ليس قاعدة بيانات صالحة.";
        QTest::newRow("upgrade that fails")
            << "version 1 with an expenses table" << "تعذر فتح ملف قاعدة البيانات أو تحديثه، ولم يتم تغيير أي شيء فيه.";
    }

    void databaseThatCannotOpenStopsStartUp()
    {
        QFETCH(QString, file);
        QFETCH(QString, what);
        test::TestDocuments docs;
        // QFile does not create missing folders, so this has to come before either kind of file is
        // written.
        QDir().mkpath(QFileInfo(docs.databaseFile()).absolutePath());
        if (file == QLatin1String("garbage")) {
            QFile out(docs.databaseFile());
            QVERIFY(out.open(QIODevice::WriteOnly));
            // The bytes lack the header that starts an SQLite file, so the file opens but is no
            // database. Leaving the block closes it, which flushes the bytes before they are read
            // back below.
            out.write(QByteArray(4096, 'x'));
        } else {
            test::fixtures::buildVersion1(docs.databaseFile());
            SQLite::Database db(docs.databaseFile().toStdString(), SQLite::OPEN_READWRITE);
            // Put in place before start-up so that the upgrade from version 1 fails. The
            // connection closes at the end of the block, ahead of the snapshot and of the
            // program's own attempt to open the file.
            db.exec("CREATE TABLE expenses (x TEXT)");
        }
        // Taken once the file is complete and compared at the end: a failed start must not change
        // a single byte.
        const QByteArray before = fileContents(docs.databaseFile());
        QStringList shown;
        setDialogHook([&](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(box);
            shown << box->text() << box->informativeText();
            box->accept();
        });

        QVERIFY(!openDatabaseAtStartUp());
        // The hook notes two strings for each box, so a size of 2 means that exactly one message
        // appeared.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.first(), what);
        QVERIFY2(shown.last().contains(docs.databaseFile()), qPrintable(shown.last()));
        QVERIFY(!DatabaseManager::instance().isOpen());
        QCOMPARE(fileContents(docs.databaseFile()), before);
    }

    // Uses no Shell on purpose: without its PageTransition the window is still on the splash
    // screen, where closing must go through unasked.
    void closeDuringSplashNeedsNoAnswer()
    {
        test::TestDocuments docs;
        MyApp window;
        window.setUpWindow();
        int asked = 0;
        setDialogHook([&](QDialog *) { ++asked; });
        window.close();
        QCOMPARE(asked, 0);
        QVERIFY(!window.isVisible());
    }

    void maximizeThenRestoreThroughTheTitleBar()
    {
        Shell shell;
        const QRect area = shell.window.screen()->availableGeometry();
        QVERIFY2(area.width() > 800 && area.height() > 600, "the test screen must be larger than 800 × 600");
        QCOMPARE(shell.window.geometry(), area); // starts maximised

        // Searched inside the widget named myApp, because a pushed screen has a maximizeButton of
        // its own.
        QWidget *maximize = shell.window.findChild<QWidget *>(QStringLiteral("myApp"))
                                ->findChild<QWidget *>(QStringLiteral("maximizeButton"));
        click(maximize);
        QCOMPARE(shell.window.size(), QSize(800, 600));
        // If the available area is the whole 1366 × 768 screen set up in main(), its center() is
        // (682, 383) after integer division, which an 800 × 600 window reaches at position (283,
        // 84).
        QCOMPARE(shell.window.geometry().center(), area.center());
        click(maximize);
        QCOMPARE(shell.window.geometry(), area);
    }

    void everyTitleBarShowsTheWindowState()
    {
        Shell shell;
        auto *homeButton = shell.window.findChild<QWidget *>(QStringLiteral("myApp"))
                               ->findChild<QToolButton *>(QStringLiteral("maximizeButton"));
        // Pushes a second screen with its own title bar, so that two maximize buttons exist at
        // once and can be compared.
        click(shell.window.findChild<QWidget *>(QStringLiteral("myApp"))
                  ->findChild<QWidget *>(QStringLiteral("titleBarIcon")));
        auto *pushedButton = shell.inTop<QToolButton>(QStringLiteral("maximizeButton"));
        QVERIFY(pushedButton && pushedButton != homeButton);
        // QIcon cannot be compared by content, so both icons are rendered at the same size and
        // compared as images.
        auto symbol = [](QToolButton *button) { return button->icon().pixmap(22, 22).toImage(); };
        QCOMPARE(symbol(pushedButton), symbol(homeButton));
        // The tooltip names what a click would do, not the present state: "restore" while
        // maximised, "enlarge" once restored.
        QCOMPARE(pushedButton->toolTip(), QStringLiteral("استعادة"));

        // Restored from the pushed screen, the frame below shows the same.
        click(pushedButton);
        QCOMPARE(shell.window.size(), QSize(800, 600));
        QCOMPARE(homeButton->toolTip(), QStringLiteral("تكبير"));
        QCOMPARE(symbol(homeButton), symbol(pushedButton));
    }

    void draggingAMaximisedWindowRestoresItUnderTheMouse()
    {
        Shell shell;
        QWidget *bar = shell.window.findChild<QWidget *>(QStringLiteral("CustomWindowTitleBar"));
        const QRect area = shell.window.screen()->availableGeometry();
        QCOMPARE(shell.window.geometry(), area);
        const QPoint pressAt(bar->width() / 2, 25);
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, pressAt);
        QCOMPARE(shell.window.geometry(), area); // a press alone changes nothing

        // Worked out in global coordinates because the bar itself moves and shrinks during the
        // drag. With the bar across the top of a 1366 pixel wide window at (0, 0), the press is at
        // (683, 25) and the target at (713, 145).
        const QPoint to = bar->mapToGlobal(pressAt) + QPoint(30, 120);
        // Built by hand to say that the left button is held: NoButton is the button that caused
        // the event, as for any move, and LeftButton is the state during it. sendEvent() delivers
        // it at once, so the geometry can be checked on the next line.
        QMouseEvent move(QEvent::MouseMove, bar->mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QCOMPARE(shell.window.size(), QSize(800, 600));
        QVERIFY2(QRect(bar->mapToGlobal(QPoint()), bar->size()).contains(to), "the bar stays under the mouse");
        // Mapped again, since the bar has moved and the earlier local position no longer matches
        // the pointer.
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, bar->mapFromGlobal(to));
    }

    void railOrBottomBarKeepsThePage()
    {
        test::TestDocuments docs;
        QWidget host;
        // Right to left, as the rail is expected on the right edge below.
        host.setLayoutDirection(Qt::RightToLeft);
        auto *layout = new QVBoxLayout(&host);
        // Without margins the page is exactly as wide as the host, which the width check in the
        // loop relies on.
        layout->setContentsMargins(0, 0, 0, 0);
        auto *home = new HomeScreen;
        layout->addWidget(home);
        host.resize(900, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        auto *rail = home->findChild<QWidget *>(QStringLiteral("navRail"));
        auto *bar = home->findChild<QWidget *>(QStringLiteral("bottomBar"));
        auto *pages = home->findChild<QStackedWidget *>(QStringLiteral("homePages"));
        QVERIFY(rail->isVisible());
        QVERIFY(!bar->isVisible());
        // QRect::right() is left + width - 1, so a rail touching the edge of a 900 pixel wide page
        // ends at 899.
        QCOMPARE(rail->geometry().right(), home->width() - 1); // the start side is the right

        click(home->findChild<QWidget *>(QStringLiteral("railItem2")));
        QCOMPARE(home->selectedIndex(), 2);
        QVERIFY(qobject_cast<AdminPanel *>(pages->currentWidget()));

        // The switch lies between 599 and 600. The order crosses it in both directions, so the
        // open page has to survive each kind of change.
        const QList<QPair<int, bool>> widths = {{599, false}, {400, false}, {600, true}, {1200, true}, {500, false}};
        for (const auto &[width, wide] : widths) {
            host.resize(width, 600);
            // Shows that the layout really went down to this width; a larger minimum width would
            // make the visibility checks below say nothing about it.
            QCOMPARE(home->width(), width);
            QCOMPARE(rail->isVisible(), wide);
            QCOMPARE(bar->isVisible(), !wide);
            QVERIFY(qobject_cast<AdminPanel *>(pages->currentWidget()));
            auto *entry =
                home->findChild<QAbstractButton *>(wide ? QStringLiteral("railItem2") : QStringLiteral("barItem2"));
            QVERIFY(entry->isChecked());
        }

        // Narrow: the bar switches pages too, and the page survives going wide again.
        click(home->findChild<QWidget *>(QStringLiteral("barItem3")));
        host.resize(800, 600);
        QCOMPARE(home->selectedIndex(), 3);
        QVERIFY(home->findChild<QAbstractButton *>(QStringLiteral("railItem3"))->isChecked());
    }

    void adminEntryOpensItsScreen_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("label");
        // The order matters: position i belongs to the button named adminButton followed by i + 1,
        // so "الاحصائية" is adminButton1 and "أمين الصندوق" is adminButton14.
        const QStringList labels = {"الاحصائية", "المعلمين",   "الطلاب",      "الطلاب المتخرجين", "المواد الدراسية",
                                    "الدورات",   "الاشتراكات", "الدفع",       "الكورس الدراسي",   "تغير المراحل",
                                    "المصاريف",  "الدرجات",    "سجل العمليات", "أمين الصندوق"};
        for (int i = 0; i < labels.size(); ++i)
            QTest::newRow(qPrintable(QString::number(i + 1))) << i + 1 << labels.at(i);
    }

    void adminEntryOpensItsScreen()
    {
        QFETCH(int, order);
        QFETCH(QString, label);
        Shell shell;
        // The buttons are on page 2 of the home screen, which has to be selected before they are
        // visible and can be clicked.
        click(shell.home()->findChild<QWidget *>(QStringLiteral("railItem2")));
        auto *button = shell.home()->findChild<QPushButton *>(QStringLiteral("adminButton%1").arg(order));
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->text(), label);
        QCOMPARE(button->width(), 300);

        click(button);
        QCOMPARE(shell.navigator()->depth(), 2);
        QVERIFY(shell.inTop<QWidget>(QStringLiteral("CustomWindowTitleBar"))->isVisible());
        // Every entry opens its real screen, titled as that screen is.
        auto *route = qobject_cast<Route *>(shell.navigator()->top());
        // The navigator's top widget is a Route around the screen, so the type check has to look
        // at route->screen().
        QVERIFY(route);
        QVERIFY(!qobject_cast<PlaceholderScreen *>(route->screen()));
        QVERIFY(route->screen()->isVisible());

        shell.navigator()->pop();
        QCOMPARE(shell.navigator()->depth(), 1);
        // The page chosen before the push is still selected, so returning does not reset the home
        // screen.
        QCOMPARE(shell.home()->selectedIndex(), 2);
    }

    void titleBarIconOpensTheSettings()
    {
        Shell shell;
        click(shell.window.findChild<QWidget *>(QStringLiteral("myApp"))
                  ->findChild<QWidget *>(QStringLiteral("titleBarIcon")));
        QCOMPARE(shell.navigator()->depth(), 2);
        QVERIFY(shell.inTop<InfoApp>());
        QVERIFY(shell.inTop<QWidget>(QStringLiteral("CustomWindowTitleBar"))->isVisible());
    }

    void aboutShowsTheVersionAndOpensItsEntries()
    {
        Shell shell;
        LinkCatcher catcher;
        for (const char *scheme : {"tel", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
        // Runs on every way out, also when a failed check returns early. Declared after catcher,
        // it is destroyed first, so the handlers are gone before the object they point to.
        const auto unset = qScopeGuard([] {
            for (const char *scheme : {"tel", "https", "file"})
                QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        });
        // Two of the maker's entries are filled in; the others are not shown at all.
        Preferences::setValue(Preferences::kContactPhone, QStringLiteral("+964 770 123 4567"));
        Preferences::setValue(Preferences::kContactTelegram, QStringLiteral("https://t.me/calvetra"));

        click(shell.home()->findChild<QWidget *>(QStringLiteral("aboutButton")));
        QCOMPARE(shell.navigator()->depth(), 2);
        QVERIFY(shell.inTop<About>());
        QCOMPARE(shell.inTop<QLabel>(QStringLiteral("versionText"))->text(), QStringLiteral("V 2.4.1"));
        QCOMPARE(shell.inTop<QLabel>(QStringLiteral("H1"))->text(), QStringLiteral("Calvetra"));
        const QList<ParagraphText *> paragraphs = shell.inTop<About>()->findChildren<ParagraphText *>();
        QCOMPARE(paragraphs.size(), 6);
        const QStringList openings = {"Calvetra", "أولاً،", "ثانيًا،", "ثالثًا،", "رابعًا،", "باختصار،"};
        for (int i = 0; i < 6; ++i)
            QVERIFY(paragraphs.at(i)->plainText().startsWith(openings.at(i)));

        // A contact without a value has no widget at all; a hidden one would still be found and
        // fail here.
        QVERIFY(!shell.inTop<QWidget>(QStringLiteral("contactPictures")));
        QVERIFY(!shell.inTop<QWidget>(QStringLiteral("contactVideo")));
        QCOMPARE(shell.inTop<QPushButton>(QStringLiteral("contactPhone"))->text(), QStringLiteral("+964 770 123 4567"));
        click(shell.inTop<QWidget>(QStringLiteral("contactPhone")));
        click(shell.inTop<QWidget>(QStringLiteral("contactTelegram")));
        // The label keeps the spaces of the phone number while the link drops them: "+964 770 123
        // 4567" becomes "tel:+9647701234567".
        QCOMPARE(catcher.urls,
                 (QList<QUrl>{QUrl(QStringLiteral("tel:+9647701234567")), QUrl(QStringLiteral("https://t.me/calvetra"))}));

        // Where the data lives, and the folder opened.
        const QString folder = Paths::databaseDir();
        QCOMPARE(shell.inTop<QLabel>(QStringLiteral("dataFolder"))->text(), QDir::toNativeSeparators(folder));
        click(shell.inTop<QWidget>(QStringLiteral("openDataFolder")));
        QCOMPARE(catcher.urls.last(), QUrl::fromLocalFile(folder));

        // Each bundled font's licence reads in full, then back.
        click(shell.inTop<QWidget>(QStringLiteral("licence:Cairo")));
        QCOMPARE(shell.navigator()->depth(), 3);
        const QString licence = shell.inTop<QPlainTextEdit>(QStringLiteral("licenceText"))->toPlainText();
        QVERIFY(licence.startsWith(QStringLiteral("Copyright")));
        QVERIFY(licence.contains(QStringLiteral("SIL OPEN FONT LICENSE Version 1.1")));
        shell.navigator()->pop();
        QCOMPARE(shell.navigator()->depth(), 2);
        // Back on the About screen, the other two fonts are checked only for having an entry.
        for (const QString &family : {QStringLiteral("Tajawal"), QStringLiteral("Noto Kufi Arabic")})
            QVERIFY(shell.inTop<QWidget>(QStringLiteral("licence:") + family));

        click(shell.inTop<QWidget>(QStringLiteral("developerEntry")));
        QCOMPARE(shell.navigator()->depth(), 3);
        auto *details = shell.inTop<AboutDetails>();
        QVERIFY(details);
        QCOMPARE(details->tag(), QStringLiteral("1"));
        QVERIFY(details->findChild<QLabel *>(QStringLiteral("detailsTown"))->text().startsWith(QLatin1Char('@')));
    }

    // Needs the contact values stored by the test above to be gone by now. The data folder entry
    // does not depend on them and has to remain.
    void aboutWithoutContactsShowsNone()
    {
        Shell shell;
        click(shell.home()->findChild<QWidget *>(QStringLiteral("aboutButton")));
        for (const char *name : {"contactTelegram", "contactPictures", "contactVideo", "contactPhone"})
            QVERIFY(!shell.inTop<QWidget>(QString::fromLatin1(name)));
        QVERIFY(shell.inTop<QWidget>(QStringLiteral("openDataFolder")));
    }
};

// The offscreen screen is 800 × 600 by default, the very size a restore goes back to; give the
// tests a laptop-sized screen instead.
int main(int argc, char *argv[])
{
    // Removes the folder when main() returns, so the screen file stays available for as long as
    // the application runs.
    QTemporaryDir config;
    // Only the plain value is replaced; another platform, or offscreen with options of its own, is
    // left as the caller set it.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString file = config.filePath(QStringLiteral("screen.json"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1366, "height": 768,
                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        out.close();
        // Must happen before QApplication is constructed, because its constructor loads the
        // platform plugin and reads this variable.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file));
    }
    QApplication app(argc, argv);
    TestShell test;
    // QTEST_MAIN would do this by itself; a main() written by hand has to.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shell.moc"

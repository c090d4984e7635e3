/*
 * Drives the backup page, the damage banner and the warning about automatic copies through real
 * widgets, each test on its own temporary documents. File dialogs are answered by a script,
 * questions by a dialog hook and the restart by a counter, and these must be set before the click
 * that needs them. The helpers put recognisable data into the live file, make copies of it and
 * read back the texts on show. A test then tells which file is live by its student's name or by
 * the number of students. cleanup() takes back the shared hooks and state between tests.
 */
#include "TestSupport.h"
#include "app/Clock.h"
#include "app/Paths.h"
#include "backup/AutoBackup.h"
#include "backup/AutomaticCopies.h"
#include "backup/Backup.h"
#include "backup/BackupService.h"
#include "backup/BackupWarning.h"
#include "backup/DamageBanner.h"
#include "backup/DamageWarning.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/Seams.h"
#include "db/DatabaseManager.h"
#include "settings/AppSettings.h"
#include "shell/Theme.h"
#include "state/Attendance_Provider.h"
#include "state/Degree_Provider.h"
#include "state/Providers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace calvetra;

namespace {

// Points the temporary folder (where the backup's copy goes) at a folder of its own.
class TempFolder
{
public:
    // m_dir is created before this body runs, so it lies in the previous temporary folder, and
    // lookups of TMPDIR from here on land inside it.
    TempFolder()
        : m_saved(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    }

    // Runs before the members are destroyed, so the variable is put back before the folder is
    // removed. An empty TMPDIR is treated like an unset one, as qgetenv() returns the same for
    // both.
    ~TempFolder()
    {
        if (m_saved.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_saved);
    }

    // Lists files and folders by name. Hidden entries are left out, since the filter does not ask
    // for them.
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

// The page as the home screen shows it: inside the navigator of a shown window.
struct Frame
{
    // The navigator is in no layout, so it gets the window's size by hand. A test that resizes the
    // window has to resize the navigator as well.
    Frame()
    {
        window.resize(900, 760);
        navigator = new Navigator(&window);
        navigator->resize(window.size());
        page = new Backup;
        navigator->replaceAll(page);
        window.show();
    }

    // Gives null for a name the page does not have, so the names must match the object names set
    // by the page.
    QPushButton *button(const char *name) const { return page->findChild<QPushButton *>(QLatin1String(name)); }

    // Searches the whole window, not just the page, for the notice. An empty result also stands
    // for no notice at all, and the tests use it to check that none was shown.
    QString notice() const
    {
        auto *label = window.findChild<QLabel *>(QStringLiteral("noticeText"));
        return label ? label->text() : QString();
    }

    // Held by value: its destructor deletes the navigator, which is its child, so the raw pointers
    // below must not be used after the frame is gone.
    QWidget window;
    Navigator *navigator;
    Backup *page;
};

// Empty when no popup is open, so comparing with an empty string checks that nothing was reported.
QString popupText()
{
    return MessagePopup::current() ? MessagePopup::current()->text() : QString();
}

// Leaves one student and one title in the live file. The students are deleted first and the
// setting row with id 1 is replaced, so a second call takes the place of the first instead of
// adding to it.
void addInstitute(const QString &student, const QString &title)
{
    SQLite::Database &db = DatabaseManager::instance().database();
    db.exec("DELETE FROM student");
    SQLite::Statement insert(db, "INSERT INTO student (fullname, class, study, gender) VALUES (?, 2, 'صباحي', 'ذكر')");
    insert.bind(1, student.toStdString());
    insert.exec();
    SQLite::Statement setting(db, "INSERT OR REPLACE INTO setting (id, infoApp, titleApp, subTitleApp, descriptionApp, "
                                  "logoApp, theYear, theAddress, thePhone) VALUES (1, 1, ?, '', '', '', '', '', '')");
    setting.bind(1, title.toStdString());
    setting.exec();
}

// Every text of a dialog, joined.
QString dialogText(QDialog *dialog)
{
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

// A backup of "نسخة" / "معهد النسخة", made before the live file changed to "الحالي" / "معهد الحالي".
// Empty when the backup failed.
QString backupThenChange(const test::TestDocuments &docs)
{
    addInstitute(QStringLiteral("نسخة"), QStringLiteral("معهد النسخة"));
    const QString backup = docs.filePath(QStringLiteral("backup.db"));
    // Goes straight to the service, without the page, so no dialog script is needed and no notice
    // or popup comes from this step.
    if (!BackupService().backupTo(backup).ok())
        return {};
    addInstitute(QStringLiteral("الحالي"), QStringLiteral("معهد الحالي"));
    return backup;
}

// Reads the first row without an ORDER BY, so the answer is clear just when the table holds one
// student, as it does after addInstitute().
QString liveStudent()
{
    return QString::fromStdString(
        DatabaseManager::instance().database().execAndGet("SELECT fullname FROM student").getString());
}

// A day of December 2026.
QDateTime at(int day, const QTime &time = QTime(8, 30))
{
    // The default time gives the morning copies their stamp: at(17) is 2026-12-17 08:30, the text
    // the page's status line is compared with.
    return QDateTime(QDate(2026, 12, day), time);
}

// One automatic copy at `time`, waited for.
bool copyAt(AutoBackup &backup, const QDateTime &time)
{
    // Moves the fixed clock and leaves it there, so callers hold a test::FixedClock for the length
    // of the test. The result is false when the copy did not start or was not finished within 30
    // seconds.
    Clock::setFixed(time);
    return backup.start() && backup.waitFor(30000);
}

// Replaces the students with `count` numbered ones, so the number of students marks a state of the
// file: a copy made after setStudents(3) is known by its 3.
void setStudents(int count)
{
    test::exec(QStringLiteral("DELETE FROM student"));
    for (int i = 0; i < count; ++i)
        test::exec(QStringLiteral("INSERT INTO student (fullname, class, study, gender) VALUES ('طالب %1', 2, "
                                  "'صباحي', 'ذكر')")
                       .arg(i + 1));
}

// Gives the text as test::shownText() returns it, which can differ from the raw label text. A
// missing label gives an empty string.
QString labelText(const QWidget *parent, const char *name)
{
    const auto *label = parent->findChild<QLabel *>(QLatin1String(name));
    return label ? test::shownText(label->text()) : QString();
}

} // namespace

class TestBackupPage : public QObject
{
    Q_OBJECT

private slots:

    // Both settings belong to the whole process, so once before the first test is enough. The
    // application object already exists here, as QTEST_MAIN creates it.
    void initTestCase()
    {
        Navigator::setAnimationsEnabled(false);
        Theme::apply(*qApp);
    }

    // Runs after a failed test too. The scripts and hooks often capture a test's local variables
    // by reference, so they must be gone before another test could call them. The holders and the
    // damage warning are shared objects and would otherwise carry their state into the next test.
    void cleanup()
    {
        FileDialogs::setScript({});
        setDialogHook({});
        Backup::setRestartAction({});
        providers::resetAll();
        DamageWarning::instance().clear();
    }

    void pageShowsEveryTextRightToLeft()
    {
        // Declared before the frame and so destroyed after it: the documents outlive the page that
        // works on them.
        test::TestDocuments docs;
        Frame frame;
        QCOMPARE(frame.page->layoutDirection(), Qt::RightToLeft);
        QStringList shown;
        for (const QLabel *label : frame.page->findChildren<QLabel *>())
            shown << label->text();
        for (const QPushButton *button : frame.page->findChildren<QPushButton *>())
            shown << button->text();
        const QStringList expected = {
            "نسخة احتياطية",
            "كيف أؤمن النظام بالكامل في خطوة واحدة؟",
            "BackUP & Restore",
            "قاعدة البيانات",
            "خزن النظام بالكامل في ملف واحد",
            "ملاحظة: لا يجب أن تشارك الملف هذا مع أحد",
            "عمل نسخة احتياطية",
            "استعادة نسخة احتياطية",
            "حذف التخزين المؤقت بالكامل",
            "تعتبر هذا الخطوة اصلاح للتطبيق",
            "يمكنك استعادتها في أي وقت في حال حدوث مشكلة أو أردت حذف التطبيق وإعادة تثبيته أو نقل بيانات إلى جهاز آخر",
        };
        // Looks for each expected text among all labels and buttons, so further texts on the page
        // do not fail the test. The message names the text that was not found.
        for (const QString &text : expected)
            QVERIFY2(shown.contains(text), qPrintable(text));

        // Set CALVETRA_GRAB_DIR to look at the page.
        const QString grabDir = qEnvironmentVariable("CALVETRA_GRAB_DIR");
        if (!grabDir.isEmpty()) {
            // One usual size, one narrow and one low, to see how the page adapts. The short wait
            // lets the new layout be painted before the grab.
            for (const QSize size : {QSize(900, 760), QSize(420, 700), QSize(700, 420)}) {
                frame.window.resize(size);
                frame.navigator->resize(size);
                QTest::qWait(50);
                frame.window.grab().save(QDir(grabDir).filePath(
                    QStringLiteral("backup_page_%1x%2.png").arg(size.width()).arg(size.height())));
            }
        }
    }

    void backupIsSavedWhereTheUserChooses()
    {
        test::TestDocuments docs;
        TempFolder temp;
        // The date goes into the suggested file name without leading zeros, 2024-3-5, and the time
        // of day is not part of it.
        test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 12)));
        addInstitute(QStringLiteral("سارة محمد"), QStringLiteral("معهد الأمل"));
        Frame frame;
        QString suggested;
        const QString destination = docs.filePath(QStringLiteral("نسختي.db"));
        // Answers the save dialog with the destination and keeps the path it was offered. Another
        // kind of dialog would get an empty path, which counts as cancelled.
        FileDialogs::setScript([&](FileDialogs::Kind kind, const QString &, const QString &path) {
            if (kind != FileDialogs::Kind::Save)
                return QString();
            suggested = path;
            return destination;
        });

        QTest::mouseClick(frame.button("backupButton"), Qt::LeftButton);
        QCOMPARE(suggested, QDir(Paths::documentsDir()).filePath("backup_2024-3-5_Institute_mardelle.db"));
        QCOMPARE(frame.notice(), QStringLiteral("تم إنشاء نسخة احتياطية بنجاح"));
        if (const QString grabDir = qEnvironmentVariable("CALVETRA_GRAB_DIR"); !grabDir.isEmpty())
            frame.window.grab().save(QDir(grabDir).filePath(QStringLiteral("backup_notice.png")));
        QVERIFY(DatabaseManager::instance().isOpen());
        // The copy holds everything but the log's note of the backup itself, made after it.
        QCOMPARE(test::scalar("SELECT kind = 'backup' FROM audit_log ORDER BY id DESC LIMIT 1"), 1);
        // Opened read-only, so counting cannot change the copy. For the log, the copy's count plus
        // one must equal the live count; for the students both must be the same.
        SQLite::Database copy(destination.toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(copy.execAndGet("SELECT COUNT(*) FROM audit_log").getInt64() + 1,
                 test::scalar("SELECT COUNT(*) FROM audit_log"));
        QCOMPARE(copy.execAndGet("SELECT COUNT(*) FROM student").getInt64(),
                 test::scalar("SELECT COUNT(*) FROM student"));
    }

    void cancellingTheSaveDialogLeavesOnlyTheTemporaryCopy()
    {
        test::TestDocuments docs;
        TempFolder temp;
        test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 12)));
        addInstitute(QStringLiteral("سارة محمد"), QStringLiteral("معهد الأمل"));
        Frame frame;
        // Taken after the frame is built and before the click, so a difference afterwards can come
        // from the backup alone.
        const QStringList documentsBefore = QDir(docs.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        FileDialogs::setScript([](FileDialogs::Kind, const QString &, const QString &) { return QString(); });

        QTest::mouseClick(frame.button("backupButton"), Qt::LeftButton);
        // The copy is written to the temporary folder before the user is asked where to save it,
        // so it is there even though the dialog was cancelled.
        QCOMPARE(temp.entries(), QStringList({"backup_2024-3-5_Institute_mardelle.db"}));
        QCOMPARE(QDir(docs.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), documentsBefore);
        // The database folder must hold the live file and nothing else, so no journal or half-made
        // copy was left beside it.
        QCOMPARE(QDir(Paths::databaseDir()).entryList(QDir::Files), QStringList({"calvetra.db"}));
        QVERIFY(frame.notice().isEmpty());
        // Cancelling is the user's choice and not a failure, so there is neither a success notice
        // nor an error popup.
        QVERIFY(popupText().isEmpty());
        QVERIFY(DatabaseManager::instance().isOpen());
        QCOMPARE(liveStudent(), QStringLiteral("سارة محمد"));
    }

    void backupThatCannotBeWrittenSaysSo()
    {
        test::TestDocuments docs;
        TempFolder temp;
        Frame frame;
        // The folders on this path do not exist, so the copy cannot be put there and the page has
        // to report it.
        const QString destination = docs.filePath(QStringLiteral("no/such/folder/backup.db"));
        FileDialogs::setScript([&](FileDialogs::Kind, const QString &, const QString &) { return destination; });

        QTest::mouseClick(frame.button("backupButton"), Qt::LeftButton);
        QCOMPARE(popupText(), QStringLiteral("لم يتم إنشاء النسخة الاحتياطية"));
        QVERIFY(frame.notice().isEmpty());
        QVERIFY(DatabaseManager::instance().isOpen());
    }

    void damagedDatabaseIsToldAndPointsToThisPage()
    {
        test::TestDocuments docs;
        TempFolder temp;
        addInstitute(QStringLiteral("سارة محمد"), QStringLiteral("معهد الأمل"));
        // Closed first, so the live connection neither answers from pages it has in memory nor
        // writes over the damage.
        DatabaseManager::instance().close();
        {
            SQLite::Database db(Paths::databaseFile().toStdString(), SQLite::OPEN_READONLY);
            // SQLite counts pages from 1, so page n starts at (n - 1) * page_size: with a root
            // page of 5 and pages of 4096 bytes, the write goes to offset 16384.
            const qint64 root = db.execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'student'").getInt64();
            QFile file(Paths::databaseFile());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek((root - 1) * db.execAndGet("PRAGMA page_size").getInt64()));
            // Overwrites the start of the student table's root page, where SQLite keeps the page
            // header. The file header and the schema on page 1 stay whole, so it still looks like
            // a database until that table is read.
            file.write(QByteArray(64, '\xFF'));
        }
        Frame frame;
        // The check runs in the background, so its popup comes later and has to be waited for.
        Backup::checkInBackground(&frame.window);
        QTRY_VERIFY(popupText().startsWith(QStringLiteral("ملف قاعدة البيانات تالف")));
        // The banner keeps saying it after the popup is gone.
        QVERIFY(DamageWarning::instance().active());
        QVERIFY(popupText().contains(QStringLiteral("النسخة الاحتياطية")));

        const QString destination = docs.filePath(QStringLiteral("backup.db"));
        FileDialogs::setScript([&](FileDialogs::Kind, const QString &, const QString &) { return destination; });
        // A backup of a damaged file must be refused: the popup gives the reason, and no file may
        // appear at the chosen place, where it could pass for a good copy.
        QTest::mouseClick(frame.button("backupButton"), Qt::LeftButton);
        QVERIFY(popupText().startsWith(QStringLiteral("قاعدة البيانات تالفة، فلم يتم إنشاء النسخة الاحتياطية")));
        QVERIFY(!QFile::exists(destination));
        QVERIFY(frame.notice().isEmpty());
    }

    void restoreReportsWhatHappened_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("restored");
        QTest::newRow("a backup") << "backup"
                                  << "" << true;
        QTest::newRow("a text file") << "text"
                                     << "الملف المختار ليس نسخة احتياطية صالحة" << false;
        // Choosing the live file itself is turned down with the same message as a file that is no
        // database.
        QTest::newRow("the database in use") << "live"
                                             << "الملف المختار ليس نسخة احتياطية صالحة" << false;
        QTest::newRow("cancelled") << ""
                                   << "" << false;
    }

    void restoreReportsWhatHappened()
    {
        QFETCH(QString, choice);
        QFETCH(QString, message);
        QFETCH(bool, restored);
        test::TestDocuments docs;
        TempFolder temp;
        // Empties the settings in memory, so the title checked at the end has to come from the
        // restored file.
        AppSettings::reset();
        const QString backup = backupThenChange(docs);
        QVERIFY(!backup.isEmpty());
        const QString text = docs.filePath(QStringLiteral("names.txt"));
        {
            QFile file(text);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("سارة\nعلي\n");
        }
        // The "cancelled" row falls through to a null string, which is what the scripted dialog
        // returns when the user picks nothing.
        const QString chosen = choice == QLatin1String("backup") ? backup
                               : choice == QLatin1String("text") ? text
                               : choice == QLatin1String("live") ? Paths::databaseFile()
                                                                 : QString();

        Frame frame;
        int restarts = 0;
        Backup::setRestartAction([&] { ++restarts; });
        FileDialogs::setScript([&](FileDialogs::Kind kind, const QString &, const QString &) {
            return kind == FileDialogs::Kind::Open ? chosen : QString();
        });
        QStringList questions;
        // Confirms each question and keeps its text. The rows that restore nothing expect an empty
        // list, which shows that an unusable file is turned down before anything is asked.
        setDialogHook([&](QDialog *dialog) {
            questions << dialogText(dialog);
            qobject_cast<ConfirmationDialog *>(dialog)->confirmButton()->click();
        });
        QTest::mouseClick(frame.button("restoreButton"), Qt::LeftButton);

        QCOMPARE(popupText(), message);
        QCOMPARE(restarts, restored ? 1 : 0);
        // Asked first, naming the file's date, its students and payments and the safety copy.
        QCOMPARE(questions.size(), restored ? 1 : 0);
        if (restored) {
            const QString question = questions.first();
            QVERIFY2(question.contains(QFileInfo(backup).lastModified().toString("yyyy-MM-dd HH:mm")),
                     qPrintable(question));
            // The two escapes are Unicode isolate marks around the number, which keep it in
            // left-to-right order within the Arabic sentence. The backup was made with one student
            // and no payments.
            QVERIFY(question.contains(QStringLiteral("عدد الطلاب: \u20661\u2069")));
            QVERIFY(question.contains(QStringLiteral("عدد الدفعات: \u20660\u2069")));
            QVERIFY(question.contains(QStringLiteral("نسخة أمان")));
            // Afterwards, where the previous data went.
            QVERIFY(frame.notice().startsWith(QStringLiteral("تم استعادة النسخة الاحتياطية بنجاح\n")));
            // The restore made a single safety copy, so first() is the one the notice has to name,
            // written with the platform's separators.
            QVERIFY2(frame.notice().contains(QDir::toNativeSeparators(BackupService::safetyCopies().first())),
                     qPrintable(frame.notice()));
        } else {
            QVERIFY(frame.notice().isEmpty());
        }
        QVERIFY(DatabaseManager::instance().isOpen());
        QCOMPARE(liveStudent(), restored ? QStringLiteral("نسخة") : QStringLiteral("الحالي"));
        if (restored)
            QCOMPARE(AppSettings::current().titleApp, QStringLiteral("معهد النسخة"));
    }

    // A backup with broken references: refused unless the user says so a second time.
    void brokenReferencesAskASecondTime_data()
    {
        QTest::addColumn<int>("confirmations");
        QTest::addColumn<bool>("restored");
        // `confirmations` is how many questions get a yes: with 1 the first is accepted and the
        // second declined, with 2 both are accepted.
        QTest::newRow("the second question declined") << 1 << false;
        QTest::newRow("both confirmed") << 2 << true;
    }

    void brokenReferencesAskASecondTime()
    {
        QFETCH(int, confirmations);
        QFETCH(bool, restored);
        test::TestDocuments docs;
        TempFolder temp;
        const QString backup = backupThenChange(docs);
        QVERIFY(!backup.isEmpty());
        // A connection for this one statement, closed when it ends. SQLite does not check foreign
        // keys unless a connection asks for it, so payments of students 9999 and 9998, who do not
        // exist, can be stored.
        SQLite::Database(backup.toStdString(), SQLite::OPEN_READWRITE)
            .exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year) VALUES "
                  "(9999, 1, 5, 'د.ع', 'نقداً', '2024'), (9998, 1, 5, 'د.ع', 'نقداً', '2024')");

        Frame frame;
        int restarts = 0;
        Backup::setRestartAction([&] { ++restarts; });
        FileDialogs::setScript([&](FileDialogs::Kind, const QString &, const QString &) { return backup; });
        QStringList questions;
        setDialogHook([&](QDialog *dialog) {
            questions << dialogText(dialog);
            auto *confirm = qobject_cast<ConfirmationDialog *>(dialog);
            // The current question is already in the list here. With one confirmation, the first
            // question sees size 1 and is confirmed, the second sees 2 and is cancelled.
            if (questions.size() <= confirmations)
                confirm->confirmButton()->click();
            else
                confirm->cancelButton()->click();
        });
        QTest::mouseClick(frame.button("restoreButton"), Qt::LeftButton);
        QCOMPARE(questions.size(), 2);
        // Both bad rows are in the pay table, so the total is 2 and the list by table reads pay
        // (2).
        QVERIFY2(questions.at(1).contains(QStringLiteral("\u20662\u2069 من السجلات")), qPrintable(questions.at(1)));
        QVERIFY(questions.at(1).contains(QStringLiteral("\u2066pay (2)\u2069")));
        QCOMPARE(restarts, restored ? 1 : 0);
        QCOMPARE(liveStudent(), restored ? QStringLiteral("نسخة") : QStringLiteral("الحالي"));
        // Declining the second question leaves no safety copy behind, as well as the old data in
        // place and no restart.
        QCOMPARE(BackupService::safetyCopies().size(), restored ? 1 : 0);
    }

    // The warning stays above every screen until a restore replaced the damaged file.
    void damageBannerStaysUntilARestore()
    {
        test::TestDocuments docs;
        TempFolder temp;
        const QString backup = backupThenChange(docs);
        QVERIFY(!backup.isEmpty());

        QWidget window;
        // The banner sits in the window's layout above the navigator, outside the pages, so
        // changing the page does not take it away. Frame has no room for it, so the window is
        // built here.
        auto *layout = new QVBoxLayout(&window);
        auto *banner = new DamageBanner(&window);
        layout->addWidget(banner);
        auto *navigator = new Navigator(&window);
        layout->addWidget(navigator);
        auto *page = new Backup;
        navigator->replaceAll(page);
        window.resize(900, 760);
        window.show();
        int opened = 0;
        DamageBanner::setOpenBackupAction([&] { ++opened; });
        QVERIFY(!banner->isVisible());

        // The words SQLite itself uses for a corrupt file. The banner does not repeat them: it
        // shows its own fixed text.
        DamageWarning::instance().report(QStringLiteral("database disk image is malformed"));
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->findChild<QLabel *>(QStringLiteral("damageText"))->text(), DamageBanner::text());
        // Another screen on top: the warning is still there.
        SlideRightRoute(new QWidget);
        QVERIFY(banner->isVisible());
        QTest::mouseClick(banner->findChild<QPushButton *>(QStringLiteral("damageOpenBackup")), Qt::LeftButton);
        QCOMPARE(opened, 1);
        // Back to the backup page, whose restore button is clicked next.
        navigator->pop();
        QVERIFY(banner->isVisible());

        FileDialogs::setScript([&](FileDialogs::Kind, const QString &, const QString &) { return backup; });
        setDialogHook([](QDialog *dialog) { qobject_cast<ConfirmationDialog *>(dialog)->confirmButton()->click(); });
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("restoreButton")), Qt::LeftButton);
        // The restore put a good file in place of the damaged one, so both the banner and the
        // shared flag behind it are cleared.
        QVERIFY(!banner->isVisible());
        QVERIFY(!DamageWarning::instance().active());
        // The action refers to the local counter, so it is removed before the counter goes out of
        // scope.
        DamageBanner::setOpenBackupAction({});
    }

    void wipeStartsOnlyOnALongPress()
    {
        test::TestDocuments docs;
        addInstitute(QStringLiteral("سارة محمد"), QStringLiteral("معهد الأمل"));
        // Puts settings into memory first, so that their absence at the end is the work of the
        // wipe.
        AppSettings::loadFromRow({{QStringLiteral("infoApp"), 1}, {QStringLiteral("titleApp"), "معهد الأمل"}});
        Frame frame;
        int dialogs = 0;
        // Ticks the box and presses yes, as a user would have to, and counts the dialogs, so that
        // a plain click can be shown to open none.
        setDialogHook([&](QDialog *dialog) {
            ++dialogs;
            auto *wipe = qobject_cast<WipeDialog *>(dialog);
            QVERIFY(wipe);
            wipe->checkBox()->setChecked(true);
            wipe->yesButton()->click();
        });
        QWidget *tile = frame.page->findChild<QWidget *>(QStringLiteral("wipeTile"));
        QVERIFY(tile);

        QTest::mouseClick(tile, Qt::LeftButton);
        // Waits twice the long-press time after a plain click, so a timer that the release failed
        // to stop would show up here.
        QTest::qWait(Backup::kLongPressMs * 2);
        QCOMPARE(dialogs, 0);
        QCOMPARE(test::scalar("SELECT count(*) FROM student"), 1);

        // The button is held down while QTRY_COMPARE runs the event loop, which lets the long
        // press come due. The hook answers the dialog from inside that loop, and the release
        // follows afterwards.
        QTest::mousePress(tile, Qt::LeftButton);
        QTRY_COMPARE(dialogs, 1);
        QTest::mouseRelease(tile, Qt::LeftButton);
        QCOMPARE(popupText(), QStringLiteral("تم الحذف بنجاح ✔"));
        QCOMPARE(test::scalar("SELECT count(*) FROM student"), 0);
        // The wipe leaves a usable file and not an empty one: the students are gone, but there are
        // seven classes. The data from before is in the one safety copy.
        QCOMPARE(test::scalar("SELECT count(*) FROM classes"), 7);
        QVERIFY(!AppSettings::current().present);
        QCOMPARE(BackupService::safetyCopies().size(), 1);
    }

    void holdersStartOverOnlyWhenTheFileChanged_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("startOver");
        QTest::newRow("restore") << "restore" << "" << true;
        QTest::newRow("wipe") << "wipe" << "تم الحذف بنجاح ✔" << true;
        // The safety copy cannot be made where a file stands in for its folder.
        QTest::newRow("wipe that fails") << "failing wipe" << "لم يتم الحذف" << false;
    }

    void holdersStartOverOnlyWhenTheFileChanged()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        QFETCH(bool, startOver);
        test::TestDocuments docs;
        TempFolder temp;
        const QString backup = backupThenChange(docs);
        QVERIFY(!backup.isEmpty());
        if (action == QLatin1String("failing wipe")) {
            // Opening for writing creates a plain file at the path of the safety folder. It stays
            // after the object is closed, so the folder cannot be made and the wipe has to fail.
            QFile blocker(Paths::safetyDir());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // Choices made in the old file.
        Attendance_Provider &attendance = providers::attendance();
        Degree_Provider &degree = providers::degree();
        // Evening study and class 3 both differ from what a fresh holder gives, morning study and
        // no class, so a holder that started over can be told from one left alone.
        attendance.refreshGet(QStringLiteral("Study"), QStringLiteral("مسائي"));
        attendance.refreshGet(QStringLiteral("class"), QStringLiteral("3"));
        degree.refreshGet(QStringLiteral("Study"), QStringLiteral("مسائي"));
        degree.refreshGet(QStringLiteral("class"), QStringLiteral("3"));

        Frame frame;
        if (action == QLatin1String("restore")) {
            int restarts = 0;
            Backup::setRestartAction([&] { ++restarts; });
            FileDialogs::setScript([&](FileDialogs::Kind, const QString &, const QString &) { return backup; });
            setDialogHook([](QDialog *dialog) { qobject_cast<ConfirmationDialog *>(dialog)->confirmButton()->click(); });
            QTest::mouseClick(frame.button("restoreButton"), Qt::LeftButton);
            QCOMPARE(restarts, 1);
        } else {
            int dialogs = 0;
            setDialogHook([&](QDialog *dialog) {
                ++dialogs;
                auto *wipe = qobject_cast<WipeDialog *>(dialog);
                wipe->checkBox()->setChecked(true);
                wipe->yesButton()->click();
            });
            QWidget *tile = frame.page->findChild<QWidget *>(QStringLiteral("wipeTile"));
            // The failing wipe takes this path as well: the dialog opens and is confirmed as
            // usual, and the difference appears in the popup and in what is left.
            QTest::mousePress(tile, Qt::LeftButton);
            QTRY_COMPARE(dialogs, 1);
            QTest::mouseRelease(tile, Qt::LeftButton);
        }

        QCOMPARE(popupText(), message);
        // After a restore or a wipe the old choices may point to classes that the new file lacks,
        // so they are dropped. After a failed wipe the file is the same and the choices must be
        // kept.
        QCOMPARE(attendance.classLevel(), startOver ? QString() : QStringLiteral("3"));
        QCOMPARE(attendance.study(), startOver ? QStringLiteral("صباحي") : QStringLiteral("مسائي"));
        QCOMPARE(degree.classId(), startOver ? QString() : QStringLiteral("3"));
        QCOMPARE(degree.study(), startOver ? QStringLiteral("صباحي") : QStringLiteral("مسائي"));
        QVERIFY(DatabaseManager::instance().isOpen());
        // The wipe stopped before it touched the data: the student is still there and no safety
        // copy is listed.
        if (action == QLatin1String("failing wipe")) {
            QCOMPARE(liveStudent(), QStringLiteral("الحالي"));
            QVERIFY(BackupService::safetyCopies().isEmpty());
        }
    }

    void warningShowsWhileCopiesFailAndLeadsToTheBackupPage()
    {
        test::TestDocuments docs;
        test::FixedClock clock(at(1));
        setStudents(1);
        AutoBackup backup;
        QWidget window;
        auto *warning = new BackupWarning(&window);
        window.show();
        int opened = 0;
        DamageBanner::setOpenBackupAction([&] { ++opened; });
        QVERIFY(copyAt(backup, at(1)));
        QVERIFY(!warning->isVisible());

        // The chosen drive is not plugged in.
        AutoBackup::setFolder(docs.filePath(QStringLiteral("usb-drive")));
        // copyAt() is true although nothing was saved: it tells that the run came to its end, and
        // the failure is seen in the warning.
        QVERIFY(copyAt(backup, at(2)));
        QVERIFY(warning->isVisible());
        QCOMPARE(labelText(warning, "autoBackupWarningText"),
                 QStringLiteral("تعذر حفظ النسخة الاحتياطية التلقائية: مجلد النسخ غير موجود، وقد يكون القرص الخارجي "
                                "غير موصول."));
        QTest::mouseClick(warning->findChild<QPushButton *>(QStringLiteral("autoBackupWarningOpen")), Qt::LeftButton);
        QCOMPARE(opened, 1);

        // A damaged file is told by the damage banner alone.
        DamageWarning::instance().report(QStringLiteral("database disk image is malformed"));
        QVERIFY(!warning->isVisible());
        DamageWarning::instance().clear();
        // The failed copy is still the latest one, so the warning comes back as soon as the damage
        // is no longer reported.
        QVERIFY(warning->isVisible());

        // An empty path goes back to the default folder. One good copy there, later on the same
        // day, is enough to hide the warning.
        AutoBackup::setFolder(QString());
        QVERIFY(copyAt(backup, at(2, QTime(9, 0))));
        QVERIFY(!warning->isVisible());
    }

    void pageListsTheCopiesAndRestoresOne()
    {
        test::TestDocuments docs;
        test::FixedClock clock(at(1));
        AutoBackup backup;
        // Three states that can be told apart by their count: the copy of the 16th has 1 student,
        // the copy of the 17th has 3, and the live file ends with 5.
        setStudents(1);
        QVERIFY(copyAt(backup, at(16)));
        setStudents(3);
        QVERIFY(copyAt(backup, at(17)));
        setStudents(5);

        QWidget window;
        window.resize(900, 900);
        auto *navigator = new Navigator(&window);
        navigator->resize(window.size());
        auto *page = new Backup;
        navigator->replaceAll(page);
        window.show();
        // The rows may be filled in after the page is shown, so the test waits for them.
        QTRY_COMPARE(page->findChildren<QWidget *>(QStringLiteral("autoCopyRow")).size(), 2);
        QCOMPARE(labelText(page, "autoBackupFolder"),
                 QStringLiteral("مجلد النسخ: ") + QDir::toNativeSeparators(AutoBackup::defaultFolder()));
        QCOMPARE(labelText(page, "autoBackupStatus"), QStringLiteral("آخر نسخة تلقائية سليمة: 2026-12-17 08:30"));
        const QList<QWidget *> rows = page->findChildren<QWidget *>(QStringLiteral("autoCopyRow"));
        // The newest copy is listed first: the 17th with 3 students, then the 16th with 1.
        const QString newest = labelText(rows.first(), "autoCopyText");
        QVERIFY2(newest.startsWith(QStringLiteral("2026-12-17 08:30")) && newest.contains(QStringLiteral("الطلاب: 3")),
                 qPrintable(newest));
        QVERIFY(labelText(rows.last(), "autoCopyText").contains(QStringLiteral("الطلاب: 1")));

        // The older copy comes back through the restore's own question.
        setDialogHook([](QDialog *dialog) { qobject_cast<ConfirmationDialog *>(dialog)->confirmButton()->click(); });
        int restarts = 0;
        Backup::setRestartAction([&] { ++restarts; });
        QTest::mouseClick(rows.last()->findChild<QPushButton *>(QStringLiteral("autoCopyRestore")), Qt::LeftButton);
        QCOMPARE(restarts, 1);
        // The live file had 5 students before the click, so a count of 1 shows that the copy of
        // the 16th is now in use.
        QCOMPARE(test::scalar(QStringLiteral("SELECT COUNT(*) FROM student")), 1);
        // The file was replaced: the close keeps a copy of it.
        QVERIFY(backup.writtenSinceLastCopy());

        // Another folder: shown at once, with a first copy in it.
        const QString usb = docs.filePath(QStringLiteral("usb"));
        // The folder is created before it is chosen, since a copy into a missing folder fails.
        QVERIFY(QDir().mkpath(usb));
        FileDialogs::setScript([&](FileDialogs::Kind kind, const QString &, const QString &) {
            return kind == FileDialogs::Kind::Folder ? usb : QString();
        });
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("autoBackupChooseFolder")), Qt::LeftButton);
        QCOMPARE(AutoBackup::folder(), usb);
        // Choosing the folder starts a copy in the background. Once it is done, the list holds
        // that single copy, as the two in the default folder are no longer shown.
        QVERIFY(backup.waitFor(30000));
        QTRY_COMPARE(page->findChildren<QWidget *>(QStringLiteral("autoCopyRow")).size(), 1);
        QCOMPARE(labelText(page, "autoBackupFolder"), QStringLiteral("مجلد النسخ: ") + QDir::toNativeSeparators(usb));
    }

    void theCloseCopiesOnlyWhatWasWritten()
    {
        test::TestDocuments docs;
        test::FixedClock clock(at(1));
        setStudents(1);
        AutoBackup backup;
        QVERIFY(copyAt(backup, at(17)));
        const QStringList before = QDir(AutoBackup::folder()).entryList(QDir::Files);

        // Nothing was written since the morning copy, so closing succeeds with no new file, and no
        // note about a closing copy is left among the windows.
        QVERIFY(AutomaticCopies::atClose(backup));
        QCOMPARE(QDir(AutoBackup::folder()).entryList(QDir::Files), before);
        for (const QWidget *shown : QApplication::topLevelWidgets())
            QVERIFY(shown->objectName() != QLatin1String("closingCopyNote"));

        setStudents(2);
        Clock::setFixed(at(17, QTime(18, 0)));
        QVERIFY(AutomaticCopies::atClose(backup));
        // The name carries the date and the time as hours and minutes, 18:00 becoming 1800. The
        // copy made at 08:30 is gone from the folder: the later copy of the same day took its
        // place.
        QCOMPARE(QDir(AutoBackup::folder()).entryList(QDir::Files), QStringList({"calvetra_2026-12-17_1800.db"}));
        // The 17th has its copy, so the next start on that day has none to make.
        QVERIFY(!backup.startOfDayDue());

        // The system ending its session closed the database first: the copy waits for the next start.
        setStudents(3);
        // Closed with a change that is in no copy yet. atClose() can no longer read the database
        // and returns false, and the copy is marked as due, so the change is picked up at the next
        // start.
        DatabaseManager::instance().close();
        QVERIFY(!AutomaticCopies::atClose(backup));
        QVERIFY(backup.startOfDayDue());
    }
};

QTEST_MAIN(TestBackupPage)
#include "tst_backup.moc"

#include "app/Paths.h"
#include "app/SingleInstance.h"
#include "app/Version.h"
#include "backup/AutoBackup.h"
#include "backup/AutomaticCopies.h"
#include "backup/Backup.h"
#include "common/DragScroll.h"
#include "common/WheelGuard.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "settings/Preferences.h"
#include "shell/MyApp.h"
#include "shell/QtArabic.h"
#include "shell/SessionEnd.h"
#include "shell/StartupDatabase.h"
#include "shell/Theme.h"
#include "state/Providers.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QTimer>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace calvetra;

namespace {

// With CALVETRA_STARTUP_PROBE set, the program reports the moment its window has painted for the
// first time and leaves, so the start-up time can be measured from outside.
class FirstFrameProbe : public QObject
{
public:
    explicit FirstFrameProbe(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            m_seen = true;
            // Queued: the frame is only complete once the whole paint pass has been flushed.
            QTimer::singleShot(0, this, [] {
                std::fputs("first-frame\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_seen = false;
};

const char *const kUsage = R"(Usage: calvetra [--help] [--version]

Calvetra runs a private teaching institute (students, teachers, timetable, attendance, payments,
degrees, reports) in Arabic, offline, from one SQLite file:
Documents/Calvetra/database/calvetra.db in the user's documents folder.
One copy runs at a time: starting it again brings the running window to the front.

  -h, --help     print this text and leave
  -v, --version  print the version and leave

Backups, checks, exports and imports from a command line: calvetra-admin --help.
)";

// --help and --version are answered before the window, the database or the single-instance guard
// exist, so they work without a screen and beside a running copy. Other arguments go on as before.
bool answeredCommandLine(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    parser.parse(arguments);
    if (!parser.isSet(help) && !parser.isSet(version))
        return false;
#ifdef Q_OS_WIN
    // A windowed program has no console of its own; print to the one it was started from, if any.
    if (GetStdHandle(STD_OUTPUT_HANDLE) == nullptr && AttachConsole(ATTACH_PARENT_PROCESS))
        (void)std::freopen("CONOUT$", "w", stdout);
#endif
    if (parser.isSet(help))
        std::fputs(kUsage, stdout);
    else
        std::printf("calvetra %s\n", kVersionText);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // Before any regular expression: see AutoBackup, whose copy thread must not end with a JIT stack.
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
#endif
    if (answeredCommandLine(argc, argv))
        return 0;
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Calvetra"));
    QApplication::setApplicationName(QStringLiteral("Calvetra"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersionText));

    // A second copy hands its arguments over and leaves before it touches the database.
    SingleInstance instance(SingleInstance::defaultKey());
    if (!instance.claim(QApplication::arguments()))
        return 0;
    SessionEnd::install(app);

    // The level list decides which class ids the database must hold, so it comes first.
    listOffline::setDataClassSchool(
        listOffline::listForPreference(Preferences::value(Preferences::kSelectedLevelType)));

    Theme::apply(app);
    installQtArabic(app);
    // Pages and lists follow a mouse drag as they would a finger.
    DragScroll::enableForScrollPages(app);
    WheelGuard::enable(app);

    DatabaseManager &database = DatabaseManager::instance();
    database.setHoldsLock(true);
    // Within a few seconds of the last change the file alone holds every commit.
    database.setCheckpointWhenIdle(2000);
    if (!openDatabaseAtStartUp())
        return 1;

    providers::attendance();
    providers::degree();
    providers::home();

    // Before the window, whose warning follows it; gone after the window, joining its thread.
    AutoBackup autoBackup;
    MyApp window;
    QObject::connect(&instance, &SingleInstance::activated, &window, &MyApp::bringToFront);
    if (qEnvironmentVariableIsSet("CALVETRA_STARTUP_PROBE"))
        new FirstFrameProbe(&window);
    window.setUpWindow();
    Backup::checkInBackground(&window);
    AutomaticCopies::startOfDay(autoBackup);
    const int code = app.exec();
    AutomaticCopies::atClose(autoBackup);
    // Folds the log into the file, so the file alone is the whole institute.
    database.close();
    return code;
}

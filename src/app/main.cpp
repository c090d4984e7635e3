#include "app/Paths.h"
#include "app/SingleInstance.h"
#include "app/Version.h"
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
#include <QEvent>
#include <QTimer>
#include <cstdio>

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

} // namespace

int main(int argc, char *argv[])
{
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

    MyApp window;
    QObject::connect(&instance, &SingleInstance::activated, &window, &MyApp::bringToFront);
    if (qEnvironmentVariableIsSet("CALVETRA_STARTUP_PROBE"))
        new FirstFrameProbe(&window);
    window.setUpWindow();
    Backup::checkInBackground(&window);
    const int code = app.exec();
    // Folds the log into the file, so the file alone is the whole institute.
    database.close();
    return code;
}

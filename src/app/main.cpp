#include "app/Paths.h"
#include "app/SingleInstance.h"
#include "app/Version.h"
#include "backup/Backup.h"
#include "db/DatabaseManager.h"
#include "db/OpenProblem.h"
#include "levels/listOffline.h"
#include "settings/Preferences.h"
#include "shell/MyApp.h"
#include "shell/Theme.h"
#include "state/Providers.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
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

    // The level list decides which class ids the database must hold, so it comes first.
    listOffline::setDataClassSchool(
        listOffline::listForPreference(Preferences::value(Preferences::kSelectedLevelType)));

    Theme::apply(app);

    DatabaseManager &database = DatabaseManager::instance();
    database.setHoldsLock(true);
    // Within a few seconds of the last change the file alone holds every commit.
    database.setCheckpointWhenIdle(2000);
    try {
        database.database();
    } catch (const std::exception &error) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Calvetra"), openProblemText(openProblemOf(error)));
        box.setTextFormat(Qt::PlainText);
        // The path and SQLite's reason are left-to-right pieces inside a right-to-left box.
        const auto isolated = [](const QString &latin) -> QString { return QChar(0x2066) + latin + QChar(0x2069); };
        box.setInformativeText(QStringLiteral("الملف: ") + isolated(database.databasePath()) + QStringLiteral("\n") +
                               isolated(QString::fromUtf8(error.what())));
        box.setLayoutDirection(Qt::RightToLeft);
        box.exec();
        return 1;
    }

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

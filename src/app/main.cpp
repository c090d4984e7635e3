#include "app/Paths.h"
#include "app/SingleInstance.h"
#include "app/Version.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "settings/Preferences.h"
#include "shell/MyApp.h"
#include "shell/Theme.h"
#include "state/Providers.h"

#include <QApplication>
#include <QMessageBox>

using namespace calvetra;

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

    try {
        DatabaseManager::instance().database();
    } catch (const std::exception &error) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Calvetra"),
                        QStringLiteral("تعذر فتح ملف قاعدة البيانات أو تحديثه، ولم يتم تغيير أي شيء فيه."));
        box.setInformativeText(QStringLiteral("الملف: ") + DatabaseManager::instance().databasePath() +
                               QStringLiteral("\n") + QString::fromUtf8(error.what()));
        box.setLayoutDirection(Qt::RightToLeft);
        box.exec();
        return 1;
    }

    providers::attendance();
    providers::degree();
    providers::home();

    MyApp window;
    QObject::connect(&instance, &SingleInstance::activated, &window, &MyApp::bringToFront);
    window.setUpWindow();
    return app.exec();
}

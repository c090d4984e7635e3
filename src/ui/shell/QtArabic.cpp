#include "shell/QtArabic.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace calvetra {

bool installQtArabic(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ar"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qDebug().noquote() << QStringLiteral("Qt's Arabic translations are missing; its dialogs stay in English");
        delete translator;
        return false;
    }
    const bool installed = QCoreApplication::installTranslator(translator);
    // The Arabic file would turn every screen right to left; the frame and the few right-to-left
    // screens set their direction themselves, the others stay left to right.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    return installed;
}

} // namespace calvetra

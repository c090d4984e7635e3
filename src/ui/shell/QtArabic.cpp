#include "shell/QtArabic.h"

#include <QCoreApplication>
#include <QDebug>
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
    return QCoreApplication::installTranslator(translator);
}

} // namespace calvetra

#include "shell/StartupDatabase.h"

#include "common/Dialogs.h"
#include "db/DatabaseManager.h"
#include "db/OpenProblem.h"

#include <QLabel>
#include <QMessageBox>

namespace calvetra {

bool openDatabaseAtStartUp()
{
    try {
        DatabaseManager::instance().database();
        return true;
    } catch (const std::exception &error) {
        // What happened in Arabic first; the technical reason follows.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Calvetra"), openProblemText(openProblemOf(error)));
        box.setObjectName(QStringLiteral("startupFailure"));
        box.setTextFormat(Qt::PlainText);
        // The path and SQLite's reason are left-to-right pieces, isolated inside the right-to-left box.
        box.setInformativeText(QStringLiteral("الملف: \u2066") + DatabaseManager::instance().databasePath() +
                               QStringLiteral("\u2069\n\u2066") + QString::fromUtf8(error.what()) +
                               QStringLiteral("\u2069"));
        if (auto *details = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            details->setTextFormat(Qt::PlainText);
        box.setLayoutDirection(Qt::RightToLeft);
        execDialog(&box);
        return false;
    }
}

} // namespace calvetra

#pragma once

#include "backup/WarningBanner.h"

#include <functional>

namespace calvetra {

// The warning across the top of the window while the database is damaged (DamageWarning): on the
// home screen, on every form that saves, during the splash. It stays until a restore or a wipe has
// replaced the file; its button leads to the backup page.
class DamageBanner : public WarningBanner
{
    Q_OBJECT

public:
    explicit DamageBanner(QWidget *parent = nullptr);

    // What the button does; the shell sets it once (it knows the home screen and the navigator).
    static void setOpenBackupAction(std::function<void()> action);
    // Runs that action (the backup warning's button leads to the same page).
    static void openBackupPage();

    static const QString &text();

private:
    void follow();
};

} // namespace calvetra
